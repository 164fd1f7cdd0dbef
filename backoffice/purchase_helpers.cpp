// The close, reopen and cancel commands of the purchase screen and its six
// invoice helpers (product card, shelf-label pool, sale value, the supplier
// list import and the workbook of a closed invoice). What they store is done
// by the steps of purchase_steps.h.
#include "backoffice/product_card.h"
#include "backoffice/purchase_steps.h"
#include "backoffice/purchases.h"
#include "backoffice/supplier_import.h"
#include "backoffice/workbook_view.h"
#include "common/db_error.h"
#include "common/prompts.h"
#include "common/step_runner.h"
#include "common/trformat.h"
#include "platform/data/data_grid.h"
#include "platform/ib/action.h"
#include "platform/ib/ib.h"
#include "platform/ib/rows.h"
#include "platform/sheet/xls_writer.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/focus_return.h"
#include "shell/main_session.h"

#include <QLabel>

namespace steps = backoffice::purchases;

// The steps see the invoice through the header list ib1 and the line list ib2, in that order.
backoffice::purchases::InvoiceView TForm9::view() {
    return {*ib1, *ib2};
}

// faturaKapat replaces ask with its own version; reportPassword is kept.
backoffice::purchases::Questions TForm9::questions() {
    steps::Questions q;
    q.ask = [](const QString& text) { return ui::dialogs().question(ui::appTitle(), text); };
    q.reportPassword = [] {
        return PasswordPrompt(QStringLiteral("Kavrun"), QStringLiteral("Rapor şifresi:"), QString());
    };
    return q;
}

// ---------------------------------------------------------------- close, reopen, cancel

bool TForm9::faturaKapat() {
    // Returns whether the invoice ended closed; with no current invoice (alid 0) it returns at
    // once.
    const qint64 alid = currentAlid();
    if (alid == 0) return false;
    const kv::Session session = shell::currentSession();
    // When saving pending edits fails, nothing more runs and the screen stays enabled.
    if (!ui::runStep([&] { steps::saveEdits(session, view()); })) return false;

    // The screen is disabled while it works, and a closed invoice's panels
    // stay so: the keyboard comes back to the screen (F4, F6 ...), on the
    // invoice list when the focused field is gone.
    ui::FocusReturn back(this, DBGrid1);
    // Each return path below enables the screen again.
    setEnabled(false);
    steps::CloseProgress progress;
    progress.status = [this](const QString& text) { status(text); };
    progress.line = [this](int line, int count) {
        // Shows "position,count", for example "3,12" while the third of twelve lines is booked.
        Label21->setText(QStringLiteral("%1,%2").arg(line).arg(count));
        Label21->repaint();
    };
    // The totals shown while the question waits; stored by the answer's action.
    progress.totals = [this](const steps::HeaderTotals& totals) {
        // The totals go into ib1's edit buffer without a post; that edit is cancelled after the
        // answer and again after the close.
        ui::runStep([&] {
            ib1->edit();
            ib::set(*ib1, "ALFATTOPLAM", totals.subtotal);
            ib::set(*ib1, "ALFATEKISKONTO", totals.extraDiscount);
            ib::set(*ib1, "ALFATISKTOPLAM", totals.discount);
            ib::set(*ib1, "ALFATARATOPLAM", totals.intermediate);
            ib::set(*ib1, "ALFATKDVTOP", totals.vat);
            ib::set(*ib1, "ALFATOTVTOP", totals.otv);
            ib::set(*ib1, "ALFATGENELTOP", totals.grandTotal);
        });
    };
    steps::Questions ask = questions();
    ask.ask = [this](const QString& text) {
        const bool yes = ui::dialogs().question(ui::appTitle(), text);
        // Whatever the answer, the shown totals leave the edit buffer; a yes also disables the
        // invoice panels before the booking.
        if (editing(*ib1)) ib1->cancel();
        if (yes) setPanelsEnabled(false);
        return yes;
    };
    const auto closed = ui::runStepValue([&] { return steps::closeInvoice(session, alid, ask, progress); });
    // Cancels any edit still open, for example when no question was asked.
    if (editing(*ib1)) ib1->cancel();
    // NotOpen and Refused return without a refresh; only Refused shows its message.
    if (closed && closed->result == steps::CloseResult::NotOpen) {
        setEnabled(true);
        return false;
    }
    if (closed && closed->result == steps::CloseResult::Refused) {
        setEnabled(true);
        ui::dialogs().warning(ui::appTitle(), closed->message);
        return false;
    }
    // Every other outcome refreshes the invoice, including a failed step, where closed is empty;
    // only Closed returns true.
    refreshAfterChange(alid);
    setEnabled(true);
    status(QStringLiteral(".."));
    return closed && closed->result == steps::CloseResult::Closed;
}

