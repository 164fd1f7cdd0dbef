/*
 * The retail till screen: it builds its header and line datasets, its widgets and grids, then
 * carries a sale from opening or reusing an empty header, through barcode and name entry of lines,
 * to the keys and buttons that pay, return or discount. The header dataset's open and scroll
 * events reload the line dataset, and the line dataset's open decides whether the sale area
 * (Panel7) takes input, from SATAK and from whether this till holds the sale. m_quiet counts
 * nested header operations whose opening or scrolling must not reload the lines. An
 * application-wide key filter sends F-keys and Ctrl+L/Ctrl+G to the form before any control sees
 * them, while the form's own event filter colours, empties and redirects input among the entry
 * boxes and grids. Construction order matters: datasets first, then widgets bound to them, then
 * handlers, and FormCreate last.
 */
#include "sales/retail_till.h"

#include "common/db_error.h"
#include "common/inifile.h"
#include "common/kvayarlar.h"
#include "common/prompts.h"
#include "common/step_runner.h"
#include "common/trformat.h"
#include "fiscal/inpos_library.h"
#include "fiscal/tinposgmp.h"
#include "platform/data/data_grid.h"
#include "platform/data/dataset_model.h"
#include "platform/data/db_edits.h"
#include "platform/data/kept_datasets.h"
#include "platform/ib/ib.h"
#include "platform/os/seams.h"
#include "platform/ui/dialogs.h"
#include "sales/price_check.h"
#include "sales/product_finder.h"
#include "sales/quick_buttons.h"
#include "sales/receipt_lines.h"
#include "sales/sale_completion.h"
#include "sales/sale_hold.h"
#include "sales/sale_queries.h"
#include "sales/screen_lock.h"
#include "sales/till_dialogs.h"
#include "sales/till_entry_steps.h"
#include "sales/till_returns.h"
#include "sales/till_steps.h"
#include "sales/type_ahead.h"
#include "shell/log/tlog.h"
#include "shell/main_session.h"
#include "shell/mainform.h"
#include "shell/screens.h"
#include "shell/shop_data.h"
#include "shell/waitform/waitform.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QWindow>

#include <cmath>
#include <limits>

// Set in the constructor. The destructor and FormClose clear it only while it still points at this
// instance; registerRetailTill hands it to singleScreen as the holder of the one open till.
TForm12* Form12 = nullptr;

namespace {

// Caption of every dialog and balloon this screen shows.
const QString kBaslik = QStringLiteral("Kavrun");
// barkodAra warns with the sound when the last priced hit's name contains this text.
const QString kTanimsiz = sales::unknownProductName();
// Used when the GENEL/UYARI_SESI setting is missing or blank (uyariSesi).
const QString kVarsayilanSes = QStringLiteral("C:\\windows\\media\\tada.wav");

// Unpacks a value with red in the low byte, green in the next and blue in the third; the top byte
// is ignored. For example 0xC0DCC0 gives red 0xC0, green 0xDC, blue 0xC0.
QColor renk(quint32 bgr) { return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF)); }

const QColor kOdakRengi(0, 255, 0);          // lime
const QColor kBosRenk = renk(15397616);      // light grey of the entry boxes
const QColor kTekSatir = renk(0xC0DCC0);     // money green
const QColor kCiftSatir = renk(0xE5E5E5);
// Selection background of the header list (DBGrid1).
const QColor kSeciliSatir = renk(14864434);

// The entry boxes' text and hint ("Barkod Okutun", "Ürün Adı") are dark on
// both their backgrounds, the lime of the focused box and the light grey.
const QColor kKutuYazisi(0x10, 0x10, 0x10);
const QColor kKutuIpucu(0x3C, 0x3C, 0x3C);

// Changes only this box's own palette. The background takes the given colour while text and hint
// keep the dark colours above, so the switch between lime and grey never leaves light text.
// eventFilter calls it on focus in and focus out.
void kutuRengi(QLineEdit* e, const QColor& c) {
    QPalette p = e->palette();
    p.setColor(QPalette::Base, c);
    p.setColor(QPalette::Text, kKutuYazisi);
    p.setColor(QPalette::PlaceholderText, kKutuIpucu);
    e->setPalette(p);
}

// Sends the application's F-keys (F1 the customer picker to F12 cash) to the
// till before any of its controls (a grid editor included) sees them.
class TillKeyFilter : public QObject {
public:
    // Parented to the form, so it is deleted with it. Installed on qApp, it sees events of every
    // widget, which is why eventFilter first limits itself to the form and its descendants.
    explicit TillKeyFilter(TForm12* form) : QObject(form), form_(form) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only key presses are looked at; releases and every other event pass through untouched.
        if (event->type() != QEvent::KeyPress) return false;
        auto* w = qobject_cast<QWidget*>(watched);
        // Keys aimed at widgets outside the till, such as another screen or a separate dialog, are
        // left alone.
        if (!w || (w != form_ && !form_->isAncestorOf(w))) return false;
        auto* ke = static_cast<QKeyEvent*>(event);
        // The screen lock and the price check of the main window's toolbar,
        // which stays hidden while the till is open.
        if ((ke->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier &&
            (ke->key() == Qt::Key_L || ke->key() == Qt::Key_G)) {
            // A held Ctrl+L or Ctrl+G repeats; the repeats are swallowed, so the lock or price
            // check opens once.
            if (ke->isAutoRepeat()) return true;
            if (ke->key() == Qt::Key_L)
                form_->ekranKilitle();
            else
                form_->fiyatGor();
            return true;
        }
        // The change of the sale just paid goes at the cashier's next key
        // (not at a key typed during the payment and handed on after it).
        if (form_->paraUstuTutuluyor() && !ke->isAutoRepeat() && !form_->typeAhead()->replaying())
            form_->paraUstunuBirak();
        // Keys outside F1..F12 go on to their target unchanged.
        if (ke->key() < Qt::Key_F1 || ke->key() > Qt::Key_F12) return false;
        // F-keys with Ctrl, Alt or Shift are left to others. A plain one goes to FormKeyDown,
        // whose false answer lets the key continue, as for F1 when the sale is not open.
        if (ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier)) return false;
        return form_->FormKeyDown(ke->key());
    }

private:
    TForm12* form_;
};

// Buttons never take the focus, so a click leaves the focus in the barcode box and the next scan
// still lands there.
QPushButton* dugme(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QLineEdit* kutu(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

} // namespace

// The till's log folder, a "log" directory beside the executable, held in an assignable static
// function rather than a constant.
std::function<QString()> TForm12::logKlasoru = [] {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("log"));
};

// ====================================================================== construction

TForm12::TForm12(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Form12"));
    setWindowTitle(QStringLiteral("Parekende Satış"));
    setAttribute(Qt::WA_DeleteOnClose, true);
    // Set before any dataset or widget is built.
    Form12 = this;
    // Datasets come before widgets because the models and labels bind to ib1 and ib2. Handlers
    // come after both, and FormCreate comes last because it opens the header list and so fires
    // those handlers.
    buildDataSets();
    buildWidgets();
    wireHandlers();
    qApp->installEventFilter(new TillKeyFilter(this));
    // Installed after the key filter, so it sees every key first (a payment
    // key typed during a payment is kept too).
    m_typeAhead = new sales::TypeAhead(this, [this]() -> QWidget* {
        // The type-ahead's target is the barcode box, but only while the lines are open and both
        // the sale area and the box are enabled; otherwise it has no target.
        return ib2->active() && Panel7->isEnabled() && Edit3->isEnabled() ? Edit3 : nullptr;
    });
    // Text typed during a payment that was not handed on is reported with the warning sound and a
    // balloon that quotes it, so the cashier scans it again.
    m_typeAhead->dropped = [this](const QString& text) {
        uyariSesiCal();
        ui::dialogs().balloon(kBaslik, QStringLiteral("Ödeme sırasında yazılanlar satışa eklenmedi; "
                                                      "tekrar okutun: ") +
                                           text);
    };
    // The sale shown, kept over tries that fail (the datasets stay open until one works).
    shell::onAboutToReconnect(this, [this] {
        // Only the header id is kept. baglantiYenilendi takes it with std::exchange, so a later
        // reconnect with no recorded id opens a new sale instead.
        if (ib1->active() && !ib1->isEmpty()) m_yenidenAcilacak = ib1->fieldByName("SATID").asLargeInt();
    });
    // After a reconnect, the recorded sale is opened again, or a new one if none was recorded.
    shell::onReconnected(this, [this] { baglantiYenilendi(); });
    FormCreate();
}

TForm12::~TForm12() {
    // The datasets close before the widgets they drive go away.
    ++m_quiet;
    if (ib1) ib1->close();
    if (ib2) ib2->close();
    if (FInposGMP) {
        // A failure closing the device is only logged, so the destructor goes on with the rest of
        // its cleanup.
        try {
            if (FInposGMP->Connected()) FInposGMP->Close();
        } catch (const std::exception& e) {
            qDebug().noquote() << QStringLiteral("POS Kapatma Hatası: ") + QString::fromUtf8(e.what());
        }
        // The device object was created without a parent in FormCreate, so it is deleted here by
        // hand.
        delete FInposGMP;
        FInposGMP = nullptr;
    }
    try {
        // its open sale is free for other tills
        const kv::Session s = shell::currentSession();
        if (s.db && s.db->connected()) sales::releaseSales(s.db, s.tr);
    } catch (const ib::Error& e) {
        ui::logDbError(e); // the connection's end frees them all the same
    }
    // Cleared only if it still points here, so a newer till stays registered.
    if (Form12 == this) Form12 = nullptr;
}

