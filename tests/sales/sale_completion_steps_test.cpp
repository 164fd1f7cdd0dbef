// The sale completion's steps on a header and a line dataset of their own,
// bound as the till binds its ib1 and ib2, with a device and a screen made
// of callbacks: no till, no window, no device library. What a step commits
// is read through the second connection, which sees only that; the device
// reads it at the moment it is asked to print, so "the mark is durable
// before the receipt" is checked where it matters.
#include "sales/sale_completion_steps.h"

#include "platform/ib/ib.h"
#include "platform/ib/rows.h"
#include "platform/ib/statements.h"
#include "sales/sale_completion_queries.h"
#include "sales/sale_hold.h"
#include "sales/sale_queries.h"
#include "sales/till_entry_steps.h"
#include "sales/till_returns_queries.h"
#include "sales/till_returns_steps.h"
#include "sales/till_steps.h"
#include "tests/fixtures/db_test.h"
#include "tests/sales/till_sale_fixture.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

namespace {

using Result = sales::CompletionResult;
namespace R = sales::returns;

// What the device does with the next receipt it is asked to print.
enum class Print {
    Booked,
    RefusedBeforeItsNumber,   // nothing started (a wrong department, the device busy)
    DeclinedAfterItsNumber,   // the card declined, the receipt cancelled: not booked
    UnansweredAfterItsNumber, // the device stopped answering: booked or not, unknown
};

// A device of callbacks: it prints, keeps its receipts and answers a settle
// as told; at every print it reads the sale's mark through the test's own
// connection (what another process would find after a power cut).
struct FakeDevice {
    TestDb* file = nullptr;
    bool active = true;
    Print print = Print::Booked;
    TInposReceiptOutcome settle = TInposReceiptOutcome::Booked;
    QStringList calls;
    int booked = 0;     // receipts booked on the device
    int receiptNo = 40; // the last number given
    bool markDurableAtPrint = false;
    bool numberDurableAfterIt = false;
    qint64 satId = 0;
    QString lastError;
    TInposSentReceipt lastSent;

    static void fill(TInposGMPReceiptData& d, int no, const TInposSentReceipt& sent) {
        d.ReceiptNo = no;
        d.ZNo = 7;
        d.Eku = 1;
        d.DateTime = QDateTime(QDate(2024, 3, 1), QTime(10, 15));
        d.TotalAmount = double(sent.Total) / 100;
        d.TotalCash = double(sent.Cash) / 100;
        d.TotalCredit = double(sent.Credit) / 100;
        d.VatAmount = 0;
    }

    // A new device on the same file.
    void reset() {
        TestDb* f = file;
        *this = FakeDevice();
        file = f;
    }

    int marks() {
        return file->scalar("select count(*) from SFISISARET where SATID = :ID", {{"ID", satId}}).toInt();
    }

