// The administration screens as they open on a shop PC's 1366 x 768 screen:
// each inside the main window at a size that shows its content (a grid's
// columns side by side), the separate windows over the frame's work area and
// kept above it, every one with the program's icon.
#include "tests/fixtures/window_checks.h"
#include "tests/shell/shell_env.h"

#include "platform/data/data_grid.h"
#include "platform/data/db_edits.h"
#include "platform/ib/ib.h"
#include "shell/about_form.h"
#include "shell/admin_screens.h"
#include "shell/app_setup.h"
#include "shell/audit_log_form.h"
#include "shell/backup_form.h"
#include "shell/connection_settings.h"
#include "shell/datamodule.h"
#include "shell/firm_panel.h"
#include "shell/login.h"
#include "shell/mainform.h"
#include "shell/settings_form.h"
#include "shell/sql_console.h"
#include "shell/users_form.h"

#include <QApplication>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QToolButton>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>

namespace {

QImage iconImage(const QIcon& icon) {
    return icon.pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32);
}

// A change made through the program's own connection (the start-up holds
// the firm row in its transaction).
void programExec(const QString& sql) {
    // The statement is closed before the commit, and the commit goes through the program's own
    // transaction, so the forms opened afterwards read the changed firm row instead of a copy held
    // by the test connection.
    ib::Statement st(dm1->ib1, dm1->ibt1);
    st.setSQL(sql);
    st.execQuery();
    st.close();
    dm1->ibt1->commitRetaining();
}

// Walks up the whole parent chain because the screen may sit inside other widgets that the
// subwindow wraps. It returns nullptr for a top-level window or one outside the MDI area, and
// every caller turns that into an assertion failure.
QMdiSubWindow* subWindowOf(QWidget* screen) {
    for (QWidget* p = screen->parentWidget(); p; p = p->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(p)) return sub;
    return nullptr;
}

// Every column of the grid lies inside the part of the grid that shows rows.
void expectColumnsVisible(const data::DataGrid* grid) {
    // Asserted first because a header with no sections has length 0, which would pass the width
    // check without testing anything. length() is the sum of all section widths, so six columns of
    // 120 px need a viewport at least 720 px wide.
    ASSERT_GT(grid->horizontalHeader()->count(), 0);
    EXPECT_LE(grid->horizontalHeader()->length(), grid->viewport()->width())
        << grid->objectName().toStdString() << " shows " << grid->viewport()->width() << " of "
        << grid->horizontalHeader()->length() << " pixels of columns";
}

