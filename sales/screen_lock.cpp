/*
 * Shows a full-screen, application-modal lock with a clock over the main window's screen until the
 * access code from the current settings is typed into a masked entry. kilitle(), which the
 * callback in registerTillExtras runs, fills the heading and hides the main window's menu, tool
 * panel and status bars. Showing the lock starts the clock, tells Form44 the lock is on and puts a
 * cover window on every other screen. Enter in the entry checks the code; only a match sets
 * m_unlocked, restores the main window and lets closeEvent accept, which stops the clock, removes
 * the covers and deletes the lock.
 */
#include "sales/screen_lock.h"

#include "common/trformat.h"
#include "platform/os/seams.h"
#include "sales/customer_display.h"
#include "sales/price_check.h"
#include "shell/main_session.h"
#include "shell/mainform.h"
#include "shell/screens.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

// The single lock instance the shell's singleScreen entry works with; the destructor sets it back
// to null only while it still points at the lock being destroyed.
TKasa_Kapali* Kasa_Kapali = nullptr;

namespace {

const QColor kBackground(0x2b, 0x16, 0x50); // the program's purple, dark
const QColor kPanel(0x4a, 0x2c, 0x7f);

// Makes a centred label with a fixed pixel size and weight; the text colour goes through the
// palette's WindowText role, so a later setText keeps it.
QLabel* label(const QString& text, int pixels, bool bold, const QColor& colour, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setPixelSize(pixels);
    f.setBold(bold);
    l->setFont(f);
    l->setAlignment(Qt::AlignCenter);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, colour);
    l->setPalette(p);
    return l;
}

// Without auto-fill a plain QWidget does not paint its palette's Window colour, so both steps are
// needed for the colour to show.
void paint(QWidget* w, const QColor& c) {
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    w->setPalette(p);
}

// Picks Form3's screen when there is one, otherwise the primary screen, which can be null when no
// screen is attached; the constructor checks for that.
QScreen* lockScreen() {
    if (Form3 && Form3->screen()) return Form3->screen();
    return QGuiApplication::primaryScreen();
}

} // namespace

TKasa_Kapali::TKasa_Kapali(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("Kasa_Kapali"));
    setWindowTitle(QStringLiteral("Kasa Kapalı"));
    // Nothing else of the program takes input while the lock is shown.
    setWindowModality(Qt::ApplicationModal);
    paint(this, kBackground);
    // The lock takes the whole geometry of that screen, so nothing of the main window shows around
    // it.
    if (QScreen* s = lockScreen()) {
        setScreen(s);
        setGeometry(s->geometry());
    }

    auto* outer = new QVBoxLayout(this);
    outer->addStretch(1);
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    paint(Panel1, kPanel);
    Panel1->setFixedWidth(560);
    auto* v = new QVBoxLayout(Panel1);
    v->setContentsMargins(32, 24, 32, 28);
    v->setSpacing(14);
    Label2 = label(QString(), 26, true, QColor(0xf3, 0xee, 0xfa), Panel1);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setWordWrap(true);
    v->addWidget(Label2);
    Label1 = label(QStringLiteral("KASA KAPALI"), 44, true, Qt::white, Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    v->addWidget(Label1);
    Label3 = label(QString(), 72, true, QColor(0xff, 0xd7, 0x00), Panel1);
    Label3->setObjectName(QStringLiteral("Label3"));
    v->addWidget(Label3);
    Edit1 = new QLineEdit(Panel1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setEchoMode(QLineEdit::Password);
    Edit1->setMaxLength(255);
    Edit1->setAlignment(Qt::AlignCenter);
    Edit1->setPlaceholderText(QStringLiteral("Şifre"));
    {
        QFont f = Edit1->font();
        f.setPixelSize(28);
        Edit1->setFont(f);
    }
    Edit1->setMinimumHeight(48);
    // Enter in the entry goes through eventFilter, which checks the code instead of letting the
    // line edit handle the key.
    Edit1->installEventFilter(this);
    v->addWidget(Edit1);
    outer->addWidget(Panel1, 0, Qt::AlignHCenter);
    outer->addStretch(1);

    // Refreshes the clock once a second; it runs only between showEvent and an accepted
    // closeEvent.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TKasa_Kapali::Timer1Timer);
}

TKasa_Kapali::~TKasa_Kapali() {
    // A lock destroyed without an accepted close must still take itself off Form44 and close its
    // covers, which have no parent and would otherwise stay on the other screens.
    if (!m_finished) {
        if (Form44) Form44->kasaKapali(false);
        removeCovers();
    }
    if (Kasa_Kapali == this) Kasa_Kapali = nullptr;
}

void TKasa_Kapali::kilitle() {
    // The heading is read at every locking, so a changed FIS_BASLIGI shows the next time.
    Label2->setText(shell::currentSettings().FIS_BASLIGI);
    if (!Form3) return;
    Form3->keepToolbarHiddenWhileOpen(this);
    if (Form3->StatusBar1) Form3->StatusBar1->hide();
    Form3->statusBar()->hide();
    if (Form3->MainMenu1) Form3->MainMenu1->hide();
}

void TKasa_Kapali::restoreMainWindow() {
    if (!Form3) return;
    Form3->statusBar()->show();
    if (Form3->StatusBar1) Form3->StatusBar1->show();
    Form3->setToolbarVisible(true);
    if (Form3->MainMenu1) {
        // MainMenu1 is put back as the menu bar first when another bar took its place, so show()
        // acts on the bar actually in the window.
        if (Form3->menuBar() != Form3->MainMenu1) Form3->setMenuBar(Form3->MainMenu1);
        Form3->MainMenu1->show();
    }
}

void TKasa_Kapali::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Called once by hand so the clock shows the time at once instead of staying empty for the
    // first second.
    Timer1Timer();
    Timer1->start();
    if (Form44) Form44->kasaKapali(true);
    // The covers go up after the lock is shown, when screen() names the screen the lock landed on,
    // so that screen is the one skipped.
    coverOtherScreens();
    raise();
    activateWindow();
    Edit1->setFocus();
}