    sales::CompletionDevice bind() {
        sales::CompletionDevice d;
        d.active = [this] { return active; };
        d.serialNo = [] { return QStringLiteral("AV0000001"); };
        d.sentAmounts = [](const TInposGMPReceipt& r, TInposSentReceipt& s) {
            s.Cash = quint64(std::llround(r.Cash * 100));
            s.Credit = quint64(std::llround((r.Credit + r.Credit2) * 100));
            s.Total = s.Cash + s.Credit;
            return r.Cash >= 0 && r.Credit >= 0;
        };
        d.printReceipt = [this](const TInposGMPReceipt& r, TInposGMPReceiptData& data,
                                const std::function<bool(const TInposGMPReceiptData&)>& numbered) {
            calls << QStringLiteral("print");
            markDurableAtPrint = marks() == 1;
            TInposSentReceipt sent;
            sent.Cash = quint64(std::llround(r.Cash * 100));
            sent.Credit = quint64(std::llround(r.Credit * 100));
            sent.Total = sent.Cash + sent.Credit;
            lastSent = sent;
            data.Outcome = TInposReceiptOutcome::NotBooked;
            if (print == Print::RefusedBeforeItsNumber) {
                lastError = QStringLiteral("Department not found");
                return false;
            }
            TInposGMPReceiptData n;
            fill(n, ++receiptNo, sent);
            if (!numbered(n)) {
                lastError = QStringLiteral("Receipt number could not be kept; sale cancelled");
                return false;
            }
            numberDurableAfterIt =
                file->scalar("select FISNO from SFISISARET where SATID = :ID", {{"ID", satId}}).toInt() ==
                receiptNo;
            switch (print) {
            case Print::Booked:
                ++booked;
                fill(data, receiptNo, sent);
                data.Outcome = TInposReceiptOutcome::Booked;
                return true;
            case Print::DeclinedAfterItsNumber:
                lastError = QStringLiteral("Card payment declined");
                return false;
            case Print::UnansweredAfterItsNumber:
                ++booked; // it was printed after all
                lastError = QStringLiteral("No answer from the device");
                data.Outcome = TInposReceiptOutcome::BookedUnread;
                return false;
            case Print::RefusedBeforeItsNumber:
                break;
            }
            return false;
        };
        d.settleReceipt = [this](const TInposSentReceipt& sent, TInposGMPReceiptData& data) {
            calls << QStringLiteral("settle");
            if (settle == TInposReceiptOutcome::Booked) fill(data, int(sent.ReceiptNo), sent);
            return settle;
        };
        d.lastError = [this] { return lastError; };
        d.waitsForPaper = [] { return false; };
        return d;
    }
};

// The screen: what it was told, in order.
struct Screen {
    QStringList shown; // "warning: ...", "error: ...", "info: ...", "db: lead|tail"
    QStringList steps;
    int logged = 0;
    int reloads = 0;

    sales::CompletionScreen bind() {
        sales::CompletionScreen s;
        s.warning = [this](const QString& t) { shown << "warning: " + t; };
        s.error = [this](const QString& t) { shown << "error: " + t; };
        s.information = [this](const QString& t) { shown << "info: " + t; };
        s.dbError = [this](const ib::Error&, const QString& lead, const QString& tail) {
            shown << "db: " + lead + "|" + tail;
        };
        s.logError = [this](const ib::Error&) { ++logged; };
        s.stepDone = [this](const char* step) { steps << QString::fromLatin1(step); };
        return s;
    }
    bool told(const QString& start) const {
        for (const QString& s : shown)
            if (s.contains(start)) return true;
        return false;
    }
};

enum class Key { Cash, Card, Split };

class CompletionSteps : public TillSaleTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        bindSale();
        device.file = &db();
        tea = product("8690000000011", "ÇAY", 30);
        sugar = product("8690000000028", "ŞEKER", 20);
        // The database refuses, while told so, a receipt number in a mark and
        // the fiscal data in a header.
        db().exec("create trigger TEST_NO_NUMBER for SFISISARET active before update position 30 as begin "
                  "if (rdb$get_context('USER_SESSION', 'TEST_NO_NUMBER') = '1') then "
                  "exception KV_HATA 'numara yazılamadı'; end");
        db().exec("create trigger TEST_NO_DATA for SBASLIK active before update position 30 as begin "
                  "if (rdb$get_context('USER_SESSION', 'TEST_NO_DATA') = '1' and "
                  "new.SATFISNO is distinct from old.SATFISNO) then "
                  "exception KV_HATA 'fiş bilgisi yazılamadı'; end");
    }

    qint64 headerRow(const QString& account, const QVariant& note, double total = 0) {
        const qint64 id = db().scalar("select gen_id(GEN_SBASLIK_ID, 1) from rdb$database").toLongLong();
        db().exec(
            "insert into SBASLIK (SATID, SATFATNO, SATTARIHI, SATAK, SATKUL, SATFIRMAID, SATFIRMAADI, "
            "SATTIPI, SATEKISKYUZDE, SATALAN1, SATGENELTOP) values (:ID, :ID, :T, :AK, 'KASA1', :F, :AD, "
            "'PEŞİN', 0, :N, :G)",
            {{"ID", id},
             {"T", QDate::currentDate()},
             {"AK", total < 0 ? "K" : "A"},
             {"F", account},
             {"AD", total < 0 ? "SATIŞ İADESİ 10:00" : "PAREKENDE"},
             {"N", note},
             {"G", total}});
        return id;
    }
    // An open sale of ÇAY 30,00 and ŞEKER 20,00 on the datasets.
    qint64 openSale(const QVariant& note = {}) {
        satid = headerRow(QStringLiteral("1"), note);
        sales::openSelection(header, sales::saleHeader(satid));
        sales::openSelection(lines, sales::saleLines(satid));
        for (qint64 uid : {tea, sugar}) {
            ib::Query p(&ib1, &ibt1);
            sales::openSelection(p, sales::productById(uid));
            const backoffice::products::ProductRow line = backoffice::products::productRow(p);
            sales::addProductLine(lines, satid, line, line.salePrice, false, true, QDate::currentDate());
        }
        device.satId = satid;
        return satid;
    }
    sales::Completion completion() {
        sales::Completion c(sales::TillSale{header, lines});
        c.saleId = satid;
        c.device = device.bind();
        c.screen = screen.bind();
        c.refuseNegativeLines = true;
        return c;
    }
    // A payment key as the till runs it: what an earlier attempt left
    // settled, the payment stored, the completion.
    Result pay(Key key) {
        sales::Completion c = completion();
        Result stop = Result::Refused;
        switch (sales::settlePending(c, stop)) {
        case sales::Pending::Stop:
            return stop;
        case sales::Pending::Booked:
            return sales::closeSale(c);
        case sales::Pending::None:
            break;
        }
        const double due = sales::amountDue(header);
        switch (key) {
        case Key::Cash:
            sales::storeCashPayment(header, due, "KASA1");
            break;
        case Key::Card:
            sales::storeCardPayment(header, due, "KASA1");
            break;
        case Key::Split:
            sales::storeSplitPayment(header, due, 20, due - 20, "KASA1");
            break;
        }
        return sales::completeSale(c, true);
    }
    void refuse(const char* what, bool on) {
        ib::scalar(ib1, ibt1, "select rdb$set_context('USER_SESSION', :W, :R) from rdb$database",
                   {{"W", what}, {"R", on ? "1" : "0"}});
    }

    QVariant stored(const QString& column) {
        return db().scalar("select " + column + " from SBASLIK where SATID = :ID", {{"ID", satid}});
    }
    int stockRows() {
        return db()
            .scalar("select count(*) from STOK where STASID = :ID and STGTUR = 's'", {{"ID", satid}})
            .toInt();
    }

    qint64 tea = 0, sugar = 0, satid = 0;
    FakeDevice device;
    Screen screen;
};

} // namespace

