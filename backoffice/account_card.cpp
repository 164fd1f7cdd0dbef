/*
 * Builds and drives the "Cari Kartlar" tab of the account card and registers the account screens.
 * The constructor puts four queries on the current session, hooks their events and builds the
 * three tabs, then opens the account list. Moving ib1's cursor relists ib2's movements and their
 * totals; closing ib1 closes ib2. Payments, deletions and corrections each go to a
 * backoffice::accounts function inside ui::runStep and then relist, so the grid, totals and
 * running balance follow the database rather than the screen.
 */
#include "backoffice/account_card.h"

#include "backoffice/account_queries.h"
#include "backoffice/account_steps.h"
#include "backoffice/customers.h"
#include "common/step_runner.h"
#include "common/trformat.h"
#include "common/upper_tr.h"
#include "platform/data/data_grid.h"
#include "platform/data/db_edits.h"
#include "platform/ib/action.h"
#include "platform/ib/ib.h"
#include "platform/ib/rows.h"
#include "platform/os/seams.h"
#include "platform/ui/dialogs.h"
#include "shell/main_session.h"
#include "shell/mainform.h"
#include "shell/screens.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QFontMetrics>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

// Set by the constructor and cleared by the destructor only while it still points to that
// instance; registerAccountScreens hands it to shell::singleScreen.
TForm15* Form15 = nullptr;

// Empty until the screens owning sales and purchases assign them; kaynakBelgeyiAc checks each one
// before calling it.
std::function<void(const QString&)> TForm15::openSale;
std::function<void(const QString&)> TForm15::openPurchase;

namespace acc = backoffice::accounts;

