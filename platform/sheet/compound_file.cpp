/*
 * Builds a complete compound-file image in memory that holds one stream under the root storage.
 * The stream is padded, the FAT and DIFAT are sized to map every sector including their own, and
 * the parts are appended as header, stream data, one directory sector, FAT and DIFAT. Sector
 * numbers count from just after the header, so the stream starts at sector 0 and each later region
 * follows it without gaps.
 */
#include "platform/sheet/compound_file.h"

#include <QtEndian>

#include <cstdint>
#include <vector>

namespace sheet {
namespace {

// Reserved FAT values mark free sectors, chain ends, and sectors holding FAT or DIFAT data;
// kNoStream marks an unused directory link.
constexpr quint32 kFreeSect = 0xFFFFFFFF;
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFatSect = 0xFFFFFFFD;
constexpr quint32 kDifSect = 0xFFFFFFFC;
constexpr quint32 kNoStream = 0xFFFFFFFF;
constexpr int kSector = 512;
constexpr int kIdsPerSector = kSector / 4;
constexpr int kHeaderDifat = 109;
constexpr int kMiniCutoff = 4096;

void put16(QByteArray& b, int at, quint16 v) { qToLittleEndian(v, b.data() + at); }
void put32(QByteArray& b, int at, quint32 v) { qToLittleEndian(v, b.data() + at); }

// One 128-byte directory entry.
QByteArray dirEntry(const QString& name, quint8 type, quint32 child, quint32 start, quint32 size) {
    QByteArray e(128, '\0');
    // Names are cut to 31 characters so the UTF-16 text and its zero terminator fit the 64-byte
    // field; the stored length counts the terminator, e.g. an 8-character name stores 18.
    const QString n = name.left(31);
    for (int i = 0; i < n.size(); ++i) put16(e, i * 2, n.at(i).unicode());
    put16(e, 64, quint16((n.size() + 1) * 2));
    e[66] = char(type);
    e[67] = 1; // black
    put32(e, 68, kNoStream);
    put32(e, 72, kNoStream);
    put32(e, 76, child);
    put32(e, 116, start);
    put32(e, 120, size);
    return e;
}

QByteArray emptyDirEntry() {
    QByteArray e(128, '\0');
    put32(e, 68, kNoStream);
    put32(e, 72, kNoStream);
    put32(e, 76, kNoStream);
    return e;
}

} // namespace

QByteArray buildCompoundFile(const QString& streamName, QByteArray stream) {
    // Padding up to kMiniCutoff keeps the stream in regular sectors, so the header can declare no
    // mini FAT; e.g. 100 bytes become 4096, which is 8 sectors.
    if (stream.size() < kMiniCutoff) stream.append(QByteArray(kMiniCutoff - stream.size(), '\0'));
    const quint32 streamSize = quint32(stream.size());
    const int dataSectors = (stream.size() + kSector - 1) / kSector;
    stream.append(QByteArray(dataSectors * kSector - stream.size(), '\0'));

    // Sector layout: [stream][directory][FAT sectors][DIFAT sectors].
    const int dirSectors = 1;
    int fatSectors = 1, difatSectors = 0;
    // FAT sectors must also map themselves and the DIFAT, so the count grows until it covers the
    // total; e.g. 200 data sectors give 202 sectors, then 2 FAT sectors and 203, which 2 still
    // cover.
    for (;;) {
        difatSectors = fatSectors > kHeaderDifat ? (fatSectors - kHeaderDifat + 126) / 127 : 0;
        const int total = dataSectors + dirSectors + fatSectors + difatSectors;
        const int needed = (total + kIdsPerSector - 1) / kIdsPerSector;
        if (needed <= fatSectors) break;
        fatSectors = needed;
    }
    const quint32 dirStart = quint32(dataSectors);
    const quint32 fatStart = dirStart + dirSectors;
    const quint32 difatStart = fatStart + quint32(fatSectors);

    std::vector<quint32> fat(size_t(fatSectors) * kIdsPerSector, kFreeSect);
    // The stream is one contiguous chain: with 8 data sectors, entries 0..6 point to the next
    // sector and entry 7 ends the chain.
    for (int i = 0; i < dataSectors; ++i) fat[i] = (i + 1 < dataSectors) ? quint32(i + 1) : kEndOfChain;
    fat[dirStart] = kEndOfChain;
    for (int i = 0; i < fatSectors; ++i) fat[fatStart + i] = kFatSect;
    for (int i = 0; i < difatSectors; ++i) fat[difatStart + i] = kDifSect;

    QByteArray header(kSector, '\0');
    const uchar magic[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    for (int i = 0; i < 8; ++i) header[i] = char(magic[i]);
    put16(header, 0x18, 0x003E);
    put16(header, 0x1A, 0x0003);
    put16(header, 0x1C, 0xFFFE);
    put16(header, 0x1E, 0x0009);
    put16(header, 0x20, 0x0006);
    put32(header, 0x28, 0);
    put32(header, 0x2C, quint32(fatSectors));
    put32(header, 0x30, dirStart);
    put32(header, 0x34, 0);
    put32(header, 0x38, kMiniCutoff);
    put32(header, 0x3C, kEndOfChain);
    put32(header, 0x40, 0);
    put32(header, 0x44, difatSectors ? difatStart : kEndOfChain);
    put32(header, 0x48, quint32(difatSectors));
    for (int i = 0; i < kHeaderDifat; ++i)
        put32(header, 0x4C + i * 4, i < fatSectors ? fatStart + quint32(i) : kFreeSect);

    QByteArray dir;
    // The root's child index 1 is the stream's entry, which starts at sector 0 because its data
    // directly follows the header.
    dir += dirEntry(QStringLiteral("Root Entry"), 5, 1, kEndOfChain, 0);
    dir += dirEntry(streamName, 2, kNoStream, 0, streamSize);
    // Two empty entries fill the directory sector to 4 × 128 bytes.
    dir += emptyDirEntry();
    dir += emptyDirEntry();

    QByteArray fatBytes(fatSectors * kSector, '\0');
    for (size_t i = 0; i < fat.size(); ++i) put32(fatBytes, int(i * 4), fat[i]);

    QByteArray difat(difatSectors * kSector, '\0');
    for (int s = 0; s < difatSectors; ++s) {
        for (int i = 0; i < 127; ++i) {
            const int fatIndex = kHeaderDifat + s * 127 + i;
            put32(difat, s * kSector + i * 4, fatIndex < fatSectors ? fatStart + quint32(fatIndex) : kFreeSect);
        }
        // The last slot of each DIFAT sector links to the next one, or ends the chain.
        put32(difat, s * kSector + 127 * 4, s + 1 < difatSectors ? difatStart + quint32(s + 1) : kEndOfChain);
    }

    QByteArray out;
    out.reserve(header.size() + stream.size() + dir.size() + fatBytes.size() + difat.size());
    out += header;
    out += stream;
    out += dir;
    out += fatBytes;
    out += difat;
    return out;
}

} // namespace sheet
