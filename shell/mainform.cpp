/*
 * Builds and runs the main frame: a toolbar row with the price check and exchange rates, an MDI
 * area showing the logo, and a status bar whose panels are hidden and shortened to fit. Menus and
 * toolbar buttons are made from the entry table. Start-up runs FormCreate, then the settings file,
 * ayar_oku, the single-instance check, prepareConnection, runLogin and afterLogin. afterLogin
 * reads the firm row, opens the user's rights row (ibk) and queues the helper programs and the
 * update check. Gated entries reopen ibk and test its columns and any password before their opener
 * runs. Closing writes the LOGOUT row and closes both connections.
 */
#include "shell/mainform.h"

#include "common/capitals.h"
#include "common/db_error.h"
#include "common/download.h"
#include "common/kvayarlar.h"
#include "common/net_api.h"
#include "common/netutil.h"
#include "common/prompts.h"
#include "common/remote_support.h"
#include "common/step_runner.h"
#include "common/tasks.h"
#include "common/trformat.h"
#include "common/upper_tr.h"
#include "platform/ib/ib.h"
#include "platform/os/seams.h"
#include "platform/ui/dialogs.h"
#include "shell/barcode_queries.h"
#include "shell/code_signature.h"
#include "shell/datamodule.h"
#include "shell/login.h"
#include "shell/main_queries.h"
#include "shell/main_session.h"
#include "shell/main_steps.h"
#include "shell/netfetch.h"
#include "shell/shop_data.h"
#include "shell/single_instance.h"
#include "shell/window_fit.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPen>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QScreen>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

// The one main window: the constructor sets it, the destructor clears it only while it is still
// this one, and shell::currentSession and the other free functions read it.
TForm3* Form3 = nullptr;

namespace {

const QColor kFrameColour(0x22, 0x91, 0xFF); // 16748834 as a Windows colour
const QString kRefusalTitle = QStringLiteral("Kavrun Mesaj Merkezi");
const QString kRefusalText = QStringLiteral("Hatalı şifre veya Yetkiniz Yok");

// Settings of the outside services; an empty key means the default.
const QString kUpdateServerKey = QStringLiteral("GUNCELLEME_SUNUCUSU");
const QString kRatesKey = QStringLiteral("KUR_ADRESI");
const QString kVideosKey = QStringLiteral("EGITIM_ADRESI");
const QString kDefaultUpdateServer = QStringLiteral("https://guncelleme.kavrun.com.tr");
const QString kDefaultRates = QStringLiteral("https://www.tcmb.gov.tr/kurlar/today.xml");
const QString kDefaultVideos = QStringLiteral("https://www.kavrun.com.tr/egitim-videolari");

// Files beside the program are found through the current directory, not the executable's, so each
// of them depends on the working directory at the moment of the call.
QString cwdFile(const QString& name) {
    return QDir::current().absoluteFilePath(name);
}

// The frame's client area: the shop's colour, the logo file centred on it.
class LogoMdiArea : public QMdiArea {
public:
    using QMdiArea::QMdiArea;

protected:
    // The logo is drawn after the base paint so it lies over the background. It is centred by
    // halving the spare room: 1024 wide in a 1280 viewport starts at x 128. A logo larger than the
    // viewport gets a negative offset and is cut on both sides.
    void paintEvent(QPaintEvent* e) override {
        QMdiArea::paintEvent(e);
        const QString logo = cwdFile(QStringLiteral("logo1024.png"));
        if (!QFile::exists(logo)) return;
        QPixmap pm(logo); // read at every paint, so a new logo shows at once
        if (pm.isNull()) return;
        QPainter p(viewport());
        const QRect r = viewport()->rect();
        p.drawPixmap((r.width() - pm.width()) / 2, (r.height() - pm.height()) / 2, pm);
    }
};

// The padlock of the screen-lock button.
QIcon lockIcon() {
    // A 32×32 transparent pixmap; the shackle arc spans 0 to 180 degrees (Qt counts angles in
    // sixteenths of a degree) above the filled body rectangle.
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x4B, 0x2A, 0x6E), 3));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRect(9, 3, 14, 16), 0, 180 * 16);
    p.drawLine(9, 11, 9, 15);
    p.drawLine(23, 11, 23, 15);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x6F, 0x3F, 0x9E));
    p.drawRoundedRect(QRect(5, 14, 22, 15), 3, 3);
    p.setBrush(Qt::white);
    p.drawEllipse(QPoint(16, 21), 2, 2);
    return QIcon(pm);
}

} // namespace

// ---------------------------------------------------------------- status bar

namespace {

// The panels' own widths (0: as wide as the text).
constexpr int kPanelWidths[TStatusBar::PanelCount] = {0, 0, 60, 200, 220, 170, 100, 50, 200, 120};
// Which panels go first when the frame is narrow: the window's size, the
// version (the login shows it too), the contact text, the address, the shop
// name (the window's caption), the update check, the last backup. The user
// and the server stay; their texts are shortened last.
constexpr int kHidingOrder[] = {2, 7, 4, 6, 5, 8, 9};
// The gap between neighbouring panels; sums start at -kSpacing because n shown panels have n-1
// gaps.
constexpr int kSpacing = 2;
// The narrowest a shortened panel becomes.
constexpr int kShortest = 40;

} // namespace

// Every panel label exists before the first layout, and each is filtered by this widget so a
// double-click is reported with its index.
TStatusBar::TStatusBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("StatusBar1"));
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(11);
    setFont(f);
    setContentsMargins(2, 1, 2, 1);
    for (int i = 0; i < PanelCount; ++i) {
        auto* l = new QLabel(this);
        l->setObjectName(QStringLiteral("StatusBar1Panel%1").arg(i));
        l->setFrameShape(QFrame::StyledPanel);
        l->setFrameShadow(QFrame::Sunken);
        l->setMargin(2);
        l->setIndent(0);
        l->installEventFilter(this);
        m_panels << l;
        m_texts << QString();
    }
    layoutPanels();
}

// value() gives an empty string for an index outside the panels.
QString TStatusBar::panelText(int index) const {
    return m_texts.value(index);
}

// The full text is kept apart from the label's shown text, which showText may elide, and the tool
// tip carries the full text. An invalid colour removes any earlier colour; an unknown index is
// ignored.
void TStatusBar::setPanelText(int index, const QString& text, const QColor& color) {
    QLabel* l = panel(index);
    if (!l) return;
    m_texts[index] = text;
    l->setToolTip(text);
    l->setStyleSheet(color.isValid() ? QStringLiteral("color: %1;").arg(color.name()) : QString());
    updateGeometry();
    layoutPanels();
}

// For a zero-width panel, and for the last panel, the wanted width is at least the text plus frame
// and margin on both sides plus one pixel: text 80, frame 1 and margin 2 give 80+6+1 = 87. Other
// panels take their fixed width.
int TStatusBar::wantedWidth(int index) const {
    const QLabel* l = m_panels.at(index);
    const int own = kPanelWidths[index];
    const int besidesText = 2 * (l->frameWidth() + l->margin());
    const int forText = l->fontMetrics().horizontalAdvance(m_texts.at(index)) + besidesText + 1;
    // The last panel takes what is left of the bar, at least its text.
    if (own == 0 || index == PanelCount - 1) return std::max(own, forText);
    return own;
}

