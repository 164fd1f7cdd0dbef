// TInposGMP::PrintReceipt: registers one sale on the device as a fiscal
// receipt or invoice, with its checks and waits.
#include "fiscal/inpos_errors.h"
#include "fiscal/tinposgmp.h"
#include "platform/os/seams.h"
#include "shell/log/tlog.h"

#include <QLocale>

#include <cmath>
#include <cstring>

namespace {

QString num(double v) {
    static const QLocale tr = [] {
        QLocale l(QLocale::Turkish, QLocale::Turkey);
        l.setNumberOptions(QLocale::OmitGroupSeparator);
        return l;
    }();
    return tr.toString(v, 'g', 15);
}

bool isZero(double v) {
    return std::fabs(v) <= 1e-12;
}

bool sameValue(double a, double b) {
    return std::fabs(a - b) <= std::max(std::min(std::fabs(a), std::fabs(b)) * 1e-12, 1e-12);
}

QString quoted(const QString& s) {
    return QLatin1Char('"') + s + QLatin1Char('"');
}

QString maskedId(const QString& s) {
    if (s.size() <= 2) return QString(s.size(), QLatin1Char('*'));
    return QString(s.size() - 2, QLatin1Char('*')) + s.right(2);
}

QString stateText(int state) {
    switch (state) {
    case 0:
        return QStringLiteral("Initialization required");
    case 3:
        return QStringLiteral("Device error");
    case 4:
        return QStringLiteral("Cashier login required");
    case 5:
        return QStringLiteral("There is an active sale");
    case 6:
        return QStringLiteral("There is an active invoice sale");
    case 9:
        return QStringLiteral("Z report required");
    default:
        return QStringLiteral("Device state is not ready for receipt");
    }
}

// A device amount from a currency amount: × 100 (or other factor), nearest,
// ties to even. False for what no device field can hold (negative, not a number).
bool toDevice(double value, double factor, quint64& out) {
    const double v = std::nearbyint(value * factor);
    if (!std::isfinite(v) || v < 0 || v >= 1.8e19) return false;
    out = quint64(v);
    return true;
}

const QString kReceipt = QStringLiteral("TInposGMP.PrintReceipt(): ");

} // namespace

bool TInposGMP::CheckReceiptTotalAmountVsLineAmount(const TInposGMPReceipt& Receipt) {
    const QString p = QStringLiteral("TInposGMP.CheckReceiptTotalAmountVsLineAmount(): ");
    FLog->LogInfo(p + QStringLiteral("Receipt detail:"));
    FLog->LogInfo(p + QStringLiteral("Cash: ") + num(Receipt.Cash));
    FLog->LogInfo(p + QStringLiteral("Credit: ") + num(Receipt.Credit));
    FLog->LogInfo(p + QStringLiteral("Credit2: ") + num(Receipt.Credit2));
    FLog->LogInfo(p + QStringLiteral("Total lines: ") + QString::number(Receipt.Lines.size()));
    FLog->IncIndent();
    const double payments =
        RoundAmount(Receipt.Cash, 2) + RoundAmount(Receipt.Credit, 2) + RoundAmount(Receipt.Credit2, 2);
    double linesTotal = 0;
    for (qsizetype i = 0; i < Receipt.Lines.size(); ++i) {
        const TInposGMPReceiptLine& l = Receipt.Lines[i];
        FLog->LogInfo(
            p + QLatin1Char('[') + QString::number(i) + QStringLiteral("]: Name: ") + quoted(l.ProductName) +
            QStringLiteral(", PiecePrice: ") + num(l.PiecePrice) + QStringLiteral(", Multiplier: ") +
            num(l.Multiplier) + QStringLiteral(", DiscountRate: ") + num(l.DiscountRate) +
            QStringLiteral(", DiscountAmount: ") + num(l.DiscountAmount) + QStringLiteral(", SaleUnit: ") +
            QString::number(int(l.SaleUnit)) + QStringLiteral(", VATRatio: ") + num(l.VATRatio) +
            QStringLiteral(", VatName: ") + quoted(l.VatName));
        double net = RoundAmount(l.PiecePrice * l.Multiplier, 2);
        if (!isZero(l.DiscountAmount)) {
            net = net - RoundAmount(l.DiscountAmount, 2);
        } else if (!isZero(l.DiscountRate)) {
            net = net - RoundAmount(net * l.DiscountRate / 100.0, 2);
        }
        FLog->IncIndent();
        FLog->LogInfo(p + QStringLiteral("Calculated Line Net amount: ") + num(net));
        FLog->DecIndent();
        linesTotal += net;
    }
    FLog->ResetIndent();
    FLog->LogInfo(p + QStringLiteral("Calculated Receipt total Net amount: ") + num(linesTotal));
    if (Receipt.Lines.isEmpty() || sameValue(linesTotal, payments)) return true;
    FLastError = QStringLiteral("Rounded payment total <> rounded lines total.");
    FLog->LogError(p + FLastError);
    return false;
}

