/*
 * Builds and drives the stock count screen on the session's connection and transaction, through
 * three queries: ib1 lists stocktakes, ib3 the scans of the current one and ib4 its results.
 * Moving in ib1 (stocktakeChanged) reopens ib3 and ib4 for that stocktake and enables their areas
 * only when it is open. Each changing step first asks refuseFinished, then runs its
 * stock_count_steps.h step through runUnit, and re-reads the affected query afterwards.
 * ui::runStep and runStepValue run the database work and report whether it succeeded, which the
 * steps turn into their bool results.
 */
#include "backoffice/stock_count.h"

#include "backoffice/child_window.h"
#include "backoffice/stock_count_steps.h"
#include "common/db_error.h"
#include "common/step_runner.h"
#include "common/trformat.h"
#include "platform/data/data_grid.h"
#include "platform/ib/action.h"
#include "platform/ib/ib.h"
#include "platform/os/seams.h"
#include "platform/ui/dialogs.h"
#include "shell/main_session.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The one live instance; bringToFrontOrCreate reuses it, and the destructor and closeEvent reset
// it.
TForm18* Form18 = nullptr;
// While this is unassigned, scan still returns Choosing for several matches but opens nothing.
std::function<void(TForm18&, const backoffice::Selection&)> TForm18::openFinder;

namespace {

namespace S = backoffice::stock;
namespace C = backoffice::stock::count;

// Tab counts as ending an entry too, so the filter consumes Tab in the two edits and the key
// itself does not move focus.
bool endsEntry(const QKeyEvent* k) {
    return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter || k->key() == Qt::Key_Tab;
}

// Takes the column by value and returns the changed copy, so it can wrap Column::of inside an
// initializer list.
data::Column readOnly(data::Column c) {
    c.readOnly = true;
    return c;
}

} // namespace