// The hint is the sum of every panel's wanted width, the gaps and the margins; its height is the
// tallest label's hint. Until the panels exist, the base hint is used.
QSize TStatusBar::sizeHint() const {
    if (m_panels.size() != PanelCount) return QWidget::sizeHint();
    const QMargins m = contentsMargins();
    int width = m.left() + m.right() - kSpacing;
    int height = 0;
    for (int i = 0; i < PanelCount; ++i) {
        width += wantedWidth(i) + kSpacing;
        height = std::max(height, m_panels.at(i)->sizeHint().height());
    }
    return {width, height + m.top() + m.bottom()};
}

// Room for panel 0 at full width and panels 1 and 3 at kShortest: that is what layoutPanels
// reaches after hiding every panel in kHidingOrder.
QSize TStatusBar::minimumSizeHint() const {
    if (m_panels.size() != PanelCount) return QWidget::minimumSizeHint();
    // The user and a shortened server path.
    const QMargins m = contentsMargins();
    return {m.left() + m.right() + wantedWidth(0) + kSpacing + kShortest + kSpacing + kShortest,
            sizeHint().height()};
}

void TStatusBar::layoutPanels() {
    if (m_panels.size() != PanelCount) return; // the constructor's font comes before the panels
    const QRect room = contentsRect();
    int widths[PanelCount];
    bool shown[PanelCount];
    for (int i = 0; i < PanelCount; ++i) {
        widths[i] = wantedWidth(i);
        shown[i] = true;
    }
    auto total = [&] {
        int sum = -kSpacing;
        for (int i = 0; i < PanelCount; ++i)
            if (shown[i]) sum += widths[i] + kSpacing;
        return sum;
    };
    // Panels are hidden one at a time in kHidingOrder until the rest fit. If two hidings are
    // enough, panels 2 and 7 go and panel 4 stays.
    for (const int i : kHidingOrder) {
        if (total() <= room.width()) break;
        shown[i] = false;
    }
    // Then the server path (3) and the user text (1) shrink by the remaining overflow, but never
    // below kShortest, or below their own width when that is smaller. Width 150 with overflow 50
    // gives 100; with overflow 200 it gives 40.
    for (const int i : {3, 1}) {
        const int over = total() - room.width();
        if (over <= 0) break;
        widths[i] = std::max(std::min(widths[i], kShortest), widths[i] - over);
    }
    // What is left of the bar goes to the last panel shown.
    int last = -1;
    for (int i = 0; i < PanelCount; ++i)
        if (shown[i]) last = i;
    // Spare room goes to the last shown panel only; when the shown panels still exceed the room,
    // nothing is added.
    if (last >= 0 && total() < room.width()) widths[last] += room.width() - total();
    int x = room.left();
    for (int i = 0; i < PanelCount; ++i) {
        QLabel* l = m_panels.at(i);
        if (!shown[i]) {
            l->hide();
            continue;
        }
        l->setGeometry(x, room.top(), widths[i], room.height());
        l->show();
        x += widths[i] + kSpacing;
        // Elided after setGeometry, because showText measures the label's new contents rectangle.
        showText(i);
    }
}

void TStatusBar::showText(int index) {
    QLabel* l = m_panels.at(index);
    // The room for text is the contents width less the margin on both sides. A negative result is
    // clamped to zero, which elides the text to nothing.
    const int width = l->contentsRect().width() - 2 * l->margin();
    // The server's path keeps its host and its file name.
    const Qt::TextElideMode mode = index == 3 ? Qt::ElideMiddle : Qt::ElideRight;
    l->setText(l->fontMetrics().elidedText(m_texts.at(index), mode, std::max(0, width)));
}

void TStatusBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutPanels();
}

void TStatusBar::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Font and style changes alter text widths, so the parent layout is told of the new hint and
    // the panels are laid out again.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        updateGeometry();
        layoutPanels();
    }
}

bool TStatusBar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        // indexOf gives -1 for objects that are not panels, and then no signal is sent; the event
        // itself is never consumed.
        const int i = m_panels.indexOf(static_cast<QLabel*>(watched));
        if (i >= 0) emit panelDoubleClicked(i);
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- entries

class TForm3::Context : public shell::OpenContext {
public:
    // Holds a reference to the entry row, so the row must outlive the context; openEntry builds it
    // on its stack for the opener call.
    Context(TForm3* f, const shell::EntryRow& s) : form(f), spec(s) {}

    // Only entries that name an audit text write a row, under the settings' KULLANICI and the
    // entry's audit table.
    void writeEntryRow() override {
        if (!spec.audit) return;
        shell::log_yaz(form->KULLANICI, QStringLiteral("EKRAN GİRİŞ"), QString::fromUtf8(spec.audit), QString(),
                       QString(), QString::fromLatin1(spec.auditTable));
    }

    // Top-level windows take the entry's size when it gives one and are shown as they are. MDI
    // screens go through showChild, which bounds the size to the work area.
    void showCreated(QWidget* screen, shell::ScreenKind kind) override {
        if (kind == shell::ScreenKind::Window) {
            if (spec.createSize.isValid()) screen->resize(spec.createSize);
            screen->show();
            return;
        }
        // An entry that gives the size (the till) keeps it, within the work area.
        form->showChild(screen, spec.createSize);
    }

    // An MDI screen is restored and activated through its sub-window frame; a top-level screen is
    // restored, raised and activated itself.
    void bringToFront(QWidget* screen) override {
        if (auto* sub = subWindowOf(screen)) {
            if (sub->isMinimized()) sub->showNormal();
            form->m_mdi->setActiveSubWindow(sub);
            sub->raise();
        } else {
            if (screen->isMinimized()) screen->showNormal();
            screen->show();
            screen->raise();
            screen->activateWindow();
        }
    }

    // Maximising and moving to 0,0 act on the sub-window frame when there is one, else on the
    // screen. The toolbar stays hidden for the screen's whole life when the entry asks for it.
    void place(QWidget* screen, bool) override {
        if (spec.hideToolbar) form->keepToolbarHiddenWhileOpen(screen);
        QWidget* w = subWindowOf(screen);
        if (!w) w = screen;
        if (spec.maximise) w->showMaximized();
        if (spec.topLeft) w->move(0, 0);
    }

private:
    // Walks up every parent, so a screen nested inside another widget still finds its MDI frame.
    // nullptr means a top-level window.
    QMdiSubWindow* subWindowOf(QWidget* screen) const {
        for (QWidget* p = screen->parentWidget(); p; p = p->parentWidget())
            if (auto* sub = qobject_cast<QMdiSubWindow*>(p)) return sub;
        return nullptr;
    }

    TForm3* form;
    const shell::EntryRow& spec;
};

// These are replaceable hooks. execLogin runs the login dialog modally by default. provideEntries
// registers the entry providers. internetAvailable is asked before each network step.
std::function<int(TForm1&)> TForm3::execLogin = [](TForm1& f) { return f.exec(); };
std::function<void()> TForm3::provideEntries;

std::function<bool()> TForm3::internetAvailable = []() {
    const net::Api* n = net::module();
    return !n || n->online(); // without the module nothing tells us otherwise; the request itself fails
};

// ---------------------------------------------------------------- construction

