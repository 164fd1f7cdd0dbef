/*
 * The backup screen builds its widgets and, on opening, lists the removable drives, the archives
 * and the log file; its buttons run the backup, the USB copy, the archive cleanup and the index
 * maintenance. YedekAl empties the stock work table and closes both connections. It then runs gfix
 * three times through the replaceable runTool, backs up into a dated .fbk and packs it into a
 * .zip, reopening the connection on every way out. The stamp of that backup stays in g_lastStamp,
 * which UsbKaydet and EskileriSil read to find the archive to copy or keep. The path, archive,
 * copy and drive helpers in backup work apart from the widgets.
 */
#include "shell/backup_form.h"

#include "common/db_error.h"
#include "common/inifile.h"
#include "common/step_runner.h"
#include "common/tasks.h"
#include "platform/ib/ib.h"
#include "platform/os/lazy_library.h"
#include "platform/os/seams.h"
#include "platform/ui/dialogs.h"
#include "shell/backup_steps.h"
#include "shell/main_session.h"
#include "shell/mainform.h"
#include "shell/schema_version.h"
#include "shell/shop_data.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QScopeGuard>
#include <QStorageInfo>
#include <QVBoxLayout>

#include <algorithm>

#include <unistd.h>
#include <zip.h>

namespace {

// The libzip functions handed to KV_LAZY_LIBRARY; packFile reaches libzip only through
// ZipLib::get(), and only after ZipLib::load() succeeded.
#define KV_ZIP_FUNCTIONS(X) \
    X(zip_close) \
    X(zip_discard) \
    X(zip_error_fini) \
    X(zip_error_init_with_code) \
    X(zip_error_strerror) \
    X(zip_file_add) \
    X(zip_open) \
    X(zip_set_file_compression) \
    X(zip_source_file) \
    X(zip_source_free) \
    X(zip_strerror)
KV_LAZY_LIBRARY(ZipLib, "zip", 4, KV_ZIP_FUNCTIONS)

} // namespace

// Cleared by the destructor only when it still points at the screen being destroyed.
TForm41* Form41 = nullptr;

namespace {

// The stamp of the last backup; it outlives the screen.
QString g_lastStamp;

// Pending events other than user input are processed: the window repaints while clicks and keys
// wait, so no button can start a second step in the middle of one.
void letEventsRun() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

// Extra "NAME=value" entries are laid over the system environment. started stays false and
// exitCode -1 when the program cannot be started.
backup::ToolResult runToolAwaited(const QString& program, const QStringList& args, const QStringList& environment) {
    backup::ToolResult r;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& e : environment) {
        const int eq = e.indexOf('=');
        // Only the first '=' splits, so "ISC_PASSWORD=a=b" gives the value "a=b"; an entry with no
        // '=' or starting with '=' is skipped.
        if (eq > 0) env.insert(e.left(eq), e.mid(eq + 1));
    }
    p.setProcessEnvironment(env);
    // Standard output and error arrive in one stream, so output keeps their lines in the order the
    // tool wrote them.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForStarted()) return r;
    r.started = true;
    // The window keeps painting while the tool works.
    while (!p.waitForFinished(50)) {
        // Without this check a process that is no longer running would keep the loop polling
        // forever, since waitForFinished then keeps returning false.
        if (p.state() == QProcess::NotRunning) break;
        letEventsRun();
    }
    // Everything is read only after the end; the merged channel is buffered until then.
    r.output = QString::fromLocal8Bit(p.readAll());
    // A crash gives -1 whatever exitCode holds, so only a normal exit with code 0 counts as
    // success in runGfix.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return r;
}

// Host part of a connection name: "server:/data/x.fdb" gives "server"; "/data/x.fdb" (no colon,
// -1) and "C:/x.fdb" (colon at 1) give an empty host.
QString connectionHost(const QString& name) {
    const int colon = name.indexOf(':');
    // "C:..." alone is a local path, not a host.
    if (colon <= 1) return {};
    return name.left(colon);
}