namespace {

const QString kTitle = QStringLiteral("Cari Kart");
// Shown when the payment box or an amount correction is incomplete or the amount is not above 0.
const QString kMissing = QStringLiteral("Eksik Bilgi Girişi Yaptınız..!");
const QString kNoRows = QStringLiteral("Cari Tabloda Kayıt yok.");
// Shown by manualRowChosen for a row that has an invoice key in CKASFID or no CKID yet.
const QString kFromInvoice = QStringLiteral("Faturadan gelen data değiştirilemez.");

// Both the main Return key and the keypad Enter count, so either one searches in Edit2 or moves on
// from edt1.
bool isEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

// The queries are created before the tabs because the grids and DBText fields bind to them while
// they are built. The callbacks also use gb2 and Label26, which the build functions create later;
// this works because no query opens until tumKayitlar runs at the end.
TForm15::TForm15(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Form15"));
    setWindowTitle(kTitle);
    Form15 = this;

    // All four queries share the session's database and transaction, so ib2's AfterPost commit
    // covers that shared transaction.
    const kv::Session s = shell::currentSession();
    ib1 = new ib::Query(s.db, s.tr, this);
    ib1->setObjectName(QStringLiteral("ib1"));
    ib2 = new ib::Query(s.db, s.tr, this);
    ib2->setObjectName(QStringLiteral("ib2"));
    ib3 = new ib::Query(s.db, s.tr, this);
    ib3->setObjectName(QStringLiteral("ib3"));
    ib4 = new ib::Query(s.db, s.tr, this);
    ib4->setObjectName(QStringLiteral("ib4"));

    // The payment box stays usable whenever the account list has been opened.
    ib1->AfterOpen = [this](ib::Query&) { gb2->setEnabled(true); };
    // Every cursor move on the account list, by keyboard, wheel or click, relists the movements
    // through hesapGezildi.
    ib1->AfterScroll = [this](ib::Query&) { hesapGezildi(); };
    // Closing the account list also closes the movements, so ib2 never shows rows of an account
    // that is no longer listed.
    ib1->AfterClose = [this](ib::Query&) { closeMovements(); };
    // A movement posted here always belongs to the chosen account.
    ib2->BeforePost = [this](ib::Query& q) {
        q.fieldByName(QStringLiteral("CHMFID")).setValue(currentAccount());
        q.fieldByName(QStringLiteral("CKMFAD")).setValue(ib::text(*ib1, "CFIRMAADI"));
        // A row added by the Enter chain is a manual one, deletable like a payment.
        if (q.state() == ib::DataSetState::Insert && q.fieldByName(QStringLiteral("CKAK")).isNull())
            q.fieldByName(QStringLiteral("CKAK")).setAsString(QStringLiteral("a"));
    };
    ib2->AfterPost = [](ib::Query& q) { ib::commitUnlessInAction(*q.transaction()); };
    // Closing the report zeroes its stored total along with Label26, so the label never shows a
    // sum for rows that are gone.
    ib4->AfterClose = [this](ib::Query&) {
        m_reportTotal = 0;
        Label26->setText(QStringLiteral("0.00"));
    };

    auto* v = new QVBoxLayout(this);
    cxPageControl1 = new QTabWidget(this);
    cxPageControl1->setObjectName(QStringLiteral("cxPageControl1"));
    cxPageControl1->addTab(buildCardTab(), QStringLiteral("Cari Kartlar"));
    cxPageControl1->addTab(buildOverviewTab(), QStringLiteral("Genel Durum"));
    cxPageControl1->addTab(buildReportTab(), QStringLiteral("Ödeme Raporları"));
    v->addWidget(cxPageControl1);

    // The total labels exist only after buildCardTab, so resetting them has to come after the tabs
    // are built.
    resetTotals();
    cxPageControl1->setCurrentIndex(0);
    tumKayitlar();
}

// The callbacks are cleared first: closing ib1 would otherwise fire AfterClose and call
// closeMovements on a form being destroyed. ib2 is then closed before ib1.
TForm15::~TForm15() {
    for (ib::Query* q : {ib1, ib2, ib3, ib4}) {
        q->AfterOpen = nullptr;
        q->AfterScroll = nullptr;
        q->AfterClose = nullptr;
        q->BeforePost = nullptr;
        q->AfterPost = nullptr;
    }
    ib2->close();
    ib1->close();
    // The global is reset only if it still names this instance, so a newer card's pointer is kept.
    if (Form15 == this) Form15 = nullptr;
}

QWidget* TForm15::buildCardTab() {
    auto* page = new QWidget(this);
    auto* row = new QHBoxLayout(page);

    // Left: the search and the account list.
    auto* search = new QGroupBox(QStringLiteral("Arama"), page);
    auto* sv = new QVBoxLayout(search);
    auto* sh = new QHBoxLayout;
    Edit2 = new QLineEdit(search);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setPlaceholderText(QStringLiteral("FİRMA ADI"));
    Edit2->installEventFilter(this);
    cxButton5 = new QPushButton(QStringLiteral("Tüm Kayıtlar"), search);
    cxButton5->setObjectName(QStringLiteral("cxButton5"));
    cxButton5->setToolTip(QStringLiteral("Bütün Firmaları Gösterir"));
    cxButton5->setAutoDefault(false);
    cxButton1 = new QPushButton(QStringLiteral("Yeni"), search);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    cxButton1->setToolTip(QStringLiteral("Yeni Firma"));
    cxButton1->setAutoDefault(false);
    sh->addWidget(Edit2, 1);
    sh->addWidget(cxButton5);
    sh->addWidget(cxButton1);
    sv->addLayout(sh);
    // The read-only single-row grid only moves ib1's cursor. With the wheel moving the data set,
    // scrolling also relists the movements through AfterScroll.
    DBGrid1 = new data::DataGrid(search);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setToolTip(QStringLiteral("Cari Hareket Bilgisi için firma SEÇİN"));
    DBGrid1->setDataSet(ib1);
    DBGrid1->setColumns({data::Column::of("CFIRMAADI", "Firma Adı", 200), data::Column::of("CADI", "Adı", 90),
                         data::Column::of("CSOYADI", "Soyadı", 90)});
    DBGrid1->setReadOnly(true);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setWheelMovesDataSet(true);
    sv->addWidget(DBGrid1, 1);
    row->addWidget(search, 2);

    // Right: the account, the payment box, the movements and the totals.
    auto* right = new QVBoxLayout;
    auto* top = new QHBoxLayout;
    auto* info = new QGroupBox(QStringLiteral("Firma Bilgileri"), page);
    auto* ig = new QGridLayout(info);
    // Adds a read-only text bound to the named ib1 field at grid row r and column c, and returns
    // it so the caller can style it.
    auto dbText = [&](const char* field, int r, int c) {
        auto* t = new data::DBText(info);
        t->bind(ib1, QLatin1String(field));
        ig->addWidget(t, r, c);
        return t;
    };
    auto* name = dbText("CFIRMAADI", 0, 0);
    name->setStyleSheet(QStringLiteral("font-weight: bold;"));
    ig->addWidget(new QLabel(QStringLiteral("Risk Limiti:"), info), 1, 0);
    dbText("CRISKLIMIT", 1, 1);
    ig->addWidget(new QLabel(QStringLiteral("İl/Adres   :"), info), 2, 0);
    dbText("CIL", 2, 1);
    dbText("CADRES", 2, 2);
    ig->addWidget(new QLabel(QStringLiteral("İlgili:"), info), 3, 0);
    dbText("CYETKILI", 3, 1);
    ig->addWidget(new QLabel(QStringLiteral("İrtibat Tel:"), info), 4, 0);
    dbText("CTEL", 4, 1);
    dbText("CCEP", 4, 2);
    top->addWidget(info, 1);

    gb2 = new QGroupBox(QStringLiteral("Ödeme Giriş:"), page);
    gb2->setObjectName(QStringLiteral("gb2"));
    auto* pg = new QGridLayout(gb2);
    edt1 = new QLineEdit(gb2);
    edt1->setObjectName(QStringLiteral("edt1"));
    edt1->setPlaceholderText(QStringLiteral("gg.aa.yyyy"));
    // The event filter turns Enter in the date box into a move to the amount box.
    edt1->installEventFilter(this);
    edt2 = new QLineEdit(gb2);
    edt2->setObjectName(QStringLiteral("edt2"));
    cb2 = new QComboBox(gb2);
    cb2->setObjectName(QStringLiteral("cb2"));
    // The empty first item means "no kind chosen". recordPayment refuses it, and clearPaymentBoxes
    // returns to it.
    cb2->addItems({QString(), QStringLiteral("Nakit"), QStringLiteral("K.Kartı"), QStringLiteral("Havale"),
                   QStringLiteral("Çek"), QStringLiteral("Senet")});
    edt3 = new QLineEdit(gb2);
    edt3->setObjectName(QStringLiteral("edt3"));
    // The payment detail is capped at 50 characters as it is typed.
    edt3->setMaxLength(50);
    Button2 = new QPushButton(QStringLiteral("Ödeme Yap / Borç"), gb2);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setAutoDefault(false);
    Button4 = new QPushButton(QStringLiteral("Ödeme Al / Alacak"), gb2);
    Button4->setObjectName(QStringLiteral("Button4"));
    Button4->setAutoDefault(false);
    pg->addWidget(new QLabel(QStringLiteral("Öd.Tarihi:"), gb2), 0, 0);
    pg->addWidget(edt1, 0, 1);
    pg->addWidget(new QLabel(QStringLiteral("Tutar:"), gb2), 1, 0);
    pg->addWidget(edt2, 1, 1);
    pg->addWidget(new QLabel(QStringLiteral("Öd. Şekli:"), gb2), 2, 0);
    pg->addWidget(cb2, 2, 1);
    pg->addWidget(new QLabel(QStringLiteral("Ödeme Detayları:"), gb2), 3, 0);
    pg->addWidget(edt3, 3, 1);
    pg->addWidget(Button2, 4, 0);
    pg->addWidget(Button4, 4, 1);
    top->addWidget(gb2, 1);
    right->addLayout(top);

    auto* movements = new QHBoxLayout;
    DBGrid2 = new data::DataGrid(page);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setToolTip(QStringLiteral("Fatura Bilgisi için Satırı Çift Tıklayın"));
    DBGrid2->setDataSet(ib2);
    QList<data::Column> cols = {data::Column::of("CKTARIH", "Tarih", 80, "dd.mm.yyyy"),
                                data::Column::of("CKASFID", "Fat.No", 60),
                                data::Column::of("CKTUTAR", "Tutar", 90, "#,##0.00"),
                                data::Column::of("CKODTIP", "Cari Tür", 60),
                                data::Column::of("CKTIP", "Öd.Türü", 60),
                                data::Column::of("CKTIPDETAY", "Öd.Türü Bilgisi", 220),
                                data::Column::of("CKBAKIYE", "Bakiye", 90, "#,##0.00")};
    // Only the payment detail column can be edited in the grid. Every other column is read-only,
    // including those of a row appended by the Enter chain.
    for (data::Column& c : cols)
        c.readOnly = c.field != QLatin1String("CKTIPDETAY");
    DBGrid2->setColumns(cols);
    // Enter walks cell by cell. On the last cell the grid emits enterOnLastCell, which
    // sonHucredeEnter answers.
    DBGrid2->setEnterMovesToNextCell(true);
    DBGrid2->setWheelMovesDataSet(true);
    DBGrid2->setContextMenuPolicy(Qt::CustomContextMenu);
    // The movements grid stays disabled until an account is chosen by a click or a payment enables
    // it.
    DBGrid2->setEnabled(false);
    PopupMenu1 = new QMenu(DBGrid2);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    QAction* dateAction = PopupMenu1->addAction(QStringLiteral("Tarih Değiştir"));
    QAction* amountAction = PopupMenu1->addAction(QStringLiteral("Tutar Değiştir"));
    movements->addWidget(DBGrid2, 1);
    Button3 = new QPushButton(QStringLiteral("Sil"), page);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button3->setAutoDefault(false);
    movements->addWidget(Button3, 0, Qt::AlignTop);
    right->addLayout(movements, 1);

    auto* totals = new QHBoxLayout;
    auto total = [&](const QString& caption, const char* objectName) {
        totals->addWidget(new QLabel(caption, page));
        auto* l = new QLabel(page);
        l->setObjectName(QLatin1String(objectName));
        l->setStyleSheet(QStringLiteral("font-weight: bold;"));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setMinimumWidth(110);
        totals->addWidget(l);
        return l;
    };
    lblAlacak = total(QStringLiteral("Alacak:"), "lblAlacak");
    lblBorc = total(QStringLiteral("Borç/Tahs.:"), "lblBorc");
    lblToplam = total(QStringLiteral("Toplam:"), "lblToplam");
    Memo1 = new QPlainTextEdit(QStringLiteral("(+) Toplam: Alacaklı\n(-) Toplam: Borçlusunuzdur"), page);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    // Both lines whole, without scrolling.
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    {
        const QFontMetrics fm(Memo1->font());
        // The frame and document margin count on both sides, plus 4. With a frame width of 1 and a
        // document margin of 4, margins = 2 × (1 + 4) + 4 = 14. The width is then the longer note
        // line plus 26, and the height is two line spacings plus 22.
        const int margins = 2 * (Memo1->frameWidth() + int(Memo1->document()->documentMargin())) + 4;
        Memo1->setMinimumWidth(fm.horizontalAdvance(QStringLiteral("(-) Toplam: Borçlusunuzdur")) + margins + 12);
        Memo1->setFixedHeight(2 * fm.lineSpacing() + margins + 8);
        Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    totals->addWidget(Memo1, 1);
    Button9 = new QPushButton(QStringLiteral("Excel"), page);
    Button9->setObjectName(QStringLiteral("Button9"));
    Button9->setAutoDefault(false);
    totals->addWidget(Button9);
    right->addLayout(totals);
    row->addLayout(right, 3);

    connect(cxButton5, &QPushButton::clicked, this, &TForm15::tumKayitlar);
    connect(cxButton1, &QPushButton::clicked, this, [] { backoffice::showCustomers(); });
    connect(DBGrid1, &data::DataGrid::cellClicked, this, [this](int, int, const QString&) { hesapSec(); });
    connect(Button2, &QPushButton::clicked, this, [this] { odemeYap(); });
    connect(Button4, &QPushButton::clicked, this, [this] { odemeAl(); });
    connect(Button3, &QPushButton::clicked, this, [this] { sil(); });
    connect(Button9, &QPushButton::clicked, this, [this] { excel(); });
    connect(dateAction, &QAction::triggered, this, [this] { tarihDegistir(); });
    connect(amountAction, &QAction::triggered, this, [this] { tutarDegistir(); });
    // The request position is in viewport coordinates, so it is mapped from the viewport to place
    // the menu under the cursor.
    connect(DBGrid2, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(DBGrid2->viewport()->mapToGlobal(at)); });
    // Double-clicking a movement opens the sale or purchase behind it, if it has one.
    connect(DBGrid2, &data::DataGrid::enterOnLastCell, this, &TForm15::sonHucredeEnter);
    connect(DBGrid2, &data::DataGrid::cellDoubleClicked, this,
            [this](int, int, const QString&) { kaynakBelgeyiAc(); });
    return page;
}

// Focus on the search box clears it, so each search starts from empty. Enter in the search box
// runs ara and is consumed. Enter in the date box jumps to the amount box. Everything else goes on
// to QWidget.
bool TForm15::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edit2 && event->type() == QEvent::FocusIn) Edit2->clear();
    if (event->type() == QEvent::KeyPress && isEnter(static_cast<QKeyEvent*>(event)->key())) {
        if (watched == Edit2) {
            ara(Edit2->text());
            return true;
        }
        if (watched == edt1) {
            edt2->setFocus();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- accounts

qint64 TForm15::currentAccount() const {
    // A closed or empty account list gives 0, which every caller here treats as "no account
    // chosen".
    if (!ib1->active() || ib1->isEmpty()) return 0;
    return ib1->fieldByName(QStringLiteral("CID")).asLargeInt();
}

void TForm15::tumKayitlar() {
    // Reopens the whole account list, which fires AfterOpen and AfterScroll on ib1.
    ui::runStep([&] { acc::openCardAccounts(*ib1); });
}

void TForm15::ara(const QString& typed) {
    ui::runStep([&] { acc::searchCardAccounts(*ib1, UpperCaseTr(typed)); });
}

// fullOrder picks the date-account-key order, which the running balance and clicks use. Keyboard
// moves list by date only. With no account chosen, the movements are closed instead.
void TForm15::listMovements(bool fullOrder) {
    const qint64 cid = currentAccount();
    if (cid == 0) {
        closeMovements();
        return;
    }
    ib3->close(); // the overall status and the movements are never open together
    acc::openMovements(*ib2, cid,
                       fullOrder ? acc::MovementOrder::DateAccountKey : acc::MovementOrder::DateOnly);
}

// A click does the full work: clear the totals, enable the grid, list in full order, read the
// totals, then write the running balance. The balance comes last because it reads the rows just
// listed.
void TForm15::hesapSec() {
    if (currentAccount() == 0) return;
    resetTotals();
    DBGrid2->setEnabled(true);
    ui::runStep([&] {
        listMovements(true);
        toplamlariHesapla();
        yuruyenBakiye();
    });
}

// The lighter path for cursor moves writes no running balance. Totals are read only if the
// movements opened, which needs an account.
void TForm15::hesapGezildi() {
    ui::runStep([&] {
        listMovements(false);
        if (ib2->active()) toplamlariHesapla();
    });
}

void TForm15::closeMovements() {
    // A pending edit is cancelled before closing, so an unposted row is thrown away rather than
    // posted.
    if (editing(*ib2)) ib2->cancel();
    ib2->close();
}

// ---------------------------------------------------------------- totals

void TForm15::resetTotals() {
    alacakToplam = 0;
    borcToplam = 0;
    for (QLabel* l : {lblAlacak, lblBorc, lblToplam})
        l->setText(QStringLiteral("0.00"));
}

// Toplam is Alacak minus Borç. For example, 1500 and 400 show 1100, a plus balance, which means
// the shop is owed.
void TForm15::showTotals(double alacak, double borc) {
    alacakToplam = alacak;
    borcToplam = borc;
    lblAlacak->setText(TrFormat::currency(alacak));
    lblBorc->setText(TrFormat::currency(borc));
    lblToplam->setText(TrFormat::currency(alacak - borc));
}

// The totals come from accounts::accountTotals in the database, not from the rows the grid shows.
void TForm15::toplamlariHesapla() {
    const qint64 cid = currentAccount();
    if (cid == 0) return;
    const kv::Session s = shell::currentSession();
    const acc::Totals t = acc::accountTotals(*s.db, *s.tr, cid);
    showTotals(t.alacak, t.borc);
}

// Gathers every listed row's CKID, side, amount and stored balance in grid order, using column
// indexes looked up once. storeRunningBalance writes the balances, and refresh shows them. A
// pending edit is cancelled first so an unposted row does not take part.
void TForm15::yuruyenBakiye() {
    if (!ib2->active() || ib2->isEmpty()) return;
    if (editing(*ib2)) ib2->cancel();
    const auto column = [this](const char* name) { return ib2->fieldByName(QLatin1String(name)).index(); };
    const int ckid = column("CKID"), side = column("CKODTIP"), amount = column("CKTUTAR"),
              stored = column("CKBAKIYE");
    QList<acc::ListedMovement> rows;
    for (int r = 0; r < ib2->recordCount(); ++r)
        rows << acc::ListedMovement{ib2->rowValue(r, ckid).toLongLong(), ib2->rowValue(r, side).toString(),
                                    ib2->rowValue(r, amount).toDouble(), ib2->rowValue(r, stored)};
    const kv::Session s = shell::currentSession();
    acc::storeRunningBalance(*s.db, *s.tr, rows);
    ib2->refresh(); // the balances as written, the cursor where it was
}

// ---------------------------------------------------------------- payments

bool TForm15::odemeYap() {
    return recordPayment(true);
}

bool TForm15::odemeAl() {
    return recordPayment(false);
}

// A payment needs a valid date, an amount that parses and is above 0, a chosen kind and a chosen
// account. For example, "0" or "-50" is refused with kMissing.
bool TForm15::recordPayment(bool made) {
    const QDate date = TrFormat::parseDate(edt1->text().trimmed());
    const std::optional<double> amount = TrFormat::tryParseNumber(edt2->text());
    // An amount is positive; the side carries the direction.
    if (!date.isValid() || !amount || *amount <= 0 || cb2->currentText().isEmpty() || currentAccount() == 0) {
        ui::dialogs().warning(kTitle, kMissing);
        return false;
    }
    acc::Payment p;
    p.cid = currentAccount();
    p.accountName = ib::text(*ib1, "CFIRMAADI");
    p.date = date;
    p.amount = *amount;
    p.side = made ? acc::PaymentSide::Made : acc::PaymentSide::Received;
    p.kind = cb2->currentText();
    p.detail = edt3->text();
    const kv::Session s = shell::currentSession();
    if (!ui::runStep([&] {
            // If the movements are already open, they are reopened and the cursor is put on the
            // new row's CKID. Otherwise the grid is enabled and listed in full order.
            const qint64 ckid = acc::recordPayment(*s.db, *s.tr, p);
            // The new row joins the movements at the end, as appended.
            if (ib2->active()) {
                ib2->close();
                ib2->open();
                ib2->locate(QStringLiteral("CKID"), {ckid});
            } else {
                DBGrid2->setEnabled(true);
                listMovements(true);
            }
            toplamlariHesapla();
        }))
        return false;
    // The boxes are cleared only after a successful step, so after a failure the user can correct
    // them and try again.
    clearPaymentBoxes();
    return true;
}

void TForm15::clearPaymentBoxes() {
    edt1->clear();
    edt2->clear();
    edt3->clear();
    cb2->setCurrentIndex(0);
}

// ---------------------------------------------------------------- delete and corrections

bool TForm15::sil() {
    if (!ib2->active() || ib2->isEmpty()) return false;
    if (editing(*ib2)) ib2->cancel();
    const qint64 ckid = ib2->fieldByName(QStringLiteral("CKID")).asLargeInt();
    const kv::Session s = shell::currentSession();
    const std::optional<acc::MovementDelete> outcome = ui::runStepValue([&] {
        const acc::MovementDelete o = acc::deleteMovement(*s.db, *s.tr, ckid, [] {
            return ui::dialogs().question(
                kTitle, QStringLiteral("Fatura ve Stok bilgisinin İptal Etmek İstediğinizden eminmisiniz?"));
        });
        if (o == acc::MovementDelete::Deleted || o == acc::MovementDelete::Gone) {
            ib2->refresh();
            toplamlariHesapla();
        }
        return o;
    });
    if (outcome == acc::MovementDelete::FromDocument)
        ui::dialogs().warning(kTitle,
                              QStringLiteral("Silmeye Çalıştığınız Bilgi Alış yada Satış İşlemi\r Fatura "
                                             "İptalinden Yapabilirsiniz!!"));
    return outcome == acc::MovementDelete::Deleted;
}

// A correction needs a listed row that is already posted (it has a CKID) and carries no invoice
// key in CKASFID. Any pending edit is cancelled before the check.
bool TForm15::manualRowChosen() {
    if (!ib2->active() || ib2->isEmpty()) {
        ui::dialogs().warning(kTitle, kNoRows);
        return false;
    }
    if (editing(*ib2)) ib2->cancel();
    if (ib2->fieldByName(QStringLiteral("CKID")).isNull() || !ib::text(*ib2, "CKASFID").isEmpty()) {
        ui::dialogs().warning(kTitle, kFromInvoice);
        return false;
    }
    return true;
}

// Repeats hesapSec's sequence after a correction, so totals and running balances reflect the
// changed row.
void TForm15::relistAfterCorrection() {
    resetTotals();
    listMovements(true);
    toplamlariHesapla();
    yuruyenBakiye();
}

bool TForm15::tarihDegistir() {
    if (!manualRowChosen()) return false;
    const qint64 ckid = ib2->fieldByName(QStringLiteral("CKID")).asLargeInt();
    QDate start = ib2->fieldByName(QStringLiteral("CKTARIH")).asDate();
    // A row without a usable date opens the dialog on today's date.
    if (!start.isValid()) start = os::clock().today();
    const std::optional<QDate> date =
        ui::dialogs().date(QStringLiteral("Tarih Değiştir"), QStringLiteral("Tarih Giriniz:"), start);
    if (!date || !date->isValid()) return false;
    const kv::Session s = shell::currentSession();
    if (!ui::runStep([&] {
            acc::correctMovementDate(*s.db, *s.tr, ckid, *date);
            // Relisting moves the cursor, so locate brings it back to the corrected row.
            relistAfterCorrection();
            ib2->locate(QStringLiteral("CKID"), {ckid});
        }))
        return false;
    return true;
}

// The check order decides the message. An empty box, "0" or "-5" gives kMissing; text that does
// not parse, such as "abc", gives numberError. Focus goes back to the grid in both cases.
bool TForm15::tutarDegistir() {
    if (!manualRowChosen()) return false;
    const qint64 ckid = ib2->fieldByName(QStringLiteral("CKID")).asLargeInt();
    const std::optional<QString> typed = ui::dialogs().input(
        QStringLiteral("Tutar Değiştirme"), QStringLiteral("Yeni Tutarı Girin:"), QStringLiteral("0"));
    if (!typed) return false;
    // As in the payment box: an amount is above 0, the side carries the
    // direction; an empty box is no amount.
    const std::optional<double> amount = TrFormat::tryParseNumber(*typed);
    if (typed->trimmed().isEmpty() || (amount && *amount <= 0)) {
        ui::dialogs().warning(kTitle, kMissing);
        DBGrid2->setFocus();
        return false;
    }
    if (!amount) {
        ui::dialogs().error(kTitle, TrFormat::numberError(*typed));
        DBGrid2->setFocus();
        return false;
    }
    const kv::Session s = shell::currentSession();
    if (!ui::runStep([&] {
            acc::correctMovementAmount(*s.db, *s.tr, ckid, *amount);
            relistAfterCorrection();
            ib2->locate(QStringLiteral("CKID"), {ckid});
        }))
        return false;
    return true;
}

// ---------------------------------------------------------------- grid keys and source documents

void TForm15::sonHucredeEnter() {
    if (!ib2->active()) return;
    if (!ui::dialogs().question(kTitle, QStringLiteral("Yeni Satıra Geçilsinmi?"))) return;
    if (!ui::runStep([&] { ib2->append(); })) return;
    DBGrid2->focusColumn(0);
}

// A row without CKASFID was entered by hand and opens nothing. For the others, CKTIP chooses the
// hook: "Satış" calls openSale and "Alış" calls openPurchase, each given the CKASFID key.
void TForm15::kaynakBelgeyiAc() {
    if (!ib2->active() || ib2->isEmpty()) return;
    const QString key = ib::text(*ib2, "CKASFID");
    if (key.isEmpty()) return;
    const QString kind = ib::text(*ib2, "CKTIP");
    if (kind == QStringLiteral("Satış") && openSale)
        openSale(key);
    else if (kind == QStringLiteral("Alış") && openPurchase)
        openPurchase(key);
}

// ---------------------------------------------------------------- the menu entries

namespace backoffice {

// Each screen is registered with its global pointer. For TForm7, openList runs only when the form
// is newly created, not when an existing one is shown again.
void registerAccountScreens() {
    shell::provideScreen<TForm7>(shell::singleScreen<TForm7>(
        Form7, [] { return new TForm7(); },
        [](TForm7& f, bool created) {
            if (created) f.openList();
        }));
    shell::provideScreen<TForm15>(shell::singleScreen<TForm15>(Form15, [] { return new TForm15(); }));
}

} // namespace backoffice