bool TForm9::faturaAc() {
    const auto reopened = ui::runStepValue([&] { return steps::reopenInvoice(shell::currentSession(), view()); });
    if (!reopened) return false;
    if (!reopened->message.isEmpty()) ui::dialogs().information(ui::appTitle(), reopened->message);
    // A message can show either way; the panels come back only when the reopen was done.
    if (reopened->done) setPanelsEnabled(true);
    return reopened->done;
}

bool TForm9::faturaIptal() {
    if (!ib2->active()) return false;
    const qint64 alid = currentAlid();
    if (alid == 0) return false;
    ui::FocusReturn back(this, DBGrid1);
    const auto cancelled = ui::runStepValue([&] {
        // Runs inside the cancel step, so pending edits are cancelled and the line list is closed
        // before the rows are deleted.
        return steps::cancelInvoice(shell::currentSession(), alid, questions(), [this] {
            // What the user left in edit goes with the invoice.
            if (editing(*ib2)) ib2->cancel();
            if (editing(*ib1)) ib1->cancel();
            ib2->close();
        });
    });
    // After a failed step or a completed cancel, the header list is reloaded and moved to its last
    // invoice; any other result leaves it as it is.
    if (!cancelled || *cancelled == steps::CancelResult::Cancelled) {
        ui::runStep([&] {
            ib1->refresh();
            if (!ib1->isEmpty()) ib1->last();
            headerChanged();
        });
    }
    return cancelled && *cancelled == steps::CancelResult::Cancelled;
}

// ---------------------------------------------------------------- the helpers

namespace {

// Collects the distinct non-zero ALFATUID values of rows 0..recordCount()-1 in first-seen order:
// uids 5, 0, 7, 5 give [5, 7].
QList<qint64> productsOf(ib::Query& lines) {
    QList<qint64> ids;
    const int col = lines.fieldByName(QStringLiteral("ALFATUID")).index();
    for (int row = 0; row < lines.recordCount(); ++row) {
        const qint64 uid = lines.rowValue(row, col).toLongLong();
        if (uid != 0 && !ids.contains(uid)) ids << uid;
    }
    return ids;
}

} // namespace

void TForm9::rafBarkodu() {
    if (!ib1->active() || !ib2->active() || ib2->isEmpty()) {
        ui::dialogs().information(ui::appTitle(), QStringLiteral("Aktif Alış Faturası Yok."));
        return;
    }
    TForm8::openOn(backoffice::products::byIds(productsOf(*ib2)));
}

void TForm9::satListesi() {
    if (!ib1->active() || !ib2->active() || ib2->isEmpty()) {
        ui::dialogs().information(ui::appTitle(), QStringLiteral("Aktif Alış Faturası Yok."));
        return;
    }
    // openOn may return no card; the passive listing runs only on a card it returns.
    if (TForm8* card = TForm8::openOn(backoffice::products::byIds(productsOf(*ib2)))) card->listPassive();
}

bool TForm9::rafHavEkle() {
    const qint64 alid = currentAlid();
    if (!ib1->active() || alid == 0 || !ib2->active() || ib2->isEmpty()) {
        ui::dialogs().information(ui::appTitle(), QStringLiteral("Aktif Alış Faturası Yok."));
        return false;
    }
    const bool done = ui::runStep([&] { steps::toShelfPool(shell::currentSession(), alid); });
    // The shelf pool screen opens only after a successful step, and only when a handler is set.
    if (done && openShelfPool) openShelfPool(QString::fromUtf8(backoffice::purchases::kShelfPoolSource));
    return done;
}

QString TForm9::satDegHesapla() {
    if (!ib2->active()) {
        ui::dialogs().information(ui::appTitle(), QStringLiteral("Aktif Fatura Yok..!"));
        return QString();
    }
    // A failed step gives an empty string, and nothing is shown.
    const QString text = ui::runStepValue([&] {
                             return steps::saleValueOf(shell::currentSession(), currentAlid(),
                                                       ib::number(*ib1, QStringLiteral("ALFATGENELTOP")));
                         }).value_or(QString());
    if (!text.isEmpty()) ui::dialogs().information(ui::appTitle(), text);
    return text;
}

