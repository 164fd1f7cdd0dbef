/*
 * Carries out the wholesale screen's user actions on the session's connection, each inside
 * ib::inAction together with its audit row. Line actions write the line record through
 * setLineFigures and then call writeHeaderTotal. That keeps the header's SATGENELTOP and
 * SATVERILEN equal to the stored sum of line totals, read through the view's kept total query.
 * closeSale first writes any pending edits, then gathers the stored header into a CloseInput and
 * runs closeSaleRows, collecting its progress texts. recordClose and finishBulkClose add the audit
 * row and, for a bulk close, the retail payment split.
 */
#include "sales/wholesale_steps.h"

#include "backoffice/product_queries.h"
#include "common/step_runner.h"
#include "common/trformat.h"
#include "platform/ib/action.h"
#include "platform/ib/ib.h"
#include "platform/ib/rows.h"
#include "sales/sale_line_steps.h"

namespace sales::wholesale {

namespace {

const QString kTable = QStringLiteral("SBASLIK");

// The current sale's key (SATID), 0 when there is none.
qint64 saleOf(const ib::Query& header) {
    // A closed or empty header gives key 0, which callers pass on as the sale key unchanged.
    if (!header.active() || header.isEmpty()) return 0;
    return ib::integer(header, QStringLiteral("SATID"));
}

void audit(const kv::Session& s, const QString& action, const QString& detail, const QString& fatno) {
    // Every audit row names SBASLIK as its table and passes an empty value for the field after the
    // number.
    backoffice::products::auditRow(*s.db, *s.tr, s.user, action, detail, fatno, QString(), kTable);
}

// The header total after a line change, in the header's record (no commit).
void writeHeaderTotal(SaleView v) {
    // Example: lines of 40 and 60 write 100 into both the grand total and the amount given, and
    // reset the change (SATPARAUSTU) to 0. A header already in edit is written in place instead of
    // starting a new edit.
    const double total = lineTotal(v.total, saleOf(v.header));
    ib::writeRecord(v.header, editing(v.header) ? ib::RecordWrite::Current : ib::RecordWrite::Edit,
                    [&](ib::Query& q) {
                        q.fieldByName(QStringLiteral("SATGENELTOP")).setAsFloat(total);
                        q.fieldByName(QStringLiteral("SATVERILEN")).setAsFloat(total);
                        q.fieldByName(QStringLiteral("SATPARAUSTU")).setAsFloat(0);
                    });
}

// What the close needs of the current sale as it is stored now.
CloseInput closeInputOf(const ib::Query& header, bool bulk, const QTime& now) {
    CloseInput in;
    in.satid = saleOf(header);
    in.fatno = ib::text(header, QStringLiteral("SATFATNO"));
    in.customerName = ib::text(header, QStringLiteral("SATFIRMAADI"));
    in.customerId = ib::text(header, QStringLiteral("SATFIRMAID"));
    in.saleType = ib::text(header, QStringLiteral("SATTIPI"));
    in.saleDate = ib::date(header, QStringLiteral("SATTARIHI"));
    in.dueDate = ib::date(header, QStringLiteral("SATVADETARIHI"));
    // The percentage is stored as an integer, and headerFigures uses it as a whole percentage.
    in.extraDiscount = int(ib::integer(header, QStringLiteral("SATEKISKYUZDE")));
    in.bulk = bulk;
    in.timeText = TrFormat::time(now);
    return in;
}

} // namespace

void setLineFigures(ib::Query& q) {
    const LineFigures f = lineFigures(ib::number(q, QStringLiteral("SFATTUTAR")), ib::number(q, QStringLiteral("SFATMIKTAR")),
                                      ib::number(q, QStringLiteral("SFATIST1")), ib::number(q, QStringLiteral("SFATISK2")),
                                      ib::number(q, QStringLiteral("SFATISK3")), ib::number(q, QStringLiteral("SFATKDV")),
                                      ib::number(q, QStringLiteral("SFATOTV")));
    // The net goes into both SFATARATOPLAM and SFATTOPLAM; the gross is not stored.
    q.fieldByName(QStringLiteral("SFATARATOPLAM")).setAsFloat(f.net);
    q.fieldByName(QStringLiteral("SFATISKTOPLAM")).setAsFloat(f.discount);
    q.fieldByName(QStringLiteral("SFATKDVTOPLAM")).setAsFloat(f.vat);
    q.fieldByName(QStringLiteral("SFATOTVTOPLAM")).setAsFloat(f.otv);
    q.fieldByName(QStringLiteral("SFATTOPLAM")).setAsFloat(f.net);
}

// ------------------------------------------------------------------- lines

void addLine(const kv::Session& s, SaleView v, ib::Query& product, const std::function<void(const QString&)>& tell) {
    // A missing exchange rate only produces a warning; the line is still written.
    if (const QString currency = missingRateOf(product, s.rates); !currency.isEmpty() && tell)
        tell(missingRateText(currency));
    ib::inAction(*s.db, *s.tr, [&] {
        // When the line cannot be written, the step is abandoned before the header total is
        // touched.
        if (!writeSaleLine(product, v.header, v.lines, s.rates)) ui::abandonStep();
        writeHeaderTotal(v);
    });
}

QString lineStockState(const kv::Session& s, const ib::Query& lines) {
    return productStockState(*s.db, *s.tr, ib::text(lines, QStringLiteral("SFATUID")));
}

void changeLine(const kv::Session& s, SaleView v, const LineChange& change) {
    const qint64 satid = saleOf(v.header);
    ib::inAction(*s.db, *s.tr, [&] {
        ib::writeRecord(v.lines, editing(v.lines) ? ib::RecordWrite::Current : ib::RecordWrite::Edit,
                        [&](ib::Query& q) {
                            // The line is tied back to the current sale, and only the fields
                            // present in the change are overwritten before the figures are
                            // recomputed.
                            q.fieldByName(QStringLiteral("SFATBASID")).setAsInteger(satid);
                            if (change.quantity) q.fieldByName(QStringLiteral("SFATMIKTAR")).setAsInteger(*change.quantity);
                            if (change.price) q.fieldByName(QStringLiteral("SFATTUTAR")).setAsFloat(*change.price);
                            if (!change.stockState.isEmpty())
                                q.fieldByName(QStringLiteral("SFATAK")).setAsString(change.stockState);
                            setLineFigures(q);
                        });
        // Each line's cost follows its quantity.
        computeCosts(*s.db, *s.tr, satid);
        writeHeaderTotal(v);
    });
}

void recomputeLines(const kv::Session& s, SaleView v) {
    ib::inAction(*s.db, *s.tr, [&] {
        // Record numbers start at 1, so the loop visits each loaded line once.
        for (int i = 1; i <= v.lines.recordCount(); ++i) {
            v.lines.setRecNo(i);
            ib::writeRecord(v.lines, ib::RecordWrite::Edit, [](ib::Query& q) { setLineFigures(q); });
        }
        writeHeaderTotal(v);
    });
}

void deleteLastLine(const kv::Session& s, SaleView v) {
    ib::inAction(*s.db, *s.tr, [&] {
        // A pending unsaved edit is dropped before moving, and the last line in the dataset's
        // order is deleted.
        if (editing(v.lines)) v.lines.cancel();
        v.lines.last();
        v.lines.deleteRecord();
        writeHeaderTotal(v);
    });
}

// ------------------------------------------------------------------ header

void saveHeader(const kv::Session& s, ib::Query& header) {
    const QString fatno = ib::text(header, QStringLiteral("SATFATNO"));
    ib::inAction(*s.db, *s.tr, [&] {
        ib::writeRecord(header, ib::RecordWrite::Current);
        audit(s, QStringLiteral("KAYDETME"), fatno + QStringLiteral(" NOLU SATIŞ KAYDEDİLDİ"), fatno);
    });
}

void purchasePrices(const kv::Session& s, SaleView v) {
    const qint64 satid = saleOf(v.header);
    ib::inAction(*s.db, *s.tr, [&] {
        purchasePricesIntoLines(*s.db, *s.tr, satid);
        writeHeaderTotal(v);
    });
}

QString profitOf(const kv::Session& s, qint64 satid, double total) {
    return profitText(saleCost(*s.db, *s.tr, satid), total);
}

// ------------------------------------------------------------------- close

Closed closeSale(const kv::Session& s, SaleView v, bool bulk, const QTime& now) {
    Closed closed;
    ib::inAction(*s.db, *s.tr, [&] {
        // What the user left in the edits belongs to the sale.
        if (editing(v.lines)) ib::writeRecord(v.lines, ib::RecordWrite::Current);
        if (editing(v.header)) ib::writeRecord(v.header, ib::RecordWrite::Current);
        const CloseInput in = closeInputOf(v.header, bulk, now);
        // Each progress text from the close is appended to the returned log in the order it is
        // told.
        closed.totals = closeSaleRows(*s.db, *s.tr, in, [&](const QString& step) { closed.log << step; });
        closed.fatno = in.fatno;
    });
    return closed;
}

void recordClose(const kv::Session& s, const QString& fatno) {
    ib::inAction(*s.db, *s.tr, [&] {
        audit(s, QStringLiteral("SATIŞ KAPAT"), fatno + QStringLiteral(" NOLU SATIŞ KAPATILDI -TOPTAN"),
              fatno);
    });
}

void finishBulkClose(const kv::Session& s, const QString& fatno) {
    ib::inAction(*s.db, *s.tr, [&] {
        fillRetailPaymentParts(*s.db, *s.tr);
        audit(s, QStringLiteral("SATIŞ KAPAT"), QStringLiteral("AÇIK SATIŞLAR KAPATILDI -TOPTAN"), fatno);
    });
}

// ---------------------------------------------------------- cancel, reopen

bool cancelAllowed(const kv::Settings& settings, const QString& answer) {
    // An empty answer is always refused. Otherwise the answer must equal the setting as decimal
    // text; a setting of 1234 accepts only "1234".
    return !answer.isEmpty() && answer == QString::number(settings.raporsifre);
}

void cancelSale(const kv::Session& s, qint64 satid, const QString& fatno) {
    ib::inAction(*s.db, *s.tr, [&] {
        // The deletion and its audit row share one action.
        deleteSale(*s.db, *s.tr, satid);
        audit(s, QStringLiteral("SATIŞ İPTAL"), fatno + QStringLiteral(" NOLU SATIŞ İPTAL EDİLDİ"), fatno);
    });
}

void reopenSale(const kv::Session& s, qint64 satid, const QString& fatno) {
    ib::inAction(*s.db, *s.tr, [&] {
        // A reopen writes two audit rows around the state change: one for the edit and one for the
        // save.
        audit(s, QStringLiteral("DEĞİŞTİRME"), fatno + QStringLiteral(" NOLU SATIŞ DÜZENLENME İÇİN AÇILDI"), fatno);
        setSaleOpen(*s.db, *s.tr, satid);
        audit(s, QStringLiteral("KAYDETME"), fatno + QStringLiteral(" NOLU SATIŞ KAYDEDİLDİ"), fatno);
    });
}

} // namespace sales::wholesale
