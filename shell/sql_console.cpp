/*
 * A console form for typed SQL, built in the constructor with an editor, two run buttons, a row
 * count, four navigation buttons and a read-only grid on the query ib1. runQuery opens the text on
 * a fresh ib::Query and puts it in place of ib1 only once it opened. runStatement runs the text on
 * a local ib::Statement and commits it with commitRetaining. Both send database errors to
 * showSqlError, and the destructor clears the global SqlForm.
 */
#include "shell/sql_console.h"

#include "common/capitals.h"
#include "common/db_error.h"
#include "platform/data/data_grid.h"
#include "platform/ib/ib.h"
#include "platform/ui/dialogs.h"
#include "shell/main_session.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TSqlForm* SqlForm = nullptr;

namespace {

// The administrator reads the database's own message for the SQL typed,
// after the program's Turkish sentence; the log line is the usual one.
void showSqlError(const ib::Error& e) {
    // Errors that did not come from the engine take the common path; engine errors are logged and
    // shown with the engine's own message added below.
    if (e.origin() != ib::Error::Origin::Engine) return ui::showDbError(e);
    ui::logDbError(e);
    ui::dialogs().error(ui::appTitle(), ui::dbErrorText(e) + QStringLiteral("\n\n") + e.message());
}

} // namespace

TSqlForm::TSqlForm(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SqlForm"));
    setWindowTitle(QStringLiteral("SQL"));

    const kv::Session s = shell::currentSession();
    // ib1 has no SQL yet, so the grid and the navigator stay empty until the first successful
    // runQuery.
    ib1 = new ib::Query(s.db, s.tr, this);
    ib1->setObjectName(QStringLiteral("ib1"));

    auto* column = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("SQL:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    column->addWidget(Label1);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    caps::keepCase(Memo1);
    // Mouse events reach the viewport rather than the QPlainTextEdit itself, so eventFilter
    // watches the viewport for the double click.
    Memo1->viewport()->installEventFilter(this);
    Memo1->setMinimumHeight(110);
    column->addWidget(Memo1);

    auto* row = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("Sorgula"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("Çalıştır"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Label2 = new QLabel(QStringLiteral("Kayıt Sayısı:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label3 = new QLabel(QStringLiteral("0"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    row->addWidget(Button1);
    row->addWidget(Button2);
    row->addStretch(1);
    row->addWidget(Label2);
    row->addWidget(Label3);
    column->addLayout(row);

    DBNavigator1 = buildNavigator();
    column->addWidget(DBNavigator1);
    DBGrid1 = new data::DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSet(ib1);
    DBGrid1->setReadOnly(true);
    column->addWidget(DBGrid1, 1);
    // Room for the columns of a query and a few lines of SQL.
    resize(960, 600);

    connect(Button1, &QPushButton::clicked, this, [this]() { runQuery(); });
    connect(Button2, &QPushButton::clicked, this, [this]() { runStatement(); });
}

TSqlForm::~TSqlForm() {
    // Checked against this, so destroying a form that SqlForm does not point at leaves the global
    // alone.
    if (SqlForm == this) SqlForm = nullptr;
}

QWidget* TSqlForm::buildNavigator() {
    auto* nav = new QWidget(this);
    nav->setObjectName(QStringLiteral("DBNavigator1"));
    auto* row = new QHBoxLayout(nav);
    row->setContentsMargins(0, 0, 0, 0);
    // Each button keeps a member pointer and calls it on ib1 as it is at click time, so the
    // buttons follow the query that runQuery puts in place; a click while no query is active does
    // nothing.
    auto add = [this, nav, row](const char* name, const QString& text, void (ib::Query::*move)()) {
        auto* b = new QToolButton(nav);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        connect(b, &QToolButton::clicked, this, [this, move]() {
            if (ib1->active()) (ib1->*move)();
        });
        row->addWidget(b);
    };
    add("nbFirst", QStringLiteral("|◀"), &ib::Query::first);
    add("nbPrior", QStringLiteral("◀"), &ib::Query::prior);
    add("nbNext", QStringLiteral("▶"), &ib::Query::next);
    add("nbLast", QStringLiteral("▶|"), &ib::Query::last);
    row->addStretch(1);
    return nav;
}

bool TSqlForm::runQuery() {
    const kv::Session s = shell::currentSession();
    // Tried on a query of its own first, so a refused text leaves the last
    // result on the grid.
    auto* q = new ib::Query(s.db, s.tr, this);
    try {
        q->setSQL(Memo1->toPlainText());
        q->open();
        // Moving to the last row inside the try means a failure while fetching also lands in the
        // catch, before the grid or ib1 is touched.
        q->last();
    } catch (const ib::Error& e) {
        // Only the new query is dropped; ib1, the grid and the count keep the last good result.
        delete q;
        showSqlError(e);
        return false;
    }
    q->setObjectName(QStringLiteral("ib1"));
    // The grid is switched to the new query before the old one is closed and deleted, so it never
    // points at a deleted dataset.
    DBGrid1->setDataSet(q);
    ib::Query* old = ib1;
    ib1 = q;
    old->close();
    delete old;
    Label3->setText(QString::number(ib1->recordCount()));
    return true;
}

bool TSqlForm::runStatement() {
    const kv::Session s = shell::currentSession();
    // Local, so it goes away when the method returns, on either path.
    ib::Statement ibs(s.db, s.tr);
    try {
        ibs.setSQL(Memo1->toPlainText());
        ibs.execQuery();
        ibs.close();
        // Runs only when execution succeeded; a refused statement never reaches the commit.
        s.tr->commitRetaining();
    } catch (const ib::Error& e) {
        // Closed on failure too, and nothing is committed.
        ibs.close();
        showSqlError(e);
        return false;
    }
    return true;
}

bool TSqlForm::eventFilter(QObject* watched, QEvent* event) {
    // A double click selects the whole text and is consumed (true), so the editor's own word
    // selection does not run.
    if (watched == Memo1->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        Memo1->selectAll();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
