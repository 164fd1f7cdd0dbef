// The product card: layout, dataset events, the list and its searches, the
// stock figures, save, delete, the web search, the pick lists and the keys.
#include "backoffice/product_card.h"
#include "backoffice/bulk_changes.h"
#include "backoffice/product_import.h"
#include "backoffice/product_steps.h"
#include "backoffice/quick_definitions.h"

#include "backoffice/labels.h"
#include "backoffice/name_width.h"
#include "backoffice/shelf_pool.h"
#include "backoffice/stock_ledger.h"

#include "common/db_error.h"
#include "common/prompts.h"
#include "common/step_runner.h"
#include "common/trformat.h"
#include "platform/data/data_grid.h"
#include "platform/data/db_edits.h"
#include "platform/ib/ib.h"
#include "platform/ib/rows.h"
#include "platform/ib/statements.h"
#include "platform/os/seams.h"
#include "platform/ui/dialogs.h"
#include "shell/main_session.h"
#include "shell/mainform.h"
#include "shell/screens.h"

#include <QFontMetrics>
#include <QStyle>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>

// Holds the one open product card. bringToFrontOrCreate sets it and the destructor clears it.
// registerProductCard hands the same pointer to shell::singleScreen, so a second request raises
// this card instead of building another.
TForm8* Form8 = nullptr;

namespace {

// Caption of the card's question, warning and information boxes. The delete password prompt
// carries its own title instead.
const QString kTitle = QStringLiteral("Kavrun");
namespace P = backoffice::products;

// Second colour of the alternating rows in both grids. The list grid pairs it with a pale green
// and the price history grid with grey.
QColor moneyGreen() {
    return QColor(192, 220, 192);
}

// Keys a digits-only field takes.
bool digitKey(const QKeyEvent* e, bool minus = false) {
    const QString t = e->text();
    if (e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) return true;
    if (e->key() == Qt::Key_Left || e->key() == Qt::Key_Right || e->key() == Qt::Key_Delete ||
        e->key() == Qt::Key_Tab || e->key() == Qt::Key_Home || e->key() == Qt::Key_End ||
        (e->modifiers() & Qt::ControlModifier))
        return true;
    if (t.isEmpty()) return true; // shift, function keys
    // Only a single typed character counts. QChar::isDigit also accepts decimal digits of other
    // scripts.
    if (t.size() == 1 && t.at(0).isDigit()) return true;
    return minus && t == QLatin1String("-");
}

// Both the main Return key and the keypad Enter count as Enter.
bool isEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// A blank or all-space field means no bound, so applyPriceRange can tell "not given" apart from
// zero. Any other text goes to TrFormat::parseNumber, and its result is returned as is.
std::optional<double> priceBound(const QLineEdit* e) {
    if (e->text().trimmed().isEmpty()) return std::nullopt;
    return TrFormat::parseNumber(e->text());
}

} // namespace

// Label printing hook shared by every card. The default maps a button's key ("5", "3", "yuzuk",
// "r1" to "r4") through kindForKey and prints from this card. A key with no kind does nothing.
// Whether the hook is empty decides, in labelButtonsEnabled, whether the seven label buttons are
// enabled.
std::function<void(TForm8&, const QString&)> TForm8::printLabel = [](TForm8& card, const QString& key) {
    if (const auto kind = backoffice::labels::kindForKey(key)) backoffice::labels::printFromCard(card, *kind);
};

// ------------------------------------------------------------ construction

TForm8::TForm8(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Form8"));
    setWindowTitle(QStringLiteral("Ürün Tanımı"));
    // The session is read once. Both queries use the same database and transaction, which the
    // search and figure helpers later take back from ib1.
    const kv::Session session = shell::currentSession();
    ib1 = new ib::Query(session.db, session.tr, this);
    ib1->setObjectName(QStringLiteral("ib1"));
    // ib1 is the product list behind DBGrid1 and every bound editor. Its fetch packet makes long
    // lists arrive in parts, which is why afterOpen and showPosition handle a list that is not
    // fully read.
    P::makeProductDataSet(*ib1);
    ib1->setFetchPacket(kFetchPacket);
    ib2 = new ib::Query(session.db, session.tr, this);
    ib2->setObjectName(QStringLiteral("ib2"));
    // ib2 holds the current product's price history shown in DBGrid2. reopenPriceHistory reloads
    // it for each product reached.
    P::makePriceHistoryDataSet(*ib2);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);
    auto* top = new QGroupBox(QStringLiteral("Ürün Arama"), this);
    buildSearchPanel(top);
    // The search panel gets the spare height. Panel3 below uses a Maximum vertical policy, so it
    // never grows past its contents.
    root->addWidget(top, 1);
    auto* bar = new QWidget(this);
    buildButtonBar(bar);
    root->addWidget(bar);
    Panel3 = new QWidget(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    buildDetailPanel(Panel3);
    Panel3->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    root->addWidget(Panel3);

    // The dataset hooks are wired before any list can open. The event filter then goes on every
    // child that exists at this point, so eventFilter sees the keys, focus changes and double
    // clicks of each editor. Widgets created after this loop are not covered.
    wireDataSets();
    wireEnterChain();
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    installEventFilter(this);

    // Edit7 starts with the session's OSF setting only when Form3 exists; otherwise it stays
    // empty.
    if (Form3) Edit7->setText(session.settings.OSF);
    // The detail editors stay disabled until a list opens with rows or an insert begins, since
    // both states enable Panel3 again.
    Panel3->setEnabled(false);
    showFigures("0", "0");
    // The label buttons follow the current printLabel hook from the start.
    labelButtonsEnabled();
    resize(1180, 690);
}

TForm8::~TForm8() {
    // The global is cleared only when it still points at this card. A card destroyed after another
    // has taken its place leaves the newer one registered.
    if (Form8 == this) Form8 = nullptr;
    // labelReports go with the card (report::Report is complete here).
}

