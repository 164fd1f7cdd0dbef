/*
 * The wholesale sale screen: a list of sales read into ib1, the chosen sale's header bound to
 * ib1's current record, its lines read into ib2 and shown in a grid, a line-entry row and tool
 * buttons. listele builds a request from the date pickers, the user and the chosen kind, and
 * reopens ib1. ib1's AfterOpen, AfterScroll and AfterClose hooks then reload the lines and enable
 * the editing panels only when saleOpen() holds. m_listing is shared by every method that closes,
 * moves or refreshes ib1 itself: while it is true the hooks do nothing, so each use sets it back
 * to false. A barcode or name goes through lineEntry: a single match is added at once, several
 * open the finder, which adds the chosen product through the "sat" callback; quantity and then
 * price are written with W::changeLine. The application-wide event filter restricts the barcode
 * box's keys and maps F2, F4, F10 and F12 while the screen is enabled.
 */
#include "sales/wholesale.h"

#include "backoffice/account_card.h"
#include "backoffice/customer_picker.h"
#include "backoffice/product_card.h"
#include "backoffice/product_queries.h"
#include "common/db_error.h"
#include "common/step_runner.h"
#include "common/trformat.h"
#include "platform/data/data_grid.h"
#include "platform/data/dataset_model.h"
#include "platform/data/db_edits.h"
#include "platform/ib/action.h"
#include "platform/ib/ib.h"
#include "platform/ib/rows.h"
#include "platform/os/seams.h"
#include "platform/ui/dialogs.h"
#include "sales/movements.h"
#include "sales/product_finder.h"
#include "sales/till_binding.h"
#include "shell/barcode_queries.h"
#include "shell/main_session.h"
#include "shell/mainform.h"
#include "shell/screens.h"
#include "shell/shop_data.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

// The one screen: set by the constructor, cleared by the destructor only while it still points
// here; registerWholesale and TForm15::openSale find the screen through it.
TForm13* Form13 = nullptr;

namespace W = sales::wholesale;

namespace {

// Caption of every message box this screen shows.
const QString kTitle = QStringLiteral("Kavrun");

// What the steps take of the running program: the shop connection, the
// user, the main window's settings and rates as they are now.
kv::Session session() { return shell::currentSession(); }

// Compared with "ADMIN" both in the picker callback and in request(), where it grants the admin
// flag.
QString user() { return session().user; }

} // namespace

// ------------------------------------------------------------------ window

TForm13::TForm13(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Form13"));
    setWindowTitle(QStringLiteral("Satış"));
    Form13 = this;

    // The session is taken once, so all five queries are built on the same connection and
    // transaction objects. They must exist before buildWidgets, because the header, totals and
    // grid widgets bind to ib1 and ib2.
    const kv::Session s = session();
    ib1 = new ib::Query(s.db, s.tr, this);
    ib1->setObjectName(QStringLiteral("ib1"));
    sales::bindSaleHeader(*ib1);
    ib2 = new ib::Query(s.db, s.tr, this);
    ib2->setObjectName(QStringLiteral("ib2"));
    sales::bindSaleLines(*ib2);
    ib4 = new ib::Query(s.db, s.tr, this);
    ib4->setObjectName(QStringLiteral("ib4"));
    ibTotal = new ib::Query(s.db, s.tr, this);
    ibStock = new ib::Query(s.db, s.tr, this);

    // wireData comes after the widgets because its hooks write to Label16 and the other labels and
    // boxes.
    buildWidgets();
    wireData();

    // The pickers write into this screen by their tag "sat".
    TForm10::registerCaller(QStringLiteral("sat"), this, [this](TForm10&, const PickedAccount& a) {
        // islem decides whether the pick creates a sale or rewrites the current one; it becomes
        // "eski" after a successful write, so a second pick edits that sale instead of making
        // another.
        const bool yeni = islem == QLatin1String("yeni");
        if (yeni) Label22->setText(QStringLiteral("Yeni Satış"));
        // The ib1 hooks stay silent while the choice is written; the lines are reloaded once,
        // explicitly, below.
        m_listing = true;
        const bool ok = backoffice::writeWholesaleChoice(*ib1, yeni, a, os::clock().today(), user(),
                                                         user() == QLatin1String("ADMIN"));
        m_listing = false;
        Edit3->setText(a.address);
        Edit5->setText(a.note);
        if (ok) {
            islem = QStringLiteral("eski");
            // The new sale as a list of its own, so re-reading the list keeps it.
            if (yeni) listele(W::ListKind::Key, QString::number(currentSale()));
        }
        // Reloaded whether or not the write succeeded, so the grid matches ib1's current record
        // after the silenced hooks.
        loadLines();
        applyEditingState();
        setEnabled(true);
        Edit1->setFocus();
    });
    // The finder's callback: lineEntry disabled this screen before opening the finder, and it is
    // enabled again here once the product is added and the finder's query is closed; focus then
    // moves to the quantity box.
    TForm30::registerCaller(QStringLiteral("sat"), this, [this](TForm30& f, ib::Query& product) {
        addProductLine(product);
        f.ib1->close();
        setEnabled(true);
        afterLineEntry();
        return true;
    });

    // First creation: the drop-downs, today in both pickers.
    ui::runStep([&] {
        // Index 0 of each drop-down is a caption: the activated handlers ignore index 0, so
        // choosing it reads no list.
        ComboBox1->addItem(QStringLiteral("Kul.Adı"));
        ComboBox1->addItems(W::cashierNames(*s.db, *s.tr));
        ComboBox2->addItem(QStringLiteral("FİRMA SEÇİNİZ"));
        ComboBox2->addItems(W::customerNames(*s.db, *s.tr));
    });
    Memo2->hide();
    applyEditingState();
    // Installed on the application so the F-key shortcuts reach eventFilter from any widget; the
    // destructor removes it first.
    qApp->installEventFilter(this);
}

TForm13::~TForm13() {
    // The pickers are unregistered only while they still name this screen, so a registration made
    // by another screen is kept.
    qApp->removeEventFilter(this);
    if (TForm10::callerScreen(QStringLiteral("sat")) == this) TForm10::unregisterCaller(QStringLiteral("sat"));
    if (TForm30::callerScreen(QStringLiteral("sat")) == this) TForm30::unregisterCaller(QStringLiteral("sat"));
    // The hooks are cleared before the queries are closed, so closing them runs no afterListClose
    // against widgets being destroyed.
    ib1->AfterScroll = nullptr;
    ib1->AfterOpen = nullptr;
    ib1->AfterClose = nullptr;
    ib2->close();
    ib1->close();
    if (Form13 == this) Form13 = nullptr;
}