void TKasa_Kapali::Timer1Timer() {
    Label3->setText(TrFormat::time(os::clock().now().time()));
}

bool TKasa_Kapali::kodGirildi() {
    const QString code = Edit1->text();
    // The code is compared as text with the decimal form of ozelsifre: with 1234 only "1234"
    // opens, "01234" does not. An empty entry never opens the lock.
    if (!code.isEmpty() && code == QString::number(shell::currentSettings().ozelsifre)) {
        m_unlocked = true;
        restoreMainWindow();
        // m_unlocked must be set before close(), otherwise closeEvent ignores the close and the
        // lock stays up.
        close();
        return true;
    }
    Edit1->clear();
    return false;
}

bool TKasa_Kapali::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            kodGirildi();
            // Returning true eats the key, so the line edit never sees Enter.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TKasa_Kapali::closeEvent(QCloseEvent* event) {
    // Only the access code opens the till; any other close would leave the
    // main window without its menu, tool panel and status bar.
    if (!m_unlocked) {
        event->ignore();
        return;
    }
    // Keeps the destructor from telling Form44 and removing the covers a second time.
    m_finished = true;
    if (Form44) Form44->kasaKapali(false);
    Timer1->stop();
    removeCovers();
    // Set only now, so ignored closes never delete the lock; after this accepted close Qt deletes
    // it and the destructor clears Kasa_Kapali.
    setAttribute(Qt::WA_DeleteOnClose, true);
    event->accept();
}

void TKasa_Kapali::coverOtherScreens() {
    // Old covers go first, so showing the lock again does not stack a second set.
    removeCovers();
    QScreen* own = screen();
    for (QScreen* s : QGuiApplication::screens()) {
        if (s == own) continue;
        auto* cover = new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        cover->setObjectName(QStringLiteral("KasaKapaliPerde"));
        // Each cover deletes itself when closed; m_covers holds QPointers, which then turn null,
        // so removeCovers and covers() skip those entries.
        cover->setAttribute(Qt::WA_DeleteOnClose, true);
        paint(cover, kBackground);
        auto* l = new QVBoxLayout(cover);
        l->addWidget(label(QStringLiteral("KASA KAPALI"), 96, true, Qt::white, cover));
        cover->setScreen(s);
        cover->setGeometry(s->geometry());
        cover->show();
        m_covers << cover;
    }
}

void TKasa_Kapali::removeCovers() {
    for (const QPointer<QWidget>& c : m_covers)
        if (c) c->close();
    m_covers.clear();
}

// Lists only the covers still alive, as raw pointers.
QList<QWidget*> TKasa_Kapali::covers() const {
    QList<QWidget*> list;
    for (const QPointer<QWidget>& c : m_covers)
        if (c) list << c.data();
    return list;
}

// ---------------------------------------------------------------- the main window's entries

namespace sales {

void registerTillExtras() {
    // The lock is a single window held in Kasa_Kapali; the callback runs kilitle() on it and
    // ignores the bool it is passed.
    shell::provideScreen<TKasa_Kapali>(shell::singleScreen<TKasa_Kapali>(
                             Kasa_Kapali, [] { return new TKasa_Kapali; },
                             [](TKasa_Kapali& lock, bool) { lock.kilitle(); }, shell::ScreenKind::Window));
    // The price check is a single MDI child held in fgor, with no callback.
    shell::provideScreen<Tfgor>(shell::singleScreen<Tfgor>(
                             fgor, [] { return new Tfgor; }, {}, shell::ScreenKind::MdiChild));
    shell::provideCommand<TForm44>([] { musteriEkraniKapat(); }); // "2.Ekran Kapat"
}

} // namespace sales
