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

QString quoted(const QString& s) {
    return QLatin1Char('"') + s + QLatin1Char('"');
}

// A customer number as the log may show it: all but its last two characters
// hidden.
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

// One line in the units the device receives. False when a value cannot be
// sent (negative, not a number, beyond its field).
bool toDeviceLine(const TInposGMPReceiptLine& l, TInposGMPReceiptLineInternal& x) {
    quint64 multiplier = 0, rate = 0, vat = 0;
    const bool ok = toDevice(l.PiecePrice, 100, x.PiecePrice) &&
                    toDevice(TInposGMP::RoundAmount(l.Multiplier, 3), 1000, multiplier) &&
                    multiplier <= 0xFFFFFFFFull && toDevice(l.DiscountRate, 100, rate) &&
                    toDevice(l.DiscountAmount, 100, x.DiscountAmount) && toDevice(l.VATRatio, 100, vat) &&
                    vat <= 0x7FFFFFFFull;
    if (!ok) return false;
    x.ProductName = l.ProductName;
    x.Multiplier = quint32(multiplier);
    x.DiscountRate = qint32(quint32(rate & 0xFFFFFFFFull)); // low 32 bits
    x.VATRatio = qint32(vat);
    x.SaleUnit = TInposUnit(uint8_t(l.SaleUnit));
    x.VatName = l.VatName;
    return true;
}

// The net the device books for a line, in hundredths: unit price × quantity
// in thousandths, rounded half up to hundredths, less the discount amount or
// else the rate (gross × rate / 10000, half up).
quint64 deviceLineNet(const TInposGMPReceiptLineInternal& x) {
    using u128 = unsigned __int128;
    const u128 gross = (u128(x.PiecePrice) * x.Multiplier + 500) / 1000;
    u128 discount = 0;
    if (x.DiscountAmount != 0)
        discount = x.DiscountAmount;
    else if (x.DiscountRate != 0)
        discount = (gross * quint32(x.DiscountRate) + 5000) / 10000;
    return discount >= gross ? 0 : quint64(gross - discount);
}

QString hundredths(quint64 v) {
    return QString::number(v);
}

const QString kReceipt = QStringLiteral("TInposGMP.PrintReceipt(): ");

} // namespace

// The payments must add up to what the device will book for the lines. Both
// sides are compared in the hundredths the device really receives, so a price
// or rate with more decimals than the device takes cannot slip through.
bool TInposGMP::CheckReceiptTotalAmountVsLineAmount(const TInposGMPReceipt& Receipt) {
    const QString p = QStringLiteral("TInposGMP.CheckReceiptTotalAmountVsLineAmount(): ");
    FLog->LogInfo(p + QStringLiteral("Receipt detail:"));
    FLog->LogInfo(p + QStringLiteral("Cash: ") + num(Receipt.Cash));
    FLog->LogInfo(p + QStringLiteral("Credit: ") + num(Receipt.Credit));
    FLog->LogInfo(p + QStringLiteral("Credit2: ") + num(Receipt.Credit2));
    FLog->LogInfo(p + QStringLiteral("Total lines: ") + QString::number(Receipt.Lines.size()));
    FLog->IncIndent();
    quint64 cash = 0, credit = 0, credit2 = 0;
    if (!toDevice(Receipt.Cash, 100, cash) || !toDevice(Receipt.Credit, 100, credit) ||
        !toDevice(Receipt.Credit2, 100, credit2)) {
        FLog->ResetIndent();
        FLastError = QStringLiteral("Invalid payment amount");
        FLog->LogError(p + FLastError);
        return false;
    }
    const quint64 payments = cash + credit + credit2;
    quint64 linesTotal = 0;
    for (qsizetype i = 0; i < Receipt.Lines.size(); ++i) {
        const TInposGMPReceiptLine& l = Receipt.Lines[i];
        FLog->LogInfo(
            p + QLatin1Char('[') + QString::number(i) + QStringLiteral("]: Name: ") + quoted(l.ProductName) +
            QStringLiteral(", PiecePrice: ") + num(l.PiecePrice) + QStringLiteral(", Multiplier: ") +
            num(l.Multiplier) + QStringLiteral(", DiscountRate: ") + num(l.DiscountRate) +
            QStringLiteral(", DiscountAmount: ") + num(l.DiscountAmount) + QStringLiteral(", SaleUnit: ") +
            QString::number(int(l.SaleUnit)) + QStringLiteral(", VATRatio: ") + num(l.VATRatio) +
            QStringLiteral(", VatName: ") + quoted(l.VatName));
        TInposGMPReceiptLineInternal x;
        if (!toDeviceLine(l, x)) {
            // a negative or absurd value would reach the device as a huge unsigned number
            FLog->ResetIndent();
            FLastError = QStringLiteral("Invalid line amount. Item Index: ") + QString::number(i) +
                         QStringLiteral(", ItemName: ") + quoted(l.ProductName);
            FLog->LogError(p + FLastError);
            return false;
        }
        const quint64 net = deviceLineNet(x);
        FLog->IncIndent();
        FLog->LogInfo(p + QStringLiteral("Calculated Line Net amount: ") + num(double(net) / 100.0));
        FLog->DecIndent();
        linesTotal += net;
    }
    FLog->ResetIndent();
    FLog->LogInfo(p + QStringLiteral("Calculated Receipt total Net amount: ") +
                  num(double(linesTotal) / 100.0));
    if (Receipt.Lines.isEmpty() || linesTotal == payments) return true;
    FLastError = QStringLiteral("Rounded payment total <> rounded lines total.");
    FLog->LogError(p + FLastError + QStringLiteral(" (lines ") + hundredths(linesTotal) +
                   QStringLiteral(", payments ") + hundredths(payments) + QStringLiteral(" hundredths)"));
    return false;
}

