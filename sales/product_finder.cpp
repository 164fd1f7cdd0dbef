/*
 * Implements the shared product finder and the registry it picks into. callers() maps a tag to a
 * caller screen, held weakly through QPointer, and to a PickHandler. openFor disables that screen
 * and writes the tag into the hidden Edit2, and pick later looks the tag up again to hand ib1's
 * current row to the handler. A list reaches ib1 through openSelection, Button2Click or
 * showResult; ib1's AfterOpen hook picks at once when the list has exactly one row. The hidden
 * Edit3 keeps the list's selection, so a header click can re-run it with another ORDER BY and the
 * same parameter values. Closing re-enables the tagged screen.
 */
#include "sales/product_finder.h"

#include "backoffice/product_queries.h"
#include "backoffice/stock_count.h"
#include "common/db_error.h"
#include "common/step_runner.h"
#include "common/trformat.h"
#include "platform/data/data_grid.h"
#include "platform/ib/ib.h"
#include "platform/ib/rows.h"
#include "platform/os/seams.h"
#include "platform/ui/dialogs.h"
#include "sales/sale_line_steps.h"
#include "sales/till_binding.h"
#include "sales/till_entry_steps.h"
#include "shell/main_session.h"
#include "shell/mainform.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QVBoxLayout>

// Set by the constructor and cleared by closeEvent or the destructor, so openFor reuses at most
// one open finder.
TForm30* Form30 = nullptr;

namespace {

const QString kTitle = QStringLiteral("Kavrun");

// The QPointer turns null once the screen is destroyed; pick uses that to drop the stale entry.
struct Caller {
    QPointer<QWidget> screen;
    TForm30::PickHandler pick;
};

// A function-local static, so the registry exists before the first registration whatever the order
// of static initialisation.
QHash<QString, Caller>& callers() {
    static QHash<QString, Caller> c;
    return c;
}

bool isEnterKey(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}


// The selection without its trailing ORDER BY.
QString withoutOrder(const QString& sql) {
    // Matches the words "order by" and everything after them to the end, as long as no parenthesis
    // or quote follows, so an ORDER BY inside a subquery or a string literal is kept. Example:
    // "select * from URUNLER where UAD like :W order by UAD;" loses ";" and " order by UAD".
    static const QRegularExpression order(QStringLiteral("\\border\\s+by\\b[^()']*$"),
                                          QRegularExpression::CaseInsensitiveOption);
    QString s = sql.trimmed();
    // The semicolon goes first because the pattern is anchored at the very end of the text.
    if (s.endsWith(QLatin1Char(';'))) s.chop(1);
    return s.remove(order).trimmed();
}

// The sale price with its currency: "₺" for lira, the currency's name for
// "DOLAR" and "EURO" (the price is the product's own, not converted).
data::Column salePriceColumn() {
    data::Column c = data::Column::computed(
        QStringLiteral("Sat.Fiy."), [](const data::DataSetModel& m, int row) -> QVariant {
            const QVariant v = m.fieldValue(row, QStringLiteral("USONSATFIY"));
            // A null price gives an empty cell rather than "0.00".
            if (v.isNull() || !v.isValid()) return QString();
            const QString currency = m.fieldValue(row, QStringLiteral("UPARTINO")).toString().trimmed();
            const QString amount = TrFormat::fixed(v.toDouble(), 2);
            // Example: 12.5 with UPARTINO "EURO" shows "12.50 EURO" when isForeignCurrency accepts
            // that name; any other currency shows "12.50₺".
            return sales::isForeignCurrency(currency) ? amount + QLatin1Char(' ') + currency
                                                      : amount + QStringLiteral("₺");
        });
    c.field = QStringLiteral("USONSATFIY"); // the header click sorts by the price
    c.width = 100;
    c.alignment = Qt::AlignRight | Qt::AlignVCenter;
    return c;
}

} // namespace

// ---------------------------------------------------------------- the sale line