TForm3::TForm3(QWidget* parent, Entries entries) : QMainWindow(parent) {
    setObjectName(QStringLiteral("Form3"));
    Form3 = this;
    // A close request from another copy closes this window the ordinary way, through closeEvent
    // and FormClose.
    m_instance = new shell::SingleInstance(shell::SingleInstance::defaultName(), this);
    connect(m_instance, &shell::SingleInstance::closeRequested, this, [this]() { close(); });

    // ibk (the rights row) and IBQuery1 (the firm row) share dm1's main connection and
    // transaction, so dm1 must exist before this window is built.
    ibk = new ib::Query(dm1->ib1, dm1->ibt1, this);
    ibk->setObjectName(QStringLiteral("ibk"));
    IBQuery1 = new ib::Query(dm1->ib1, dm1->ibt1, this);
    IBQuery1->setObjectName(QStringLiteral("IBQuery1"));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Each five-second tick forces the caps state, clears a shown price and, at 12:00 on a local
    // database, deletes archives.
    Timer1->setInterval(5000);
    connect(Timer1, &QTimer::timeout, this, &TForm3::Timer1Timer);

    buildWindow();
    buildStatusBar();
    // Otherwise the entries wait for the first buildEntries call, from afterLogin, openEntry or
    // showFrame.
    if (entries == Entries::Now) buildEntries();
}

// Only the first call builds anything. std::exchange empties the static hook as it runs, so the
// providers are registered once even if another window is made later.
void TForm3::buildEntries() {
    if (m_entriesBuilt) return;
    m_entriesBuilt = true;
    if (provideEntries) std::exchange(provideEntries, {})();
    // The status bar's host lays its panels out at once, which asks the
    // fonts for their sizes: it comes with the frame, not before the login.
    statusBar()->setObjectName(QStringLiteral("StatusBarHost"));
    statusBar()->addWidget(StatusBar1, 1);
    StatusBar1->show();
    statusBar()->setSizeGripEnabled(false);
    // The host takes the application palette and fills its own background, so the frame's colour
    // does not show behind the panels.
    statusBar()->setPalette(QApplication::palette());
    statusBar()->setAutoFillBackground(true);
    buildMenus();
    buildToolbar();
    // The shell's own commands, under their entries' names.
    for (const shell::EntryRow& row : shell::entryTable())
        if (row.command)
            shell::provideCommand(QString::fromLatin1(row.name), [this, run = row.command]() { (this->*run)(); });
    // Keeps the enabled states current when a registry key changes; the destructor removes the
    // listener again.
    shell::setRegistryListener([this](const QString& key) { refreshEntries(key); });
    refreshEntries({});
}

TForm3::~TForm3() {
    // The screens still open go with the frame's children, after this form's
    // own members: their ends no longer concern the toolbar.
    for (QObject* screen : std::as_const(m_toolbarHiders))
        disconnect(screen, &QObject::destroyed, this, nullptr);
    m_toolbarHiders.clear();
    shell::setRegistryListener({});
    // The version request thread is interrupted and joined before the window it reports to goes
    // away.
    if (m_updateThread) {
        m_updateThread->requestInterruption();
        m_updateThread->wait();
    }
    // Compared first, so the end of an older window does not clear a newer one set later.
    if (Form3 == this) Form3 = nullptr;
}

// Panel1 sits above the MDI area in one column, and the MDI area takes the stretch. Its viewport
// is filtered so that a click on the empty frame toggles the toolbar.
void TForm3::buildWindow() {
    setWindowTitle(QStringLiteral("Kavrun"));
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(13);
    setFont(f);
    QPalette pal = palette();
    // The same colour fills the window palette and the MDI background.
    pal.setColor(QPalette::Window, kFrameColour);
    setPalette(pal);

    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    Panel1 = new QWidget(central);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    column->addWidget(Panel1);
    m_mdi = new LogoMdiArea(central);
    m_mdi->setObjectName(QStringLiteral("MdiArea"));
    m_mdi->setBackground(kFrameColour);
    m_mdi->viewport()->installEventFilter(this);
    column->addWidget(m_mdi, 1);
    setCentralWidget(central);
}

// Each action is stored by name for refreshEntries and triggers openEntry with that name, so all
// gating happens there, not in the action. Toolbar hints go on the button instead.
QAction* TForm3::addEntry(QMenu* menu, const shell::EntryRow& row) {
    const QString name = QString::fromLatin1(row.name);
    auto* a = new QAction(QString::fromUtf8(row.caption), this);
    a->setObjectName(name);
    if (row.hint && row.place != shell::EntryPlace::Toolbar) {
        a->setToolTip(QString::fromUtf8(row.hint));
        a->setStatusTip(QString::fromUtf8(row.hint));
    }
    if (!row.visible) a->setVisible(false);
    if (menu) menu->addAction(a);
    m_actions.insert(name, a);
    connect(a, &QAction::triggered, this, [this, name]() { openEntry(name); });
    return a;
}

void TForm3::buildMenus() {
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    QFont mf(QStringLiteral("Arial"));
    mf.setPointSize(12);
    MainMenu1->setFont(mf);
    MainMenu1->setPalette(QApplication::palette());
    MainMenu1->setAutoFillBackground(true);
    setMenuBar(MainMenu1);

    // The menus of the bar first; a submenu goes into its menu where its first row comes.
    QMap<shell::EntryPlace, QMenu*> menus;
    auto made = [&](QMenu* m, const shell::EntryMenu& em) {
        m->setObjectName(QString::fromLatin1(em.objectName));
        if (em.toolTipsVisible) m->setToolTipsVisible(true);
        menus.insert(em.place, m);
        return m;
    };
    // A submenu is made at the first row that needs it, under its parent, which must already be in
    // menus. A place with no menu gives nullptr, and the action then goes into no menu.
    auto menuFor = [&](shell::EntryPlace place) -> QMenu* {
        if (QMenu* m = menus.value(place)) return m;
        for (const shell::EntryMenu& em : shell::entryMenus())
            if (em.place == place && em.parent)
                return made(menus.value(*em.parent)->addMenu(QString::fromUtf8(em.title)), em);
        return nullptr;
    };
    for (const shell::EntryMenu& em : shell::entryMenus())
        if (!em.parent) made(MainMenu1->addMenu(QString::fromUtf8(em.title)), em);
    for (const shell::EntryRow& row : shell::entryTable()) {
        // Toolbar and price-label actions are made in buildToolbar; menu-bar rows become actions
        // directly on the bar.
        if (row.place == shell::EntryPlace::Toolbar || row.place == shell::EntryPlace::PriceLabel) continue;
        if (row.place == shell::EntryPlace::MenuBar)
            MainMenu1->addAction(addEntry(nullptr, row));
        else
            addEntry(menuFor(row.place), row);
    }
}

void TForm3::openMobileServer() {
    // startAuxiliary kills any running copy and starts the helper hidden; a missing file only
    // shows the message.
    startAuxiliary("mobil.exe", "Mobil Desteğiniz Bulunmuyor..");
}

void TForm3::openPrintingApp() {
    startAuxiliary("yazdir.exe", "Yazdırma Desteğiniz Bulunmuyor..");
}

void TForm3::openRegionSettings() {
    openControlPanel(
        {"gnome-control-center region", "systemsettings kcm_regionandlang", "lxqt-config-locale", "xfce4-settings-manager"});
}