// Each test starts from the application setup, a logged-in main window and the registered admin
// screens. The screen-size assertion pins the 1366 x 768 geometry that every size expectation
// below depends on.
struct AdminWindows : ::testing::Test {
    ShellEnv env;
    void SetUp() override {
        shell::setupApplication(*qApp);
        ASSERT_TRUE(env.startAs());
        shell::registerAdminScreens();
        ASSERT_EQ(QGuiApplication::primaryScreen()->size(), QSize(1366, 768));
    }
    void TearDown() override {
        // Deleting a null pointer does nothing, so screens a test never opened cost nothing here.
        // Flushing the deferred deletes afterwards destroys the objects queued with deleteLater,
        // so the next test starts without them.
        for (QWidget* w :
             std::initializer_list<QWidget*>{Form28, Form41, Form26, Form4, IslemLog, SqlForm, Form31})
            delete w;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Where the frame's children live, in screen coordinates.
    QRect workArea() const {
        // The viewport's origin is mapped to screen coordinates and its size kept, which gives the
        // rectangle in the same system as top-level window geometry.
        QWidget* area = Form3->mdiArea()->viewport();
        return QRect(area->mapToGlobal(QPoint(0, 0)), area->size());
    }
};

// Each open lambda opens its entry and returns the global screen pointer. An empty grid function
// means the screen has no grid to check, and if (c.grid) skips it.
TEST_F(AdminWindows, ChildScreensOpenInsideTheFrameShowingTheirContent) {
    struct Case {
        const char* name;
        std::function<QWidget*()> open;
        std::function<data::DataGrid*()> grid; // the grid whose columns must all show
    };
    const Case cases[] = {
        {"users",
         [] {
             Form3->openEntry("KullaniciTanimi1");
             return Form4;
         },
         [] { return Form4->DBGrid1; }},
        {"audit log",
         [this] {
             // The answer is queued before openEntry because the password question is asked while
             // the entry opens, not afterwards.
             env.dialogs.expectPassword(QString("1234"));
             Form3->openEntry("IslemLog1");
             return IslemLog;
         },
         [] { return IslemLog->cxGrid1; }},
        {"SQL console",
         [this] {
             // The SQL console asks under its own prompt text, so the answer is queued for that
             // prompt.
             env.dialogs.expectPassword(QString("1234"), "Developer Pass:");
             Form3->openEntry("Label11");
             // A query of the kind an administrator types.
             SqlForm->Memo1->setPlainText(
                 "select KULAD, KULADI, KULSOYADI, KULBIRIM, KULEKRAN, KASAEKRAN from KUL");
             // Running the query gives the grid its columns. Without it the header count would be
             // 0 and expectColumnsVisible would fail its assertion.
             SqlForm->runQuery();
             return SqlForm;
         },
         [] { return SqlForm->DBGrid1; }},
        {"settings",
         [] {
             Form3->openEntry("Ayarlar1");
             return Form26;
         },
         {}},
        {"about",
         [] {
             Form3->openEntry("Hakkinda1");
             return Form31;
         },
         {}},
    };
    // Rendered once and compared as images against each subwindow's icon, since QIcon objects
    // themselves are not compared by content.
    const QImage programIcon = iconImage(shell::programIcon());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* screen = c.open();
        ASSERT_NE(screen, nullptr);
        QMdiSubWindow* sub = subWindowOf(screen);
        ASSERT_NE(sub, nullptr);
        // Lets the MDI area lay out and size the subwindow before its geometry is read.
        QCoreApplication::processEvents();
        // The subwindow's geometry is in viewport coordinates, so containment in the viewport rect
        // means no edge is cut off by the frame.
        EXPECT_TRUE(Form3->mdiArea()->viewport()->rect().contains(sub->geometry()))
            << sub->geometry().width() << "x" << sub->geometry().height();
        EXPECT_GE(screen->width(), screen->minimumSizeHint().width());
        EXPECT_GE(screen->height(), screen->minimumSizeHint().height());
        if (c.grid) expectColumnsVisible(c.grid());
        EXPECT_EQ(iconImage(sub->windowIcon()), programIcon);
    }
}

// The memo is disabled, yet its palette's disabled Text and Base equal the active ones, so
// read-only text is not drawn greyed out.
TEST_F(AdminWindows, AboutTextIsPrintedInTheColoursOfText) {
    Form3->openEntry("Hakkinda1");
    ASSERT_NE(Form31, nullptr);
    const QPalette pal = Form31->Memo1->palette();
    EXPECT_FALSE(Form31->Memo1->isEnabled());
    EXPECT_EQ(pal.color(QPalette::Disabled, QPalette::Text), pal.color(QPalette::Active, QPalette::Text));
    EXPECT_EQ(pal.color(QPalette::Disabled, QPalette::Base), pal.color(QPalette::Active, QPalette::Base));
}