bool addSaleLine(ib::Query& product, ib::Query& header, ib::Query& lines, const kv::Rates& rates, bool beep,
                 RateMissing withoutRate) {
    // The product row, an open header with its row and an open lines query are all required;
    // without them nothing is written and false is returned.
    if (!product.active() || product.isEmpty() || !lines.active() || !header.active() || header.isEmpty())
        return false;
    // The result is the name of the currency whose rate is missing, or empty when the rate is
    // there or none is needed.
    if (const QString currency = sales::missingRateOf(product, rates); !currency.isEmpty()) {
        // At the till a foreign price without its rate would be sold as lira:
        // refused, as the scan refuses it.
        if (withoutRate == RateMissing::Refuse) {
            ui::dialogs().information(kTitle, currency + QStringLiteral(" kuru Yüklenemedi.. Ürün satışa eklenmedi."));
            return false;
        }
        // KeepPrice only tells the user and goes on to write the line.
        ui::dialogs().information(kTitle, sales::missingRateText(currency));
    }
    // The beep comes before the write, so it also sounds when the write then fails.
    return ui::runStep([&] {
        if (beep) QApplication::beep();
        sales::writeSaleLine(product, header, lines, rates);
    });
}


void registerTillAsFinderCaller(QWidget* till, ib::Query* ib1, ib::Query* ib2, QLineEdit* Edit3) {
    // The handler holds weak pointers. If the till's queries are gone, a pick writes nothing but
    // still returns true, so the finder closes.
    QPointer<ib::Query> header(ib1), lines(ib2);
    QPointer<QWidget> screen(till);
    QPointer<QLineEdit> box(Edit3);
    TForm30::registerCaller(QStringLiteral("par"), till, [=](TForm30& f, ib::Query& product) {
        if (!header || !lines) return true;
        // Uses the default RateMissing::Refuse. The result is ignored, so the finder closes
        // whether or not the line was written.
        addSaleLine(product, *header, *lines, sales::mainFormRates(), true);
        f.ib1->close();
        if (screen) screen->setEnabled(true);
        if (box) box->setFocus();
        return true;
    });
}

void registerStockCountAsFinderCaller() {
    // Each call registers "stksay" again with the count that asks, replacing the earlier handler.
    TForm18::openFinder = [](TForm18& count, const backoffice::Selection& choices) {
        QPointer<TForm18> screen(&count);
        TForm30::registerCaller(QStringLiteral("stksay"), &count, [screen](TForm30& f, ib::Query& product) {
            if (!screen) return true;
            // The row is copied out before ib1 closes. addScan comes after setEnabled, so the
            // count is live when it takes the scan.
            const backoffice::products::ProductRow picked = backoffice::products::productRow(product);
            screen->setEnabled(true);
            screen->addScan(picked);
            f.ib1->close();
            return true;
        });
        // openFor disables the count just registered, and the count's own selection then fills the
        // list.
        TForm30* finder = TForm30::openFor(QStringLiteral("stksay"));
        finder->openSelection(choices.sql, choices.params);
    };
}

// ---------------------------------------------------------------- callers

void TForm30::registerCaller(const QString& tag, QWidget* screen, PickHandler pick) {
    // QHash::insert replaces an existing entry, so there is at most one caller per tag.
    callers().insert(tag, Caller{screen, std::move(pick)});
}

void TForm30::unregisterCaller(const QString& tag) {
    callers().remove(tag);
}

QWidget* TForm30::callerScreen(const QString& tag) {
    auto it = callers().constFind(tag);
    // Returns null both for an unknown tag and for a screen already destroyed.
    return it == callers().cend() ? nullptr : it->screen.data();
}

TForm30* TForm30::openFor(const QString& tag) {
    // The caller stays disabled while the finder is open; closeEvent enables it again through the
    // same tag.
    if (QWidget* screen = callerScreen(tag)) screen->setEnabled(false);
    TForm30* f = Form30;
    if (f) {
        f->raise();
        f->activateWindow();
    } else {
        f = new TForm30;
        f->show();
    }
    // pick and closeEvent both read this tag, so on a reused finder the latest caller is the one
    // served.
    f->Edit2->setText(tag);
    return f;
}

// ---------------------------------------------------------------- the window