void TForm3::openPrinterSettings() {
    openControlPanel({"system-config-printer", "gnome-control-center printers", "systemsettings kcm_printer_manager"});
}

void TForm3::openTrainingVideos() {
    os::processes().shellOpen(trainingVideosUrl());
}

void TForm3::runDestek() {
    runRemoteSupport(RemoteSupportEntry::Destek);
}

void TForm3::runZeltor() {
    runRemoteSupport(RemoteSupportEntry::Zeltor);
}

void TForm3::k1Click() {
    Timer1->stop();
    close();
}

void TForm3::buildToolbar() {
    auto* row = new QHBoxLayout(Panel1);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(6);
    Panel1->setAutoFillBackground(true);
    QPalette tp = Panel1->palette();
    tp.setColor(QPalette::Window, QColor(0x4B, 0x2A, 0x6E));
    tp.setColor(QPalette::WindowText, Qt::white);
    Panel1->setPalette(tp);

    auto toolButton = [this, row](const QString& name, const QString& caption) {
        auto* b = new QToolButton(Panel1);
        b->setObjectName(name);
        b->setText(caption);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        // At least the usual width, and the whole caption.
        b->setMinimumSize(std::max(96, b->sizeHint().width()), 40);
        row->addWidget(b);
        return b;
    };

    for (const shell::EntryRow& entry : shell::entryTable()) {
        if (entry.place != shell::EntryPlace::Toolbar) continue;
        QToolButton* b = toolButton(QString::fromLatin1(entry.name), QString::fromUtf8(entry.caption));
        if (entry.lockPicture) {
            // The screen lock never holds the keyboard: an Enter meant for
            // another window (one typed once too often at the login, or after
            // a question) does not lock the screen.
            b->setFocusPolicy(Qt::NoFocus);
            b->setText(QString());
            b->setIcon(lockIcon());
            b->setIconSize(QSize(26, 26));
            b->setToolButtonStyle(Qt::ToolButtonIconOnly);
            b->setMinimumSize(40, 40);
        }
        if (entry.hint) b->setToolTip(QString::fromUtf8(entry.hint));
        QAction* a = addEntry(nullptr, entry);
        // The button only triggers its action, and refreshEntries' enabling of the action is
        // mirrored onto the button.
        connect(b, &QToolButton::clicked, a, &QAction::trigger);
        connect(a, &QAction::changed, b, [a, b]() { b->setEnabled(a->isEnabled()); });
    }

    Edit1 = new QLineEdit(Panel1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setText(QStringLiteral("Barkod Okutun"));
    Edit1->setToolTip(QStringLiteral("Barkod Okutun"));
    Edit1->setMinimumWidth(140);
    // eventFilter handles the edit: gaining focus clears the placeholder, Enter runs the price
    // check, and keys with non-digit text beep.
    Edit1->installEventFilter(this);
    row->addWidget(Edit1);

    Label5 = new QLabel(Panel1);
    Label5->setObjectName(QStringLiteral("Label5"));
    // The checked product's name takes what the bar leaves, on two lines
    // where it must (the whole name is its tool tip).
    Label5->setMinimumWidth(60);
    Label5->setWordWrap(true);
    row->addWidget(Label5, 1);

    auto* pricePanel = new QWidget(Panel1);
    pricePanel->setObjectName(QStringLiteral("Panel2"));
    auto* pc = new QVBoxLayout(pricePanel);
    pc->setContentsMargins(4, 0, 4, 0);
    pc->setSpacing(0);
    auto* priceCaption = new QLabel(QStringLiteral("Satış Fiyatı"), pricePanel);
    pc->addWidget(priceCaption);
    Label11 = new QLabel(QStringLiteral("0"), pricePanel);
    Label11->setObjectName(QStringLiteral("Label11"));
    QFont pf = Label11->font();
    pf.setPixelSize(20);
    pf.setBold(true);
    Label11->setFont(pf);
    // A double-click on the price opens the price-label entries through eventFilter.
    Label11->installEventFilter(this);
    pc->addWidget(Label11);
    row->addWidget(pricePanel);
    // Price-label entries get actions only for gating and enabling; they have no button or menu
    // item.
    for (const shell::EntryRow& entry : shell::entryTable())
        if (entry.place == shell::EntryPlace::PriceLabel) addEntry(nullptr, entry);

    const QString rateHint = QStringLiteral("Merkez Bankası  Efektif Satış Kurlarıdır");
    auto* ratePanel = new QWidget(Panel1);
    ratePanel->setObjectName(QStringLiteral("Panel3"));
    ratePanel->setToolTip(rateHint);
    auto* rc = new QHBoxLayout(ratePanel);
    rc->setContentsMargins(4, 0, 4, 0);
    auto* usd = new QLabel(QStringLiteral("$:"), ratePanel);
    usd->setToolTip(rateHint);
    rc->addWidget(usd);
    Label8 = new QLabel(QStringLiteral("0"), ratePanel);
    Label8->setObjectName(QStringLiteral("Label8"));
    Label8->setToolTip(rateHint);
    Label8->setMinimumWidth(50);
    rc->addWidget(Label8);
    auto* eur = new QLabel(QStringLiteral("€:"), ratePanel);
    eur->setToolTip(rateHint);
    rc->addWidget(eur);
    Label9 = new QLabel(QStringLiteral("0"), ratePanel);
    Label9->setObjectName(QStringLiteral("Label9"));
    Label9->setToolTip(rateHint);
    Label9->setMinimumWidth(50);
    rc->addWidget(Label9);
    SpeedButton1 = new QToolButton(ratePanel);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("↻"));
    SpeedButton1->setToolTip(rateHint);
    // loadExchangeRates refuses a second request while one is pending, so repeated clicks do not
    // pile up.
    connect(SpeedButton1, &QToolButton::clicked, this, [this]() { loadExchangeRates(); });
    rc->addWidget(SpeedButton1);
    row->addWidget(ratePanel);
}

void TForm3::buildStatusBar() {
    StatusBar1 = new TStatusBar(this);
    StatusBar1->hide(); // until it goes into the window's status bar with the entries
    StatusBar1->setPanelText(0, QStringLiteral("Kullanıcı:"));
    StatusBar1->setPanelText(4, QStringLiteral("Destek: destek@kavrun.com.tr"));
    StatusBar1->setPanelText(7, QString::number(VersionNumber));
    // Only panel 8, the update check, reacts to a double-click, and only when the internet is
    // reachable.
    connect(StatusBar1, &TStatusBar::panelDoubleClicked, this, [this](int i) {
        if (i != 8) return;
        if (!internetAvailable()) {
            ui::dialogs().information(ui::appTitle(), QStringLiteral("İnternet Bağlantınız Yok"));
            return;
        }
        SurumKontrol();
    });
}

// An action is enabled only while something provides its entry. An empty key refreshes every row;
// any other key refreshes only rows whose opener key equals it.
void TForm3::refreshEntries(const QString& key) {
    for (const shell::EntryRow& row : shell::entryTable()) {
        const QString name = QString::fromLatin1(row.name);
        if (!key.isEmpty() && shell::openerKey(name) != key) continue;
        if (QAction* a = m_actions.value(name)) a->setEnabled(shell::isProvided(name));
    }
}

