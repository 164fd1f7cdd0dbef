/*
 * Shows purchase invoices: ib1 holds the invoice headers found by the last search, and every move
 * in that list reloads ib2 with the current header's lines. The header and line panels are enabled
 * only while the current invoice is open, that is, while ALFATAK is "A". islem records the last
 * search or picker mode; showListTotal and the supplier picker callback read it. The picker is
 * registered under the key "alfat" and writes the chosen supplier into the header. Function keys
 * reach the screen through an application-wide event filter, and registerPurchases hands the
 * screen to the shell and lets the account card open an invoice here.
 */
#include "backoffice/purchases.h"

#include "backoffice/account_card.h"
#include "backoffice/customer_picker.h"
#include "backoffice/name_width.h"
#include "backoffice/purchase_queries.h"
#include "common/db_error.h"
#include "common/step_runner.h"
#include "common/turkish_order.h"
#include "platform/data/data_grid.h"
#include "platform/data/db_edits.h"
#include "platform/ib/action.h"
#include "platform/ib/ib.h"
#include "platform/os/seams.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/select_on_entry.h"
#include "shell/main_session.h"
#include "shell/mainform.h"
#include "shell/screens.h"
#include "shell/shop_data.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

// The one screen instance. registerPurchases hands it to shell::singleScreen, and the account
// card's hook reads it. The destructor clears it only when it points at the instance being
// destroyed.
TForm9* Form9 = nullptr;

std::function<void(TForm9&, const QString&, const std::optional<backoffice::Selection>&)> TForm9::openFinder;
std::function<void(const QString&)> TForm9::openShelfPool;