// Builds every widget, its layout and its signal connections; the data hooks are set separately by
// wireData.
void TForm13::buildWidgets() {
    using data::Column;
    auto button = [this](const char* name, const QString& text, const QString& hint = QString()) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        // No button here takes Enter as a default button.
        b->setAutoDefault(false);
        if (!hint.isEmpty()) b->setToolTip(hint);
        return b;
    };
    auto label = [this](const char* name, const QString& text = QString()) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };

    // ---- tool buttons
    cxButton1 = button("cxButton1", QStringLiteral("Yeni Satış (F2)"), QStringLiteral("Yeni Satış Kartı Aç"));
    cxButton3 = button("cxButton3", QStringLiteral("Kaydet (F4)"), QStringLiteral("Değişiklikleri Kaydet"));
    cxButton4 = button("cxButton4", QStringLiteral("Fat.İptali (F12)"));
    cxButton8 = button("cxButton8", QStringLiteral("Fatura"), QStringLiteral("Fatura Yazdır"));
    cxButton6 = button("cxButton6", QStringLiteral("Fiş"));
    cxButton9 = button("cxButton9", QStringLiteral("Raf Bar."));
    cxButton12 = button("cxButton12", QStringLiteral("Satışı Aç"), QStringLiteral("KApatılmış Satışı Açar"));
    cxButton11 = button("cxButton11", QStringLiteral("F.Değiş."),
                        QStringLiteral("DİKKAT:Satış Fiyatlarını Alış Fiyatları ile günceller.."));
    cxButton10 = button("cxButton10", QStringLiteral("Kâr"));
    cxButton13 = button("cxButton13", QStringLiteral("Excel"), QStringLiteral("Excel Aktar"));
    auto* tools = new QHBoxLayout;
    for (QPushButton* b : {cxButton1, cxButton3, cxButton4, cxButton8, cxButton6, cxButton9, cxButton12, cxButton11,
                           cxButton10, cxButton13})
        tools->addWidget(b);
    tools->addStretch(1);
    connect(cxButton1, &QPushButton::clicked, this, &TForm13::yeniSatis);
    connect(cxButton3, &QPushButton::clicked, this, [this] { Kaydet(); });
    connect(cxButton4, &QPushButton::clicked, this, [this] { faturaIptal(); });
    connect(cxButton8, &QPushButton::clicked, this, [this] { faturaYazdir(); });
    connect(cxButton6, &QPushButton::clicked, this, [this] { fisYazdir(); });
    connect(cxButton9, &QPushButton::clicked, this, &TForm13::rafBarkod);
    connect(cxButton12, &QPushButton::clicked, this, [this] { satisiAc(); });
    connect(cxButton11, &QPushButton::clicked, this, [this] { fiyatDegis(); });
    connect(cxButton10, &QPushButton::clicked, this, [this] { kar(); });
    connect(cxButton13, &QPushButton::clicked, this, [this] { excel(); });

    // ---- the list "Satışlar"
    auto* listBox = new QGroupBox(QStringLiteral("Satışlar"), this);
    auto* listRow = new QHBoxLayout(listBox);
    auto* lv = new QVBoxLayout;
    listRow->addLayout(lv);
    const QDate today = os::clock().today();
    mc1 = new QDateEdit(today, listBox);
    mc1->setObjectName(QStringLiteral("mc1"));
    mc2 = new QDateEdit(today, listBox);
    mc2->setObjectName(QStringLiteral("mc2"));
    for (QDateEdit* d : {mc1, mc2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    }
    // Picking a day in mc1 sets mc2 to the same day with its signal blocked, so one Day list is
    // read instead of a second Range list from mc2; for example mc1 set to 05.03 reads the list
    // for 05.03 only.
    connect(mc1, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        const QSignalBlocker block(mc2);
        mc2->setDate(d);
        listele(W::ListKind::Day);
    });
    // mc2 alone lists the range from mc1's date to mc2's date.
    connect(mc2, &QDateEdit::dateChanged, this, [this] { listele(W::ListKind::Range); });
    auto* dates = new QHBoxLayout;
    dates->addWidget(mc1);
    dates->addWidget(mc2);
    lv->addLayout(dates);
    rbSiparis = new QRadioButton(QStringLiteral("Sipariş"), listBox);
    rbSiparis->setObjectName(QStringLiteral("rbSiparis"));
    rbSatis = new QRadioButton(QStringLiteral("Satış"), listBox);
    rbSatis->setObjectName(QStringLiteral("rbSatis"));
    rbTumu = new QRadioButton(QStringLiteral("Tümü"), listBox);
    rbTumu->setObjectName(QStringLiteral("rbTumu"));
    // Checked at start, but no list is read until a button, date or drop-down is used.
    rbTumu->setChecked(true);
    connect(rbSiparis, &QRadioButton::clicked, this, [this] { listele(W::ListKind::Open); });
    connect(rbSatis, &QRadioButton::clicked, this, [this] { listele(W::ListKind::Closed); });
    connect(rbTumu, &QRadioButton::clicked, this, [this] { listele(W::ListKind::Range); });
    auto* radios = new QHBoxLayout;
    radios->addWidget(rbSiparis);
    radios->addWidget(rbSatis);
    radios->addWidget(rbTumu);
    lv->addLayout(radios);
    cxButton5 = button("cxButton5", QStringLiteral("Bugün"), QStringLiteral("Tüm Satışları Göster"));
    cxButton7 = button("cxButton7", QStringLiteral("Açık Satışlar"));
    cxButton2 = button("cxButton2", QStringLiteral("Satış İadeleri"), QStringLiteral("Satış İadesi Faturaları"));
    connect(cxButton5, &QPushButton::clicked, this, [this] { listele(W::ListKind::Today); });
    connect(cxButton7, &QPushButton::clicked, this, [this] { listele(W::ListKind::Open); });
    connect(cxButton2, &QPushButton::clicked, this, [this] { listele(W::ListKind::Returns); });
    auto* listButtons = new QGridLayout;
    listButtons->addWidget(cxButton5, 0, 0);
    listButtons->addWidget(cxButton7, 0, 1);
    listButtons->addWidget(cxButton2, 1, 0, 1, 2);
    lv->addLayout(listButtons);
    ComboBox1 = new QComboBox(listBox);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox2 = new QComboBox(listBox);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    connect(ComboBox1, &QComboBox::activated, this, [this](int i) {
        if (i > 0) listele(W::ListKind::Cashier, ComboBox1->itemText(i));
    });
    connect(ComboBox2, &QComboBox::activated, this, [this](int i) {
        if (i > 0) listele(W::ListKind::Customer, ComboBox2->itemText(i));
    });
    // "Fat.No:" is hint text: eventFilter clears it on the box's first focus, and Enter lists the
    // sales matching the typed number.
    Edit2 = new QLineEdit(QStringLiteral("Fat.No:"), listBox);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    // Filtered so the FocusIn that clears the hint text reaches eventFilter.
    Edit2->installEventFilter(this);
    connect(Edit2, &QLineEdit::returnPressed, this, [this] { listele(W::ListKind::Number, Edit2->text()); });
    lv->addWidget(ComboBox1);
    lv->addWidget(ComboBox2);
    lv->addWidget(Edit2);
    lv->addStretch(1);
    DataSource1 = new data::DataSetModel(ib1, this);
    DataSource1->setColumns({Column::of("SATFATNO", QStringLiteral("Fat.No"), 55),
                             Column::of("SATTARIHI", QStringLiteral("Fat.Tar."), 75, QStringLiteral("dd.mm.yyyy")),
                             // wide enough for a customer's name as long as its field
                             Column::of("SATFIRMAADI", QStringLiteral("Müş.Adı"), 225),
                             Column::of("SATGENELTOP", QStringLiteral("Fat.Top."), 75, QStringLiteral("#,##0.00")),
                             Column::of("SATAK", QStringLiteral("D"), 22), Column::of("SATKUL", QStringLiteral("Kasa"), 50),
                             Column::of("SATTIPI", QStringLiteral("Sat.Tipi"), 60)});
    DBGrid1 = new data::DataGrid(listBox);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(DataSource1);
    DBGrid1->setReadOnly(true);
    DBGrid1->setSelectionColors(QColor(0, 0, 128), Qt::white);
    // The list is never narrower than all its columns together.
    DBGrid1->setMinimumWidth(DBGrid1->widthForAllColumns());
    listRow->addWidget(DBGrid1, 1);

    // ---- the header
    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto* hg = new QGridLayout(Panel2);
    hg->setContentsMargins(0, 0, 0, 0);
    auto* fatNo = new data::DBEdit(Panel2);
    fatNo->setObjectName(QStringLiteral("DBEdit1"));
    // The number, customer name and customer ID are read only: they change only through the
    // customer picker.
    fatNo->bind(ib1, QStringLiteral("SATFATNO"));
    fatNo->setReadOnly(true);
    auto* satTar = new data::DBDateEdit(Panel2);
    satTar->setObjectName(QStringLiteral("DBDateEdit1"));
    satTar->bind(ib1, QStringLiteral("SATTARIHI"));
    auto* vadeTar = new data::DBDateEdit(Panel2);
    vadeTar->setObjectName(QStringLiteral("DBDateEdit2"));
    vadeTar->bind(ib1, QStringLiteral("SATVADETARIHI"));
    auto* iskYuzde = new data::DBNumberEdit(Panel2);
    iskYuzde->setObjectName(QStringLiteral("DBEdit4"));
    iskYuzde->bind(ib1, QStringLiteral("SATEKISKYUZDE"));
    auto* satTipi = new data::DBComboBox(Panel2);
    satTipi->setObjectName(QStringLiteral("DBComboBox1"));
    satTipi->addItems({QStringLiteral("PEŞİN"), QStringLiteral("POS"), QStringLiteral("KARMA"),
                       QStringLiteral("HAVALE"), QStringLiteral("ÇEK"), QStringLiteral("SENET"),
                       QStringLiteral("VADELİ"), QStringLiteral("FATURA")});
    satTipi->bind(ib1, QStringLiteral("SATTIPI"));
    auto* firmaAdi = new data::DBEdit(Panel2);
    firmaAdi->setObjectName(QStringLiteral("DBEdit6"));
    firmaAdi->bind(ib1, QStringLiteral("SATFIRMAADI"));
    firmaAdi->setReadOnly(true);
    auto* firmaId = new data::DBEdit(Panel2);
    firmaId->setObjectName(QStringLiteral("DBEdit7"));
    firmaId->bind(ib1, QStringLiteral("SATFIRMAID"));
    firmaId->setReadOnly(true);
    firmaId->setMaximumWidth(60);
    auto* aciklama = new data::DBEdit(Panel2);
    aciklama->setObjectName(QStringLiteral("DBEdit8"));
    aciklama->setFieldMaxLength(50);
    // (The line above already explains the null note; no further comment.)
    aciklama->setEmptyIsNull(true); // the cash report groups sales by their note
    aciklama->bind(ib1, QStringLiteral("SATALAN1"));
    BitBtn1 = new QPushButton(QStringLiteral("Firma Bul"), Panel2);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setAutoDefault(false);
    connect(BitBtn1, &QPushButton::clicked, this, &TForm13::firmaBul);
    int r = 0;
    // r is captured by reference, so ++r below moves the following calls to the next grid row;
    // each call puts its caption at col and its widget at col + 1.
    auto row = [&](const QString& caption, QWidget* w, int col, int span = 1) {
        hg->addWidget(new QLabel(caption, Panel2), r, col);
        hg->addWidget(w, r, col + 1, 1, span);
    };
    row(QStringLiteral("Fatura No:"), fatNo, 0);
    row(QStringLiteral("Sat.Tar.:"), satTar, 2);
    row(QStringLiteral("Vade Tar.:"), vadeTar, 4);
    ++r;
    row(QStringLiteral("İsk.%:"), iskYuzde, 0);
    row(QStringLiteral("Sat.Tipi"), satTipi, 2);
    row(QStringLiteral("Açıklama"), aciklama, 4);
    ++r;
    hg->addWidget(new QLabel(QStringLiteral("Müşteri Adı / ID:"), Panel2), r, 0);
    hg->addWidget(firmaAdi, r, 1, 1, 3);
    hg->addWidget(firmaId, r, 4);
    hg->addWidget(BitBtn1, r, 5);

    // ---- the totals
    auto* totals = new QGroupBox(this);
    auto* tg = new QFormLayout(totals);
    // Each pair is a caption and the ib1 field shown under it; each text is named "txt" plus its
    // field so it can be found by name.
    const std::pair<const char*, const char*> totalFields[] = {
        {"Fat.Alt Top.", "SATTOPLAM"},   {"Fat İsk.Top", "SATISKTOPLAM"}, {"Fat.Ara Top.", "SATARATOPLAM"},
        {"Ek İsk.Tut.", "SATEKISKONTO"}, {"Fat.Kdv T.", "SATKDVTOP"},     {"Fat.Ötv T.", "SATOTVTOP"},
        {"Toplam", "SATGENELTOP"}};
    for (const auto& [caption, field] : totalFields) {
        auto* t = new data::DBText(totals);
        t->setObjectName(QStringLiteral("txt") + QString::fromLatin1(field));
        t->setDisplayFormat(QStringLiteral("#,##0.00"));
        t->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        t->bind(ib1, QString::fromLatin1(field));
        tg->addRow(QString::fromUtf8(caption), t);
    }

    // ---- the line entry
    GroupBox4 = new QGroupBox(this);
    GroupBox4->setObjectName(QStringLiteral("GroupBox4"));
    auto* eg = new QHBoxLayout(GroupBox4);
    Edit1 = edit("Edit1");
    Edit4 = edit("Edit4");
    Edit6 = edit("Edit6");
    Edit6->setMaximumWidth(60);
    Edit7 = edit("Edit7");
    Edit7->setMaximumWidth(80);
    // The barcode box's own filter lets eventFilter see its keys; which keys pass is decided
    // there.
    Edit1->installEventFilter(this);
    // Enter in each entry box runs its step: barcode and name add a line, quantity and price
    // change the current line.
    connect(Edit1, &QLineEdit::returnPressed, this, [this] { barkodGir(Edit1->text()); });
    connect(Edit4, &QLineEdit::returnPressed, this, [this] { adGir(Edit4->text()); });
    connect(Edit6, &QLineEdit::returnPressed, this, [this] { adetGir(Edit6->text()); });
    connect(Edit7, &QLineEdit::returnPressed, this, [this] { fiyatGir(Edit7->text()); });
    Button10 = button("Button10", QStringLiteral("Sil"));
    connect(Button10, &QPushButton::clicked, this, [this] { sonSatiriSil(); });
    // Holds the number of lines of the current sale; loadLines, addProductLine and ib2's
    // AfterScroll hook keep it up to date.
    Label16 = label("Label16", QStringLiteral("0"));
    Label26 = label("Label26");
    Label24 = label("Label24");
    eg->addWidget(new QLabel(QStringLiteral("Barkod:"), GroupBox4));
    eg->addWidget(Edit1, 2);
    eg->addWidget(new QLabel(QStringLiteral("Ürün Adı:"), GroupBox4));
    eg->addWidget(Edit4, 3);
    eg->addWidget(new QLabel(QStringLiteral("Adet:"), GroupBox4));
    eg->addWidget(Edit6);
    eg->addWidget(new QLabel(QStringLiteral("Sat.Fiy"), GroupBox4));
    eg->addWidget(Edit7);
    eg->addWidget(Button10);
    eg->addWidget(new QLabel(QStringLiteral("Sat.Sayısı:"), GroupBox4));
    eg->addWidget(Label16);
    eg->addWidget(new QLabel(QStringLiteral("Stok Ad:"), GroupBox4));
    eg->addWidget(Label26);
    eg->addWidget(Label24);

    cxGrid1DBTableView1 = new data::DataGrid(this);
    cxGrid1DBTableView1->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    cxGrid1DBTableView1->setDataSet(ib2);
    QList<Column> cols;
    auto col = [&](const char* field, const QString& caption, int width, bool editable,
                   const QString& format = QString()) {
        Column c = Column::of(QString::fromLatin1(field), caption, width, format);
        c.readOnly = !editable;
        cols << c;
    };
    const QString money = QStringLiteral("#,##0.00");
    col("SFATURUNBARKOD", QStringLiteral("Barkod"), 105, false);
    col("SFATURUNAD", QStringLiteral("Ürün Adı"), 220, false);
    col("SFATMIKTAR", QStringLiteral("Adet"), 45, true);
    col("SFATBIRIM", QStringLiteral("Birim"), 45, false);
    col("SFATKDV", QStringLiteral("Kdv"), 35, false);
    col("SFATOTV", QStringLiteral("Ötv"), 35, false);
    col("SFATTUTAR", QStringLiteral("Ad.Fiy."), 70, true, money);
    col("SFATIST1", QStringLiteral("Isk1"), 40, true);
    col("SFATISK2", QStringLiteral("Isk2"), 40, true);
    col("SFATISK3", QStringLiteral("Isk3"), 40, true);
    col("SFATISKTOPLAM", QStringLiteral("Isk Tp."), 65, false, money);
    col("SFATKDVTOPLAM", QStringLiteral("Kdv T."), 65, false, money);
    col("SFATOTVTOPLAM", QStringLiteral("Ötv T."), 60, false, money);
    col("SFATTOPLAM", QStringLiteral("Gen. T."), 80, false, money);
    cxGrid1DBTableView1->setColumns(cols);
    cxGrid1DBTableView1->setToolTip(QStringLiteral("Değişiklikden Sonra ENTER Kullanın"));
    cxGrid1DBTableView1->setEmptyText(QStringLiteral("Kayıt Yok"));
    cxGrid1DBTableView1->setEnterMovesToNextCell(true);
    // Footer sums for the quantity and money columns; the quantity sum has no number format.
    for (const char* f : {"SFATMIKTAR", "SFATISKTOPLAM", "SFATKDVTOPLAM", "SFATOTVTOPLAM", "SFATTOPLAM"})
        cxGrid1DBTableView1->setFooterSum(cxGrid1DBTableView1->columnForField(QString::fromLatin1(f)),
                                          f == std::string_view("SFATMIKTAR") ? QString() : money);
    // An edited cell recomputes its line once the edit is in the record.
    connect(cxGrid1DBTableView1, &data::DataGrid::editValueChanged, this,
            [this] { QTimer::singleShot(0, this, [this] { satirHesapla(); }); });
    // A click shows the stock of the clicked line's product; a double click opens its movements.
    connect(cxGrid1DBTableView1, &data::DataGrid::cellClicked, this, [this] { satirStok(); });
    connect(cxGrid1DBTableView1, &data::DataGrid::cellDoubleClicked, this, [this] { urunHareketleri(); });
    cxGrid1DBTableView1->setMinimumWidth(cxGrid1DBTableView1->widthForAllColumns());

    // ---- the bottom panel
    Label5 = label("Label5", QStringLiteral("Satış adeti: 0"));
    Label19 = label("Label19", QStringLiteral("Toplam Kasa: 0"));
    Label22 = label("Label22");
    QFont bold = Label22->font();
    bold.setBold(true);
    for (QLabel* l : {Label5, Label19, Label22}) l->setFont(bold);
    Label22->setStyleSheet(QStringLiteral("color: #b00000;"));
    Button2 = button("Button2", QStringLiteral("Satış Kapat(F10)"));
    // Stays disabled until applyEditingState finds an open sale.
    Button2->setEnabled(false);
    Button7 = button("Button7", QStringLiteral("ÇIKIŞ"));
    Button3 = button("Button3", QStringLiteral("A.Kapat"), QStringLiteral("Sol Listede ki Açık satışları Kapatır."));
    Button5 = button("Button5", QStringLiteral("Transfer"));
    Button5->hide();
    connect(Button2, &QPushButton::clicked, this, [this] { satisKapat(); });
    connect(Button7, &QPushButton::clicked, this, &QWidget::close);
    connect(Button3, &QPushButton::clicked, this, &TForm13::acikKapat);
    connect(Button5, &QPushButton::clicked, this, &TForm13::transfer);

    // ---- hidden carriers and helpers
    Edit3 = edit("Edit3");
    Edit5 = edit("Edit5");
    Edit3->hide();
    Edit5->hide();
    Memo2 = new QPlainTextEdit(this);
    Memo2->setObjectName(QStringLiteral("Memo2"));
    Memo2->setReadOnly(true);
    Memo2->setMaximumHeight(110);
    Button1 = button("Button1", QStringLiteral("Satırlar"));
    Button4 = button("Button4", QStringLiteral("Hesapla"));
    Button8 = button("Button8", QStringLiteral("Satır Hesapla"));
    Button9 = button("Button9", QStringLiteral("Stok"));
    // Hidden buttons that run the same steps as the code paths using them.
    for (QPushButton* b : {Button1, Button4, Button8, Button9}) b->hide();
    connect(Button1, &QPushButton::clicked, this, &TForm13::loadLines);
    connect(Button4, &QPushButton::clicked, this, [this] { tumSatirlariHesapla(); });
    connect(Button8, &QPushButton::clicked, this, [this] { satirHesapla(); });
    connect(Button9, &QPushButton::clicked, this, &TForm13::satirStok);

    // ---- layout: the list of sales beside the sale's header, the lines
    // under both across the window with the totals beside them (the two
    // grids side by side do not fit a 1366-pixel screen)
    auto* main = new QVBoxLayout(this);
    main->addLayout(tools);
    auto* top = new QHBoxLayout;
    top->addWidget(listBox, 0);
    auto* headerBox = new QGroupBox(this);
    auto* hb = new QVBoxLayout(headerBox);
    hb->addWidget(Panel2);
    hb->addStretch(1);
    top->addWidget(headerBox, 1);
    main->addLayout(top);
    main->addWidget(GroupBox4);
    auto* linesRow = new QHBoxLayout;
    auto* linesColumn = new QVBoxLayout;
    linesColumn->addWidget(cxGrid1DBTableView1, 1);
    linesColumn->addWidget(Memo2);
    linesRow->addLayout(linesColumn, 1);
    auto* totalsColumn = new QVBoxLayout;
    totalsColumn->addWidget(totals);
    totalsColumn->addStretch(1);
    linesRow->addLayout(totalsColumn, 0);
    main->addLayout(linesRow, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Label5);
    bottom->addWidget(Label19);
    bottom->addWidget(new QLabel(QStringLiteral("Durum:"), this));
    bottom->addWidget(Label22, 1);
    bottom->addWidget(Button3);
    bottom->addWidget(Button2);
    bottom->addWidget(Button7);
    main->addLayout(bottom);
    // (Initial size of the screen.)
    resize(1340, 700);
}