// ---------------------------------------------------------------- start-up

bool TForm3::FormCreate() {
    // Any false step ends the start-up. ayar_oku must come before prepareConnection, which uses
    // SUNUCU_IP, DB_ADRES and DB_SIFRE.
    QApplication::setFont(QFont(QStringLiteral("Arial")), "QMessageBox");
    StatusBar1->setPanelText(8, QStringLiteral("Güncelleme Kontrolü Yapılıyor.."));
    if (!ensureSettingsFile()) return false;
    ayar_oku();
    // Lets the status text and pending paints show before the instance question and the login
    // dialog.
    QCoreApplication::processEvents();
    if (!checkSingleInstance()) return false;
    prepareConnection();
    if (!runLogin()) return false;
    // Without the shop's row and the user's rights the program can not run.
    return ui::runStep(QStringLiteral("Firma bilgileri okunamadı, Program kapatılacak.\n"),
                       [&] { afterLogin(); });
}

// A missing settings file is created with defaults and this PC's IP, but this start still ends;
// the next start finds the file.
bool TForm3::ensureSettingsFile() {
    if (KvAyarlar::exists()) return true;
    KvAyarlar::createDefault(LocalIPText());
    ui::dialogs().warning(ui::appTitle(), QStringLiteral("AYARLAR okunamadı, Program kapatılacak"));
    return false;
}

void TForm3::ayar_oku() {
    IniFile ini = KvAyarlar::file();
    const QString b = QStringLiteral("BAGLANTI");
    const QString g = QStringLiteral("GENEL");
    // LOCAL_IP is written only when it changed: the write makes the file
    // durable on disk, which on a busy disk is the slowest step before the
    // login window. Every key comes from one reading of the file (read again
    // after that write).
    const QString ip = LocalIPText();
    IniFile::Snapshot read = ini.snapshot();
    // A default of a line break differs from any IP text without one, so a missing key also counts
    // as changed and is written.
    if (read.readString(b, "LOCAL_IP", QStringLiteral("\n")) != ip) {
        ini.writeString(b, "LOCAL_IP", ip);
        read = ini.snapshot();
    }
    LOCAL_IP = read.readString(b, "LOCAL_IP");
    SUNUCU_IP = read.readString(b, "SUNUCU_IP");
    PC_TIPI = read.readString(b, "PC_TIPI");
    UYGULAMA_ADRES = read.readString(b, "UYGULAMA_ADRES");
    DB_ADRES = read.readString(b, "DB_ADRES");
    RAPOR_ADRES = read.readString(b, "RAPOR_ADRES");
    UPDATE_ADRES = read.readString(b, "UPDATE_ADRES");
    KULLANICI = read.readString(b, "KULLANICI");
    DB_SIFRE = read.readString(b, "DB_SIFRE");
    BESLI = read.readString(g, "5LI");
    UCLU = read.readString(g, "3LU");
    RAF1 = read.readString(g, "RAF1");
    RAF2 = read.readString(g, "RAF2");
    RAF3 = read.readString(g, "RAF3");
    RAF4 = read.readString(g, "RAF4");
    POS_YAZICI = read.readString(g, "POS_YAZICI");
    RAPOR_YAZICI = read.readString(g, "RAPOR_YAZICI");
    FIS_DETAY_ONAY = read.readString(g, "FIS_DETAY_ONAY");
    BARKOD_FIYAT = read.readString(g, "BARKOD_FIYAT");
    BARKOD_TARIH = read.readString(g, "BARKOD_TARIH");
    BARKOD_FIRMA_ADI = read.readString(g, "BARKOD_FIRMA_ADI");
    FIS_BASLIGI = read.readString(g, "FIS_BASLIGI");
    INSTAGRAM_ADRES = read.readString(g, "INSTAGRAM_ADRES");
    RAF_BARKODU_BASLIGI = read.readString(g, "RAF_BARKODU_BASLIGI");
    OSF = read.readString(g, "OSF");
    EKRAN2 = read.readString(g, "EKRAN2");
}

// Trailing slashes are removed so callers can append "/" and a path: "host//" becomes "host". An
// empty setting takes the default.
QString TForm3::updateServer() const {
    QString s = KvAyarlar::read("BAGLANTI", kUpdateServerKey).trimmed();
    if (s.isEmpty()) s = kDefaultUpdateServer;
    while (s.endsWith('/'))
        s.chop(1);
    return s;
}

// An empty or whitespace-only setting falls back to the built-in address; the same rule holds for
// the training videos.
QUrl TForm3::exchangeRatesUrl() const {
    const QString s = KvAyarlar::read("BAGLANTI", kRatesKey).trimmed();
    return QUrl(s.isEmpty() ? kDefaultRates : s);
}

QString TForm3::trainingVideosUrl() const {
    const QString s = KvAyarlar::read("BAGLANTI", kVideosKey).trimmed();
    return s.isEmpty() ? kDefaultVideos : s;
}

bool TForm3::checkSingleInstance() {
    // Holding the channel makes this the copy that later starts ask to close.
    if (m_instance->acquire()) return true;
    if (!ui::dialogs().question(QStringLiteral("Uyarı"),
                                QStringLiteral("Program Arka planda çalışmakta.. Kapatmak istiyor musunuz?")))
        return true; // both run; this one does not hold the channel
    // The running copy closes itself the ordinary way; this one ends too.
    m_instance->askOtherToClose();
    return false;
}

void TForm3::prepareConnection() {
    // Both connections are closed so the login opens them afresh with the name and password set
    // below.
    dm1->ib1->close();
    dm1->ib3->close();
    // Reading the process list takes a few milliseconds: done on a thread
    // while the login window is built; the window shows only after it.
    m_endingAuxiliaries = std::async(std::launch::async, [] {
        ::KillTasks({QStringLiteral("mobil.exe"), QStringLiteral("vemtaupd.exe"), QStringLiteral("kvbck.exe")});
    });
    // Server and path are joined with a colon: "localhost" and "C:\db\shop.fdb" give
    // "localhost:C:\db\shop.fdb". isServerPc later tests the first nine letters of this name.
    dm1->ib1->setDatabaseName(SUNUCU_IP + ":" + DB_ADRES);
    dm1->setPassword(DB_SIFRE);
}

bool TForm3::runLogin() {
    {
        // The helper-killing task is awaited after the login window is built and before it is
        // shown. The window is destroyed before the result is read. Success comes through giris
        // being "E", not through execLogin's return value.
        TForm1 login(this);
        waitForAuxiliariesEnded();
        execLogin(login);
    }
    return giris == QLatin1String("E");
}

void TForm3::waitForAuxiliariesEnded() {
    // get() is called at most once, since the future is no longer valid afterwards; it also
    // rethrows anything KillTasks threw.
    if (m_endingAuxiliaries.valid()) m_endingAuxiliaries.get();
}

void TForm3::afterLogin() {
    // The firm row is read before the title (shell::firmName) is set and before the start thread,
    // whose update check needs surum_yili. The rights row is opened for the user the login stored.
    buildEntries();
    StatusBar1->setPanelText(7, QString::number(VersionNumber));
    writeVersionFile();
    loadFirmInfo();
    openRights();
    setWindowTitle(shell::firmName());
    startStartThread();
}

