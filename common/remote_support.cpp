#include "common/remote_support.h"

#include "common/download.h"
#include "common/netutil.h"
#include "common/tasks.h"
#include "platform/os/seams.h"
#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <openssl/evp.h>
#include <openssl/pem.h>

RemoteSupportClient remoteSupportClient(RemoteSupportEntry entry) {
    const QString ammyNoNet = QStringLiteral("Internet Bağlantısı Yok.. AMMY Açılamadı.");
    const QString ammyAsk = QStringLiteral("Uzaktan yardım programı mevcut değil, indirmek istiyor musunuz?");
    const QString zeltorAsk = QStringLiteral("Zeltor mevcut değil, indirmek istiyor musunuz?");
    switch (entry) {
    case RemoteSupportEntry::Destek:
        return {QStringLiteral("ammyy.exe"), true, ammyNoNet, ammyAsk, false};
    case RemoteSupportEntry::Zeltor:
        return {QStringLiteral("kavrunCMX.exe"), true, ammyNoNet, zeltorAsk, false};
    case RemoteSupportEntry::LoginHelp:
        return {QStringLiteral("kavrunCMX.exe"), false,
                QStringLiteral("Internet Bağlantısı Yok.. Yardım Açılamadı."), zeltorAsk, false};
    case RemoteSupportEntry::LoginPicture:
        return {QStringLiteral("ammyy.exe"), true, ammyNoNet, ammyAsk, true};
    }
    return {};
}

namespace {

bool serverReachable(const QString& base) {
    const QUrl u = QUrl::fromUserInput(base);
    if (!u.isValid() || u.host().isEmpty()) return false;
    const int port = u.port(u.scheme() == QLatin1String("https") ? 443 : 80);
    return tcpPortOpen(u.host(), static_cast<quint16>(port), 3000);
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

bool verifyFileSignature(const QString& file, const QString& signatureFile, const QString& publicKeyPem) {
    const QByteArray pem = readAll(publicKeyPem);
    QByteArray sig = readAll(signatureFile);
    const QByteArray data = readAll(file);
    if (pem.isEmpty() || sig.isEmpty() || !QFileInfo(file).isFile()) return false;
    const auto b64 = QByteArray::fromBase64Encoding(sig.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (b64 && !b64.decoded.isEmpty()) sig = b64.decoded;

    BIO* bio = BIO_new_mem_buf(pem.constData(), static_cast<int>(pem.size()));
    EVP_PKEY* key = bio ? PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr) : nullptr;
    BIO_free(bio);
    if (!key) return false;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    bool ok = ctx && EVP_DigestVerifyInit(ctx, nullptr, EVP_sha256(), nullptr, key) == 1 &&
              EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char*>(sig.constData()),
                               static_cast<size_t>(sig.size()),
                               reinterpret_cast<const unsigned char*>(data.constData()),
                               static_cast<size_t>(data.size())) == 1;
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(key);
    return ok;
}

bool runRemoteSupport(RemoteSupportEntry entry, const QString& updateServer) {
    const RemoteSupportClient c = remoteSupportClient(entry);
    if (c.deleteLeftovers) DeleteFilesByMask(QDir::currentPath(), QStringLiteral("aa_v3.*"));
    KillTask(c.client);
    if (!serverReachable(updateServer)) {
        ui::dialogs().warning(QStringLiteral("Uyarı"), c.noInternet);
        return false;
    }
    const QString path = programFolderFile(c.client);
    if (QFileInfo(path).isFile()) return os::processes().shellOpen(path);
    if (!ui::dialogs().question(QStringLiteral("Uyarı"), c.question)) return false;

    QString base = updateServer;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QString url = base + QLatin1Char('/') + c.client;
    const QString sigPath = path + QStringLiteral(".sig");
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const DownloadResult r = downloadFileBlocking(url, path, 120000);
    if (r.ok) downloadFileBlocking(url + QStringLiteral(".sig"), sigPath, 30000);
    QApplication::restoreOverrideCursor();
    os::clock().sleepMs(0, true);
    if (c.waitAfterDownload) os::clock().sleepMs(2500, true);

    if (!QFileInfo(path).isFile()) return false;
    if (!verifyFileSignature(path, sigPath, programFolderFile(QStringLiteral("kavrun-support.pem")))) {
        // Never run what we could not verify; do not keep it either.
        QFile::remove(path);
        QFile::remove(sigPath);
        return false;
    }
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
    return os::processes().shellOpen(path);
}