void TForm8::buildSearchPanel(QWidget* host) {
    auto* row = new QHBoxLayout(host);
    auto* left = new QVBoxLayout;
    row->addLayout(left);
    auto edit = [host, left](const char* name, const QString& hint) {
        auto* e = new QLineEdit(host);
        e->setObjectName(QLatin1String(name));
        e->setPlaceholderText(hint);
        left->addWidget(e);
        return e;
    };
    // Barcode search field. eventFilter keeps it digits-only, Enter runs searchBarcode, and Ctrl+V
    // or the context menu runs pasteBarcode instead of a plain paste.
    Edit1 = edit("Edit1", QStringLiteral("Barkod Girin"));
    Edit1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Edit1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu m(Edit1);
        QAction* paste = m.addAction(QStringLiteral("Yapıştır"));
        paste->setShortcut(QKeySequence(QStringLiteral("Ctrl+V")));
        // The shortcut is only shown beside the menu entry. The Ctrl+V key itself is caught in
        // eventFilter, and both paths end in pasteBarcode.
        if (m.exec(Edit1->mapToGlobal(at)) == paste) pasteBarcode();
    });
    // Name search field. Enter runs searchName, and a double click lists the products of
    // listCamel.
    Edit3 = edit("Edit3", QStringLiteral("ÜRÜN ADI"));
    auto* groups = new QHBoxLayout;
    ComboBox2 = new QComboBox(host);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    // The items are group column names. The empty first item means no level, and levelChanged
    // passes the name without its first letter, so "UGRUP2" asks for the names of "GRUP2".
    ComboBox2->addItems({QString(), "UGRUP1", "UGRUP2", "UGRUP3"});
    ComboBox1 = new QComboBox(host);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // Every change of text, typed or picked, runs searchGroup. Typing a group name therefore
    // reopens the list at each keystroke.
    ComboBox1->setEditable(true);
    groups->addWidget(ComboBox2);
    groups->addWidget(ComboBox1, 1);
    left->addLayout(groups);
    // Supplier search field. Enter searches once the trimmed text is longer than one character.
    Edit2 = edit("Edit2", QStringLiteral("FİRMA ADI"));
    auto* range = new QHBoxLayout;
    // Edit8 and Edit9 are the lower and upper price bounds. Both are digits-only, and Enter in
    // either runs applyPriceRange.
    Edit8 = new QLineEdit(host);
    Edit8->setObjectName(QStringLiteral("Edit8"));
    Edit8->setPlaceholderText(QStringLiteral("MİN FIYAT"));
    Edit9 = new QLineEdit(host);
    Edit9->setObjectName(QStringLiteral("Edit9"));
    Edit9->setPlaceholderText(QStringLiteral("MAX FİYAT"));
    range->addWidget(Edit8);
    range->addWidget(Edit9);
    left->addLayout(range);
    // Its state goes to the barcode, name, supplier and group searches. It starts checked.
    CheckBox1 = new QCheckBox(QStringLiteral("Fiyatı Girilenleri Göster"), host);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setChecked(true);
    left->addWidget(CheckBox1);
    // Each list button calls its member step directly, with no step wrapper around it.
    auto button = [this, host, left](QPushButton*& b, const char* name, const QString& caption,
                                     void (TForm8::*step)()) {
        b = new QPushButton(caption, host);
        b->setObjectName(QLatin1String(name));
        connect(b, &QPushButton::clicked, this, step);
        left->addWidget(b);
    };
    button(cxButton11, "cxButton11", QStringLiteral("Tüm Ürünler"), &TForm8::listAll);
    button(cxButton2, "cxButton2", QStringLiteral("Fiyatlılar"), &TForm8::listPriced);
    button(cxButton12, "cxButton12", QStringLiteral("Sist.Bar.Ürünler"), &TForm8::listSystemBarcodes);
    button(cxButton13, "cxButton13", QStringLiteral("Stoksuz"), &TForm8::listPassive);
    button(cxButton17, "cxButton17", QStringLiteral("Fiyatı Değişenler"), &TForm8::listPriceChanged);
    button(cxButton9, "cxButton9", QStringLiteral("Stoklular"), &TForm8::listActive);
    Label28 = new QLabel(host);
    Label28->setObjectName(QStringLiteral("Label28"));
    left->addWidget(Label28);
    left->addStretch(1);

    DBGrid1 = new data::DataGrid(host);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSet(ib1);
    DBGrid1->setReadOnly(true);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Each column is the dataset field, the caption, the width in pixels and an optional display
    // format.
    DBGrid1->setColumns({data::Column::of("UID", "Ürün No", 60), data::Column::of("UBARKOD", "Barkod", 120),
                         data::Column::of("UAD", "Ürün Adı", 300),
                         data::Column::of("USONALFIYAT", "Alış", 80, "#,##0.00"),
                         data::Column::of("USONSATFIY", "Satış", 80, "#,##0.00"),
                         data::Column::of("UFIRMA", "Firma", 190), data::Column::of("UAKPAS", "Stok", 40),
                         data::Column::of("USFIYDEGTAR", "Fiy.Değ.Tar", 80, "dd.mm.yyyy"),
                         data::Column::of("UGRUP1", "Grup 1", 80)});
    DBGrid1->setSelectionColors(QColor(66, 160, 255), Qt::black);
    // Rows count from zero, so (r + 1) % 2 == 1 holds for even rows. Rows 0, 2, 4 get the pale
    // green and rows 1, 3, 5 get moneyGreen.
    DBGrid1->setRowStyler([](const data::DataGrid&, int r) -> std::optional<data::DataGrid::RowStyle> {
        data::DataGrid::RowStyle s;
        s.background = (r + 1) % 2 == 1 ? QColor(213, 249, 227) : moneyGreen();
        return s;
    });
    row->addWidget(DBGrid1, 1);

    // A new level reloads the group names, and a new group name reopens the list.
    connect(ComboBox2, &QComboBox::currentIndexChanged, this, [this] { levelChanged(); });
    connect(ComboBox1, &QComboBox::currentTextChanged, this, [this] { searchGroup(); });
    // A header click sends the column's field name to resort, which orders the current selection
    // by it.
    connect(DBGrid1, &data::DataGrid::headerClicked, this, [this](int, const QString& f) { resort(f); });
    connect(DBGrid1, &data::DataGrid::cellClicked, this, [this] { rowClicked(); });
    // A double click copies the current row's barcode to the clipboard.
    connect(DBGrid1, &data::DataGrid::cellDoubleClicked, this, [this] { copyBarcode(); });
}

void TForm8::buildButtonBar(QWidget* host) {
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    auto button = [this, host, row](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, host);
        b->setObjectName(QLatin1String(name));
        // Clicking these buttons does not move focus, so the field being edited keeps it and its
        // exit step does not run. The buttons are reached by Tab or by their function keys in
        // handleKey.
        b->setFocusPolicy(Qt::TabFocus);
        row->addWidget(b);
        return b;
    };
    Button4 = button("Button4", QStringLiteral("Ekle (F2)"));
    btnKaydet = button("btnKaydet", QStringLiteral("Kaydet (F5)"));
    btnSil = button("btnSil", QStringLiteral("Sil (F7)"));
    btn5li = button("btn5li", QStringLiteral("5li (F9)"));
    btn3lu = button("btn3lu", QStringLiteral("3lü (F3)"));
    btnYuzuk = button("btnYuzuk", QStringLiteral("Yüzük (F10)"));
    btnRaf1 = button("btnRaf1", QStringLiteral("Raf.1 (F11)"));
    btnRaf2 = button("btnRaf2", QStringLiteral("Raf.2 (F12)"));
    btnRaf3 = button("btnRaf3", QStringLiteral("Raf.3 (F6)"));
    btnRaf4 = button("btnRaf4", QStringLiteral("Raf.4 (F8)"));
    row->addStretch(1);
    btnAra = button("btnAra", QStringLiteral("Ara (F1)"));
    btnFdsSil = button("btnFdsSil", QStringLiteral("FDS.Sil"));
    connect(Button4, &QPushButton::clicked, this, &TForm8::Ekle);
    connect(btnKaydet, &QPushButton::clicked, this, [this] { Kaydet(); });
    connect(btnSil, &QPushButton::clicked, this, [this] { Sil(); });
    connect(btnAra, &QPushButton::clicked, this, &TForm8::webSearch);
    connect(btnFdsSil, &QPushButton::clicked, this, &TForm8::fdsSil);
    // Each label button and the key it hands to printLabel. Each lambda captures its key by value,
    // so every button keeps its own.
    const std::pair<QPushButton*, const char*> labels[] = {
        {btn5li, "5"},   {btn3lu, "3"},   {btnYuzuk, "yuzuk"}, {btnRaf1, "r1"},
        {btnRaf2, "r2"}, {btnRaf3, "r3"}, {btnRaf4, "r4"}};
    for (auto [b, kind] : labels) {
        const QString k = QLatin1String(kind);
        connect(b, &QPushButton::clicked, this, [this, k] {
            if (printLabel) printLabel(*this, k); // it refuses an empty or closed list itself
        });
    }
}

