#include "sales/till_returns_steps.h"

#include "backoffice/product_queries.h"
#include "common/trformat.h"
#include "platform/ib/action.h"
#include "platform/ib/ib.h"
#include "platform/ib/rows.h"
#include "platform/os/seams.h"
#include "sales/sale_completion_queries.h"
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
void tell(const TillQuestions& q, const QString& text) {
    if (q.tell) q.tell(text);
}
void warn(const TillQuestions& q, const QString& text) {
    if (q.warn) q.warn(text);
}
bool ask(const TillQuestions& q, const QString& question) {
    return q.ask && q.ask(question);
}

void edit(ib::Query& q) {
    if (q.state() == ib::DataSetState::Browse) q.edit();
}
void postIfEditing(ib::Query& q) {
    if (ib::editing(q)) q.post();
}

// The writes of one till action and its audit row, as one commit (the till's
// posts leave theirs to the action). On a failure nothing of it stays and the
// datasets' pending edits are given up; undone tells the caller that the
// datasets still show what the rollback took back.
void inTillAction(TillSale sale, bool& undone, const std::function<void()>& steps) {
    ib::Query& h = sale.header;
    try {
        ib::inAction(*h.database(), *h.transaction(), steps);
    } catch (...) {
        if (ib::editing(sale.lines)) sale.lines.cancel();
        if (ib::editing(h)) h.cancel();
        undone = true;
        throw;
    }
}

// Every line's amounts negated; the sums of the lines' subtotal, VAT and
// special tax before the negation.
ReturnTotals negateLines(ib::Query& l) {
    ReturnTotals sums;
    for (l.first(); !l.eof(); l.next()) {
        sums.subtotal += f(l, "SFATARATOPLAM");
        sums.vat += f(l, "SFATKDVTOPLAM");
        sums.specialTax += f(l, "SFATOTVTOPLAM");
        l.edit();
        for (const char* col : {"SFATTUTAR", "SFATTOPLAM", "SFATALMALIYET", "SFATANATUTAR"}) {
            ib::Field& fld = l.fieldByName(QString::fromLatin1(col));
            if (!fld.isNull()) fld.setAsFloat(-fld.asFloat());
        }
        l.post();
    }
    return sums;
}

// The header of a return: the returns account, closed, typed, its note gone.
void makeReturnHeader(ib::Query& h, const Account& acc, const QString& satisTipi) {
    edit(h);
    ib::set(h, "SATFIRMAID", acc.cid);
    ib::set(h, "SATFIRMAADI", acc.name);
    h.post();

    edit(h);
    ib::set(h, "SATAK", QStringLiteral("K"));
    ib::set(h, "SATTIPI", satisTipi);
    // A discount or offset note of the sale would make the cash report
    // count the return as an offset and keep a return reserved.
    h.fieldByName("SATALAN1").clear();
    h.post();
}

