// Every window of the back office and the reports as it opens on a shop PC's
// 1366 x 768 screen, on the demo shop's rows: wholly inside the main window,
// every column of each grid and the grid's footer inside the window's
// visible part, every edit whole and wide enough for the text it shows, and
// the grid's values not cut by their columns.
#include "tests/app/every_window.h"
#include "tests/fixtures/window_checks.h"
#include "tests/shell/shell_env.h"

#include "app/screens.h"
#include "backoffice/account_card.h"
#include "backoffice/bulk_changes.h"
#include "backoffice/customer_picker.h"
#include "backoffice/customers.h"
#include "backoffice/expenses.h"
#include "backoffice/product_card.h"
#include "backoffice/product_groups.h"
#include "backoffice/purchases.h"
#include "backoffice/quick_definitions.h"
#include "backoffice/shelf_pool.h"
#include "backoffice/stock_count.h"
#include "backoffice/stock_ledger.h"
#include "backoffice/supplier_import.h"
#include "platform/data/data_grid.h"
#include "platform/ib/ib.h"
#include "reports/cash_reconciliation.h"
#include "reports/cash_report.h"
#include "reports/discount_report.h"
#include "reports/product_report.h"
#include "reports/product_sales_report.h"
#include "reports/profitability.h"
#include "reports/receipted_sales_report.h"
#include "reports/returns_report.h"
#include "reports/shortage_list.h"
#include "reports/stock_reports.h"
#include "reports/stock_status.h"
#include "sales/movements.h"
#include "sales/retail_till.h"
#include "shell/datamodule.h"
#include "shell/mainform.h"
#include "shell/screens.h"
#include "shell/window_fit.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QFile>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

QMdiSubWindow* subWindowOf(QWidget* screen) {
    for (QWidget* p = screen->parentWidget(); p; p = p->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(p)) return sub;
    return nullptr;
}

// Where a window's parts are measured: the frame's work area for a child
// window of the frame, the window itself for a window of its own.
QWidget* rootOf(QWidget* screen) {
    return subWindowOf(screen) ? Form3->mdiArea()->viewport() : screen->window();
}

// Where w lies in root, and what of it is not hidden by a parent's edge.
QRect placeOf(const QWidget* w, const QWidget* root) {
    return QRect(w->mapTo(root, QPoint(0, 0)), w->size());
}
QRect shownPartOf(const QWidget* w, const QWidget* root) {
    QRect shown = placeOf(w, root);
    for (const QWidget* p = w->parentWidget(); p && p != root; p = p->parentWidget())
        shown &= placeOf(p, root);
    return shown & root->rect();
}

std::string describe(const QWidget* w, const QWidget* root) {
    QString name = w->objectName();
    if (name.isEmpty()) name = QString::fromLatin1(w->metaObject()->className());
    const QRect r = placeOf(w, root);
    return QStringLiteral("%1 at %2,%3 %4x%5")
        .arg(name)
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height())
        .toStdString();
}

// The part of a line edit its text is drawn in.
int textRoomOf(const QLineEdit* e) {
    const int frame = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, e) : 0;
    const QMargins m = e->textMargins();
    return e->width() - 2 * frame - 2 * 2 - m.left() - m.right(); // Qt keeps 2 pixels each side
}

void expectEditsWhole(QWidget* screen, const QWidget* root) {
    for (QWidget* w : screen->findChildren<QWidget*>()) {
        if (!w->isVisible()) continue;
        const bool edit = qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
                          qobject_cast<QComboBox*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
                          qobject_cast<QTextEdit*>(w);
        if (!edit) continue;
        // Parts of other controls (a grid's cell editor, a spin box's line) count with their control.
        if (qobject_cast<QAbstractSpinBox*>(w->parentWidget()) || qobject_cast<QComboBox*>(w->parentWidget()))
            continue;
        if (qobject_cast<QAbstractItemView*>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr))
            continue;
        EXPECT_EQ(shownPartOf(w, root), placeOf(w, root)) << describe(w, root) << " is cut";
        // A note the screen shows reads without scrolling.
        if (auto* memo = qobject_cast<QPlainTextEdit*>(w); memo && memo->isReadOnly()) {
            EXPECT_EQ(memo->verticalScrollBar()->maximum(), 0) << describe(w, root) << " needs scrolling";
        }
        QString text;
        int room = 0;
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            text = e->displayText();
            room = textRoomOf(e);
        } else if (auto* s = qobject_cast<QAbstractSpinBox*>(w)) {
            const QLineEdit* line = s->findChild<QLineEdit*>();
            if (!line) continue;
            text = line->displayText();
            room = textRoomOf(line);
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            QStyleOptionComboBox opt;
            opt.initFrom(c);
            opt.editable = c->isEditable();
            opt.frame = c->hasFrame();
            text = c->currentText();
            room = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c).width() - 4;
        }
        if (text.isEmpty()) continue;
        EXPECT_LE(w->fontMetrics().horizontalAdvance(text), room)
            << describe(w, root) << " shows \"" << text.toStdString() << "\" in " << room << " pixels";
    }
}