// Writes src to target through a temporary name, flushed to the device
// before the final name appears: a drive pulled out right after the message
// holds either the whole archive or none.
bool copyDurably(const QString& src, const QString& target, QString* error) {
    QFile in(src);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error) *error = in.errorString();
        return false;
    }
    // The temporary name is "<target>.part"; a leftover from an earlier failed copy is truncated
    // rather than appended to.
    const QString part = target + QStringLiteral(".part");
    QFile out(part);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (error) *error = out.errorString();
        return false;
    }
    QByteArray buf;
    while (!in.atEnd()) {
        // Reads in 1 MiB chunks, letting events run between them so a large archive does not
        // freeze the window.
        buf = in.read(1 << 20);
        if (buf.isEmpty() && in.error() != QFile::NoError) break;
        // A short write or a failed read leaves the loop early; the checks below then treat the
        // copy as failed, because in.atEnd() is false or an error is set.
        if (out.write(buf) != buf.size()) break;
        letEventsRun();
    }
    const bool written = in.error() == QFile::NoError && out.error() == QFile::NoError && in.atEnd();
    // flush hands Qt's buffer to the system and fsync waits until the device holds it; neither
    // runs when the copy was already incomplete.
    const bool synced = written && out.flush() && ::fsync(out.handle()) == 0;
    if (!synced) {
        // The output side's error is preferred; the input's message is used only when writing
        // reported nothing.
        if (error) *error = out.error() != QFile::NoError ? out.errorString() : in.errorString();
        out.close();
        QFile::remove(part);
        return false;
    }
    out.close();
    // QFile::rename does not replace an existing file, so a target that appeared in the meantime
    // fails here and the .part file is removed.
    if (!QFile::rename(part, target)) {
        if (error) *error = QStringLiteral("%1 adı verilemedi").arg(target);
        QFile::remove(part);
        return false;
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------- helpers

namespace backup {

// Fixed width, year first, so sorting the archive names by name (EskiYedekler) lists them in date
// order.
QString dateStamp(const QDate& d) { return d.toString(QStringLiteral("yyyyMMdd")); }

// "server:/data/x.fdb": host "server" has 6 characters, mid(7) gives "/data/x.fdb"; with no host
// the name is returned whole.
QString databasePath(const QString& connectionName) {
    const QString host = connectionHost(connectionName);
    return host.isEmpty() ? connectionName : connectionName.mid(host.size() + 1);
}

// Both separators count: "/data/x.fdb" gives "/data/" and "C:\db\x.fdb" gives "C:\db\". A bare
// "x.fdb" gives an empty folder, which EskiYedekler and EskileriSil treat as nothing to list.
QString databaseFolder(const QString& connectionName) {
    const QString path = databasePath(connectionName);
    const int slash = std::max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
    return slash < 0 ? QString() : path.left(slash + 1);
}

// Order: source check, old archive removed, libzip loaded, archive opened, source made, entry
// added, Deflate set, archive written at zip_close. Every failure after the open discards the
// handle and reports libzip's message.
bool packFile(const QString& file, const QString& archive, QString* error) {
    auto fail = [error](const QString& why) {
        if (error) *error = why;
        return false;
    };
    if (!QFileInfo(file).isFile()) return fail(QStringLiteral("%1 bulunamadı").arg(file));
    // The old archive goes first, so an archive left over from an earlier run never survives a
    // failed run under the same name.
    if (QFileInfo::exists(archive) && !QFile::remove(archive))
        return fail(QStringLiteral("%1 silinemedi").arg(archive));
    if (!ZipLib::load()) return fail(QStringLiteral("libzip açılamadı"));
    int code = 0;
    // zip_open reports failures only as a code; zip_error_t turns that code into text below.
    zip_t* z = ZipLib::get().zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!z) {
        zip_error_t e;
        ZipLib::get().zip_error_init_with_code(&e, code);
        const QString why = QString::fromLocal8Bit(ZipLib::get().zip_error_strerror(&e));
        ZipLib::get().zip_error_fini(&e);
        return fail(why);
    }
    // Start 0 and length -1 take the whole file.
    zip_source_t* src = ZipLib::get().zip_source_file(z, QFile::encodeName(file).constData(), 0, -1);
    if (!src) {
        const QString why = QString::fromLocal8Bit(ZipLib::get().zip_strerror(z));
        ZipLib::get().zip_discard(z);
        return fail(why);
    }
    const QByteArray name = QFileInfo(file).fileName().toUtf8();
    // The entry is named by the file name alone, without its folder, so unpacking gives just
    // "<stamp>.fbk".
    const zip_int64_t idx = ZipLib::get().zip_file_add(z, name.constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (idx < 0) {
        const QString why = QString::fromLocal8Bit(ZipLib::get().zip_strerror(z));
        // The source was not taken over by the archive, so it is freed here before the archive is
        // discarded.
        ZipLib::get().zip_source_free(src);
        ZipLib::get().zip_discard(z);
        return fail(why);
    }
    // Level 0 asks libzip for the method's default level.
    if (ZipLib::get().zip_set_file_compression(z, zip_uint64_t(idx), ZIP_CM_DEFLATE, 0) != 0) {
        const QString why = QString::fromLocal8Bit(ZipLib::get().zip_strerror(z));
        ZipLib::get().zip_discard(z);
        return fail(why);
    }
    // The archive is written (to a temporary file, renamed at the end) only here.
    if (ZipLib::get().zip_close(z) != 0) {
        const QString why = QString::fromLocal8Bit(ZipLib::get().zip_strerror(z));
        // A failed zip_close leaves the handle open, so it is still discarded, and any archive
        // file present is removed.
        ZipLib::get().zip_discard(z);
        QFile::remove(archive);
        return fail(why);
    }
    return true;
}

QString copyKeepingBoth(const QString& file, const QString& folder, const QString& name, QString* error) {
    QDir dir(folder);
    // A missing folder (a drive pulled out since the list was filled) gives an empty result with
    // the reason, before any name is tried.
    if (!dir.exists()) {
        if (error) *error = QStringLiteral("%1 bulunamadı").arg(folder);
        return {};
    }
    const QFileInfo fi(name);
    const QString base = fi.completeBaseName(), ext = fi.suffix();
    QString target = dir.absoluteFilePath(name);
    // With "<stamp>.zip" taken, the candidates are "<stamp> (2).zip", then "(3)", and so on.
    // completeBaseName keeps inner dots, and a name without a suffix gets no dot.
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = dir.absoluteFilePath(QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(ext.isEmpty() ? "" : "." + ext));
    if (!copyDurably(file, target, error)) return {};
    return target;
}

// Two passes: block devices whose removable flag in /sys/block reads "1", then the mounted volumes
// whose device path starts with "/dev/<dev>", so the partition "/dev/sdb1" matches "sdb".
QStringList systemRemovableDrives() {
    QStringList removable; // block devices: "sdb", "mmcblk0"
    const QDir sys(QStringLiteral("/sys/block"));
    for (const QString& dev : sys.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System)) {
        QFile f(sys.absoluteFilePath(dev + "/removable"));
        if (f.open(QIODevice::ReadOnly) && f.readAll().trimmed() == "1") removable << dev;
    }
    QStringList roots;
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
        // Invalid, not ready or read-only volumes are skipped, since a drive in this list is a
        // copy target.
        if (!v.isValid() || !v.isReady() || v.isReadOnly()) continue;
        const QString device = QString::fromLocal8Bit(v.device());
        for (const QString& dev : removable) {
            if (device.startsWith("/dev/" + dev)) {
                roots << v.rootPath();
                break;
            }
        }
    }
    return roots;
}

} // namespace backup

