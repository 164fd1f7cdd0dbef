/*
 * Runs the customer display on the till's second monitor, along with the free functions the till
 * uses to reach it through the global Form44. openCustomerDisplay creates the frameless window, or
 * moves an existing one back to the second screen. musteriEkraniOdeme and musteriEkraniKapat act
 * on the window only while Form44 is set. The total and the grid read the till's header and lines
 * queries directly, and two timers drive the scrolling strip and the reset of the payment figures.
 * A cover panel laid over the whole window hides everything while the till is locked, and closing
 * deletes the window, whose destructor clears Form44 so the next open creates a new one.
 */
#include "sales/customer_display.h"

#include "common/trformat.h"
#include "platform/data/data_grid.h"
#include "platform/data/db_edits.h"
#include "platform/ib/ib.h"
#include "sales/retail_till.h"
#include "shell/main_session.h"
#include "shell/mainform.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

// Set by openCustomerDisplay when it creates the window, and cleared only by that same window's
// destructor; null means no display exists.
TForm44* Form44 = nullptr;

namespace {

// Returns a copy of base at the given pixel size, bold unless asked otherwise, so the widget keeps
// its own font family.
QFont sized(const QFont& base, int pixels, bool bold = true) {
    QFont f = base;
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// The text colour goes through the label's palette as WindowText, not through a style sheet.
QLabel* colouredLabel(const QString& text, const QColor& colour, int pixels, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setFont(sized(l->font(), pixels));
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, colour);
    l->setPalette(p);
    return l;
}

} // namespace