bool TInposGMP::CheckInvoiceDetails(const TInposGMPReceipt& Receipt) {
    if (Receipt.SaleType != TInposSaleType::SaleWithInvoiceType) return true;
    const char* op = "CheckInvoiceDetails";
    const TInposInvoice& inv = Receipt.InvoiceData;
    const bool personal = inv.CustomerType == TInposCustomerNoType::Id;
    logInfo(op, QStringLiteral("InvoiceType: ") + QString::number(int(inv.InvoiceType)));
    logInfo(op, QStringLiteral("CustomerType: ") + QString::number(int(inv.CustomerType)));
    logInfo(op, QStringLiteral("CustomerNo: ") + (personal ? maskedId(inv.CustomerNo) : inv.CustomerNo));
    logInfo(op, QStringLiteral("InvoiceNo: ") + inv.InvoiceNo);
    logInfo(op, QStringLiteral("DeliveryNote: ") +
                    (inv.DeliveryNote ? QStringLiteral("True") : QStringLiteral("False")));
    logInfo(op, QStringLiteral("SlipCount: ") + QString::number(inv.SlipCount));
    const QString customer = inv.CustomerNo.trimmed();
    QString error;
    if (customer.isEmpty())
        error = QStringLiteral("CustomerNo cannot be empty");
    else if (inv.InvoiceNo.trimmed().isEmpty())
        error = QStringLiteral("InvoiceNo cannot be empty");
    else if (inv.SlipCount == 0)
        error = QStringLiteral("SlipCount cannot be zero");
    else if (personal && customer.size() != 11)
        error = QStringLiteral("TC No length must be 11 characters");
    else if (!personal && customer.size() != 10)
        error = QStringLiteral("Tax No length must be 10 characters");
    if (error.isEmpty()) return true;
    FLastError = error;
    logError(op, FLastError);
    return false;
}

bool TInposGMP::ConvertReceipt(const TInposGMPReceipt& Receipt, TInposGMPReceiptInternal& Internal) {
    Internal.DipNot = Receipt.DipNot;
    Internal.Lines.clear();
    for (qsizetype i = 0; i < Receipt.Lines.size(); ++i) {
        const TInposGMPReceiptLine& l = Receipt.Lines[i];
        TInposGMPReceiptLineInternal x;
        x.ProductName = l.ProductName;
        quint64 multiplier = 0, rate = 0, vat = 0;
        const bool ok = toDevice(l.PiecePrice, 100, x.PiecePrice) &&
                        toDevice(RoundAmount(l.Multiplier, 3), 1000, multiplier) &&
                        multiplier <= 0xFFFFFFFFull && toDevice(l.DiscountRate, 100, rate) &&
                        toDevice(l.DiscountAmount, 100, x.DiscountAmount) && toDevice(l.VATRatio, 100, vat) &&
                        vat <= 0x7FFFFFFFull;
        if (!ok) {
            // a negative or absurd value would reach the device as a huge unsigned number
            FLastError = QStringLiteral("Invalid line amount. Item Index: ") + QString::number(i) +
                         QStringLiteral(", ItemName: ") + quoted(l.ProductName);
            FLog->LogError(kReceipt + FLastError);
            return false;
        }
        x.Multiplier = quint32(multiplier);
        x.DiscountRate = qint32(quint32(rate & 0xFFFFFFFFull)); // low 32 bits
        x.VATRatio = qint32(vat);
        x.SaleUnit = TInposUnit(uint8_t(l.SaleUnit));
        x.VatName = l.VatName;
        Internal.Lines.append(x);
    }
    return true;
}