// Every ib1 hook is a no-op while m_listing is set, so the code that moves or closes ib1 itself
// decides what is reloaded.
void TForm13::wireData() {
    ib1->AfterOpen = [this](ib::Query&) {
        if (!m_listing) afterListOpen();
    };
    ib1->AfterClose = [this](ib::Query&) {
        if (!m_listing) afterListClose();
    };
    ib1->AfterScroll = [this](ib::Query& q) {
        // Only a move in Browse state reloads the lines; a scroll while the header is being edited
        // or inserted leaves the grid as it is.
        if (m_listing || q.state() != ib::DataSetState::Browse) return;
        afterSaleMove();
    };
    // The line count follows ib2 and is 0 when ib2 is closed.
    ib2->AfterScroll = [this](ib::Query& q) { Label16->setText(QString::number(q.active() ? q.recordCount() : 0)); };
}

void TForm13::closeEvent(QCloseEvent* event) {
    // While m_closing is set the close is refused.
    if (m_closing) {
        event->ignore();
        return;
    }
    setEnabled(true);
    if (Form30) Form30->close();
    if (Form36) Form36->close();
    if (Form8) Form8->close();
    if (Form10) Form10->close();
    // The queries are closed with the hooks silenced, so afterListClose does not run on a screen
    // that is going away.
    m_listing = true;
    ib2->close();
    ib1->close();
    m_listing = false;
    shell::log_yaz(user(), QStringLiteral("EKRAN ÇIKIŞ"), QStringLiteral("TOPTAN SATIŞ"), QString(), QString(),
                   QStringLiteral("KUL"));
    event->accept();
}

