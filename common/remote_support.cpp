/*
 * remoteSupportClient maps each entry to its client file, messages and flags. runRemoteSupport
 * works through them in order: it deletes leftovers if the entry asks for it, ends a running
 * client and tests that the update server is reachable. It then either starts the copy already in
 * the program's folder, or asks, downloads the client and its signature, verifies them and starts
 * the client. Each stop returns false.
 */
#include "common/remote_support.h"

#include "common/code_signature.h"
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
    // A value outside the four entries gives an empty client and both flags false.
    return {};
}

namespace {

bool serverReachable(const QString& base) {
    const QUrl u = QUrl::fromUserInput(base);
    if (!u.isValid() || u.host().isEmpty()) return false;
    const int port = u.port(u.scheme() == QLatin1String("https") ? 443 : 80);
    return tcpPortOpen(u.host(), static_cast<quint16>(port), 3000);
}

} // namespace

bool runRemoteSupport(RemoteSupportEntry entry, const QString& updateServer) {
    const RemoteSupportClient c = remoteSupportClient(entry);
    if (c.deleteLeftovers) DeleteFilesByMask(QDir::currentPath(), QStringLiteral("aa_v3.*"));
    // The client is ended before the network test, so it stops even when the flow ends there.
    KillTask(c.client);
    if (!serverReachable(updateServer)) {
        ui::dialogs().warning(QStringLiteral("Uyarı"), c.noInternet);
        return false;
    }
    const QString path = programFolderFile(c.client);
    // A copy already in the program's folder is started as it is, without a download.
    if (QFileInfo(path).isFile()) return os::processes().shellOpen(path);
    if (!ui::dialogs().question(QStringLiteral("Uyarı"), c.question)) return false;

    QString base = updateServer;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QString url = base + QLatin1Char('/') + c.client;
    const QString sigPath = path + QStringLiteral(".sig");
    QFile::remove(sigPath); // a signature left from an earlier try says nothing about this download
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const DownloadResult r = downloadFileBlocking(url, path, 120000);
    // The signature is fetched only after the client itself arrived; its result is not checked
    // here because acceptDownload decides.
    if (r.ok) downloadFileBlocking(url + QStringLiteral(".sig"), sigPath, 30000);
    QApplication::restoreOverrideCursor();
    os::clock().sleepMs(0, true);
    // waitAfterDownload is true only for LoginPicture, which waits 2.5 seconds more.
    if (c.waitAfterDownload) os::clock().sleepMs(2500, true);

    if (!QFileInfo(path).isFile()) return false;
    // Never run what we could not verify; acceptDownload does not keep it either.
    if (!codesign::acceptDownload(path, sigPath)) return false;
    // Owner execute permission is added before opening, since the download does not set it.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
    return os::processes().shellOpen(path);
}
