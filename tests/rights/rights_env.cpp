/*
 * Builds and tears down the rights bench and answers its questions. The constructor adds the
 * cashier, writes the three shop passwords, logs in, wires the screens and swaps the report
 * designer for a counter; the destructor undoes that wiring and deletes open windows. The helpers
 * set right columns in KUL, give right and wrong password answers, and count refusal balloons in
 * the dialog log and ISLEM_LOG rows.
 */
#include "tests/rights/rights_env.h"

#include "tests/fixtures/shop_rows.h"

#include "app/screens.h"
#include "shell/mainform.h"
#include "shell/report_design_entries.h"
#include "shell/screens.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

RightsEnv::RightsEnv() {
    shell.addUser(kUser, "1");
    shell.db.exec("update FIRMABILGI set RAPORSIFRE = :R, SILSIFRE = :S, OZELSIFRE = :O",
                  {{"R", kReportPassword}, {"S", kDeletePassword}, {"O", kAccessCode}});
    started = shell.startAs(kUser, "1");
    if (Form3) Form3->FIS_DETAY_ONAY = QStringLiteral("HAYIR"); // no slip question after a sale
    app::registerScreens();
    // The designer becomes a counter, so a "Rapor Dizayn" entry opens no window and each call adds
    // one to designsOpened.
    shell::runReportDesigner = [this](report::Report&, const QString&, const report::DesignerOptions&) {
        ++designsOpened;
    };
    // Dropping what the login showed makes refusals() and dialog counts start from zero.
    shell.dialogs.clearLog();
}

RightsEnv::~RightsEnv() {
    shell.dialogs.clearScript();
    closeEveryScreen();
    shell::runReportDesigner = {};
    shell::clearProvided();
}

void closeEveryScreen() {
    // Deleted, not closed: a close may ask a question nobody scripted.
    if (Form3) {
        const QList<QMdiSubWindow*> subs = Form3->mdiArea()->subWindowList();
        for (QMdiSubWindow* s : subs)
            delete s;
    }
    // QPointer because deleting one window may delete another in the list; that one then reads as
    // null, and deleting null does nothing.
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != Form3 && !w->parentWidget()) windows << w;
    for (const QPointer<QWidget>& w : windows)
        delete w.data();
    // Runs the deleteLater calls queued by these deletions now, before the next case starts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void RightsEnv::setRight(const QString& column, const QString& value) {
    // The column name goes straight into the SQL, so it must be one of userRightColumns (checked
    // only where Q_ASSERT is active).
    Q_ASSERT(userRightColumns().contains(column));
    shell.db.exec("update KUL set " + column + " = :V where KULAD = :K", {{"V", value}, {"K", kUser}});
}

void RightsEnv::setEveryRight(const QString& value) {
    for (const QString& c : userRightColumns())
        setRight(c, value);
}

QString RightsEnv::typed(Password p) {
    switch (p) {
    case Password::Report:
        return QString::number(kReportPassword);
    case Password::Delete:
        return QString::number(kDeletePassword);
    case Password::Access:
        return QString::number(kAccessCode);
    }
    return {};
}

// For Report this gives "5822", "69", "", "şifre", "04711", "4711 " and cancel: seven answers.
QList<std::optional<QString>> RightsEnv::wrongAnswers(Password p) {
    QList<std::optional<QString>> wrong;
    for (Password other : {Password::Report, Password::Delete, Password::Access})
        if (other != p) wrong << typed(other);
    wrong << QString() << QStringLiteral("şifre") << "0" + typed(p) << typed(p) + " " << std::nullopt;
    return wrong;
}

// Only balloons with exactly this title and text count; other dialogs are ignored.
int RightsEnv::refusals() const {
    int n = 0;
    for (const ScriptedDialogs::Entry& e : shell.dialogs.log())
        if (e.kind == ScriptedDialogs::Kind::Balloon && e.title == "Kavrun Mesaj Merkezi" &&
            e.text == "Hatalı şifre veya Yetkiniz Yok")
            ++n;
    return n;
}

// A null detail, the default, counts every row of the action; an empty non-null one matches
// ISLEM_DETAY = ''.
int RightsEnv::auditRows(const QString& islem, const QString& detail) {
    if (detail.isNull())
        return shell.db
            .scalar("select count(*) from ISLEM_LOG where ISLEM = :I and KULLANICI = :K",
                    {{"I", islem}, {"K", kUser}})
            .toInt();
    return shell.db
        .scalar("select count(*) from ISLEM_LOG where ISLEM = :I and ISLEM_DETAY = :D and KULLANICI = :K",
                {{"I", islem}, {"D", detail}, {"K", kUser}})
        .toInt();
}

// Rows of any user count here, unlike auditRows.
int RightsEnv::auditRowsAll(const QString& islem) {
    return shell.db.scalar("select count(*) from ISLEM_LOG where ISLEM = :I", {{"I", islem}}).toInt();
}