// Installed both on the application and on Edit1 and Edit2, so it sees key presses of every
// window; the ancestor check keeps the shortcuts to this screen.
bool TForm13::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == Edit1) {
            // The barcode box takes digits, Backspace and Enter only.
            const int k = key->key();
            // A key passes when it types one digit or is an editing, Tab or F1 to F12 key; for
            // example "a" beeps and is swallowed, "5" passes, and F10 passes on so the shortcut
            // below still runs from the barcode box.
            const bool digit = key->text().size() == 1 && key->text().at(0).isDigit();
            const bool allowed = digit || k == Qt::Key_Backspace || k == Qt::Key_Return || k == Qt::Key_Enter ||
                                 k == Qt::Key_Left || k == Qt::Key_Right || k == Qt::Key_Delete ||
                                 k == Qt::Key_Tab || k == Qt::Key_Backtab || (k >= Qt::Key_F1 && k <= Qt::Key_F12);
            if (!allowed) {
                QApplication::beep();
                return true;
            }
        }
        auto* w = qobject_cast<QWidget*>(watched);
        // While the screen is disabled (the finder open from lineEntry) the shortcuts are left to
        // other widgets.
        if (w && (w == this || isAncestorOf(w)) && isEnabled()) {
            switch (key->key()) {
            case Qt::Key_F2: yeniSatis(); return true;
            case Qt::Key_F4: Kaydet(); return true;
            case Qt::Key_F10:
                // F10 is swallowed even when no open sale is current; it closes the sale only when
                // one is.
                if (saleOpen()) satisKapat();
                return true;
            case Qt::Key_F12: faturaIptal(); return true;
            default: break;
            }
        }
    } else if (event->type() == QEvent::FocusIn && watched == Edit2) {
        // Cleared only while the box still holds exactly the hint text, so a typed number is kept.
        if (Edit2->text() == QLatin1String("Fat.No:")) Edit2->clear();
    }
    return QWidget::eventFilter(watched, event);
}

