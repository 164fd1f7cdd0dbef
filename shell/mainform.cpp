#include "shell/mainform.h"

#include "common/capitals.h"
#include "common/db_error.h"
#include "common/net_api.h"
#include "common/download.h"
#include "common/kvayarlar.h"
#include "common/netutil.h"
#include "common/prompts.h"
#include "common/remote_support.h"
#include "common/tasks.h"
#include "common/trformat.h"
#include "common/upper_tr.h"
#include "platform/ib/ib.h"
#include "platform/os/seams.h"
#include "platform/ui/dialogs.h"
#include "shell/barcode_queries.h"
#include "shell/code_signature.h"
#include "shell/datamodule.h"
#include "shell/log/program_log.h"
#include "shell/log/tlog.h"
#include "shell/login.h"
#include "shell/netfetch.h"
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
#include <QScopeGuard>
#include <QScreen>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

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

QString cwdFile(const QString& name) {
    return QDir::current().absoluteFilePath(name);
}

// The frame's client area: the shop's colour, the logo file centred on it.
class LogoMdiArea : public QMdiArea {
public:
    using QMdiArea::QMdiArea;

protected:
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

TStatusBar::TStatusBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("StatusBar1"));
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(11);
    setFont(f);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 1, 2, 1);
    row->setSpacing(2);
    static const int widths[PanelCount] = {0, 0, 60, 200, 220, 170, 100, 50, 200, 120};
    for (int i = 0; i < PanelCount; ++i) {
        auto* l = new QLabel(this);
        l->setObjectName(QStringLiteral("StatusBar1Panel%1").arg(i));
        l->setFrameShape(QFrame::StyledPanel);
        l->setFrameShadow(QFrame::Sunken);
        l->setMargin(2);
        if (widths[i] > 0) l->setFixedWidth(widths[i]);
        l->setSizePolicy(widths[i] > 0 ? QSizePolicy::Fixed : QSizePolicy::Preferred, QSizePolicy::Preferred);
        l->installEventFilter(this);
        row->addWidget(l, i == 9 ? 1 : 0);
        m_panels << l;
    }
}

QString TStatusBar::panelText(int index) const {
    QLabel* l = panel(index);
    return l ? l->text() : QString();
}

void TStatusBar::setPanelText(int index, const QString& text, const QColor& color) {
    QLabel* l = panel(index);
    if (!l) return;
    l->setText(text);
    l->setToolTip(text);
    l->setStyleSheet(color.isValid() ? QStringLiteral("color: %1;").arg(color.name()) : QString());
}

bool TStatusBar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        const int i = m_panels.indexOf(static_cast<QLabel*>(watched));
        if (i >= 0) emit panelDoubleClicked(i);
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- entries

// The gate and placing rules of one entry of the menus or the toolbar.
struct TForm3::EntrySpec {
    QStringList rights; // columns of ibk that must be "E", in order
    bool reportPassword = false;
    QString accessCaption; // not empty: ask the access code with this caption
    QString detail;        // ISLEM_DETAY of the "EKRAN GİRİŞ" row; empty: no row
    QString table = QStringLiteral("KUL");
    bool closeRights = false; // close ibk at the end, whatever the outcome
    bool hideToolbar = false;
    bool topLeft = false;
    bool maximise = false;
    QSize createSize;
};

class TForm3::Context : public shell::OpenContext {
public:
    Context(TForm3* f, const EntrySpec& s) : form(f), spec(s) {}

    void writeEntryRow() override {
        if (spec.detail.isEmpty()) return;
        dm1->log_yaz(form->KULLANICI, QStringLiteral("EKRAN GİRİŞ"), spec.detail, QString(), QString(),
                     spec.table);
    }

    void showCreated(QWidget* screen, shell::ScreenKind kind) override {
        if (kind == shell::ScreenKind::Window) {
            if (spec.createSize.isValid()) screen->resize(spec.createSize);
            screen->show();
            return;
        }
        // An entry that gives the size (the till) keeps it, within the work area.
        form->showChild(screen, spec.createSize);
    }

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

    void place(QWidget* screen, bool) override {
        if (spec.hideToolbar) form->keepToolbarHiddenWhileOpen(screen);
        QWidget* w = subWindowOf(screen);
        if (!w) w = screen;
        if (spec.maximise) w->showMaximized();
        if (spec.topLeft) w->move(0, 0);
    }

private:
    QMdiSubWindow* subWindowOf(QWidget* screen) const {
        for (QWidget* p = screen->parentWidget(); p; p = p->parentWidget())
            if (auto* sub = qobject_cast<QMdiSubWindow*>(p)) return sub;
        return nullptr;
    }