void TForm3::writeVersionFile() {
    QFile f(cwdFile(QStringLiteral("verkv.txt")));
    // A file that cannot be opened is skipped without a message.
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(QByteArray::number(VersionNumber));
}

void TForm3::loadFirmInfo() {
    // isServerPc decides whether the version stamp is written. The passwords and year go into this
    // window's fields for the entry gates and the update path.
    const shell::FirmInfo firm = shell::loadFirmInfo(*IBQuery1, isServerPc(), VersionNumber);
    shell::setFirmName(firm.name);
    StatusBar1->setPanelText(5, firm.name);
    StatusBar1->setPanelText(6, "IP:" + LocalIPText());
    raporsifre = firm.raporsifre;
    silmesifre = firm.silmesifre;
    ozelsifre = firm.ozelsifre;
    surum_yili = firm.surum_yili;
    StatusBar1->setPanelText(9, shell::lastBackupText(firm));
}

// Both read the KUL row of shell::loggedInUser, not of the settings' KULLANICI.
void TForm3::openRights() {
    shell::openUserRow(*ibk, userName());
}

void TForm3::reopenRights() {
    shell::openUserRow(*ibk, userName());
}

QString TForm3::userName() const {
    return shell::loggedInUser();
}

bool TForm3::isServerPc() const {
    // True when the database name starts with "localhost" in any case: "LocalHost:C:\db" is true,
    // "server:C:\db" is false.
    return shell::currentSession().db->databaseName().left(9).compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0;
}

void TForm3::startStartThread() {
    // The thread only posts queued calls to this window. The event loop runs them in order after
    // the current handler returns: the three start steps, then the update check. deleteLater frees
    // the thread once it finishes.
    QThread* a = QThread::create([this]() {
        for (int step = 1; step <= 3; ++step)
            QMetaObject::invokeMethod(
                this, [this, step]() { runStartStep(step); }, Qt::QueuedConnection);
        QMetaObject::invokeMethod(
            this, [this]() { startUpdateCheck(); }, Qt::QueuedConnection);
    });
    connect(a, &QThread::finished, a, &QObject::deleteLater);
    a->start();
    a->wait(); // it only hands its steps over
}

void TForm3::runStartStep(int step) {
    // Steps 1 and 2 start helpers only on the server PC; step 3 starts the printing helper on
    // every PC.
    switch (step) {
    case 1:
        if (isServerPc()) ensureAuxiliaryRunning(QStringLiteral("mobil.exe"), true);
        break;
    case 2:
        if (isServerPc()) ensureAuxiliaryRunning(QStringLiteral("kvbck.exe"), false);
        break;
    case 3:
        ensureAuxiliaryRunning(QStringLiteral("yazdir.exe"), false);
        break;
    }
}

void TForm3::ensureAuxiliaryRunning(const QString& exe, bool hidden) {
    const QString path = cwdFile(exe);
    // Does nothing when the file is missing or a process of that name already runs; only the
    // mobile helper is started hidden.
    if (!QFile::exists(path) || os::processes().isRunning(exe)) return;
    os::processes().startDetached(path, {}, QDir::currentPath(), hidden);
}

void TForm3::startAuxiliary(const QString& exe, const QString& missingText) {
    const QString path = cwdFile(exe);
    if (!QFile::exists(path)) {
        ui::dialogs().information(ui::appTitle(), missingText);
        return;
    }
    // Unlike ensureAuxiliaryRunning, a running copy is killed first, so the helper always starts
    // afresh.
    KillTask(exe);
    os::processes().startDetached(path, {}, QDir::currentPath(), true);
}

void TForm3::openControlPanel(const QStringList& candidates) {
    for (const QString& c : candidates) {
        QStringList parts = c.split(' ', Qt::SkipEmptyParts);
        // The first word of a candidate is looked up on the search path, and the rest become its
        // arguments. When no candidate is found, a message is shown instead.
        const QString exe = QStandardPaths::findExecutable(parts.takeFirst());
        if (exe.isEmpty()) continue;
        os::processes().startDetached(exe, parts);
        return;
    }
    ui::dialogs().information(ui::appTitle(), QStringLiteral("Bu ayar ekranı bu bilgisayarda bulunmuyor.."));
}

// ---------------------------------------------------------------- entries at work

bool TForm3::rightGranted(const QString& column) {
    // A closed or empty rights row grants nothing, and so does a missing column; only the exact
    // text "E" grants a right.
    if (!ibk->active() || ibk->isEmpty()) return false;
    const ib::Field* f = ibk->findField(column);
    return f && f->asString() == QLatin1String("E");
}

void TForm3::refuse() {
    mesajgoster(kRefusalTitle, kRefusalText);
}

bool TForm3::rightsGranted(const QStringList& columns) {
    // Columns are tested in order, and the refusal is shown once, for the first one that fails.
    for (const QString& col : columns) {
        if (!rightGranted(col)) {
            refuse();
            return false;
        }
    }
    return true;
}

bool TForm3::userHasRights(const QStringList& columns) {
    // If reading the row again fails (runStep gives false), no column is tested and the answer is
    // false.
    if (!ui::runStep([&] { reopenRights(); })) return false;
    return rightsGranted(columns);
}

bool TForm3::openEntry(const QString& entry) {
    buildEntries();
    const shell::EntryRow* spec = shell::entryRow(entry);
    // An entry with no row or no gate just runs its provided command, and gives false when nothing
    // provides one.
    if (!spec || !spec->gated) {
        auto cmd = shell::providedCommand(entry);
        if (cmd) cmd();
        return bool(cmd);
    }
    // Entries that ask for it close the rights row on every way out, including a refusal or a
    // throw.
    auto closeRights = qScopeGuard([this, spec]() {
        if (spec->closeRights) ibk->close();
    });
    // value_or(false) turns an empty result from runStepValue into false.
    return ui::runStepValue([&] {
               reopenRights();
               if (!rightsGranted(spec->rights)) return false;
               // The typed password is compared as text with raporsifre: 1234 must be typed
               // "1234", so a leading zero or space fails.
               if (spec->guard == shell::EntryGuard::ReportPassword &&
                   PasswordPrompt(QStringLiteral("Yetkili Giriş Ekranı"),
                                  QStringLiteral("Şifre Giriniz(E/H)"),
                                  QStringLiteral("şifre")) != QString::number(raporsifre)) {
                   refuse();
                   return false;
               }
               // A wrong access code returns false without the refusal balloon, unlike the report
               // password.
               if (spec->guard == shell::EntryGuard::AccessCode &&
                   PasswordPrompt(QString::fromUtf8(spec->accessCaption), QStringLiteral("Developer Pass:"),
                                  QString()) != QString::number(ozelsifre))
                   return false;
               // A provided command wins over an opener; the toolbar is hidden only for openers.
               if (auto cmd = shell::providedCommand(entry)) {
                   cmd();
                   return true;
               }
               shell::Opener opener = shell::providedOpener(entry);
               if (!opener) return false;
               if (spec->hideToolbar) setToolbarVisible(false);
               // The context lives on this stack frame; an opener must not keep it after it
               // returns.
               Context ctx(this, *spec);
               opener(ctx);
               return true;
           })
        .value_or(false);
}