TForm44::TForm44(ib::Query* header, ib::Query* lines, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_header(header), m_lines(lines) {
    setObjectName(QStringLiteral("Form44"));
    setWindowTitle(QStringLiteral("Fiyat Ekranı"));
    // Closing deletes the window, which runs the destructor that clears Form44.
    setAttribute(Qt::WA_DeleteOnClose, true);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, backgroundColor());
    setPalette(pal);
    resize(1024, 600);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // 1. the strip of the scrolling text
    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedHeight(44);
    Label2 = colouredLabel(QString(), Qt::white, 26, Panel2);
    Label2->setObjectName(QStringLiteral("Label2"));
    // Label2 sits in Panel2 without a layout, so Timer2Timer can move it freely; it starts at x 0,
    // 6 px below the strip's top.
    Label2->move(0, 6);
    // Presses on this label and on Label1 reach eventFilter, which turns them into clicks.
    Label2->installEventFilter(this);
    layout->addWidget(Panel2);

    // 2. the total with the amount received and the change
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* p1 = new QHBoxLayout(Panel1);
    p1->setContentsMargins(12, 4, 12, 4);
    Label1 = colouredLabel(QStringLiteral("Toplam: "), Qt::white, 40, Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->installEventFilter(this);
    p1->addWidget(Label1);
    DBText1 = new data::DBText(Panel1);
    DBText1->setObjectName(QStringLiteral("DBText1"));
    DBText1->setFont(sized(DBText1->font(), 64));
    DBText1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    {
        QPalette p = DBText1->palette();
        p.setColor(QPalette::WindowText, Qt::white);
        DBText1->setPalette(p);
    }
    DBText1->setDisplayFormat(QStringLiteral("#,##0.00"));
    // The big figure is the SATGENELTOP field of the header query, shown with thousands grouping
    // and two decimals.
    DBText1->bind(header, QStringLiteral("SATGENELTOP"));
    p1->addWidget(DBText1, 1);
    GridPanel1 = new QWidget(Panel1);
    GridPanel1->setObjectName(QStringLiteral("GridPanel1"));
    auto* g = new QGridLayout(GridPanel1);
    g->setContentsMargins(24, 0, 0, 0);
    g->addWidget(colouredLabel(QStringLiteral("Verilen:"), Qt::yellow, 26, GridPanel1), 0, 0);
    Label4 = colouredLabel(QStringLiteral("0"), Qt::yellow, 26, GridPanel1);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label4->setMinimumWidth(120);
    g->addWidget(Label4, 0, 1);
    g->addWidget(colouredLabel(QStringLiteral("Para Üstü:"), Qt::yellow, 26, GridPanel1), 1, 0);
    Label6 = colouredLabel(QStringLiteral("0"), Qt::yellow, 26, GridPanel1);
    Label6->setObjectName(QStringLiteral("Label6"));
    Label6->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label6->setMinimumWidth(120);
    g->addWidget(Label6, 1, 1);
    p1->addWidget(GridPanel1);
    layout->addWidget(Panel1);

    // 3. the sale lines
    using data::Column;
    cxGrid1 = new data::DataGrid(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setDataSet(lines);
    Column no = Column::rowNumber(QStringLiteral("No"), 50);
    Column ad = Column::of(QStringLiteral("SFATURUNAD"), QStringLiteral("Ürün Adı"), 420);
    Column adet = Column::of(QStringLiteral("SFATMIKTAR"), QStringLiteral("Adet"), 80);
    Column fiyat =
        Column::of(QStringLiteral("SFATTUTAR"), QStringLiteral("Ad.Fiy."), 120, QStringLiteral("#,##0.00"));
    Column birim = Column::of(QStringLiteral("SFATBIRIM"), QStringLiteral("Birim"), 80);
    Column toplam =
        Column::of(QStringLiteral("SFATTOPLAM"), QStringLiteral("Toplam"), 130, QStringLiteral("#,##0.00"));
    QList<Column> cols{no, ad, adet, fiyat, birim, toplam};
    for (Column& c : cols)
        c.readOnly = true;
    cxGrid1->setColumns(cols);
    cxGrid1->setReadOnly(true);
    cxGrid1->setSortOnHeaderClick(false);
    cxGrid1->setWheelMovesDataSet(false);
    cxGrid1->setEmptyText(QStringLiteral("Ürün Eklemek için Barkod Okutun"));
    cxGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    cxGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    cxGrid1->setShowGrid(true);
    cxGrid1->setFocusPolicy(Qt::NoFocus);
    cxGrid1->setFont(sized(cxGrid1->font(), 18, false));
    cxGrid1->verticalHeader()->setDefaultSectionSize(30);
    cxGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    cxGrid1->horizontalHeader()->setFixedHeight(40);
    cxGrid1->horizontalHeader()->setSectionsMovable(false);
    cxGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    cxGrid1->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    // A line whose unit price is exactly 0 is painted white on red, even when selected; a null
    // price and any non-zero price keep the normal style.
    cxGrid1->setRowStyler([](const data::DataGrid& grid, int row) -> std::optional<data::DataGrid::RowStyle> {
        const QVariant price = grid.value(row, QStringLiteral("SFATTUTAR"));
        if (price.isNull() || price.toDouble() != 0) return std::nullopt;
        data::DataGrid::RowStyle s;
        s.background = Qt::red;
        s.foreground = Qt::white;
        s.evenWhenSelected = true;
        return s;
    }, {QStringLiteral("SFATTUTAR")});
    layout->addWidget(cxGrid1, 1);

    // 4. the cover while the till is locked
    Panel3 = new QWidget(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    // Panel3 is kept out of the layout: resizeEvent and kasaKapali size it to the whole window and
    // raise it over the other children, and it starts hidden.
    Panel3->setAutoFillBackground(true);
    {
        QPalette p = Panel3->palette();
        p.setColor(QPalette::Window, backgroundColor());
        Panel3->setPalette(p);
    }
    auto* p3 = new QVBoxLayout(Panel3);
    Label7 = colouredLabel(QStringLiteral("KASA KAPALI"), Qt::white, 96, Panel3);
    Label7->setObjectName(QStringLiteral("Label7"));
    Label7->setAlignment(Qt::AlignCenter);
    p3->addWidget(Label7);
    Panel3->hide();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Runs only after odemeGoster starts it, ticking once a second to count down the payment
    // figures.
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TForm44::Timer1Timer);
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    // Moves the text 5 px every 10 ms, about 500 px a second, from each show until close.
    Timer2->setInterval(10);
    connect(Timer2, &QTimer::timeout, this, &TForm44::Timer2Timer);

    // Bound to the till's datasets: it goes when they go.
    for (ib::Query* q : {header, lines})
        if (q)
            connect(q, &QObject::destroyed, this, [this]() {
                Timer1->stop();
                Timer2->stop();
                hide();
                close();
            });
}

TForm44::~TForm44() {
    // Clears the global only while it still points at this window.
    if (Form44 == this) Form44 = nullptr;
}

void TForm44::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    Label2->setText(shell::currentSettings().INSTAGRAM_ADRES);
    // adjustSize makes the label as wide as its text, which Timer2Timer needs in order to tell
    // when the text has fully left the strip.
    Label2->adjustSize();
    Timer2->start();
}

void TForm44::closeEvent(QCloseEvent* event) {
    Timer2->stop();
    Timer1->stop();
    QWidget::closeEvent(event);
}

void TForm44::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Keeps the lock cover matching the window's size and on top, whether or not it is visible.
    Panel3->setGeometry(rect());
    Panel3->raise();
}