// ---------------------------------------------------------------- the screen

std::function<QStringList()> TForm41::removableDrives = backup::systemRemovableDrives;
std::function<backup::ToolResult(const QString&, const QStringList&, const QStringList&)> TForm41::runTool =
    runToolAwaited;
QString TForm41::batchFile = QStringLiteral("/db/toplu.sh");

// The stamp lives in a file-level variable, so it outlives closing and reopening the screen; only
// resetRunState clears it.
QString TForm41::lastStamp() { return g_lastStamp; }
void TForm41::resetRunState() { g_lastStamp.clear(); }

// Lays out a 2x2 grid of lists, a row of buttons and the index group, whose Memo1 stays hidden and
// holds the script text. The constructor ends by filling the drive, archive and log lists.
TForm41::TForm41(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Form41"));
    setWindowTitle(QStringLiteral("Yedekle"));

    auto* column = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    column->addLayout(top);
    auto list = [this](const char* name) {
        auto* l = new QListWidget(this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    auto button = [this](const char* name, const QString& caption, const QString& hint = {}) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        if (!hint.isEmpty()) b->setToolTip(hint);
        return b;
    };
    ListBox1 = list("ListBox1");
    ListBox2 = list("ListBox2");
    ListBox3 = list("ListBox3");
    ListBox4 = list("ListBox4");
    // A status or log line longer than its list goes on in the next lines.
    for (QListWidget* l : {ListBox2, ListBox4}) {
        l->setWordWrap(true);
        l->setTextElideMode(Qt::ElideNone);
        l->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        l->setResizeMode(QListView::Adjust);
    }
    top->addWidget(new QLabel(QStringLiteral("Yedek Alınacak Sürücü:"), this), 0, 0);
    top->addWidget(ListBox1, 1, 0);
    top->addWidget(new QLabel(QStringLiteral("Yedekleme Durumu:"), this), 0, 1);
    top->addWidget(ListBox2, 1, 1);
    top->addWidget(new QLabel(QStringLiteral("Eski Yedekler:"), this), 2, 0);
    top->addWidget(ListBox3, 3, 0);
    top->addWidget(new QLabel(QStringLiteral("Yedek Logları:"), this), 2, 1);
    top->addWidget(ListBox4, 3, 1);
    top->setColumnStretch(1, 2);

    Button1 = button("Button1", QStringLiteral("Yedek Al (1)"));
    Button2 = button("Button2", QStringLiteral("Sürücü List. Yenile (2)"));
    Button3 = button("Button3", QStringLiteral("USB Kaydet (3)"));
    Button4 = button("Button4", QStringLiteral("Eski Yedekler"));
    Button5 = button("Button5", QStringLiteral("Eskileri Sil"), QStringLiteral("Eski Yedekleri silerek Diskinizde yer açar"));
    Button6 = button("Button6", QStringLiteral("Logları Sil"), QStringLiteral("Eski Yedekleme Loglarını siler"));
    auto* row = new QHBoxLayout;
    for (QPushButton* b : {Button1, Button2, Button3, Button4, Button5, Button6}) row->addWidget(b);
    column->addLayout(row);

    auto* index = new QGroupBox(QStringLiteral("INDEX Düzeltme"), this);
    auto* ig = new QGridLayout(index);
    Label5 = new QLabel(index);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label6 = new QLabel(index);
    Label6->setObjectName(QStringLiteral("Label6"));
    Memo1 = new QPlainTextEdit(index);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setVisible(false);
    Memo2 = new QPlainTextEdit(index);
    Memo2->setObjectName(QStringLiteral("Memo2"));
    Memo2->setReadOnly(true);
    Memo3 = new QPlainTextEdit(index);
    Memo3->setObjectName(QStringLiteral("Memo3"));
    Memo3->setReadOnly(true);
    Button7 = new QPushButton(QStringLiteral("İndex Bakımı"), index);
    Button7->setObjectName(QStringLiteral("Button7"));
    ig->addWidget(Label5, 0, 0, 1, 2);
    ig->addWidget(Label6, 1, 0, 1, 2);
    ig->addWidget(Memo2, 2, 0);
    ig->addWidget(Memo3, 2, 1);
    ig->addWidget(Button7, 3, 1, Qt::AlignRight);
    column->addWidget(index);

    connect(Button1, &QPushButton::clicked, this, [this]() { YedekAl(); });
    connect(Button2, &QPushButton::clicked, this, &TForm41::SurucuYenile);
    connect(Button3, &QPushButton::clicked, this, [this]() { UsbKaydet(); });
    connect(Button4, &QPushButton::clicked, this, &TForm41::EskiYedekler);
    connect(Button5, &QPushButton::clicked, this, [this]() { EskileriSil(); });
    connect(Button6, &QPushButton::clicked, this, &TForm41::LoglariSil);
    connect(Button7, &QPushButton::clicked, this, &TForm41::IndexBakimi);

    SurucuYenile();
    EskiYedekler();
    loadLog();
}

// A newer screen already stored in Form41 stays reachable when an older one closes.
TForm41::~TForm41() {
    if (Form41 == this) Form41 = nullptr;
}

// True only when the connection name starts with "localhost" in any case, as in
// "LOCALHOST:/db/x.fdb"; a bare path or another host counts as not the server.
bool TForm41::isServer() const {
    const kv::Session s = shell::currentSession();
    return s.db->databaseName().left(9).compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0;
}

QString TForm41::folder() const { return backup::databaseFolder(shell::currentSession().db->databaseName()); }

// Events run after each line, so every status line shows while a long step is still working.
void TForm41::line(const QString& text) {
    ListBox2->addItem(text);
    ListBox2->scrollToBottom();
    letEventsRun();
}

// The time is followed directly by the text, which brings its own " - " separator.
void TForm41::timedLine(const QString& text) {
    line(os::clock().now().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) + text);
}

