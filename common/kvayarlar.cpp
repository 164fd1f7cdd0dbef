/*
 * Defines the fixed layout of kvayarlar.ini and accesses it one key at a time. Each call builds a
 * new IniFile on the path taken from the current directory at that moment.
 */
#include "common/kvayarlar.h"

#include "common/netutil.h"

#include <QDir>

namespace KvAyarlar {

const QList<Section>& layout() {
    // Built once on first use; initialising a function-local static this way is thread-safe in
    // C++11.
    static const QList<Section> sections = [] {
        QList<Section> s;
        s.append({QStringLiteral("BAGLANTI"),
                  {"LOCAL_IP", "SUNUCU_IP", "PC_TIPI", "UYGULAMA_ADRES", "DB_ADRES", "RAPOR_ADRES",
                   "UPDATE_ADRES", "KULLANICI", "DB_SIFRE"}});
        s.append({QStringLiteral("INPOS"), {"SERI_NO", "PC_IP", "PORTU", "DURUM"}});
        s.append({QStringLiteral("GENEL"),
                  {"5LI", "3LU", "RAF1", "RAF2", "RAF3", "RAF4", "POS_YAZICI", "RAPOR_YAZICI",
                   "FIS_DETAY_ONAY", "BARKOD_FIYAT", "BARKOD_TARIH", "BARKOD_FIRMA_ADI", "FIS_BASLIGI",
                   "RAF_BARKODU_BASLIGI", "OSF", "EKRAN2", "INSTAGRAM_ADRES"}});
        s.append(
            {QStringLiteral("YAZDIRMA"),
             {"OTO_BASLA_ONAY", "5LI_ONAY", "3LU_ONAY", "RAF1_ONAY", "RAF2_ONAY", "RAF3_ONAY", "RAF4_ONAY"}});
        QStringList pages;
        // Eleven page keys, SAYFA1 to SAYFA11.
        for (int i = 1; i <= 11; ++i)
            pages << QStringLiteral("SAYFA%1").arg(i);
        s.append({QStringLiteral("MENU"), pages});
        s.append({QStringLiteral("YEDEKLEME_SAATLERI"), {"SAAT1", "SAAT2"}});
        return s;
    }();
    return sections;
}

QString path() {
    return QDir::current().filePath(QStringLiteral("kvayarlar.ini"));
}

IniFile file() {
    return IniFile(path());
}

bool exists() {
    return file().exists();
}

QString read(const QString& section, const QString& key) {
    return file().readString(section, key);
}

bool write(const QString& section, const QString& key, const QString& value) {
    IniFile f = file();
    // The empty file is created with owner-only permissions first; writeString then finds the file
    // present and keeps those permissions.
    if (!f.exists()) {
        // A new file gets the owner-only permissions before the first value.
        if (!f.writeText(QString(), QFileDevice::ReadOwner | QFileDevice::WriteOwner)) return false;
    }
    return f.writeString(section, key, value);
}

bool createDefault(const QString& localIp, bool overwrite) {
    IniFile f = file();
    // An existing file is left alone and reported as false.
    if (f.exists() && !overwrite) return false;
    const QString ip = localIp.isEmpty() ? LocalIPText() : localIp;
    QString text;
    bool first = true;
    for (const Section& s : layout()) {
        // A blank line goes between sections but not before the first one.
        if (!first) text += QLatin1Char('\n');
        first = false;
        text += QLatin1Char('[') + s.name + QStringLiteral("]\n");
        for (const QString& k : s.keys) {
            // Only BAGLANTI's LOCAL_IP gets a value; every other key is written empty.
            const bool isIp = s.name == QLatin1String("BAGLANTI") && k == QLatin1String("LOCAL_IP");
            text += k + QLatin1Char('=') + (isIp ? ip : QString()) + QLatin1Char('\n');
        }
    }
    return f.writeText(text, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace KvAyarlar