void TForm8::buildDetailPanel(QWidget* host) {
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    // The editors with the commands under them.
    auto* editors = new QVBoxLayout;
    editors->setSpacing(2);
    row->addLayout(editors, 3);
    auto* g = new QGridLayout;
    editors->addLayout(g);
    g->setColumnStretch(1, 3); // barcode, name, supplier and groups are the long ones
    g->setColumnStretch(4, 1);
    g->setColumnStretch(7, 1);
    // place fills seven rows in one column pair and then moves three grid columns right. The 21
    // fields land in columns 1, 4 and 7, the ones given stretch. For example, the eighth field,
    // "Satış Fiy.", lands at row 0, column 3.
    int line = 0, col = 0;
    auto place = [&](const QString& caption, QWidget* w, int span = 1) {
        auto* l = new QLabel(caption, host);
        l->setBuddy(w);
        g->addWidget(l, line, col);
        g->addWidget(w, line, col + 1, 1, span);
        if (++line == 7) {
            line = 0;
            col += 3;
        }
    };
    // Each bound editor reads and writes its named field of the current ib1 row.
    auto dbEdit = [this, host](data::DBEdit*& e, const char* name, const char* field) {
        e = new data::DBEdit(host);
        e->setObjectName(QLatin1String(name));
        e->bind(ib1, QLatin1String(field));
        return e;
    };
    // A list-only combo is not editable, so its field can only take one of the given items.
    auto combo = [this, host](data::DBComboBox*& c, const char* name, const char* field,
                              const QStringList& items, bool listOnly) {
        c = new data::DBComboBox(host);
        c->setObjectName(QLatin1String(name));
        c->setEditable(!listOnly);
        c->addItems(items);
        c->bind(ib1, QLatin1String(field));
        return c;
    };
    auto number = [this, host](data::DBNumberEdit*& e, const char* name, const char* field) {
        e = new data::DBNumberEdit(host);
        e->setObjectName(QLatin1String(name));
        e->setDisplayFormat("#,##0.00");
        e->bind(ib1, QLatin1String(field));
        return e;
    };

    auto* barcodeRow = new QWidget(host);
    auto* br = new QHBoxLayout(barcodeRow);
    br->setContentsMargins(0, 0, 0, 0);
    // The barcode is read-only here. A double click goes to unlockBarcode, and leaving the field
    // runs barcodeExit.
    dbEdit(DBEdit2, "DBEdit2", "UBARKOD")->setReadOnly(true);
    // Shows the barcode's length in characters. rowChanged, afterOpen and stockRefresh keep it
    // current.
    Label27 = new QLabel(QStringLiteral("0"), barcodeRow);
    Label27->setObjectName(QStringLiteral("Label27"));
    SpeedButton7 = new QToolButton(barcodeRow);
    SpeedButton7->setObjectName(QStringLiteral("SpeedButton7"));
    SpeedButton7->setText(QStringLiteral("YB"));
    DBText1 = new data::DBText(barcodeRow);
    DBText1->setObjectName(QStringLiteral("DBText1"));
    DBText1->bind(ib1, QStringLiteral("UKOD"));
    br->addWidget(DBEdit2, 1);
    br->addWidget(Label27);
    br->addWidget(SpeedButton7);
    br->addWidget(DBText1);
    place(QStringLiteral("Barkod:"), barcodeRow);
    place(QStringLiteral("Ürün Adı:"), dbEdit(DBEdit3, "DBEdit3", "UAD"));
    // Product names are forced to capitals as they are typed.
    DBEdit3->setCharCase(data::DBEdit::CharCase::Upper);
    place(QStringLiteral("Son Al.Firma:"), combo(DBComboBox7, "DBComboBox7", "UFIRMA", {}, false));
    place(QStringLiteral("Ür.Grup1:"), combo(DBComboBox2, "DBComboBox2", "UGRUP1", {}, false));
    place(QStringLiteral("Ür.Gr2:"), combo(DBComboBox3, "DBComboBox3", "UGRUP2", {}, false));
    place(QStringLiteral("Ür.Gr3:"), combo(DBComboBox4, "DBComboBox4", "UGRUP3", {}, false));
    place(QStringLiteral("Alış Fiy.:"), number(DBEdit7, "DBEdit7", "USONALFIYAT"));
    place(QStringLiteral("Satış Fiy.:"), number(DBEdit8, "DBEdit8", "USONSATFIY"));
    // Builds a narrow unbound entry with a flat result button that starts at "0". The button takes
    // no focus, and clicking it runs markupCalc or vatCalc.
    auto calcRow = [host](QLineEdit*& e, const char* en, QPushButton*& b, const char* bn) {
        auto* w = new QWidget(host);
        auto* l = new QHBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        e = new QLineEdit(w);
        e->setObjectName(QLatin1String(en));
        e->setMaximumWidth(50);
        b = new QPushButton(QStringLiteral("0"), w);
        b->setObjectName(QLatin1String(bn));
        b->setFlat(true);
        b->setFocusPolicy(Qt::NoFocus);
        l->addWidget(e);
        l->addWidget(b, 1);
        return w;
    };
    // Edit7 with sp5 is the OSF calculator and Edit10 with sp8 the VAT one. Edit10 is refilled
    // from UKDVMATRAH on open and on each row click.
    place(QStringLiteral("OSF % :"), calcRow(Edit7, "Edit7", sp5, "sp5"));
    place(QStringLiteral("O.Kdv % :"), calcRow(Edit10, "Edit10", sp8, "sp8"));
    place(QStringLiteral("KDV Oranı:"),
          combo(DBComboBox9, "DBComboBox9", "UKDVMATRAH", {"20", "10", "1", "0"}, true));
    // Initial stock entry, not bound to ib1. It takes digits and a minus sign. Enter runs
    // initialStockEnter, and a double click opens TForm32 for the current product.
    Edit4 = new QLineEdit(host);
    Edit4->setObjectName(QStringLiteral("Edit4"));
    place(QStringLiteral("İlk Stok:"), Edit4);
    place(QStringLiteral("Stok Gir.Tar.:"), dbEdit(DBEdit20, "DBEdit20", "USTKGTAR"));
    DBEdit20->setDisplayFormat(QStringLiteral("dd.mm.yyyy"));
    place(QStringLiteral("Stok A/P:"), combo(DBComboBox1, "DBComboBox1", "UAKPAS", {"A", "P"}, true));
    place(QStringLiteral("Ür. Yeri:"),
          combo(DBComboBox8, "DBComboBox8", "UMENSEI", {"YERLİ", "İTHAL"}, true));
    place(QStringLiteral("Min.St.:"), dbEdit(DBEdit5, "DBEdit5", "UDEPOALTSINIR"));
    place(QStringLiteral("Max.St:"), dbEdit(DBEdit6, "DBEdit6", "UDEPOUSTSINIR"));
    place(QStringLiteral("St.Birimi:"),
          combo(DBComboBox5, "DBComboBox5", "UBIRIM", {"ADET", "KG", "LT", "METRE", "PAKET"}, false));
    place(QStringLiteral("Fiy.Tipi:"),
          combo(DBComboBox6, "DBComboBox6", "UPARTINO", {"TL", "DOLAR", "EURO"}, true));
    Label31 = new QLabel(QStringLiteral("0"), host);
    Label31->setObjectName(QStringLiteral("Label31"));
    // Label31 and Label16 are written only through showFigures, with the stock on hand and the
    // units sold.
    place(QStringLiteral("Stok Adedi:"), Label31);
    Label16 = new QLabel(QStringLiteral("0"), host);
    Label16->setObjectName(QStringLiteral("Label16"));
    place(QStringLiteral("Top.Satılan:"), Label16);
    for (data::DBComboBox* c : {DBComboBox7, DBComboBox2, DBComboBox3, DBComboBox4})
        c->setCharCase(data::DBEdit::CharCase::Upper);
    // A supplier's name shows whole, with the box's arrow and frame.
    DBComboBox7->setMinimumWidth(backoffice::accountNameWidth(DBComboBox7->fontMetrics()) + 31);

    // The related barcodes as narrow as their codes allow: the price history
    // beside them takes the room (a supplier's whole name in its "Firma"
    // column).
    auto* extra = new QVBoxLayout;
    // Stretch 0 leaves the spare width to the editors (3) and the price history grid (2).
    row->addLayout(extra, 0);
    extra->setSpacing(2);
    extra->addWidget(new QLabel(QStringLiteral("İlişkilendirilmiş Barkodlar:"), host));
    DBMemo1 = new data::DBMemo(host);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->bind(ib1, QStringLiteral("OBRK2"));
    DBMemo1->setReadOnly(true);
    // One code a line: as wide as the longest code (20 digits) with the frame
    // and the scroll bar, not the width a text box asks for.
    DBMemo1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    // For example, with a 7-pixel "8", a 1-pixel frame and a 17-pixel scroll bar, the memo is at
    // least 140 + 2 + 8 + 17 = 167 pixels wide.
    DBMemo1->setMinimumWidth(DBMemo1->fontMetrics().horizontalAdvance(QString(20, QLatin1Char('8'))) + 2 * DBMemo1->frameWidth() + 8 +
                             DBMemo1->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    extra->addWidget(DBMemo1, 1);
    extra->addWidget(new QLabel(QStringLiteral("Barkod Birleştir:"), host));
    auto* addRow = new QHBoxLayout;
    Edit6 = new QLineEdit(host);
    Edit6->setObjectName(QStringLiteral("Edit6"));
    BitBtn3 = new QPushButton(QStringLiteral("+"), host);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    BitBtn4 = new QPushButton(QStringLiteral("Sil"), host);
    BitBtn4->setObjectName(QStringLiteral("BitBtn4"));
    Edit6->setMinimumWidth(110);
    // Edit6 holds a barcode to merge. It is digits-only, Enter runs addExtraBarcode, and its
    // Ignored policy lets the row give it whatever is left beyond 110 pixels.
    Edit6->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // The two buttons as wide as their captions.
    for (QPushButton* b : {BitBtn3, BitBtn4}) {
        // Both limits are the caption width plus 16, with the maximum never below 40. A "+" 8
        // pixels wide gives 24 to 40, and a 18-pixel "Sil" gives 34 to 40.
        const int caption = b->fontMetrics().horizontalAdvance(b->text());
        b->setMinimumWidth(caption + 16);
        b->setMaximumWidth(std::max(caption + 16, 40));
    }
    addRow->addWidget(Edit6, 1);
    addRow->addWidget(BitBtn3);
    addRow->addWidget(BitBtn4);
    extra->addLayout(addRow);
    // The commands in a row under the editors, so the card's lower half fits
    // a 768-line screen.
    auto* tools = new QHBoxLayout;
    tools->setSpacing(2);
    editors->addLayout(tools);
    auto tool = [host, tools](QToolButton*& b, const char* name, const QString& caption) {
        b = new QToolButton(host);
        b->setObjectName(QLatin1String(name));
        b->setText(caption);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setEnabled(false); // their screens are not part of this program yet
        b->setFocusPolicy(Qt::TabFocus);
        b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        tools->addWidget(b);
    };
    tool(SpeedButton1, "SpeedButton1", QStringLiteral("Hızlı Ürün Ekle"));
    tool(SpeedButton2, "SpeedButton2", QStringLiteral("Raf Hav. Ekle (F4)"));
    tool(SpeedButton5, "SpeedButton5", QStringLiteral("Raf Havuzu Aç"));
    tool(SpeedButton4, "SpeedButton4", QStringLiteral("Data Al"));
    // All five tool buttons end up enabled: 2 and 5 here, and 1, 3 and 4 after the stretch.
    SpeedButton2->setEnabled(true);
    SpeedButton5->setEnabled(true);
    tool(SpeedButton3, "SpeedButton3", QStringLiteral("İşlemler"));
    tools->addStretch(1);
    SpeedButton4->setToolTip(backoffice::productImportHint());
    for (QToolButton* b : {SpeedButton1, SpeedButton3, SpeedButton4})
        b->setEnabled(true);
    // Needs a list with products and a non-empty barcode on the current row. Otherwise the click
    // does nothing.
    connect(SpeedButton1, &QToolButton::clicked, this, [this] {
        if (!listHasProducts()) return;
        const QString barcode = ib1->fieldByName(QStringLiteral("UBARKOD")).asString();
        if (!barcode.isEmpty()) backoffice::quickDefinitionsFor(barcode);
    });
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { backoffice::openBulkChanges(*this); });
    connect(SpeedButton4, &QToolButton::clicked, this, [this] { backoffice::importProducts(*this); });

    DBGrid2 = new data::DataGrid(host);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setDataSet(ib2);
    DBGrid2->setReadOnly(true);
    DBGrid2->setSelectionBehavior(QAbstractItemView::SelectRows);
    // A supplier's whole name in "Firma" (with the cell's margins).
    DBGrid2->setColumns({data::Column::of("UTARIH", "Değ.Tar.", 72, "dd.mm.yyyy"),
                         data::Column::of("UFATID", "Fatura", 50),
                         data::Column::of("UFIRMA", "Firma", backoffice::accountNameWidth(DBGrid2->fontMetrics())),
                         data::Column::of("USATFIY", "Satış", 60, "#,##0.00"),
                         data::Column::of("UALFIY", "Alış", 60, "#,##0.00")});
    // Same even and odd rule as the list grid, with grey in place of the pale green.
    DBGrid2->setRowStyler([](const data::DataGrid&, int r) -> std::optional<data::DataGrid::RowStyle> {
        data::DataGrid::RowStyle s;
        s.background = (r + 1) % 2 == 1 ? QColor(192, 192, 192) : moneyGreen();
        return s;
    });
    row->addWidget(DBGrid2, 2);

    // Present but never shown: the card clicks them from code.
    auto hidden = [this, host](QPushButton*& b, const char* name, const QString& caption,
                               void (TForm8::*step)()) {
        b = new QPushButton(caption, host);
        b->setObjectName(QLatin1String(name));
        b->hide();
        connect(b, &QPushButton::clicked, this, [this, step] { ui::runStep([&] { (this->*step)(); }); });
    };
    hidden(Button3, "Button3", QStringLiteral("Y"), &TForm8::fillPickLists);
    hidden(Button5, "Button5", QStringLiteral("stok"), &TForm8::stockRefresh);
    hidden(Button7, "Button7", QStringLiteral("Denetle"), &TForm8::Denetle);
    hidden(button8, "button8", QStringLiteral("Stok Onar"), &TForm8::stokOnar);
    // The tooltip text says the step also corrects the product's name in the stock records after a
    // rename.
    button8->setToolTip(QStringLiteral("İsmi Değiştirilen Ürünlerin Stok daki isminide düzenler.."));

    // YB asks for a new system barcode, and F4 and the "Raf Hav. Ekle" button both reach
    // rafHavuzuEkle.
    connect(SpeedButton7, &QToolButton::clicked, this, &TForm8::newSystemBarcode);
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { rafHavuzuEkle(); });
    connect(SpeedButton5, &QToolButton::clicked, this, &TForm8::rafHavuzuAc);
    connect(BitBtn3, &QPushButton::clicked, this, &TForm8::addExtraBarcode);
    connect(BitBtn4, &QPushButton::clicked, this, &TForm8::editExtraBarcodes);
    connect(sp5, &QPushButton::clicked, this, &TForm8::markupCalc);
    connect(sp8, &QPushButton::clicked, this, &TForm8::vatCalc);
    // A group chosen from the list or typed: the combo has written UGRUP1
    // before this runs (its own connection comes first).
    connect(DBComboBox2, &QComboBox::currentTextChanged, this, [this] { group1Changed(); });
}