bool TForm3::openEntryOf(const QString& key) {
    const shell::EntryRow* row = shell::entryOpening(key);
    return row && openEntry(QString::fromLatin1(row->name));
}

void TForm3::setToolbarVisible(bool on) {
    Panel1->setVisible(on);
}

QMdiSubWindow* TForm3::showChild(QWidget* screen, QSize size) {
    if (!screen) return nullptr;
    // A screen that chose its size starts from it; the others from their size hint.
    const QSize chosen = screen->testAttribute(Qt::WA_Resized) ? screen->size() : QSize();
    QMdiSubWindow* sub = m_mdi->addSubWindow(screen);
    sub->setAttribute(Qt::WA_DeleteOnClose, true);
    // A screen that closes itself takes its frame along.
    QObject::connect(screen, &QObject::destroyed, sub, [sub]() { sub->close(); });
    screen->show();
    sub->show();
    // The frame adds a title and borders, so the chosen screen size plus the frame's extra gives
    // the sub-window size.
    if (chosen.isValid()) sub->resize(chosen + (sub->size() - screen->size()));
    const QSize area = m_mdi->viewport()->size();
    if (size.isValid()) {
        // An entry's size is bounded to the viewport, so 1200×900 in a 1024×700 area becomes
        // 1024×700. While the area has no size, the entry's size is used as given.
        sub->resize(area.isEmpty() ? size : size.boundedTo(area));
    } else {
        shell::fitInFrame(sub);
    }
    // The frame is moved back inside the area. A frame wider or taller than the area ends at 0 on
    // that axis, because qBound applies the lower bound last.
    if (!area.isEmpty() && !sub->isMaximized()) {
        QPoint at = sub->pos();
        at.setX(qBound(0, at.x(), area.width() - sub->width()));
        at.setY(qBound(0, at.y(), area.height() - sub->height()));
        sub->move(at);
    }
    return sub;
}

// Screens are kept in a set, so the toolbar returns only when the last of them is destroyed; the
// same screen is never connected twice.
void TForm3::keepToolbarHiddenWhileOpen(QWidget* screen) {
    if (!screen) return;
    setToolbarVisible(false);
    if (m_toolbarHiders.contains(screen)) return;
    m_toolbarHiders.insert(screen);
    connect(screen, &QObject::destroyed, this, [this, screen] {
        m_toolbarHiders.remove(screen);
        if (m_toolbarHiders.isEmpty()) setToolbarVisible(true);
    });
}

void TForm3::showFrame() {
    buildEntries();
    // Without a window manager "maximised" means nothing: take the screen.
    if (QScreen* s = screen()) setGeometry(s->availableGeometry());
    showMaximized();
}

// ---------------------------------------------------------------- shared routines

void TForm3::mesajgoster(const QString& baslik, const QString& aciklama) {
    ::mesajgoster(baslik, aciklama);
}

int TForm3::KillTask(const QString& exeFileName) {
    return ::KillTask(exeFileName);
}

bool TForm3::InputValor(const QString& aCaption, const QString& APrompt, QString& aValor) {
    return ::InputValor(aCaption, APrompt, aValor);
}

QString TForm3::UpperCaseTr(const QString& text) const {
    return ::UpperCaseTr(text);
}

bool TForm3::CheckServer() {
    // "host/port" names another port, as in the database name itself.
    const int slash = SUNUCU_IP.indexOf('/');
    if (slash > 0) {
        bool ok = false;
        const int port = SUNUCU_IP.mid(slash + 1).toInt(&ok);
        // A port that is not a number or lies outside 1–65535 counts as closed. "server/3051"
        // tests port 3051 on host "server" with a wait of 2000.
        return ok && port > 0 && port < 65536 && tcpPortOpen(SUNUCU_IP.left(slash), quint16(port), 2000);
    }
    return ::CheckServer(SUNUCU_IP);
}

void TForm3::LoadFileFromURL(const QString& fileName, const QString& url) {
    ::LoadFileFromURL(fileName, url);
}

// ---------------------------------------------------------------- timer and price check

void TForm3::Timer1Timer() {
    caps::force();
    // A shown price is cleared at the next tick, so it stays up between zero and five seconds.
    if (m_priceShown) {
        Label11->setText(QStringLiteral("0"));
        Label5->clear();
        m_priceShown = false;
    }
    // Runs only on a database whose name starts with "local", and on each tick whose time text
    // equals "12:00".
    if (shell::currentSession().db->databaseName().startsWith(QLatin1String("local"), Qt::CaseInsensitive) &&
        TrFormat::time(os::clock().now().time()) == QLatin1String("12:00")) {
        DeleteFilesByMask(cwdFile(QStringLiteral("db")), QStringLiteral("*.rar"));
    }
}

void TForm3::priceCheck(const QString& barcode) {
    // The current session's connection is used. The edit is emptied and focused again for the next
    // scan, and the timer clears the result later.
    const kv::Session s = shell::currentSession();
    const shell::PriceShown shown = shell::checkPrice(*s.db, *s.tr, barcode);
    Label11->setText(shown.price);
    Label5->setText(shown.name);
    Label5->setToolTip(shown.name);
    m_priceShown = true;
    m_priceShownAt = os::clock().now();
    Edit1->clear();
    Edit1->setFocus();
}

bool TForm3::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edit1) {
        switch (event->type()) {
        // Gaining focus clears the placeholder so a scan starts empty; losing focus puts it back
        // and clears the name.
        case QEvent::FocusIn:
            Edit1->clear();
            Label5->clear();
            Edit1->setStyleSheet(QStringLiteral("background: silver;"));
            break;
        case QEvent::FocusOut:
            Edit1->setStyleSheet(QStringLiteral("background: white;"));
            Edit1->setText(QStringLiteral("Barkod Okutun"));
            Label5->clear();
            break;
        case QEvent::KeyPress: {
            auto* k = static_cast<QKeyEvent*>(event);
            // Enter runs the price check inside ui::runStep and is consumed, so the line edit
            // never sees it.
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                ui::runStep([&] { priceCheck(Edit1->text()); });
                return true;
            }
            if (k->key() == Qt::Key_Backspace) break;
            // Backspace passes, and so do keys without text, such as the arrows. Any key whose
            // text holds a non-digit beeps and is swallowed.
            const QString t = k->text();
            const bool digits =
                !t.isEmpty() && std::all_of(t.begin(), t.end(), [](QChar c) { return c.isDigit(); });
            if (!digits && !t.isEmpty()) {
                QApplication::beep();
                return true;
            }
            break;
        }
        default:
            break;
        }
    } else if (watched == Label11 && event->type() == QEvent::MouseButtonDblClick) {
        for (const shell::EntryRow& row : shell::entryTable())
            if (row.place == shell::EntryPlace::PriceLabel) openEntry(QString::fromLatin1(row.name));
        return true;
    } else if (watched == m_mdi->viewport() && event->type() == QEvent::MouseButtonPress) {
        setToolbarVisible(!Panel1->isVisible());
        Label5->clear();
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm3::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // Panel 2 shows the window's own size, e.g. "1280x984".
    StatusBar1->setPanelText(2, QStringLiteral("%1x%2").arg(width()).arg(height()));
}

// ---------------------------------------------------------------- rates

