// The fiscal receipt of a discounted sale equals the booked sale to the
// kuruş: over unit prices, quantities and whole-sale discount rates, the
// simulator's receipt total is the booked total and the sum of the booked
// payment parts; and a line without a price never reaches the device.
#include "tests/sales/completion_env.h"

#include "platform/ib/ib.h"
#include "sales/receipt_lines.h"
#include "sales/sale_completion.h"
#include "sales/till_dialogs.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPushButton>

#include <cmath>

#include <gtest/gtest.h>

namespace {

using Result = SaleCompletion::Result;

struct Line {
    double price;
    int qty;
};

// In kuruş, so that equal amounts compare equal.
qint64 kurus(double v) {
    // The amount is rounded to the nearest hundredth, so a double that misses by a hair still
    // matches: 179.91 * 100 can come out just under 17991 and still rounds to 17991.
    return std::llround(v * 100);
}

// One CompletionEnv serves every sale a test makes. saleOf replaces comp with a SaleCompletion for
// each new sale.
class ReceiptLines : public ::testing::Test {
protected:
    CompletionEnv env;
    std::unique_ptr<SaleCompletion> comp;
    // A count of products across all sales of one test, so that every product gets its own barcode
    // and name. The third product is 8690000000003, "ÜRÜN 3".
    int products = 0;

    // A new sale of the lines with the whole-sale discount percentage.
    qint64 saleOf(const QList<Line>& lines, int percent) {
        env.newSale();
        ib::Query& h = *env.till->ib1;
        // The whole-sale percentage goes into the header before any line is added.
        h.edit();
        h.fieldByName("SATEKISKYUZDE").setAsInteger(percent);
        h.post();
        for (const Line& l : lines) {
            ++products;
            const qint64 uid =
                env.addProduct({{"UBARKOD", QString("86900000%1").arg(products, 5, 10, QChar('0'))},
                                {"UAD", QString("ÜRÜN %1").arg(products)},
                                {"USONSATFIY", l.price}});
            // Quantities are whole units, and the receipt carries each one as qty * 1000.
            env.addLine(uid, l.qty);
        }
        // A fresh completion object is bound to the till's link for this sale, and the previous
        // one is destroyed.
        comp = std::make_unique<SaleCompletion>(env.till->link());
        return env.till->saleId();
    }
    QJsonObject lastReceipt() { return env.fiscalPaper().last().toObject(); }
};

} // namespace

TEST_F(ReceiptLines, DiscountedReceiptsEqualTheBookedSale) {
    struct Case {
        const char* name;
        QList<Line> lines;
        int percent;
        const char* key; // "nakit", "kart", "bol"
        double booked;   // the expected total to the kuruş
    };
    const QList<Case> cases = {
        {"19,99 x 10 at 10 %", {{19.99, 10}}, 10, "nakit", 179.91},
        {"19,99 x 10 at 10 % by card", {{19.99, 10}}, 10, "kart", 179.91},
        {"9,99 x 1 at 10 %", {{9.99, 1}}, 10, "nakit", 8.99},
        {"1,05 twice at 10 %", {{1.05, 1}, {1.05, 1}}, 10, "nakit", 1.89},
        {"three odd prices at 7 %", {{3.33, 3}, {0.99, 7}, {12.49, 2}}, 7, "nakit", 38.97},
        {"many small lines at 15 %",
         {{0.35, 1}, {0.35, 1}, {0.35, 1}, {0.35, 1}, {0.35, 1}},
         15,
         "kart",
         1.49},
        {"2,50 x 3 at 33 %", {{2.50, 3}}, 33, "nakit", 5.02},
        {"split of 57,50 x 2 at 5 %", {{57.50, 2}}, 5, "bol", 109.25},
        {"no discount", {{19.99, 10}, {0.01, 1}}, 0, "kart", 199.91},
        {"99 % off", {{10.01, 3}}, 99, "nakit", 0.30},
    };
    // The device is connected once for all cases, so each case counts its new receipt against the
    // count taken before it.
    env.connectDevice();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 id = saleOf(c.lines, c.percent);
        const int before = env.fiscalReceipts();
        Result r = Result::Refused;
        if (QString(c.key) == "nakit") {
            r = comp->nakit();
        } else if (QString(c.key) == "kart") {
            r = comp->kart();
        } else {
            // The split key opens a TForm48. The handler types 50 into the cash box and confirms;
            // any other dialog is rejected.
            env.onNextModal([](QDialog& d) {
                auto* f = qobject_cast<TForm48*>(&d);
                if (!f) return int(QDialog::Rejected);
                f->NumberBox1->setValue(50);
                f->Button8->click();
                return d.result();
            });
            r = comp->bol();
        }
        // On failure, the till's dialog texts show why the sale was not completed.
        ASSERT_EQ(r, Result::Completed) << env.dialogs.texts().join(" | ").toStdString();
        ASSERT_EQ(env.fiscalReceipts(), before + 1);
        const QJsonObject receipt = lastReceipt();

        const double booked = env.header("SATGENELTOP", id).toDouble();
        const qint64 cash = kurus(env.header("SATTAHNAKIT", id).toDouble());
        const qint64 card = kurus(env.header("SATTAHKART", id).toDouble());
        EXPECT_EQ(kurus(booked), kurus(c.booked));
        // The stored total itself must be whole kuruş, not merely round to the expected value.
        EXPECT_NEAR(booked, c.booked, 0.00001) << "the booked total is whole kuruş";
        EXPECT_EQ(receipt["total"].toInteger(), kurus(booked));
        EXPECT_EQ(cash + card, kurus(booked));
        EXPECT_EQ(receipt["cash"].toInteger() + receipt["card"].toInteger(), kurus(booked));
        EXPECT_EQ(receipt["card"].toInteger(), card);
        EXPECT_EQ(kurus(env.header("SATFISTOPLAM", id).toDouble()), kurus(booked));
        // The discount as the header books it, carried by the receipt's lines.
        const double subtotal = env.header("SATTOPLAM", id).toDouble();
        // The header's discount must be exactly subtotal minus total in kuruş. For example, 19,99
        // x 10 at 10 % gives 19991 - 17991 = 2000 (199,91 and 179,91 as rounded by kurus).
        EXPECT_EQ(kurus(subtotal) - kurus(booked), kurus(env.header("SATISKTOPLAM", id).toDouble()));
        qint64 gross = 0, discount = 0;
        const QJsonArray lines = receipt["lines"].toArray();
        ASSERT_EQ(lines.size(), c.lines.size());
        for (int i = 0; i < lines.size(); ++i) {
            const QJsonObject l = lines[i].toObject();
            // The unit price stays the undiscounted shelf price, and the discount travels in each
            // line's own discount field.
            EXPECT_EQ(l["unitPrice"].toInteger(), kurus(c.lines[i].price)) << i; // the shelf price
            EXPECT_EQ(l["multiplier"].toInteger(), c.lines[i].qty * 1000) << i;
            gross += l["gross"].toInteger();
            discount += l["discount"].toInteger();
        }
        // The lines' gross sums to the subtotal, and gross minus the line discounts gives the
        // booked total, so the discount is spread over the lines without losing a kuruş.
        EXPECT_EQ(gross, kurus(subtotal));
        EXPECT_EQ(gross - discount, kurus(booked));
    }
}