// ------------------------------------------------------------------- state

bool TForm13::saleListed() const {
    // True when ib1 is open and holds at least one sale.
    return ib1->active() && !ib1->isEmpty();
}

bool TForm13::saleOpen() const {
    // A listed sale counts as open while its SATAK field is "A"; only then can its header and
    // lines be edited.
    return saleListed() && ib1->fieldByName(QStringLiteral("SATAK")).asString() == QLatin1String("A");
}

bool TForm13::linesLoaded() const {
    return ib2->active();
}

qint64 TForm13::currentSale() const {
    // 0 when no sale is listed or the current row's SATID is null.
    if (!saleListed()) return 0;
    const ib::Field& f = ib1->fieldByName(QStringLiteral("SATID"));
    return f.isNull() ? 0 : f.asLargeInt();
}

// The header panel, the line entry and the close button are enabled only for an open sale.
void TForm13::applyEditingState() {
    const bool open = saleOpen();
    GroupBox4->setEnabled(open);
    Panel2->setEnabled(open);
    Button2->setEnabled(open);
}

void TForm13::addLog(const QString& step) {
    // Each log line starts with the current date and time.
    Memo2->appendPlainText(TrFormat::dateTime(os::clock().now()) + step);
    // The newest line in view, also after the user scrolled the log up.
    Memo2->verticalScrollBar()->setValue(Memo2->verticalScrollBar()->maximum());
    // The log and labels repaint; clicks wait until the step is over.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TForm13::loadLines() {
    // The sale's id is read before ib2 closes; ib2 closes even when ib1 is not open, so no lines
    // of an earlier sale stay in the grid.
    ui::runStep([&] {
        const qint64 id = currentSale();
        ib2->close();
        if (!ib1->active()) return;
        sales::openSelection(*ib2, W::saleLines(id));
        Label16->setText(QString::number(ib2->recordCount()));
    });
}

