#include "sales/till_returns.h"

#include "backoffice/product_queries.h"
#include "common/step_runner.h"
#include "common/trformat.h"
#include "platform/ib/action.h"
#include "platform/ib/ib.h"
#include "platform/ib/rows.h"
#include "platform/os/seams.h"
#include "platform/report/report.h"
#include "platform/ui/dialogs.h"
#include "sales/retail_till.h"
#include "sales/sale_completion_queries.h"
#include "sales/till_returns_queries.h"
#include "sales/till_returns_steps.h"
#include "sales/till_steps.h"
#include "shell/datamodule.h"

#include <QDir>
#include <QFile>

#include <functional>
#include <optional>

namespace sales {

namespace {

namespace R = returns;

const QString kTitle = QStringLiteral("Kavrun");

double f(ib::Query& q, const char* field) {
    return q.fieldByName(QString::fromLatin1(field)).asFloat();
}
QString s(ib::Query& q, const char* field) {
    return q.fieldByName(QString::fromLatin1(field)).asString();
}
using ib::set;

// Amounts the way the till keeps them: 4 decimals (currency), 2 for prices.
double money4(double v) {
    return TrFormat::roundHalfEven(v, 4);
}
double money2(double v) {
    return TrFormat::roundHalfEven(v, 2);
}
QString num(double v) {
    return TrFormat::floatToStr(v);
}

// The connection the till's datasets work on.
ib::Database& dbOf(ib::Query& q) {
    return *q.database();
}
ib::Transaction& trOf(ib::Query& q) {
    return *q.transaction();
}

void focus(TillBinding& link) {
    if (link.clearAndFocusBarcode) link.clearAndFocusBarcode();
}

void edit(ib::Query& q) {
    if (q.state() == ib::DataSetState::Browse) q.edit();
}

void postIfEditing(ib::Query& q) {
    if (ib::editing(q)) q.post();
}

// The writes of one till action and its audit row, as one commit (the till's
// posts leave theirs to the action). On a failure nothing of it stays and the
// datasets' pending edits are given up; `undone` tells the caller that the
// datasets still show what the rollback took back (showStoredSale).
void inTillAction(TillBinding& link, bool& undone, const std::function<void()>& steps) {
    ib::Query& h = *link.header;
    try {
        ib::inAction(*h.database(), *h.transaction(), steps);
    } catch (...) {
        if (link.lines && ib::editing(*link.lines)) link.lines->cancel();
        if (ib::editing(h)) h.cancel();
        undone = true;
        throw;
    }
}

// The sale as stored, read again after an action that was taken back: its
// header, its lines and the sale area as they follow from them.
void showStoredSale(TillBinding& link, qint64 satId) {
    if (link.loadSale)
        link.loadSale(satId);
    else if (link.reloadLines)
        link.reloadLines();
}

bool hasLines(TillBinding& link) {
    return link.lines && link.lines->active() && !link.lines->isEmpty();
}

bool saleShown(TillBinding& link) {
    if (!link.header || !link.header->active() || link.header->isEmpty()) return false;
    return !link.saleAreaEnabled || link.saleAreaEnabled();
}

// Text for a memo as it is, not read as [FIELD] references.
QString literal(QString text) {
    return text.replace(QLatin1Char('['), QStringLiteral("[["));
}

void printReturnSlip(qint64 satId, const QString& user, const TillSettings& settings) {
    if (!dm1->frxReport2) return;
    dm1->openReceipt(satId);
    if (dm1->QGlobal->isEmpty()) return;
    // A copy, so the information slip keeps its own texts.
    report::Report r = *dm1->frxReport2;
    r.resetDesign();
    const QString tpl = QDir::current().absoluteFilePath(QStringLiteral("report/fis.fr3"));
    const bool fromFile = QFile::exists(tpl);
    if (fromFile && !r.loadFromFile(tpl)) {
        ui::dialogs().error(kTitle, r.errorText());
        return;
    }
    r.setMemoText(QStringLiteral("memo2"), literal(settings.slipTitle));
    if (r.setMemoText(QStringLiteral("memo5"), QStringLiteral(" ") + literal(user) +
                                                   QStringLiteral(" :  İade/Değişim Nüshasıdır \n"
                                                                  " Müşteri Adı Soyadı: \n"
                                                                  " Tel & İmza: "))) {
        r.setHeight(QStringLiteral("memo5"), report::pxToMm(90));
        // The copy exists for this text: shown even where the slip's design
        // keeps the object hidden, and the built-in slip's code and footer
        // picture give it their place.
        r.setVisible(QStringLiteral("memo5"), true);
        if (!fromFile) {
            r.setVisible(QStringLiteral("QRCode1"), false);
            r.setVisible(QStringLiteral("Picture2"), false);
        }
    }
    if (!r.printTo(settings.receiptPrinter)) ui::dialogs().error(kTitle, r.errorText());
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
void makeReturnHeader(ib::Query& h, const R::Account& acc, const QString& satisTipi) {
    edit(h);
    set(h, "SATFIRMAID", acc.cid);
    set(h, "SATFIRMAADI", acc.name);
    h.post();

    edit(h);
    set(h, "SATAK", QStringLiteral("K"));
    set(h, "SATTIPI", satisTipi);
    // A discount or offset note of the sale would make the cash report
    // count the return as an offset and keep a return reserved.
    h.fieldByName("SATALAN1").clear();
    h.post();
}

void storeReturnTotals(ib::Query& h, const ReturnHeaderTotals& t) {
    edit(h);
    set(h, "SATTOPLAM", t.total);
    set(h, "SATEKISKONTO", t.discount);
    set(h, "SATISKTOPLAM", t.discount);
    set(h, "SATARATOPLAM", t.subtotal);
    set(h, "SATKDVTOP", t.vat);
    set(h, "SATOTVTOP", t.specialTax);
    set(h, "SATGENELTOP", t.grandTotal);
    h.post();
}

} // namespace

TillSettings settingsOf(const TillBinding& binding) {
    return binding.settings ? binding.settings() : TillSettings{};
}

QString userOf(const TillBinding& binding) {
    const QString u = binding.user ? binding.user() : QString();
    return u.isEmpty() ? settingsOf(binding).user : u;
}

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

// ---------------------------------------------------------------- return

void iadeYap(TillBinding& link, const QString& satisTipi) {
    if (!saleShown(link) || !hasLines(link)) return;
    const qint64 satId = link.header->fieldByName("SATID").asLargeInt();
    bool undone = false;
    ui::runStep([&] {
        ib::Query& h = *link.header;
        ib::Query& l = *link.lines;
        ib::Database& db = dbOf(h);
        ib::Transaction& tr = trOf(h);
        if (R::storedLineCount(db, tr, satId) == 0) {
            focus(link);
            return;
        }
        // Without the returns account the sale would become an open, nameless
        // document with negated amounts: refuse before anything changes.
        const std::optional<R::Account> acc = R::returnsAccount(db, tr);
        if (!acc) {
            ui::dialogs().warning(
                kTitle,
                QStringLiteral("\"%1\" cari hesabı bulunamadı. İade yapılamaz.").arg(iadeHesabiAdi()));
            return;
        }

        const TillSettings settings = settingsOf(link);
        const QString user = userOf(link);
        const QString fatNo = s(h, "SATFATNO");
        // The sale becomes the return and its audit row in one commit.
        inTillAction(link, undone, [&] {
            completion::deleteAccountRows(db, tr, satId);
            if (link.reloadLines) link.reloadLines();
            makeReturnHeader(h, *acc, satisTipi);
            if (link.setSaleAreaEnabled) link.setSaleAreaEnabled(false);
            R::deleteSaleStock(db, tr, satId);
            storeReturnTotals(h, returnHeaderTotals(negateLines(l), f(h, "SATEKISKYUZDE")));

            R::bookReturnStock(db, tr, fatNo);
            edit(h);
            set(h, "SATFIRMAADI",
                iadeHesabiAdi() + QLatin1Char(' ') + TrFormat::time(os::clock().now().time()));
            h.post();
            backoffice::products::auditRow(
                db, tr, user, QStringLiteral("İADE"),
                fatNo + QStringLiteral(":nolu iade yapılmıştır. İADE Tutarı:") + num(f(h, "SATGENELTOP")),
                QString(), QString(), QStringLiteral("SBASLIK"));
        });
        os::clipboard().setText(fatNo);

        const bool slip =
            settings.slipAlways || ui::dialogs().question(kTitle, QStringLiteral("Bilgi Fişi Yazılsınmı"));
        if (slip) printReturnSlip(satId, user, settings);

        if (link.newSale) link.newSale();
    });
    if (undone) showStoredSale(link, satId); // the sale as it was: open, its lines
}

// ---------------------------------------------------------------- discount

void indirimYap(TillBinding& link) {
    if (!saleShown(link)) return;
    const qint64 satId = link.header->fieldByName("SATID").asLargeInt();
    bool undone = false;
    ui::runStep([&] {
        ib::Query& h = *link.header;
        ib::Query& l = *link.lines;
        if (f(h, "SATGENELTOP") <= 0 || !hasLines(link)) {
            ui::dialogs().information(
                kTitle,
                QStringLiteral("İndirim kullanabilmeniz için Satış ekranında ürün eklemeniz gerekiyor."));
            return;
        }
        const QString note = s(h, "SATALAN1");
        if (!note.isEmpty()) {
            ui::dialogs().information(kTitle, R::kAlreadyApplied + note);
            return;
        }
        const QString answer = ui::dialogs()
                                   .input(QStringLiteral("Kavrun İndirim"),
                                          QStringLiteral("İndirim Yüzde Kaç olacak:"), QStringLiteral("10"))
                                   .value_or(QStringLiteral("10"))
                                   .trimmed();
        if (answer.isEmpty() || answer == QLatin1String("0")) return;
        bool ok = false;
        const int yuzde = answer.toInt(&ok);
        // A negative percentage would raise the prices under a discount note.
        if (!ok || yuzde < 0) {
            ui::dialogs().warning(kTitle, QStringLiteral("Hatalı Değer girdiniz."));
            return;
        }
        if (yuzde == 0) return;
        if (yuzde > 100) {
            ui::dialogs().warning(
                kTitle, QStringLiteral("Hatalı Değer girdiniz. İndirim Yüzdesi 100 den daha büyük olamaz."));
            return;
        }
        if (!ui::dialogs().question(kTitle, QStringLiteral("Ekranda ki satışa: %") + QString::number(yuzde) +
                                                QStringLiteral(" oranında indirim uygulanacaktır.")))
            return;

        // Every line, the header's note and the audit row in one commit.
        inTillAction(link, undone, [&] {
            double indirim = 0;
            for (l.first(); !l.eof(); l.next()) {
                l.edit();
                const double miktar = f(l, "SFATMIKTAR");
                const double tutar = f(l, "SFATTUTAR");
                const double ana = money4(miktar * tutar);
                set(l, "SFATARATOPLAM", ana);
                set(l, "SFATANATUTAR", ana);
                const double yeni = money2(tutar - tutar / 100 * yuzde);
                set(l, "SFATTUTAR", yeni);
                const double ara = money4(miktar * yeni);
                set(l, "SFATARATOPLAM", ara);
                set(l, "SFATTOPLAM", ara);
                l.post();
                indirim = money4(indirim + ana - ara);
            }

            edit(h);
            set(h, "SATALAN1",
                QStringLiteral("Satışa %") + QString::number(yuzde) + QStringLiteral(" indirim uygulanmıştır.:") +
                    num(indirim));
            h.post();

            backoffice::products::auditRow(dbOf(h), trOf(h), userOf(link), QStringLiteral("İNDİRİM"),
                                           s(h, "SATFATNO") + QStringLiteral(":SATIŞDAN  %") +
                                               QString::number(yuzde) +
                                               QStringLiteral(" İNDİRİM YAPILMIŞTIR. İNDİRİM TUTARI:") +
                                               num(indirim),
                                           QString(), QString(), QStringLiteral("SBASLIK"));
        });
    });
    if (undone) showStoredSale(link, satId); // every line at its price, no note
}

// ---------------------------------------------------------------- return offset

void iadeDus(TillBinding& link) {
    if (!saleShown(link)) return;
    const qint64 satId = link.header->fieldByName("SATID").asLargeInt();
    R::OffsetQuestions q;
    q.returnNumber = [] {
        return ui::dialogs()
            .input(QStringLiteral("Kavrun İskonto"), QStringLiteral("İade Satış No Giriniz:"), QStringLiteral("1"))
            .value_or(QStringLiteral("1"));
    };
    q.ask = [](const QString& question) { return ui::dialogs().question(kTitle, question); };
    q.tell = [](const QString& text) { ui::dialogs().information(kTitle, text); };
    R::OffsetOutcome out;
    ui::runStep([&] { R::offsetSale(TillSale{*link.header, *link.lines}, userOf(link), q, out); });
    // The till keeps what the offset found.
    if (out.returnNo && link.iadeSatNo) *link.iadeSatNo = *out.returnNo;
    if (out.accountId && link.iadeFirmaNo) *link.iadeFirmaNo = *out.accountId;
    if (out.amount && link.dusulecekTutar) *link.dusulecekTutar = *out.amount;
    if (out.notFound) focus(link);
    if (out.undone) showStoredSale(link, satId); // the sale without the offset
}

bool negatifSatirYok(ib::Query& lines) {
    if (!R::toNegativeLine(lines)) return true;
    ui::dialogs().warning(kTitle, R::kNegativeLineText);
    return false;
}

// ---------------------------------------------------------------- grid edits

void satirDegeriDegisti(TillBinding& link, const QString& field) {
    if (!saleShown(link) || !link.lines || !link.lines->active() || link.lines->isEmpty()) return;
    const QString fld = field.toUpper();
    if (fld != QLatin1String("SFATMIKTAR") && fld != QLatin1String("SFATTUTAR")) return;
    const qint64 satId = link.header->fieldByName("SATID").asLargeInt();
    bool undone = false;
    ui::runStep([&] {
        ib::Query& l = *link.lines;
        ib::Database& db = dbOf(l);
        ib::Transaction& tr = trOf(l);
        ib::Field& price = l.fieldByName("SFATTUTAR");
        const double before = price.oldValue().isNull() ? 0 : price.oldValue().toDouble();
        QString remembered = num(before);
        // A typed price has whole kuruş, as the receipt and the booking take it.
        if (fld == QLatin1String("SFATTUTAR") && l.state() != ib::DataSetState::Browse)
            price.setAsFloat(money2(price.asFloat()));

        // A line at price 0 (a product made for an unknown barcode) that gets
        // a price may keep it as the product's sale price.
        const bool permanent =
            before == 0 && price.asFloat() != 0 &&
            ui::dialogs().question(kTitle, QStringLiteral("Ürünün Fiyatı Kalıcı olarak Güncellensin mi?"));

        // The price change, the line's posts and the audit row in one commit.
        inTillAction(link, undone, [&] {
            if (permanent) {
                postIfEditing(l);
                const double yeni = f(l, "SFATTUTAR");
                const qint64 uid = s(l, "SFATUID").toLongLong();
                R::setSalePrice(db, tr, uid, yeni);
                const QString firma =
                    (userOf(link) + QStringLiteral(" - ") + TrFormat::time(os::clock().now().time())).left(30);
                R::addSalePriceHistory(db, tr, uid, firma, yeni, os::clock().today(),
                                       QStringLiteral("Par.Satış"));
                remembered = num(yeni);
            }

            postIfEditing(l);
            const std::optional<R::LineProduct> product = R::lineProduct(db, tr, s(l, "SFATUID").toLongLong());
            const double tutar = f(l, "SFATTUTAR");
            const double miktar = f(l, "SFATMIKTAR");
            l.edit();
            if (product) set(l, "SFATAK", product->activeFlag);
            set(l, "SFATARATOPLAM", money4(tutar * miktar));
            set(l, "SFATISKTOPLAM", 0.0);
            set(l, "SFATTOPLAM", money4(tutar * miktar));
            l.post();
            // The post may have corrected the quantity (the 10000 rule).
            const double m2 = f(l, "SFATMIKTAR");
            const double t2 = f(l, "SFATTUTAR");
            l.edit();
            set(l, "SFATANATUTAR", money4(m2 * t2));
            set(l, "SFATALMALIYET", money4(m2 * (product ? product->buyPrice : 0)));
            set(l, "SFATTAR", os::clock().today());
            l.post();

            backoffice::products::auditRow(db, tr, userOf(link), QStringLiteral("DEĞİŞTİRME"),
                                           QStringLiteral("ÜRÜN FİYATI DEĞİŞTİ:") + remembered +
                                               QStringLiteral(" YENİ FİYAT:") + num(f(l, "SFATTUTAR")),
                                           s(l, "SFATUID"), s(l, "SFATURUNBARKOD"), QStringLiteral("ÜRÜNLER"));
        });
    });
    if (undone) showStoredSale(link, satId); // the line as stored, the typed value given up
    focus(link);
}

bool satirCiftTiklandi(TillBinding& link, const QString& field) {
    if (!saleShown(link) || !hasLines(link)) return false;
    if (field.toUpper() != QLatin1String("SFATURUNAD")) return false;
    ib::Query& l = *link.lines;
    const QString current = s(l, "SFATURUNAD");
    if (!current.trimmed().endsWith(QStringLiteral("BARKODLU TANIMSIZ ÜRÜN"))) return false;
    const std::optional<QString> answer = ui::dialogs().input(
        QStringLiteral("Ürün Adı girişi"), QStringLiteral("Tanımsız Ürün Adı Girin:"), current);
    if (!answer) return true;
    const QString name = answer->trimmed();
    if (name.size() < 8) {
        ui::dialogs().information(kTitle, QStringLiteral("Ürün Adını Girin..(Min 8 karakter)"));
        return true;
    }
    const qint64 satId = link.header->fieldByName("SATID").asLargeInt();
    bool undone = false;
    ui::runStep([&] {
        const qint64 uid = s(l, "SFATUID").toLongLong();
        // The product and its copies renamed with the line, in one commit.
        inTillAction(link, undone, [&] {
            edit(l);
            set(l, "SFATURUNAD", name);
            backoffice::products::renameProduct(dbOf(l), trOf(l), uid, name);
            l.post();
        });
    });
    if (undone) showStoredSale(link, satId);
    return true;
}

QStringList productsToRemove(ib::Database& db, ib::Transaction& tr, const QString& code) {
    return R::productsWithCode(db, tr, code);
}

bool urunCikar(TillBinding& link, const QString& code) {
    bool removed = false;
    const QString kod = code.trimmed();
    if (!kod.isEmpty() && saleShown(link) && hasLines(link)) {
        const bool ran = ui::runStep([&] {
            ib::Query& l = *link.lines;
            const QStringList products = productsToRemove(dbOf(l), trOf(l), kod);
            if (products.size() != 1) return;
            const QString uid = products.first();
            for (l.first(); !l.eof(); l.next()) {
                if (s(l, "SFATUID").trimmed() == uid) {
                    // With the header total, or the sale emptied (till_steps.h).
                    deleteLine({*link.header, l});
                    removed = true;
                    return;
                }
            }
        });
        if (!ran && link.reloadLines) link.reloadLines(); // the lines as stored
    }
    focus(link);
    return removed;
}

} // namespace sales

// ---------------------------------------------------------------- the till's keys

void TForm12::iadeYap(const QString& satisTipi) {
    sales::TillBinding b = sales::tillBinding(this);
    sales::iadeYap(b, satisTipi);
}

// After a discount or an offset, given or refused, the next scan goes into the barcode box.
void TForm12::indirimYap() {
    sales::TillBinding b = sales::tillBinding(this);
    sales::indirimYap(b);
    barkodKutusunaOdaklan();
}

void TForm12::iadeDus() {
    sales::TillBinding b = sales::tillBinding(this);
    sales::iadeDus(b);
    barkodKutusunaOdaklan();
}

void TForm12::urunCikar(const QString& code) {
    sales::TillBinding b = sales::tillBinding(this);
    sales::urunCikar(b, code);
}

void TForm12::satirDegeriDegisti(const QString& field) {
    sales::TillBinding b = sales::tillBinding(this);
    sales::satirDegeriDegisti(b, field);
}

void TForm12::satirCiftTiklandi(const QString& field) {
    sales::TillBinding b = sales::tillBinding(this);
    // A rename asked, done or refused: the next scan goes into the barcode box.
    if (sales::satirCiftTiklandi(b, field)) barkodKutusunaOdaklan();
}
