// An invoice at the till ("Fatura": by card, in cash, card and cash) whose
// payments the device booked is ended, never voided, whatever kept its end
// from being answered, and whoever comes back to it: the same key pressed
// again, or the till started again (a new device component, the till's
// invoice fields gone: only the durable mark knows them). For every call of a
// clean invoice from its first payment on, the link goes down for ten minutes
// (the call sent or not) or its answer is lost while the device refuses a few
// cancels; for every call from the start, the paper runs out for 200 or 400
// seconds. After each touch of the sale:
//  - no void on which a card was charged or that was paid in full,
//  - no second card charge,
//  - no sale closed without the device's ended invoice of its number,
// and in the end the sale is closed once with exactly one invoice.
#include "tests/sales/completion_faults.h"

#include "fiscal/inpos_records.h"

#include <QJsonObject>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using Result = SaleCompletion::Result;

struct Kind {
    const char* name;
    double cash; // the cash part typed into the invoice dialog
    qint64 card; // hundredths charged to the card
};

void PrintTo(const Kind& k, std::ostream* os) { *os << k.name; }

const Kind kKinds[] = {{"card", 0, 5000}, {"cash", 50, 0}, {"card_and_cash", 20, 3000}};

struct Fault {
    const char* name;
    bool fromStart; // every call of the invoice, else from its first payment on
    void (*arm)(SimLib&, const char* fn, uint32_t k);
};

void PrintTo(const Fault& f, std::ostream* os) { *os << f.name; }

constexpr uint32_t kLong = 600000; // ten minutes: longer than any wait of the till

const Fault kFaults[] = {
    {"linkdown_long", false, [](SimLib& s, const char* fn, uint32_t k) { s.linkDownAt(fn, k, kLong, false); }},
    {"linkdown_long_answer_lost", false,
     [](SimLib& s, const char* fn, uint32_t k) { s.linkDownAt(fn, k, kLong, true); }},
    {"lost_answer_cancels_refused", false,
     [](SimLib& s, const char* fn, uint32_t k) {
         s.loseAnswer(fn, InposOperationTimeoutError, k, 1);
         s.failCall("inposext_cancel_sale", InposInvalidEcrStateError, 1, 3);
     }},
    {"paper_out_200s", true, [](SimLib& s, const char* fn, uint32_t k) { s.paperOutAt(fn, k, 200000); }},
    {"paper_out_400s", true, [](SimLib& s, const char* fn, uint32_t k) { s.paperOutAt(fn, k, 400000); }},
};

enum class Back { Retry, Restart };

class InvoiceFaults : public CompletionFaults<std::tuple<Kind, Fault>> {
protected:
    int doubleCharges = 0, voidedPaid = 0, closedWithoutInvoice = 0;

    Result press(const Kind& kind) {
        env.dropModals();
        env.onNextModal(invoiceDialog(kind.cash));
        const Result r = comp->fatura();
        env.dropModals();
        return r;
    }

    // The program started again: a new device component (the cashier
    // presses "InPOS Bağlan" until the device answers), the till's invoice
    // fields empty, and the till's start settling what was left.
    void restart(qint64 id) {
        env.till->invoice = InvoiceFields{};
        env.till->FInposGMP = nullptr;
        env.device = std::make_unique<TInposGMP>();
        env.device->setLogDir(env.folder() + "/log");
        env.device->setDLL("inposext.dll");
        env.device->setInvoiceAfterPaymentWaitTime(5000);
        bool up = false;
        for (int tries = 0; tries < 12 && !up; ++tries) {
            up = env.device->Initialize(1, kSimSerial, kSimIp, kSimPort);
            if (!up) env.clock.sleepMs(60000);
        }
        ASSERT_TRUE(up) << env.device->LastError().toStdString();
        env.till->FInposGMP = env.device.get();
        env.till->FInposGmpActive = true;
        comp = std::make_unique<SaleCompletion>(env.till->link());
        comp->settleLeftSales();
        // the till goes on with the sale it was left on
        if (env.till->saleId() != id) env.till->link().loadSale(id);
    }

    // The invariants, after every touch of the sale.
    void check(qint64 id, const Kind& kind, const char* when) {
        SCOPED_TRACE(when);
        int charged = 0;
        for (const auto& v : env.sim.journal()) {
            const QJsonObject e = v.toObject();
            if (e["fn"].toString() != "inposext_add_payment" ||
                e["args"].toObject()["PaymentType"].toInt() != 0)
                continue;
            const int performed = e.contains("performed") ? e["performed"].toInt() : e["rc"].toInt();
            if (performed == 0) ++charged;
        }
        if (charged > 1) ++doubleCharges;
        EXPECT_LE(charged, 1) << "the card was charged twice";
        for (const auto& v : env.sim.paper()) {
            const QJsonObject o = v.toObject();
            if (o["kind"].toString() != "void") continue;
            const qint64 total = o["total"].toInteger();
            const bool paid = total > 0 && o["cash"].toInteger() + o["card"].toInteger() >= total;
            if (paid || o["card"].toInteger() > 0) ++voidedPaid;
            EXPECT_FALSE(paid) << "a paid invoice was voided";
            EXPECT_EQ(o["card"].toInteger(), 0) << "a void of a charged card";
        }
        if (env.header("SATAK", id).toString() == "K") {
            const QJsonArray docs = env.fiscalPaper();
            const bool ended = docs.size() == 1 && docs.first().toObject()["kind"].toString() == "invoice" &&
                               env.header("SATFISNO", id).toString() ==
                                   QString::number(docs.first().toObject()["receiptNo"].toInt());
            if (!ended) ++closedWithoutInvoice;
            EXPECT_TRUE(ended) << "closed without the device's ended invoice";
            if (ended) {
                EXPECT_EQ(docs.first().toObject()["card"].toInteger(), kind.card);
            }
        }
    }
};

