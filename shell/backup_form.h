// Backup and maintenance TForm41 ("Yedekle", global Form41), server PC only.
//
// "Yedek Al (1)": after the question, the stock correction, emptying
// STOKDRM, the three gfix runs (validate, kill, sweep: one after the other,
// each awaited and its outcome listed) on the database file itself, a backup
// through the server's services manager into <folder><yyyymmdd>.fbk, packed
// into <folder><yyyymmdd>.zip; the .fbk goes only once the archive is
// complete. The Firebird password travels in the environment of gfix
// (ISC_USER / ISC_PASSWORD) and in the services request, never on a command
// line. "USB Kaydet (3)" copies the last archive to a removable drive, under
// a new name when the drive has one of that name already. "Eski Yedekler",
// "Eskileri Sil" (asks first and keeps the newest archive), "Logları Sil",
// and "İndex Bakımı", which runs update1.txt one statement per line with the
// auxiliary programs ended and started again, then the installation's batch
// file.
//
// The machine contacts are replaceable for tests: the drive list, the runner
// of the Firebird tools and the path of the batch file.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace ib {
class Statement;
}

namespace backup {

// yyyymmdd: every date its own name (20250121 and 20251201 never meet).
QString dateStamp(const QDate& d);
// The database file of a connection name ("localhost:/data/x.fdb" -> "/data/x.fdb").
QString databasePath(const QString& connectionName);
// The folder of that file with its trailing separator.
QString databaseFolder(const QString& connectionName);

// Packs one file into a new archive under its own name (Deflate); an archive
// of that name is replaced. False with the reason when it did not work out;
// then no partial archive is left behind.
bool packFile(const QString& file, const QString& archive, QString* error = nullptr);

// Copies file into folder as name, or as "<base> (2).<ext>", "(3)", ...
// when that name is taken. The path written, or empty with the reason.
QString copyKeepingBoth(const QString& file, const QString& folder, const QString& name, QString* error = nullptr);

// Mount points of removable block devices, in the system's order.
QStringList systemRemovableDrives();

struct ToolResult {
    bool started = false;
    int exitCode = -1;
    QString output; // standard output and error together
};

} // namespace backup

class TForm41 : public QWidget {
    Q_OBJECT
public:
    explicit TForm41(QWidget* parent = nullptr);
    ~TForm41() override;

    QListWidget* ListBox1 = nullptr; // removable drives
    QListWidget* ListBox2 = nullptr; // status lines
    QListWidget* ListBox3 = nullptr; // archives
    QListWidget* ListBox4 = nullptr; // backup log lines
    QPushButton* Button1 = nullptr;  // "Yedek Al (1)"
    QPushButton* Button2 = nullptr;  // "Sürücü List. Yenile (2)"
    QPushButton* Button3 = nullptr;  // "USB Kaydet (3)"
    QPushButton* Button4 = nullptr;  // "Eski Yedekler"
    QPushButton* Button5 = nullptr;  // "Eskileri Sil"
    QPushButton* Button6 = nullptr;  // "Logları Sil"
    QPushButton* Button7 = nullptr;  // "İndex Bakımı"
    QLabel* Label5 = nullptr;        // statement being run
    QLabel* Label6 = nullptr;        // progress
    QPlainTextEdit* Memo1 = nullptr; // the script (hidden)
    QPlainTextEdit* Memo2 = nullptr; // statements run
    QPlainTextEdit* Memo3 = nullptr; // errors

    // ---- the steps
    // True when the archive was made (and the .fbk removed).
    bool YedekAl();
    void SurucuYenile();
    bool UsbKaydet();
    void EskiYedekler();
    // Deletes the old archives after asking; how many files went.
    int EskileriSil();
    void LoglariSil();
    void IndexBakimi();

    // The stamp of the last backup of this run ("" before the first one);
    // kept for the whole run, not per screen.
    static QString lastStamp();
    static void resetRunState(); // tests

    // ---- replaceable machine contacts
    static std::function<QStringList()> removableDrives;
    // Runs a program to its end with extra environment entries ("NAME=value").
    static std::function<backup::ToolResult(const QString& program, const QStringList& args,
                                            const QStringList& environment)>
        runTool;
    static QString batchFile; // "/db/toplu.sh"

    static QString logFileName() { return QStringLiteral("Yedek_Log.txt"); }
    static QString scriptFileName() { return QStringLiteral("update1.txt"); }

private:
    void timedLine(const QString& text);
    void line(const QString& text);
    void loadLog();
    bool runGfix(const QString& option, const QString& dbPath);
    bool isServer() const;
    QString folder() const;
};

extern TForm41* Form41;