// ------------------------------------------------------------------- lists

W::ListRequest TForm13::request(W::ListKind kind, const QString& text) const {
    W::ListRequest r;
    r.kind = kind;
    r.from = mc1->date();
    r.to = mc2->date();
    r.today = os::clock().today();
    r.text = text;
    r.user = user();
    r.admin = r.user == QLatin1String("ADMIN");
    return r;
}

void TForm13::listele(W::ListKind kind, const QString& text) {
    const W::ListRequest r = request(kind, text);
    // Saved before the step runs, so reshowSale can restore it after listing a single sale.
    m_lastRequest = r;
    const kv::Session s = session();
    const bool ran = ui::runStep([&] {
        // The till total is read and shown first, rounded to two places half away from zero:
        // 10.125 shows as 10.13 and -10.125 as -10.13.
        const double total = W::listTotal(*s.db, *s.tr, r);
        Label19->setText(QStringLiteral("Toplam Kasa: ") +
                         TrFormat::floatToStr(TrFormat::roundHalfAwayFromZero(total, 2)));
        if (ib1->active()) {
            // ib1 closes with its hooks silenced, so afterListClose does not reset the total just
            // written to 0.
            m_listing = true;
            ib1->close();
            m_listing = false;
        }
        // Reopening runs AfterOpen, which selects the last sale and loads its lines through
        // afterListOpen.
        sales::openSelection(*ib1, W::saleList(r));
        // An empty Today list is closed again, and this close is not silenced: afterListClose
        // resets the labels and panels.
        if (kind == W::ListKind::Today && ib1->isEmpty()) ib1->close();
    });
    // A failed step may have left m_listing set; it is cleared so the hooks work again.
    if (!ran) m_listing = false;
}

// Brings a sale back into view after it was changed elsewhere: refresh the list, else find the
// sale in it, else list that sale alone.
void TForm13::reshowSale(qint64 satid) {
    const bool ran = ui::runStep([&] {
        m_listing = true;
        // Refreshing is silenced; afterSaleMove runs once, whichever branch finds the sale.
        if (ib1->active()) ib1->refresh();
        m_listing = false;
        if (currentSale() == satid) {
            afterSaleMove();
            return;
        }
        m_listing = true;
        const bool found = ib1->active() && ib1->locate(QStringLiteral("SATID"), {satid});
        m_listing = false;
        if (found) {
            afterSaleMove();
            return;
        }
        // Listing the single sale replaces m_lastRequest; the earlier request is put back so a
        // later relist repeats what the user asked.
        const W::ListRequest keep = m_lastRequest;
        listele(W::ListKind::Key, QString::number(satid));
        m_lastRequest = keep;
    });
    if (!ran) m_listing = false;
}

void TForm13::openSale(qint64 satid) {
    // The number is also shown in the number box, as if typed there.
    Edit2->setText(QString::number(satid));
    listele(W::ListKind::Key, QString::number(satid));
}

void TForm13::afterListOpen() {
    // An empty list shows a count of 0, closes the lines and disables editing.
    if (ib1->isEmpty()) {
        Label5->setText(QStringLiteral("Toplam Satış: 0"));
        ib2->close();
        applyEditingState();
        return;
    }
    m_listing = true;
    // The move to the last sale is silenced so afterSaleMove runs only once, just below.
    ib1->last();
    m_listing = false;
    Label5->setText(QStringLiteral("Toplam Satış:") + QString::number(ib1->recordCount()));
    afterSaleMove();
    cxGrid1DBTableView1->focusColumn(0);
    // Whatever islem held before, a freshly read list means the current sale is an existing one.
    islem = QStringLiteral("eski");
}

void TForm13::afterListClose() {
    // Resets everything that showed the sale that was current; also called directly by yeniSatis,
    // whose close is silenced.
    Button2->setEnabled(false);
    Label26->clear();
    ib2->close();
    ib4->close();
    Label5->setText(QStringLiteral("Satış adeti: 0"));
    Label19->setText(QStringLiteral("Toplam Kasa: 0"));
    applyEditingState();
}