void TForm41::loadLog() {
    ListBox4->clear();
    QFile f(logFileName());
    // A missing file is an empty log, not an error.
    if (!f.exists()) return; // nothing logged yet
    if (!f.open(QIODevice::ReadOnly)) {
        ui::dialogs().error(ui::appTitle(),
                            QStringLiteral("%1 açılamadı: %2").arg(logFileName(), f.errorString()));
        return;
    }
    QStringList lines = decodeShopText(f.readAll()).split('\n');
    // CRLF endings lose their '\r', and the empty piece after the final line break is dropped, so
    // no blank last row appears.
    for (QString& l : lines)
        if (l.endsWith('\r')) l.chop(1);
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    ListBox4->addItems(lines);
}

void TForm41::SurucuYenile() {
    ListBox1->clear();
    // removableDrives can be replaced, so it is checked before it is called; the first drive is
    // preselected so UsbKaydet has a target.
    if (removableDrives) ListBox1->addItems(removableDrives());
    if (ListBox1->count() > 0) ListBox1->setCurrentRow(0);
}

void TForm41::EskiYedekler() {
    ListBox3->clear();
    const QString f = folder();
    if (f.isEmpty()) return;
    // Sorted by name; with the yyyymmdd stamps this is date order, oldest first.
    ListBox3->addItems(QDir(f).entryList({QStringLiteral("*.zip")}, QDir::Files, QDir::Name));
}