// An empty printLabel disables all seven label buttons, and any set function enables them all. The
// hook is not looked at per kind.
void TForm8::labelButtonsEnabled() {
    for (QPushButton* b : {btn5li, btn3lu, btnYuzuk, btnRaf1, btnRaf2, btnRaf3, btnRaf4})
        b->setEnabled(bool(printLabel));
}

// ------------------------------------------------------------ opener contract

TForm8* TForm8::bringToFrontOrCreate() {
    // An open card is brought forward. Inside an MDI area its sub-window is activated, it is
    // restored if minimized, and it is raised. No second card is built.
    if (Form8) {
        QWidget* w = Form8;
        if (auto* sub = qobject_cast<QMdiSubWindow*>(Form8->parentWidget())) {
            w = sub;
            if (Form3 && Form3->mdiArea()) Form3->mdiArea()->setActiveSubWindow(sub);
        }
        if (w->isMinimized()) w->showNormal();
        w->show();
        w->raise();
        return Form8;
    }
    // The new card is stored in Form8 before it shows. WA_DeleteOnClose makes closing destroy it,
    // and the destructor then clears Form8. Without an MDI area it opens as a top-level window.
    auto* card = new TForm8;
    Form8 = card;
    card->setAttribute(Qt::WA_DeleteOnClose, true);
    if (Form3 && Form3->mdiArea()) {
        Form3->showChild(card);
    } else {
        card->show();
    }
    return card;
}