// Every payment closes the sale once, its stock booked, with the type and
// parts of its key; with the device link the mark is committed before the
// device prints, the receipt's number before it goes on, and the fiscal data
// are stored before the close.
TEST_F(CompletionSteps, EachKeyClosesTheSaleWithItsPayment) {
    struct Case {
        const char* what;
        Key key;
        bool withDevice;
        const char* type;
        double cash, card;
        QStringList steps;
    };
    const QStringList deviceSteps{"toplam", "isaret", "numara", "fis", "kapandi"};
    const QStringList plainSteps{"toplam", "kapandi"};
    const Case cases[] = {
        {"cash", Key::Cash, false, "PEŞİN", 50, 0, plainSteps},
        {"card", Key::Card, false, "POS", 0, 50, plainSteps},
        {"split", Key::Split, false, "KARMA", 20, 30, plainSteps},
        {"cash on the device", Key::Cash, true, "PEŞİN", 50, 0, deviceSteps},
        {"card on the device", Key::Card, true, "POS", 0, 50, deviceSteps},
        {"split on the device", Key::Split, true, "KARMA", 20, 30, deviceSteps},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        device.reset();
        device.active = c.withDevice;
        screen = Screen();
        openSale();
        EXPECT_EQ(pay(c.key), Result::Completed);
        EXPECT_EQ(screen.steps, c.steps);
        EXPECT_TRUE(screen.shown.isEmpty()) << screen.shown.join('\n').toStdString();
        EXPECT_EQ(stored("SATAK").toString(), "K");
        EXPECT_TRUE(stored("SATFIRMAADI").toString().startsWith("PAREKENDE "));
        EXPECT_EQ(stored("SATTIPI").toString(), c.type);
        EXPECT_DOUBLE_EQ(stored("SATGENELTOP").toDouble(), 50);
        EXPECT_DOUBLE_EQ(stored("SATTAHNAKIT").toDouble(), c.cash);
        EXPECT_DOUBLE_EQ(stored("SATTAHKART").toDouble(), c.card);
        EXPECT_EQ(stockRows(), 2);
        EXPECT_EQ(device.marks(), 0);
        EXPECT_EQ(ib::text(header, "SATAK"), "K"); // the till's row shows it
        if (c.withDevice) {
            EXPECT_EQ(device.calls, QStringList{"print"});
            EXPECT_TRUE(device.markDurableAtPrint);
            EXPECT_TRUE(device.numberDurableAfterIt);
            EXPECT_EQ(device.lastSent.Cash, quint64(c.cash * 100));
            EXPECT_EQ(device.lastSent.Credit, quint64(c.card * 100));
            EXPECT_EQ(stored("SATFISNO").toString(), "41");
            EXPECT_DOUBLE_EQ(stored("SATFISTOPLAM").toDouble(), 50);
        } else {
            EXPECT_TRUE(device.calls.isEmpty());
            EXPECT_TRUE(stored("SATFISNO").isNull() || stored("SATFISNO").toString().isEmpty());
        }
    }
}