bool TForm41::runGfix(const QString& option, const QString& target) {
    const kv::Session s = shell::currentSession();
    // The password comes from Form3 when it exists, otherwise from the connection parameter; it
    // reaches gfix only through the environment.
    const QString password = Form3 ? Form3->DB_SIFRE : s.db->param(QStringLiteral("password"));
    const backup::ToolResult r =
        runTool(QStringLiteral("gfix"), {option, target},
                {QStringLiteral("ISC_USER=SYSDBA"), QStringLiteral("ISC_PASSWORD=") + password});
    if (!r.started) {
        timedLine(QStringLiteral(" - gfix %1 başlatılamadı.").arg(option));
        return false;
    }
    const bool ok = r.exitCode == 0;
    timedLine(ok ? QStringLiteral(" - gfix %1 tamamlandı.").arg(option)
                 : QStringLiteral(" - gfix %1 hata verdi (kod %2).").arg(option).arg(r.exitCode));
    // Each output line is trimmed and indented under its outcome; empty pieces are skipped, so
    // CRLF output adds no blank rows.
    for (const QString& l : r.output.split('\n', Qt::SkipEmptyParts)) line(QStringLiteral("   ") + l.trimmed());
    return ok;
}

bool TForm41::YedekAl() {
    setEnabled(false);
    const kv::Session s = shell::currentSession();
    // The guard runs on every return below, the early ones included. s is declared before it, so
    // it is still alive when the guard runs.
    auto enable = qScopeGuard([this, &s]() {
        // The connection was closed for the repair runs and the backup; the
        // other screens need it back.
        if (!s.db->connected()) {
            ui::runStep([&] { s.db->open(); });
        }
        setEnabled(true);
        EskiYedekler();
        SurucuYenile();
    });
    ListBox2->clear();
    if (!isServer()) {
        timedLine(QStringLiteral(" - Yedekleme AnaBilgisayarda olmadığı için Başlatılamadı."));
        ui::dialogs().information(ui::appTitle(),
                                  QStringLiteral("Yedekleme İşlemi Sadece SERVER da yapılır.."));
        return false;
    }

    // The stock work table is rebuilt whether or not the backup follows.
    timedLine(QStringLiteral(" - Templer Boşaltılıyor."));
    // A failing step ends the backup here, before the question is asked.
    if (!ui::runStep([&] {
            if (!s.db->connected()) s.db->open();
            backup::emptyStockWorkTable(*s.db, *s.tr);
        }))
        return false;
    if (!ui::dialogs().question(ui::appTitle(),
                                QStringLiteral("Database YEDEK Alınacak..?\n\rBütün Kullanıcıların Sistemden "
                                               "Çıktığından Emin Olun.."))) {
        timedLine(QStringLiteral(" - Yedekleme AnaBilgisayarda olmadığı için Başlatılamadı."));
        return false;
    }
    // Repairs and backup want the database to themselves.
    const QString connection = s.db->databaseName();
    // The name is read before closing because every later step works from it; both this connection
    // and the branch connection are closed.
    s.db->close();
    shell::branchDb()->close();

    timedLine(QStringLiteral(" - Yedek hazırlanıyor."));
    const QString dbPath = backup::databasePath(connection);
    const QString dbFolder = backup::databaseFolder(connection);
    // The stamp comes from today's date, so a second backup on the same day reuses the names and
    // packFile replaces the archive.
    const QString stamp = backup::dateStamp(os::clock().today());
    // Stored before the backup runs, so a failed backup still leaves it set; UsbKaydet therefore
    // also checks that the archive file exists.
    g_lastStamp = stamp;
    const QString fbk = dbFolder + stamp + QStringLiteral(".fbk");
    const QString zip = dbFolder + stamp + QStringLiteral(".zip");

    timedLine(QStringLiteral(" - DB bakımı yapılıyor..."));
    // The outcomes are listed but not checked: the backup goes ahead after a failed gfix run.
    for (const char* option : {"-validate", "-kill", "-sweep"}) runGfix(QString::fromLatin1(option), connection);

    line(QStringLiteral("Local Yedekleme Başlıyor."));
    if (!ui::runStep([&] {
            const QString password = Form3 ? Form3->DB_SIFRE : s.db->param(QStringLiteral("password"));
            QString host = connectionHost(connection);
            // A connection name that is only a path is backed up through "localhost".
            if (host.isEmpty()) host = QStringLiteral("localhost");
            ib::backupDatabase(host, dbPath, fbk, QStringLiteral("SYSDBA"), password,
                               [](const QString&) { letEventsRun(); });
        })) {
        timedLine(QStringLiteral(" - Local Yedekleme Başarısız."));
        return false;
    }
    timedLine(QStringLiteral(" - ") + dbFolder + stamp + QStringLiteral(".fbk Adresine Yedeklendi."));
    timedLine(QStringLiteral(" - Local Yedekleme İşlemi Başarıyla Gerçekleştirildi."));
    timedLine(QStringLiteral(" - Sıkıştırma işlemi Başladı."));

    QString why;
    // On failure the .fbk stays and is named in the message, so the backup itself is not lost.
    if (!backup::packFile(fbk, zip, &why)) {
        timedLine(QStringLiteral(" - Sıkıştırma işlemi Başarısız: ") + why);
        ui::dialogs().error(
            ui::appTitle(),
            QStringLiteral("Yedek sıkıştırılamadı, yedek dosyası %1 olarak duruyor.\n%2").arg(fbk, why));
        return false;
    }
    timedLine(QStringLiteral(" - Sıkıştırma işlemi Bitti."));
    // The .fbk is removed only after the archive is complete; if it cannot be removed, that is
    // listed and the result stays true.
    if (!QFile::remove(fbk)) timedLine(QStringLiteral(" - %1 silinemedi.").arg(fbk));
    return true;
}