bool TInposGMP::CheckInvoiceDetails(const TInposGMPReceipt& Receipt) {
    if (Receipt.SaleType != TInposSaleType::SaleWithInvoiceType) return true;
    const char* op = "CheckInvoiceDetails";
    const TInposInvoice& inv = Receipt.InvoiceData;
    const bool personal = inv.CustomerType == TInposCustomerNoType::Id;
    logInfo(op, QStringLiteral("InvoiceType: ") + QString::number(int(inv.InvoiceType)));
    logInfo(op, QStringLiteral("CustomerType: ") + QString::number(int(inv.CustomerType)));
    // A personal identity number never reaches the log in full; so neither does
    // a number given as a tax number that is not one (most likely a mistyped
    // identity number).
    const QString customer = inv.CustomerNo.trimmed();
    const bool taxNumber = !personal && customer.size() == 10;
    logInfo(op, QStringLiteral("CustomerNo: ") + (taxNumber ? customer : maskedId(customer)));
    logInfo(op, QStringLiteral("InvoiceNo: ") + inv.InvoiceNo);
    logInfo(op, QStringLiteral("DeliveryNote: ") +
                    (inv.DeliveryNote ? QStringLiteral("True") : QStringLiteral("False")));
    logInfo(op, QStringLiteral("SlipCount: ") + QString::number(inv.SlipCount));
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
        TInposGMPReceiptLineInternal x;
        if (!toDeviceLine(Receipt.Lines[i], x)) {
            FLastError = QStringLiteral("Invalid line amount. Item Index: ") + QString::number(i) +
                         QStringLiteral(", ItemName: ") + quoted(Receipt.Lines[i].ProductName);
            FLog->LogError(kReceipt + FLastError);
            return false;
        }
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

bool TInposGMP::ReadReceiptTotals(bool Extended, const TInposSaleReceipt& Query,
                                  TInposGMPSaleTotals& Totals) {
    if (Extended) {
        TInposEcrSaleTotalsExt t;
        if (!ReceiptDataExt(Query, t)) return false;
        Totals.TotalAmount = t.TotalAmount;
        Totals.TotalVat = t.TotalVat;
        Totals.AmountToPay = t.AmountToPay;
        Totals.CashPaymentAmount = t.CashPaymentAmount;
        Totals.CreditCardPaymentAmount = t.CreditCardPayment.TotalAmount;
        Totals.ItemCount = t.ItemCount;
        return true;
    }
    TInposEcrSaleTotals t;
    if (!ReceiptData(Query, t)) return false;
    Totals.TotalAmount = t.TotalAmount;
    Totals.TotalVat = t.TotalVat;
    Totals.AmountToPay = t.AmountToPay;
    Totals.CashPaymentAmount = t.CashPaymentAmount;
    Totals.CreditCardPaymentAmount = t.CreditCardPaymentAmount;
    Totals.ItemCount = t.ItemCount;
    return true;
}

namespace {

TInposSaleReceipt queryOf(const TInposGMPReceiptData& Data) {
    TInposSaleReceipt query;
    std::memset(&query, 0, sizeof query);
    query.ReceiptNo = quint32(Data.ReceiptNo);
    query.ZNo = quint32(Data.ZNo);
    return query;
}

void storeAmounts(TInposGMPReceiptData& Data, const TInposGMPSaleTotals& t) {
    Data.VatAmount = double(t.TotalVat) / 100.0;
    Data.TotalAmount = double(t.TotalAmount) / 100.0;
    Data.TotalCash = double(t.CashPaymentAmount) / 100.0;
    Data.TotalCredit = double(t.CreditCardPaymentAmount) / 100.0;
}

// The receipt is closed with exactly what was sent: a voided or abandoned
// receipt, or one that booked other amounts, is not the sale.
bool bookedAsSent(const TInposGMPSaleTotals& t, const TInposGMPReceiptInternal& sent) {
    return t.AmountToPay == 0 && t.TotalAmount == sent.Cash + sent.Credit + sent.Credit2 &&
           t.CashPaymentAmount == sent.Cash && t.CreditCardPaymentAmount == sent.Credit + sent.Credit2;
}

QString mismatchText(const TInposGMPSaleTotals& t, const TInposGMPReceiptInternal& sent) {
    return QStringLiteral("Receipt data does not match the sale. Device total: ") +
           hundredths(t.TotalAmount) + QStringLiteral(", cash: ") + hundredths(t.CashPaymentAmount) +
           QStringLiteral(", credit: ") + hundredths(t.CreditCardPaymentAmount) +
           QStringLiteral(", to pay: ") + hundredths(t.AmountToPay) + QStringLiteral("; sent total: ") +
           hundredths(sent.Cash + sent.Credit + sent.Credit2) + QStringLiteral(", cash: ") +
           hundredths(sent.Cash) + QStringLiteral(", credit: ") + hundredths(sent.Credit + sent.Credit2);
}

} // namespace

bool TInposGMP::WaitReceiptData(bool Extended, TInposGMPReceiptData& Data, quint64 CardAmount, bool Payment,
                                quint64 CashAmount, const TInposGMPReceiptInternal* Sent) {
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
    const TInposSaleReceipt query = queryOf(Data);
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
        TInposGMPSaleTotals t;
        if (!ReadReceiptTotals(Extended, query, t)) return false;
        if (Sent) {
            // The device is back in its menu: the receipt is closed, and it must
            // be closed with what was sent.
            if (!bookedAsSent(t, *Sent)) {
                FLastError = mismatchText(t, *Sent);
                logError(op, FLastError);
                return false;
            }
            storeAmounts(Data, t);
            return true;
        }
        storeAmounts(Data, t);
        if (CardAmount > 0 && t.CreditCardPaymentAmount < CardAmount) continue;
        if (CashAmount > 0 && t.CashPaymentAmount < CashAmount) continue;
        return true;
    }
    FLastError = QStringLiteral("Receipt general timeout error");
    logError(op, FLastError);
    return false;
}

