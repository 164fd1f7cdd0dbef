/*
 * Builds the price-check kiosk window and drives it. The barcode box takes only digits, and Enter
 * presses ARA, which runs sales::lookUpPrice through ui::runStepValue and writes the name, price
 * and stock into three large labels. After each lookup Timer1 counts one-second ticks in
 * sonuc_zaman, and one tick after the count reaches 3 it brings the resting texts back; every new
 * lookup resets the count. Timer2 slides the bottom text left for the life of the window and wraps
 * it to the right edge. The destructor clears the global fgor only when it points at this window.
 */
#include "sales/price_check.h"

#include "common/db_error.h"
#include "common/step_runner.h"
#include "common/trformat.h"
#include "platform/ib/ib.h"
#include "platform/ui/dialogs.h"
#include "sales/price_check_steps.h"
#include "sales/sale_queries.h"
#include "shell/main_session.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

// Cleared by the destructor only while it still points at the window being destroyed.
Tfgor* fgor = nullptr;

namespace {

// A bold, centred, word-wrapping label with the given pixel size and text colour. The constructor
// adds the three labels with stretch factors 2, 3 and 1, so the free height is shared 2:3:1
// between name, price and stock.
QLabel* bigLabel(const QString& name, int pixels, const QColor& colour, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    QFont f = l->font();
    f.setPixelSize(pixels);
    f.setBold(true);
    l->setFont(f);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, colour);
    l->setPalette(p);
    return l;
}

} // namespace

Tfgor::Tfgor(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("fgor"));
    setWindowTitle(QStringLiteral("Fiyat Gör"));
    setAutoFillBackground(true);
    {
        QPalette p = palette();
        p.setColor(QPalette::Window, Qt::white);
        setPalette(p);
    }

    // Both queries use the current session's database and transaction. ibs2 is prepared once with
    // the stock-total selection, and each lookup only rebinds it.
    const kv::Session s = shell::currentSession();
    ib1 = new ib::Query(s.db, s.tr, this);
    ib1->setObjectName(QStringLiteral("ib1"));
    ibs2 = new ib::Query(s.db, s.tr, this);
    ibs2->setObjectName(QStringLiteral("ibs2"));
    ibs2->setSQL(sales::productStockTotal());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* top = new QHBoxLayout(Panel1);
    top->setContentsMargins(12, 8, 12, 8);
    top->addStretch(1);
    Edit1 = new QLineEdit(Panel1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setPlaceholderText(QStringLiteral("Barkod Okutun"));
    Edit1->setAlignment(Qt::AlignCenter);
    Edit1->setMaxLength(20);
    {
        QFont f = Edit1->font();
        f.setPixelSize(30);
        Edit1->setFont(f);
    }
    Edit1->setMinimumSize(420, 52);
    // The filter turns Enter into a press of ARA and keeps every key but digits out of the box.
    Edit1->installEventFilter(this);
    top->addWidget(Edit1);
    SpeedButton1 = new QToolButton(Panel1);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setToolTip(QStringLiteral("Ürünü ARA"));
    SpeedButton1->setText(QStringLiteral("ARA"));
    SpeedButton1->setMinimumSize(80, 52);
    top->addWidget(SpeedButton1);
    top->addStretch(1);
    SpeedButton2 = new QToolButton(Panel1);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setToolTip(QStringLiteral("Ekranı KAPAT"));
    SpeedButton2->setText(QStringLiteral("KAPAT"));
    SpeedButton2->setMinimumSize(80, 52);
    top->addWidget(SpeedButton2);
    layout->addWidget(Panel1);

    Label1 = bigLabel(QStringLiteral("Label1"), 44, Qt::red, this);
    layout->addWidget(Label1, 2);
    Label2 = bigLabel(QStringLiteral("Label2"), 150, Qt::blue, this);
    layout->addWidget(Label2, 3);
    Label4 = bigLabel(QStringLiteral("Label4"), 40, Qt::magenta, this);
    layout->addWidget(Label4, 1);

    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setAutoFillBackground(true);
    {
        QPalette p = Panel2->palette();
        p.setColor(QPalette::Window, Qt::black);
        Panel2->setPalette(p);
    }
    Panel2->setFixedHeight(56);
    Label3 = new QLabel(Panel2);
    Label3->setObjectName(QStringLiteral("Label3"));
    {
        QFont f = Label3->font();
        f.setPixelSize(34);
        f.setBold(true);
        Label3->setFont(f);
        QPalette p = Label3->palette();
        p.setColor(QPalette::WindowText, Qt::green); // lime
        Label3->setPalette(p);
    }
    // Label3 is placed by hand and not by a layout, so Timer2Timer can move it freely across the
    // black strip.
    Label3->move(0, 8);
    layout->addWidget(Panel2);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &Tfgor::Timer1Timer);
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(10);
    connect(Timer2, &QTimer::timeout, this, &Tfgor::Timer2Timer);

    connect(SpeedButton1, &QToolButton::clicked, this, &Tfgor::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &QWidget::close);

    // FormCreate
    sonuc_zaman = 0;
    // adjustSize gives the label the full width of its text, which Timer2Timer needs to tell when
    // the text has left the strip.
    Label3->setText(s.settings.INSTAGRAM_ADRES);
    Label3->adjustSize();
    showResting();
    Timer2->start();
    Edit1->setFocus();
}