void TForm12::buildDataSets() {
    const kv::Session s = shell::currentSession();
    // Each query shares the session's database and transaction and is a child of the form, so it
    // is deleted with it.
    auto sorgu = [this, &s](const char* name) {
        auto* q = new ib::Query(s.db, s.tr, this);
        q->setObjectName(QString::fromLatin1(name));
        data::leaveToScreen(*q); // the till opens its sale again itself (baglantiYenilendi)
        return q;
    };
    ib1 = sorgu("ib1");
    sales::bindSaleHeader(*ib1);
    ib2 = sorgu("ib2");
    sales::bindSaleLines(*ib2, true);
    ib2->setRefreshSQL(sales::saleLineRefresh());
    // The lines of the shown sale: prepared once, run on every reload.
    ib2->setSQL(sales::saleLines(0).sql);
    ib4 = sorgu("ib4");
    ibc = sorgu("ibc");
    ibh = sorgu("ibh");
    ibgun = sorgu("ibgun");
    // ibgun gets its SQL once, here.
    ibgun->setSQL(sales::dayHeaderCount());
    ib22 = sorgu("ib22");
    ibsorgu = sorgu("ibsorgu");
    // The statement is not a QObject child; the destroyed connection deletes it when the form goes
    // away.
    IBSQL1 = new ib::Statement(s.db, s.tr);
    connect(this, &QObject::destroyed, [s = IBSQL1] { delete s; });
}