TForm8* TForm8::openOn(const backoffice::Selection& selection) {
    TForm8* card = bringToFrontOrCreate();
    // Passing false keeps m_current, the selection resort and applyPriceRange build on, at its
    // earlier value.
    card->openList(selection, false);
    return card;
}

// ------------------------------------------------------------ dataset events

void TForm8::wireDataSets() {
    // Setting kayitsayisi to zero makes listHasProducts false while the list reopens. Row steps
    // triggered during the open then do nothing until afterOpen sets the real count.
    ib1->BeforeOpen = [this](ib::Query&) { kayitsayisi = 0; };
    ib1->AfterOpen = [this](ib::Query&) { afterOpen(); };
    ib1->AfterScroll = [this](ib::Query& q) {
        // Scrolls are ignored during afterOpen, whose move to the last row scrolls, and also
        // outside browsing and on an empty list.
        if (m_inAfterOpen || q.state() != ib::DataSetState::Browse || q.isEmpty()) return;
        if (m_openScroll) {
            m_openScroll = false; // the list's first scroll: the open has just refreshed the figures
            return;
        }
        stockRefresh();
    };
    // A closed list shows zero figures but leaves the editors enabled.
    ib1->AfterClose = [this](ib::Query&) {
        showFigures("0", "0");
        Panel3->setEnabled(true);
    };
    ib1->BeforeInsert = [this](ib::Query&) { Panel3->setEnabled(true); };
    // The new record counts as one row, so Kaydet and listHasProducts accept it. The previous
    // product's price history is closed.
    ib1->AfterInsert = [this](ib::Query&) {
        kayitsayisi = 1;
        ib2->close();
        Panel3->setEnabled(true);
    };
    // The post rules, the new record's UKOD, and the commits of a post and of the close.
    P::ListEvents events;
    // A product has a barcode: ask for one as "Ekle (F2)" does.
    events.needsBarcode = [this] { QMetaObject::invokeMethod(this, [this] { Ekle(); }, Qt::QueuedConnection); };
    // The groups of each posted product are kept in m_group1 and m_group2, as Kaydet also does.
    events.posted = [this](const P::ProductRow& p) {
        m_group1 = ib::text(p.group1);
        m_group2 = ib::text(p.group2);
    };
    events.closing = [this] {
        showFigures("0", "0");
        ib2->close();
    };
    // The product list rules are bound after the card's own handlers above.
    P::bindProductList(*ib1, events);
    connect(ib1, &ib::Query::currentChanged, this, [this] { showPosition(); });
    connect(ib1, &ib::Query::rowChanged, this, [this] {
        // Any row change on an open list updates the barcode length shown beside the barcode.
        if (ib1->active()) Label27->setText(QString::number(ib1->fieldByName("UBARKOD").asString().size()));
    });
}