namespace {

// Display format for the header's money totals; the line grid spells out the same format inline.
const QString kMoney = QStringLiteral("#,##0.00₺");

// Auto-default is off, so that Enter, which the edits and the line grid use, never goes to a
// button.
QPushButton* makeButton(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

QLineEdit* makeEdit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

} // namespace

// The queries are built before the panels because every data control binds to ib1 or ib2 as it is
// created.
TForm9::TForm9(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Form9"));
    setWindowTitle(QStringLiteral("Alış Faturaları"));

    const kv::Session s = shell::currentSession();
    ib1 = new ib::Query(s.db, s.tr, this);
    ib1->setObjectName(QStringLiteral("ib1"));
    // The list starts on the open invoices. It is opened before AfterScroll is set, so no lines
    // are loaded for it here.
    backoffice::purchases::prepareHeaders(*ib1);
    backoffice::purchases::selectOpenHeaders(*ib1);
    // Each header post stamps the user's name cut to its first five characters, so "ABCDEFG" is
    // stored as "ABCDE".
    ib1->BeforePost = [](ib::Query& q) {
        q.fieldByName(QStringLiteral("ALFATKUL")).setAsString(shell::currentSession().user.left(5));
    };
    // Every post is committed at once, except while an ib action is running.
    ib1->AfterPost = [](ib::Query& q) { ib::commitUnlessInAction(*q.transaction()); };
    // Moving to another header reloads its lines and sets whether its panels may be edited.
    ib1->AfterScroll = [this](ib::Query&) { headerChanged(); };
    // ib2 is tested because this handler is set before ib2 exists. Closing the header list leaves
    // nothing to show lines for.
    ib1->AfterClose = [this](ib::Query&) {
        if (ib2) ib2->close();
        setPanelsEnabled(false);
    };

    ib2 = new ib::Query(s.db, s.tr, this);
    ib2->setObjectName(QStringLiteral("ib2"));
    backoffice::purchases::prepareLines(*ib2);
    // A new line takes the current header's ALID as its parent. The ALID is 0 when no header is
    // current.
    ib2->OnNewRecord = [this](ib::Query& q) {
        q.fieldByName(QStringLiteral("ALFBASID")).setAsInteger(currentAlid());
        status(QStringLiteral("Ürün Eklendi"));
    };
    // Label21 shows the line count, refreshed after each post and on each open.
    ib2->AfterPost = [this](ib::Query& q) {
        Label21->setText(QString::number(q.recordCount()));
        ib::commitUnlessInAction(*q.transaction());
    };
    ib2->AfterOpen = [this](ib::Query& q) { Label21->setText(QString::number(q.recordCount())); };

    ib4 = new ib::Query(s.db, s.tr, this);
    ib4->setObjectName(QStringLiteral("ib4"));

    // The invoice list with its filters beside the invoice's header and
    // totals; the lines under them across the whole window (beside the list
    // the lines' columns had no room for a product's name and barcode); the
    // buttons at the bottom. Built in the order the keyboard goes through them.
    auto* left = new QGroupBox(QStringLiteral("Alış Faturası Arama"), this);
    buildSearchPanel(left);
    auto* headerHost = new QWidget(this);
    buildHeaderPanel(headerHost);
    GroupBox4 = new QGroupBox(this);
    GroupBox4->setObjectName(QStringLiteral("GroupBox4"));
    buildLinePanel(GroupBox4);
    auto* bar = new QWidget(this);
    buildButtonBar(bar);

    auto* top = new QHBoxLayout;
    top->addWidget(left, 1);
    top->addWidget(headerHost, 0);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(GroupBox4, 1);
    layout->addWidget(bar);
    // Panels start disabled: the open-invoice list was loaded without AfterScroll, so nothing is
    // current until a search or a scroll runs headerChanged.
    resize(1340, 700);

    setPanelsEnabled(false);
    registerPicker();
    // The screen sees its keys before its controls do.
    qApp->installEventFilter(this);
}

// The filter is removed first so that no key reaches a half-destroyed screen. The close handlers
// are cleared before the queries close, so closing ib1 does not call headerChanged or
// setPanelsEnabled during destruction. The lines are closed before their header.
TForm9::~TForm9() {
    qApp->removeEventFilter(this);
    TForm10::unregisterCaller(QStringLiteral("alfat"));
    ib1->AfterClose = nullptr;
    ib1->AfterScroll = nullptr;
    ib2->close();
    ib1->close();
    if (Form9 == this) Form9 = nullptr;
}

void TForm9::buildSearchPanel(QWidget* host) {
    // The captions above their boxes: a supplier's whole name fits the
    // combo box in a narrow column beside the list.
    auto* form = new QFormLayout;
    form->setRowWrapPolicy(QFormLayout::WrapAllRows);
    form->setVerticalSpacing(2);
    // Enter in the number box runs the number search.
    Edit1 = makeEdit(host, "Edit1");
    connect(Edit1, &QLineEdit::returnPressed, this, &TForm9::searchNumber);
    form->addRow(QStringLiteral("Al.Fat.No:"), Edit1);
    ComboBox1 = new QComboBox(host);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    const kv::Session s = shell::currentSession();
    ui::runStep([&] {
        QStringList names = backoffice::purchases::accountNames(*s.db, *s.tr);
        // The names are ordered by sortTr before filling the combo box.
        sortTr(names);
        ComboBox1->addItems(names);
    });
    // No supplier is chosen at first. textActivated fires only on a user's choice, so this setting
    // starts no search, and showListTotal then reads an empty supplier.
    ComboBox1->setCurrentIndex(-1);
    // The extra 36 pixels leave room for the drop-down arrow and the frame beside the widest name.
    ComboBox1->setMinimumWidth(backoffice::accountNameWidth(ComboBox1->fontMetrics()) + 36);
    connect(ComboBox1, &QComboBox::textActivated, this, &TForm9::searchSupplier);
    form->addRow(QStringLiteral("Firma Adı:"), ComboBox1);
    Edit3 = makeEdit(host, "Edit3");
    connect(Edit3, &QLineEdit::returnPressed, this, &TForm9::searchSupplierText);
    // A free-text supplier search without a caption, placed under the combo box.
    form->addRow(QString(), Edit3);
    // Both dates start on today, as the clock seam reports it.
    const QDate today = os::clock().today();
    Maskedit1 = new QDateEdit(today, host);
    Maskedit1->setObjectName(QStringLiteral("Maskedit1"));
    Maskedit2 = new QDateEdit(today, host);
    Maskedit2->setObjectName(QStringLiteral("Maskedit2"));
    for (QDateEdit* d : {Maskedit1, Maskedit2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    }
    // Changing the start date copies it into the end date. Setting the start to 03.02 makes the
    // range that single day until the end date is changed again.
    connect(Maskedit1, &QDateEdit::dateChanged, this, [this](const QDate& d) { Maskedit2->setDate(d); });
    form->addRow(QStringLiteral("Başlangıç Tarihi:"), Maskedit1);
    form->addRow(QStringLiteral("Bitiş Tarihi:"), Maskedit2);

    auto* buttons = new QHBoxLayout;
    Button5 = makeButton(host, "Button5", QStringLiteral("Bul"));
    BitBtn3 = makeButton(host, "BitBtn3", QStringLiteral("Açık"));
    BitBtn2 = makeButton(host, "BitBtn2", QStringLiteral("Kapalı"));
    connect(Button5, &QPushButton::clicked, this, &TForm9::searchDates);
    connect(BitBtn3, &QPushButton::clicked, this, &TForm9::listOpen);
    connect(BitBtn2, &QPushButton::clicked, this, &TForm9::listClosed);
    for (QPushButton* b : {Button5, BitBtn3, BitBtn2}) buttons->addWidget(b);

    DBGrid1 = new data::DataGrid(host);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSet(ib1);
    // The list is read-only; the header is edited through Panel2.
    DBGrid1->setReadOnly(true);
    // A supplier's name whole in its column (with the cell's margins).
    const int nameColumn = backoffice::accountNameWidth(DBGrid1->fontMetrics()) + 12;
    DBGrid1->setColumns({data::Column::of("ALFATTARIHI", "Fat.Tar.", 80, "dd.mm.yyyy"),
                         data::Column::of("ALFATNO", "Fat.No", 60),
                         data::Column::of("ALFATFIRMAADI", "Firma Adı", nameColumn),
                         data::Column::of("ALFATAK", "A/K", 30)});
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The list is never narrower than its four columns together.
    DBGrid1->setMinimumWidth(DBGrid1->widthForAllColumns());

    auto* totalCaption = new QLabel(QStringLiteral("Alış Fat.Toplamları:"), host);
    Label25 = new QLabel(QStringLiteral("0"), host);
    Label25->setObjectName(QStringLiteral("Label25"));
    QFont bold = Label25->font();
    bold.setBold(true);
    Label25->setFont(bold);

    // The filters in a column beside the list, the list's total under it.
    auto* row = new QHBoxLayout(host);
    auto* filters = new QVBoxLayout;
    filters->addLayout(form);
    filters->addLayout(buttons);
    filters->addStretch(1);
    row->addLayout(filters, 0);
    auto* list = new QVBoxLayout;
    list->addWidget(DBGrid1, 1);
    auto* total = new QHBoxLayout;
    total->addWidget(totalCaption);
    total->addWidget(Label25, 1);
    list->addLayout(total);
    row->addLayout(list, 1);
}

// The header fields bind to ib1, so they always show the header the list is on.
void TForm9::buildHeaderPanel(QWidget* host) {
    Panel2 = new QGroupBox(QStringLiteral("Fatura Bilgileri"), host);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto* grid = new QGridLayout(Panel2);
    DBEditNo = new data::DBEdit(Panel2);
    DBEditNo->setObjectName(QStringLiteral("DBEdit1"));
    // Invoice numbers are limited to 10 characters.
    DBEditNo->setFieldMaxLength(10);
    // The number and the discount post when the user leaves them. The dates and the payment type
    // are saved by eventFilter instead.
    DBEditNo->setPostOnExit(true);
    DBEditNo->bind(ib1, QStringLiteral("ALFATNO"));
    auto date = [&](const char* name, const char* field) {
        auto* d = new data::DBDateEdit(Panel2);
        d->setObjectName(QString::fromLatin1(name));
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        // Each may be left empty; the close refuses an empty invoice or stock date.
        d->setEmptyAllowed(true);
        d->bind(ib1, QString::fromLatin1(field));
        return d;
    };
    DBDate1 = date("DBDateEdit1", "ALFATTARIHI");
    DBDate2 = date("DBDateEdit2", "ALFATVADETARIHI");
    DBDate3 = date("DBDateEdit3", "ALFSTOKTARIHI");
    DBComboBox1 = new data::DBComboBox(Panel2);
    DBComboBox1->setObjectName(QStringLiteral("DBComboBox1"));
    DBComboBox1->addItems(backoffice::purchases::paymentTypes());
    DBComboBox1->bind(ib1, QStringLiteral("ALFATTIPI"));
    DBEditFirma = new data::DBEdit(Panel2);
    DBEditFirma->setObjectName(QStringLiteral("DBEdit2"));
    // The supplier's name is not typed here; it changes only through the picker that firmaBul
    // opens.
    DBEditFirma->setReadOnly(true);
    DBEditFirma->bind(ib1, QStringLiteral("ALFATFIRMAADI"));
    DBEditIsk = new data::DBNumberEdit(Panel2);
    DBEditIsk->setObjectName(QStringLiteral("DBEdit3"));
    DBEditIsk->setDecimals(0);
    // The extra discount is a whole percentage from 0 to 100.
    DBEditIsk->setRange(0, 100);
    DBEditIsk->setPostOnExit(true);
    DBEditIsk->bind(ib1, QStringLiteral("ALFATEKISKYUZDE"));
    cxButton9 = makeButton(Panel2, "cxButton9", QStringLiteral("Firma Bul (F6)"));
    cxButton9->setToolTip(QStringLiteral("Alım Yapılan Firmayı Seçin"));
    connect(cxButton9, &QPushButton::clicked, this, &TForm9::firmaBul);
    // The header's changes are posted when a field is left (eventFilter).

    for (QWidget* w : std::initializer_list<QWidget*>{DBDate1, DBDate2, DBDate3}) w->setMinimumWidth(105);
    DBEditNo->setMinimumWidth(90);
    DBComboBox1->setMinimumWidth(95);
    DBEditIsk->setMaximumWidth(50);
    // The supplier's name whole, with the edit's frame and margins.
    DBEditFirma->setMinimumWidth(backoffice::accountNameWidth(DBEditFirma->fontMetrics()) + 14);
    // One field a row, so the header stands beside the invoice list.
    grid->setVerticalSpacing(3);
    // Each field is pushed left with a stretch, so a narrow edit does not widen to fill the
    // column.
    auto caption = [&](const char* text, int row) {
        grid->addWidget(new QLabel(QString::fromUtf8(text), Panel2), row, 0);
    };
    auto field = [&](QWidget* w, int row) {
        auto* line = new QHBoxLayout;
        line->addWidget(w);
        line->addStretch(1);
        grid->addLayout(line, row, 1);
    };
    caption("Fatura No:", 0);
    field(DBEditNo, 0);
    caption("Fatura Tar.:", 1);
    field(DBDate1, 1);
    caption("Vade Tar.:", 2);
    field(DBDate2, 2);
    caption("Stok Tarihi:", 3);
    field(DBDate3, 3);
    caption("Fatura Tipi:", 4);
    field(DBComboBox1, 4);
    caption("Fat.Altı Ek İsk:", 5);
    auto* isk = new QHBoxLayout;
    isk->addWidget(DBEditIsk);
    isk->addWidget(new QLabel(QStringLiteral("%"), Panel2));
    isk->addStretch(1);
    isk->addWidget(cxButton9);
    grid->addLayout(isk, 5, 1);
    caption("Firma Adı:", 6);
    grid->addWidget(DBEditFirma, 6, 1);
    // The stretch under the last row keeps the rows packed at the top.
    grid->setRowStretch(7, 1);

    auto* sums = new QGroupBox(QStringLiteral("Fatura Toplamları"), host);
    sums->setObjectName(QStringLiteral("Panel3"));
    auto* sumGrid = new QGridLayout(sums);
    // Each caption is paired with the header column that its read-only total shows.
    const std::pair<const char*, const char*> fields[] = {
        {"Fat.Alt Top.:", "ALFATTOPLAM"},  {"Fat İsk.Top:", "ALFATISKTOPLAM"}, {"Fat.Ara Top.:", "ALFATARATOPLAM"},
        {"Ek İsk.Tut.:", "ALFATEKISKONTO"}, {"Fat.KDV Top.:", "ALFATKDVTOP"},   {"Fat.ÖTV Top.:", "ALFATOTVTOP"},
        {"Fatura Toplamı:", "ALFATGENELTOP"}};
    int i = 0;
    for (const auto& [caption, field] : fields) {
        auto* t = new data::DBText(sums);
        t->setObjectName(QStringLiteral("DBText_") + QString::fromLatin1(field));
        t->setDisplayFormat(kMoney);
        t->bind(ib1, QString::fromLatin1(field));
        t->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        t->setMinimumWidth(90);
        // totals keeps the order of fields, so its last entry is the grand total.
        totals << t;
        // One a row, the grand total last.
        sumGrid->addWidget(new QLabel(QString::fromUtf8(caption), sums), i, 0);
        sumGrid->addWidget(t, i, 1);
        ++i;
    }
    sumGrid->setVerticalSpacing(3);
    // The stretch after the last total keeps the totals at the top.
    sumGrid->setRowStretch(i, 1);
    // Only the grand total is bold.
    QFont bold = totals.last()->font();
    bold.setBold(true);
    totals.last()->setFont(bold);

    auto* h = new QHBoxLayout(host);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(Panel2, 1);
    h->addWidget(sums, 1);
}

void TForm9::buildLinePanel(QWidget* host) {
    auto* boxes = new QGridLayout;
    Edit4 = makeEdit(host, "Edit4");
    Edit2 = makeEdit(host, "Edit2");
    // The barcode accepts digits only, and it may be empty.
    Edit2->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), Edit2));
    edit5 = makeEdit(host, "edit5");
    // The quantity must be a whole number from 1 to 999999 for the validator to accept it.
    edit5->setValidator(new QIntValidator(1, 999999, edit5));
    edit6 = makeEdit(host, "edit6");
    edit7 = makeEdit(host, "edit7");
    // The quantity and the prices the line brings are typed over.
    for (QLineEdit* e : {edit5, edit6, edit7})
        ui::selectTextOnEntry(e);
    // Label21 holds the line count; Label27 shows status messages through status().
    Label21 = new QLabel(QStringLiteral("0"), host);
    Label21->setObjectName(QStringLiteral("Label21"));
    Label27 = new QLabel(QStringLiteral(".."), host);
    Label27->setObjectName(QStringLiteral("Label27"));
    QFont bold = Label27->font();
    bold.setBold(true);
    Label27->setFont(bold);
    Label21->setFont(bold);
    cxButton5 = makeButton(host, "cxButton5", QStringLiteral("Sil"));
    cxButton13 = makeButton(host, "cxButton13", QStringLiteral("Bul"));
    cxButton13->setToolTip(QStringLiteral("Listede barkodu okutulan ürünü bulur"));
    cxButton8 = makeButton(host, "cxButton8", QStringLiteral("Fatura Kapat (F10)"));
    connect(cxButton5, &QPushButton::clicked, this, [this] { Sil(); });
    connect(cxButton13, &QPushButton::clicked, this, &TForm9::Bul);
    connect(cxButton8, &QPushButton::clicked, this, [this] { faturaKapat(); });

    boxes->addWidget(new QLabel(QStringLiteral("Ürün Adı:")), 0, 0);
    boxes->addWidget(Edit4, 0, 1);
    boxes->addWidget(new QLabel(QStringLiteral("Barkod:")), 0, 2);
    boxes->addWidget(Edit2, 0, 3);
    boxes->addWidget(new QLabel(QStringLiteral("Adet:")), 0, 4);
    boxes->addWidget(edit5, 0, 5);
    boxes->addWidget(new QLabel(QStringLiteral("Alış Fiy.:")), 0, 6);
    boxes->addWidget(edit6, 0, 7);
    boxes->addWidget(new QLabel(QStringLiteral("Sat.Fiy.:")), 0, 8);
    boxes->addWidget(edit7, 0, 9);
    boxes->addWidget(new QLabel(QStringLiteral("Sat.Sayısı:")), 1, 0);
    boxes->addWidget(Label21, 1, 1);
    boxes->addWidget(Label27, 1, 2, 1, 3);
    auto* cmds = new QHBoxLayout;
    cmds->addWidget(cxButton5);
    cmds->addWidget(cxButton13);
    cmds->addWidget(cxButton8);
    boxes->addLayout(cmds, 1, 5, 1, 5);
    boxes->setColumnStretch(1, 3);
    boxes->setColumnStretch(3, 2);

    DBGrid2 = new data::DataGrid(host);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setDataSet(ib2);
    // Builds a line column and marks whether it may be edited in the grid.
    auto col = [](const char* field, const char* caption, int width, const char* format, bool readOnly) {
        data::Column c = data::Column::of(QString::fromLatin1(field), QString::fromUtf8(caption), width,
                                          QString::fromUtf8(format));
        c.readOnly = readOnly;
        return c;
    };
    // Every column side by side across the window; the room beside them goes
    // to the product's name and barcode when they need it.
    DBGrid2->setColumns({col("ALFURUNAD", "Ürün Adı", 140, "", true), col("ALFURUNBARKOD", "Barkod", 100, "", true),
                         col("ALFMIKTAR", "Ad.", 45, "", false), col("ALFTUTAR", "Ad.F.", 76, "#,##0.00₺", false),
                         col("ALFIST1", "İs1", 40, "0.00", false), col("ALFISK2", "İs2", 40, "0.00", false),
                         col("ALFISK3", "İs3", 40, "0.00", false), col("ALFBIRIM", "Birim", 46, "", true),
                         col("ALFKDV", "Kdv", 36, "", false), col("ALFOTV", "Ötv", 36, "", true),
                         col("ALFISKTOPLAM", "İsk.T.", 76, "#,##0.00₺", true),
                         col("ALFKDVTOPLAM", "Kdv T.", 76, "#,##0.00₺", true),
                         col("ALFOTVTOPLAM", "Ötv T.", 66, "#,##0.00₺", true),
                         col("ALFMALIYET", "Net.Fiy", 80, "#,##0.00₺", false),
                         col("ALFTOPLAM", "Toplam", 90, "#,##0.00₺", false)});
    // Enter walks the editable cells from left to right.
    DBGrid2->setEnterMovesToNextCell(true);
    // Remembers the column that had focus and calls gridColumnLeft with the column just left.
    // Moving from ALFMIKTAR to ALFTUTAR calls gridColumnLeft("ALFMIKTAR"). The first focus and
    // staying in the same column call nothing.
    connect(DBGrid2, &data::DataGrid::focusedColumnChanged, this, [this](int, const QString& field) {
        const QString left = m_lastGridField;
        m_lastGridField = field;
        if (!left.isEmpty() && left != field) gridColumnLeft(left);
    });
    // Enter on the last column goes on to the next line (never a new one).
    connect(DBGrid2, &data::DataGrid::enterOnLastCell, this, [this] {
        // Nothing happens on the last row, where recNo has reached recordCount, so Enter never
        // appends a line.
        if (!ib2->active() || ib2->recNo() >= ib2->recordCount()) return;
        ui::runStep([&] { ib2->next(); });
        // Column 2 is the quantity ("Ad."), where work on the next line begins.
        DBGrid2->focusColumn(2);
    });
    connect(DBGrid2, &data::DataGrid::cellClicked, this, [this](int, int, const QString&) { lineClicked(); });
    connect(DBGrid2, &data::DataGrid::cellDoubleClicked, this,
            [this](int, int, const QString&) { lineDoubleClicked(); });

    auto* v = new QVBoxLayout(host);
    v->addLayout(boxes);
    v->addWidget(DBGrid2, 1);
}