TForm18::TForm18(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Form18"));
    setWindowTitle(QStringLiteral("Stok Sayım Ekranı"));

    const kv::Session s = shell::currentSession();
    // All three queries keep the connection and transaction of the session read at construction.
    ib1 = new ib::Query(s.db, s.tr, this);
    ib1->setObjectName(QStringLiteral("ib1"));
    ib3 = new ib::Query(s.db, s.tr, this);
    ib3->setObjectName(QStringLiteral("ib3"));
    S::makeScanDataSet(*ib3);
    ib4 = new ib::Query(s.db, s.tr, this);
    ib4->setObjectName(QStringLiteral("ib4"));

    // Both scrolling and opening ib1 reload the scans and results, so reopening the list after a
    // change also refreshes the dependent areas.
    ib1->AfterScroll = [this](ib::Query&) { stocktakeChanged(); };
    ib1->AfterOpen = [this](ib::Query&) { stocktakeChanged(); };
    // The null checks cover a close before the group boxes are created further down.
    ib1->AfterClose = [this](ib::Query&) {
        if (gb3) gb3->setEnabled(false);
        if (gb4) gb4->setEnabled(false);
    };
    ib3->AfterScroll = [this](ib::Query&) { showScanPosition(); };
    ib3->AfterOpen = [this](ib::Query&) { showScanPosition(); };
    ib3->AfterRefresh = [this](ib::Query&) { showScanPosition(); };
    // A row inserted through the grid gets the current stocktake's id when it has none;
    // currentStocktake gives 0 when ib1 is closed or empty.
    ib3->BeforePost = [this](ib::Query& q) {
        if (q.fieldByName(QStringLiteral("STKSYMID")).isNull())
            q.fieldByName(QStringLiteral("STKSYMID")).setAsInteger(currentStocktake());
    };
    // An edit posted from the scans grid, such as a typed count, goes through commitUnlessInAction
    // on the query's own transaction.
    ib3->AfterPost = [](ib::Query& q) { ib::commitUnlessInAction(*q.transaction()); };
    // The totals are recomputed each time the results open, so any reopening of ib4 keeps the two
    // labels in line with it.
    ib4->AfterOpen = [this](ib::Query&) { showTotals(); };

    // ---- stocktakes
    gb1 = new QGroupBox(QStringLiteral("Stok Sayım No:"), this);
    gb1->setObjectName(QStringLiteral("gb1"));
    DBGrid1 = new data::DataGrid(gb1);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSet(ib1);
    DBGrid1->setColumns({data::Column::of("STKSYMID", "Kayıt No", 70), data::Column::of("STKSYMNO", "Sayım No", 70),
                         data::Column::of("STKSYMTAR", "Tarih", 85, "dd.mm.yyyy"),
                         data::Column::of("STKSYMYAPAN", "Yapan", 90),
                         data::Column::of("STKSYMBITTIMI", "Bitti mi", 60),
                         data::Column::of("STKSYMACIKLAMA", "Açıklama", 140),
                         data::Column::of("STKSYMREYON", "Reyon", 90)});
    DBGrid1->setReadOnly(true);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBEdit1 = new QLineEdit(gb1);
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    DBEdit1->setReadOnly(true);
    DBEdit1->setMaximumWidth(80);
    Button1 = new QPushButton(QStringLiteral("Yeni Sayım"), gb1);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("Sayımı Bitir"), gb1);
    Button2->setObjectName(QStringLiteral("Button2"));
    auto* g1 = new QGridLayout(gb1);
    g1->addWidget(new QLabel(QStringLiteral("Sayım No:"), gb1), 0, 0);
    g1->addWidget(DBEdit1, 0, 1);
    g1->addWidget(Button1, 0, 2);
    g1->addWidget(Button2, 0, 3);
    g1->setColumnStretch(4, 1);
    g1->addWidget(DBGrid1, 1, 0, 1, 5);

    // ---- scans
    gb3 = new QGroupBox(QStringLiteral("Okunan Stok:"), this);
    gb3->setObjectName(QStringLiteral("gb3"));
    Edit1 = new QLineEdit(gb3);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2 = new QLineEdit(gb3);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setMaximumWidth(80);
    Label9 = new QLabel(gb3);
    Label9->setObjectName(QStringLiteral("Label9"));
    Button4 = new QPushButton(QStringLiteral("Hesapla"), gb3);
    Button4->setObjectName(QStringLiteral("Button4"));
    Button3 = new QPushButton(QStringLiteral("-"), gb3);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button3->setToolTip(QStringLiteral("Seçili Satırı Sil"));
    Button3->setMaximumWidth(32);
    DBGrid3 = new data::DataGrid(gb3);
    DBGrid3->setObjectName(QStringLiteral("DBGrid3"));
    DBGrid3->setDataSet(ib3);
    DBGrid3->setColumns({readOnly(data::Column::of("STKUID", "Ür.No", 60)),
                         readOnly(data::Column::of("STKBARKOD", "Brkd", 120)),
                         data::Column::of("STKMIKTAR", "Adet", 60), readOnly(data::Column::of("STKDRM", "DB.Ad", 60)),
                         readOnly(data::Column::of("STKOKUYAN", "Okuyan", 80))});
    DBGrid3->setEnterMovesToNextCell(true);
    auto* g3 = new QGridLayout(gb3);
    g3->addWidget(new QLabel(QStringLiteral("Barkod:"), gb3), 0, 0);
    g3->addWidget(Edit1, 0, 1);
    g3->addWidget(new QLabel(QStringLiteral("Adet:"), gb3), 0, 2);
    g3->addWidget(Edit2, 0, 3);
    g3->addWidget(Button4, 0, 4);
    g3->addWidget(Button3, 0, 5);
    g3->addWidget(Label9, 1, 0, 1, 6);
    g3->addWidget(DBGrid3, 2, 0, 1, 6);
    g3->setColumnStretch(1, 1);

    // ---- results
    gb4 = new QGroupBox(QStringLiteral("Sayım Sonucu:"), this);
    gb4->setObjectName(QStringLiteral("gb4"));
    Button5 = new QPushButton(QStringLiteral("Sayım Sonucu"), gb4);
    Button5->setObjectName(QStringLiteral("Button5"));
    Button6 = new QPushButton(QStringLiteral("Stok Eşitle"), gb4);
    Button6->setObjectName(QStringLiteral("Button6"));
    DBGrid4 = new data::DataGrid(gb4);
    DBGrid4->setObjectName(QStringLiteral("DBGrid4"));
    DBGrid4->setDataSet(ib4);
    DBGrid4->setColumns({data::Column::of("STKBARKOD", "Barkod", 120), data::Column::of("STKUAD", "Ür.Adı", 200),
                         data::Column::of("STKSNC", "Sonuç", 60),
                         data::Column::of("STKALFIYDEG", "Al.F.Değ.", 80, "#,##0.00"),
                         data::Column::of("STKSATFIYDEG", "Sat.F.Değ.", 80, "#,##0.00")});
    DBGrid4->setReadOnly(true);
    Label5 = new QLabel(QStringLiteral("Maliyet Top:"), gb4);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label6 = new QLabel(QStringLiteral("Sat.Fiy.Top:"), gb4);
    Label6->setObjectName(QStringLiteral("Label6"));
    Label10 = new QLabel(gb4);
    Label10->setObjectName(QStringLiteral("Label10"));
    auto* g4 = new QGridLayout(gb4);
    g4->addWidget(Button5, 0, 0);
    g4->addWidget(Button6, 0, 1);
    g4->addWidget(Label10, 0, 2);
    g4->setColumnStretch(2, 1);
    g4->addWidget(DBGrid4, 1, 0, 1, 3);
    g4->addWidget(Label5, 2, 0, 1, 2);
    g4->addWidget(Label6, 2, 2);

    auto* right = new QVBoxLayout;
    right->addWidget(gb3, 1);
    right->addWidget(gb4, 1);
    // The stocktakes' list takes the width of its columns; the scans and the
    // results share the rest.
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(gb1, 0);
    layout->addLayout(right, 1);
    // Set after the columns exist, so the list is exactly as wide as its columns.
    DBGrid1->setMinimumWidth(DBGrid1->widthForAllColumns());
    // Both areas start disabled; stocktakeChanged enables them once an open stocktake is current.
    gb3->setEnabled(false);
    gb4->setEnabled(false);

    connect(Button1, &QPushButton::clicked, this, [this] { yeniSayim(); });
    // The next scan after a deleted one; the list of stocktakes once the
    // finished one's areas are disabled.
    connect(Button3, &QPushButton::clicked, this, [this] {
        if (deleteScan()) Edit1->setFocus();
    });
    connect(Button4, &QPushButton::clicked, this, [this] { Hesapla(); });
    connect(Button5, &QPushButton::clicked, this, [this] { sayimSonucu(); });
    connect(Button6, &QPushButton::clicked, this, [this] {
        if (stokEsitle()) DBGrid1->setFocus();
    });
    // The filter turns Enter, Return or Tab into scan in the barcode edit and into setQuantity in
    // the quantity edit.
    Edit1->installEventFilter(this);
    Edit2->installEventFilter(this);
    resize(1180, 600);
}