void TForm13::afterSaleMove() {
    loadLines();
    const kv::Session s = session();
    ui::runStep([&] {
        // An empty or non-numeric SATFIRMAID gives 0, and the note box is then cleared.
        const qint64 cid = ib::text(*ib1, "SATFIRMAID").toLongLong();
        Edit5->setText(cid > 0 ? W::customerNote(*s.db, *s.tr, cid) : QString());
    });
    applyEditingState();
}

// -------------------------------------------------------------- a new sale

void TForm13::yeniSatis() {
    Edit5->clear();
    Memo2->hide();
    // Set before closing the list, so the picker callback creates a sale instead of rewriting one.
    islem = QStringLiteral("yeni");
    m_listing = true;
    ib2->close();
    ib1->close();
    m_listing = false;
    // ib1 was closed silently, so the reset is run here by hand before the customer is picked.
    afterListClose();
    firmaBul();
}

void TForm13::firmaBul() {
    Label22->setText(QStringLiteral("Firma Seç"));
    // A listed sale that is closed cannot get another customer; with ib1 closed, or islem "yeni",
    // the picker opens.
    if (!saleOpen() && ib1->active() && islem != QLatin1String("yeni")) {
        ui::dialogs().information(kTitle, QStringLiteral("Kapatılmış bir faturanın Bilgisini değiştiremessiniz..!"));
        Label22->clear();
        return;
    }
    TForm10::openFor(QStringLiteral("sat"));
    Label22->clear();
}

// ------------------------------------------------------------------- lines

W::SaleView TForm13::view() const {
    // The header, lines and totals queries handed together to the wholesale steps.
    return {*ib1, *ib2, *ibTotal};
}

bool TForm13::addProductLine(ib::Query& product) {
    // Lines are added only to an open sale whose lines are loaded.
    if (!saleOpen() || !linesLoaded()) return false;
    // The product's values are read before the step, so the stock and labels below name the chosen
    // product.
    const backoffice::products::ProductRow picked = backoffice::products::productRow(product);
    const bool ok = ui::runStep([&] {
        W::addLine(session(), view(), product, [](const QString& text) { ui::dialogs().information(kTitle, text); });
    });
    // After a failed step the lines are read again, so the grid matches the database.
    if (!ok) {
        loadLines();
        return false;
    }
    showStock(picked.uid);
    Label22->setText(QStringLiteral("Ürün Eklendi:") + picked.barcode + QStringLiteral(" - ") + picked.name);
    Label24->setText(QStringLiteral("Ürün Eklendi"));
    Label16->setText(QString::number(ib2->recordCount()));
    return true;
}

bool TForm13::lineEntry(const QString& text, bool byName) {
    // The sale only needs to be listed here; addProductLine refuses a closed sale.
    if (!saleListed() || !linesLoaded()) return false;
    return ui::runStepValue([&]() -> bool {
               // The lines grid moves to its last row before the search.
               if (!ib2->isEmpty()) ib2->last();
               // A barcode: the exact code first, by index; only a code no product
               // has exactly is looked for inside the barcodes.
               if (byName)
                   sales::openSelection(*ib4, W::productsByName(text));
               else
                   shell::barcodes::findByBarcode(*ib4, text, true);
               // No match: the lookup is closed and a message names whether a name or a barcode
               // was searched.
               if (ib4->isEmpty()) {
                   ib4->close();
                   ui::dialogs().information(kTitle, byName ? QStringLiteral("Bu İsimde ürün yok..")
                                                            : QStringLiteral("Bu Barkodda ürün yok.."));
                   return false;
               }
               // One match is added at once and focus moves to the quantity box.
               if (ib4->recordCount() == 1) {
                   const bool ok = addProductLine(*ib4);
                   ib4->close();
                   afterLineEntry();
                   return ok;
               }
               // Several matches: the screen is disabled until the finder's callback adds the
               // chosen product and enables it again; true means the finder opened, not that a
               // line was added.
               setEnabled(false);
               TForm30* finder = TForm30::openFor(QStringLiteral("sat"));
               // The finder shows the rows read here instead of searching again.
               finder->showResult(*ib4, finder->Edit1->text());
               ib4->close();
               return true;
           })
        .value_or(false);
}

void TForm13::afterLineEntry() {
    // The quantity box starts at 1, selected, so a typed quantity replaces it.
    Edit6->setText(QStringLiteral("1"));
    Edit6->setFocus();
    Edit6->selectAll();
}

bool TForm13::barkodGir(const QString& text) {
    if (text.isEmpty()) return false;
    // Set before the checks, so fiyatGir sends focus back to the barcode box after this entry.
    gonderen = QStringLiteral("B");
    if (!saleListed()) return false;
    // Five characters or fewer are ignored: "12345" is not searched, "123456" is.
    if (text.size() <= 5) return false; // too short for a barcode
    return lineEntry(text, false);
}

bool TForm13::adGir(const QString& text) {
    // "U" sends focus back to the name box after the price; names of four characters or fewer are
    // not searched.
    gonderen = QStringLiteral("U");
    if (!linesLoaded() || text.size() <= 4) return false;
    return lineEntry(text, true);
}

bool TForm13::postLine(const W::LineChange& change) {
    // Only an open sale with at least one line takes a change; a failed change reloads the lines.
    if (!saleOpen() || !linesLoaded() || ib2->isEmpty()) return false;
    const bool ok = ui::runStep([&] { W::changeLine(session(), view(), change); });
    if (!ok) loadLines();
    return ok;
}

bool TForm13::adetGir(const QString& text) {
    if (!linesLoaded() || ib2->isEmpty()) return false;
    bool isInt = false;
    // The quantity must be a whole number after trimming: " 3 " gives 3, "2,5" shows an error and
    // changes nothing.
    const int quantity = text.trimmed().toInt(&isInt);
    if (!isInt) {
        ui::dialogs().error(kTitle, QStringLiteral("'%1' geçerli bir tamsayı değil.").arg(text));
        return false;
    }
    W::LineChange change;
    change.quantity = quantity;
    if (!postLine(change)) return false;
    Label24->setText(QStringLiteral("Adet Yazıldı"));
    Edit6->clear();
    // After the quantity the price box gets the focus.
    Edit7->setFocus();
    return true;
}