bool TForm41::UsbKaydet() {
    if (ListBox1->count() == 0) {
        ui::dialogs().information(ui::appTitle(), QStringLiteral("USB Flash disk takılı değil"));
        return false;
    }
    const QString zip = folder() + g_lastStamp + QStringLiteral(".zip");
    // Needs a backup made in this run (the stamp) and its archive still in the database folder.
    if (g_lastStamp.isEmpty() || !QFileInfo(zip).isFile()) {
        ui::dialogs().information(
            ui::appTitle(),
            QStringLiteral("Yedek Almadan Flash yedekleme yapamazsınız.. Önce Yedek al Butonuna basın"));
        return false;
    }
    // The selected drive, else the first one; the list is known to be non-empty here.
    QListWidgetItem* drive = ListBox1->currentItem() ? ListBox1->currentItem() : ListBox1->item(0);
    QString why;
    setEnabled(false);
    // The copy keeps the name "<stamp>.zip", or gets a numbered name when the drive already holds
    // one.
    const QString written = backup::copyKeepingBoth(zip, drive->text(), g_lastStamp + QStringLiteral(".zip"), &why);
    setEnabled(true);
    if (written.isEmpty()) {
        ui::dialogs().error(ui::appTitle(), QStringLiteral("Error executing copyFile %1").arg(why));
        return false;
    }
    line(QStringLiteral("Yedek Belirtilen sürücüye kopyalandı."));
    ui::dialogs().information(ui::appTitle(), QStringLiteral("Belirtilen Diske Kopyalama Tamamlandı"));
    return true;
}