// Sets up the card for a freshly opened list. It sets the row count, settles the total used by
// showPosition, moves to the last row when all rows are read, then loads the current product's
// history, prices, VAT rate and stock figures.
void TForm8::afterOpen() {
    m_openScroll = false;
    kayitsayisi = ib1->recordCount();
    m_listTotal = ib1->recordCount();
    // An empty list disables the editors and shows "0 / 0"; nothing else runs.
    if (kayitsayisi == 0) {
        Panel3->setEnabled(false);
        showPosition();
        return;
    }
    // m_inAfterOpen makes AfterScroll ignore the moves made while the total is settled.
    m_inAfterOpen = true;
    if (ib1->allFetched()) {
        ib1->last();
    } else {
        // A long list: read further as it is shown; its length comes from the server.
        m_listTotal = 0;
        try {
            // If the count fails, the error is logged and the rows read so far stand in for the
            // total.
            m_listTotal = P::countRowsOf(*ib1->database(), *ib1->transaction(), *ib1);
        } catch (const ib::Error& e) {
            // The rows read so far are counted instead.
            ui::logDbError(e);
            m_listTotal = ib1->recordCount();
        }
    }
    m_inAfterOpen = false;
    reopenPriceHistory();
    Label27->setText(QString::number(ib1->fieldByName("UBARKOD").asString().size()));
    rememberPrices();
    Edit10->setText(ib1->fieldByName("UKDVMATRAH").asString());
    stockRefresh();
    Panel3->setEnabled(true);
    // Set last, so that the next AfterScroll is skipped once because the figures were just
    // refreshed.
    m_openScroll = true;
}

void TForm8::showPosition() {
    if (!ib1->active() || ib1->isEmpty()) {
        Label28->setText(QStringLiteral("0 / 0"));
        return;
    }
    // For a partly read list, the total is the larger of the server count and the rows read. For
    // example, row 37 of 200 read rows in a 5000-row count shows "37 / 5000". If the count failed,
    // the total grows as more rows arrive.
    const int total = ib1->allFetched() ? ib1->recordCount() : std::max(m_listTotal, ib1->recordCount());
    Label28->setText(QString::number(ib1->recNo()) + QStringLiteral(" / ") + QString::number(total));
}

void TForm8::showFigures(const QString& stock, const QString& sold) {
    Label31->setText(stock);
    Label16->setText(sold);
}

// No history is loaded for an empty list or a record being inserted.
void TForm8::reopenPriceHistory() {
    if (!listHasProducts() || ib1->state() == ib::DataSetState::Insert) return;
    P::openPriceHistory(*ib2, currentUid());
}

// Keeps the current sale and buy prices in m_saleBefore and m_buyBefore before any edit.
void TForm8::rememberPrices() {
    if (!ib1->active() || ib1->isEmpty()) return;
    m_saleBefore = ib1->fieldByName("USONSATFIY").asFloat();
    m_buyBefore = ib1->fieldByName("USONALFIYAT").asFloat();
}

// Requires kayitsayisi as well, so this is false between BeforeOpen and the end of afterOpen even
// when rows are already there.
bool TForm8::listHasProducts() const {
    return ib1->active() && !ib1->isEmpty() && kayitsayisi != 0;
}

// Gives 0 when no list is open.
qint64 TForm8::currentUid() const {
    return ib1->active() ? ib1->fieldByName("UID").asLargeInt() : 0;
}

// Bundles the card's record operations as callbacks on ib1 for the product helpers, such as
// deleteProduct and markPassiveWithoutStock. Every lambda captures this, so the returned Card must
// not outlive the card.
P::Card TForm8::card() {
    P::Card c;
    c.current = [this] { return P::productRow(*ib1); };
    c.editing = [this] { return ib::editing(*ib1); };
    c.post = [this] { postProduct(); };
    c.store = [this](const P::Columns& columns) {
        ib1->edit();
        P::setColumns(*ib1, columns);
        postProduct();
    };
    // Appends, fills and posts the record, then returns the UID of the row ib1 is on afterwards.
    c.insert = [this](const P::Columns& columns) {
        ib1->append();
        P::setColumns(*ib1, columns);
        postProduct();
        return currentUid();
    };
    c.remove = [this] { ib1->deleteRecord(); };
    c.dropEdits = [this] {
        if (ib1->state() == ib::DataSetState::Edit) ib1->cancel();
    };
    c.open = [this](const backoffice::Selection& s) -> std::optional<int> {
        if (!openList(s, false)) return std::nullopt;
        return ib1->recordCount();
    };
    c.deletePassword = [] {
        return PasswordPrompt(QStringLiteral("Silme Onayı"), QStringLiteral("Şifre Giriniz(E/H)"),
                              QStringLiteral("şifre"));
    };
    c.mergeWith = [](const P::ProductRow& other) {
        // The product's name and sale price follow on a new line after the question.
        const QString question =
            QStringLiteral(
                "Bu barkod da ürün tanımlı..Eski ÜRÜN silinip Bu barkoda stok ile birlikte aktarılsın mı?") +
            QStringLiteral("\n\r") + QStringLiteral("Ürün Adı: ") + other.name +
            QStringLiteral("      S.Fiyat: ") + TrFormat::floatToStr(other.salePrice);
        return ui::dialogs().question(kTitle, question);
    };
    c.deleteUnnamed = [] {
        return ui::dialogs().question(kTitle,
                                      QStringLiteral("Ürün İsmi Boş Geçilemez.. Kaydı silmek için EVET, "
                                                     "Ürün İsmi girmek için HAYIR tıklayın"));
    };
    return c;
}

// Posts only a record in Edit or Insert state. It returns true only when the post leaves ib1
// browsing, and false when no list is open or nothing is being edited.
bool TForm8::postProduct() {
    if (!ib1->active()) return false;
    const auto s = ib1->state();
    if (s != ib::DataSetState::Edit && s != ib::DataSetState::Insert) return false;
    ib1->post();
    return ib1->state() == ib::DataSetState::Browse;
}

// ------------------------------------------------------------ the list

bool TForm8::openList(const backoffice::Selection& s, bool becomesCurrent) {
    return ui::runStep([&] {
        if (ib1->state() == ib::DataSetState::Edit || ib1->state() == ib::DataSetState::Insert) postProduct();
        ib1->close();
        ib1->setSQL(s.sql);
        ib::bindAll(*ib1, s.params);
        if (becomesCurrent) m_current = s;
        ib1->open();
    });
}

void TForm8::searchBarcode() {
    const QString t = Edit1->text().trimmed();
    // Only barcodes longer than four characters are searched: "12345" opens a list, "1234" does
    // nothing.
    if (t.size() > 4) openList(P::byBarcodeText(t, CheckBox1->isChecked()));
}

// Pastes and searches in one step, with the same four-character minimum. If the search opens but
// finds nothing, the user is told.
void TForm8::pasteBarcode() {
    const QString t = os::clipboard().text().trimmed();
    if (t.size() <= 4) return;
    Edit1->setText(t);
    if (openList(P::byBarcodeText(t, CheckBox1->isChecked())) && ib1->isEmpty())
        ui::dialogs().information(kTitle, QStringLiteral("Bu kritere uygun kayıt yok.."));
}

void TForm8::searchName() {
    const QString t = Edit3->text();
    // The length test uses trimmed text, but the untrimmed text goes to byNameWords.
    if (t.trimmed().size() > 2) openList(P::byNameWords(t, CheckBox1->isChecked()));
}

void TForm8::searchSupplier() {
    const QString t = Edit2->text().trimmed();
    if (t.size() > 1) openList(P::bySupplier(t, CheckBox1->isChecked()));
}

void TForm8::levelChanged() {
    // The blocker stays in scope to the end, so neither clearing nor the -1 index triggers
    // searchGroup.
    const QSignalBlocker block(ComboBox1);
    ComboBox1->clear();
    const QString level = ComboBox2->currentText();
    if (level.isEmpty()) return;
    ui::runStep([&] { ComboBox1->addItems(P::groupNames(*ib1->database(), *ib1->transaction(), level.mid(1))); });
    // No group is selected after the reload; a search starts only when the user picks or types
    // one.
    ComboBox1->setCurrentIndex(-1);
}