TEST_F(ReceiptLines, ALineWithoutAPriceStopsTheSaleBeforeTheDevice) {
    env.connectDevice();
    // The second line, "ÜRÜN 2", has price 0 and quantity 2. That name and position are what the
    // expected message names.
    const qint64 id = saleOf({{12.5, 1}, {0, 2}}, 0);
    // The journal is emptied after setup, so any entry found later comes from the refused
    // completion.
    env.sim.clearJournal();
    EXPECT_EQ(comp->nakit(), Result::Refused);
    EXPECT_TRUE(env.dialogs.contains("2. satırdaki \"ÜRÜN 2\" ürününün fiyatı yok."))
        << env.dialogs.texts().join(" | ").toStdString();
    EXPECT_EQ(env.sim.journal().size(), 0) << "no device call";
    EXPECT_EQ(env.fiscalReceipts(), 0);
    // The sale stays open ("A") and has no stock rows.
    EXPECT_EQ(env.header("SATAK", id).toString(), "A");
    EXPECT_EQ(env.stockRows(id), 0);

    // Without the device link the same sale is completed (the line sells at 0).
    env.till->FInposGmpActive = false;
    // With the link off, the same open sale can be completed on its existing comp.
    EXPECT_EQ(comp->nakit(), Result::Completed);
    EXPECT_EQ(env.header("SATAK", id).toString(), "K");
}

// receiptMismatch returns an empty string when the receipt agrees with the booked total, and
// otherwise a reason.
TEST(ReceiptArithmetic, AKurusApartIsCaughtBeforeTheDevice) {
    TInposGMPReceipt r;
    TInposGMPReceiptLine l;
    l.PiecePrice = 19.99;
    l.Multiplier = 10;
    // A single line of 19,99 x 10 with 19,99 off comes to 199,90 - 19,99 = 179,91.
    l.DiscountAmount = 19.99;
    r.Lines << l;
    struct Case {
        const char* name;
        double cash, credit, booked;
        bool agrees;
    };
    const QList<Case> cases = {
        {"cash", 179.91, 0, 179.91, true},
        {"cash and card", 100, 79.91, 179.91, true},
        {"payment a kuruş short", 179.90, 0, 179.91, false},
        {"booked a kuruş more", 179.91, 0, 179.92, false},
        {"booked below the kuruş", 179.91, 0, 179.9105, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        r.Cash = c.cash;
        r.Credit = c.credit;
        const QString why = sales::receiptMismatch(r, c.booked);
        EXPECT_EQ(why.isEmpty(), c.agrees) << why.toStdString();
        if (!c.agrees) {
            EXPECT_TRUE(why.contains("Satış cihaza gönderilmedi"));
        }
    }
}