bool TInposGMP::CheckReceiptVATandDepartments(TInposGMPReceiptInternal& Receipt) {
    const char* op = "CheckReceiptVATandDepartments";
    if (FDepartments.isEmpty()) {
        FLastError = QStringLiteral("There is no Department data (Length(FDepartments) = 0)");
        logError(op, FLastError);
        return false;
    }
    for (qsizetype i = 0; i < Receipt.Lines.size(); ++i) {
        TInposGMPReceiptLineInternal& line = Receipt.Lines[i];
        line.Section = 0;
        for (qsizetype d = 0; d < FDepartments.size() && d < 8; ++d) {
            const TInposGMPItem& dep = FDepartments[d];
            const bool byRatio = FVatRatioMatch && qint64(dep.Multiplier) == qint64(line.VATRatio) &&
                                 (!FVatNameMatch || line.VatName == dep.Name);
            const bool byName = FVatNameMatch && line.VatName == dep.Name;
            if (byRatio || byName) {
                line.Section = int(d + 1);
                break;
            }
        }
        if (line.Section == 0) {
            FLastError = QStringLiteral("No match found. Item Index: ") + QString::number(i) +
                         QStringLiteral(", ItemName: ") + quoted(line.ProductName) +
                         QStringLiteral(", VatRatio: ") + QString::number(line.VATRatio) +
                         QStringLiteral(", VatName: ") + quoted(line.VatName);
            logError(op, FLastError);
            return false;
        }
    }
    return true;
}

// Step 9 of the flow: the device must be in its main menu.
bool TInposGMP::CheckDeviceReady() {
    TInposEcrStateEnum state{};
    if (!EcrState(state)) {
        os::clock().sleepMs(200);
        if (!EcrState(state)) return false;
        if (state == TInposEcrStateEnum::InposEcrMainMenu) return true;
        if (state == TInposEcrStateEnum::InposEcrNotUsable) {
            FConnected = false;
            FLastError = QStringLiteral("Device not usable (not connected)");
        } else {
            FLastError = stateText(int(state));
        }
        FLog->LogError(kReceipt + FLastError);
        return false;
    }
    if (state == TInposEcrStateEnum::InposEcrMainMenu) return true;
    if (state == TInposEcrStateEnum::InposEcrNotUsable) {
        FConnected = false;
        FLastError = QStringLiteral("Not connected");
    } else {
        FLastError = stateText(int(state));
    }
    FLog->LogError(kReceipt + FLastError);
    return false;
}

bool TInposGMP::WaitForPrinterReady() {
    const char* op = "WaitForPrinterReady";
    TInposEcrStateEnum state{};
    if (!EcrState(state)) return false;
    if (state != TInposEcrStateEnum::InposEcrNotUsable) return true;
    logInfo(op,
            QStringLiteral(
                "Yazıcı kullanılamıyor (NotUsable). Kağıt bitmiş olabilir. Kağıt yüklenmesi bekleniyor..."));
    quint32 elapsed = 0, sinceLog = 0;
    while (elapsed < FPaperOutWaitTimeout) {
        os::clock().sleepMs(500);
        elapsed += 500;
        sinceLog += 500;
        if (!EcrState(state)) continue;
        if (state != TInposEcrStateEnum::InposEcrNotUsable) {
            logInfo(op, QStringLiteral("Yazıcı hazır. Durum: ") + QString::number(int(state)) +
                            QStringLiteral(" (") + QString::number(elapsed) + QStringLiteral("ms beklendi)"));
            return true;
        }
        if (sinceLog >= 5000) {
            logInfo(op, QStringLiteral("Kağıt bekleniyor... (") + QString::number(elapsed / 1000) +
                            QStringLiteral("sn / ") + QString::number(FPaperOutWaitTimeout / 1000) +
                            QStringLiteral("sn)"));
            sinceLog = 0;
        }
    }
    FLastError = QStringLiteral("Yazıcı kağıt bekleme zaman aşımı (") +
                 QString::number(FPaperOutWaitTimeout / 1000) + QStringLiteral("sn)");
    logError(op, FLastError);
    return false;
}