TForm30::TForm30(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("Form30"));
    setWindowTitle(QStringLiteral("Ürün Bul"));
    // The finder is freed on close, so the first openFor after a close builds a new one.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(760, 460);

    const kv::Session session = shell::currentSession();
    ib1 = new ib::Query(session.db, session.tr, this);
    ib1->setObjectName(QStringLiteral("ib1"));
    // BeforeOpen hides the previous search's "no record" notice, AfterOpen may pick at once, and
    // AfterScroll keeps the position label current.
    ib1->BeforeOpen = [this](ib::Query&) { Label3->hide(); };
    ib1->AfterOpen = [this](ib::Query&) { afterOpen(); };
    ib1->AfterScroll = [this](ib::Query&) { afterScroll(); };

    auto* v = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    Label1 = new QLabel(QStringLiteral("Ürün Adı:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    Edit1 = new QLineEdit(QStringLiteral("Ürün Adını Girin"), this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Button2 = new QPushButton(QStringLiteral("Bul"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setAutoDefault(false);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Button1 = new QPushButton(QStringLiteral("İptal"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);
    top->addWidget(Label1);
    top->addWidget(Edit1, 1);
    top->addWidget(Button2);
    top->addWidget(Label2);
    top->addWidget(Button1);
    v->addLayout(top);

    Label3 = new QLabel(QStringLiteral("Bu kritere uygun kayıt yok.."), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setStyleSheet(QStringLiteral("color: red; font-weight: bold; background: white;"));
    Label3->hide();
    v->addWidget(Label3);

    Edit2 = new QLineEdit(QStringLiteral("Edit2"), this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->hide();
    // Its first text "ed3" is what resort treats as no stored selection.
    Edit3 = new QLineEdit(QStringLiteral("ed3"), this);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    Edit3->hide();

    DBGrid1 = new data::DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setReadOnly(true);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionColors(QColor(0, 0, 128), Qt::white);
    DBGrid1->setDataSet(ib1);
    DBGrid1->setColumns({data::Column::of(QStringLiteral("UBARKOD"), QStringLiteral("Barkod"), 130),
                         data::Column::of(QStringLiteral("UAD"), QStringLiteral("Ürün Adı"), 330),
                         salePriceColumn(),
                         data::Column::of(QStringLiteral("UAKPAS"), QStringLiteral("A/P"), 40),
                         data::Column::of(QStringLiteral("UPARTINO"), QStringLiteral("Para Bir."), 70)});
    v->addWidget(DBGrid1, 1);

    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button1, &QPushButton::clicked, this, &TForm30::closeFinder);
    connect(DBGrid1, &data::DataGrid::cellDoubleClicked, this, [this](int, int, const QString&) { pick(); });
    connect(DBGrid1, &data::DataGrid::headerClicked, this,
            [this](int, const QString& field) { resort(field); });
    Edit1->installEventFilter(this);
    DBGrid1->installEventFilter(this);

    // Centred on the main frame when there is one, else on the primary screen's free area; rect()
    // is the 760×460 set above.
    if (Form3) {
        const QRect frame = Form3->frameGeometry();
        move(frame.center() - rect().center());
    } else if (QScreen* s = QGuiApplication::primaryScreen()) {
        move(s->availableGeometry().center() - rect().center());
    }
    Form30 = this;
}

TForm30::~TForm30() {
    if (Form30 == this) Form30 = nullptr;
}

void TForm30::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The grid takes the focus, so Enter picks the current row at once.
    DBGrid1->setFocus();
}

void TForm30::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        Button1->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The form sees the keys of its controls first.
bool TForm30::eventFilter(QObject* watched, QEvent* event) {
    // Escape cancels from any watched control. Enter searches in Edit1 and picks in the grid, and
    // in both it is consumed even when no list is open.
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Escape) {
            Button1->click();
            return true;
        }
        if (isEnterKey(k->key())) {
            if (watched == Edit1) {
                Button2->click();
                return true;
            }
            if (watched == DBGrid1) {
                if (ib1->active()) pick();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TForm30::afterOpen() {
    if (!ib1->active()) return;
    // With exactly one row, pick runs inside the open itself, so the caller has the product before
    // openList returns; otherwise the cursor goes back to the first row.
    ib1->last(); // the row count is complete
    if (ib1->recordCount() == 1) {
        pick();
        return;
    }
    ib1->first();
}

void TForm30::afterScroll() {
    if (!ib1->active()) {
        Label2->clear();
        return;
    }
    // Shown as position/count, for example "3/40".
    Label2->setText(QString::number(ib1->recNo()) + QLatin1Char('/') + QString::number(ib1->recordCount()));
}

void TForm30::openList(const QString& sql, const QVariantMap& params) {
    ib1->close();
    ib1->setSQL(sql);
    // Only parameters the selection declares get a value; extra keys in params are ignored.
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        if (ib::Param* p = ib1->findParam(it.key())) p->setValue(it.value());
    ib1->open();
}

void TForm30::openSelection(const QString& sql, const QVariantMap& params) {
    // Stored before opening so resort can rebuild the same selection later.
    Edit3->setText(sql);
    ui::runStep([&] { openList(sql, params); });
}

bool TForm30::search(const QString& words) {
    Edit1->setText(words);
    return Button2Click();
}

bool TForm30::Button2Click() {
    // Three characters or fewer do nothing: "süt" returns false, while "sütl" searches.
    if (Edit1->text().size() <= 3) return false;
    const sales::Selection s = sales::productsByNameWords(Edit1->text());
    // An empty selection from productsByNameWords means the words gave nothing to search for.
    if (s.sql.isEmpty()) return false;
    Edit3->setText(s.sql);
    const bool ran = ui::runStep([&] {
        openList(s.sql, s.params); // a single product is picked here
    });
    if (!ran) return false;
    return listShown();
}

bool TForm30::showResult(ib::Query& result, const QString& words) {
    Edit1->setText(words);
    Edit3->setText(result.sql());
    const bool ran = ui::runStep([&] {
        ib1->close();
        ib1->openFrom(result); // a single product is picked here
    });
    if (!ran) return false;
    return listShown();
}

bool TForm30::listShown() {
    // A query closed after a successful open means afterOpen picked the only row and the handler
    // closed ib1; that counts as success.
    if (!ib1->active()) return true; // picked
    // An empty result shows the notice and closes the list.
    if (ib1->isEmpty()) {
        Label3->show();
        ib1->close();
        return false;
    }
    DBGrid1->setFocus();
    return true;
}

void TForm30::resort(const QString& field) {
    if (!ib1->active() || field.isEmpty()) return;
    QVariantMap params;
    // The parameter values are copied before re-opening, because openList closes the query and
    // replaces its SQL.
    for (int i = 0; i < ib1->paramCount(); ++i)
        params.insert(ib1->param(i).name(), ib1->param(i).value());
    const QString base = withoutOrder(
        Edit3->text().isEmpty() || Edit3->text() == QLatin1String("ed3") ? ib1->sql() : Edit3->text());
    // Example: field "UAD" turns "select * from URUNLER where UAKPAS = :A order by UBARKOD" into
    // "... where UAKPAS = :A order by UAD". A re-sorted list of exactly one row is picked again by
    // afterOpen.
    ui::runStep([&] { openList(base + QStringLiteral(" order by ") + field, params); });
}

void TForm30::pick() {
    if (!ib1->active() || ib1->isEmpty()) return; // nothing to add
    const QString tag = Edit2->text();
    auto it = callers().find(tag);
    if (it == callers().end()) return;
    if (!it->screen) { // the caller is gone
        callers().erase(it);
        return;
    }
    // Copied so that replacing this entry cannot destroy the function while it runs.
    const PickHandler handler = it->pick; // the handler may re-register
    bool closeNow = false;
    // A failed step leaves the finder open, and so does a handler returning false, such as a
    // declined duplicate on the purchase invoice.
    const bool ran = ui::runStep([&] { closeNow = handler(*this, *ib1); });
    if (!ran) return;
    if (closeNow) close();
}

void TForm30::closeFinder() {
    close();
}

void TForm30::closeEvent(QCloseEvent* event) {
    // The guard runs the clean-up only once, even if the same window gets close events again.
    if (!m_closing) {
        m_closing = true;
        // Re-enables the screen of the current tag; a destroyed screen gives null and is skipped.
        if (QWidget* screen = callerScreen(Edit2->text())) screen->setEnabled(true);
        ib1->close();
        if (Form30 == this) Form30 = nullptr;
    }
    event->accept(); // WA_DeleteOnClose frees the form
}