void TForm9::buildButtonBar(QWidget* host) {
    auto* h = new QHBoxLayout(host);
    h->setContentsMargins(0, 0, 0, 0);
    Button1 = makeButton(host, "Button1", QStringLiteral("Yeni Alış (F2)"));
    Button3 = makeButton(host, "Button3", QStringLiteral("Fatura Aç (F4)"));
    Button4 = makeButton(host, "Button4", QStringLiteral("Fat.İptal (F12)"));
    Button6 = makeButton(host, "Button6", QStringLiteral("Sat.Listesi"));
    Button7 = makeButton(host, "Button7", QStringLiteral("Excelden Al"));
    Button8 = makeButton(host, "Button8", QStringLiteral("Excele At"));
    Button9 = makeButton(host, "Button9", QStringLiteral("Sat.Değ.Hesapla"));
    Button10 = makeButton(host, "Button10", QStringLiteral("Raf Badkodu"));
    Button11 = makeButton(host, "Button11", QStringLiteral("Raf Hav.Ekle"));
    // Button2 has no caption and stays hidden; its only connection reloads the lines.
    Button2 = makeButton(host, "Button2", QString());
    Button2->hide();
    for (QPushButton* b : {Button1, Button3, Button4, Button6, Button7, Button8, Button9, Button10, Button11})
        h->addWidget(b);
    h->addStretch(1);
    connect(Button1, &QPushButton::clicked, this, &TForm9::yeniAlis);
    connect(Button3, &QPushButton::clicked, this, [this] { faturaAc(); });
    connect(Button4, &QPushButton::clicked, this, [this] { faturaIptal(); });
    connect(Button6, &QPushButton::clicked, this, &TForm9::satListesi);
    connect(Button7, &QPushButton::clicked, this, &TForm9::exceldenAl);
    connect(Button8, &QPushButton::clicked, this, [this] { exceleAt(); });
    connect(Button9, &QPushButton::clicked, this, [this] { satDegHesapla(); });
    connect(Button10, &QPushButton::clicked, this, &TForm9::rafBarkodu);
    connect(Button11, &QPushButton::clicked, this, [this] { rafHavEkle(); });
    connect(Button2, &QPushButton::clicked, this, &TForm9::reloadLines);
}