bool TInposGMP::WaitReceiptData(bool Extended, TInposGMPReceiptData& Data, quint64 CardAmount, bool Payment) {
    const char* op = "WaitReceiptData";
    {
        TInposEcrStateEnum s{};
        TInposGMPSaleTotals t;
        TInposGMPSaleReceipt r;
        EcrState(s);
        SaleState(s, t, r);
    }
    const auto fn = E().FInposEcrSaleState;
    if (entryMissing(reinterpret_cast<const void*>(fn), op, "inposext_ecr_sale_state")) return false;
    TInposSaleReceipt query;
    std::memset(&query, 0, sizeof query);
    query.ReceiptNo = quint32(Data.ReceiptNo);
    query.ZNo = quint32(Data.ZNo);
    quint32 elapsed = 0;
    while (elapsed < FReceiptGeneralTimeout) {
        os::clock().sleepMs(1000);
        elapsed += 1000;
        int32_t ecr = 0, sale = 0;
        const int32_t code = fn(FTimeout, &ecr, &sale);
        if (code != InposNoError) continue;
        bool read = false;
        switch (ecr) {
        case 2:
            if (!WaitForPrinterReady()) return false;
            continue;
        case 4:
            FLastError = QStringLiteral("Invalid Ecr State: InposEcrLogin ") + InposErrorName(code) +
                         InposErrorDetail(code);
            logError(op, FLastError);
            return false;
        case 1:
        case 7:
            read = true;
            break;
        case 5:
        case 6:
            read = Payment;
            break;
        default:
            break;
        }
        if (!read) continue;
        quint64 vat = 0, total = 0, cash = 0, card = 0;
        if (Extended) {
            TInposEcrSaleTotalsExt t;
            if (!ReceiptDataExt(query, t)) return false;
            vat = t.TotalVat;
            total = t.TotalAmount;
            cash = t.CashPaymentAmount;
            card = t.CreditCardPayment.TotalAmount;
        } else {
            TInposEcrSaleTotals t;
            if (!ReceiptData(query, t)) return false;
            vat = t.TotalVat;
            total = t.TotalAmount;
            cash = t.CashPaymentAmount;
            card = t.CreditCardPaymentAmount;
        }
        Data.VatAmount = double(vat) / 100.0;
        Data.TotalAmount = double(total) / 100.0;
        Data.TotalCash = double(cash) / 100.0;
        Data.TotalCredit = double(card) / 100.0;
        if (CardAmount > 0 && card < CardAmount) continue;
        return true;
    }
    FLastError = QStringLiteral("Receipt general timeout error");
    logError(op, FLastError);
    return false;
}