bool TForm13::fiyatGir(const QString& text) {
    if (!linesLoaded()) return false;
    bool ok = true;
    // An empty price changes nothing and counts as success; the boxes are still cleared and focus
    // moves back.
    if (!text.trimmed().isEmpty()) {
        const std::optional<double> price = TrFormat::tryParseNumber(text);
        if (!price) {
            ui::dialogs().error(kTitle, TrFormat::numberError(text));
            return false;
        }
        W::LineChange change;
        change.price = *price;
        ok = postLine(change);
        if (ok) Label24->setText(QStringLiteral("Adet Yazıldı"));
    }
    Edit7->clear();
    Edit1->clear();
    Edit4->clear();
    (gonderen != QLatin1String("B") ? Edit4 : Edit1)->setFocus();
    return ok;
}

bool TForm13::satirHesapla() {
    if (!linesLoaded() || ib2->isEmpty()) return false;
    // The current line's stock state is read first and posted as a change that carries only that
    // state.
    const std::optional<QString> akpas = ui::runStepValue([&] { return W::lineStockState(session(), *ib2); });
    if (!akpas) return false;
    W::LineChange change;
    change.stockState = *akpas;
    return postLine(change);
}

bool TForm13::tumSatirlariHesapla() {
    if (!saleOpen() || !linesLoaded()) return false;
    // Recomputes every line of an open sale; a failure reloads the lines.
    const bool ok = ui::runStep([&] { W::recomputeLines(session(), view()); });
    if (!ok) loadLines();
    return ok;
}

bool TForm13::sonSatiriSil() {
    if (!saleOpen() || !linesLoaded() || ib2->isEmpty()) return false;
    const bool ok = ui::runStep([&] { W::deleteLastLine(session(), view()); });
    // Reloaded whether or not the delete succeeded.
    loadLines();
    return ok;
}

bool TForm13::Kaydet() {
    if (!ib1->active()) return false;
    // The header is saved only while ib1 is being edited; false means no list or a failed save.
    if (editing(*ib1) && !ui::runStep([&] { W::saveHeader(session(), *ib1); })) return false;
    // The panels are enabled again from the saved record.
    applyEditingState();
    return true;
}

// ----------------------------------------------------------- lines' extras

void TForm13::showStock(qint64 uid) {
    // If the step fails the label keeps its earlier stock.
    ui::runStep([&] { Label26->setText(TrFormat::floatToStr(W::stockOf(*ibStock, uid))); });
}

void TForm13::satirStok() {
    if (!linesLoaded() || ib2->isEmpty()) return;
    // The stock of the product on the grid's current line.
    showStock(ib::text(*ib2, "SFATUID").toLongLong());
}

void TForm13::urunHareketleri() {
    if (!saleListed() || !linesLoaded() || ib2->isEmpty()) return;
    // Opens the movements of the current line's product for the sale's customer.
    TForm36::openFor(ib::text(*ib1, "SATFIRMAID").toLongLong(), ib::text(*ib1, "SATFIRMAADI"),
                     ib::text(*ib2, "SFATUID").toLongLong(), ib::text(*ib2, "SFATURUNAD"));
}

void TForm13::rafBarkod() {
    if (!saleListed() || !linesLoaded() || ib2->isEmpty()) {
        ui::dialogs().information(kTitle, QStringLiteral("Aktif Satış Faturası Yok."));
        return;
    }
    // The rows are read by index, so ib2's current line does not move.
    QList<qint64> ids;
    QStringList texts;
    const int uidColumn = ib2->fieldByName(QStringLiteral("SFATUID")).index();
    for (int row = 0; row < ib2->recordCount(); ++row) {
        const QString id = ib2->rowValue(row, uidColumn).toString();
        if (id.isEmpty()) continue;
        texts << id;
        // idler keeps every non-empty UID in row order, repeats included; ids keeps each once:
        // rows 7, 9, 7 give idler "7,9,7" and ids [7, 9].
        if (!ids.contains(id.toLongLong())) ids << id.toLongLong();
    }
    idler = texts.join(QLatin1Char(','));
    TForm8::openOn(backoffice::products::byIds(ids));
}

QString TForm13::kar() {
    if (!saleListed() || !linesLoaded() || ib2->isEmpty()) return QString();
    return ui::runStepValue([&] {
               // The profit text is shown and returned; an empty string means no lines or a failed
               // step.
               const QString text = W::profitOf(session(), currentSale(), ib::number(*ib1, "SATGENELTOP"));
               ui::dialogs().information(kTitle, text);
               return text;
           })
        .value_or(QString());
}

bool TForm13::fiyatDegis() {
    const QString refused = QStringLiteral("Fatura Yok yada Fatura kapatılmış..İşlem İptal Edildi..");
    // The question is asked only for an open sale with loaded lines; answering no shows the same
    // refusal as a closed sale.
    if (!saleOpen() || !linesLoaded() ||
        !ui::dialogs().question(kTitle, QStringLiteral("Satış Fiyatları yerine Alış fiyatları güncellensinmi..?"))) {
        ui::dialogs().information(kTitle, refused);
        return false;
    }
    const bool ok = ui::runStep([&] { W::purchasePrices(session(), view()); });
    // Reloaded whether or not the update succeeded.
    loadLines();
    return ok;
}

QString TForm13::excel(const QString& path) {
    if (!linesLoaded()) return QString();
    // The notice is shown even when a path is given.
    ui::dialogs().information(kTitle, QStringLiteral("Liste Excele Aktarılacaktır.."));
    QString file = path;
    if (file.isEmpty())
        file = ui::dialogs().saveFile(QStringLiteral("Excel"), QDir::homePath(),
                                      QStringLiteral("Excel 97-2003 (*.xls)"), QStringLiteral("satis.xls"));
    // An empty path opens the save dialog, and a cancelled dialog returns an empty string.
    if (file.isEmpty()) return QString(); // cancelled: nothing written
    // The extension is added only when missing, in any case: "satis" becomes "satis.xls",
    // "SATIS.XLS" stays.
    if (!file.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive)) file += QStringLiteral(".xls");
    QString error;
    if (!cxGrid1DBTableView1->exportXls(file, &error)) {
        ui::dialogs().error(kTitle, error);
        return QString();
    }
    return file;
}

// ---------------------------------------------------------------- opening

namespace sales {

void registerWholesale() {
    // The screen is made once and found again through Form13.
    shell::provideScreen<TForm13>(shell::singleScreen<TForm13>(Form13, [] { return new TForm13(); }));
    // The account card's sale rows open on this screen by their key.
    TForm15::openSale = [](const QString& key) {
        // The sale opens only when the main window exists and opens this screen's entry; a
        // non-numeric key lists sale 0.
        if (!Form3) return;
        if (!Form3->openEntryOf<TForm13>()) return;
        if (Form13) Form13->openSale(key.toLongLong());
    };
}

} // namespace sales
