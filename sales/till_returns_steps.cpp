#include "sales/till_returns_steps.h"

#include "backoffice/product_queries.h"
#include "common/trformat.h"
#include "platform/ib/action.h"
#include "platform/ib/ib.h"
#include "platform/ib/rows.h"
#include "sales/till_returns_queries.h"

namespace sales::returns {

namespace {

double money4(double v) {
    return TrFormat::roundHalfEven(v, 4);
}
double money2(double v) {
    return TrFormat::roundHalfEven(v, 2);
}
QString num(double v) {
    return TrFormat::floatToStr(v);
}
double f(ib::Query& q, const char* field) {
    return q.fieldByName(QString::fromLatin1(field)).asFloat();
}
QString s(ib::Query& q, const char* field) {
    return q.fieldByName(QString::fromLatin1(field)).asString();
}

// The text of an offset note, up to the amount: every note naming return `no` begins with it.
QString offsetNotePrefix(const QString& no) {
    return kOffsetPrefix + no + kOffsetAmount.chopped(1);
}

// Why return `no` cannot be offset against a sale of `satis` with note
// `saleNote` (empty when it can); `found` is the return as read.
QString offsetRefusal(ib::Database& db, ib::Transaction& tr, const QString& no, const ReturnSale& found,
                      double satis, const QString& saleNote) {
    const double d = money2(found.total);
    if (d >= 0) return QStringLiteral("Düşülecek Tutar 0 dan küçük olmalı.!");
    if (-d > satis) return QStringLiteral("Düşülecek Tutar, Satış tutarından yüksek olamaz.");
    // Used: its own note (written when the sale it was offset against
    // closed), or a sale, open or closed, that names it in its note.
    QString used = found.note;
    if (used.isEmpty()) used = noteStartingWith(db, tr, offsetNotePrefix(no));
    if (!used.isEmpty()) return kReturnUsed + used;
    // A second offset would replace the note of the first and set its return free.
    if (!returnNumberOf(saleNote).isEmpty()) return kAlreadyApplied + saleNote;
    return {};
}

// The lines take the offset's percentage e; the header its note.
void applyOffset(ib::Query& h, ib::Query& l, double e, const QString& note) {
    for (l.first(); !l.eof(); l.next()) {
        l.edit();
        const double tutar = f(l, "SFATTUTAR");
        const double yeni = money2(tutar + tutar / 100 * e);
        ib::set(l, "SFATTUTAR", yeni);
        const double ara = money4(f(l, "SFATMIKTAR") * yeni);
        ib::set(l, "SFATARATOPLAM", ara);
        ib::set(l, "SFATTOPLAM", ara);
        ib::set(l, "SFATANATUTAR", ara);
        l.post();
    }
    if (h.state() == ib::DataSetState::Browse) h.edit();
    ib::set(h, "SATALAN1", note);
    h.post();
}

void tell(const OffsetQuestions& q, const QString& text) {
    if (q.tell) q.tell(text);
}

} // namespace

bool toNegativeLine(ib::Query& lines) {
    if (!lines.active()) return false;
    for (lines.first(); !lines.eof(); lines.next())
        if (f(lines, "SFATTOPLAM") < 0) return true;
    return false;
}

QString returnNumberOf(const QString& note) {
    if (!note.startsWith(kOffsetPrefix)) return {};
    const int end = note.indexOf(kOffsetAmount, kOffsetPrefix.size());
    if (end < 0) return {};
    return note.mid(kOffsetPrefix.size(), end - kOffsetPrefix.size());
}

bool offsetAgainstReturn(ib::Database& db, ib::Transaction& tr, qint64 returnId, const QString& usedNote,
                         const std::function<void()>& offset) {
    {
        ib::Action reserve(db, tr);
        if (!claimEmptyNote(db, tr, returnId, usedNote)) return false;
        reserve.commit();
    }
    try {
        offset();
    } catch (...) {
        // The sale did not take the offset: the return is free again.
        ib::inAction(db, tr, [&] { releaseNote(db, tr, returnId, usedNote); });
        throw;
    }
    return true;
}

void offsetSale(TillSale sale, const QString& user, const OffsetQuestions& q, OffsetOutcome& out) {
    ib::Query& h = sale.header;
    ib::Query& l = sale.lines;
    ib::Database& db = *h.database();
    ib::Transaction& tr = *h.transaction();
    const double satis = f(h, "SATGENELTOP");
    if (satis <= 0 || !l.active() || l.isEmpty()) {
        tell(q, QStringLiteral("İade Düş kullanabilmeniz için Satış ekranında ürün eklemeniz gerekiyor."));
        return;
    }
    const QString no = (q.returnNumber ? q.returnNumber() : QString()).trimmed();
    out.returnNo = no;
    if (no.isEmpty() || no == QLatin1String("1")) return;

    const std::optional<Account> acc = returnsAccount(db, tr);
    if (acc) out.accountId = acc->cid;
    const std::optional<ReturnSale> iade = acc ? findReturn(db, tr, no, acc->cid) : std::nullopt;
    if (!iade) {
        tell(q, no + QStringLiteral(" numaralı Satış İadesi Satışı bulunamadı!"));
        out.notFound = true;
        return;
    }
    const double d = money2(iade->total);
    out.amount = d;
    const QString refusal = offsetRefusal(db, tr, no, *iade, satis, s(h, "SATALAN1"));
    if (!refusal.isEmpty()) {
        tell(q, refusal);
        return;
    }

    const double e = money2(d * 100 / satis);
    if (!q.ask || !q.ask(QStringLiteral("Ekranda ki satışa: ") + num(d) +
                         QStringLiteral(" TL indirim uygulanacaktır. Yüzde: ") + num(e))) {
        tell(q, QStringLiteral("İADE İSKONTOSU işlemi İPTAL Edildi."));
        return;
    }

    // The return is reserved first and committed at once: another till
    // sees it used from this moment. Its note is written only while it is
    // still empty, so of two tills offsetting it at the same moment one
    // gets it and the other is refused (or meets the update conflict).
    const QString usedNote = kUsedPrefix + s(h, "SATFATNO");
    const bool reserved = offsetAgainstReturn(db, tr, iade->satId, usedNote, [&] {
        // The offset on the lines and the header, and its audit row, in one commit.
        try {
            ib::inAction(db, tr, [&] {
                applyOffset(h, l, e, kOffsetPrefix + no + kOffsetAmount + num(d));
                backoffice::products::auditRow(
                    db, tr, user, QStringLiteral("İADE İSKONTO"),
                    s(h, "SATFATNO") + QStringLiteral(":SATIŞDAN ") + no +
                        QStringLiteral(":NOLU İADE İSKONTOSU YAPILMIŞTIR. İSKONTO TUTARI:") + num(d),
                    QString(), QString(), QStringLiteral("SBASLIK"));
            });
        } catch (...) {
            // Nothing of it stays: the datasets' pending edits are given up.
            if (ib::editing(l)) l.cancel();
            if (ib::editing(h)) h.cancel();
            out.undone = true;
            throw;
        }
    });
    if (!reserved) tell(q, kReturnUsed + noteOf(db, tr, iade->satId));
}

} // namespace sales::returns

namespace sales {

namespace R = returns;

void iadeDusTamamla(ib::Database& db, ib::Transaction& tr, qint64 satId) {
    const std::optional<R::SaleNote> sale = R::saleNote(db, tr, satId);
    if (!sale) return;
    const QString no = R::returnNumberOf(sale->note);
    if (no.isEmpty()) return;
    const std::optional<R::Account> acc = R::returnsAccount(db, tr);
    if (!acc) return;
    R::markReturnUsed(db, tr, no, acc->cid, R::kUsedPrefix + sale->satFatNo);
}

void iadeDusBirak(ib::Database& db, ib::Transaction& tr, const QString& satFatNo, const QString& note) {
    const QString no = R::returnNumberOf(note);
    if (no.isEmpty()) return;
    const std::optional<R::Account> acc = R::returnsAccount(db, tr);
    if (!acc) return;
    R::releaseReturn(db, tr, no, acc->cid, R::kUsedPrefix + satFatNo);
}

} // namespace sales