// The end of the sale has reached the device, but the wait for its receipt
// data failed: the device may well have booked the receipt. Cancelling now
// could void a receipt the customer has paid, and leaving it to the caller as
// "not printed" would have the sale sent again as a second receipt. So the
// receipt is looked up by its number once more:
//   - found, closed with the amounts sent: it is booked (true);
//   - found with other amounts or still unpaid: not booked, cancel it;
//   - not readable: booked-but-unread, not cancelled (Outcome says so).
bool TInposGMP::SettleEndedSale(bool Extended, TInposGMPReceiptData& Data,
                                const TInposGMPReceiptInternal& Sent, bool& CancelNeeded) {
    const char* op = "SettleEndedSale";
    const QString reason = FLastError;
    CancelNeeded = false;
    logInfo(op, QStringLiteral("End of sale was sent; reading receipt ") + QString::number(Data.ReceiptNo) +
                    QStringLiteral(" (Z ") + QString::number(Data.ZNo) + QStringLiteral(") again after: ") +
                    reason);
    os::clock().sleepMs(1000);
    TInposGMPSaleTotals t;
    if (!ReadReceiptTotals(Extended, queryOf(Data), t)) {
        Data.Outcome = TInposReceiptOutcome::BookedUnread;
        FLastError = reason + QStringLiteral(" (receipt ") + QString::number(Data.ReceiptNo) +
                     QStringLiteral(" may be booked, its data could not be read: ") + FLastError +
                     QLatin1Char(')');
        logError(op, FLastError);
        return false;
    }
    if (bookedAsSent(t, Sent)) {
        storeAmounts(Data, t);
        FLog->LogWarning(QStringLiteral("TInposGMP.SettleEndedSale(): Receipt ") +
                         QString::number(Data.ReceiptNo) +
                         QStringLiteral(" is booked with the amounts sent"));
        return true;
    }
    FLastError = reason;
    logError(op, mismatchText(t, Sent));
    CancelNeeded = true;
    return false;
}

// A started sale that failed is cancelled on the device. When the cancel
// fails too, both reasons stay in LastError.
void TInposGMP::CancelStartedSale() {
    const QString reason = FLastError;
    if (CancelSale()) {
        FLastError = reason;
        return;
    }
    FLastError = reason + QStringLiteral("; CancelSale failed: ") + FLastError;
    FLog->LogError(kReceipt + FLastError);
}