// ---------------------------------------------------------------- the customer picker

void TForm9::registerPicker() {
    // The picker calls back under "alfat". islem decides whether the choice starts a new header
    // ("yeni") or changes the supplier of the current one. When writePurchaseChoice returns false,
    // nothing else changes. On success the lines and panels follow the header, the whole screen is
    // enabled again, and focus moves to the barcode box.
    TForm10::registerCaller(QStringLiteral("alfat"), this, [this](TForm10&, const PickedAccount& a) {
        // The header's post sets its user (BeforePost of ib1).
        if (!backoffice::writePurchaseChoice(*ib1, islem == QLatin1String("yeni"), a, os::clock().today())) return;
        headerChanged();
        setEnabled(true);
        Edit2->setFocus();
    });
}

// islem is set before the picker opens because the callback reads it to choose a new header.
void TForm9::yeniAlis() {
    islem = QStringLiteral("yeni");
    TForm10::openFor(QStringLiteral("alfat"));
}

// Changing the supplier needs a current invoice, and a closed invoice is refused with a message.
// islem becomes "eski", so this also replaces the search mode that showListTotal later reports.
void TForm9::firmaBul() {
    if (!ib1->active() || ib1->isEmpty()) return;
    if (!currentIsOpen()) {
        ui::dialogs().information(ui::appTitle(), QStringLiteral("Kapalı Fatura değiştirilemez.."));
        return;
    }
    islem = QStringLiteral("eski");
    TForm10::openFor(QStringLiteral("alfat"));
}