void TForm8::searchGroup() {
    const QString level = ComboBox2->currentText();
    if (level.isEmpty()) return;
    // An empty group text is searched as well, as long as a level is chosen.
    if (openList(P::byGroup(level, ComboBox1->currentText(), CheckBox1->isChecked())) && ib1->isEmpty())
        ui::dialogs().information(kTitle, QStringLiteral("Bu kritere uygun kayıt yok.."));
}

void TForm8::listAll() {
    openList(P::all());
}
void TForm8::listPriced() {
    openList(P::priced());
}
void TForm8::listSystemBarcodes() {
    openList(P::systemBarcodes());
}
void TForm8::listPassive() {
    openList(P::passivePriced());
}
void TForm8::listActive() {
    openList(P::active());
}
void TForm8::listCamel() {
    openList(P::camel());
}

void TForm8::listPriceChanged() {
    QString value;
    // A cancelled prompt or text that does not parse as a date stops here. The dated list does not
    // become m_current.
    if (!InputValor(QStringLiteral("Fiyatı Değişen Ürünler"), QStringLiteral("Tarih Giriniz:"), value))
        return;
    const QDate day = TrFormat::parseDate(value);
    if (!day.isValid()) return;
    openList(P::priceChangedOn(day), false);
}

void TForm8::applyPriceRange() {
    const auto min = priceBound(Edit8), max = priceBound(Edit9);
    // With neither bound given, nothing happens.
    if (!min && !max) return;
    // With a list showing and a current selection, the bounds narrow that selection and leave
    // m_current as it is. Otherwise all products are bounded and that becomes m_current. For
    // example, min 10 with no max gives withPriceRange(m_current, 10, nullopt).
    if (listHasProducts() && !m_current.sql.isEmpty()) {
        openList(P::withPriceRange(m_current, min, max), false);
        return;
    }
    openList(P::withPriceRange(P::all(), min, max), true);
}

void TForm8::resort(const QString& field) {
    // Needs an open list and a current selection, and the ordered list does not replace m_current.
    if (!ib1->active() || m_current.sql.isEmpty() || field.isEmpty()) return;
    openList(P::orderedBy(m_current, field), false);
}

// Refreshes the current product's side of the card: buy price, history, barcode length, stock and
// sold figures, and position. It then hands the figures and card() to markPassiveWithoutStock. The
// figures show zero until the new ones are read.
void TForm8::stockRefresh() {
    if (!listHasProducts() || ib1->state() == ib::DataSetState::Insert) return;
    ui::runStep([&] {
        showFigures("0", "0");
        m_buyBefore = ib1->fieldByName("USONALFIYAT").asFloat();
        reopenPriceHistory();
        Label27->setText(QString::number(ib1->fieldByName("UBARKOD").asString().size()));
        const P::StockFigures figures = P::stockFigures(*ib1->database(), *ib1->transaction(), currentUid());
        showFigures(QString::number(figures.onHand), QString::number(figures.unitsSold));
        showPosition();
        P::markPassiveWithoutStock(shell::currentSession(), figures, card());
    });
}

// Moving focus to the sale price can itself send FocusIn, which eventFilter turns into
// salePriceEnter. The explicit call and markupCalc follow anyway.
void TForm8::rowClicked() {
    if (!listHasProducts()) return;
    reopenPriceHistory();
    m_buyBefore = ib1->fieldByName("USONALFIYAT").asFloat();
    Edit10->setText(ib1->fieldByName("UKDVMATRAH").asString());
    DBEdit8->setFocus();
    salePriceEnter();
    markupCalc();
}

void TForm8::copyBarcode() {
    if (listHasProducts()) os::clipboard().setText(ib1->fieldByName("UBARKOD").asString());
}

// With no rows it does nothing. A successful post keeps the groups like the posted hook, and focus
// moves to the button.
bool TForm8::Kaydet() {
    if (kayitsayisi == 0) return false;
    bool posted = false;
    ui::runStep([&] { posted = postProduct(); });
    if (posted) {
        m_group1 = ib1->fieldByName("UGRUP1").asString();
        m_group2 = ib1->fieldByName("UGRUP2").asString();
    }
    btnKaydet->setFocus();
    return posted;
}

// Refuses an empty list and a record being inserted. An empty outcome from the step returns false
// with no message. When the last row goes, the editors are disabled.
bool TForm8::Sil() {
    if (!ib1->active() || ib1->isEmpty() || kayitsayisi == 0) return false;
    if (ib1->state() == ib::DataSetState::Insert) return false;
    const std::optional<P::Deletion> outcome =
        ui::runStepValue([&] { return P::deleteProduct(shell::currentSession(), card()); });
    if (!outcome) return false;
    switch (*outcome) {
    case P::Deletion::HasStock:
        ui::dialogs().warning(kTitle, QStringLiteral("Stok Bilgisi Girilmiş bir ürünü SİLEMEZSİNİZ..!"));
        return false;
    case P::Deletion::WrongPassword:
        ui::dialogs().warning(kTitle, QStringLiteral("Silme şifresi Hatalı"));
        return false;
    case P::Deletion::Deleted:
        break;
    }
    if (ib1->isEmpty()) {
        kayitsayisi = 0;
        Panel3->setEnabled(false);
    }
    return true;
}

// Deletes the selected price history row after a yes to the question.
void TForm8::fdsSil() {
    if (!ib2->active() || ib2->isEmpty()) return;
    if (!ui::dialogs().question(kTitle, QStringLiteral("Fiyat Değişim silinsinmi?"))) return;
    ui::runStep([&] { P::deletePriceChange(shell::currentSession(), *ib2); });
}

// Searches the web for the quoted barcode and the name. For example, barcode 123 and name SU give
// the query 'SU' after "'123' ". The URL is opened through os::processes().shellOpen.
void TForm8::webSearch() {
    if (!listHasProducts()) return;
    const QString barcode = ib1->fieldByName("UBARKOD").asString();
    if (barcode.isEmpty()) return;
    QString value = QLatin1Char('\'') + barcode + QStringLiteral("' ") + ib1->fieldByName("UAD").asString();
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("q"), value);
    QUrl url(QStringLiteral("https://www.google.com/search"));
    url.setQuery(query);
    // Every character outside the unreserved set is percent-encoded, the
    // double quote as "%22".
    QString text = url.toString(QUrl::FullyEncoded);
    // Any double quote left after encoding becomes %22.
    text.replace(QLatin1Char('"'), QStringLiteral("%22"));
    os::processes().shellOpen(text);
}

// Reloads the group and supplier lists. Signals are blocked so refilling DBComboBox2 does not run
// group1Changed, and each box keeps the text it showed.
void TForm8::fillPickLists() {
    ui::runStep([&] {
        const P::PickLists lists = P::pickLists(*ib1->database(), *ib1->transaction());
        auto fill = [](data::DBComboBox* c, const QStringList& items) {
            const QSignalBlocker b(c);
            const QString keep = c->currentText();
            c->clear();
            c->addItems(items);
            c->setCurrentText(keep);
        };
        fill(DBComboBox2, lists.group1);
        fill(DBComboBox3, lists.group2);
        fill(DBComboBox4, lists.group3);
        fill(DBComboBox7, lists.suppliers);
    });
}