void storeReturnTotals(ib::Query& h, const ReturnHeaderTotals& t) {
    edit(h);
    ib::set(h, "SATTOPLAM", t.total);
    ib::set(h, "SATEKISKONTO", t.discount);
    ib::set(h, "SATISKTOPLAM", t.discount);
    ib::set(h, "SATARATOPLAM", t.subtotal);
    ib::set(h, "SATKDVTOP", t.vat);
    ib::set(h, "SATOTVTOP", t.specialTax);
    ib::set(h, "SATGENELTOP", t.grandTotal);
    h.post();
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

ReturnMade makeReturn(TillSale sale, const QString& satisTipi, const QString& user,
                      const std::function<void()>& reloadLines, const std::function<void()>& closeSaleArea,
                      bool& undone) {
    ib::Query& h = sale.header;
    ib::Query& l = sale.lines;
    ib::Database& db = *h.database();
    ib::Transaction& tr = *h.transaction();
    const qint64 satId = h.fieldByName("SATID").asLargeInt();
    if (storedLineCount(db, tr, satId) == 0) return ReturnMade::NoStoredLines;
    // Without the returns account the sale would become an open, nameless
    // document with negated amounts: refused before anything changes.
    const std::optional<Account> acc = returnsAccount(db, tr);
    if (!acc) return ReturnMade::NoReturnsAccount;

    const QString fatNo = s(h, "SATFATNO");
    // The sale becomes the return and its audit row in one commit.
    inTillAction(sale, undone, [&] {
        completion::deleteAccountRows(db, tr, satId);
        if (reloadLines) reloadLines();
        makeReturnHeader(h, *acc, satisTipi);
        if (closeSaleArea) closeSaleArea();
        deleteSaleStock(db, tr, satId);
        storeReturnTotals(h, returnHeaderTotals(negateLines(l), f(h, "SATEKISKYUZDE")));

        bookReturnStock(db, tr, fatNo);
        edit(h);
        ib::set(h, "SATFIRMAADI", accountName() + QLatin1Char(' ') + TrFormat::time(os::clock().now().time()));
        h.post();
        backoffice::products::auditRow(
            db, tr, user, QStringLiteral("İADE"),
            fatNo + QStringLiteral(":nolu iade yapılmıştır. İADE Tutarı:") + num(f(h, "SATGENELTOP")), QString(),
            QString(), QStringLiteral("SBASLIK"));
    });
    return ReturnMade::Made;
}

void discountSale(TillSale sale, const QString& user, const TillQuestions& q, bool& undone) {
    ib::Query& h = sale.header;
    ib::Query& l = sale.lines;
    if (f(h, "SATGENELTOP") <= 0 || !l.active() || l.isEmpty()) {
        tell(q, QStringLiteral("İndirim kullanabilmeniz için Satış ekranında ürün eklemeniz gerekiyor."));
        return;
    }
    const QString note = s(h, "SATALAN1");
    if (!note.isEmpty()) {
        tell(q, kAlreadyApplied + note);
        return;
    }
    const QString answer =
        (q.input ? q.input(QStringLiteral("Kavrun İndirim"), QStringLiteral("İndirim Yüzde Kaç olacak:"),
                           QStringLiteral("10"))
                 : std::nullopt)
            .value_or(QStringLiteral("10"))
            .trimmed();
    if (answer.isEmpty() || answer == QLatin1String("0")) return;
    bool ok = false;
    const int yuzde = answer.toInt(&ok);
    // A negative percentage would raise the prices under a discount note.
    if (!ok || yuzde < 0) {
        warn(q, QStringLiteral("Hatalı Değer girdiniz."));
        return;
    }
    if (yuzde == 0) return;
    if (yuzde > 100) {
        warn(q, QStringLiteral("Hatalı Değer girdiniz. İndirim Yüzdesi 100 den daha büyük olamaz."));
        return;
    }
    if (!ask(q, QStringLiteral("Ekranda ki satışa: %") + QString::number(yuzde) +
                    QStringLiteral(" oranında indirim uygulanacaktır.")))
        return;

    // Every line, the header's note and the audit row in one commit.
    inTillAction(sale, undone, [&] {
        double indirim = 0;
        for (l.first(); !l.eof(); l.next()) {
            l.edit();
            const double miktar = f(l, "SFATMIKTAR");
            const double tutar = f(l, "SFATTUTAR");
            const double ana = money4(miktar * tutar);
            ib::set(l, "SFATARATOPLAM", ana);
            ib::set(l, "SFATANATUTAR", ana);
            const double yeni = money2(tutar - tutar / 100 * yuzde);
            ib::set(l, "SFATTUTAR", yeni);
            const double ara = money4(miktar * yeni);
            ib::set(l, "SFATARATOPLAM", ara);
            ib::set(l, "SFATTOPLAM", ara);
            l.post();
            indirim = money4(indirim + ana - ara);
        }

        edit(h);
        ib::set(h, "SATALAN1",
                QStringLiteral("Satışa %") + QString::number(yuzde) + QStringLiteral(" indirim uygulanmıştır.:") +
                    num(indirim));
        h.post();

        backoffice::products::auditRow(*h.database(), *h.transaction(), user, QStringLiteral("İNDİRİM"),
                                       s(h, "SATFATNO") + QStringLiteral(":SATIŞDAN  %") + QString::number(yuzde) +
                                           QStringLiteral(" İNDİRİM YAPILMIŞTIR. İNDİRİM TUTARI:") + num(indirim),
                                       QString(), QString(), QStringLiteral("SBASLIK"));
    });
}

void storeLineEdit(TillSale sale, const QString& field, const QString& user, const TillQuestions& q,
                   bool& undone) {
    ib::Query& l = sale.lines;
    ib::Database& db = *l.database();
    ib::Transaction& tr = *l.transaction();
    const QString fld = field.toUpper();
    ib::Field& price = l.fieldByName("SFATTUTAR");
    const double before = price.oldValue().isNull() ? 0 : price.oldValue().toDouble();
    QString remembered = num(before);
    // A typed price has whole kuruş, as the receipt and the booking take it.
    if (fld == QLatin1String("SFATTUTAR") && l.state() != ib::DataSetState::Browse)
        price.setAsFloat(money2(price.asFloat()));

    // A line at price 0 (a product made for an unknown barcode) that gets
    // a price may keep it as the product's sale price.
    const bool permanent = before == 0 && price.asFloat() != 0 &&
                           ask(q, QStringLiteral("Ürünün Fiyatı Kalıcı olarak Güncellensin mi?"));

    // The price change, the line's posts and the audit row in one commit.
    inTillAction(sale, undone, [&] {
        if (permanent) {
            postIfEditing(l);
            const double yeni = f(l, "SFATTUTAR");
            const qint64 uid = s(l, "SFATUID").toLongLong();
            setSalePrice(db, tr, uid, yeni);
            const QString firma = (user + QStringLiteral(" - ") + TrFormat::time(os::clock().now().time())).left(30);
            addSalePriceHistory(db, tr, uid, firma, yeni, os::clock().today(), QStringLiteral("Par.Satış"));
            remembered = num(yeni);
        }

        postIfEditing(l);
        const std::optional<LineProduct> product = lineProduct(db, tr, s(l, "SFATUID").toLongLong());
        const double tutar = f(l, "SFATTUTAR");
        const double miktar = f(l, "SFATMIKTAR");
        l.edit();
        if (product) ib::set(l, "SFATAK", product->activeFlag);
        ib::set(l, "SFATARATOPLAM", money4(tutar * miktar));
        ib::set(l, "SFATISKTOPLAM", 0.0);
        ib::set(l, "SFATTOPLAM", money4(tutar * miktar));
        l.post();
        // The post may have corrected the quantity (the 10000 rule).
        const double m2 = f(l, "SFATMIKTAR");
        const double t2 = f(l, "SFATTUTAR");
        l.edit();
        ib::set(l, "SFATANATUTAR", money4(m2 * t2));
        ib::set(l, "SFATALMALIYET", money4(m2 * (product ? product->buyPrice : 0)));
        ib::set(l, "SFATTAR", os::clock().today());
        l.post();

        backoffice::products::auditRow(db, tr, user, QStringLiteral("DEĞİŞTİRME"),
                                       QStringLiteral("ÜRÜN FİYATI DEĞİŞTİ:") + remembered +
                                           QStringLiteral(" YENİ FİYAT:") + num(f(l, "SFATTUTAR")),
                                       s(l, "SFATUID"), s(l, "SFATURUNBARKOD"), QStringLiteral("ÜRÜNLER"));
    });
}

bool renameUnknownProduct(TillSale sale, const TillQuestions& q, bool& undone) {
    ib::Query& l = sale.lines;
    const QString current = s(l, "SFATURUNAD");
    if (!current.trimmed().endsWith(QStringLiteral("BARKODLU TANIMSIZ ÜRÜN"))) return false;
    const std::optional<QString> answer =
        q.input ? q.input(QStringLiteral("Ürün Adı girişi"), QStringLiteral("Tanımsız Ürün Adı Girin:"), current)
                : std::nullopt;
    if (!answer) return true;
    const QString name = answer->trimmed();
    if (name.size() < 8) {
        tell(q, QStringLiteral("Ürün Adını Girin..(Min 8 karakter)"));
        return true;
    }
    const qint64 uid = s(l, "SFATUID").toLongLong();
    // The product and its copies renamed with the line, in one commit.
    inTillAction(sale, undone, [&] {
        edit(l);
        ib::set(l, "SFATURUNAD", name);
        backoffice::products::renameProduct(*l.database(), *l.transaction(), uid, name);
        l.post();
    });
    return true;
}

bool removeProductLine(TillSale sale, const QString& code) {
    ib::Query& l = sale.lines;
    const QStringList products = productsWithCode(*l.database(), *l.transaction(), code);
    if (products.size() != 1) return false;
    const QString uid = products.first();
    for (l.first(); !l.eof(); l.next()) {
        if (s(l, "SFATUID").trimmed() == uid) {
            // With the header total, or the sale emptied (till_steps.h).
            deleteLine(sale);
            return true;
        }
    }
    return false;
}

} // namespace sales::returns

namespace sales {

namespace R = returns;

QString iadeHesabiAdi() {
    return R::accountName();
}

ReturnHeaderTotals returnHeaderTotals(const ReturnTotals& lines, double discountPercent) {
    const double a = -lines.subtotal;
    const double k = -lines.vat;
    const double o = -lines.specialTax;
    const double p = discountPercent;
    ReturnHeaderTotals t;
    t.total = a;
    t.discount = p * a / 100;
    t.subtotal = a - t.discount;
    t.vat = k - k * p / 100;
    t.specialTax = o - o * p / 100;
    t.grandTotal = a + t.vat + t.specialTax - t.discount;
    return t;
}

QStringList productsToRemove(ib::Database& db, ib::Transaction& tr, const QString& code) {
    return R::productsWithCode(db, tr, code);
}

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