// ---------------------------------------------------------------- header searches

bool TForm9::editing(const ib::Query& q) const {
    // True while the query has an edit or an insert that has not been posted.
    return q.state() == ib::DataSetState::Edit || q.state() == ib::DataSetState::Insert;
}

// An empty result closes ib1, and its AfterClose closes the lines and disables the panels. The
// number and date searches pass true, so they land on the last row of their list; the other
// searches stay on the first.
void TForm9::afterHeaderSearch(bool lastRow) {
    if (ib1->isEmpty()) {
        ib1->close();
        return;
    }
    if (lastRow) ib1->last();
    showListTotal();
    headerChanged();
}

// The total is asked for with every filter box's current value together with islem. Label25 keeps
// its old text when listTotal returns no value.
void TForm9::showListTotal() {
    backoffice::purchases::ListTotalQuery t;
    t.islem = islem;
    t.number = Edit1->text();
    t.supplier = ComboBox1->currentText();
    t.from = Maskedit1->date();
    t.to = Maskedit2->date();
    const kv::Session s = shell::currentSession();
    ui::runStep([&] {
        if (const auto total = backoffice::purchases::listTotal(*s.db, *s.tr, t))
            Label25->setText(backoffice::purchases::listTotalText(*total));
    });
}

// Each search sets islem before it runs, so the list total knows which filter produced the list.
void TForm9::searchNumber() {
    islem = QStringLiteral("fatura");
    ui::runStep([&] {
        backoffice::purchases::openHeadersByNumber(*ib1, Edit1->text());
        afterHeaderSearch(true);
    });
}