// ------------------------------------------------------------ life cycle

void TForm8::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The pick lists are reloaded each time the card is shown.
    fillPickLists();
}

// m_closing makes the cleanup run once even if close is requested again. Unposted edits are
// cancelled, not saved, and closing ib1 fires AfterClose and the closing event.
void TForm8::closeEvent(QCloseEvent* event) {
    if (!m_closing) {
        m_closing = true;
        if (Form17) Form17->close();
        const kv::Session s = shell::currentSession();
        if (s.db && Form3) ui::runStep([&] { P::recordCardExit(s); });
        ui::runStep([&] {
            if (ib1->state() != ib::DataSetState::Browse && ib1->active()) ib1->cancel();
            ib1->close();
            ib2->close();
        });
    }
    QWidget::closeEvent(event);
}

// ------------------------------------------------------------ keys

void TForm8::wireEnterChain() {}

// Returns true when the key is used. Function keys act wherever focus is on the card.
bool TForm8::handleKey(QObject* watched, int key) {
    switch (key) {
    case Qt::Key_F1:
        webSearch();
        return true;
    case Qt::Key_F2:
        Ekle();
        return true;
    case Qt::Key_F5:
        Kaydet();
        return true;
    case Qt::Key_F7:
        Sil();
        return true;
    case Qt::Key_F3:
        btn3lu->click();
        return true;
    case Qt::Key_F6:
        btnRaf3->click();
        return true;
    case Qt::Key_F8:
        btnRaf4->click();
        return true;
    case Qt::Key_F9:
        btn5li->click();
        return true;
    case Qt::Key_F10:
        btnYuzuk->click();
        return true;
    case Qt::Key_F11:
        btnRaf1->click();
        return true;
    case Qt::Key_F12:
        btnRaf2->click();
        return true;
    case Qt::Key_F4:
        rafHavuzuEkle();
        return true;
    default:
        break;
    }
    // Only Enter goes further; any other key continues to the widget.
    if (!isEnter(key)) return false;
    // Enter in the search and calculator fields runs their step.
    if (watched == Edit1) return searchBarcode(), true;
    if (watched == Edit3) return searchName(), true;
    if (watched == Edit2) return searchSupplier(), true;
    if (watched == Edit8 || watched == Edit9) return applyPriceRange(), true;
    if (watched == Edit7) return markupCalc(), true;
    if (watched == Edit10) return vatCalc(), true;
    if (watched == Edit6) return addExtraBarcode(), true;
    if (watched == Edit4) return initialStockEnter(), true;
    // Enter in the memo stays a new line.
    if (watched == DBMemo1) return false;
    // A product being edited is posted; then the focus moves along the chain.
    static const std::vector<std::pair<const char*, const char*>> chain = {
        {"DBEdit3", "DBComboBox7"},     {"DBComboBox7", "DBComboBox2"}, {"DBComboBox2", "DBEdit7"},
        {"DBEdit7", "DBEdit8"},         {"DBEdit8", "DBComboBox9"},     {"DBComboBox9", "Edit4"},
        {"DBComboBox3", "DBComboBox4"}, {"DBComboBox4", "DBComboBox8"}, {"DBComboBox8", "DBEdit5"},
        {"DBEdit5", "DBEdit6"},         {"DBEdit6", "DBComboBox5"},     {"DBComboBox5", "DBComboBox6"},
        {"DBEdit20", "DBEdit5"}};
    QWidget* next = nullptr;
    for (const auto& [from, to] : chain)
        if (watched->objectName() == QLatin1String(from)) next = findChild<QWidget*>(QLatin1String(to));
    if (next) {
        next->setFocus(); // leaving the field runs its exit step
        // The post comes after the focus move, so the field's exit step has run first.
        if (ib1->active() && ib1->state() == ib::DataSetState::Edit) ui::runStep([&] { postProduct(); });
        return true;
    }
    // Enter in a field outside the chain still posts an edited product and is consumed. Otherwise
    // the key passes on.
    if (ib1->active() && ib1->state() == ib::DataSetState::Edit) {
        ui::runStep([&] { postProduct(); });
        return true;
    }
    return false;
}

bool TForm8::eventFilter(QObject* watched, QEvent* event) {
    auto* w = qobject_cast<QWidget*>(watched);
    // Only the card and its own descendants are handled here.
    if (!w || (w != this && !isAncestorOf(w))) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(event);
        // Digits-only fields drop every other key with a beep.
        const bool digitsOnly = w == Edit1 || w == Edit8 || w == Edit9 || w == DBEdit5 || w == DBEdit6 ||
                                w == Edit6 || (w == DBMemo1 && m_memoEditing);
        // Edit4 also accepts a minus sign. Rejected keys are consumed, so they never reach the
        // widget.
        if ((digitsOnly && !digitKey(k)) || (w == Edit4 && !digitKey(k, true))) {
            QApplication::beep();
            return true;
        }
        // Ctrl+V passes digitKey as a Ctrl combination and is turned here into pasteBarcode, which
        // also searches.
        if (w == Edit1 && k->matches(QKeySequence::Paste)) {
            pasteBarcode();
            return true;
        }
        if (handleKey(watched, k->key())) return true;
        break;
    }
    case QEvent::FocusIn:
        if (w == DBEdit3)
            nameEnter();
        else if (w == DBEdit8)
            salePriceEnter();
        else if (w == DBEdit7)
            buyPriceEnter();
        break;
    case QEvent::FocusOut:
        // Losing focus to a popup, such as a combo's drop-down or a menu, or to another window
        // does not count as leaving. The exit steps then do not run.
        if (static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason ||
            static_cast<QFocusEvent*>(event)->reason() == Qt::ActiveWindowFocusReason)
            break;
        if (w == DBEdit3)
            nameExit();
        else if (w == DBEdit8)
            salePriceExit();
        else if (w == DBEdit7)
            buyPriceExit();
        else if (w == DBEdit2)
            barcodeExit();
        else if (w == DBMemo1)
            extraBarcodesExit();
        break;
    case QEvent::MouseButtonDblClick:
        if (w == Edit3)
            listCamel();
        else if (w == DBEdit2)
            unlockBarcode();
        else if (w == Edit4 && listHasProducts())
            TForm32::openForProduct(currentUid());
        break;
    default:
        break;
    }
    // Every handled event still goes on to QWidget::eventFilter unless it was consumed above.
    return QWidget::eventFilter(watched, event);
}

// ------------------------------------------------------------ registration

namespace backoffice {

void registerProductCard() {
    // The card is provided as a single screen tied to Form8. Label designs and shelf pool openers
    // are registered with it.
    shell::provideScreen<TForm8>(shell::singleScreen<TForm8>(Form8, [] { return new TForm8(); }));
    labels::registerDesigns();
    shelfpool::registerOpeners();
}

} // namespace backoffice