int TForm41::EskileriSil() {
    const QString f = folder();
    if (f.isEmpty()) return 0;
    QDir dir(f);
    // The newest archive stays: the one of this run's backup, else the latest one.
    QString keep = g_lastStamp.isEmpty() ? QString() : g_lastStamp + QStringLiteral(".zip");
    // When there is no stamp, or its archive is gone, the newest .zip by modification time is kept
    // instead (QDir::Time lists newest first).
    if (keep.isEmpty() || !dir.exists(keep)) {
        const QStringList byTime = dir.entryList({QStringLiteral("*.zip")}, QDir::Files, QDir::Time);
        keep = byTime.isEmpty() ? QString() : byTime.first();
    }
    // .rar files count as old backups too; only a .zip can be the kept one. Example: a.zip newest,
    // b.zip, c.rar and no stamp: a.zip stays and the question names 2 files.
    QStringList old = dir.entryList({QStringLiteral("*.zip"), QStringLiteral("*.rar")}, QDir::Files, QDir::Name);
    old.removeAll(keep);
    if (old.isEmpty()) {
        ui::dialogs().information(ui::appTitle(), QStringLiteral("Silinecek eski yedek yok.."));
        return 0;
    }
    const QString question =
        keep.isEmpty() ? QStringLiteral("%1 eski yedek silinecek. Emin misiniz?").arg(old.size())
                       : QStringLiteral("%1 eski yedek silinecek, en son yedek (%2) kalacak. Emin misiniz?")
                             .arg(old.size())
                             .arg(keep);
    if (!ui::dialogs().question(ui::appTitle(), question)) return 0;
    int removed = 0;
    for (const QString& name : old)
        if (dir.remove(name)) ++removed;
    EskiYedekler();
    return removed;
}