// columnsMayScroll: on a screen too small for every column side by side the
// grid's scroll bar reaches the others.
void expectGridsWhole(QWidget* screen, const QWidget* root, bool columnsMayScroll = false) {
    for (data::DataGrid* g : screen->findChildren<data::DataGrid*>()) {
        if (!g->isVisible()) continue;
        // The grid, its header and footer lie in the shown part of the window.
        EXPECT_EQ(shownPartOf(g, root), placeOf(g, root)) << describe(g, root) << " is cut";
        // Every column side by side in the part that shows rows.
        if (columnsMayScroll && g->horizontalHeader()->length() > g->viewport()->width()) {
            EXPECT_GT(g->horizontalScrollBar()->maximum(), 0)
                << describe(g, root) << " cannot be scrolled to all of its columns";
        } else {
            EXPECT_LE(g->horizontalHeader()->length(), g->viewport()->width())
                << describe(g, root) << " shows " << g->viewport()->width() << " of "
                << g->horizontalHeader()->length() << " pixels of columns";
        }
        // Each value of the rows, as the user scrolls through them, fits its
        // column: the delegate draws it inside the cell less its text
        // margins, and the cell is the column less the grid line; the text
        // is laid out in fractions of a pixel (a fraction too wide breaks it
        // at a space, and the rest is elided).
        const int margin = 2 * (g->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, g) + 1) +
                           (g->showGrid() ? 1 : 0);
        QFont boldFont = g->font();
        boldFont.setBold(true);
        const QFontMetricsF bold(boldFont);
        const QFontMetricsF plain(g->font());
        const int rows = std::min(g->model()->rowCount(), 1000);
        for (int c = 0; c < g->model()->columnCount(); ++c) {
            if (g->isColumnHidden(c)) continue;
            const QString title = g->model()->headerData(c, Qt::Horizontal).toString();
            // A column is titled in words, not by the name of its field.
            const QString field = g->fieldOfColumn(c);
            EXPECT_FALSE(!field.isEmpty() && title == field)
                << describe(g, root) << " column \"" << title.toStdString() << "\" is titled by its field's name";
            // The footer's sum, drawn 3 pixels in from each side.
            if (const QString sum = g->footerText(c); !sum.isEmpty()) {
                EXPECT_LE(int(std::ceil(plain.horizontalAdvance(sum))) + 6, g->columnWidth(c))
                    << describe(g, root) << " footer of \"" << title.toStdString() << "\" ("
                    << g->columnWidth(c) << " pixels) cuts \"" << sum.toStdString() << "\"";
            }
            for (int r = 0; r < rows; ++r) {
                const QString text = g->model()->index(r, c).data().toString();
                const QFontMetricsF& fm = g->rowStyle(r, false).bold ? bold : plain;
                const int need = int(std::ceil(fm.horizontalAdvance(text))) + margin;
                if (need > g->columnWidth(c)) {
                    ADD_FAILURE() << describe(g, root) << " column \"" << title.toStdString() << "\" ("
                                  << g->columnWidth(c) << " pixels) cuts \"" << text.toStdString() << "\"";
                    break;
                }
            }
        }
    }
    // The grid the window is for shows a page of rows.
    if (data::DataGrid* largest = mainGridOf(screen)) {
        const int rowHeight = largest->verticalHeader()->defaultSectionSize();
        EXPECT_GE(largest->viewport()->height(), 10 * rowHeight)
            << describe(largest, root) << " shows " << largest->viewport()->height() / rowHeight << " rows";
    }
}

void expectReadable(QWidget* screen) {
    if (QMdiSubWindow* sub = subWindowOf(screen)) {
        const QWidget* area = Form3->mdiArea()->viewport();
        EXPECT_TRUE(area->rect().contains(sub->geometry()))
            << "child window at " << sub->x() << "," << sub->y() << " " << sub->width() << "x" << sub->height()
            << " in a work area of " << area->width() << "x" << area->height();
    } else {
        QWidget* w = screen->window();
        EXPECT_TRUE(w->screen()->availableGeometry().contains(w->frameGeometry()))
            << "window at " << w->x() << "," << w->y() << " " << w->width() << "x" << w->height();
    }
    const QWidget* root = rootOf(screen);
    expectGridsWhole(screen, root);
    expectEditsWhole(screen, root);
}