// The device failing at each point of the receipt: the sale stays open, and
// what the device may have booked is never sent again. The next key prints
// again only what the device said it did not book, and closes what it
// booked with one receipt in all.
TEST_F(CompletionSteps, TheDeviceFailingAtEachPointLeavesOneReceiptPerSale) {
    struct Case {
        const char* what;
        Print print;
        const char* refused; // the database refuses this while the key runs
        Result result;
        bool markLeft;
        QString told;
        QStringList nextCalls; // the device calls of the next key
    };
    const Case cases[] = {
        {"refused before its number",
         Print::RefusedBeforeItsNumber,
         nullptr,
         Result::DeviceFailed,
         false,
         "Satış İptal Edildi.. POS Hatası..:\nDepartment not found",
         {"print", "print"}},
        {"declined after its number",
         Print::DeclinedAfterItsNumber,
         nullptr,
         Result::DeviceFailed,
         false,
         "Kart ödemesi onaylanmadı",
         {"print", "print"}},
        {"unanswered after its number",
         Print::UnansweredAfterItsNumber,
         nullptr,
         Result::DeviceFailed,
         true,
         "cihaz fişin durumunu bildirmiyor",
         {"print", "settle"}},
        {"its number not kept",
         Print::Booked,
         "TEST_NO_NUMBER",
         Result::DeviceFailed,
         false,
         "Receipt number could not be kept",
         {"print", "print"}},
        {"booked, its data not stored",
         Print::Booked,
         "TEST_NO_DATA",
         Result::DbError,
         true,
         "Mali fiş 41 yazıldı, fiş bilgileri kaydedilemedi",
         {"print", "settle"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        device.reset();
        device.print = c.print;
        screen = Screen();
        openSale();
        if (c.refused) refuse(c.refused, true);
        EXPECT_EQ(pay(Key::Card), c.result);
        if (c.refused) refuse(c.refused, false);
        EXPECT_TRUE(screen.told(c.told)) << screen.shown.join('\n').toStdString();
        EXPECT_EQ(stored("SATAK").toString(), "A");
        EXPECT_EQ(stockRows(), 0);
        EXPECT_EQ(device.marks(), c.markLeft ? 1 : 0);
        if (c.refused && QLatin1String(c.refused) == QLatin1String("TEST_NO_NUMBER")) {
            EXPECT_EQ(screen.logged, 1);
        }

        // The next key, the device well again.
        device.print = Print::Booked;
        device.settle = TInposReceiptOutcome::Booked;
        EXPECT_EQ(pay(Key::Card), Result::Completed);
        EXPECT_EQ(device.calls, c.nextCalls);
        EXPECT_EQ(device.booked, 1);
        EXPECT_EQ(stored("SATAK").toString(), "K");
        EXPECT_EQ(stockRows(), 2);
        EXPECT_EQ(device.marks(), 0);
        EXPECT_FALSE(stored("SATFISNO").toString().isEmpty());
    }
}

// A mark the device cannot settle keeps the sale as it is: no new receipt, no
// close; without the device link the key says which device to connect; a
// device that says "not booked" lets the key print again.
TEST_F(CompletionSteps, AMarkIsSettledBeforeAnythingElse) {
    openSale();
    device.print = Print::UnansweredAfterItsNumber;
    ASSERT_EQ(pay(Key::Cash), Result::DeviceFailed);
    ASSERT_EQ(device.marks(), 1);

    device.settle = TInposReceiptOutcome::BookedUnread;
    device.calls.clear();
    EXPECT_EQ(pay(Key::Cash), Result::DeviceFailed);
    EXPECT_EQ(device.calls, QStringList{"settle"});
    EXPECT_EQ(device.marks(), 1);

    device.active = false;
    device.calls.clear();
    screen = Screen();
    EXPECT_EQ(pay(Key::Cash), Result::DeviceFailed);
    EXPECT_TRUE(device.calls.isEmpty());
    EXPECT_TRUE(screen.told("cihazına bağlanın")) << screen.shown.join('\n').toStdString();
    EXPECT_TRUE(screen.told("AV0000001"));
    EXPECT_EQ(stored("SATAK").toString(), "A");

    device.active = true;
    device.settle = TInposReceiptOutcome::NotBooked;
    device.print = Print::Booked;
    device.calls.clear();
    EXPECT_EQ(pay(Key::Cash), Result::Completed);
    EXPECT_EQ(device.calls, (QStringList{"settle", "print"}));
    EXPECT_EQ(stockRows(), 2);
}

// A sale another till holds is refused before anything is stored or sent;
// once that till has closed it and let go, it is found closed: never printed
// nor booked again.
TEST_F(CompletionSteps, ASaleClosedByAnotherPcIsNotCompletedAgain) {
    ib::Database other;
    ib::Transaction otherTr;
    db().connect(other, otherTr);
    openSale();
    ASSERT_TRUE(sales::takeSale(&other, &otherTr, satid));
    EXPECT_EQ(pay(Key::Card), Result::Held);
    EXPECT_TRUE(screen.told("Bu satış başka bir kasada açık")) << screen.shown.join('\n').toStdString();
    EXPECT_TRUE(stored("SATTIPI").toString() == "PEŞİN"); // nothing of the key stored

    sales::completion::closeBookAndName(other, otherTr, satid, QString::number(satid), "PAREKENDE 09:00");
    otherTr.commitRetaining();
    sales::releaseSales(&other, &otherTr);
    EXPECT_EQ(pay(Key::Card), Result::Refused);
    EXPECT_TRUE(device.calls.isEmpty());
    EXPECT_EQ(device.marks(), 0);
    EXPECT_EQ(stockRows(), 2);
    EXPECT_EQ(stored("SATFIRMAADI").toString(), "PAREKENDE 09:00");
    if (otherTr.inTransaction()) otherTr.rollback();
    other.close();
}

// A negative line, a line without a price (with the device link) and a
// return stop the completion before anything is written or sent.
TEST_F(CompletionSteps, RefusedSalesStayAsTheyAre) {
    struct Case {
        const char* what;
        std::function<void(ib::Query& header, ib::Query& lines)> make;
        QString told;
    };
    const Case cases[] = {
        {"a negative line",
         [](ib::Query&, ib::Query& l) {
             l.first();
             l.edit();
             ib::set(l, "SFATTOPLAM", -1.0);
             l.post();
         },
         "warning: Satış Tutarında NEGATİF (-) Tutar olamaz."},
        {"a line without a price",
         [](ib::Query&, ib::Query& l) {
             l.first();
             l.edit();
             ib::set(l, "SFATTUTAR", 0.0);
             sales::setLineAmounts(l);
             l.post();
         },
         "ürününün fiyatı yok"},
        {"a return",
         [](ib::Query& h, ib::Query&) {
             ib::writeRecord(h, ib::RecordWrite::Edit,
                             [](ib::Query& h) { ib::set(h, "SATFIRMAADI", "SATIŞ İADESİ 10:00"); });
         },
         "info: İADE işlemi, SATIŞ olarak değiştirilemez.."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        screen = Screen();
        openSale();
        c.make(header, lines);
        device.calls.clear();
        EXPECT_EQ(pay(Key::Cash), Result::Refused);
        EXPECT_TRUE(screen.told(c.told)) << screen.shown.join('\n').toStdString();
        EXPECT_TRUE(device.calls.isEmpty());
        EXPECT_EQ(device.marks(), 0);
        EXPECT_EQ(stored("SATAK").toString(), "A");
        EXPECT_EQ(stockRows(), 0);
    }
}

// "İade Düş" reserves its return in a commit of its own, then the sale takes
// its percentage and note; the close marks the return used in its commit.
// A return that is used, positive or larger than the sale is refused.
TEST_F(CompletionSteps, AReturnOffsetIsReservedAndUsedByTheClose) {
    // Sale numbers from 101: "1" is the offset prompt's proposal, which stops it.
    db().exec("ALTER SEQUENCE GEN_SBASLIK_ID RESTART WITH 100");
    const QString cid = R::returnsAccount(ib1, ibt1)->cid;
    const qint64 ret = headerRow(cid, {}, -20);
    auto returnNote = [&] {
        return db().scalar("select SATALAN1 from SBASLIK where SATID = :ID", {{"ID", ret}});
    };
    openSale();
    QStringList told;
    R::OffsetQuestions q;
    q.returnNumber = [&] { return QString::number(ret) + " "; };
    q.ask = [&](const QString& question) {
        told << question;
        return true;
    };
    q.tell = [&](const QString& text) { told << text; };
    R::OffsetOutcome out;
    R::offsetSale({header, lines}, "KASA1", q, out);
    EXPECT_EQ(out.returnNo, QString::number(ret));
    EXPECT_EQ(out.accountId, cid);
    EXPECT_EQ(out.amount, -20);
    EXPECT_FALSE(out.undone);
    EXPECT_EQ(told, QStringList{"Ekranda ki satışa: -20 TL indirim uygulanacaktır. Yüzde: -40"});
    EXPECT_EQ(returnNote().toString(), "DÜŞÜLEN FATURA NO : " + QString::number(satid));
    EXPECT_EQ(stored("SATALAN1").toString(), "İADE S.NO: " + QString::number(ret) + " İSK.TUT.: -20");
    EXPECT_DOUBLE_EQ(stored("SATGENELTOP").toDouble(), 30);

    device.active = false;
    EXPECT_EQ(pay(Key::Cash), Result::Completed);
    EXPECT_EQ(stored("SATAK").toString(), "K");
    EXPECT_DOUBLE_EQ(stored("SATTAHNAKIT").toDouble(), 30);
    EXPECT_EQ(returnNote().toString(), "DÜŞÜLEN FATURA NO : " + QString::number(satid));

    // The same return again, a positive amount, more than the sale.
    const qint64 positive = headerRow(cid, {}, 5);
    db().exec("update SBASLIK set SATAK = 'K' where SATID = :ID", {{"ID", positive}});
    const qint64 large = headerRow(cid, {}, -80);
    struct Case {
        qint64 no;
        QString told;
    };
    const Case cases[] = {
        {ret, "Bu İade Daha önce kullanılmış Bir daha kullanılamaz. Açıklama: DÜŞÜLEN FATURA NO : "},
        {positive, "Düşülecek Tutar 0 dan küçük olmalı.!"},
        {large, "Düşülecek Tutar, Satış tutarından yüksek olamaz."},
        {999999, "999999 numaralı Satış İadesi Satışı bulunamadı!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.no);
        openSale();
        told.clear();
        q.returnNumber = [&] { return QString::number(c.no); };
        R::OffsetOutcome refused;
        R::offsetSale({header, lines}, "KASA1", q, refused);
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told[0].startsWith(c.told)) << told[0].toStdString();
        EXPECT_EQ(refused.notFound, c.no == 999999);
        EXPECT_TRUE(stored("SATALAN1").isNull());
        EXPECT_DOUBLE_EQ(stored("SATGENELTOP").toDouble(), 50);
    }
}