TEST_P(InvoiceFaults, APaidInvoiceIsEndedOnceAndNeverVoided) {
    const Kind& kind = std::get<0>(GetParam());
    const Fault& fault = std::get<1>(GetParam());

    // The calls a clean invoice of this kind makes.
    const qint64 clean = freshSale();
    ASSERT_EQ(press(kind), Result::Completed) << env.dialogs.texts().join(" | ").toStdString();
    ASSERT_EQ(env.header("SATAK", clean).toString(), "K");
    const std::vector<FaultCall> calls =
        callsOf(env.sim.journal(), fault.fromStart ? nullptr : "inposext_add_payment");
    ASSERT_GE(calls.size(), 4u);

    int rows = 0, firstCompleted = 0, settledLater = 0, waitingForPaper = 0;
    for (const Back back : {Back::Retry, Back::Restart}) {
        for (const FaultCall& call : calls) {
            const std::string row = std::string(back == Back::Retry ? "retry " : "restart ") + call.fn + " #" +
                                    std::to_string(call.k);
            SCOPED_TRACE(row);
            ++rows;
            const qint64 id = freshSale();
            fault.arm(env.sim, call.fn.c_str(), call.k);
            const qsizetype shown = env.dialogs.texts().size();
            if (press(kind) == Result::Completed) ++firstCompleted;
            check(id, kind, "first press");
            if (env.device->WaitsForPaper()) {
                // the cashier is told to put paper in; nothing is stored meanwhile
                ++waitingForPaper;
                const QString told = env.dialogs.texts().mid(shown).join('\n');
                EXPECT_TRUE(told.contains("Cihazın yazıcısında kağıt yok")) << told.toStdString();
                EXPECT_TRUE(env.header("SATFISNO", id).toString().isEmpty());
                EXPECT_EQ(env.header("SATAK", id).toString(), "A");
            }
            if (back == Back::Restart) {
                restart(id);
                check(id, kind, "restart");
            } else {
                press(kind);
                check(id, kind, "same key again");
            }
            // later: the link and the paper are back; the cashier presses the key until it is closed
            for (int tries = 0; tries < 3 && env.header("SATAK", id).toString() != "K"; ++tries) {
                ++settledLater;
                env.clock.sleepMs(int(kLong));
                // a device that said "not usable" before the start is connected
                // again as the cashier does it ("InPOS Bağlan")
                if (!env.device->Connected()) {
                    ASSERT_TRUE(env.device->Initialize(1, kSimSerial, kSimIp, kSimPort));
                }
                press(kind);
                check(id, kind, "later press");
            }
            EXPECT_EQ(env.header("SATAK", id).toString(), "K") << env.dialogs.texts().join(" | ").toStdString();
            ASSERT_EQ(env.fiscalReceipts(), 1);
            const QJsonObject r = env.fiscalPaper().first().toObject();
            EXPECT_EQ(r["kind"].toString(), "invoice");
            EXPECT_EQ(r["total"].toInteger(), 5000);
            EXPECT_EQ(r["card"].toInteger(), kind.card);
            EXPECT_EQ(r["customerNo"].toString(), "12345678901");
            EXPECT_EQ(env.header("SATFISNO", id).toString(), QString::number(r["receiptNo"].toInt()));
            EXPECT_EQ(
                env.db.scalar("select count(*) from SFISISARET where SATID = :ID", {{"ID", id}}).toInt(), 0);
            EXPECT_EQ(env.stockRows(id), 2);
            if (HasFatalFailure()) return;
        }
    }
    std::printf("invoice fault table %s %s: %d rows, %d completed at the first press, %d told to put paper "
                "in, %d later presses, %d double charges, %d voided paid invoices, %d closed without an ended "
                "invoice\n",
                kind.name, fault.name, rows, firstCompleted, waitingForPaper, settledLater, doubleCharges,
                voidedPaid, closedWithoutInvoice);
    RecordProperty("rows", rows);
}

INSTANTIATE_TEST_SUITE_P(KindsAndFaults, InvoiceFaults,
                         ::testing::Combine(::testing::ValuesIn(kKinds), ::testing::ValuesIn(kFaults)),
                         [](const ::testing::TestParamInfo<std::tuple<Kind, Fault>>& i) {
                             return std::string(std::get<0>(i.param).name) + "_" + std::get<1>(i.param).name;
                         });

} // namespace