TEST_F(AdminWindows, FirmPanelAndBackupOpenAsChildWindowsInsideTheFrame) {
    // Long name and address are written before the settings screen opens, so the firm panel loads
    // them and the width check at the end has real text to measure.
    programExec("update FIRMABILGI set FIRMAADI = 'ÇAĞDAŞ BAKKAL VE ŞARKÜTERİ GIDA TİCARET LTD ŞTİ',"
                " FIRMAADRES = 'BAĞDAT CAD. NO:112 D:4 CADDEBOSTAN KADIKÖY İSTANB'");
    Form3->openEntry("Ayarlar1");
    ASSERT_NE(Form26, nullptr);
    const QImage programIcon = iconImage(shell::programIcon());
    struct Case {
        const char* name;
        std::function<QWidget*()> open;
    };
    const Case cases[] = {
        {"firm panel",
         [] {
             // The firm panel and the backup screen are reached only through the settings screen's
             // buttons, Button2 and Button3.
             Form26->Button2->click();
             return Form28;
         }},
        {"backup",
         [] {
             Form26->Button3->click();
             return Form41;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* w = c.open();
        ASSERT_NE(w, nullptr);
        QCoreApplication::processEvents();
        // A child window of the frame like the other screens: later windows
        // go over it.
        EXPECT_FALSE(w->isWindow());
        QMdiSubWindow* sub = subWindowOf(w);
        ASSERT_NE(sub, nullptr);
        EXPECT_TRUE(Form3->mdiArea()->viewport()->rect().contains(sub->geometry()))
            << sub->geometry().width() << "x" << sub->geometry().height();
        EXPECT_GE(w->width(), w->minimumSizeHint().width());
        EXPECT_GE(w->height(), w->minimumSizeHint().height());
        EXPECT_EQ(iconImage(sub->windowIcon()), programIcon);
    }

    // The firm's name and address show whole.
    for (QLineEdit* e :
         {static_cast<QLineEdit*>(Form28->DBEdit1), static_cast<QLineEdit*>(Form28->DBEdit4)}) {
        SCOPED_TRACE(e->objectName().toStdString());
        ASSERT_FALSE(e->text().isEmpty());
        // The 12 px allowance covers the edit's frame and padding: a text 300 px wide needs a
        // field wider than 312 px.
        EXPECT_GT(e->width(), e->fontMetrics().horizontalAdvance(e->text()) + 12) << e->text().toStdString();
    }
}

// The administration's windows on a till PC's 1024 x 768 screen, opened
// from their menu entries in a frame of that size: each inside the frame
// (a window of its own inside the screen), nothing of it cut; the backup's
// longest status lines read whole.
TEST_F(AdminWindows, EveryAdministrationWindowAt1024x768) {
    const QRect small(0, 0, 1024, 768);
    // Leaves the maximized state so the geometry set next is applied to the frame.
    Form3->showNormal();
    Form3->setGeometry(small);
    QCoreApplication::processEvents();
    // Asserted so that every check below measures a 1024 x 768 frame and not whatever size the
    // window kept.
    ASSERT_EQ(Form3->size(), small.size());
    struct Case {
        const char* name;
        std::function<QWidget*()> open;
    };
    const Case cases[] = {
        {"users",
         [] {
             Form3->openEntry("KullaniciTanimi1");
             return Form4;
         }},
        {"audit log",
         [this] {
             env.dialogs.expectPassword(QString("1234"));
             Form3->openEntry("IslemLog1");
             return IslemLog;
         }},
        {"SQL console",
         [this] {
             env.dialogs.expectPassword(QString("1234"), "Developer Pass:");
             Form3->openEntry("Label11");
             SqlForm->Memo1->setPlainText(
                 "select KULAD, KULADI, KULSOYADI, KULBIRIM, KULEKRAN, KASAEKRAN from KUL");
             SqlForm->runQuery();
             return SqlForm;
         }},
        {"settings",
         [] {
             Form3->openEntry("Ayarlar1");
             return Form26;
         }},
        {"firm panel",
         [] {
             // Opened again in each case because the firm panel and backup cases start from the
             // settings screen's buttons.
             Form3->openEntry("Ayarlar1");
             Form26->Button2->click();
             return Form28;
         }},
        {"backup",
         [] {
             Form3->openEntry("Ayarlar1");
             Form26->Button3->click();
             return Form41;
         }},
        {"about",
         [] {
             Form3->openEntry("Hakkinda1");
             return Form31;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* screen = c.open();
        ASSERT_NE(screen, nullptr);
        QCoreApplication::processEvents();
        // Each reported problem becomes its own failure, so every cut part of a screen is listed,
        // not only the first one.
        for (const QString& problem : cutParts(screen, boundsFor(screen, small)))
            ADD_FAILURE() << problem.toStdString();
        for (data::DataGrid* g : screen->findChildren<data::DataGrid*>()) {
            // Hidden grids and grids whose columns fit are skipped. A grid wider than its viewport
            // passes only if it can scroll horizontally.
            if (!g->isVisible() || g->horizontalHeader()->length() <= g->viewport()->width()) continue;
            EXPECT_GT(g->horizontalScrollBar()->maximum(), 0)
                << g->objectName().toStdString() << " hides columns";
        }
    }

    // The backup's status lines as long as a backup writes them, each read
    // whole in its list.
    ASSERT_NE(Form41, nullptr);
    // A deep folder path makes the first status line about as long as a real backup writes.
    const QString folder = QStringLiteral("/var/lib/firebird/3.0/data/magazalar/cagdas-bakkal/");
    Form41->ListBox2->addItem(QStringLiteral("17.12.2026 23:40:12 - ") + folder +
                              QStringLiteral("20261217.fbk Adresine Yedeklendi."));
    Form41->ListBox2->addItem(
        QStringLiteral("17.12.2026 23:40:12 - Yedekleme AnaBilgisayarda olmadığı için Başlatılamadı."));
    QCoreApplication::processEvents();
    for (int i = 0; i < Form41->ListBox2->count(); ++i) {
        QListWidgetItem* item = Form41->ListBox2->item(i);
        const QRect shown = Form41->ListBox2->visualItemRect(item);
        // The item's width with a 10000 px height limit and the wrap flags gives the height the
        // wrapped text needs. A line wrapping to two rows needs two line heights.
        const QRect needed = Form41->ListBox2->fontMetrics().boundingRect(
            QRect(0, 0, shown.width(), 10000), int(Qt::TextWordWrap | Qt::TextWrapAnywhere), item->text());
        // The item's right edge inside the viewport means nothing of it is cut sideways.
        EXPECT_LE(shown.right(), Form41->ListBox2->viewport()->width()) << item->text().toStdString();
        EXPECT_GE(shown.height(), needed.height()) << item->text().toStdString() << " is cut";
    }
}

TEST_F(AdminWindows, TheDemoPhoneKeepsItsLeadingZero) {
    // One number is stored with its leading 0 and one in the 10-digit short form, so both display
    // paths are covered.
    programExec("update FIRMABILGI set FIRMATEL = '02163334455', FIRMAYETTEL = '(532)444-5566'");
    Form3->openEntry("Ayarlar1");
    Form26->Button2->click();
    ASSERT_NE(Form28, nullptr);
    EXPECT_EQ(Form28->DBEdit3->displayText(), "0(216)333-4455");
    // A number stored in the short form is shown with the 0 in front.
    EXPECT_EQ(Form28->DBEdit7->displayText(), "0(532)444-5566");
}

TEST_F(AdminWindows, ALoneAmpersandInACaptionIsShown) {
    // Locals are destroyed in reverse order: dlg goes first and leaves login's children, so
    // login's destructor does not delete it again.
    TForm1 login(Form3);
    TForm40 dlg(&login);
    QString shown = dlg.SpeedButton3->text();
    // A doubled && in a button caption shows one literal &. The empty mnemonic below confirms no
    // single & was taken as a shortcut marker.
    shown.replace("&&", "&");
    EXPECT_EQ(shown, "Server Ping & Pong");
    EXPECT_TRUE(QKeySequence::mnemonic(dlg.SpeedButton3->text()).isEmpty());
}

} // namespace