void TForm9::searchSupplier(const QString& name) {
    islem = QStringLiteral("firma");
    ui::runStep([&] {
        backoffice::purchases::openHeadersBySupplier(*ib1, name);
        afterHeaderSearch(false);
    });
}

// islem keeps its previous value here, so the list total follows whichever mode was set last.
void TForm9::searchSupplierText() {
    ui::runStep([&] {
        backoffice::purchases::openHeadersBySupplier(*ib1, Edit3->text());
        afterHeaderSearch(false);
    });
}

void TForm9::searchDates() {
    islem = QStringLiteral("tarih2");
    ui::runStep([&] {
        backoffice::purchases::openHeadersByDates(*ib1, Maskedit1->date(), Maskedit2->date());
        afterHeaderSearch(true);
    });
}

// "A" lists the open invoices, the same value currentIsOpen checks.
void TForm9::listOpen() {
    islem = QStringLiteral("açık");
    ui::runStep([&] {
        backoffice::purchases::openHeadersByState(*ib1, QStringLiteral("A"));
        afterHeaderSearch(false);
    });
}

// "K" lists the closed invoices.
void TForm9::listClosed() {
    islem = QStringLiteral("kapalı");
    ui::runStep([&] {
        backoffice::purchases::openHeadersByState(*ib1, QStringLiteral("K"));
        afterHeaderSearch(false);
    });
}