void TForm3::loadExchangeRates(std::function<void(bool)> done) {
    // One request at a time: a call while one is pending reports false to its own done at once.
    if (m_ratesBusy) {
        if (done) done(false);
        return;
    }
    if (!internetAvailable()) {
        ui::dialogs().information(ui::appTitle(), QStringLiteral("İnternet Bağlantınız Yok"));
        if (done) done(false);
        return;
    }
    // The busy flag is cleared first; then the rates or the error are shown, and both the signal
    // and done get the result.
    auto answered = [this, done](const net::Reply& reply) {
        m_ratesBusy = false;
        const shell::RatesAnswer answer = shell::readRatesAnswer(reply);
        const bool ok = answer.rates.has_value();
        if (ok)
            setExchangeRates(*answer.rates);
        else
            ui::dialogs().error(ui::appTitle(), answer.error);
        emit exchangeRatesLoaded(ok);
        if (done) done(ok);
    };
    const net::Api* n = net::module();
    if (!n) {
        // Without a network module, a failed reply is built here, so the same path shows the
        // missing-module text.
        answered({0, true, net::moduleMissingText(), {}, {}});
        return;
    }
    m_ratesBusy = true;
    // The reply comes back through answered, with this window as its context object.
    n->get(exchangeRatesUrl(), shell::userAgent(), 5000, this, answered);
}

void TForm3::setExchangeRates(const shell::ExchangeRates& rates) {
    // The numeric rates are kept for currentSession, which reads dollarRate and euroRate; the
    // labels show the text forms.
    dollarRate = rates.dollarValue;
    euroRate = rates.euroValue;
    Label8->setText(rates.dollar);
    Label9->setText(rates.euro);
}

void TForm3::setExchangeRates(double dollar, double euro) {
    setExchangeRates({TrFormat::floatToStr(dollar), TrFormat::floatToStr(euro), dollar, euro});
}

bool TForm3::loadExchangeRatesAndWait() {
    bool finished = false;
    bool result = false;
    QEventLoop loop;
    loadExchangeRates([&](bool ok) {
        finished = true;
        result = ok;
        loop.quit();
    });
    // done may already have run synchronously (busy or offline). Checking finished avoids waiting
    // for a quit that has already happened.
    if (!finished) loop.exec();
    return result;
}

// ---------------------------------------------------------------- update check

void TForm3::startUpdateCheck() {
    if (!internetAvailable()) {
        StatusBar1->setPanelText(8, QStringLiteral("Bağlantı Yok."), Qt::red);
        emit updateCheckFinished();
        return;
    }
    // The path uses surum_yili from the firm row, so a year of 2024 asks for /2024/verkv.txt;
    // loadFirmInfo must have run first.
    const QUrl url(updateServer() + "/" + QString::number(surum_yili) + "/verkv.txt");
    // The thread is kept so the destructor can interrupt it and wait for it.
    m_updateThread = shell::startVersionRequest(
        url, this, [this](int version, bool failed) { showUpdateResult(version, failed); });
}

void TForm3::showUpdateResult(int serverVersion, bool failed) {
    const shell::UpdateOutcome outcome = shell::updateOutcome(VersionNumber, serverVersion, failed);
    StatusBar1->setPanelText(8, outcome.text, outcome.colour);
    if (outcome.offerUpdate && ui::dialogs().question(QStringLiteral("Güncelleme Uyarısı"),
                                                      QStringLiteral("Güncelleme Mevcut.. Güncelleme Açılsın mı?")))
        SurumKontrol();
    // The firm row's dataset is closed once the check is done; any later user must open it again.
    IBQuery1->close();
    emit updateCheckFinished();
}

bool TForm3::downloadVerified(const QString& url, const QString& targetFile) {
    const QString sigFile = targetFile + ".sig";
    // The old signature is removed first so it cannot be checked against a new file. A missing
    // target means the download failed.
    QFile::remove(sigFile);
    LoadFileFromURL(targetFile, url);
    if (!QFile::exists(targetFile)) return false;
    LoadFileFromURL(sigFile, url + ".sig");
    // A file that does not verify is deleted, never left behind to be started later.
    const bool ok = shell::acceptDownload(targetFile, sigFile);
    QFile::remove(sigFile);
    return ok;
}

void TForm3::SurumKontrol() {
    // The running updater is ended before its file is deleted and downloaded again.
    KillTask(QStringLiteral("vemtaupd.exe"));
    if (!internetAvailable()) {
        ui::dialogs().information(ui::appTitle(),
                                  QStringLiteral("Internet Bağlantısı Yok.. Yeni Sürüm indirilemedi"));
        return;
    }
    if (!QFile::exists(cwdFile(QStringLiteral("cxlocalization.ini"))))
        LoadFileFromURL(cwdFile(QStringLiteral("cxlocalization.ini")),
                        updateServer() + "/cxlocalization.ini");
    const QString updater = cwdFile(QStringLiteral("vemtaupd.exe"));
    QFile::remove(updater);
    const bool verified =
        downloadVerified(updateServer() + "/" + QString::number(surum_yili) + "/vemtaupd.exe", updater);
    // The audit row is written before the updater starts; if writing it fails, the updater is not
    // started.
    if (!ui::runStep([&] {
            shell::log_yaz(KULLANICI, QStringLiteral("EKRAN GİRİŞ"), QStringLiteral("SÜRÜM KONTROL"), QString(),
                           QString(), QStringLiteral("KUL"));
        }))
        return;
    if (verified) os::processes().startDetached(updater, {}, QDir::currentPath(), true);
}

// ---------------------------------------------------------------- remote support

void TForm3::runRemoteSupport(RemoteSupportEntry entry) {
    ::runRemoteSupport(entry, updateServer());
}

// ---------------------------------------------------------------- closing

void TForm3::endAllInstances() {
    // A copy that does not hold the channel asks the holder to close. The quit is queued so the
    // current handler finishes first.
    if (!m_instance->holds()) m_instance->askOtherToClose();
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

void TForm3::endThisProgram() {
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

void TForm3::FormClose() {
    Timer1->stop();
    // A connection lost earlier is tried once more, so the LOGOUT row and
    // what waits for the next commit are written when the server is back.
    if (dm1->connectionLost()) dm1->reconnectNow(true);
    // Sub-windows close while both connections are still open, before the LOGOUT row is written.
    m_mdi->closeAllSubWindows();
    try {
        // LOGOUT is written only after a good login; a database error is logged and the close goes
        // on.
        if (giris == QLatin1String("E"))
            shell::log_yaz(userName(), QStringLiteral("LOGOUT"), QStringLiteral("ÇIKIŞ YAPILDI"), QString(),
                           QString(), QStringLiteral("KUL"));
    } catch (const ib::Error& e) {
        ui::logDbError(e); // the program ends all the same
    }
    dm1->ib1->close();
    dm1->ib3->close();
}

void TForm3::closeEvent(QCloseEvent* event) {
    // m_closed runs the close work once even if more close events come; every event is accepted.
    if (!m_closed) {
        m_closed = true;
        FormClose();
        // Where the program used to end every copy of itself by name, the copy
        // holding the channel is asked to close; this one just ends.
        if (m_instance->holds())
            m_instance->release();
        else
            m_instance->askOtherToClose();
        endThisProgram();
    }
    event->accept();
}