Tfgor::~Tfgor() {
    if (fgor == this) fgor = nullptr;
}

void Tfgor::showResting() {
    Label1->setText(restingName());
    Label2->setText(restingPrice());
    Label4->setText(restingStock());
}

// Only Edit1's key presses are filtered; returning true swallows a key and false lets the box
// handle it.
bool Tfgor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            SpeedButton1->click();
            return true;
        }
        // Backspace is let through before the text test below, which would otherwise drop it.
        if (k->key() == Qt::Key_Backspace) return false;
        const QString t = k->text();
        // Only digits reach the box; letters, spaces and the rest are dropped.
        if (t.size() == 1 && t.at(0) >= QLatin1Char('0') && t.at(0) <= QLatin1Char('9')) return false;
        // Any other key with text (letters, spaces, punctuation) and any Ctrl combination is
        // swallowed, paste shortcuts included.
        if (!t.isEmpty() || k->modifiers() & Qt::ControlModifier) return true;
        return false; // cursor keys and the like
    }
    return QWidget::eventFilter(watched, event);
}

void Tfgor::SpeedButton1Click() {
    const QString code = Edit1->text();
    // With no value, the step failed and the labels keep what they showed. found=false means the
    // code had four characters or fewer, or matched nothing.
    const std::optional<sales::PriceLookup> r =
        ui::runStepValue([&] { return sales::lookUpPrice(*ib1, *ibs2, code); });
    if (r && r->found) {
        Label1->setText(r->barcode + QLatin1Char('\n') + r->name);
        Label2->setText(TrFormat::floatToStr(r->price) + QStringLiteral(" ₺"));
        // There are three stock cases: stock not kept (UAKPAS not "A"), a positive total, and a
        // zero or negative total, which shows the resting stock text.
        if (!r->stockCounted)
            Label4->setText(QStringLiteral("Stok adeti: Girilmemiş"));
        else if (r->stock > 0)
            Label4->setText(QStringLiteral("Stok adeti: ") + QString::number(r->stock));
        else
            Label4->setText(restingStock());
    } else if (r) {
        Label1->setText(QStringLiteral("ÜRÜN BULUNAMADI"));
        Label2->setText(QStringLiteral("0.-TL"));
        Label4->setText(QStringLiteral("Stok adeti: "));
    }
    // Even after a failed step the tick count is reset and Timer1 restarted, so each scan gets its
    // own full wait before the resting texts return.
    sonuc_zaman = 0;
    Edit1->clear();
    Edit1->setFocus();
    // Only ib1 is closed here; lookUpPrice leaves ibs2 open when the stock is positive.
    ib1->close();
    Timer1->start();
}

void Tfgor::Timer1Timer() {
    // The count goes 0, 1, 2, 3 on the first three ticks; the fourth tick finds 3, stops the timer
    // and restores the texts. At 1000 ms that is about four seconds.
    if (sonuc_zaman == 3) {
        Timer1->stop();
        showResting();
        return;
    }
    ++sonuc_zaman;
}

void Tfgor::Timer2Timer() {
    // Moves 5 px every 10 ms. Example: a label 300 px wide at x=-298 moves to x=-303; since
    // -303+300 is below 0, it jumps to the window's right edge and scrolls in again.
    Label3->move(Label3->x() - 5, Label3->y());
    if (Label3->x() + Label3->width() < 0) Label3->move(width(), Label3->y());
}