bool TInposGMP::PrintReceipt(const TInposGMPReceipt& Receipt, TInposGMPReceiptData& ReceiptData,
                             bool Extended) {
    FLog->LogInfo(kReceipt + QStringLiteral("Starting..."));
    bool result = false;
    bool started = false;
    [&] {
        if (!FConnected) {
            FLastError = QStringLiteral("Not connected");
            FLog->LogError(kReceipt + FLastError);
            return;
        }
        if (!CheckReceiptTotalAmountVsLineAmount(Receipt)) return;
        if (!CheckInvoiceDetails(Receipt)) return;

        TInposGMPReceiptInternal r;
        r.SaleType = Receipt.SaleType;
        if (!toDevice(Receipt.Cash, 100, r.Cash) || !toDevice(Receipt.Credit, 100, r.Credit) ||
            !toDevice(Receipt.Credit2, 100, r.Credit2)) {
            FLastError = QStringLiteral("Invalid payment amount");
            FLog->LogError(kReceipt + FLastError);
            return;
        }
        FLog->LogInfo(kReceipt + QStringLiteral("Calculated Cash: ") + QString::number(r.Cash) +
                      QStringLiteral(", Calculated Credit: ") + QString::number(r.Credit) +
                      QStringLiteral(", Calculated Credit2: ") + QString::number(r.Credit2));
        const bool invoice = r.SaleType == TInposSaleType::SaleWithInvoiceType;
        const quint64 total = r.Cash + r.Credit + r.Credit2;
        if (!invoice && total > FMaxReceiptAmount) {
            FLastError = QStringLiteral("Total amount (") + QString::number(total) +
                         QStringLiteral(") is higher than SaleLimit (") + QString::number(FMaxReceiptAmount) +
                         QLatin1Char(')');
            FLog->LogError(kReceipt + FLastError);
            return;
        }
        if (!ConvertReceipt(Receipt, r)) return;
        if (!CheckReceiptVATandDepartments(r)) return;
        if (!CheckDeviceReady()) return;
        if (!SetCashierName(r.DipNot)) return;

        if (invoice) {
            FLog->LogInfo(kReceipt + QStringLiteral("Running StartSaleWithInvoice..."));
            if (!StartSaleWithInvoice()) return;
        } else if (r.SaleType == TInposSaleType::SaleWithReceiptType) {
            FLog->LogInfo(kReceipt + QStringLiteral("Running StartSale..."));
            if (!StartSale()) return;
        }
        started = true;

        // the new receipt's number
        const qint64 since = os::clock().monotonicMs();
        while (os::clock().monotonicMs() - since < 2000) {
            TInposEcrStateEnum s{};
            TInposGMPSaleTotals t;
            TInposGMPSaleReceipt sr;
            if (SaleState(s, t, sr) && sr.ReceiptNo > 0) {
                ReceiptData.Eku = int32_t(sr.EruNo);
                ReceiptData.ZNo = int32_t(sr.ZNo);
                ReceiptData.ReceiptNo = int32_t(sr.ReceiptNo);
                ReceiptData.DateTime = sr.DateTime;
                break;
            }
            os::clock().sleepMs(100);
        }
        if (ReceiptData.ReceiptNo == 0) {
            FLastError = QStringLiteral("Cannot read receipt data. SaleState error");
            FLog->LogError(kReceipt + FLastError);
            return;
        }

        FLog->LogInfo(kReceipt + QStringLiteral("Adding items..."));
        for (const TInposGMPReceiptLineInternal& line : r.Lines)
            if (!AddSaleItem(line)) return;

        using P = TInposGMPPaymentType;
        const QString waitingPayment =
            QStringLiteral("Invoice and cash payment. Waiting for actual payment...");
        const QString waitingCard =
            QStringLiteral("Invoice and credit card payment. Waiting for actual payment...");
        if (r.Cash > 0) {
            FLog->LogInfo(kReceipt + QStringLiteral("Processing Cash..."));
            if (invoice) {
                if (!AddPayment(P::CashPayment, r.Cash)) return;
                FLog->LogInfo(kReceipt + waitingPayment);
                if (!WaitReceiptData(Extended, ReceiptData, r.Credit, true)) return;
            } else if (r.Credit > 0) {
                if (!AddPayment(P::CashPayment, r.Cash)) return;
            } else {
                SetSaleType(r.SaleType);
                if (!EndSale(P::CashPayment)) return;
            }
        }
        if (r.Credit > 0) {
            FLog->LogInfo(kReceipt + QStringLiteral("Processing Credit..."));
            if (invoice) {
                if (!AddPayment(P::CreditCardPayment, r.Credit)) return;
                FLog->LogInfo(kReceipt + waitingCard);
                if (!WaitReceiptData(Extended, ReceiptData, r.Credit, true)) return;
            } else if (r.Cash > 0 || r.Credit2 > 0) {
                if (!AddPayment(P::CreditCardPayment, r.Credit)) return;
            } else {
                SetSaleType(r.SaleType);
                if (!EndSale(P::CreditCardPayment)) return;
            }
        }
        if (r.Credit2 > 0) {
            FLog->LogInfo(kReceipt +
                          QStringLiteral("Double credit card payment. Waiting for receipt data..."));
            if (WaitReceiptData(Extended, ReceiptData, r.Credit, true)) {
                FLog->LogInfo(kReceipt + QStringLiteral("Processing Credit2..."));
                if (invoice) {
                    if (!AddPayment(P::CreditCardPayment, r.Credit2)) return;
                    FLog->LogInfo(kReceipt + waitingCard);
                    if (!WaitReceiptData(Extended, ReceiptData, r.Credit, true)) return;
                } else if (r.Cash > 0) {
                    if (!AddPayment(P::CreditCardPayment, r.Credit2)) return;
                } else {
                    SetSaleType(r.SaleType);
                    if (!EndSale(P::CreditCardPayment)) return;
                }
            }
        }
        if (invoice) {
            if (!EndSaleWithInvoice(Receipt)) return;
            const quint32 pause = (r.Credit > 0 || r.Credit2 > 0) ? FInvoiceAfterPaymentWaitTime
                                                                  : FInvoiceAfterPaymentWaitTime / 3 * 2;
            os::clock().sleepMs(int(pause));
        } else if (r.SaleType != TInposSaleType::SaleWithReceiptType) {
            result = true;
            return;
        }
        FLog->LogInfo(kReceipt + QStringLiteral("Waiting receipt data..."));
        if (!WaitForPrinterReady()) return;
        result = WaitReceiptData(Extended, ReceiptData, 0, false);
    }();
    if (!result && started) CancelSale();
    FLog->LogInfo(kReceipt + QStringLiteral("Finished."));
    return result;
}
