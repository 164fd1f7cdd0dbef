// Every retail sale is registered on the device exactly once, whatever a
// device call does: for each payment kind, every call a clean receipt makes
// is in turn refused, timed out, performed with its answer lost, or performed
// with the link going down for a while; then the cashier presses the same key
// again. After the retry there is at most one receipt on the paper journal,
// no card is charged twice, the sale is closed exactly when a receipt is
// booked, and a sale still open is finished by further presses without a
// second receipt.
#include "tests/sales/completion_faults.h"

#include "fiscal/inpos_records.h"

#include <QJsonObject>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using Result = SaleCompletion::Result;
using Key = Result (SaleCompletion::*)();
using Step = std::function<int(QDialog&)>;

Step split(double cash) {
    return [cash](QDialog& d) {
        auto* f = qobject_cast<TForm48*>(&d);
        if (!f) return int(QDialog::Rejected);
        f->NumberBox1->setValue(cash);
        f->Button8->click();
        return d.result();
    };
}

struct Kind {
    const char* name;
    Key key;
    std::function<Step()> dialog; // the dialog the key opens, if any
    qint64 card;                  // hundredths charged to the card
};

void PrintTo(const Kind& k, std::ostream* os) { *os << k.name; }

const Kind kKinds[] = {
    {"cash", &SaleCompletion::nakit, nullptr, 0},
    {"card", &SaleCompletion::kart, nullptr, 5000},
    {"split", &SaleCompletion::bol, [] { return split(20); }, 3000},
    {"invoice_card", &SaleCompletion::fatura, [] { return invoiceDialog(0); }, 5000},
    {"invoice_cash", &SaleCompletion::fatura, [] { return invoiceDialog(50); }, 0},
};

struct Fault {
    const char* name;
    void (*arm)(SimLib&, const char* fn, uint32_t k);
};

void PrintTo(const Fault& f, std::ostream* os) { *os << f.name; }

const Fault kFaults[] = {
    {"fail", [](SimLib& s, const char* fn, uint32_t k) { s.failCall(fn, InposInvalidOperationError, k, 1); }},
    {"timeout",
     [](SimLib& s, const char* fn, uint32_t k) { s.failCall(fn, InposOperationTimeoutError, k, 1); }},
    {"lost",
     [](SimLib& s, const char* fn, uint32_t k) { s.loseAnswer(fn, InposOperationTimeoutError, k, 1); }},
    {"linkdown", [](SimLib& s, const char* fn, uint32_t k) { s.linkDownAt(fn, k, 3000, true); }},
};

class FaultTable : public CompletionFaults<std::tuple<Kind, Fault>> {
protected:
    Result press(const Kind& kind) {
        env.dropModals();
        if (kind.dialog) env.onNextModal(kind.dialog());
        const Result r = (comp.get()->*kind.key)();
        env.dropModals();
        return r;
    }

    // Documents on which the terminal charged a card, voided ones included.
    int cardCharges() {
        int n = 0;
        for (const auto& v : env.sim.paper()) {
            const QJsonObject o = v.toObject();
            const QString kind = o["kind"].toString();
            if ((kind == "receipt" || kind == "invoice" || kind == "void") && o["card"].toInteger() > 0) ++n;
        }
        return n;
    }
};

TEST_P(FaultTable, EveryCallFaultedAndRetriedGivesAtMostOneReceipt) {
    const Kind& kind = std::get<0>(GetParam());
    const Fault& fault = std::get<1>(GetParam());

    // The calls a clean receipt of this kind makes.
    const qint64 clean = freshSale();
    ASSERT_EQ(press(kind), Result::Completed) << env.dialogs.texts().join(" | ").toStdString();
    ASSERT_EQ(env.header("SATAK", clean).toString(), "K");
    const std::vector<FaultCall> calls = callsOf(env.sim.journal());
    ASSERT_GE(calls.size(), 8u);

    int cases = 0, bookedAfterRetry = 0, closedAfterRetry = 0, stuck = 0;
    for (const FaultCall& call : calls) {
        {
            SCOPED_TRACE(std::string(kind.name) + " " + fault.name + " " + call.fn + " #" +
                         std::to_string(call.k));
            ++cases;
            const qint64 id = freshSale();
            fault.arm(env.sim, call.fn.c_str(), call.k);
            press(kind);
            press(kind); // the cashier tries again

            const int receipts = env.fiscalReceipts();
            ASSERT_LE(receipts, 1) << env.dialogs.texts().join(" | ").toStdString();
            EXPECT_LE(cardCharges(), 1);
            const bool closed = env.header("SATAK", id).toString() == "K";
            if (receipts == 1) ++bookedAfterRetry;
            if (closed) ++closedAfterRetry;
            if (closed) {
                EXPECT_EQ(receipts, 1) << "closed without a receipt";
            }
            // a booked receipt not yet closed must carry its mark or its number
            if (receipts == 1 && !closed) {
                const bool marked =
                    env.db.scalar("select count(*) from SFISISARET where SATID = :ID", {{"ID", id}})
                        .toInt() == 1;
                EXPECT_TRUE(marked || !env.header("SATFISNO", id).toString().isEmpty());
            }
            // always finishable, never with a second receipt
            for (int tries = 0; tries < 3 && env.header("SATAK", id).toString() != "K"; ++tries)
                press(kind);
            const bool finished = env.header("SATAK", id).toString() == "K";
            EXPECT_LE(cardCharges(), 1);
            if (!finished) ++stuck;
            EXPECT_TRUE(finished) << env.dialogs.texts().join(" | ").toStdString();
            ASSERT_EQ(env.fiscalReceipts(), 1);
            const QJsonObject r = env.fiscalPaper().first().toObject();
            EXPECT_EQ(env.header("SATFISNO", id).toString(), QString::number(r["receiptNo"].toInt()));
            EXPECT_EQ(r["total"].toInteger(), 5000);
            EXPECT_EQ(r["card"].toInteger(), kind.card);
            EXPECT_EQ(
                env.db.scalar("select count(*) from SFISISARET where SATID = :ID", {{"ID", id}}).toInt(), 0);
            EXPECT_EQ(env.stockRows(id), 2);
        }
    }
    std::printf("fault table %s %s: %d cases, %d with a receipt after the retry, %d closed after the retry, "
                "%d stuck, 0 double receipts\n",
                kind.name, fault.name, cases, bookedAfterRetry, closedAfterRetry, stuck);
    RecordProperty("cases", cases);
    RecordProperty("stuck", stuck);
}

INSTANTIATE_TEST_SUITE_P(KindsAndFaults, FaultTable,
                         ::testing::Combine(::testing::ValuesIn(kKinds), ::testing::ValuesIn(kFaults)),
                         [](const ::testing::TestParamInfo<std::tuple<Kind, Fault>>& i) {
                             return std::string(std::get<0>(i.param).name) + "_" + std::get<1>(i.param).name;
                         });

} // namespace