// The key must parse as a whole number: "42" opens ALID 42, and "42a" returns without doing
// anything. The invoice's number is copied into Edit1, so the number search and the list total see
// it; islem keeps its previous value.
void TForm9::openInvoice(const QString& key) {
    bool ok = false;
    const qint64 alid = key.toLongLong(&ok);
    if (!ok) return;
    ui::runStep([&] {
        backoffice::purchases::openHeaderById(*ib1, alid);
        if (!ib1->isEmpty()) Edit1->setText(ib1->fieldByName(QStringLiteral("ALFATNO")).asString());
        afterHeaderSearch(false);
    });
}

// ---------------------------------------------------------------- the current header

qint64 TForm9::currentAlid() const {
    if (!ib1->active() || ib1->isEmpty()) return 0;
    return ib1->fieldByName(QStringLiteral("ALID")).asLargeInt();
}

bool TForm9::currentIsOpen() const {
    return currentAlid() != 0 && ib1->fieldByName(QStringLiteral("ALFATAK")).asString() == QLatin1String("A");
}

// Either panel may still be null while the constructor is building the screen.
void TForm9::setPanelsEnabled(bool on) {
    if (Panel2) Panel2->setEnabled(on);
    if (GroupBox4) GroupBox4->setEnabled(on);
}