TForm18::~TForm18() {
    ib4->close();
    ib3->close();
    // The AfterClose handler is cleared first, so closing ib1 here does not disable the group
    // boxes during destruction.
    ib1->AfterClose = nullptr;
    ib1->close();
    // The global is reset only when it points at this form.
    if (Form18 == this) Form18 = nullptr;
}

TForm18* TForm18::bringToFrontOrCreate() {
    if (Form18) {
        backoffice::bringToFront(Form18);
        return Form18;
    }
    Form18 = new TForm18;
    backoffice::showChildWindow(Form18);
    return Form18;
}

void TForm18::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first show clears the edits and opens the list; later show events keep the edits
    // and the current stocktake.
    if (m_shown) return;
    m_shown = true;
    Edit1->clear();
    Edit2->clear();
    showStocktakes();
    Label10->clear();
}

void TForm18::closeEvent(QCloseEvent* event) {
    // m_closing keeps a second close event from running the keep step and the closes again; the
    // event is accepted either way.
    if (!m_closing) {
        m_closing = true;
        // keepOnClose gets ib3 before the queries close, and the close goes on whatever runStep
        // returns.
        ui::runStep([&] { C::keepOnClose(shell::currentSession(), *ib3); });
        ib4->close();
        ib3->close();
        ib1->close();
        if (Form18 == this) Form18 = nullptr;
    }
    event->accept();
}