    TForm3* form;
    const EntrySpec& spec;
};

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
    m_instance = new shell::SingleInstance(shell::SingleInstance::defaultName(), this);
    connect(m_instance, &shell::SingleInstance::closeRequested, this, [this]() { close(); });

    ibk = new ib::Query(dm1->ib1, dm1->ibt1, this);
    ibk->setObjectName(QStringLiteral("ibk"));
    IBQuery1 = new ib::Query(dm1->ib1, dm1->ibt1, this);
    IBQuery1->setObjectName(QStringLiteral("IBQuery1"));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(5000);
    connect(Timer1, &QTimer::timeout, this, &TForm3::Timer1Timer);

    buildWindow();
    buildStatusBar();
    defineGates();
    if (entries == Entries::Now) buildEntries();
}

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
    statusBar()->setPalette(QApplication::palette());
    statusBar()->setAutoFillBackground(true);
    buildMenus();
    buildToolbar();
    shell::setRegistryListener([this](const QString& entry) { refreshEntry(entry); });
    for (const QString& e : m_actions.keys())
        refreshEntry(e);
}

TForm3::~TForm3() {
    // The screens still open go with the frame's children, after this form's
    // own members: their ends no longer concern the toolbar.
    for (QObject* screen : std::as_const(m_toolbarHiders))
        disconnect(screen, &QObject::destroyed, this, nullptr);
    m_toolbarHiders.clear();
    shell::setRegistryListener({});
    if (m_updateThread) {
        m_updateThread->requestInterruption();
        m_updateThread->wait();
    }
    qDeleteAll(m_gates);
    if (Form3 == this) Form3 = nullptr;
}