// Presses on Label1 and Label2 are consumed as clicks; every other event goes on to QWidget.
bool TForm44::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == Label1) {
            Label1Click();
            return true;
        }
        if (watched == Label2) {
            Label2Click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TForm44::odemeGoster(double verilen, double paraUstu) {
    Label4->setText(TrFormat::floatToStr(verilen));
    Label6->setText(TrFormat::floatToStr(paraUstu));
    // Resetting say and restarting Timer1 makes a second payment during the wait start the count
    // over.
    say = 0;
    Timer1->start();
}

void TForm44::kasaKapali(bool on) {
    Panel3->setGeometry(rect());
    Panel3->setVisible(on);
    if (on) Panel3->raise();
}

void TForm44::Timer1Timer() {
    // With say reset to 0, the first three ticks count it up to 3, and the fourth, about 4 s after
    // the payment, sets both figures back to 0 and stops the timer.
    if (say == 3) {
        Label4->setText(QStringLiteral("0"));
        Label6->setText(QStringLiteral("0"));
        Timer1->stop();
        return;
    }
    ++say;
}

void TForm44::Timer2Timer() {
    Label2->move(Label2->x() - 5, Label2->y());
    // Once the right edge passes x 0, the text starts again at Panel2's width less GridPanel1's
    // width, e.g. 1920 − 300 = 1620.
    if (Label2->x() + Label2->width() < 0) Label2->move(Panel2->width() - GridPanel1->width(), Label2->y());
}

void TForm44::Label1Click() {
    // Leaves the maximized state and returns to the constructor's 1024×600.
    showNormal();
    resize(1024, 600);
}

void TForm44::Label2Click() {
    close();
}

// ---------------------------------------------------------------- the till's side

TForm44* openCustomerDisplay(ib::Query* header, ib::Query* lines, QWidget* mainWindow) {
    // Nothing is shown unless EKRAN2 is exactly "AÇIK" and Qt reports at least two screens; the
    // display uses the second screen in Qt's list.
    if (shell::currentSettings().EKRAN2 != QStringLiteral("AÇIK")) return nullptr;
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.size() < 2) return nullptr;
    QScreen* second = screens.at(1);
    const QRect bounds = second->geometry();
    if (Form44) {
        // An existing display whose left edge lies left of the second screen's, e.g. x 0 against
        // 1920, is taken out of maximized, placed on the second screen and maximized again; a
        // display further right is only raised.
        if (Form44->geometry().left() < bounds.left()) {
            Form44->showNormal();
            Form44->setScreen(second);
            Form44->setGeometry(bounds);
            Form44->showMaximized();
        }
        Form44->raise();
    } else {
        // Created without a parent, so it is its own top-level window.
        Form44 = new TForm44(header, lines);
        Form44->setScreen(second);
        Form44->setGeometry(bounds);
        Form44->show();
        Form44->showMaximized();
    }
    // Activates the main window again so the till keeps the keyboard after the display appears.
    if (mainWindow) mainWindow->activateWindow();
    return Form44;
}

void musteriEkraniOdeme(double verilen, double paraUstu) {
    if (Form44) Form44->odemeGoster(verilen, paraUstu);
}

void musteriEkraniKapat() {
    if (Form44) Form44->close();
}

// ---------------------------------------------------------------- the till's steps

void TForm12::musteriEkraniKapat() {
    ::musteriEkraniKapat();
}

// The main window opened the till or brought it to the front: with the
// display wanted and a second monitor there, the display is placed and the
// quick panel toggled.
void TForm12::ekranAcildi(bool) {
    // SpeedButton1 is clicked whenever a display exists after the call, whether it was just
    // created or brought back; the bool argument is not used.
    if (openCustomerDisplay(ib1, ib2, Form3)) SpeedButton1->click();
}