void TForm9::exceldenAl() {
    const qint64 alid = currentAlid();
    if (alid == 0) {
        ui::dialogs().information(ui::appTitle(), QStringLiteral("Aktif Alış Faturası Yok."));
        return;
    }
    // Opens the supplier list import for this invoice without checking whether the invoice is
    // closed.
    TForm39::openFor(this, alid);
}

QString TForm9::exceleAt() {
    const qint64 alid = currentAlid();
    if (alid == 0 || !ib2->active()) {
        ui::dialogs().information(ui::appTitle(), QStringLiteral("Aktif Alış Faturası Yok."));
        return QString();
    }
    // Only a closed invoice ("K") is exported. Otherwise the user may close it, but this call
    // still exports nothing and returns an empty string.
    if (ib1->fieldByName(QStringLiteral("ALFATAK")).asString() != QLatin1String("K")) {
        if (ui::dialogs().question(
                ui::appTitle(),
                QStringLiteral("Faturayı Kapatmadan Datalar Excele Aktarılamaz. Fatura Kapatılsınmı?")))
            faturaKapat();
        return QString();
    }
    auto h = [&](const char* f) { return ib1->fieldByName(QLatin1String(f)); };
    sheet::XlsWriter book;
    book.addRow({QStringLiteral("Alınan Firma"), h("ALFATFIRMAADI").asString(), QStringLiteral("Alış Toplamı"),
                 TrFormat::currency(h("ALFATGENELTOP").asFloat())});
    book.addRow({QStringLiteral("Alım Tarihi:"), TrFormat::date(h("ALFATTARIHI").asDate()),
                 QStringLiteral("İsk.Toplamları:"), TrFormat::currency(h("ALFATISKTOPLAM").asFloat())});
    // An empty row separates the two summary rows from the table's header row.
    book.addRow({QVariant()});
    book.addRow({QStringLiteral("Ürün Barkod"), QStringLiteral("Ürün Adı"), QStringLiteral("Alış Adeti"),
                 QStringLiteral("Adet Fiyatı"), QStringLiteral("1.İskonto"), QStringLiteral("2.İskonto"),
                 QStringLiteral("3.İskonto"), QStringLiteral("Alış Birim"), QStringLiteral("İskonto Toplamı"),
                 QStringLiteral("Satır Toplamı")},
                true);
    const auto col = [this](const char* f) { return ib2->fieldByName(QLatin1String(f)).index(); };
    // Indexes are looked up once by name; the workbook's column order follows this list, not ib2's
    // field order.
    const int brk = col("ALFURUNBARKOD"), ad = col("ALFURUNAD"), adet = col("ALFMIKTAR"), fiy = col("ALFTUTAR"),
              i1 = col("ALFIST1"), i2 = col("ALFISK2"), i3 = col("ALFISK3"), birim = col("ALFBIRIM"),
              isk = col("ALFISKTOPLAM"), ara = col("ALFATARATOPLAM");
    for (int row = 0; row < ib2->recordCount(); ++row) {
        auto v = [&](int c) { return ib2->rowValue(row, c); };
        // Amounts stay numbers (right-aligned, in the currency format), texts stay left.
        book.addRow({v(brk).toString(), v(ad).toString(), v(adet), v(fiy), v(i1), v(i2), v(i3), v(birim).toString(),
                     v(isk), v(ara)});
    }
    // Formats use zero-based columns: 3 for the unit price and 8 and 9 for the totals in lira, 4
    // to 6 for the discounts with two decimals; 2 and 7 get none.
    book.setNumberFormat(3, QStringLiteral("#,##0.00 ₺"));
    for (int c : {4, 5, 6}) book.setNumberFormat(c, QStringLiteral("0.00"));
    book.setNumberFormat(8, QStringLiteral("#,##0.00 ₺"));
    book.setNumberFormat(9, QStringLiteral("#,##0.00 ₺"));
    // The widths follow the ten header columns in order.
    const double widths[] = {16, 36, 12, 14, 10, 10, 10, 10, 16, 16};
    for (int c = 0; c < 10; ++c) book.setColumnWidth(c, widths[c]);
    return backoffice::showWorkbook(book, QStringLiteral("alis"));
}