void TForm3::buildWindow() {
    setWindowTitle(QStringLiteral("Kavrun"));
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(13);
    setFont(f);
    QPalette pal = palette();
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

QAction* TForm3::addEntry(QMenu* menu, const QString& name, const QString& caption, const QString& hint) {
    auto* a = new QAction(caption, this);
    a->setObjectName(name);
    if (!hint.isEmpty()) {
        a->setToolTip(hint);
        a->setStatusTip(hint);
    }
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

    QMenu* tan = MainMenu1->addMenu(QStringLiteral("Tanımlamalar"));
    tan->setObjectName(QStringLiteral("Tanimlamalar1"));
    tan->setToolTipsVisible(true);
    addEntry(tan, "KullaniciTanimi1", "Kullanıcı Tanımı", "Kullanıcı ve Yetki Tanımları");
    addEntry(tan, "UrunGrupTanimi1", "Ürün Grup Tanımı", "Ürün Grupları Tanımı");
    addEntry(tan, "MusteriTanimi1", "Müşteri Tanımı", "Müşteri/Firma Tanımı");
    addEntry(tan, "CariKart1", "Cari Kart", "Müşter/Firma Cari Borç/Alacak Bilgileri");
    addEntry(tan, "HizliUrun1", "Hızlı Ürün", "Parekende SAtış ekranındaki Hızlı Satış Menü  Ürün tanımı");
    addEntry(tan, "Gider1", "Gider");
    addEntry(tan, "Alislar1", "Alışlar");
    addEntry(tan, "UrunListesiEksik1", "Ürün Listesi (Eksik)");

    QMenu* rap = MainMenu1->addMenu(QStringLiteral("Raporlar"));
    rap->setObjectName(QStringLiteral("Raporlar1"));
    addEntry(rap, "IskontoRaporu1", "İskonto Raporu");
    addEntry(rap, "SatisSilmeRaporu1", "Satış Silme Raporu");
    addEntry(rap, "SatisIadeRaporu1", "Satış İade Raporu");
    addEntry(rap, "StokRaporu1", "Stok Raporu");
    addEntry(rap, "StokGirisRaporu1", "Stok Giriş Raporu");
    addEntry(rap, "POSDetayRaporu1", "POS Detay Raporu")->setVisible(false);
    addEntry(rap, "Kasa1", "Kasa");

    QMenu* ara = MainMenu1->addMenu(QStringLiteral("&Araçlar"));
    ara->setObjectName(QStringLiteral("Araclar1"));
    addEntry(ara, "Ayarlar1", "Ayarlar");
    QMenu* diz = ara->addMenu(QStringLiteral("Rapor Dizayn   "));
    diz->setObjectName(QStringLiteral("RaporDizayn1"));
    addEntry(diz, "DizaynBar52", "Barkod 5 li (bar52)");
    addEntry(diz, "DizaynUclu", "Barkod 3 lü (uclu)");
    addEntry(diz, "DizaynRaf1", "Raf 1 (raf1)");
    addEntry(diz, "DizaynRaf2", "Raf 2 (raf2)");
    addEntry(diz, "DizaynRaf3", "Raf 3 (raf3)");
    addEntry(diz, "DizaynRaf4", "Raf 4 (raf4)");
    addEntry(diz, "DizaynRafbrk6", "Raf Havuz   6cm (Dik - rafbrk6)");
    addEntry(diz, "DizaynRafbrk", "Raf Havuz 10cm (Dik - rafbrk)");
    addEntry(diz, "DizaynRafbrkyan", "Raf Havuz   8cm (Yan - rafbrkyan)");
    addEntry(diz, "DizaynFatura", "Fatura Dizayn (fatura)");
    addEntry(diz, "DizaynFis", "Fiş Dizayn (fis)");
    addEntry(diz, "DizaynYuzuk", "Yüzük Barkod (yuzuk)");
    addEntry(ara, "MobilSunucuAc1", "Mobil Sunucu Aç");
    addEntry(ara, "IkinciEkranKapat1", "2.Ekran Kapat");
    addEntry(ara, "YazdirmaUygulamasiniAc1", "Yazdırma Uygulamasını Aç");
    addEntry(ara, "POSBaglantiAyarlari1", "POS Bağlantı Ayarları");
    addEntry(ara, "BolgeveDil1", "Bölge ve Dil");
    addEntry(ara, "Yazicilar1", "Yazıcılar (Denetim Masası)");
    addEntry(ara, "IslemLog1", "İşlem Log");

    QMenu* yar = MainMenu1->addMenu(QStringLiteral("Yardım"));
    yar->setObjectName(QStringLiteral("Yardim1"));
    yar->setToolTipsVisible(true);
    addEntry(yar, "SurumKontrol1", "Sürüm Kontrol", "Yeni Sürüm Kontrol");
    addEntry(yar, "Destek1", "Destek", "Uzakdan destek programını açar");
    addEntry(yar, "EgitimVideolari1", "Eğitim Videoları");
    addEntry(yar, "Hakkinda1", "Hakkında");
    QMenu* rap2 = yar->addMenu(QStringLiteral("Raporlar"));
    rap2->setObjectName(QStringLiteral("Raporlar2"));
    addEntry(rap2, "KarRaporu1", "Kâr Raporu");
    addEntry(rap2, "SatisRaporu1", "Satış Raporu");
    addEntry(rap2, "KasiyerRaporu1", "Kasiyer Raporu");
    addEntry(rap2, "UrunSatisRaporu1", "Ürün Satış Raporu");

    MainMenu1->addAction(addEntry(nullptr, "ZELTOR1", "ZELTOR"));
    QAction* exit = addEntry(nullptr, "k1", "&Çıkış");
    MainMenu1->addAction(exit);

    // The shell's own commands.
    shell::provideCommand("MobilSunucuAc1",
                          [this]() { startAuxiliary("mobil.exe", "Mobil Desteğiniz Bulunmuyor.."); });
    shell::provideCommand("YazdirmaUygulamasiniAc1",
                          [this]() { startAuxiliary("yazdir.exe", "Yazdırma Desteğiniz Bulunmuyor.."); });
    shell::provideCommand("BolgeveDil1", [this]() {
        openControlPanel({"gnome-control-center region", "systemsettings kcm_regionandlang",
                          "lxqt-config-locale", "xfce4-settings-manager"});
    });
    shell::provideCommand("Yazicilar1", [this]() {
        openControlPanel(
            {"system-config-printer", "gnome-control-center printers", "systemsettings kcm_printer_manager"});
    });
    shell::provideCommand("SurumKontrol1", [this]() { SurumKontrol(); });
    shell::provideCommand("Destek1", [this]() { runRemoteSupport(RemoteSupportEntry::Destek); });
    shell::provideCommand("ZELTOR1", [this]() { runRemoteSupport(RemoteSupportEntry::Zeltor); });
    shell::provideCommand("EgitimVideolari1", [this]() { os::processes().shellOpen(trainingVideosUrl()); });
    shell::provideCommand("k1", [this]() {
        Timer1->stop();
        close();
    });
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
        b->setMinimumSize(96, 40);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        row->addWidget(b);
        return b;
    };

    QToolButton* lock = toolButton("Image1", QString());
    lock->setIcon(lockIcon());
    lock->setIconSize(QSize(26, 26));
    lock->setToolButtonStyle(Qt::ToolButtonIconOnly);
    lock->setToolTip(QStringLiteral("Ekran Kilitlemek İçin Tıklayın.."));
    lock->setMinimumSize(40, 40);
    for (auto [name, caption] :
         {std::pair{"btnUrunler", "Ürünler"}, std::pair{"btnPerakende", "Perakende Satış"},
          std::pair{"btnToptan", "Toptan"}, std::pair{"btnFiyatGor", "Fiyat Gör"}}) {
        QToolButton* b = toolButton(name, QString::fromUtf8(caption));
        QAction* a = addEntry(nullptr, name, QString::fromUtf8(caption));
        connect(b, &QToolButton::clicked, a, &QAction::trigger);
        connect(a, &QAction::changed, b, [a, b]() { b->setEnabled(a->isEnabled()); });
    }
    {
        QAction* a = addEntry(nullptr, "Image1", QStringLiteral("Ekran Kilidi"));
        connect(lock, &QToolButton::clicked, a, &QAction::trigger);
        connect(a, &QAction::changed, lock, [a, lock]() { lock->setEnabled(a->isEnabled()); });
    }

    Edit1 = new QLineEdit(Panel1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setText(QStringLiteral("Barkod Okutun"));
    Edit1->setToolTip(QStringLiteral("Barkod Okutun"));
    Edit1->setMinimumWidth(140);
    Edit1->installEventFilter(this);
    row->addWidget(Edit1);

    Label5 = new QLabel(Panel1);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setMinimumWidth(180);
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
    Label11->installEventFilter(this);
    pc->addWidget(Label11);
    row->addWidget(pricePanel);
    addEntry(nullptr, "Label11", QStringLiteral("SQL"));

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
    connect(StatusBar1, &TStatusBar::panelDoubleClicked, this, [this](int i) {
        if (i != 8) return;
        if (!internetAvailable()) {
            ui::dialogs().information(ui::appTitle(), QStringLiteral("İnternet Bağlantınız Yok"));
            return;
        }
        SurumKontrol();
    });
}

void TForm3::defineGates() {
    auto gate = [this](const QString& entry, QStringList rights, bool reportPw, const QString& detail,
                       bool closeRights = false) -> EntrySpec& {
        auto* s = new EntrySpec;
        s->rights = std::move(rights);
        s->reportPassword = reportPw;
        s->detail = detail;
        s->closeRights = closeRights;
        m_gates.insert(entry, s);
        return *s;
    };
    gate("KullaniciTanimi1", {"KULEKRAN"}, false, "KULLANICI TANIMI");
    gate("UrunGrupTanimi1", {"URUNEKRAN"}, false, "ÜRÜN GRUP TANIMI");
    gate("MusteriTanimi1", {"CARIEKRAN"}, false, "MÜŞTERİ TANIMI");
    gate("CariKart1", {"CARIEKRAN"}, false, "CARİ KART");
    gate("HizliUrun1", {"KULEKRAN"}, false, "HIZLI ÜRÜN");
    gate("Gider1", {"KULEKRAN"}, false, "GİDER", true);
    gate("Alislar1", {"KULEKRAN"}, false, "ALIŞ FATURASI", true);
    gate("UrunListesiEksik1", {"URUNEKRANYETKI"}, false, "EKSİK LİSTESİ", true);
    gate("IskontoRaporu1", {"RAPOREKRAN"}, true, "İSKONTO RAPORU", true).hideToolbar = true;
    gate("SatisSilmeRaporu1", {"RAPOREKRAN"}, true, "SATIŞ SİLME RAPORU", true);
    gate("SatisIadeRaporu1", {"RAPOREKRAN"}, true, "SATIŞ İADE RAPORU", true);
    gate("StokRaporu1", {"STOKEKRAN"}, true, "STOK RAPORU", true).hideToolbar = true;
    gate("StokGirisRaporu1", {"STOKEKRAN"}, true, "STOK GİRİŞ RAPORU", true).hideToolbar = true;
    gate("POSDetayRaporu1", {"KASAEKRAN"}, true, "POS SATIŞ RAPORU", true);
    gate("Kasa1", {"KASAEKRAN"}, true, "KULLANICI RAPORU", true);
    gate("KarRaporu1", {"KASAEKRAN", "RAPOREKRAN"}, true, "KÂR RAPORU", true);
    gate("SatisRaporu1", {"KASAEKRAN", "RAPOREKRAN"}, true, "SATIŞ RAPORU", true);
    gate("KasiyerRaporu1", {"RAPOREKRAN"}, true, "KASİYER RAPORU", true);
    gate("UrunSatisRaporu1", {"RAPOREKRAN"}, true, "ÜRÜN SATIŞ RAPORU", true);
    gate("IslemLog1", {"KULEKRAN"}, true, "İŞLEM LOG").table = QStringLiteral("ISLEM_LOG");
    gate("Ayarlar1", {}, false, "AYARLAR");
    gate("POSBaglantiAyarlari1", {}, false, "POS BAĞLANTI AYARLARI").accessCaption =
        QStringLiteral("Kavrun Pass");
    gate("Hakkinda1", {}, false, QString());
    gate("btnUrunler", {"URUNEKRAN"}, false, "ÜRÜNLER", true).topLeft = true;
    {
        EntrySpec& s = gate("btnPerakende", {"PARSATEKRAN"}, false, "PAREKENDE SATIŞ", true);
        s.hideToolbar = true;
        s.createSize = QSize(912, 650);
        s.topLeft = true;
    }
    gate("btnToptan", {"SATISEKRAN"}, false, "TOPTAN SATIŞ", true).topLeft = true;
    {
        EntrySpec& s = gate("btnFiyatGor", {}, false, "FİYAT GÖR");
        s.hideToolbar = true;
        s.maximise = true;
    }
    gate("Image1", {}, false, QString());
    gate("Label11", {}, false, QString()).accessCaption = QStringLiteral("Kavrun SQL Manage");
    // The report-design entries re-read the rights row but test no right.
    for (const char* e :
         {"DizaynBar52", "DizaynUclu", "DizaynRaf1", "DizaynRaf2", "DizaynRaf3", "DizaynRaf4",
          "DizaynRafbrk6", "DizaynRafbrk", "DizaynRafbrkyan", "DizaynFatura", "DizaynFis", "DizaynYuzuk"})
        gate(e, {}, false, QString());
}

void TForm3::refreshEntry(const QString& entry) {
    if (QAction* a = m_actions.value(entry)) a->setEnabled(shell::isProvided(entry));
}

// ---------------------------------------------------------------- start-up

bool TForm3::FormCreate() {
    QApplication::setFont(QFont(QStringLiteral("Arial")), "QMessageBox");
    StatusBar1->setPanelText(8, QStringLiteral("Güncelleme Kontrolü Yapılıyor.."));
    if (!ensureSettingsFile()) return false;
    ayar_oku();
    QCoreApplication::processEvents();
    if (!checkSingleInstance()) return false;
    prepareConnection();
    if (!runLogin()) return false;
    try {
        afterLogin();
    } catch (const ib::Error& e) {
        // Without the shop's row and the user's rights the program can not run.
        ui::showDbError(e, QStringLiteral("Firma bilgileri okunamadı, Program kapatılacak.\n"));
        return false;
    }
    return true;
}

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

QString TForm3::updateServer() const {
    QString s = KvAyarlar::read("BAGLANTI", kUpdateServerKey).trimmed();
    if (s.isEmpty()) s = kDefaultUpdateServer;
    while (s.endsWith('/'))
        s.chop(1);
    return s;
}

QUrl TForm3::exchangeRatesUrl() const {
    const QString s = KvAyarlar::read("BAGLANTI", kRatesKey).trimmed();
    return QUrl(s.isEmpty() ? kDefaultRates : s);
}

QString TForm3::trainingVideosUrl() const {
    const QString s = KvAyarlar::read("BAGLANTI", kVideosKey).trimmed();
    return s.isEmpty() ? kDefaultVideos : s;
}

bool TForm3::checkSingleInstance() {
    if (m_instance->acquire()) return true;
    if (!ui::dialogs().question(QStringLiteral("Uyarı"),
                                QStringLiteral("Program Arka planda çalışmakta.. Kapatmak istiyor musunuz?")))
        return true; // both run; this one does not hold the channel
    // The running copy closes itself the ordinary way; this one ends too.
    m_instance->askOtherToClose();
    return false;
}

void TForm3::prepareConnection() {
    dm1->ib1->close();
    dm1->ib3->close();
    // Reading the process list takes a few milliseconds: done on a thread
    // while the login window is built; the window shows only after it.
    m_endingAuxiliaries = std::async(std::launch::async, [] {
        ::KillTasks({QStringLiteral("mobil.exe"), QStringLiteral("vemtaupd.exe"), QStringLiteral("kvbck.exe")});
    });
    dm1->ib1->setDatabaseName(SUNUCU_IP + ":" + DB_ADRES);
    dm1->setPassword(DB_SIFRE);
}

bool TForm3::runLogin() {
    {
        TForm1 login(this);
        waitForAuxiliariesEnded();
        execLogin(login);
    }
    return giris == QLatin1String("E");
}

void TForm3::waitForAuxiliariesEnded() {
    if (m_endingAuxiliaries.valid()) m_endingAuxiliaries.get();
}

void TForm3::afterLogin() {
    buildEntries();
    StatusBar1->setPanelText(7, QString::number(VersionNumber));
    writeVersionFile();
    loadFirmInfo();
    openRights();
    setWindowTitle(StatusBar1->panelText(5));
    startStartThread();
}

void TForm3::writeVersionFile() {
    QFile f(cwdFile(QStringLiteral("verkv.txt")));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(QByteArray::number(VersionNumber));
}

void TForm3::loadFirmInfo() {
    IBQuery1->close();
    IBQuery1->setSQL(QStringLiteral("select * from FIRMABILGI"));
    IBQuery1->setModifySQL(QStringLiteral(
        "update FIRMABILGI set FIRMAADI = :FIRMAADI, FIRMAYETKILI = :FIRMAYETKILI, FIRMATEL = :FIRMATEL, "
        "FIRMAADRES = :FIRMAADRES, FIRMAIL = :FIRMAIL, FIRMAILCE = :FIRMAILCE, FIRMAYETTEL = :FIRMAYETTEL, "
        "TARIH = :TARIH, SAAT = :SAAT, DEPOIP = :DEPOIP, ISLETMETURU = :ISLETMETURU, YIL = :YIL, "
        "VERSIYON = :VERSIYON, SONYEDEKTARIHI = :SONYEDEKTARIHI, SILSIFRE = :SILSIFRE, "
        "RAPORSIFRE = :RAPORSIFRE, OZELSIFRE = :OZELSIFRE, BOLGE = :BOLGE where FIRMAID = :OLD_FIRMAID"));
    IBQuery1->open();
    StatusBar1->setPanelText(5, IBQuery1->fieldByName("FIRMAADI").asString());
    StatusBar1->setPanelText(6, "IP:" + LocalIPText());
    raporsifre = IBQuery1->fieldByName("RAPORSIFRE").asInteger();
    silmesifre = IBQuery1->fieldByName("SILSIFRE").asInteger();
    ozelsifre = IBQuery1->fieldByName("OZELSIFRE").asInteger();
    surum_yili = IBQuery1->fieldByName("YIL").asInteger();
    if (isServerPc() && !IBQuery1->isEmpty() &&
        IBQuery1->fieldByName("VERSIYON").asInteger() != VersionNumber) {
        IBQuery1->edit();
        IBQuery1->fieldByName("VERSIYON").setAsInteger(VersionNumber);
        IBQuery1->post(); // made durable by the next commit-retaining
    }
    const ib::Field& last = IBQuery1->fieldByName("SONYEDEKTARIHI");
    StatusBar1->setPanelText(9, "Son Yedek: " +
                                    (last.isNull() ? QString() : TrFormat::dateTime(last.asDateTime())));
}

void TForm3::openRights() {
    ibk->close();
    ibk->setSQL(QStringLiteral("select * from KUL where KULAD = :KULAD"));
    ibk->paramByName("KULAD").setAsString(userName());
    ibk->open();
}

void TForm3::reopenRights() {
    if (ibk->sql().isEmpty()) {
        openRights();
        return;
    }
    ibk->close();
    ibk->paramByName("KULAD").setAsString(userName());
    ibk->open();
}

QString TForm3::userName() const {
    return StatusBar1->panelText(1);
}

bool TForm3::isServerPc() const {
    return dm1->ib1->databaseName().left(9).compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0;
}

void TForm3::startStartThread() {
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
    if (!QFile::exists(path) || os::processes().isRunning(exe)) return;
    os::processes().startDetached(path, {}, QDir::currentPath(), hidden);
}

void TForm3::startAuxiliary(const QString& exe, const QString& missingText) {
    const QString path = cwdFile(exe);
    if (!QFile::exists(path)) {
        ui::dialogs().information(ui::appTitle(), missingText);
        return;
    }
    KillTask(exe);
    os::processes().startDetached(path, {}, QDir::currentPath(), true);
}

void TForm3::openControlPanel(const QStringList& candidates) {
    for (const QString& c : candidates) {
        QStringList parts = c.split(' ', Qt::SkipEmptyParts);
        const QString exe = QStandardPaths::findExecutable(parts.takeFirst());
        if (exe.isEmpty()) continue;
        os::processes().startDetached(exe, parts);
        return;
    }
    ui::dialogs().information(ui::appTitle(), QStringLiteral("Bu ayar ekranı bu bilgisayarda bulunmuyor.."));
}

// ---------------------------------------------------------------- entries at work

bool TForm3::rightGranted(const QString& column) {
    if (!ibk->active() || ibk->isEmpty()) return false;
    const ib::Field* f = ibk->findField(column);
    return f && f->asString() == QLatin1String("E");
}

void TForm3::refuse() {
    mesajgoster(kRefusalTitle, kRefusalText);
}

bool TForm3::rightsGranted(const QStringList& columns) {
    for (const QString& col : columns) {
        if (!rightGranted(col)) {
            refuse();
            return false;
        }
    }
    return true;
}

bool TForm3::userHasRights(const QStringList& columns) {
    try {
        reopenRights();
    } catch (const ib::Error& e) {
        ui::showDbError(e);
        return false;
    }
    return rightsGranted(columns);
}

bool TForm3::openEntry(const QString& entry) {
    buildEntries();
    const EntrySpec* spec = m_gates.value(entry);
    if (!spec) {
        auto cmd = shell::providedCommand(entry);
        if (cmd) cmd();
        return bool(cmd);
    }
    auto closeRights = qScopeGuard([this, spec]() {
        if (spec->closeRights) ibk->close();
    });
    try {
        reopenRights();
        if (!rightsGranted(spec->rights)) return false;
        if (spec->reportPassword &&
            PasswordPrompt(QStringLiteral("Yetkili Giriş Ekranı"), QStringLiteral("Şifre Giriniz(E/H)"),
                           QStringLiteral("şifre")) != QString::number(raporsifre)) {
            refuse();
            return false;
        }
        if (!spec->accessCaption.isEmpty() &&
            PasswordPrompt(spec->accessCaption, QStringLiteral("Developer Pass:"), QString()) !=
                QString::number(ozelsifre))
            return false;
        if (auto cmd = shell::providedCommand(entry)) {
            cmd();
            return true;
        }
        shell::Opener opener = shell::providedOpener(entry);
        if (!opener) return false;
        if (spec->hideToolbar) setToolbarVisible(false);
        Context ctx(this, *spec);
        opener(ctx);
        return true;
    } catch (const ib::Error& e) {
        ui::showDbError(e);
        return false;
    }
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
    if (chosen.isValid()) sub->resize(chosen + (sub->size() - screen->size()));
    const QSize area = m_mdi->viewport()->size();
    if (size.isValid()) {
        sub->resize(area.isEmpty() ? size : size.boundedTo(area));
    } else {
        shell::fitInFrame(sub);
    }
    if (!area.isEmpty() && !sub->isMaximized()) {
        QPoint at = sub->pos();
        at.setX(qBound(0, at.x(), area.width() - sub->width()));
        at.setY(qBound(0, at.y(), area.height() - sub->height()));
        sub->move(at);
    }
    return sub;
}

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
    if (m_priceShown) {
        Label11->setText(QStringLiteral("0"));
        Label5->clear();
        m_priceShown = false;
    }
    if (dm1->ib1->databaseName().startsWith(QLatin1String("local"), Qt::CaseInsensitive) &&
        TrFormat::time(os::clock().now().time()) == QLatin1String("12:00")) {
        DeleteFilesByMask(cwdFile(QStringLiteral("db")), QStringLiteral("*.rar"));
    }
}

