// What the completion's fault tables share: a bench with two products (a sale
// of 30,00 + 20,00 on a fresh device for each row), the invoice dialog
// answered with a customer number and a cash part, and the device calls a
// clean document made, each to be faulted in turn.
//
//   class MyFaults : public CompletionFaults<std::tuple<Kind, Fault>> { ... };
//   const qint64 id = freshSale();
//   for (const FaultCall& call : callsOf(env.sim.journal(), "inposext_add_payment")) ...
#pragma once

#include "sales/sale_completion.h"
#include "sales/till_dialogs.h"
#include "tests/sales/completion_env.h"

#include <QDialog>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// A device call by its function and its number among that function's calls.
struct FaultCall {
    std::string fn;
    uint32_t k;
};

// The calls of a journal in their order, from the first call of `from` on
// (every call when from is null).
inline std::vector<FaultCall> callsOf(const QJsonArray& journal, const char* from = nullptr) {
    std::vector<FaultCall> calls;
    std::map<std::string, uint32_t> seen;
    bool taken = from == nullptr;
    for (const auto& v : journal) {
        const std::string fn = v.toObject()["fn"].toString().toStdString();
        const uint32_t k = ++seen[fn];
        if (!taken && fn == from) taken = true;
        if (taken) calls.push_back({fn, k});
    }
    return calls;
}

// The invoice dialog (TForm27) filled and confirmed: a customer's tax number
// and the cash part of the payment.
inline std::function<int(QDialog&)> invoiceDialog(double cash) {
    return [cash](QDialog& d) {
        auto* f = qobject_cast<TForm27*>(&d);
        if (!f) return int(QDialog::Rejected);
        f->Edit1->setText("12345678901");
        f->NumberBox1->setValue(cash);
        f->Button2->click();
        return d.result();
    };
}

template <class Param>
class CompletionFaults : public ::testing::TestWithParam<Param> {
protected:
    CompletionEnv env;
    std::unique_ptr<SaleCompletion> comp;
    qint64 uidA = 0, uidB = 0;

    void SetUp() override {
        uidA = env.addProduct({{"UBARKOD", "8690000000011"}, {"UAD", "ÇAY"}, {"USONSATFIY", 30}});
        uidB = env.addProduct({{"UBARKOD", "8690000000028"}, {"UAD", "ŞEKER"}, {"USONSATFIY", 20}});
        env.newSale();
    }

    // A fresh device and a new sale of 50,00 on it.
    qint64 freshSale() {
        env.sim.reset();
        env.connectDevice();
        env.till->yeniSatis();
        env.addLine(uidA);
        env.addLine(uidB);
        comp = std::make_unique<SaleCompletion>(env.till->link());
        return env.till->saleId();
    }
};