// With no header, the lines close and both panels go off. Otherwise the lines are reloaded, and
// the panels are enabled only for an open invoice.
void TForm9::headerChanged() {
    if (!ib1->active() || ib1->isEmpty()) {
        ib2->close();
        setPanelsEnabled(false);
        return;
    }
    reloadLines();
    setPanelsEnabled(currentIsOpen());
}

// When no header is current, the lines are closed rather than opened for ALID 0.
void TForm9::reloadLines() {
    ui::runStep([&] {
        const qint64 alid = currentAlid();
        if (alid == 0) {
            ib2->close();
            return;
        }
        backoffice::purchases::openLines(*ib2, alid);
    });
}

// After a change to the invoice, the list is brought back onto that invoice, then its lines and
// panels are refreshed.
void TForm9::refreshAfterChange(qint64 alid) {
    ui::runStep([&] {
        reshowInvoice(alid);
        headerChanged();
    });
}

// The list is re-read first, so the totals change in place. With an ALID of 0 the refreshed list
// stays where it is and the result is false. A true result means some list now sits on that ALID.
bool TForm9::reshowInvoice(qint64 alid) {
    if (ib1->active()) ib1->refresh();
    if (alid == 0) return false;
    if (ib1->active() && ib1->locate(QStringLiteral("ALID"), {alid})) return true;
    // The invoice no longer matches the list's search (its date changed, say):
    // the list shows it alone rather than another invoice taking its place.
    backoffice::purchases::openHeaderById(*ib1, alid);
    if (!ib1->isEmpty()) showListTotal();
    return !ib1->isEmpty();
}

// The repaint shows the text at once, even while a long step keeps the event loop busy.
void TForm9::status(const QString& text) {
    Label27->setText(text);
    Label27->repaint();
}

// ---------------------------------------------------------------- keys and closing

bool TForm9::handleKey(int key) {
    // Returns true for every key it takes. F10 is taken even when no open invoice lets it close
    // anything.
    switch (key) {
    case Qt::Key_F2: yeniAlis(); return true;
    case Qt::Key_F4: faturaAc(); return true;
    case Qt::Key_F6: firmaBul(); return true;
    case Qt::Key_F10:
        if (ib1->active() && currentIsOpen()) faturaKapat();
        return true;
    case Qt::Key_F12: faturaIptal(); return true;
    default: return false;
    }
}

// The filter sees every object in the application, so keys count only for this screen or its
// children, and only while it is the active window and enabled. Leaving a date or the payment type
// saves an unposted header, because those controls have no post-on-exit.
bool TForm9::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && (w == this || isAncestorOf(w)) && isActiveWindow() && isEnabled()) {
            if (handleKey(static_cast<QKeyEvent*>(event)->key())) return true;
        }
    }
    if (lineBoxKey(watched, event)) return true;
    if (event->type() == QEvent::FocusOut &&
        (watched == DBDate1 || watched == DBDate2 || watched == DBDate3 || watched == DBComboBox1)) {
        if (ib1->active() && editing(*ib1))
            ui::runStep([&] { backoffice::purchases::saveHeader(shell::currentSession(), *ib1); });
    }
    return QWidget::eventFilter(watched, event);
}

// m_closing makes the exit log and the clean-up run once, however many close events arrive.
// Unposted edits are cancelled before the queries close, lines before the header, so closing never
// posts a half-typed change.
void TForm9::closeEvent(QCloseEvent* event) {
    if (!m_closing) {
        m_closing = true;
        ui::runStep([&] {
            shell::log_yaz(shell::currentSession().user, QStringLiteral("EKRAN ÇIKIŞ"), QStringLiteral("ALIŞLAR"),
                           QString(), QString(), QStringLiteral("KUL"));
        });
        ui::runStep([&] {
            if (ib2->active() && editing(*ib2)) ib2->cancel();
            if (ib1->active() && editing(*ib1)) ib1->cancel();
            ib2->close();
            ib1->close();
        });
    }
    QWidget::closeEvent(event);
}

// ---------------------------------------------------------------- the menu entry

namespace backoffice {

// Registers the screen with the shell as a single instance kept in Form9.
void registerPurchases() {
    shell::provideScreen<TForm9>(shell::singleScreen<TForm9>(Form9, [] { return new TForm9(); }));
    // The account card's purchase rows open their invoice here.
    TForm15::openPurchase = [](const QString& key) {
        // The main form must exist and must open this screen before the invoice can be shown.
        // Form9 is checked again because opening the entry is what creates it.
        if (!Form3) return;
        if (!Form3->openEntryOf<TForm9>()) return;
        if (Form9) Form9->openInvoice(key);
    };
}

} // namespace backoffice