void TForm3::priceCheck(const QString& barcode) {
    // The product with the code exactly, else the first whose barcodes
    // contain it (the typed '%' and '_' taken literally).
    ib::Query q(dm1->ib1, dm1->ibt1);
    shell::barcodes::findByBarcode(
        q, barcode, false,
        {QStringLiteral(
             "select USONSATFIY, UAD from URUNLER where UBARKOD like cast(:B as varchar(5002)) escape '\\' "
             "or OBRK2 like cast(:B as varchar(5002)) escape '\\'"),
         {{QStringLiteral("B"), ib::containingPattern(barcode)}}});
    if (q.isEmpty()) {
        Label11->setText(QStringLiteral("0₺"));
        Label5->clear();
    } else {
        Label11->setText(TrFormat::floatToStr(q.fieldByName("USONSATFIY").asFloat()) + "₺");
        Label5->setText(q.fieldByName("UAD").asString());
    }
    m_priceShown = true;
    m_priceShownAt = os::clock().now();
    q.close();
    Edit1->clear();
    Edit1->setFocus();
}

bool TForm3::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edit1) {
        switch (event->type()) {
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
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                try {
                    priceCheck(Edit1->text());
                } catch (const ib::Error& e) {
                    ui::showDbError(e);
                }
                return true;
            }
            if (k->key() == Qt::Key_Backspace) break;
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
        openEntry(QStringLiteral("Label11"));
        return true;
    } else if (watched == m_mdi->viewport() && event->type() == QEvent::MouseButtonPress) {
        setToolbarVisible(!Panel1->isVisible());
        Label5->clear();
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm3::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    StatusBar1->setPanelText(2, QStringLiteral("%1x%2").arg(width()).arg(height()));
}