void TForm12::buildWidgets() {
    using data::Column;
    // Panel6 is placed by geometry, not by a layout; resizeEvent keeps its height equal to the
    // form's.
    resize(912, 650);
    auto* left = Panel6 = new QWidget(this);
    left->setObjectName(QStringLiteral("Panel6"));
    left->setGeometry(0, 0, 906, 650);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(3, 3, 3, 3);
    leftLayout->setSpacing(3);

    // ---- upper part: lists on the left, total and amounts on the right
    auto* top = new QHBoxLayout;
    leftLayout->addLayout(top);
    Panel1 = new QWidget(left);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* p1 = new QVBoxLayout(Panel1);
    p1->setContentsMargins(0, 0, 0, 0);
    p1->setSpacing(2);
    auto* row1 = new QHBoxLayout;
    auto* row2 = new QHBoxLayout;
    p1->addLayout(row1);
    p1->addLayout(row2);
    mc1 = new QDateEdit(Panel1);
    mc1->setObjectName(QStringLiteral("mc1"));
    mc1->setCalendarPopup(true);
    mc1->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    // The captions name F-keys that FormKeyDown handles.
    SpeedButton2 = dugme(Panel1, "SpeedButton2", QStringLiteral("Yeni - F2"));
    SpeedButton3 = dugme(Panel1, "SpeedButton3", QStringLiteral("Kaydet - F4"));
    SpeedButton5 = dugme(Panel1, "SpeedButton5", QStringLiteral("Fiş - F3"));
    SpeedButton4 = dugme(Panel1, "SpeedButton4", QStringLiteral("Bugün"));
    SpeedButton6 = dugme(Panel1, "SpeedButton6", QStringLiteral("Bekleyen"));
    SpeedButton8 = dugme(Panel1, "SpeedButton8", QStringLiteral("Değ.Fişi"));
    btnKilitle = dugme(Panel1, "btnKilitle", QStringLiteral("Kilitle (Ctrl+L)"));
    btnKilitle->setToolTip(QStringLiteral("Ekran Kilitlemek İçin Tıklayın.."));
    btnFiyatGor = dugme(Panel1, "btnFiyatGor", QStringLiteral("Fiyat Gör (Ctrl+G)"));
    btnFiyatGor->setToolTip(QStringLiteral("Ürün fiyatını göster"));
    Label1 = new QLabel(QStringLiteral("Sat.No:"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit6 = kutu(Panel1, "Edit6");
    Edit6->setFixedWidth(80);
    DBComboBox1 = new data::DBComboBox(Panel1);
    DBComboBox1->setObjectName(QStringLiteral("DBComboBox1"));
    // The two SATAK values. satak() returning "A" enables F1 and F8, and "K" keeps the sale area
    // closed; input is upper-cased.
    DBComboBox1->addItems({QStringLiteral("A"), QStringLiteral("K")});
    DBComboBox1->setCharCase(data::DBEdit::CharCase::Upper);
    DBComboBox1->setFixedWidth(50);
    // What the cashier scans must never land in these: they take the focus
    // only when clicked, so the focus chain cannot drop a scan into them.
    for (QWidget* w : std::initializer_list<QWidget*>{mc1, Edit6, DBComboBox1})
        w->setFocusPolicy(Qt::ClickFocus);
    row1->addWidget(mc1);
    row1->addWidget(SpeedButton2);
    row1->addWidget(SpeedButton3);
    row1->addWidget(SpeedButton5);
    row1->addStretch(1);
    row1->addWidget(btnKilitle);
    row1->addWidget(btnFiyatGor);
    row2->addWidget(SpeedButton4);
    row2->addWidget(SpeedButton6);
    row2->addWidget(SpeedButton8);
    row2->addWidget(Label1);
    row2->addWidget(Edit6);
    row2->addWidget(DBComboBox1);
    DBGrid1 = new data::DataGrid(Panel1);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setFixedHeight(130);
    p1->addWidget(DBGrid1);
    // The lists take three parts of the top row's width and the totals panel two.
    top->addWidget(Panel1, 3);

    Panel2 = new QWidget(left);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setAutoFillBackground(true);
    {
        QPalette p = Panel2->palette();
        p.setColor(QPalette::Window, Qt::white);
        Panel2->setPalette(p);
    }
    auto* p2 = new QGridLayout(Panel2);
    p2->setContentsMargins(6, 4, 6, 4);
    Label2 = new QLabel(QStringLiteral("Toplam:"), Panel2);
    Label2->setObjectName(QStringLiteral("Label2"));
    QFont f = Label2->font();
    f.setPointSize(16);
    f.setBold(true);
    Label2->setFont(f);
    cxDBLabel1 = new data::DBText(Panel2);
    cxDBLabel1->setObjectName(QStringLiteral("cxDBLabel1"));
    cxDBLabel1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont big = cxDBLabel1->font();
    big.setPointSize(30);
    big.setBold(true);
    cxDBLabel1->setFont(big);
    // Calls pos_baglan to connect to the fiscal device again.
    SpeedButton9 = dugme(Panel2, "SpeedButton9", QStringLiteral("InPOS Bağlan"));
    auto* Label4 = new QLabel(QStringLiteral("Verilen:"), Panel2);
    Label4->setObjectName(QStringLiteral("Label4"));
    cxDBLabel2 = new data::DBText(Panel2);
    cxDBLabel2->setObjectName(QStringLiteral("cxDBLabel2"));
    cxDBLabel2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* Label5 = new QLabel(QStringLiteral("Para Üstü:"), Panel2);
    Label5->setObjectName(QStringLiteral("Label5"));
    cxDBLabel3 = new data::DBText(Panel2);
    cxDBLabel3->setObjectName(QStringLiteral("cxDBLabel3"));
    cxDBLabel3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont mid = cxDBLabel2->font();
    mid.setPointSize(14);
    mid.setBold(true);
    // The given amount, the change and their captions share the middle font.
    for (QLabel* l : {static_cast<QLabel*>(cxDBLabel2), static_cast<QLabel*>(cxDBLabel3), Label4, Label5})
        l->setFont(mid);
    // Starts with the closed caption; hizliMenuDugmesiniGuncelle rewrites it from Panel3's
    // position.
    SpeedButton1 = dugme(Panel2, "SpeedButton1", hizliMenuYazisi(false));
    SpeedButton1->setToolTip(QStringLiteral("Hızlı Ürün Menüsünü Aç / Kapat"));
    // Its state is passed as the merge flag when a scanned product is added (barkodEkle).
    cb1 = new QCheckBox(QStringLiteral("Ürün Birleştir"), Panel2);
    cb1->setObjectName(QStringLiteral("cb1"));
    cb1->setFocusPolicy(Qt::NoFocus);
    SpeedButton7 = dugme(Panel2, "SpeedButton7", QStringLiteral("Para Üstü (F8)"));
    p2->addWidget(Label2, 0, 0);
    p2->addWidget(cxDBLabel1, 0, 1, 1, 2);
    p2->addWidget(SpeedButton9, 1, 0);
    p2->addWidget(Label4, 1, 1);
    p2->addWidget(cxDBLabel2, 1, 2);
    p2->addWidget(SpeedButton1, 2, 0);
    p2->addWidget(Label5, 2, 1);
    p2->addWidget(cxDBLabel3, 2, 2);
    p2->addWidget(cb1, 3, 0, 1, 2);
    p2->addWidget(SpeedButton7, 3, 2);
    // Whether the sales of this till are registered on the fiscal device.
    PosDurumu = new QLabel(Panel2);
    PosDurumu->setObjectName(QStringLiteral("PosDurumu"));
    PosDurumu->setAlignment(Qt::AlignCenter);
    PosDurumu->setWordWrap(true);
    PosDurumu->setAutoFillBackground(true);
    {
        QFont pf = PosDurumu->font();
        pf.setBold(true);
        pf.setPointSize(11);
        PosDurumu->setFont(pf);
    }
    // Starts hidden and spans all three columns of the totals grid.
    PosDurumu->hide();
    p2->addWidget(PosDurumu, 4, 0, 1, 3);
    top->addWidget(Panel2, 2);

    // ---- sale area
    Panel7 = new QWidget(left);
    Panel7->setObjectName(QStringLiteral("Panel7"));
    auto* p7 = new QVBoxLayout(Panel7);
    p7->setContentsMargins(0, 0, 0, 0);
    p7->setSpacing(3);
    // Panel7 takes the stretch, so the line grid grows with the window.
    leftLayout->addWidget(Panel7, 1);
    Panel4 = new QWidget(Panel7);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    auto* p4 = new QHBoxLayout(Panel4);
    p4->setContentsMargins(0, 0, 0, 0);
    Edit3 = kutu(Panel4, "Edit3");
    Edit3->setPlaceholderText(QStringLiteral("Barkod Okutun"));
    Edit3->setMaxLength(20); // UBARKOD's length: a longer code can match no product
    Edit4 = kutu(Panel4, "Edit4");
    Edit4->setPlaceholderText(QStringLiteral("Ürün Adı"));
    Edit4->setToolTip(QStringLiteral("Ürün Adı girip ENTER a basın"));
    cxButton11 = dugme(Panel4, "cxButton11", QStringLiteral("Adet (F7)"));
    Edit5 = kutu(Panel4, "Edit5");
    Edit5->setPlaceholderText(QStringLiteral("Ürün Çıkar"));
    Edit5->setToolTip(QStringLiteral("Listeden Çıkarılan Ürünün Barkodunu Okutun"));
    // The removal box takes the same 20-character limit as the barcode box.
    Edit5->setMaxLength(20);
    cxButton12 = dugme(Panel4, "cxButton12", QStringLiteral("Sil - F5"));
    cxButton13 = dugme(Panel4, "cxButton13", QStringLiteral("Temizle"));
    QFont entry = Edit3->font();
    entry.setPointSize(14);
    for (QLineEdit* e : {Edit3, Edit4, Edit5}) {
        e->setFont(entry);
        // All entry boxes start light grey; eventFilter makes the focused one lime.
        kutuRengi(e, kBosRenk);
    }
    kutuRengi(Edit6, kBosRenk);
    p4->addWidget(Edit3, 3);
    p4->addWidget(Edit4, 3);
    p4->addWidget(cxButton11);
    p4->addWidget(Edit5, 2);
    p4->addWidget(cxButton12);
    p4->addWidget(cxButton13);
    p7->addWidget(Panel4);

    cxGrid1 = new QWidget(Panel7);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    auto* g = new QVBoxLayout(cxGrid1);
    g->setContentsMargins(0, 0, 0, 0);
    cxGrid1DBTableView1 = new data::DataGrid(cxGrid1);
    cxGrid1DBTableView1->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    g->addWidget(cxGrid1DBTableView1);
    p7->addWidget(cxGrid1, 1);

    Panel5 = new QWidget(Panel7);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    auto* p5 = new QHBoxLayout(Panel5);
    p5->setContentsMargins(0, 0, 0, 0);
    cxButton2 = dugme(Panel5, "cxButton2", QStringLiteral("İade Nak."));
    cxButton2->setToolTip(QStringLiteral("PEŞİN"));
    cxButton4 = dugme(Panel5, "cxButton4", QStringLiteral("İade Pos"));
    cxButton4->setToolTip(QStringLiteral("POS"));
    cxButton10 = dugme(Panel5, "cxButton10", QStringLiteral("İndirim"));
    cxButton7 = dugme(Panel5, "cxButton7", QStringLiteral("İade Düş"));
    cxButton3 = dugme(Panel5, "cxButton3", QStringLiteral("Fatura"));
    cxButton5 = dugme(Panel5, "cxButton5", QStringLiteral("Böl"));
    cxButton6 = dugme(Panel5, "cxButton6", QStringLiteral("Kart (F11)"));
    cxButton8 = dugme(Panel5, "cxButton8", QStringLiteral("F6"));
    cxButton1 = dugme(Panel5, "cxButton1", QStringLiteral("Nakit (F12)"));
    cxButton9 = dugme(Panel5, "cxButton9", QStringLiteral("F9"));
    for (QPushButton* b : {cxButton6, cxButton8, cxButton1, cxButton9}) b->setMinimumHeight(40);
    p5->addWidget(cxButton2);
    p5->addWidget(cxButton4);
    p5->addStretch(1);
    for (QPushButton* b : {cxButton10, cxButton7, cxButton3, cxButton5, cxButton6, cxButton8, cxButton1, cxButton9})
        p5->addWidget(b);
    p7->addWidget(Panel5);

    // ---- hidden carriers and command buttons
    Edit1 = kutu(left, "Edit1");
    Edit2 = kutu(left, "Edit2");
    Edit7 = kutu(left, "Edit7");
    Edit8 = kutu(left, "Edit8");
    Button1 = dugme(left, "Button1", QStringLiteral("Button1"));
    Button2 = dugme(left, "Button2", QStringLiteral("Satış (F10)"));
    Button3 = dugme(left, "Button3", QStringLiteral("Button3"));
    Button5 = dugme(left, "Button5", QStringLiteral("Hızlı Güncelle"));
    Button6 = dugme(left, "Button6", QStringLiteral("Button6"));
    for (QWidget* w : std::initializer_list<QWidget*>{Edit1, Edit2, Edit7, Edit8, Button1, Button2, Button3,
                                                      Button5, Button6})
        w->hide();

    // ---- quick-product panel, out of view until the toggle shows it
    Panel3 = new QWidget(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    // Parked off screen at x = -2000. hizliMenuDugmesiniGuncelle counts the panel as open only
    // when its x lies inside the form's width.
    Panel3->setGeometry(-2000, 0, 400, 650);

    // ---- grids
    DataSource1 = new data::DataSetModel(ib1, this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    {
        Column no = Column::of("SATFATNO", QStringLiteral("Fat.No"), 60);
        Column tar = Column::of("SATTARIHI", QStringLiteral("Sat.Tar."), 80, QStringLiteral("dd.mm.yyyy"));
        Column mus = Column::of("SATFIRMAADI", QStringLiteral("Müşteri-Saat"), 210);
        Column top = Column::of("SATGENELTOP", QStringLiteral("Fat.Top."), 80, QStringLiteral("#,##0.00"));
        Column tip = Column::of("SATTIPI", QStringLiteral("S.Tipi"), 60);
        Column ak = Column::of("SATAK", QStringLiteral("D"), 25);
        QList<Column> cols{no, tar, mus, top, tip, ak};
        // Every column of the header list is read-only; the list only selects a sale.
        for (Column& c : cols) c.readOnly = true;
        DataSource1->setColumns(cols);
    }
    DBGrid1->setModel(DataSource1);
    DBGrid1->setReadOnly(true);
    DBGrid1->setSelectionColors(kSeciliSatir, Qt::black);
    // Stripes follow the record number of the displayed row. Row 0 is record 1, which is odd and
    // gets kTekSatir; row 1 is record 2 and gets kCiftSatir.
    DBGrid1->setRowStyler([](const data::DataGrid& grid, int row) -> std::optional<data::DataGrid::RowStyle> {
        data::DataGrid::RowStyle s;
        const int recNo = grid.viewRow(row) + 1;
        s.background = recNo % 2 ? kTekSatir : kCiftSatir;
        return s;
    });

    DataSource2 = new data::DataSetModel(ib2, this);
    DataSource2->setObjectName(QStringLiteral("DataSource2"));
    {
        Column no = Column::rowNumber(QStringLiteral("No"), 40);
        Column ad = Column::of("SFATURUNAD", QStringLiteral("Ürün Adı"), 500);
        ad.readOnly = true;
        // Quantity is the one line column anyone may edit; the price is editable only with the
        // right that yetkileriUygula reads.
        Column adet = Column::of("SFATMIKTAR", QStringLiteral("Adet"), 70);
        Column fiy = Column::of("SFATTUTAR", QStringLiteral("Ad.Fiy."), 100, QStringLiteral("#,##0.00"));
        fiy.readOnly = true; // editable with the price right (yetkileriUygula)
        Column birim = Column::of("SFATBIRIM", QStringLiteral("Birim"), 70);
        birim.readOnly = true;
        Column top = Column::of("SFATTOPLAM", QStringLiteral("Toplam"), 110, QStringLiteral("#,##0.00"));
        top.readOnly = true;
        DataSource2->setColumns({no, ad, adet, fiy, birim, top});
    }
    cxGrid1DBTableView1->setModel(DataSource2);
    // Header clicks do not sort, and columns cannot be moved, so the line order stays as the
    // dataset gives it.
    cxGrid1DBTableView1->setSortOnHeaderClick(false);
    cxGrid1DBTableView1->horizontalHeader()->setSectionsMovable(false);
    QFont lines = cxGrid1DBTableView1->font();
    lines.setPointSize(12);
    cxGrid1DBTableView1->setFont(lines);
    cxGrid1DBTableView1->setRowStyler(
        [this](const data::DataGrid& grid, int row) -> std::optional<data::DataGrid::RowStyle> {
            const QVariant price = grid.value(row, QStringLiteral("SFATTUTAR"));
            // Returning no style keeps the default look. A price counts only when it is valid, not
            // null and not zero, so 0.00 or NULL paints the row red.
            if (price.isValid() && !price.isNull() && price.toDouble() != 0) return std::nullopt;
            // A line still without its price: red, with the warning sound, at
            // most once a second however often the grid repaints.
            const qint64 now = os::clock().monotonicMs();
            // A negative m_lastSoundMs means the sound has not played yet. With repaints at 0, 300
            // and 1200 ms, the sound plays at 0 and at 1200.
            if (m_lastSoundMs < 0 || now - m_lastSoundMs >= 1000) {
                m_lastSoundMs = now;
                uyariSesiCal();
            }
            data::DataGrid::RowStyle s;
            s.background = Qt::red;
            s.foreground = Qt::white;
            s.evenWhenSelected = true;
            return s;
        },
        {QStringLiteral("SFATTUTAR")});

    // The three amount labels follow ib1's current header until paraUstunuTut unbinds the given
    // and change labels.
    cxDBLabel1->bind(ib1, QStringLiteral("SATGENELTOP"));
    cxDBLabel1->setDisplayFormat(QStringLiteral("#,##0.00"));
    cxDBLabel2->bind(ib1, QStringLiteral("SATVERILEN"));
    cxDBLabel2->setDisplayFormat(QStringLiteral("#,##0.00"));
    cxDBLabel3->bind(ib1, QStringLiteral("SATPARAUSTU"));
    cxDBLabel3->setDisplayFormat(QStringLiteral("#,##0.00"));
    DBComboBox1->bind(ib1, QStringLiteral("SATAK"));

    // The sale area starts disabled; ib2AfterOpen, kaydet and yeniSatis enable it.
    Panel7->setEnabled(false);
    // This form's eventFilter watches the entry boxes, both grids and the clickable total area.
    for (QObject* o :
         std::initializer_list<QObject*>{Edit3, Edit4, Edit5, Edit6, DBGrid1, cxGrid1DBTableView1, cxDBLabel1,
                                         Label2, Panel2, Panel4, Panel7})
        o->installEventFilter(this);
}

void TForm12::wireHandlers() {
    // Header list and lines.
    ib1->AfterOpen = [this](ib::Query&) { ib1AfterOpen(); };
    ib1->AfterScroll = [this](ib::Query&) { ib1AfterScroll(); };
    ib1->AfterClose = [this](ib::Query&) { ib2->close(); };
    ib2->AfterOpen = [this](ib::Query&) { ib2AfterOpen(); };
    ib2->AfterClose = [this](ib::Query&) {
        // During a reload (m_satirYenileniyor) the sale area keeps its state; any other close of
        // the lines disables it.
        if (!m_satirYenileniyor) Panel7->setEnabled(false);
        ib4->close();
    };
    // A header post commits; a line's post stores the header total with it (till_steps.h).
    sales::TillSaleEvents events;
    events.user = [this] { return kullanici(); };
    events.quantityReset = [this] { Edit3->setFocus(); };
    events.lineStored = [this] {
        if (satisAlaniAcik()) Edit3->setFocus();
    };
    // The lines as the database keeps them, once the post's event is over.
    events.changeUndone = [this] { QMetaObject::invokeMethod(this, [this] { satirlariYukle(); }, Qt::QueuedConnection); };
    sales::bindTillSale({*ib1, *ib2}, std::move(events));

    auto on = [this](QPushButton* b, auto fn) { connect(b, &QPushButton::clicked, this, fn); };
    on(SpeedButton2, [this] { yeniSatis(); });
    on(SpeedButton3, [this] { kaydet(); });
    on(SpeedButton4, [this] { listeBugun(); });
    on(SpeedButton6, [this] { listeBekleyen(); });
    on(SpeedButton5, [this] { SpeedButton5Click(); });
    on(SpeedButton8, [this] { SpeedButton8Click(); });
    on(SpeedButton9, [this] { pos_baglan(); });
    on(SpeedButton1, [this] { SpeedButton1Click(); });
    on(btnKilitle, [this] { ekranKilitle(); });
    on(btnFiyatGor, [this] { fiyatGor(); });
    on(SpeedButton7, [this] { paraUstu(); });
    on(Button1, [this] { satirlariYukle(); });
    on(Button2, [this] { Button2Click(); });
    // Adds the barcode box's text; Enter in Edit3 clicks this hidden button.
    on(Button3, [this] { barkodEkle(Edit3->text()); });
    on(Button5, [this] { Button5Click(); });
    on(Button6, [this] { Button6Click(); });
    on(cxButton11, [this] { adetF7(); });
    on(cxButton12, [this] { satirSil(); });
    on(cxButton13, [this] { temizle(); });
    on(cxButton1, [this] { nakitOde(); });
    on(cxButton9, [this] { nakitFisli(); });
    on(cxButton6, [this] { kartOde(); });
    on(cxButton8, [this] { kartFisli(); });
    on(cxButton5, [this] { odemeBol(); });
    on(cxButton3, [this] { faturaOde(); });
    // The tooltip ("PEŞİN" or "POS") is passed to iadeYap as the kind of return.
    on(cxButton2, [this] { iadeYap(cxButton2->toolTip()); });
    on(cxButton4, [this] { iadeYap(cxButton4->toolTip()); });
    on(cxButton10, [this] { indirimYap(); });
    on(cxButton7, [this] { iadeDus(); });
    // After the merge box is toggled, the barcode box is emptied and gets the focus back.
    connect(cb1, &QCheckBox::clicked, this, [this] { barkodKutusunaOdaklan(); });
    connect(mc1, &QDateEdit::dateChanged, this, [this](const QDate& d) { listeTarih(d); });

    // Clicking a header reloads its lines; only an open ("A") sale sends the focus to the barcode
    // box.
    connect(DBGrid1, &data::DataGrid::cellClicked, this, [this](int, int, const QString&) {
        satirlariYukle();
        if (satak() == QLatin1String("A")) barkodKutusunaOdaklan();
    });
    connect(DBGrid1, &data::DataGrid::cellDoubleClicked, this, [this](int row, int, const QString&) {
        // A double click copies the sale's invoice number.
        os::clipboard().setText(DBGrid1->value(row, QStringLiteral("SATFATNO")).toString());
    });

    connect(cxGrid1DBTableView1, &data::DataGrid::cellClicked, this,
            [this](int, int, const QString& field) {
                // Clicks on the empty area, the name or the unit send the focus back to the
                // barcode box; quantity and price cells keep it for editing.
                if (field.isEmpty() || field == QLatin1String("SFATURUNAD") || field == QLatin1String("SFATBIRIM"))
                    barkodKutusunaOdaklan();
            });
    connect(cxGrid1DBTableView1, &data::DataGrid::focusedColumnChanged, this,
            [this](int, const QString& field) {
                // Tabbing into the unit column moves to the next line and back to its first
                // column, so keyboard editing walks down the lines. This happens only in Browse
                // state and while recNo is below recordCount, that is, not on the last line.
                if (field != QLatin1String("SFATBIRIM") || !ib2->active()) return;
                if (ib2->state() != ib::DataSetState::Browse || ib2->recNo() >= ib2->recordCount()) return;
                ib2->next();
                cxGrid1DBTableView1->focusColumn(0);
            });
    connect(cxGrid1DBTableView1, &data::DataGrid::cellDoubleClicked, this,
            [this](int row, int, const QString& field) {
                // A double click copies the line's barcode before the clicked field goes to
                // satirCiftTiklandi.
                os::clipboard().setText(cxGrid1DBTableView1->value(row, QStringLiteral("SFATURUNBARKOD")).toString());
                satirCiftTiklandi(field);
            });
    connect(cxGrid1DBTableView1, &data::DataGrid::editValueChanged, this,
            [this](int, int, const QString& field) { satirDegeriDegisti(field); });
}

// ====================================================================== life cycle

void TForm12::FormCreate() {
    // Created without a parent; the destructor deletes it.
    FInposGMP = new TInposGMP(nullptr);
    FLog = new TLog(this);
    sayfaBasliklari.clear();
    // Eleven default titles, Sayfa1 to Sayfa11, must exist before ayarlariOku writes into them by
    // index [i - 1].
    for (int i = 1; i <= 11; ++i) sayfaBasliklari << QStringLiteral("Sayfa%1").arg(i);
    ayarlariOku();
    // The device is connected before the header list opens.
    pos_baglan();

    {
        // Signals are blocked, so setting the date does not run listeTarih. The list is opened
        // below with the same true selection as listeBekleyen.
        const QSignalBlocker block(mc1);
        mc1->setDate(os::clock().today());
    }
    ui::runStep([&] { listeAc(sales::saleHeadersOfDay(mc1->date(), true, listeKullanicisi())); });
    yetkileriUygula();
    pareKendeHesabiniBul();
}

void TForm12::ayarlariOku() {
    // Without the settings file, the device fields stay empty and the page titles keep their
    // defaults.
    if (!KvAyarlar::exists()) return;
    const IniFile ini = KvAyarlar::file();
    const QString s = QStringLiteral("INPOS");
    Serino = ini.readString(s, QStringLiteral("SERI_NO"));
    PcIP = ini.readString(s, QStringLiteral("PC_IP"));
    Port = ini.readString(s, QStringLiteral("PORTU"));
    Durum_Kontrol = ini.readString(s, QStringLiteral("DURUM"));
    for (int i = 1; i <= 11; ++i)
        sayfaBasliklari[i - 1] = ini.readString(QStringLiteral("MENU"), QStringLiteral("SAYFA%1").arg(i));
}

QString TForm12::kullanici() const { return shell::currentSession().user; }

// Exact, case-sensitive comparison with the user name.
bool TForm12::adminMi() const { return kullanici() == QLatin1String("ADMIN"); }

// A right counts only when the rights row is open and not empty, has the column, and holds exactly
// "E"; anything else refuses it.
bool TForm12::yetkiVar(ib::Query* rights, const QString& column) const {
    if (!rights || !rights->active() || rights->isEmpty()) return false;
    const ib::Field* f = rights->findField(column);
    return f && f->asString() == QLatin1String("E");
}

void TForm12::yetkileriUygula() {
    // The main window's rights row; when it is closed (the till opened from
    // another screen) the user's own row is read here.
    ib::Query* rights = shell::rightsRow();
    // No usable row from the main window, so the user's own row is read into ib22.
    if (!rights || !rights->active() || rights->isEmpty()) {
        rights = ib22;
        try {
            sales::openSelection(*ib22, sales::userRights(kullanici()));
        } catch (const ib::Error& e) {
            ui::logDbError(e); // without the row every right is refused
            ib22->close();
        }
    }
    // Controls the sale-number box, the A/K combo, their label and the F3 button.
    const bool cekSenet = yetkiVar(rights, QStringLiteral("CEKSENETEKRAN"));
    Label1->setVisible(cekSenet);
    Edit6->setVisible(cekSenet);
    DBComboBox1->setVisible(cekSenet);
    SpeedButton5->setEnabled(cekSenet);
    const bool iade = yetkiVar(rights, QStringLiteral("PARSATEKRANYETKI"));
    cxButton4->setEnabled(iade);
    cxButton2->setEnabled(iade);
    const bool satis = yetkiVar(rights, QStringLiteral("SATISEKRANYETKI"));
    for (QPushButton* b : {cxButton1, cxButton6, cxButton5, cxButton8, cxButton9}) b->setEnabled(satis);
    // Price editing follows CEKSENETEKRANYETKI, a column apart from CEKSENETEKRAN above.
    const bool fiyat = yetkiVar(rights, QStringLiteral("CEKSENETEKRANYETKI"));
    DataSource2->updateColumn(DataSource2->columnForField(QStringLiteral("SFATTUTAR")),
                              [fiyat](data::Column& c) { c.readOnly = !fiyat; });
    // The till's own query is closed once read; the main window's row is left as it was.
    if (rights == ib22) ib22->close();
}

void TForm12::pareKendeHesabiniBul() {
    // Cleared first, so when no retail account is found or the step fails they stay empty and
    // yeniSatis falls back to "1".
    Edit1->clear();
    Edit2->clear();
    Edit7->clear();
    const kv::Session s = shell::currentSession();
    ui::runStep([&] {
        if (const auto acc = sales::retailAccount(*s.db, *s.tr)) {
            Edit1->setText(acc->cid);
            Edit2->setText(acc->name);
            Edit7->setText(acc->discount);
        }
    });
}

void TForm12::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // FormShow runs on the first show only; later shows, such as a restore from minimised, skip
    // it.
    if (m_shown) return;
    m_shown = true;
    FormShow();
}

void TForm12::FormShow() {
    // Inside the work area, the till's frame is moved to the top-left corner.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->move(0, 0);
    Panel3->move(-2000, Panel3->y());
    // The quick panel is made now rather than at the first toggle: it
    // follows the window's maximise and restore from the start.
    sales::quickButtonsOf(this);
    {
        const QSignalBlocker block(mc1);
        mc1->setDate(os::clock().today());
    }
    yeniSatis();
    kalanSatislariKapat();
}

bool TForm12::FormCloseQuery() {
    // Logout only while the device session is active.
    if (FInposGmpActive && FInposGMP) FInposGMP->Logout(); // its answer changes nothing here
    musteriEkraniKapat();
    // Closing is never refused here.
    return true;
}

void TForm12::FormClose() {
    // The toolbar comes back with the till's closing unless another screen
    // that hid it is still open (the till itself is the one registered).
    if (Form3 && Form3->toolbarHiddenBy() <= 1 && !fgor && !Kasa_Kapali) Form3->setToolbarVisible(true);
    ui::runStep([&] {
        shell::log_yaz(kullanici(), QStringLiteral("EKRAN ÇIKIŞ"), QStringLiteral("PAREKENDE SATIŞ"), QString(),
                       QString(), QStringLiteral("KUL"));
    });
    // Unregistered only if this instance is still the registered one.
    if (Form12 == this) Form12 = nullptr;
}

void TForm12::closeEvent(QCloseEvent* event) {
    // FormCloseQuery, then FormClose, then acceptance; a refused query would leave the till open.
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

void TForm12::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Keeps Panel6 as tall as the form, since no layout does it.
    Panel6->resize(Panel6->width(), height());
    // A maximise or restore of the window shows or hides the quick panel too.
    QMetaObject::invokeMethod(
        this, [this] { hizliMenuDugmesiniGuncelle(); }, Qt::QueuedConnection);
}

QString TForm12::hizliMenuYazisi(bool acik) {
    return acik ? QStringLiteral("Hızlı Ürünleri Kapat <<") : QStringLiteral("Hızlı Ürünleri Aç >>");
}

void TForm12::hizliMenuDugmesiniGuncelle() {
    if (!SpeedButton1) return;
    // Open means visible with x in [0, width()); a panel parked at -2000 counts as closed.
    const bool acik = Panel3 && Panel3->isVisible() && Panel3->x() >= 0 && Panel3->x() < width();
    SpeedButton1->setText(hizliMenuYazisi(acik));
}

void TForm12::ekranKilitle() {
    if (Form3) Form3->openEntryOf<TKasa_Kapali>();
}

void TForm12::fiyatGor() {
    if (!Form3) return;
    // The price check opens maximised; its close leaves the till as it was
    // (the work area maximises the window it activates next otherwise).
    QWidget* frame = qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : this;
    const bool wasMaximised = frame->isMaximized();
    // normalGeometry, when valid, is the size before a maximise; otherwise the current geometry is
    // taken.
    const QRect was = frame->normalGeometry().isValid() ? frame->normalGeometry() : frame->geometry();
    // True only when this call creates the price check. If it was already open, no second restore
    // hook is added.
    const bool opened = !fgor;
    Form3->openEntryOf<Tfgor>();
    if (!fgor || !opened) return;
    const QPointer<QWidget> f(frame);
    const QPointer<TForm12> self(this);
    // When the price check goes away, the restore is queued on qApp so it runs after the work area
    // has activated the next window. It restores only a frame that was not maximised before but is
    // now; the QPointers skip it when the frame or the till is gone.
    connect(fgor, &QObject::destroyed, this, [f, self, wasMaximised, was] {
        QMetaObject::invokeMethod(
            qApp,
            [f, self, wasMaximised, was] {
                if (!f || !self || wasMaximised || !f->isMaximized()) return;
                f->showNormal();
                f->setGeometry(was);
                self->hizliMenuDugmesiniGuncelle();
            },
            Qt::QueuedConnection);
    });
}

void TForm12::hata(const QString& text) { ui::dialogs().error(kBaslik, text); }

// ====================================================================== sale header

void TForm12::yeniSatis() {
    // A new sale starts with fiskes at 0, both return numbers at "1" and no amount to deduct.
    fiskes = 0;
    mesajgoster(QStringLiteral("Parekende Satış"), QStringLiteral("Yeni Satış açılıyor.."));
    iade_sat_no = QStringLiteral("1");
    iade_firma_no = QStringLiteral("1");
    dusulecek_tutar = 0;
    const QDate today = os::clock().today();
    {
        const QSignalBlocker block(mc1);
        mc1->setDate(today);
    }
    // Only an emptied open sale of the retail account is taken over; an
    // emptied wholesale document of the same user stays what it is.
    const QString retail = Edit1->text().trimmed().isEmpty() ? QStringLiteral("1") : Edit1->text().trimmed();
    const bool ran = ui::runStep([&] {
        // m_quiet stays raised for the whole step, so the cancel, close and reopen of ib1 load no
        // lines through AfterOpen or AfterScroll. The scope guard lowers it even when the step
        // throws.
        ++m_quiet;
        auto done = qScopeGuard([this] { --m_quiet; });
        ib1->cancel();
        ib1->close();
        // One till per sale: another till of the same user keeps its own empty sale.
        const qint64 reused =
            sales::takeReusableSale(ib1->database(), ib1->transaction(), kullanici(), today, retail);
        // A positive id opens that reusable header; otherwise -1 is asked for, and an empty result
        // leads to a new header being appended below.
        basliklariAc(sales::saleHeader(reused > 0 ? reused : -1));
        if (!ib1->isEmpty()) ib1->last();
        Panel7->setEnabled(true);
        if (ib1->isEmpty()) {
            sales::NewSale sale;
            sale.user = kullanici();
            sale.accountId = Edit1->text();
            sale.accountName = Edit2->text();
            sale.discount = Edit7->text();
            sale.today = today;
            sales::appendNewSale(*ib1, sale);
        }
    });
    // A failed step loads no lines and leaves the focus where it was.
    if (!ran) return;
    // Loaded here by hand, because m_quiet kept the header events from doing it.
    satirlariYukle();
    barkodKutusunaOdaklan();
}

void TForm12::basliklariAc(const sales::Selection& selection) {
    // The same text stays prepared (each new sale opens the header by its key).
    sales::openSelection(*ib1, selection);
}

std::optional<QString> TForm12::listeKullanicisi() const {
    // ADMIN sees every user's sales.
    if (adminMi()) return std::nullopt;
    return kullanici();
}

// cancel before close discards an unposted header edit.
void TForm12::listeAc(const sales::Selection& selection) {
    ib1->cancel();
    ib1->close();
    basliklariAc(selection);
}

void TForm12::listeBugun() {
    {
        // Blocked so listeTarih runs once, from the call below, and not again from dateChanged.
        const QSignalBlocker block(mc1);
        mc1->setDate(os::clock().today());
    }
    listeTarih(mc1->date());
}

void TForm12::listeBekleyen() {
    ui::runStep([&] { listeAc(sales::saleHeadersOfDay(mc1->date(), true, listeKullanicisi())); });
}

void TForm12::listeTarih(const QDate& date) {
    ui::runStep([&] { listeAc(sales::saleHeadersOfDay(date, false, listeKullanicisi())); });
}

void TForm12::listeSatisNo(const QString& number) {
    ui::runStep([&] { listeAc(sales::saleHeadersNumbered(number, listeKullanicisi())); });
    // The focus moves only when the sale shown is open; the sale-number box is emptied either way.
    if (satisAlaniAcik()) barkodKutusunaOdaklan();
    Edit6->clear();
}

void TForm12::satisYukle(qint64 satId) {
    // Not under m_quiet, so ib1AfterOpen loads the reopened sale's lines.
    ui::runStep([&] {
        ib1->cancel();
        ib1->close();
        basliklariAc(sales::saleHeader(satId));
    });
}

void TForm12::baglantiYenilendi() {
    // Reads the id kept by the reconnect hook and resets it to 0 in one step.
    const qint64 satId = std::exchange(m_yenidenAcilacak, 0);
    if (satId > 0)
        satisYukle(satId);
    else
        yeniSatis();
    kalanSatislariKapat();
    if (satisAlaniAcik()) barkodKutusunaOdaklan();
}

void TForm12::ib1AfterOpen() {
    // An empty list changes nothing here.
    if (ib1->isEmpty()) return;
    // Outside m_quiet, the list moves to its last header with m_quiet raised, so that scroll loads
    // nothing. The lines are then loaded once, and m_acilisKaydirmasi skips the scroll event that
    // ends the opening. Inside m_quiet, the list only moves to the last header.
    if (!m_quiet) {
        // The lines are read once here; the scroll that ends the opening skips them.
        ++m_quiet;
        ib1->last();
        --m_quiet;
        satirlariYukle();
        m_acilisKaydirmasi = true;
    } else {
        ib1->last();
    }
    cxGrid1DBTableView1->focusColumn(0);
    if (isVisible()) cxGrid1DBTableView1->setFocus();
}

void TForm12::ib1AfterScroll() {
    // The one-shot flag consumes exactly one scroll after an opening.
    if (m_acilisKaydirmasi) {
        m_acilisKaydirmasi = false;
        return;
    }
    if (m_quiet) return;
    // Moving to another sale drops any amount waiting to be deducted.
    dusulecek_tutar = 0;
    satirlariYukle();
}

void TForm12::satirlariYukle() {
    // A header still being inserted has no stored lines to read.
    if (!ib1->active() || ib1->state() == ib::DataSetState::Insert) return;
    if (ib1->isEmpty()) {
        // With no header, the lines close, and ib2's AfterClose disables the sale area.
        ib2->close();
        return;
    }
    const bool ran = ui::runStep([&] {
        {
            // Closing and opening again: the sale area keeps its state until
            // the lines are there (ib2AfterOpen decides it).
            const QScopedValueRollback<bool> reload(m_satirYenileniyor, true);
            ib2->close();
        }
        // Enabled before the open so ib2AfterOpen can decide, and it may disable the area again.
        Panel7->setEnabled(true);
        sales::openSelection(*ib2, sales::saleLines(ib1->fieldByName("SATID").asLargeInt()));
    });
    // A failed open leaves the lines closed, which disables the sale area.
    if (!ran) ib2->close();
}

void TForm12::ib2AfterOpen() {
    // A sale this till holds already was looked at when it was taken (a
    // reload of its lines asks nothing more).
    const bool heldBefore = ib1->active() && !ib1->isEmpty() &&
                            sales::holdsSale(ib1->database(), ib1->fieldByName("SATID").asLargeInt());
    // For a sale not closed by hand (not "K"), there are three cases. Held by another till:
    // disabled with a message. Not held before, with lines, and marked on another device:
    // disabled. Otherwise: enabled, on its last line. A "K" sale is always read-only.
    // satisTutulabilir may take the sale, so heldBefore is read before it.
    if (satak() != QLatin1String("K") && !satisTutulabilir()) {
        Panel7->setEnabled(false);
        mesajgoster(QStringLiteral("Parekende Satış"), QStringLiteral("Bu satış başka bir kasada açık.."));
    } else if (satak() != QLatin1String("K") && !heldBefore && !ib2->isEmpty() && baskaCihazinSatisi()) {
        Panel7->setEnabled(false);
    } else if (satak() != QLatin1String("K")) {
        Panel7->setEnabled(true);
        if (!ib2->isEmpty()) ib2->last();
    } else {
        Panel7->setEnabled(false);
    }
}

// A sale whose receipt went to another till's device is that till's to
// settle (sale_hold.h): this till lets go of it and says which device.
bool TForm12::baskaCihazinSatisi() {
    // The serial of the connected device when the session is active, otherwise the configured
    // SERI_NO.
    const QString own = FInposGmpActive && FInposGMP ? FInposGMP->SerialNo() : Serino;
    const qint64 satId = ib1->fieldByName("SATID").asLargeInt();
    const QString other =
        ui::runStepValue([&] {
            return sales::markedOnOtherDevice(ib1->database(), ib1->transaction(), satId, own);
        }).value_or(QString());
    if (other.isEmpty()) return false;
    // Releases this till's holds before the message names the other device.
    ui::runStep([&] { sales::releaseSales(ib1->database(), ib1->transaction()); });
    mesajgoster(QStringLiteral("Parekende Satış"), sales::otherDeviceText(other));
    return true;
}

// An open sale is worked on at one till only (sale_hold.h).
bool TForm12::satisTutulabilir() {
    // A failed query yields false, so the sale is treated as held elsewhere and the area is
    // disabled.
    return ui::runStepValue([&] {
               // Taken once when the sale became this till's; a reload asks no more.
               if (ib1->active() && !ib1->isEmpty() &&
                   sales::holdsSale(ib1->database(), ib1->fieldByName("SATID").asLargeInt()))
                   return true;
               return sales::takeSale(*ib1);
           })
        .value_or(false);
}

QString TForm12::satak() const {
    // Empty when there is no header, so comparisons with "A" and with "K" both fail.
    if (!ib1->active() || ib1->isEmpty()) return QString();
    return ib1->fieldByName("SATAK").asString();
}

bool TForm12::satisAlaniAcik() const { return Panel7->isEnabled(); }

// Runs a payment step while the type-ahead buffers keys: begin before it, end after it. handOn
// decides from the step's result whether the buffered keys go on (end(true)). On an exception the
// keys end with false and the exception is rethrown. The QPointers cover a step that deletes the
// till: then handOn is not called and end gets false.
int TForm12::odemeSirasinda(const std::function<int()>& step, const std::function<bool(int)>& handOn) {
    const QPointer<TForm12> self(this);
    const QPointer<sales::TypeAhead> keys(m_typeAhead);
    keys->begin();
    int result = 0;
    try {
        result = step();
    } catch (...) {
        if (keys) keys->end(false);
        throw;
    }
    if (keys) keys->end(self && handOn(result));
    return result;
}

// Unbinds the given and change labels from ib1 and writes the paid sale's figures to two decimals,
// so a sale opened after the payment does not replace them. The key filter calls paraUstunuBirak
// at the cashier's next key.
void TForm12::paraUstunuTut(double verilen, double paraUstu) {
    m_paraUstuTutuluyor = true;
    cxDBLabel2->bind(nullptr, QString());
    cxDBLabel3->bind(nullptr, QString());
    cxDBLabel2->setText(TrFormat::fixed(verilen, 2));
    cxDBLabel3->setText(TrFormat::fixed(paraUstu, 2));
}

void TForm12::paraUstunuBirak() {
    // Does nothing unless the figures are being held, so the filter can call it on every key.
    if (!m_paraUstuTutuluyor) return;
    m_paraUstuTutuluyor = false;
    cxDBLabel2->bind(ib1, QStringLiteral("SATVERILEN"));
    cxDBLabel3->bind(ib1, QStringLiteral("SATPARAUSTU"));
}

void TForm12::kaydet() {
    ui::runStep([&] { sales::saveHeader(*ib1); });
    const QString ak = satak();
    if (ak == QLatin1String("A") && ib2->active()) Panel7->setEnabled(true);
    // A header closed by hand takes no more lines.
    if (ak == QLatin1String("K")) Panel7->setEnabled(false); // a header closed by hand takes no more lines
    barkodKutusunaOdaklan();
}

void TForm12::barkodKutusunaOdaklan() {
    // Emptied first, so no partial scan remains even when the focus cannot move.
    Edit3->clear();
    if (ib2->active() && Panel7->isEnabled()) Edit3->setFocus();
}

void TForm12::odagiBarkodaVer() {
    // Only while lines are open, the sale area is enabled and the form itself is enabled.
    if (!ib2->active() || !Panel7->isEnabled() || !isEnabled()) return;
    // A box of the sale area the cashier is typing in keeps the focus.
    QWidget* f = QApplication::focusWidget();
    if (f && f->window() == window() && (f == Edit4 || f == Edit5 || f == Edit3 || cxGrid1->isAncestorOf(f)))
        return;
    // m_odakGeriVeriliyor tells the FocusIn handler not to empty the box, so a partly typed scan
    // survives.
    const QScopedValueRollback<bool> keep(m_odakGeriVeriliyor, true);
    Edit3->setFocus(Qt::OtherFocusReason);
}

void TForm12::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Given back by the product finder or the keypad: the next scan goes into the barcode box.
    if (event->type() == QEvent::EnabledChange && isEnabled()) odagiBarkodaVer();
}

// ====================================================================== product entry

void TForm12::barkodEkle(const QString& code) {
    const QString c = code.trimmed();
    // Trimmed codes under six characters are dropped, as is any code while the sale area is
    // closed.
    if (c.size() < 6 || !satisAlaniAcik() || !ib2->active()) {
        Edit3->clear();
        return;
    }
    const bool ran = ui::runStep([&] {
        barkodAra(c);
        // One hit is added at once with a beep; several warn and open the finder; none adds an
        // unknown-product line.
        const int hits = ib4->recordCount();
        if (hits == 1) {
            QApplication::beep();
            urunSatiriEkle(*ib4, cb1->isChecked());
        } else if (hits > 1) {
            uyariSesiCal();
            urunBulBarkod();
        } else {
            tanimsizUrunEkle(c);
        }
    });
    // A failed step cancels the line dataset's pending edit.
    if (!ran) ib2->cancel();
    // ib4 is closed whatever the outcome; the finder has already been opened when it was needed.
    ib4->close();
    barkodKutusunaOdaklan();
}

void TForm12::barkodAra(const QString& code) {
    // An exact code is found by index; only a code no product has exactly is
    // looked for inside the barcodes. Each with a sale price first.
    const bool exact = sales::exactBarcodeCanMatch(code);
    // Up to four tries in order: exact and priced, exact and unpriced, contains and priced,
    // contains and unpriced. The exact ones are skipped when exactBarcodeCanMatch says no; the
    // first non-empty result stays open in ib4.
    for (const bool exactOnly : {true, false}) {
        if (exactOnly && !exact) continue;
        for (const bool priced : {true, false}) {
            const sales::Selection s =
                exactOnly ? sales::productsWithBarcode(code, priced) : sales::productsByBarcode(code, priced);
            sales::openSelection(*ib4, s);
            if (ib4->isEmpty()) continue;
            // For a priced hit, the last record's name is checked for kTanimsiz, then the cursor
            // goes back to the first for urunSatiriEkle.
            if (priced) {
                ib4->last();
                if (ib4->fieldByName("UAD").asString().contains(kTanimsiz)) uyariSesiCal();
                ib4->first();
            }
            return;
        }
    }
}

void TForm12::tanimsizUrunEkle(const QString& code) {
    // The warning sound plays only when addUnknownProduct reports a line added.
    if (sales::addUnknownProduct(*ib2, *ib4, ib1->fieldByName("SATID").asLargeInt(), code, os::clock().today()))
        uyariSesiCal();
}

std::optional<double> TForm12::liraFiyati(const QString& paraBirimi, double fiyat) {
    const std::optional<double> lira = sales::liraPrice(paraBirimi, fiyat, sales::mainFormRates());
    // Selling at the foreign number as if it were lira would undercharge:
    // the line is not added, and the message says so.
    if (!lira)
        ui::dialogs().information(kBaslik,
                                  paraBirimi.trimmed() + QStringLiteral(" kuru Yüklenemedi.. Ürün satışa eklenmedi."));
    return lira;
}

bool TForm12::urunSatiriEkle(ib::Query& q, bool merge, bool anaTutar) {
    // Returns false and adds nothing when no sale is open or the price cannot be turned into lira;
    // adlaTekFiyatsizUrunEkle relies on that answer.
    if (!ib2->active() || !ib1->active() || ib1->isEmpty() || !satisAlaniAcik()) return false;
    backoffice::products::ProductRow product = backoffice::products::productRow(q);
    const std::optional<double> fiyat = liraFiyati(product.currency, product.salePrice);
    if (!fiyat) return false;
    // The line's cost in lira with its price, so that the profit figures compare lira with lira.
    if (!product.buyPrice.isNull())
        product.buyPrice = sales::liraCost(product.currency, product.buyPrice.toDouble(), sales::mainFormRates())
                               .value_or(product.buyPrice.toDouble());
    sales::addProductLine(*ib2, ib1->fieldByName("SATID").asLargeInt(), product, *fiyat, merge, anaTutar,
                          os::clock().today());
    return true;
}

void TForm12::adAra(const QString& text) {
    // Fewer than four characters, counted before trimming, does nothing.
    if (text.size() < 4 || !satisAlaniAcik() || !ib2->active()) return;
    const QString t = text.trimmed();
    if (t.isEmpty()) return;
    const bool ran = ui::runStep([&] {
        // The finder's list (priced products, dearest first) is read once:
        // one product is sold at once, several go to the finder as they are.
        sales::openSelection(*ib4, sales::productsByNameWords(t));
        // No priced hit: the one unpriced product with those words is sold. One priced hit: sold
        // directly. Otherwise, several hits or none at all: the finder opens.
        if (ib4->isEmpty() && adlaTekFiyatsizUrunEkle(t)) {
            Edit4->clear();
        } else if (ib4->recordCount() == 1) {
            urunSatiriEkle(*ib4, false);
            Edit4->clear();
        } else {
            Edit4->clear();
            urunBulAd(t);
            barkodKutusunaOdaklan();
        }
    });
    if (!ran) ib2->cancel();
    ib4->close();
}

bool TForm12::adlaTekFiyatsizUrunEkle(const QString& text) {
    // No product with a price has the name: the only product without one
    // that has it is sold as it is (the finder lists priced products only).
    sales::openSelection(*ib22, sales::productsWithNameWords(text.split(QLatin1Char(' '), Qt::SkipEmptyParts)));
    // Short-circuits, so a line is added only when exactly one product matches.
    const bool one = ib22->recordCount() == 1 && urunSatiriEkle(*ib22, false);
    ib22->close();
    return one;
}

void TForm12::adetF7() {
    if (!satisAlaniAcik() || !ib2->active() || ib2->isEmpty()) return;
    QString cevap;
    // Cancel counts as "1"; a blank answer asks again.
    do {
        const std::optional<QString> a =
            ui::dialogs().input(kBaslik, QStringLiteral("Adet Giriniz:"), QStringLiteral("1"));
        cevap = a ? a->trimmed() : QStringLiteral("1");
    } while (cevap.isEmpty());
    bool ok = false;
    qint64 adet = cevap.toLongLong(&ok);
    // A non-integer such as "2,5" or "abc", or a value below the 32-bit minimum, shows an error
    // and changes nothing.
    if (!ok || adet < std::numeric_limits<qint32>::min()) {
        // Not a whole number: the line stays as it was.
        hata(TrFormat::numberError(cevap));
        return;
    }
    // A scanned barcode such as 8690000000000 becomes 1; values up to 10000, zero and negatives
    // included, go on as typed.
    if (adet > 10000) adet = 1; // a barcode scanned into the prompt
    // On failure the pending edit is cancelled and the stored lines are loaded again.
    if (!ui::runStep([&] { sales::setLineQuantity({*ib1, *ib2}, adet); })) {
        ib2->cancel();
        satirlariYukle(); // the lines as stored
    }
    barkodKutusunaOdaklan();
}

void TForm12::dip_toplam_hesapla() { sales::storeHeaderTotal(*ib1); }

double TForm12::odenecekTutar(double satirToplami) const { return sales::saleTotal(*ib1, satirToplami); }

void TForm12::satirSil() {
    if (!satisAlaniAcik() || !ib2->active() || ib2->isEmpty()) return;
    // A failed delete reloads the lines as stored.
    if (!ui::runStep([&] { sales::deleteLine({*ib1, *ib2}); })) satirlariYukle(); // the lines as stored
    barkodKutusunaOdaklan();
}

void TForm12::temizle() {
    if (!satisAlaniAcik() || !ib2->active() || ib2->isEmpty()) return;
    // Clearing every line needs the cashier's confirmation.
    if (!ui::dialogs().question(kBaslik, QStringLiteral("Okutulan Tüm Ürünler Silinsin mi??"))) return;
    if (!ui::runStep([&] { sales::clearSale({*ib1, *ib2}); })) satirlariYukle();
    barkodKutusunaOdaklan();
}

// ====================================================================== sounds

QString TForm12::uyariSesi() {
    // The setting's trimmed value, otherwise the default sound.
    const QString s = KvAyarlar::exists() ? KvAyarlar::read(QStringLiteral("GENEL"), QStringLiteral("UYARI_SESI"))
                                          : QString();
    return s.trimmed().isEmpty() ? kVarsayilanSes : s.trimmed();
}

void TForm12::uyariSesiCal() { os::sound().play(uyariSesi()); }

// ====================================================================== keys and events

bool TForm12::FormKeyDown(int key) {
    // Read once, before any action below can change the sale area.
    const bool alan = satisAlaniAcik();
    switch (key) {
    case Qt::Key_F1:
        // Only in an open ("A") sale; the key counts as handled only when firmaSec returns a
        // window.
        if (!alan || satak() != QLatin1String("A")) return false;
        return firmaSec() != nullptr;
    case Qt::Key_F2:
        yeniSatis();
        return true;
    case Qt::Key_F3:
        if (!SpeedButton5->isEnabled()) return false;
        SpeedButton5Click();
        return true;
    case Qt::Key_F4:
        kaydet();
        return true;
    case Qt::Key_F5:
        if (!alan) return false;
        satirSil();
        return true;
    case Qt::Key_F6:
        // Payment keys require their button to be enabled, which follows SATISEKRANYETKI, so a key
        // cannot get past a disabled button.
        if (!alan || !cxButton8->isEnabled()) return false;
        kartFisli();
        return true;
    case Qt::Key_F7:
        if (!alan) return false;
        adetF7();
        return true;
    case Qt::Key_F8:
        if (!alan || satak() != QLatin1String("A")) return false;
        paraUstu();
        return true;
    case Qt::Key_F9:
        if (!alan || !cxButton9->isEnabled()) return false;
        nakitFisli();
        return true;
    case Qt::Key_F11:
        if (!alan || !cxButton6->isEnabled()) return false;
        kartOde();
        return true;
    case Qt::Key_F12:
        if (!alan || !cxButton1->isEnabled()) return false;
        nakitOde();
        return true;
    // F10 and any other key are not handled here, and false lets them continue.
    default:
        return false;
    }
}

// A list action leaves the focus on a grid; a scanner's digits typed there
// belong to the barcode box (the grid would drop them, or the header list
// would jump to another sale by them). An editable cell of the line grid
// ("Adet", "Ad.Fiy.") keeps its digits: the cashier is typing a value.
bool TForm12::taramayiBarkodaVer(data::DataGrid* grid, QKeyEvent* ke) {
    if (ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    const QString t = ke->text();
    // Only a single digit is moved; letters, Enter and arrows stay with the grid.
    if (t.size() != 1 || t.at(0) < QLatin1Char('0') || t.at(0) > QLatin1Char('9')) return false;
    if (!ib2->active() || !Panel7->isEnabled() || !Edit3->isEnabled() || !isEnabled()) return false;
    if (grid == cxGrid1DBTableView1) {
        const QModelIndex at = grid->currentIndex();
        // An editable cell of the line grid keeps the digit for the value being typed.
        if (at.isValid() && (at.flags() & Qt::ItemIsEditable)) return false;
    }
    Edit3->setFocus(Qt::OtherFocusReason); // entering the box empties it: a new code begins
    // The original press is swallowed and a copy is sent to the barcode box once it has the focus.
    QKeyEvent copy(ke->type(), ke->key(), ke->modifiers(), ke->text(), ke->isAutoRepeat(), ke->count());
    QCoreApplication::sendEvent(Edit3, &copy);
    return true;
}

// Only the digits, Backspace and Enter reach a number box; other characters
// are dropped with the default beep.
bool TForm12::digitKey(QObject*, QEvent* event) {
    auto* ke = static_cast<QKeyEvent*>(event);
    const int k = ke->key();
    // Backspace and Enter pass. Keys without text (arrows, Tab) and Ctrl/Alt combinations pass
    // too, and so do digits. Anything else beeps and is swallowed: "a" in the barcode box beeps,
    // "7" goes in.
    if (k == Qt::Key_Backspace || k == Qt::Key_Return || k == Qt::Key_Enter) return false;
    const QString t = ke->text();
    if (t.isEmpty() || (ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) return false;
    if (t.size() == 1 && t.at(0) >= QLatin1Char('0') && t.at(0) <= QLatin1Char('9')) return false;
    QApplication::beep();
    return true;
}

bool TForm12::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type t = event->type();
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (box && (box == Edit3 || box == Edit4 || box == Edit5 || box == Edit6)) {
        if (t == QEvent::KeyPress) {
            auto* ke = static_cast<QKeyEvent*>(event);
            const bool enter = ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
            // The name box takes free text; the other three boxes take digits only.
            if (box != Edit4 && digitKey(watched, event)) return true;
            if (enter) {
                if (box == Edit3) {
                    // Enter in an empty barcode box does nothing.
                    if (!Edit3->text().isEmpty()) Button3->click();
                } else if (box == Edit4) {
                    adAra(Edit4->text());
                } else if (box == Edit5) {
                    const QString code = Edit5->text();
                    urunCikar(code);
                    Edit5->clear();
                    barkodKutusunaOdaklan();
                } else {
                    // The sale-number box lists the sales with that number.
                    listeSatisNo(Edit6->text());
                }
                // Enter is consumed in all four boxes.
                return true;
            }
        } else if (t == QEvent::FocusIn) {
            kutuRengi(box, kOdakRengi);
            // Entering the box empties it; the window coming back to the front does not.
            const Qt::FocusReason why = static_cast<QFocusEvent*>(event)->reason();
            if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason && !m_odakGeriVeriliyor) {
                box->clear();
                // Entering the barcode box also empties the name box.
                if (box == Edit3) Edit4->clear();
            }
        } else if (t == QEvent::FocusOut) {
            kutuRengi(box, kBosRenk);
        } else if (t == QEvent::MouseButtonDblClick && box == Edit3) {
            // A double click on the barcode box opens the keyboard (klavyeAc) and is consumed.
            klavyeAc();
            return true;
        }
        return false;
    }
    // When the sale area becomes enabled, the focus goes to the barcode box.
    if (watched == Panel7 && t == QEvent::EnabledChange && Panel7->isEnabled()) {
        odagiBarkodaVer();
        return false;
    }
    if (t == QEvent::KeyPress && (watched == DBGrid1 || watched == cxGrid1DBTableView1) &&
        taramayiBarkodaVer(static_cast<data::DataGrid*>(watched), static_cast<QKeyEvent*>(event)))
        return true;
    // A key release on the header list reloads the lines, so arrow-key moves show their sale.
    if (watched == DBGrid1 && t == QEvent::KeyRelease) {
        satirlariYukle();
        return false;
    }
    if (t == QEvent::MouseButtonPress &&
        (watched == cxDBLabel1 || watched == Label2 || watched == Panel2 || watched == Panel4 || watched == Panel7)) {
        // Clicks on the totals and panels send the focus to the barcode box, and its FocusIn
        // handler empties it.
        if (ib2->active() && Panel7->isEnabled()) Edit3->setFocus();
        return false;
    }
    if (t == QEvent::MouseButtonDblClick && watched == cxDBLabel1) {
        update();
        return false;
    }
    return QWidget::eventFilter(watched, event);
}

// ====================================================================== the main window's entry

namespace sales {

void registerRetailTill() {
    // Registers the till as a single screen: Form12 holds the instance, the factory makes a new
    // TForm12, and ekranAcildi learns whether this opening created it.
    shell::provideScreen<TForm12>(shell::singleScreen<TForm12>(
                             Form12, [] { return new TForm12(); },
                             [](TForm12& till, bool created) { till.ekranAcildi(created); }));
}

} // namespace sales
