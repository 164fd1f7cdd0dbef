#include "sales/till_steps.h"

#include "common/trformat.h"
#include "platform/ib/action.h"
#include "platform/ib/ib.h"
#include "platform/ib/rows.h"
#include "sales/receipt_lines.h"
#include "sales/sale_queries.h"
#include "sales/till_returns_steps.h"

#include <cmath>

namespace sales {

namespace {

using ib::number;
using ib::set;
using ib::text;

bool hasHeader(const ib::Query& header) { return header.active() && !header.isEmpty(); }

// A line's post done: the header total stored with it (its post commits,
// unless an action runs); without a header, the line alone is committed. A
// total the database refuses takes the line change back too: no line
// without its header total.
void finishLinePost(ib::Query& header, const TillSaleEvents& events) {
    ib::Transaction& tr = *header.transaction();
    if (!hasHeader(header)) {
        ib::commitUnlessInAction(tr);
        return;
    }
    try {
        storeHeaderTotal(header);
    } catch (const ib::Error&) {
        header.cancel();
        // Inside an action its own rollback takes the change back.
        if (!ib::inAction(tr)) tr.rollbackRetaining();
        if (events.changeUndone) events.changeUndone();
        throw;
    }
}

void prepareLinePost(ib::Query& header, ib::Query& lines, const TillSaleEvents& events) {
    set(lines, "SFATKUL", events.user ? events.user() : QString());
    set(lines, "SFATBASID", ib::value(header, "SATID"));
    if (ib::integer(lines, "SFATMIKTAR") <= 10000) return;
    // Typically a barcode that went into the quantity: one piece, and the
    // line's amounts follow the quantity actually stored.
    const double oldQuantity = number(lines, "SFATMIKTAR");
    set(lines, "SFATMIKTAR", 1);
    setLineAmounts(lines);
    ib::Field& base = lines.fieldByName(QStringLiteral("SFATANATUTAR"));
    if (!base.isNull()) base.setAsFloat(TrFormat::roundHalfAwayFromZero(base.asFloat() / oldQuantity, 4));
    if (events.quantityReset) events.quantityReset();
}

// The amounts of a sale without lines: 0, and no return offset (the return
// its note named is free again). Posted, not committed.
void emptySaleHeader(ib::Query& header) {
    if (!editing(header)) header.edit();
    for (const char* f : {"SATKDVTOP", "SATOTVTOP", "SATEKISKONTO", "SATISKTOPLAM", "SATTOPLAM", "SATARATOPLAM",
                          "SATGENELTOP", "SATVERILEN", "SATPARAUSTU"})
        set(header, f, 0.0);
    iadeDusBirak(*header.database(), *header.transaction(), text(header, "SATFATNO"), text(header, "SATALAN1"));
    header.fieldByName(QStringLiteral("SATALAN1")).clear(); // no note is null, never ''
    header.post();
}

// The lines' change that a delete made, stored in the header: the total, or
// the emptied sale.
void storeAfterDelete(TillSale sale) {
    if (!hasHeader(sale.header)) return;
    if (sale.lines.isEmpty())
        emptySaleHeader(sale.header);
    else
        storeHeaderTotal(sale.header);
}

// A step's writes as one action: the header's pending edit is given up on a failure.
void inSaleAction(ib::Query& dataset, ib::Query& header, const std::function<void()>& steps) {
    try {
        ib::inAction(*dataset.database(), *dataset.transaction(), steps);
    } catch (...) {
        if (editing(header)) header.cancel();
        throw;
    }
}

} // namespace

void bindTillSale(TillSale sale, TillSaleEvents events) {
    ib::Query* header = &sale.header;
    ib::Query* lines = &sale.lines;
    header->AfterPost = [](ib::Query& h) { ib::commitUnlessInAction(*h.transaction()); };
    lines->BeforePost = [header, events](ib::Query& l) { prepareLinePost(*header, l, events); };
    lines->AfterPost = [header, events](ib::Query&) {
        finishLinePost(*header, events);
        if (events.lineStored) events.lineStored();
    };
    // A delete is a step of its own (deleteLine, clearSale): it stores the
    // header with it in one commit.
    lines->AfterDelete = {};
}

void setLineAmounts(ib::Query& line) {
    const double price = number(line, "SFATTUTAR");
    const double quantity = number(line, "SFATMIKTAR");
    auto percent = [&line](const char* f) { return std::nearbyint(number(line, f)); };
    const double gross = price * quantity;
    double x = gross;
    x = x - x * percent("SFATIST1") / 100;
    x = x - x * percent("SFATISK2") / 100;
    const double discount = gross - (x - x * percent("SFATISK3") / 100);
    set(line, "SFATISKTOPLAM", discount);
    set(line, "SFATARATOPLAM", gross - discount);
    set(line, "SFATTOPLAM", gross - discount);
}

double saleTotal(const ib::Query& header, double linesTotal) {
    const double discount = headerDiscount(linesTotal, number(header, "SATEKISKYUZDE"));
    return till::currencyRound(linesTotal + number(header, "SATKDVTOP") + number(header, "SATOTVTOP") - discount);
}

void storeHeaderTotal(ib::Query& header) {
    if (!hasHeader(header)) return;
    const double lines = TrFormat::roundHalfAwayFromZero(
        linesTotal(*header.database(), *header.transaction(), ib::integer(header, "SATID")), 4);
    const double total = saleTotal(header, lines);
    ib::writeRecord(header, ib::RecordWrite::Edit, [total](ib::Query& h) {
        set(h, "SATGENELTOP", total);
        set(h, "SATVERILEN", total);
        set(h, "SATPARAUSTU", 0.0);
    });
}

void appendNewSale(ib::Query& header, const NewSale& sale) {
    ib::writeRecord(header, ib::RecordWrite::Append, [&](ib::Query& h) {
        // The day's number, claimed under a key: unique across the shop's tills.
        const int day =
            claimDayNumber(*h.database(), *h.transaction(), sale.today, ib::integer(h, "SATID"));
        set(h, "SATFATNO", text(h, "SATID"));
        set(h, "SATTARIHI", sale.today);
        set(h, "SATVADETARIHI", sale.today);
        set(h, "SATTIPI", QStringLiteral("PEŞİN"));
        set(h, "SATAK", QStringLiteral("A"));
        set(h, "SATKUL", sale.user);
        set(h, "SATSATAN", sale.user);
        set(h, "SATFIRMAID", sale.accountId);
        set(h, "SATFIRMAADI", sale.accountName);
        if (sale.discount.trimmed().isEmpty())
            h.fieldByName(QStringLiteral("SATEKISKYUZDE")).clear();
        else
            set(h, "SATEKISKYUZDE", sale.discount.trimmed().toInt());
        set(h, "SATGENELTOP", 0.0);
        set(h, "SATVERILEN", 0.0);
        set(h, "SATPARAUSTU", 0.0);
        set(h, "SATFATNOGUN", day);
    });
}

void saveHeader(ib::Query& header) {
    if (header.active() && header.state() != ib::DataSetState::Browse) header.post();
}

void setLineQuantity(TillSale sale, qint64 quantity) {
    ib::Query& l = sale.lines;
    inSaleAction(l, sale.header, [&] {
        if (l.state() != ib::DataSetState::Browse) l.post();
        const double oldQuantity = number(l, "SFATMIKTAR");
        const ib::Field& base = l.fieldByName(QStringLiteral("SFATANATUTAR"));
        const double oldBase = base.asFloat();
        const bool hasBase = !base.isNull();
        l.edit();
        set(l, "SFATMIKTAR", quantity);
        l.post();
        l.edit();
        setLineAmounts(l);
        if (hasBase) {
            const double amount = oldQuantity != 0 ? oldBase / oldQuantity * double(quantity)
                                                   : number(l, "SFATTUTAR") * double(quantity);
            set(l, "SFATANATUTAR", TrFormat::roundHalfAwayFromZero(amount, 4));
        }
        l.post();
    });
}

void deleteLine(TillSale sale) {
    ib::Query& l = sale.lines;
    inSaleAction(l, sale.header, [&] {
        if (l.state() == ib::DataSetState::Edit) l.cancel();
        l.deleteRecord();
        storeAfterDelete(sale);
    });
}

void clearSale(TillSale sale) {
    ib::Query& l = sale.lines;
    inSaleAction(l, sale.header, [&] {
        l.cancel();
        l.first();
        while (!l.isEmpty())
            l.deleteRecord();
        storeAfterDelete(sale);
    });
}

void putCustomerOnSale(ib::Query& header, qint64 accountId, const QString& name, const QVariant& discount) {
    if (!hasHeader(header)) return;
    inSaleAction(header, header, [&] {
        if (!editing(header)) header.edit();
        set(header, "SATFIRMAID", QString::number(accountId));
        set(header, "SATFIRMAADI", name);
        set(header, "SATEKISKYUZDE", discount);
        header.post();
        storeHeaderTotal(header);
    });
}

} // namespace sales