// ---------------------------------------------------------------- rates

void TForm3::loadExchangeRates(std::function<void(bool)> done) {
    if (m_ratesBusy) {
        if (done) done(false);
        return;
    }
    if (!internetAvailable()) {
        ui::dialogs().information(ui::appTitle(), QStringLiteral("İnternet Bağlantınız Yok"));
        if (done) done(false);
        return;
    }
    auto answered = [this, done](const net::Reply& reply) {
        m_ratesBusy = false;
        bool ok = false;
        if (reply.failed) {
            if (!reply.detail.isEmpty())
                programLog().LogWarning(QStringLiteral("Kur bilgisi istenemedi: ") + reply.detail);
            ui::dialogs().error(ui::appTitle(), QStringLiteral("Kur bilgisi okunamadı..\n") + reply.error);
        } else if (auto rates = shell::parseExchangeRates(reply.body)) {
            Label8->setText(rates->dollar);
            Label9->setText(rates->euro);
            ok = true;
        } else {
            ui::dialogs().error(ui::appTitle(), QStringLiteral("Kur bilgisi okunamadı.."));
        }
        emit exchangeRatesLoaded(ok);
        if (done) done(ok);
    };
    const net::Api* n = net::module();
    if (!n) {
        answered({0, true, net::moduleMissingText(), {}, {}});
        return;
    }
    m_ratesBusy = true;
    n->get(exchangeRatesUrl(), shell::userAgent(), 5000, this, answered);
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
    const QUrl url(updateServer() + "/" + QString::number(surum_yili) + "/verkv.txt");
    m_updateThread = shell::startVersionRequest(
        url, this, [this](int version, bool failed) { showUpdateResult(version, failed); });
}