bool TInposGMP::PrintReceipt(const TInposGMPReceipt& Receipt, TInposGMPReceiptData& ReceiptData,
                             bool Extended) {
    FLog->LogInfo(kReceipt + QStringLiteral("Starting..."));
    ReceiptData.Outcome = TInposReceiptOutcome::NotBooked;
    bool result = false;
    bool started = false;
    bool endSent = false; // every payment (receipt) or the invoice's end reached the device
    TInposGMPReceiptInternal r;
    [&] {
        if (!FConnected) {
            FLastError = QStringLiteral("Not connected");
            FLog->LogError(kReceipt + FLastError);
            return;
        }
        if (!CheckReceiptTotalAmountVsLineAmount(Receipt)) return;
        if (!CheckInvoiceDetails(Receipt)) return;

        r.SaleType = Receipt.SaleType;
        if (!toDevice(Receipt.Cash, 100, r.Cash) || !toDevice(Receipt.Credit, 100, r.Credit) ||
            !toDevice(Receipt.Credit2, 100, r.Credit2)) {
            FLastError = QStringLiteral("Invalid payment amount");
            FLog->LogError(kReceipt + FLastError);
            return;
        }
        FLog->LogInfo(kReceipt + QStringLiteral("Calculated Cash: ") + hundredths(r.Cash) +
                      QStringLiteral(", Calculated Credit: ") + hundredths(r.Credit) +
                      QStringLiteral(", Calculated Credit2: ") + hundredths(r.Credit2));
        const bool invoice = r.SaleType == TInposSaleType::SaleWithInvoiceType;
        const quint64 total = r.Cash + r.Credit + r.Credit2;
        if (!invoice && total > FMaxReceiptAmount) {
            FLastError = QStringLiteral("Total amount (") + hundredths(total) +
                         QStringLiteral(") is higher than SaleLimit (") + hundredths(FMaxReceiptAmount) +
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

        // The new receipt's number. A number the caller left in the record is
        // not this receipt's.
        bool numbered = false;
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
                numbered = true;
                break;
            }
            os::clock().sleepMs(100);
        }
        if (!numbered) {
            FLastError = QStringLiteral("Cannot read receipt data. SaleState error");
            FLog->LogError(kReceipt + FLastError);
            return;
        }

        FLog->LogInfo(kReceipt + QStringLiteral("Adding items..."));
        for (const TInposGMPReceiptLineInternal& line : r.Lines)
            if (!AddSaleItem(line)) return;

        using P = TInposGMPPaymentType;
        const QString waitingCash = QStringLiteral("Invoice and cash payment. Waiting for actual payment...");
        const QString waitingCard =
            QStringLiteral("Invoice and credit card payment. Waiting for actual payment...");
        if (r.Cash > 0) {
            FLog->LogInfo(kReceipt + QStringLiteral("Processing Cash..."));
            if (invoice) {
                if (!AddPayment(P::CashPayment, r.Cash)) return;
                FLog->LogInfo(kReceipt + waitingCash);
                // the card part is added after this wait: wait for the cash alone
                if (!WaitReceiptData(Extended, ReceiptData, 0, true, r.Cash)) return;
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
            // Without the first card booked the second cannot be added and the
            // sale can never be completed: stop here rather than wait again.
            if (!WaitReceiptData(Extended, ReceiptData, r.Credit, true)) return;
            FLog->LogInfo(kReceipt + QStringLiteral("Processing Credit2..."));
            if (invoice) {
                if (!AddPayment(P::CreditCardPayment, r.Credit2)) return;
                FLog->LogInfo(kReceipt + waitingCard);
                if (!WaitReceiptData(Extended, ReceiptData, r.Credit + r.Credit2, true)) return;
            } else if (r.Cash > 0) {
                if (!AddPayment(P::CreditCardPayment, r.Credit2)) return;
            } else {
                SetSaleType(r.SaleType);
                if (!EndSale(P::CreditCardPayment)) return;
            }
        }
        if (invoice) {
            if (!EndSaleWithInvoice(Receipt)) return;
            endSent = true;
            const quint32 pause = (r.Credit > 0 || r.Credit2 > 0) ? FInvoiceAfterPaymentWaitTime
                                                                  : FInvoiceAfterPaymentWaitTime / 3 * 2;
            os::clock().sleepMs(int(pause));
        } else if (r.SaleType != TInposSaleType::SaleWithReceiptType) {
            result = true;
            return;
        } else {
            endSent = true; // the last payment completes the receipt on the device
        }
        FLog->LogInfo(kReceipt + QStringLiteral("Waiting receipt data..."));
        if (!WaitForPrinterReady()) return;
        result = WaitReceiptData(Extended, ReceiptData, 0, false, 0, &r);
    }();
    if (!result && started) {
        bool cancel = true;
        if (endSent) result = SettleEndedSale(Extended, ReceiptData, r, cancel);
        if (cancel) CancelStartedSale();
    }
    if (result) ReceiptData.Outcome = TInposReceiptOutcome::Booked;
    FLog->LogInfo(kReceipt + QStringLiteral("Finished."));
    return result;
}
