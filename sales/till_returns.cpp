#include "sales/till_returns.h"

#include "common/db_error.h"
#include "common/trformat.h"
#include "platform/ib/ib.h"
#include "platform/ib/statements.h"
#include "platform/os/seams.h"
#include "platform/report/report.h"
#include "platform/ui/dialogs.h"
#include "sales/retail_till.h"
#include "sales/sale_completion.h"
#include "shell/barcode_queries.h"
#include "shell/datamodule.h"
#include "shell/mainform.h"

#include <QDir>
#include <QFile>

#include <optional>
#include <utility>

namespace sales {

namespace {

const QString kTitle = QStringLiteral("Kavrun");
const QString kOffsetPrefix = QStringLiteral("İADE S.NO: ");
const QString kOffsetAmount = QStringLiteral(" İSK.TUT.: ");
const QString kUsedPrefix = QStringLiteral("DÜŞÜLEN FATURA NO : ");

using Params = QVariantMap;

// Runs a statement on the shop connection.
int exec(const QString& sql, const Params& params = {}) {
    return ib::exec(*dm1->ib1, *dm1->ibt1, sql, params);
}

// The rows of a select, as a list of rows of values by field name.
struct Row {
    QVariantMap v;
    QVariant operator[](const char* f) const { return v.value(QString::fromLatin1(f)); }
};

QList<Row> select(const QString& sql, const Params& params = {}) {
    ib::Query q(dm1->ib1, dm1->ibt1);
    q.setSQL(sql);
    ib::bindAll(q, params);
    q.open();
    QList<Row> rows;
    for (q.first(); !q.eof(); q.next()) {
        Row r;
        for (int i = 0; i < q.fieldCount(); ++i)
            r.v.insert(q.field(i).name().toUpper(), q.field(i).value());
        rows << r;
    }
    q.close();
    return rows;
}

void executeProcedure(const QString& sql, const Params& params) {
    ib::Statement s(dm1->ib1, dm1->ibt1);
    s.setSQL(sql);
    ib::bindAll(s, params);
    s.execQuery();
    s.close();
}

double f(ib::Query& q, const char* field) {
    return q.fieldByName(QString::fromLatin1(field)).asFloat();
}
QString s(ib::Query& q, const char* field) {
    return q.fieldByName(QString::fromLatin1(field)).asString();
}
void set(ib::Query& q, const char* field, const QVariant& v) {
    q.fieldByName(QString::fromLatin1(field)).setValue(v);
}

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

void focus(TillBinding& link) {
    if (link.clearAndFocusBarcode) link.clearAndFocusBarcode();
}

void edit(ib::Query& q) {
    if (q.state() == ib::DataSetState::Browse) q.edit();
}

void postIfEditing(ib::Query& q) {
    if (q.state() == ib::DataSetState::Edit || q.state() == ib::DataSetState::Insert) q.post();
}

bool hasLines(TillBinding& link) {
    return link.lines && link.lines->active() && !link.lines->isEmpty();
}

bool saleShown(TillBinding& link) {
    if (!link.header || !link.header->active() || link.header->isEmpty()) return false;
    return !link.saleAreaEnabled || link.saleAreaEnabled();
}

struct Account {
    QString cid;
    QString name;
};

std::optional<Account> returnsAccount() {
    const auto rows = select(QStringLiteral("select CID, CFIRMAADI from CARI where CFIRMAADI = :ad"),
                             {{"ad", iadeHesabiAdi()}});
    if (rows.isEmpty()) return std::nullopt;
    return Account{rows.first()["CID"].toString(), rows.first()["CFIRMAADI"].toString()};
}

// The text of an offset note, up to the amount: every note naming return `no` begins with it.
QString offsetNotePrefix(const QString& no) {
    return kOffsetPrefix + no + kOffsetAmount.chopped(1);
}

// The return number an offset note names (empty for any other note).
QString returnNumberOf(const QString& note) {
    if (!note.startsWith(kOffsetPrefix)) return {};
    const int end = note.indexOf(kOffsetAmount, kOffsetPrefix.size());
    if (end < 0) return {};
    return note.mid(kOffsetPrefix.size(), end - kOffsetPrefix.size());
}

// The note of some sale header that already claims return `no` (empty when none).
QString claimingNote(const QString& no) {
    const auto rows =
        select(QStringLiteral("select first 1 SATALAN1 from SBASLIK where SATALAN1 starting with :p"),
               {{"p", offsetNotePrefix(no)}});
    return rows.isEmpty() ? QString() : rows.first()["SATALAN1"].toString();
}

// Text for a memo as it is, not read as [FIELD] references.
QString literal(QString text) {
    return text.replace(QLatin1Char('['), QStringLiteral("[["));
}

void printReturnSlip(qint64 satId, const QString& user) {
    if (!Form3 || !dm1->frxReport2) return;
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
    r.setMemoText(QStringLiteral("memo2"), literal(Form3->FIS_BASLIGI));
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
    if (!r.printTo(Form3->POS_YAZICI)) ui::dialogs().error(kTitle, r.errorText());
}

template <class Fn> void guarded(Fn&& fn) {
    try {
        fn();
    } catch (const ib::Error& e) {
        ui::showDbError(e);
    }
}

} // namespace

QString userOf(const TillBinding& binding) {
    const QString u = binding.user ? binding.user() : QString();
    if (!u.isEmpty()) return u;
    return Form3 ? Form3->KULLANICI : QString();
}

QString iadeHesabiAdi() {
    return QStringLiteral("SATIŞ İADESİ");
}

// ---------------------------------------------------------------- return

void iadeYap(TillBinding& link, const QString& satisTipi) {
    if (!saleShown(link) || !hasLines(link)) return;
    guarded([&] {
        ib::Query& h = *link.header;
        ib::Query& l = *link.lines;
        const qint64 satId = h.fieldByName("SATID").asLargeInt();
        const int stored = select(QStringLiteral("select count(*) as N from SFATDETAY where SFATBASID = :id"),
                                  {{"id", satId}})
                               .first()["N"]
                               .toInt();
        if (stored == 0) {
            focus(link);
            return;
        }
        // Without the returns account the sale would become an open, nameless
        // document with negated amounts: refuse before anything changes.
        const std::optional<Account> acc = returnsAccount();
        if (!acc) {
            ui::dialogs().warning(
                kTitle,
                QStringLiteral("\"%1\" cari hesabı bulunamadı. İade yapılamaz.").arg(iadeHesabiAdi()));
            return;
        }

        executeProcedure(QStringLiteral("execute procedure ck_SIL(:stid);"), {{"stid", satId}});
        if (link.reloadLines) link.reloadLines();

        edit(h);
        set(h, "SATFIRMAID", acc->cid);
        set(h, "SATFIRMAADI", acc->name);
        h.post();

        edit(h);
        set(h, "SATAK", QStringLiteral("K"));
        set(h, "SATTIPI", satisTipi);
        // A discount or offset note of the sale would make the cash report
        // count the return as an offset and keep a return reserved.
        h.fieldByName("SATALAN1").clear();
        h.post();
        if (link.setSaleAreaEnabled) link.setSaleAreaEnabled(false);

        exec(QStringLiteral("delete from STOK where STASID = :id and STGTUR in ('s', 'i')"), {{"id", satId}});

        double a = 0, k = 0, o = 0;
        for (l.first(); !l.eof(); l.next()) {
            a += f(l, "SFATARATOPLAM");
            k += f(l, "SFATKDVTOPLAM");
            o += f(l, "SFATOTVTOPLAM");
            l.edit();
            for (const char* col : {"SFATTUTAR", "SFATTOPLAM", "SFATALMALIYET", "SFATANATUTAR"}) {
                ib::Field& fld = l.fieldByName(QString::fromLatin1(col));
                if (!fld.isNull()) fld.setAsFloat(-fld.asFloat());
            }
            l.post();
        }
        a = -a;
        k = -k;
        o = -o;

        const double p = f(h, "SATEKISKYUZDE");
        edit(h);
        set(h, "SATTOPLAM", a);
        const double iskonto = p * a / 100;
        set(h, "SATEKISKONTO", iskonto);
        set(h, "SATISKTOPLAM", iskonto);
        set(h, "SATARATOPLAM", a - iskonto);
        const double kdv = k - k * p / 100;
        const double otv = o - o * p / 100;
        set(h, "SATKDVTOP", kdv);
        set(h, "SATOTVTOP", otv);
        set(h, "SATGENELTOP", a + kdv + otv - iskonto);
        h.post();

        const QString fatNo = s(h, "SATFATNO");
        executeProcedure(QStringLiteral("execute procedure ST_EKLE(:stid, :islem);"),
                         {{"stid", fatNo}, {"islem", QStringLiteral("i")}});

        edit(h);
        set(h, "SATFIRMAADI", iadeHesabiAdi() + QLatin1Char(' ') + TrFormat::time(os::clock().now().time()));
        h.post();
        dm1->commit();

        dm1->log_yaz(userOf(link), QStringLiteral("İADE"),
                     fatNo + QStringLiteral(":nolu iade yapılmıştır. İADE Tutarı:") +
                         num(f(h, "SATGENELTOP")),
                     QString(), QString(), QStringLiteral("SBASLIK"));
        os::clipboard().setText(fatNo);

        const bool slip = (Form3 && Form3->FIS_DETAY_ONAY == QLatin1String("EVET")) ||
                          ui::dialogs().question(kTitle, QStringLiteral("Bilgi Fişi Yazılsınmı"));
        if (slip) printReturnSlip(satId, userOf(link));

        if (link.newSale) link.newSale();
    });
}

// ---------------------------------------------------------------- discount

void indirimYap(TillBinding& link) {
    if (!saleShown(link)) return;
    guarded([&] {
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
            ui::dialogs().information(
                kTitle,
                QStringLiteral("Bu satışa daha önce İNDİRİM veya İADE DÜŞ uygulanmış. Bir daha yapamazsınız. "
                               "Açıklama: ") +
                    note);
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

        dm1->log_yaz(userOf(link), QStringLiteral("İNDİRİM"),
                     s(h, "SATFATNO") + QStringLiteral(":SATIŞDAN  %") + QString::number(yuzde) +
                         QStringLiteral(" İNDİRİM YAPILMIŞTIR. İNDİRİM TUTARI:") + num(indirim),
                     QString(), QString(), QStringLiteral("SBASLIK"));
    });
}

// ---------------------------------------------------------------- return offset

void iadeDus(TillBinding& link) {
    if (!saleShown(link)) return;
    guarded([&] {
        ib::Query& h = *link.header;
        ib::Query& l = *link.lines;
        const double satis = f(h, "SATGENELTOP");
        if (satis <= 0 || !hasLines(link)) {
            ui::dialogs().information(
                kTitle,
                QStringLiteral("İade Düş kullanabilmeniz için Satış ekranında ürün eklemeniz gerekiyor."));
            return;
        }
        const QString no = ui::dialogs()
                               .input(QStringLiteral("Kavrun İskonto"),
                                      QStringLiteral("İade Satış No Giriniz:"), QStringLiteral("1"))
                               .value_or(QStringLiteral("1"))
                               .trimmed();
        if (link.iadeSatNo) *link.iadeSatNo = no;
        if (no.isEmpty() || no == QLatin1String("1")) return;

        const std::optional<Account> acc = returnsAccount();
        if (acc && link.iadeFirmaNo) *link.iadeFirmaNo = acc->cid;
        const auto found = acc ? select(QStringLiteral("select SATID, SATGENELTOP, SATALAN1 from SBASLIK "
                                                       "where SATFATNO = :no and SATFIRMAID = :cid"),
                                        {{"no", no}, {"cid", acc->cid}})
                               : QList<Row>{};
        if (found.isEmpty()) {
            ui::dialogs().information(kTitle,
                                      no + QStringLiteral(" numaralı Satış İadesi Satışı bulunamadı!"));
            focus(link);
            return;
        }
        const Row& iade = found.first();
        const double d = money2(iade["SATGENELTOP"].toDouble());
        if (link.dusulecekTutar) *link.dusulecekTutar = d;
        if (d >= 0) {
            ui::dialogs().information(kTitle, QStringLiteral("Düşülecek Tutar 0 dan küçük olmalı.!"));
            return;
        }
        if (-d > satis) {
            ui::dialogs().information(kTitle,
                                      QStringLiteral("Düşülecek Tutar, Satış tutarından yüksek olamaz."));
            return;
        }
        // Used: its own note (written when the sale it was offset against
        // closed), or a sale, open or closed, that names it in its note.
        QString used = iade["SATALAN1"].toString();
        if (used.isEmpty()) used = claimingNote(no);
        if (!used.isEmpty()) {
            ui::dialogs().information(
                kTitle,
                QStringLiteral("Bu İade Daha önce kullanılmış Bir daha kullanılamaz. Açıklama: ") + used);
            return;
        }
        // A second offset would replace the note of the first and set its return free.
        const QString note = s(h, "SATALAN1");
        if (!returnNumberOf(note).isEmpty()) {
            ui::dialogs().information(
                kTitle,
                QStringLiteral("Bu satışa daha önce İNDİRİM veya İADE DÜŞ uygulanmış. Bir daha yapamazsınız. "
                               "Açıklama: ") +
                    note);
            return;
        }

        const double e = money2(d * 100 / satis);
        if (!ui::dialogs().question(kTitle, QStringLiteral("Ekranda ki satışa: ") + num(d) +
                                                QStringLiteral(" TL indirim uygulanacaktır. Yüzde: ") +
                                                num(e))) {
            ui::dialogs().information(kTitle, QStringLiteral("İADE İSKONTOSU işlemi İPTAL Edildi."));
            return;
        }

        // The return is reserved first and committed at once: another till
        // sees it used from this moment. Its note is written only while it is
        // still empty, so of two tills offsetting it at the same moment one
        // gets it and the other is refused (or meets the update conflict).
        const QString usedNote = kUsedPrefix + s(h, "SATFATNO");
        const int reserved = exec(QStringLiteral("update SBASLIK set SATALAN1 = :note where SATID = :id "
                                                 "and (SATALAN1 is null or SATALAN1 = '')"),
                                  {{"note", usedNote}, {"id", iade["SATID"]}});
        if (reserved != 1) {
            ui::dialogs().information(
                kTitle, QStringLiteral("Bu İade Daha önce kullanılmış Bir daha kullanılamaz. Açıklama: ") +
                            select(QStringLiteral("select SATALAN1 from SBASLIK where SATID = :id"),
                                   {{"id", iade["SATID"]}})
                                .value(0)["SATALAN1"]
                                .toString());
            return;
        }
        dm1->commit();
        try {
            for (l.first(); !l.eof(); l.next()) {
                l.edit();
                const double tutar = f(l, "SFATTUTAR");
                const double yeni = money2(tutar + tutar / 100 * e);
                set(l, "SFATTUTAR", yeni);
                const double ara = money4(f(l, "SFATMIKTAR") * yeni);
                set(l, "SFATARATOPLAM", ara);
                set(l, "SFATTOPLAM", ara);
                set(l, "SFATANATUTAR", ara);
                l.post();
            }
            edit(h);
            set(h, "SATALAN1", kOffsetPrefix + no + kOffsetAmount + num(d));
            h.post();
        } catch (const ib::Error&) {
            // The sale did not take the offset: the return is free again.
            if (l.state() != ib::DataSetState::Browse) l.cancel();
            if (h.state() != ib::DataSetState::Browse) h.cancel();
            exec(QStringLiteral("update SBASLIK set SATALAN1 = null where SATID = :id and SATALAN1 = :note"),
                 {{"id", iade["SATID"]}, {"note", usedNote}});
            dm1->commit();
            throw;
        }

        dm1->log_yaz(userOf(link), QStringLiteral("İADE İSKONTO"),
                     s(h, "SATFATNO") + QStringLiteral(":SATIŞDAN ") + no +
                         QStringLiteral(":NOLU İADE İSKONTOSU YAPILMIŞTIR. İSKONTO TUTARI:") + num(d),
                     QString(), QString(), QStringLiteral("SBASLIK"));
    });
}

void iadeDusTamamla(qint64 satId) {
    // Every completed sale asks: the select stays prepared on the connection.
    ib::Statement& q = connectionStatement(
        dm1->ib1, dm1->ibt1, QStringLiteral("select SATFATNO, SATALAN1, SATAK from SBASLIK where SATID = :id"));
    q.paramByName(QStringLiteral("id")).setValue(satId);
    q.execQuery();
    const bool found = !q.eof();
    const QString satFatNo = found ? q.fieldByName(QStringLiteral("SATFATNO")).toString() : QString();
    const QString note = found ? q.fieldByName(QStringLiteral("SATALAN1")).toString() : QString();
    q.close();
    if (!found) return;
    const QString no = returnNumberOf(note);
    if (no.isEmpty()) return;
    const std::optional<Account> acc = returnsAccount();
    if (!acc) return;
    exec(QStringLiteral("update SBASLIK set SATALAN1 = :note where SATFATNO = :no and SATFIRMAID = :cid "
                        "and (SATALAN1 is null or SATALAN1 = '')"),
         {{"note", kUsedPrefix + satFatNo}, {"no", no}, {"cid", acc->cid}});
    dm1->commit();
}

void iadeDusBirak(const QString& satFatNo, const QString& note) {
    const QString no = returnNumberOf(note);
    if (no.isEmpty()) return;
    const std::optional<Account> acc = returnsAccount();
    if (!acc) return;
    exec(QStringLiteral("update SBASLIK set SATALAN1 = null where SATFATNO = :no and SATFIRMAID = :cid "
                        "and SATALAN1 = :note"),
         {{"no", no}, {"cid", acc->cid}, {"note", kUsedPrefix + satFatNo}});
}

bool negatifSatirYok(ib::Query& lines) {
    if (!lines.active()) return true;
    for (lines.first(); !lines.eof(); lines.next()) {
        if (f(lines, "SFATTOPLAM") < 0) {
            ui::dialogs().warning(kTitle, QStringLiteral("Satış Tutarında NEGATİF (-) Tutar olamaz."));
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------- grid edits

void satirDegeriDegisti(TillBinding& link, const QString& field) {
    if (!saleShown(link) || !link.lines || !link.lines->active() || link.lines->isEmpty()) return;
    const QString fld = field.toUpper();
    if (fld != QLatin1String("SFATMIKTAR") && fld != QLatin1String("SFATTUTAR")) return;
    guarded([&] {
        ib::Query& l = *link.lines;
        ib::Field& price = l.fieldByName("SFATTUTAR");
        const double before = price.oldValue().isNull() ? 0 : price.oldValue().toDouble();
        QString remembered = num(before);
        // A typed price has whole kuruş, as the receipt and the booking take it.
        if (fld == QLatin1String("SFATTUTAR") && l.state() != ib::DataSetState::Browse)
            price.setAsFloat(money2(price.asFloat()));

        // A line at price 0 (a product made for an unknown barcode) that gets
        // a price may keep it as the product's sale price.
        if (before == 0 && price.asFloat() != 0 &&
            ui::dialogs().question(kTitle, QStringLiteral("Ürünün Fiyatı Kalıcı olarak Güncellensin mi?"))) {
            postIfEditing(l);
            const double yeni = f(l, "SFATTUTAR");
            const qint64 uid = s(l, "SFATUID").toLongLong();
            exec(QStringLiteral("update URUNLER set USONSATFIY = :fiy where UID = :uid"),
                 {{"fiy", yeni}, {"uid", uid}});
            const QString firma =
                (userOf(link) + QStringLiteral(" - ") + TrFormat::time(os::clock().now().time())).left(30);
            exec(QStringLiteral("insert into UFIYDEG (UID, UFIRMA, USATFIY, UTARIH, UFATID) "
                                "values (:uid, :firma, :fiy, :tarih, :fatid)"),
                 {{"uid", uid},
                  {"firma", firma},
                  {"fiy", yeni},
                  {"tarih", os::clock().today()},
                  {"fatid", QStringLiteral("Par.Satış")}});
            dm1->commit();
            remembered = num(yeni);
        }

        postIfEditing(l);
        const auto product =
            select(QStringLiteral("select UAKPAS, USONALFIYAT from URUNLER where UID = :uid"),
                   {{"uid", s(l, "SFATUID").toLongLong()}});
        const double tutar = f(l, "SFATTUTAR");
        const double miktar = f(l, "SFATMIKTAR");
        l.edit();
        if (!product.isEmpty()) set(l, "SFATAK", product.first()["UAKPAS"]);
        set(l, "SFATARATOPLAM", money4(tutar * miktar));
        set(l, "SFATISKTOPLAM", 0.0);
        set(l, "SFATTOPLAM", money4(tutar * miktar));
        l.post();
        // The post may have corrected the quantity (the 10000 rule).
        const double m2 = f(l, "SFATMIKTAR");
        const double t2 = f(l, "SFATTUTAR");
        l.edit();
        set(l, "SFATANATUTAR", money4(m2 * t2));
        const double alis = product.isEmpty() ? 0 : product.first()["USONALFIYAT"].toDouble();
        set(l, "SFATALMALIYET", money4(m2 * alis));
        set(l, "SFATTAR", os::clock().today());
        l.post();

        dm1->log_yaz(userOf(link), QStringLiteral("DEĞİŞTİRME"),
                     QStringLiteral("ÜRÜN FİYATI DEĞİŞTİ:") + remembered + QStringLiteral(" YENİ FİYAT:") +
                         num(f(l, "SFATTUTAR")),
                     s(l, "SFATUID"), s(l, "SFATURUNBARKOD"), QStringLiteral("ÜRÜNLER"));
    });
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
    guarded([&] {
        const QString uid = s(l, "SFATUID");
        edit(l);
        set(l, "SFATURUNAD", name);
        for (const char* sql : {"update urunler set uad= :uad where  uid= :uid;",
                                "update stok set stuad= :uad where  stuid= :uid;",
                                "update SFATDETAY set SFATURUNAD= :uad where  SFATUID= :uid;",
                                "update ALFATDETAY set ALFURUNAD= :uad where  ALFATUID= :uid;",
                                // The quick button of the product shows its name too.
                                "update HIZLI set HUAD= :uad where  HURID= :uid;"})
            exec(QString::fromLatin1(sql), {{"uad", name}, {"uid", uid}});
        l.post();
        dm1->commit();
    });
    return true;
}

QStringList productsToRemove(const QString& code) {
    // The code exactly first, by index; only a code no product has exactly
    // is looked for inside the extra barcodes of every product.
    ib::Query q(dm1->ib1, dm1->ibt1);
    shell::barcodes::findByBarcode(
        q, code, shell::barcodes::exact(code, QStringLiteral("u.UID"), QStringLiteral("order by u.UID")),
        {QStringLiteral("select UID from URUNLER where UBARKOD = :kod or OBRK2 containing :kod"),
         {{QStringLiteral("kod"), code}}});
    QStringList uids;
    for (; !q.eof(); q.next())
        uids << q.fieldByName(QStringLiteral("UID")).asString();
    return uids;
}

bool urunCikar(TillBinding& link, const QString& code) {
    bool removed = false;
    const QString kod = code.trimmed();
    if (!kod.isEmpty() && saleShown(link) && hasLines(link)) {
        guarded([&] {
            const QStringList products = productsToRemove(kod);
            if (products.size() != 1) return;
            const QString uid = products.first();
            ib::Query& l = *link.lines;
            for (l.first(); !l.eof(); l.next()) {
                if (s(l, "SFATUID").trimmed() == uid) {
                    l.deleteRecord();
                    removed = true;
                    return;
                }
            }
        });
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