// The demo shop's rows (database/demo.sql) but its users: what a shop's
// windows show.
void loadDemoShop(TestDb& db) {
    QFile f(QStringLiteral(KAVRUN_SOURCE_DIR "/database/demo.sql"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString all = QString::fromUtf8(f.readAll());
    for (QString st : all.split(QStringLiteral("^\n"))) {
        st = st.trimmed();
        while (st.startsWith(QStringLiteral("/*")) || st.startsWith(QStringLiteral("SET TERM"))) {
            const int end = st.indexOf(QLatin1Char('\n'));
            st = end < 0 ? QString() : st.mid(end + 1).trimmed();
        }
        if (st.isEmpty() || st.startsWith(QStringLiteral("INSERT INTO KUL "))) continue;
        if (st.endsWith(QLatin1Char('^'))) st.chop(1);
        db.exec(st);
    }
}

struct Windows : ::testing::Test {
    ShellEnv env;
    void SetUp() override {
        ASSERT_EQ(QGuiApplication::primaryScreen()->size(), QSize(1366, 768));
        loadDemoShop(env.db);
        // The demo's rows are dated from the server's day: the reports over
        // the shop's history end on that day.
        env.clock.set(QDateTime(env.db.scalar("select current_date from rdb$database").toDate(), QTime(18, 0)));
        ASSERT_TRUE(env.startAs());
        // Names as long as their fields hold, in every copy a column reads.
        ASSERT_GT(giveLongNames(), 100);
        app::registerScreens();
        Form3->resize(1366, 768);
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        Form3->mdiArea()->closeAllSubWindows();
        for (QMdiSubWindow* sub : Form3->mdiArea()->subWindowList()) delete sub->widget();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        shell::clearProvided();
    }
};

TEST_F(Windows, EveryWindowOpensReadableAt1366x768) {
    const QList<WindowCase> cases = everyWindow([this] { env.dialogs.expectPassword(QString("1234")); });
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* screen = c.open();
        ASSERT_NE(screen, nullptr);
        QCoreApplication::processEvents();
        if (c.listed) {
            data::DataGrid* grid = mainGridOf(screen);
            ASSERT_NE(grid, nullptr);
            EXPECT_GT(grid->model()->rowCount(), 0) << "the list is empty: nothing of it is measured";
        }
        expectReadable(screen);
        if (!subWindowOf(screen)) screen->window()->close();
        Form3->mdiArea()->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The same windows on a till PC's 1024 x 768 screen, the frame that size:
// the frame holds its toolbar and status bar whole, every window lies inside
// it with nothing cut, a grid that cannot show all of its columns side by
// side scrolls to them.
TEST_F(Windows, EveryWindowOpensReadableAt1024x768) {
    const QRect small(0, 0, 1024, 768);
    EXPECT_LE(Form3->minimumSizeHint().width(), small.width());
    EXPECT_LE(Form3->minimumSizeHint().height(), small.height());
    Form3->setGeometry(small);
    QCoreApplication::processEvents();
    ASSERT_EQ(Form3->size(), small.size());
    for (const QString& problem : cutParts(Form3, small))
        ADD_FAILURE() << "main window: " << problem.toStdString();
    EXPECT_TRUE(small.contains(Form3->geometry()));
    // Status panels side by side, none over another.
    QRect before;
    for (int i = 0; i < TStatusBar::PanelCount; ++i) {
        QLabel* panel = Form3->StatusBar1->panel(i);
        if (!panel->isVisible()) continue;
        EXPECT_FALSE(before.intersects(panel->geometry()))
            << "status panel " << i << " lies over the one before";
        EXPECT_TRUE(Form3->StatusBar1->rect().contains(panel->geometry()))
            << "status panel " << i << " is cut";
        before = panel->geometry();
    }

    const QList<WindowCase> cases = everyWindow([this] { env.dialogs.expectPassword(QString("1234")); });
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* screen = c.open();
        ASSERT_NE(screen, nullptr);
        // The layouts settle level by level (a total filled in widens its box,
        // then the box's column, then the window's content), as the event
        // loop lets them.
        for (int round = 0; round < 8; ++round)
            QCoreApplication::processEvents();
        // A screen too large for the frame scrolls: measured in its content.
        const QWidget* root =
            shell::scrolledContentOf(screen) ? shell::scrolledContentOf(screen) : rootOf(screen);
        for (const QString& problem : cutParts(screen, boundsFor(screen, small)))
            ADD_FAILURE() << problem.toStdString();
        expectGridsWhole(screen, root, true);
        expectEditsWhole(screen, root);
        if (!subWindowOf(screen)) screen->window()->close();
        Form3->mdiArea()->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace
