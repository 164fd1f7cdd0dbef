/*
 * Builds and drives the stock status screen: a filter panel, action buttons, a grid bound to the
 * query stdr, and a row of value figures. Every list goes through openList. It builds the
 * selection from a filter and the chosen sort column, opens stdr, and reads the row count and
 * footer sums from the server. Only on success does it store the filter, so reopen can rerun it
 * after a rebuild, a date fill or a deletion. Database changes run inside ui::runStep through the
 * steps of stock_status_steps.h. The supplier box is filled lazily: suppliersChanged marks it
 * stale, and it is refilled on its next focus.
 */
#include "reports/stock_status.h"
#include "reports/stock_status_steps.h"

#include "backoffice/product_card.h"
#include "backoffice/stock_count.h"
#include "backoffice/stock_ledger.h"
#include "common/step_runner.h"
#include "common/trformat.h"
#include "platform/data/data_grid.h"
#include "platform/ib/action.h"
#include "platform/ib/ib.h"
#include "platform/ib/rows.h"
#include "platform/ib/statements.h"
#include "platform/os/seams.h"
#include "platform/report/builtin.h"
#include "platform/report/ib_datasource.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/focus_return.h"
#include "shell/main_session.h"
#include "shell/mainform.h"
#include "shell/shop_data.h"
#include "shell/waitform/waitform.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>

#include <algorithm>

// Global handle to the open screen. The destructor and closeEvent clear it only while it still
// points at this instance, so a handle to a newer screen is kept.
TForm14* Form14 = nullptr;

namespace {

namespace S = backoffice::stock;
namespace P = backoffice::products;
using Kind = S::StatusFilter::Kind;

// Tooltips for the filter buttons and the list buttons; kCancelled is what confirmDelete shows
// when a deletion is declined.
const QString kFilterHint = QStringLiteral("Son Sayılmış Stok Raporundan Yandaki kriterlere göre süzme yapar..");
const QString kListHint = QStringLiteral("En Güncel Stok SAyımını Listeler.. Uzun Sürebilir..");
const QString kCancelled = QStringLiteral("Silme işlemi iptal edildi..");

QString user() {
    return shell::currentSession().user;
}

// A null value shows as the formatted 0.0 instead of an empty text.
QString money(const QVariant& v) {
    return TrFormat::currency(v.isNull() ? 0.0 : v.toDouble());
}

// The product card this screen opened (closed with it).
QPointer<QWidget>& ownCard() {
    // Function-local static shared by every instance of the screen. QPointer turns null when the
    // card is destroyed elsewhere, so closeEvent never calls close on a dangling widget.
    static QPointer<QWidget> card;
    return card;
}

// WaitForm may be null, and events are still processed either way. User input is excluded, so the
// new line and the window repaint during a long step but no click can start another step.
void addProgress(const QString& line) {
    if (WaitForm) WaitForm->ListBox1->addItem(line);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

// The query reads on the current session's connection and transaction and fetches kFetchPacket
// rows at a time, so the grid asks for more as it scrolls.
TForm14::TForm14(QWidget* parent) : ReportFrame(QStringLiteral("Form14"), QStringLiteral("Stok Raporları"), parent) {
    const kv::Session s = shell::currentSession();
    stdr = new ib::Query(s.db, s.tr, this);
    stdr->setObjectName(QStringLiteral("stdr"));
    stdr->setFetchPacket(kFetchPacket);

    // autoDefault is off so no button becomes the default one that Enter would press; an empty
    // hint leaves the tooltip unset.
    auto button = [this](const char* name, const QString& text, const QString& hint = {}) {
        auto* b = new QPushButton(text, Panel1);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        if (!hint.isEmpty()) b->setToolTip(hint);
        return b;
    };
    Button3 = button("Button3", QStringLiteral("Stok Say"), kListHint);
    Button1 = button("Button1", QStringLiteral("Son Listeyi Aç"), kListHint);
    Button2 = button("Button2", QStringLiteral("İlk/Son Stok Tarihleri Ekle"), kListHint);
    Button6 = button("Button6", QStringLiteral("Yazdır"));
    // Both print buttons share the caption "Yazdır"; only the tooltip tells the Excel export from
    // the labels.
    Button6->setToolTip(QStringLiteral("Excel"));
    Button10 = button("Button10", QStringLiteral("Yazdır"));
    Button10->setToolTip(QStringLiteral("Stok Etiketi"));
    Button7 = button("Button7", QStringLiteral("İlk Stok"));
    Button4 = button("Button4", QStringLiteral("Ürün/Stok Sil"));
    Button11 = button("Button11", QStringLiteral("Stoğu Sil"),
                      QStringLiteral("Seçili Ürünün Stok Bilgisini Siler / Dtoğu Pasif Yapar"));
    Button5 = button("Button5", QStringLiteral("Stok Sayımı"));
    Button9 = button("Button9", QStringLiteral("Stok Onar"));
    Button8 = button("Button8", QStringLiteral("Button8"));
    // Button5, Button9 and Button8 stay hidden but are still wired below, so their steps can be
    // called directly.
    for (QPushButton* hidden : {Button5, Button9, Button8})
        hidden->hide();

    // ---- the filter box
    auto* filters = new QGroupBox(QStringLiteral("..: Liste Süz :.."), Panel1);
    auto* fl = new QGridLayout(filters);
    ComboBox2 = new QComboBox(filters);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    CheckBox1 = new QCheckBox(QStringLiteral("Stoğu Azalanlar"), filters);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    BitBtn2 = new QPushButton(QStringLiteral("Filtrele"), filters);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    Edit1 = new QLineEdit(QStringLiteral("Ürün Adını girin"), filters);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    BitBtn3 = new QPushButton(QStringLiteral("Filtrele"), filters);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    ComboBox1 = new QComboBox(filters);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // Editable so a supplier can be typed; refillSuppliers keeps the typed text across a refill.
    ComboBox1->setEditable(true);
    CheckBox2 = new QCheckBox(QStringLiteral("Stoğu Azalanlar"), filters);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    BitBtn4 = new QPushButton(QStringLiteral("Filtrele"), filters);
    BitBtn4->setObjectName(QStringLiteral("BitBtn4"));
    me4 = new QLineEdit(filters);
    me4->setObjectName(QStringLiteral("me4"));
    // Two digits, two digits, four digits, with '_' marking an unfilled place; filterLastExit
    // checks the parsed date before filtering.
    me4->setInputMask(QStringLiteral("99.99.9999;_"));
    // Wide enough for the whole date with the frame and the edit's margins.
    me4->setMinimumWidth(me4->fontMetrics().horizontalAdvance(QStringLiteral("00.00.00000")) + 12);
    // The maximum is 90 pixels unless the minimum needs more, so the box never gets narrower than
    // the full date.
    me4->setMaximumWidth(std::max(90, me4->minimumWidth()));
    BitBtn1 = new QPushButton(QStringLiteral("Yenile"), filters);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    for (QPushButton* b : {BitBtn2, BitBtn3, BitBtn4, BitBtn1}) {
        b->setToolTip(kFilterHint);
        b->setAutoDefault(false);
    }
    fl->addWidget(new QLabel(QStringLiteral("Ürün Grubu:"), filters), 0, 0);
    fl->addWidget(ComboBox2, 0, 1);
    fl->addWidget(CheckBox1, 0, 2);
    fl->addWidget(BitBtn2, 0, 3);
    fl->addWidget(new QLabel(QStringLiteral("Ürün Adı:"), filters), 1, 0);
    fl->addWidget(Edit1, 1, 1, 1, 2);
    fl->addWidget(BitBtn3, 1, 3);
    fl->addWidget(new QLabel(QStringLiteral("Firma Adı:"), filters), 2, 0);
    fl->addWidget(ComboBox1, 2, 1);
    fl->addWidget(CheckBox2, 2, 2);
    fl->addWidget(BitBtn4, 2, 3);
    fl->addWidget(new QLabel(QStringLiteral("Son Stok Tar.Filtrele"), filters), 3, 0);
    fl->addWidget(me4, 3, 1);
    fl->addWidget(BitBtn1, 3, 3);
    fl->setColumnStretch(1, 1);

    auto* actions = new QGridLayout;
    actions->addWidget(Button3, 0, 0);
    actions->addWidget(Button1, 0, 1);
    actions->addWidget(Button2, 1, 0, 1, 2);
    actions->addWidget(Button7, 2, 0);
    actions->addWidget(Button6, 2, 1);
    actions->addWidget(Button4, 3, 0);
    actions->addWidget(Button11, 3, 1);
    actions->addWidget(Button10, 4, 0);
    actions->addWidget(Button5, 4, 1);
    panelLayout()->addLayout(actions, 0, 0);
    panelLayout()->addWidget(filters, 0, 1);
    // Column 2 is empty and takes the spare width, so the actions and filters stay at the left.
    panelLayout()->setColumnStretch(2, 1);

    // ---- the list
    cxGrid1 = newGrid(QStringLiteral("cxGrid1"), stdr,
                      {data::Column::of("STDRUAD", "Ürün Adı", 230), data::Column::of("STDRUBARKOD", "Barkod", 110),
                       data::Column::of("STDRALTSNR", "Min.St.", 55), data::Column::of("STDRTOPLAM", "Toplam", 60),
                       data::Column::of("STDRGRUP1", "Ü.Grup 1", 80),
                       data::Column::of("STDRALFIY", "Son Al.Fiy.", 75, "#,##0.00"),
                       data::Column::of("STDRSATFIY", "Son Sat.Fiy.", 75, "#,##0.00"),
                       data::Column::of("STDRTOPAL", "Tp.St.Girişi", 75),
                       data::Column::of("STDRTOPSAT", "Tp.St.Çıkışı", 75),
                       data::Column::of("STDRMALTOP", "Mal.Top.", 95, "#,###.00"),
                       data::Column::of("STDRSATTOP", "Sat.Top.", 95, "#,###.00"),
                       data::Column::of("STDRFIRMA", "Son Al.Firma", 110),
                       data::Column::of("STDRSTGTAR", "İlk Gir.Tar", 80, "dd.mm.yyyy"),
                       data::Column::of("STDRSONSTCIKTAR", "Son Çık.Tar", 80, "dd.mm.yyyy")});
    // Header clicks don't sort the grid locally: headerClicked goes to resort, which asks the
    // server for the order, since only the fetched rows are in the grid.
    cxGrid1->setSortOnHeaderClick(false);
    cxGrid1->setEmptyText(QStringLiteral("Data Yok"));
    // A row is painted red on white only when both values are present and the total is below the
    // minimum. For example, total 3 with minimum 5 is marked; total 5 with minimum 5, or a null
    // minimum, is not.
    cxGrid1->setRowStyler([](const data::DataGrid& g, int row) -> std::optional<data::DataGrid::RowStyle> {
        const QVariant total = g.value(row, QStringLiteral("STDRTOPLAM"));
        const QVariant minimum = g.value(row, QStringLiteral("STDRALTSNR"));
        if (total.isNull() || minimum.isNull() || total.toLongLong() >= minimum.toLongLong()) return std::nullopt;
        data::DataGrid::RowStyle s;
        s.background = Qt::red;
        s.foreground = Qt::white;
        return s;
    });
    // Footers 9 and 10 sit under Mal.Top. and Sat.Top. (counting columns from 0). openList fills
    // them with the server's sums of the list.
    cxGrid1->setFooterText(9, QString());
    cxGrid1->setFooterText(10, QString());

    // ---- the figures
    auto* figures = new QGridLayout;
    // Each figure is a bold label starting at "0", placed at column+1 after its caption; an empty
    // caption leaves the caption cell empty.
    auto figure = [&](const char* name, const QString& caption, int row, int column) {
        auto* l = new QLabel(QStringLiteral("0"), this);
        l->setObjectName(QString::fromLatin1(name));
        QFont bold = l->font();
        bold.setBold(true);
        l->setFont(bold);
        if (!caption.isEmpty()) figures->addWidget(new QLabel(caption, this), row, column);
        figures->addWidget(l, row, column + 1);
        return l;
    };
    Label8 = figure("Label8", QStringLiteral("Alış Fiyatı Değeri..:"), 0, 0);
    Label9 = figure("Label9", QStringLiteral("Satış Fiyatı Değeri:"), 1, 0);
    Label3 = figure("Label3", QStringLiteral("Alınan Top.Değeri:"), 0, 2);
    Label4 = figure("Label4", QStringLiteral("Satılan Top.Değeri:"), 1, 2);
    Label19 = figure("Label19", QString(), 0, 4);
    // Label19 has no caption cell; its own text carries the caption until showValues replaces it
    // with S::marginText.
    Label19->setText(QStringLiteral("Kâr Marjı: % "));
    // Label14 holds the row count that showCount writes.
    Label14 = figure("Label14", QString(), 1, 4);
    // Column 6 lies past the last figure and takes the spare width.
    figures->setColumnStretch(6, 1);
    bodyLayout()->addLayout(figures);

    // ---- wiring
    connect(Button3, &QPushButton::clicked, this, [this] { stokSay(); });
    connect(Button1, &QPushButton::clicked, this, [this] { sonListe(); });
    connect(Button2, &QPushButton::clicked, this, [this] { addDates(); });
    connect(Button6, &QPushButton::clicked, this, [this] { exportExcel(); });
    connect(Button10, &QPushButton::clicked, this, [this] { printLabels(); });
    connect(Button7, &QPushButton::clicked, this, &TForm14::openLedger);
    // Both deletions take the grid's current dataset row; each returns false for a row below 0.
    connect(Button4, &QPushButton::clicked, this, [this] { deleteProduct(cxGrid1->currentDataSetRow()); });
    connect(Button11, &QPushButton::clicked, this, [this] { deleteStock(cxGrid1->currentDataSetRow()); });
    connect(Button5, &QPushButton::clicked, this, &TForm14::openCount);
    connect(Button9, &QPushButton::clicked, this, [this] { stokOnar(); });
    connect(Button8, &QPushButton::clicked, this, &TForm14::refillSuppliers);
    connect(BitBtn2, &QPushButton::clicked, this, [this] { filterGroup(); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { filterName(); });
    connect(Edit1, &QLineEdit::returnPressed, this, [this] { filterName(); });
    connect(BitBtn4, &QPushButton::clicked, this, [this] { filterSupplier(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { filterLastExit(); });
    connect(cxGrid1, &data::DataGrid::headerClicked, this, [this](int, const QString& field) { resort(field); });
    // A single click copies that row's barcode to the clipboard through the os seam; a row below 0
    // is skipped.
    connect(cxGrid1, &data::DataGrid::cellClicked, this, [this](int row, int, const QString&) {
        if (row >= 0) os::clipboard().setText(cxGrid1->value(row, QStringLiteral("STDRUBARKOD")).toString());
    });
    connect(cxGrid1, &data::DataGrid::cellDoubleClicked, this,
            [this](int row, int, const QString&) { openProduct(row); });
    // eventFilter clears Edit1 on focus and fills ComboBox1 when it is stale.
    Edit1->installEventFilter(this);
    ComboBox1->installEventFilter(this);

    // ---- creation
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    me4->setText(TrFormat::date(os::clock().today()));
    // A blank first item lets the group filter run without a group; if reading the groups fails,
    // only the blank remains.
    ComboBox2->addItem(QString());
    ui::runStep([&] { ComboBox2->addItems(S::statusGroups(*s.db, *s.tr)); });
    // Only marks the supplier box stale: it has no focus yet, so it is filled on its first focus.
    suppliersChanged();
    // stdr is not open yet, so the count shows 0.
    showCount();
    // Wide enough for every column plus 24 pixels, at most 1300, and 640 high.
    resize(std::min(1300, cxGrid1->widthForAllColumns() + 24), 640);
}

TForm14::~TForm14() {
    // Closed here as well for a screen deleted without going through closeEvent.
    stdr->close();
    if (Form14 == this) Form14 = nullptr;
}

void TForm14::showEvent(QShowEvent* event) {
    ReportFrame::showEvent(event);
    // Placed only on the first show; later shows keep wherever the window was moved.
    if (m_placed) return;
    m_placed = true;
    // The top left corner of the frame's work area.
    for (QWidget* p = parentWidget(); p; p = p->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(p)) {
            sub->move(0, 0);
            break;
        }
}

void TForm14::closeEvent(QCloseEvent* event) {
    // Closing is refused while busy(), so a running step keeps its widgets and query.
    if (busy()) {
        event->ignore();
        return;
    }
    ui::runStep([&] {
        // The exit is logged inside runStep, so a failed log is reported but doesn't stop the
        // close.
        shell::log_yaz(user(), QStringLiteral("EKRAN ÇIKIŞ"), QStringLiteral("STOK RAPORU"), QString(), QString(),
                       QStringLiteral("KUL"));
    });
    // The product card is closed only if this screen opened it. openProduct sets m_openedCard, and
    // ownCard holds a card only when openProduct created it.
    if (m_openedCard && ownCard()) ownCard()->close();
    if (Form32) Form32->close();
    if (Form18) Form18->close();
    // Lets the closed screens handle their close before Form18 is deleted and the pointer cleared.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    delete Form18;
    Form18 = nullptr;
    stdr->close();
    if (Form14 == this) Form14 = nullptr;
    ReportFrame::closeEvent(event);
}

bool TForm14::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edit1 && event->type() == QEvent::FocusIn) Edit1->clear();
    // The supplier list is read when the box is first used (a click, the
    // wheel or the keyboard give it the focus first), not with the window:
    // it reads every row of the last count.
    if (watched == ComboBox1 && event->type() == QEvent::FocusIn && m_suppliersStale) refillSuppliers();
    return ReportFrame::eventFilter(watched, event);
}

// ------------------------------------------------------------ lists

bool TForm14::openList(const S::StatusFilter& filter, bool values) {
    // The selection is built before any reading; m_order carries the server-side sort chosen by
    // resort.
    const backoffice::Selection list = S::statusList(filter, m_order);
    const kv::Session s = shell::currentSession();
    if (!ui::runStep([&] {
            // A list that failed is closed and counted before the message.
            auto closeList = qScopeGuard([this] {
                stdr->close();
                showCount();
            });
            ib::open(*stdr, list);
            // The first screenful is painted before the figures over the whole
            // list are read (the count, the footer and the values read every row).
            if (cxGrid1->isVisible()) cxGrid1->repaint();
            const S::StatusListFigures figures = S::statusListFigures(*s.db, *s.tr, list);
            // m_rows counts every row of the list, fetched or not; showCount shows it only while
            // stdr is open.
            m_rows = figures.rows;
            cxGrid1->setFooterText(9, TrFormat::display(QStringLiteral("#,###.00"), figures.cost));
            cxGrid1->setFooterText(10, TrFormat::display(QStringLiteral("#,###.00"), figures.sale));
            // Dismissed only after every read succeeded; a throw from any of them runs the guard,
            // leaving stdr closed and the count at 0.
            closeList.dismiss();
        }))
        return false;
    // The filter and list are stored only after success, so reopen reruns the last list that
    // actually opened.
    m_filter = filter;
    m_list = list;
    showCount();
    if (values) showValues();
    return true;
}

bool TForm14::reopen() {
    // Reruns the stored filter with the current m_order, without reading the value figures.
    return openList(m_filter, false);
}

void TForm14::showCount() {
    // For example, an open list of 250 rows shows 250; a closed list shows 0 even though m_rows
    // keeps its old value.
    Label14->setText(QString::number(stdr->active() ? m_rows : 0));
}

void TForm14::zeroValues() {
    // Only the buying and sale values are cleared; the entries, exits and margin keep their text
    // until showValues.
    Label8->setText(QStringLiteral("0"));
    Label9->setText(QStringLiteral("0"));
}

void TForm14::showValues() {
    const kv::Session s = shell::currentSession();
    ui::runStep([&] {
        // statusValues takes no filter, so these figures don't follow the list's filter.
        const S::StatusValues v = S::statusValues(*s.db, *s.tr);
        Label9->setText(money(v.sale));
        Label8->setText(money(v.cost));
        Label3->setText(money(v.entries));
        Label4->setText(money(v.exits));
        Label19->setText(S::marginText(v.cost, v.sale));
    });
}

bool TForm14::stokSay() {
    // The progress list is a window of its own: when it closes this screen
    // is the active one again, not the window that lay beneath.
    ui::FocusReturn back(this, cxGrid1);
    // WaitForm is the global progress window that addProgress writes to; this one is parented to
    // the screen.
    auto* progress = new TWaitForm(this);
    WaitForm = progress;
    progress->ListBox1->addItem(QStringLiteral("Data Hazırlanıyor.."));
    progress->show();
    progress->raise();
    // The override cursor is restored exactly once: by the guard on a failure, or at the end on
    // success.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The figures and count are cleared first so a failed rebuild shows no stale values.
    zeroValues();
    Label19->setText(QStringLiteral("0"));
    Label14->setText(QStringLiteral("0"));
    addProgress(QStringLiteral("Stok Hazırlanıyor Lütfen Bekleyin.."));
    const kv::Session s = shell::currentSession();
    if (!ui::runStep([&] {
            // On a failure the progress list and the wait cursor go before the message.
            auto stopWaiting = qScopeGuard([] {
                if (WaitForm) WaitForm->close();
                QApplication::restoreOverrideCursor();
            });
            // The list is closed before STOKDRM is rebuilt and stays closed if the rebuild fails.
            stdr->close();
            // The rebuild runs in the database, off the window's thread; one unit.
            reports::runLongSelect(this, QString(), [&s] {
                reports::stockstatus::rebuild(*s.db, *s.tr);
            });
            stopWaiting.dismiss();
        })) {
        // The screen is enabled again on the failure path, as on the success path below.
        setEnabled(true);
        return false;
    }
    addProgress(QStringLiteral("AlışFirma Bilgileri Düzenleniyor.. Lütfen Bekleyin.."));
    // Reopens the stored filter over the rebuilt table. Its result is what stokSay returns, while
    // the values, progress lines and supplier refresh run either way.
    const bool ok = reopen();
    addProgress(QStringLiteral("Toplam Alış/SAtış Bilgileri Düzenlenecek.. Lütfen Bekleyin.."));
    showValues();
    addProgress(QStringLiteral("Stok Hazır."));
    // The rebuilt table can hold other suppliers, so the box is marked stale.
    suppliersChanged();
    if (WaitForm) WaitForm->close();
    QApplication::restoreOverrideCursor();
    setEnabled(true);
    return ok;
}

bool TForm14::sonListe() {
    // An empty filter lists the whole last count, with the value figures.
    return openList({}, true);
}

bool TForm14::addDates() {
    const kv::Session s = shell::currentSession();
    if (!ui::runStep([&] { reports::stockstatus::addDates(*s.db, *s.tr); }))
        return false;
    // Reopened so the new dates show; the figures are not reread.
    return reopen();
}

bool TForm14::filterGroup() {
    // The values are zeroed first, and openList rereads them only on success, so a failed filter
    // leaves them at 0.
    zeroValues();
    S::StatusFilter f;
    f.kind = Kind::Group;
    f.group = ComboBox2->currentText();
    f.belowMinimum = CheckBox1->isChecked();
    const bool ok = openList(f, true);
    // The supplier box is marked stale whether the list opened or not.
    suppliersChanged();
    return ok;
}

bool TForm14::filterName() {
    zeroValues();
    S::StatusFilter f;
    f.kind = Kind::Name;
    // The name filter also takes the current group; the below-minimum box is not used.
    f.group = ComboBox2->currentText();
    f.text = Edit1->text();
    const bool ok = openList(f, true);
    suppliersChanged();
    return ok;
}

bool TForm14::filterSupplier() {
    zeroValues();
    S::StatusFilter f;
    f.kind = Kind::Supplier;
    f.group = ComboBox2->currentText();
    f.text = ComboBox1->currentText();
    f.belowMinimum = CheckBox2->isChecked();
    // Unlike the group and name filters, this one doesn't mark the supplier box stale.
    return openList(f, true);
}

bool TForm14::filterLastExit() {
    const QDate d = TrFormat::parseDate(me4->text());
    // An invalid parse stops here with the text quoted, and no list is opened.
    if (!d.isValid()) {
        ui::dialogs().error(ui::appTitle(), QStringLiteral("'%1' geçerli bir tarih değil").arg(me4->text()));
        return false;
    }
    S::StatusFilter f;
    f.kind = Kind::LastExitBefore;
    f.date = d;
    // With values false, the figures keep whatever they showed.
    return openList(f, false);
}

void TForm14::resort(const QString& column) {
    // Ignored when no list is open or when the column is not one statusList sorts by.
    if (!stdr->active() || !S::isStatusColumn(column)) return;
    // Kept even if the reopen fails, so the next list uses it.
    m_order = column;
    if (reopen()) cxGrid1->focusFirstRow();
}

void TForm14::refillSuppliers() {
    // The typed text is saved before clear() and put back after the refill, so a half-typed
    // supplier survives.
    const QString typed = ComboBox1->currentText();
    ComboBox1->clear();
    const kv::Session s = shell::currentSession();
    // Stays stale when the read fails, so the next focus tries again.
    m_suppliersStale = !ui::runStep([&] { ComboBox1->addItems(S::statusSuppliers(*s.db, *s.tr)); });
    ComboBox1->setCurrentText(typed);
}

void TForm14::suppliersChanged() {
    m_suppliersStale = true;
    // While the box has focus no new FocusIn reaches eventFilter, so it is refilled now.
    if (ComboBox1->hasFocus()) refillSuppliers();
}

// ------------------------------------------------------------ rows

void TForm14::openProduct(int row) {
    if (!stdr->active() || row < 0) return;
    // STDRUID of the row is the id P::byId looks the product up by.
    const qint64 uid = cxGrid1->value(row, QStringLiteral("STDRUID")).toLongLong();
    // Form8 is checked before openOn, and only a card this call created is recorded as the
    // screen's own. A card the user already had open therefore stays open when this screen closes.
    const bool wasOpen = Form8 != nullptr;
    TForm8* card = TForm8::openOn(P::byId(uid));
    if (!wasOpen) ownCard() = card;
    m_openedCard = true;
}

bool TForm14::confirmDelete(const QString& question) {
    if (ui::dialogs().question(ui::appTitle(), question)) return true;
    // A declined question tells the user and returns false before the row is read.
    ui::dialogs().information(ui::appTitle(), kCancelled);
    return false;
}

bool TForm14::deleteProduct(int row) {
    if (!stdr->active() || row < 0) return false;
    if (!confirmDelete(QStringLiteral("Ürünü Stok bilgileriyle birlikte silinsin mi?"))) return false;
    // STDRUID identifies the product and STDRID the status row itself; both go to the deletion
    // unit.
    const QString uid = cxGrid1->value(row, QStringLiteral("STDRUID")).toString();
    const qint64 key = cxGrid1->value(row, QStringLiteral("STDRID")).toLongLong();
    const kv::Session s = shell::currentSession();
    if (!ui::runStep([&] {
            reports::stockstatus::deleteProduct(*s.db, *s.tr, uid, key);
        }))
        return false;
    // The list is reopened because the status row is gone; its result is not checked, and true
    // reports the deletion alone.
    reopen();
    showValues();
    return true;
}

bool TForm14::deleteStock(int row) {
    if (!stdr->active() || row < 0) return false;
    if (!confirmDelete(QStringLiteral("Ürünün Stok bilgisini SİLMEK istediğinzden Emin misiniz?"))) return false;
    const QString uid = cxGrid1->value(row, QStringLiteral("STDRUID")).toString();
    const kv::Session s = shell::currentSession();
    if (!ui::runStep([&] {
            reports::stockstatus::deleteStock(*s.db, *s.tr, uid);
        }))
        return false;
    // The status row keeps its old figures until the next rebuild.
    showValues();
    // The count is unchanged, since m_rows is only reread by a reopen.
    showCount();
    return true;
}

// ------------------------------------------------------------ output

QString TForm14::exportExcel() {
    // Nothing to export without an open list; an empty return means no file was written.
    if (!stdr->active()) return QString();
    const QString path = ui::dialogs().saveFile(QStringLiteral("Excel'e Aktar"), QDir::homePath(),
                                                QStringLiteral("Excel 97-2003 Çalışma Kitabı (*.xls)"),
                                                QStringLiteral("stok.xls"));
    // A cancelled dialog gives an empty path.
    if (path.isEmpty()) return QString();
    QString file = path;
    // The extension is added only when the path has no dot at all: "stok" becomes "stok.xls",
    // while "stok.txt" stays as it is.
    if (!file.contains(QLatin1Char('.'))) file += QStringLiteral(".xls");
    if (!ui::runStep([&] {
            stdr->fetchAll(); // every row, not only those shown so far
        }))
        return QString();
    QString error;
    // The export fills error with its own text, which is shown here.
    if (!cxGrid1->exportXls(file, &error)) {
        ui::dialogs().error(ui::appTitle(), error);
        return QString();
    }
    return file;
}

bool TForm14::printLabels() {
    // Needs an open, non-empty list. The report's data source is stdr itself, so every row is
    // fetched first.
    if (!stdr->active() || stdr->isEmpty()) return false;
    if (!ui::runStep([&] { stdr->fetchAll(); })) return false;
    report::Report labels = report::builtinStockLabels();
    labels.setDataSource(report::kReceiptSource, std::make_shared<report::IbQueryDataSource>(*stdr));
    const QString printer = shell::currentSettings().RAPOR_YAZICI;
    if (!reports::showPreview(labels, this, printer)) {
        // Only a non-empty error text is shown; otherwise false returns without a message.
        if (!labels.errorText().isEmpty()) ui::dialogs().error(ui::appTitle(), labels.errorText());
        return false;
    }
    return true;
}

void TForm14::openLedger() {
    TForm32::bringToFrontOrCreate();
}

void TForm14::openCount() {
    TForm18::bringToFrontOrCreate();
}

bool TForm14::stokOnar() {
    if (!ui::dialogs().question(
            ui::appTitle(),
            QStringLiteral("DİKKAT?\n\rBu işlem Tüm Stok Kayıtlarının Değişen Ürün adı veya Barkod durumlarını "
                           "düzeltmek için kullanılır\n\r30dk süreblir. Bu işlem Tüm Kasalar Devredildikten Sonra "
                           "yapıması önerilir.\n\rYEDEK ALDIĞINIZDAN EMİN OLUNUZ...Devam Etmek İstiyormusunuz")))
        return false;
    // The grid is disabled during the long repair and enabled again whether it succeeded or not.
    cxGrid1->setEnabled(false);
    bool ok = true;
    const kv::Session s = shell::currentSession();
    if (!ui::runStep([&] {
            reports::runLongSelect(this, QString(), [&s] {
                reports::stockstatus::repairStock(*s.db, *s.tr);
            });
        }))
        ok = false;
    cxGrid1->setEnabled(true);
    // The completion note appears only on success; a failure is reported by the step runner.
    if (ok) ui::dialogs().information(ui::appTitle(), QStringLiteral("İşlem Tamamlanmıştır.."));
    return ok;
}