void TForm3::showUpdateResult(int serverVersion, bool failed) {
    if (failed) {
        StatusBar1->setPanelText(8, QStringLiteral("Hata oluştu!"));
    } else if (VersionNumber < serverVersion) {
        StatusBar1->setPanelText(8, QStringLiteral("Güncelleme Yapınız"), Qt::red);
        if (ui::dialogs().question(QStringLiteral("Güncelleme Uyarısı"),
                                   QStringLiteral("Güncelleme Mevcut.. Güncelleme Açılsın mı?")))
            SurumKontrol();
    } else {
        StatusBar1->setPanelText(8, QStringLiteral("Uygulamanız Güncel"), Qt::blue);
    }
    IBQuery1->close();
    emit updateCheckFinished();
}

bool TForm3::downloadVerified(const QString& url, const QString& targetFile) {
    const QString sigFile = targetFile + ".sig";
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
    try {
        dm1->log_yaz(KULLANICI, QStringLiteral("EKRAN GİRİŞ"), QStringLiteral("SÜRÜM KONTROL"), QString(),
                     QString(), QStringLiteral("KUL"));
    } catch (const ib::Error& e) {
        ui::showDbError(e);
        return;
    }
    if (verified) os::processes().startDetached(updater, {}, QDir::currentPath(), true);
}

// ---------------------------------------------------------------- remote support

void TForm3::runRemoteSupport(RemoteSupportEntry entry) {
    ::runRemoteSupport(entry, updateServer());
}

// ---------------------------------------------------------------- closing

void TForm3::endAllInstances() {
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
    m_mdi->closeAllSubWindows();
    try {
        if (giris == QLatin1String("E"))
            dm1->log_yaz(userName(), QStringLiteral("LOGOUT"), QStringLiteral("ÇIKIŞ YAPILDI"), QString(),
                         QString(), QStringLiteral("KUL"));
    } catch (const ib::Error& e) {
        ui::logDbError(e); // the program ends all the same
    }
    dm1->ib1->close();
    dm1->ib3->close();
}

void TForm3::closeEvent(QCloseEvent* event) {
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