bool TForm18::eventFilter(QObject* watched, QEvent* event) {
    // Handled keys return true, so the edit never sees them; other events, and keys in other
    // watched widgets, go on to QWidget.
    if (event->type() == QEvent::KeyPress && endsEntry(static_cast<QKeyEvent*>(event))) {
        if (watched == Edit1) {
            scan(Edit1->text().trimmed());
            return true;
        }
        if (watched == Edit2) {
            // The quantity text is passed untrimmed; setQuantity trims it and shows the raw text
            // in its error message.
            setQuantity(Edit2->text());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ------------------------------------------------------------ stocktakes

qint64 TForm18::currentStocktake() const {
    // 0 doubles as "no stocktake": callers test it with !id.
    if (!ib1->active() || ib1->isEmpty()) return 0;
    return ib1->fieldByName(QStringLiteral("STKSYMID")).asLargeInt();
}

bool TForm18::currentFinished() const {
    // Reads only ib1's cached row; refuseFinished also asks the database.
    return ib1->active() && !ib1->isEmpty() &&
           ib1->fieldByName(QStringLiteral("STKSYMBITTIMI")).asString() == QLatin1String("E");
}

void TForm18::showStocktakes(qint64 goTo) {
    ui::runStep([&] {
        S::openStocktakes(*ib1);
        // A goTo of 0 leaves ib1 where openStocktakes puts it.
        if (goTo) ib1->locate(QStringLiteral("STKSYMID"), {goTo});
    });
}

// For example, a row with STKSYMBITTIMI "E" shows its number with both areas disabled, while its
// scans and results still open for viewing.
void TForm18::stocktakeChanged() {
    const qint64 id = currentStocktake();
    DBEdit1->setText(id ? ib1->fieldByName(QStringLiteral("STKSYMNO")).asString() : QString());
    const bool open = id && !currentFinished();
    gb3->setEnabled(open);
    gb4->setEnabled(open);
    ui::runStep([&] {
        // With no current stocktake both lists close, and showTotals, finding ib4 closed, shows
        // the totals of a default ResultTotals.
        if (!id) {
            ib3->close();
            ib4->close();
            showTotals();
            return;
        }
        S::openScans(*ib3, id);
        // Moving to the last scan row also refreshes the position label through AfterScroll.
        ib3->last();
        S::openResults(*ib4, id);
    });
}

bool TForm18::yeniSayim() {
    if (!ib1->active()) return false;
    const auto answer =
        ui::dialogs().input(QStringLiteral("Yeni Stok Sayım Ekranı Açılacaktır."), QStringLiteral("Eminmisiniz(E/H)"),
                            QStringLiteral("H"));
    // Only "E" confirms; a cancel, the default "H" or any other answer returns false.
    if (!answer || *answer != QLatin1String("E")) return false;
    return ui::runStep([&] {
        // The new stocktake is dated os::clock().today() and becomes the current row through
        // showStocktakes.
        const qint64 id = C::startStocktake(shell::currentSession(), os::clock().today());
        showStocktakes(id);
        Edit1->setFocus();
    });
}

// A finished stocktake stays as it was: the areas are disabled and every
// step that would change it stops here (another PC may have finished it).
bool TForm18::refuseFinished() {
    const qint64 id = currentStocktake();
    // No current stocktake counts as refused.
    if (!id) return true;
    bool finished = currentFinished();
    // A failed database check also refuses, so an unknown state never lets a change through.
    if (!ui::runStep([&] { finished = finished || C::isFinished(shell::currentSession(), id); })) return true;
    if (!finished) return false;
    showFinished();
    return true;
}

void TForm18::showFinished() {
    gb3->setEnabled(false);
    gb4->setEnabled(false);
    ui::dialogs().warning(ui::appTitle(), QStringLiteral("Bu Stok Sayımı Bitmiştir. Bitmiş Sayım Değiştirilemez.."));
}

std::optional<C::Outcome> TForm18::runUnit(const std::function<C::Outcome()>& step) {
    const std::optional<C::Outcome> outcome = ui::runStepValue([&] {
        // A count typed into the grid is kept before the step.
        if (ib3->state() != ib::DataSetState::Browse && ib3->active())
            ib::writeRecord(*ib3, ib::RecordWrite::Current);
        return step();
    });
    // A failed step or any outcome but Done yields nullopt; only Finished also locks the areas and
    // warns.
    if (outcome == C::Outcome::Finished) showFinished();
    if (outcome != C::Outcome::Done) return std::nullopt;
    return outcome;
}

qint64 TForm18::currentLine() const {
    if (!ib3->active() || ib3->isEmpty()) return 0;
    return ib3->fieldByName(QStringLiteral("STKOKID")).asLargeInt();
}

// ------------------------------------------------------------ scans

TForm18::ScanResult TForm18::scan(const QString& text) {
    // Refused covers empty text, a finished stocktake, a failed look-up and a refused add.
    if (text.isEmpty() || refuseFinished()) return ScanResult::Refused;
    const kv::Session s = shell::currentSession();
    return ui::runStepValue([&] {
               if (ib3->active()) ib3->last();
               bool exactly = false;
               // exactly records whether the code matched as a whole, and the finder's selection
               // is built with it.
               const QList<backoffice::products::ProductRow> found = S::productsForScan(*s.db, *s.tr, text, &exactly);
               // Label9 shows the match count until the position label replaces it after a
               // refresh.
               Label9->setText(QString::number(found.size()));
               if (found.isEmpty()) {
                   ui::dialogs().information(ui::appTitle(),
                                             text + QStringLiteral(": Bu Barkodda ürün yok.."));
                   return ScanResult::NotFound;
               }
               // Several matches go to the finder: the form is disabled before it opens, and its
               // pick comes back through addScan.
               if (found.size() > 1) {
                   Edit1->clear();
                   if (openFinder) {
                       setEnabled(false);
                       openFinder(*this, S::scanChoices(text, exactly));
                   }
                   return ScanResult::Choosing;
               }
               if (!addScan(found.first())) return ScanResult::Refused;
               return ScanResult::Added;
           })
        .value_or(ScanResult::Refused);
}

bool TForm18::addScan(const backoffice::products::ProductRow& product) {
    // ib3 must be open, which stocktakeChanged ensures for any current stocktake.
    if (!ib3->active() || refuseFinished()) return false;
    const qint64 id = currentStocktake();
    qint64 line = 0;
    // line carries the new scan's STKOKID out of the step, so the refreshed list can go to it.
    if (!runUnit([&] {
            const C::Added a = C::addLine(shell::currentSession(), id, product);
            line = a.line;
            return a.outcome;
        }))
        return false;
    if (!ui::runStep([&] {
            ib3->refresh();
            ib3->locate(QStringLiteral("STKOKID"), {line});
        }))
        return false;
    // On success the barcode edit is cleared and the quantity edit takes focus, so the next entry
    // is this scan's count.
    Edit1->clear();
    Edit2->setFocus();
    return true;
}

bool TForm18::setQuantity(const QString& text) {
    if (!ib3->active() || ib3->isEmpty()) return false;
    bool ok = false;
    // The text is trimmed, then must be a whole number: " 12 " gives 12, while "1,5" or empty text
    // fails and is shown as an error.
    const int qty = text.trimmed().toInt(&ok);
    if (!ok) {
        ui::dialogs().error(ui::appTitle(), QStringLiteral("'%1' geçerli bir tam sayı değil").arg(text));
        return false;
    }
    // The number is checked before the finished check, so a bad entry is reported even on a
    // finished stocktake.
    if (refuseFinished()) return false;
    if (ib3->state() != ib::DataSetState::Browse) ib3->cancel(); // the typed count replaces a cell being edited
    // The line is read after the cancel, so the cursor's row decides which scan gets the count.
    const qint64 line = currentLine();
    if (!runUnit([&] { return C::setLineQuantity(shell::currentSession(), currentStocktake(), line, qty); }))
        return false;
    if (!ui::runStep([&] { ib3->refresh(); })) return false;
    Edit2->clear();
    Edit1->setFocus();
    return true;
}

bool TForm18::deleteScan() {
    if (!ib3->active() || ib3->isEmpty() || refuseFinished()) return false;
    if (!ui::dialogs().question(ui::appTitle(),
                                QStringLiteral("Seçilmiş olan Stok bilgisinin Silmek İstediğinizden eminmisiniz?")))
        return false;
    // Cancelling a grid edit first drops the typed but unposted count, so runUnit does not post it
    // just before the line is deleted.
    if (ib3->state() != ib::DataSetState::Browse) ib3->cancel();
    const qint64 line = currentLine();
    if (!runUnit([&] { return C::deleteLine(shell::currentSession(), currentStocktake(), line); })) return false;
    return ui::runStep([&] { ib3->refresh(); });
}

void TForm18::showScanPosition() {
    if (!ib3->active()) {
        Label9->clear();
        return;
    }
    // For example, the third of ten scans shows "Satır No/Toplam:3/10".
    Label9->setText(QStringLiteral("Satır No/Toplam:") + QString::number(ib3->recNo()) + QStringLiteral("/") +
                    QString::number(ib3->recordCount()));
}

// ------------------------------------------------------------ results

bool TForm18::Hesapla() {
    const qint64 id = currentStocktake();
    // No stocktake or a finished one returns false before the step runs.
    if (!id || refuseFinished()) return false;
    if (!runUnit([&] { return C::computeLedgerStock(shell::currentSession(), id); })) return false;
    // The scans are reopened for this stocktake after the step, so the list reads the rows again.
    ui::runStep([&] { S::openScans(*ib3, id); });
    return true;
}

bool TForm18::sayimSonucu() {
    const qint64 id = currentStocktake();
    if (!id || refuseFinished()) return false;
    // The warning only informs: the step goes on whatever the user does with it.
    ui::dialogs().information(ui::appTitle(), QStringLiteral("Dikkat..!!\n\rDaha önceki bu sayımın sonuçları silinecek "
                                                             "ve\n\rYENİ SONUÇ ÇIKACARILACAKTIR!!!.."));
    if (!runUnit([&] { return C::computeResults(shell::currentSession(), id); })) return false;
    ui::runStep([&] { S::openResults(*ib4, id); });
    return true;
}

void TForm18::showTotals() {
    S::ResultTotals t;
    const kv::Session s = shell::currentSession();
    try {
        // Totals are read only while ib4 is open; otherwise the labels show a default
        // ResultTotals.
        if (ib4->active()) t = S::resultTotals(*s.db, *s.tr, currentStocktake());
    } catch (const ib::Error& e) {
        // The totals show 0; the list itself tells the user what failed.
        ui::logDbError(e);
    }
    // Both labels are formatted with TrFormat::floatToStr.
    Label5->setText(QStringLiteral("Maliyet Top: ") + TrFormat::floatToStr(t.cost));
    Label6->setText(QStringLiteral("Sat.Fiy.Top: ") + TrFormat::floatToStr(t.sale));
}

bool TForm18::stokEsitle() {
    const qint64 id = currentStocktake();
    // The results must be open, since the progress label counts written rows against ib4's rows.
    if (!id || !ib4->active() || refuseFinished()) return false;
    if (!ui::dialogs().question(ui::appTitle(), QStringLiteral("Stok Sayımları Sisteme İşlenecek.. Bu işem Geri "
                                                               "alınamaz..?\nStok Eşitmeye devam etmek "
                                                               "istediğinizden Eminmisiniz?")))
        return false;
    int written = 0;
    if (!runUnit([&] {
            // Another PC may have finished it since the question: the step says so.
            const C::Equalised e = C::equaliseStock(shell::currentSession(), id, os::clock().today());
            written = e.written;
            return e.outcome;
        }))
        return false;
    // For example, 40 correcting rows over 42 result lines shows "Stok Eşitleme:40/42".
    Label10->setText(QStringLiteral("Stok Eşitleme:") + QString::number(written) + QStringLiteral("/") +
                     QString::number(ib4->recordCount()));
    // Pending events other than user input are processed, so the count can be drawn before the
    // label changes to the finished text.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    Label10->setText(QStringLiteral("Stok Eşitleme BİTTİ"));
    ui::dialogs().information(ui::appTitle(), QStringLiteral("Stok Sayımı Başarıyla İşlendi"));
    showStocktakes(id); // the finished stocktake: its areas are disabled now
    return true;
}