void TForm41::LoglariSil() {
    ListBox4->clear();
    QFile f(logFileName());
    // Truncating leaves an empty log file, creating it if missing, rather than deleting it.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        ui::dialogs().error(ui::appTitle(),
                            QStringLiteral("%1 yazılamadı: %2").arg(logFileName(), f.errorString()));
}

void TForm41::IndexBakimi() {
    setEnabled(false);
    auto enable = qScopeGuard([this]() { setEnabled(true); });
    const kv::Session s = shell::currentSession();
    // Both connections are closed, then this one is reopened with a transaction started, before
    // the server check, so a non-server PC still returns with a working connection.
    s.db->close();
    shell::branchDb()->close();
    if (!ui::runStep([&] {
            s.db->open();
            if (!s.tr->inTransaction()) s.tr->startTransaction();
        }))
        return;
    Memo2->clear();
    Memo3->clear();
    if (!isServer()) return;

    // These programs are ended before the script runs; the two found in the working folder are
    // started again at the end.
    KillTasks({QStringLiteral("mobil.exe"), QStringLiteral("vemtaupd.exe"), QStringLiteral("kvbck.exe")});

    QFile script(scriptFileName());
    // A missing or unreadable script skips straight to the statistics step.
    if (script.exists() && script.open(QIODevice::ReadOnly)) {
        Memo1->setPlainText(decodeShopText(script.readAll()));
        backup::ScriptProgress progress;
        progress.starting = [&](int, int, const QString& sql) {
            Label5->setText(sql);
            letEventsRun();
        };
        progress.done = [&](int i, int count, const QString& sql) {
            Memo2->appendPlainText(sql);
            // Shows index/(count-1): for a script of 10 lines the last line shows "9/9".
            Label6->setText(QStringLiteral("%1/%2").arg(i).arg(count - 1));
        };
        const QList<backup::ScriptLineFailure> failures =
            backup::runMaintenanceScript(*s.db, *s.tr, Memo1->toPlainText(), progress);
        // Each refused line is logged and listed as "<line>:-:<message>", in script order.
        for (const backup::ScriptLineFailure& failure : failures) {
            ui::logDbError(failure.error);
            Memo3->appendPlainText(failure.line + QStringLiteral(":-:") + failure.error.message());
        }
    }
    // The optimizer judges the indexes by their statistics: recomputed here.
    try {
        shell::recomputeIndexStatistics(s.db, s.tr);
    } catch (const ib::Error& e) {
        ui::logDbError(e);
        Memo3->appendPlainText(QStringLiteral("INDEKS_ISTATISTIK:-:") + e.message());
    }
    Memo2->appendPlainText(QStringLiteral("Index Bakımı Bitti"));
    Memo3->appendPlainText(QStringLiteral("Index Bakımı Bitti"));

    const QString here = QDir::currentPath();
    // Only programs found in the current working folder are started again.
    for (const char* exe : {"mobil.exe", "kvbck.exe"}) {
        const QString program = QDir(here).absoluteFilePath(QString::fromLatin1(exe));
        if (QFileInfo::exists(program)) os::processes().startDetached(program, {}, here, true);
    }
    // The batch file runs through /bin/sh, only when the path is set and names an existing file.
    if (!batchFile.isEmpty() && QFileInfo(batchFile).isFile())
        os::processes().startDetached(QStringLiteral("/bin/sh"), {batchFile}, here, false);
    Label6->setText(Label6->text() + QStringLiteral(" // Bitti"));
}
