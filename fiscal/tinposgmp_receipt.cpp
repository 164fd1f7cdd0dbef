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
    if (ClearLeftoverSale(int(state))) return true;
    if (state == TInposEcrStateEnum::InposEcrNotUsable) {
        FConnected = false;
        FLastError = QStringLiteral("Not connected");
    } else if (FLastError.isEmpty() || !FLastError.startsWith(stateText(int(state)))) {
        FLastError = stateText(int(state));
    }
    FLog->LogError(kReceipt + FLastError);
    return false;
}

// A sale left open on the device (a start whose answer was lost, a cancel
// that failed, a program that died during a receipt) is not booked: it is
// cancelled, a card with the terminal waited for first, before a new receipt
// starts. True when the device is back in its main menu.
bool TInposGMP::ClearLeftoverSale(int state) {
    const bool saleOpen =
        state == 5 || state == 6 || state == 10 || state == 11 || state == 12 || state == 13 || state == 14;
    if (!saleOpen) return false;
    FLog->LogWarning(kReceipt + QStringLiteral("A sale is open on the device (state ") +
                     QString::number(state) + QStringLiteral("); it is settled before a new receipt"));
    TInposGMPReceiptData ignored;
    FLastError.clear();
    if (SettleReceipt(TInposSentReceipt{}, ignored) != TInposReceiptOutcome::NotBooked) {
        FLastError = stateText(state) + QStringLiteral(" and it could not be cancelled: ") + FLastError;
        return false;
    }
    TInposEcrStateEnum now{};
    if (EcrState(now) && now == TInposEcrStateEnum::InposEcrMainMenu) return true;
    FLastError = stateText(int(now));
    return false;
}

void TInposGMP::DeviceWait(int ms, const QString& what) {
    if (FOnWait) FOnWait(what);
    os::clock().sleepMs(ms, true);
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
        DeviceWait(500, QStringLiteral("Yazıcı kağıdı bekleniyor..."));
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
    int32_t lastEcr = -1;
    while (elapsed < FReceiptGeneralTimeout) {
        DeviceWait(1000, lastEcr == 12 || lastEcr == 11 ? QStringLiteral("Kart ödemesi bekleniyor...")
                                                        : QStringLiteral("Fiş bilgisi bekleniyor..."));
        elapsed += 1000;
        int32_t ecr = 0, sale = 0;
        const int32_t code = fn(FTimeout, &ecr, &sale);
        if (code != InposNoError) continue;
        lastEcr = ecr;
        bool read = false;
        switch (ecr) {
        case 13:
            // the terminal declined the card: nothing more will come
            FLastError = QStringLiteral("Card payment declined");
            logError(op, FLastError);
            return false;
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

bool TInposGMP::SentAmounts(const TInposGMPReceipt& Receipt, TInposSentReceipt& Sent) {
    quint64 cash = 0, credit = 0, credit2 = 0;
    if (!toDevice(Receipt.Cash, 100, cash) || !toDevice(Receipt.Credit, 100, credit) ||
        !toDevice(Receipt.Credit2, 100, credit2))
        return false;
    Sent.Cash = cash;
    Sent.Credit = credit + credit2;
    Sent.Total = cash + credit + credit2;
    return true;
}

// Never "not booked" on a guess: the device is asked until it says what
// became of the receipt, within ReceiptGeneralTimeout.
//   - a card with the terminal, or a device not usable for the moment: wait;
//   - a sale open on the device: it was never finished, so it is cancelled
//     (this receipt's or one of unknown number: NotBooked once the device
//     accepts the cancel; another's: cancelled, and this one looked for);
//   - no sale open and no number known: nothing of this sale was paid
//     (payments follow the number), NotBooked;
//   - no sale open: the receipt's data by its number: unpaid (voided or
//     abandoned) NotBooked, closed with the amounts sent Booked, closed with
//     other amounts BookedUnread (a person must look).
// Unanswered questions are asked again after a pause; five in a row, or the
// time bound, end it as BookedUnread.
TInposReceiptOutcome TInposGMP::SettleReceipt(const TInposSentReceipt& Sent, TInposGMPReceiptData& Data) {
    const char* op = "SettleReceipt";
    const QString reason = FLastError;
    FWaitsForPaper = false;
    logInfo(op, QStringLiteral("Receipt ") + QString::number(Sent.ReceiptNo) + QStringLiteral(" (Z ") +
                    QString::number(Sent.ZNo) + QStringLiteral("), sent total ") + hundredths(Sent.Total) +
                    QStringLiteral(", cash ") + hundredths(Sent.Cash) + QStringLiteral(", credit ") +
                    hundredths(Sent.Credit) + (Sent.Invoice ? QStringLiteral(", invoice") : QString()));
    const qint64 since = os::clock().monotonicMs();
    constexpr qint64 kTerminalWaitMs = 60000;
    qint64 terminalSince = -1;
    qint64 paperSince = -1;
    int unanswered = 0;
    bool endAccepted = false; // the device took the invoice's end: it prints and closes it
    QString why;
    const QString asking = QStringLiteral("Cihazdan fiş durumu soruluyor...");
    const QString paperText = QStringLiteral("Yazıcı kağıdı bekleniyor...");
    auto again = [&](const QString& text) {
        why = FLastError;
        if (++unanswered >= 5) return false;
        DeviceWait(1000, text);
        return true;
    };
    auto done = [&](TInposReceiptOutcome o, const QString& text) {
        FLastError = reason;
        logInfo(op, text);
        Data.Outcome = o;
        return o;
    };
    auto booked = [&](const TInposGMPSaleTotals& t, const char* how) {
        Data.ReceiptNo = int32_t(Sent.ReceiptNo);
        Data.ZNo = int32_t(Sent.ZNo);
        Data.Eku = int32_t(Sent.Eku);
        storeAmounts(Data, t);
        FLog->LogWarning(QStringLiteral("TInposGMP.SettleReceipt(): Receipt ") + QString::number(Sent.ReceiptNo) +
                         QLatin1String(how));
        FLastError = reason;
        Data.Outcome = TInposReceiptOutcome::Booked;
        return TInposReceiptOutcome::Booked;
    };
    // Paper out: a document paid in full is printed once paper is back (an
    // invoice still has to be ended then). Nothing is decided meanwhile, and
    // after PaperOutWaitTimeout the document is left unsettled, waiting.
    auto waitPaper = [&] {
        if (paperSince < 0) paperSince = os::clock().monotonicMs();
        if (os::clock().monotonicMs() - paperSince >= qint64(FPaperOutWaitTimeout)) {
            FWaitsForPaper = true;
            why = QStringLiteral("The printer is out of paper; the document waits for paper");
            return false;
        }
        unanswered = 0;
        DeviceWait(1000, paperText);
        return true;
    };
    for (;;) {
        if (os::clock().monotonicMs() - since >= qint64(FReceiptGeneralTimeout)) {
            why = QStringLiteral("Receipt general timeout error");
            break;
        }
        if (!FConnected && !FSerialNo.isEmpty()) Reconnect();
        TInposEcrStateEnum st{};
        TInposGMPSaleTotals t;
        TInposGMPSaleReceipt open;
        if (!SaleState(st, t, open)) {
            if (!again(asking)) break;
            continue;
        }
        const int state = int(st);
        const bool terminal = state == 10 || state == 11 || state == 12 || state == 14;
        if (!terminal) terminalSince = -1;
        if (terminal && terminalSince < 0) terminalSince = os::clock().monotonicMs();
        const bool terminalSilent = terminal && os::clock().monotonicMs() - terminalSince >= kTerminalWaitMs;
        const bool mine = Sent.ReceiptNo > 0 && open.ReceiptNo == Sent.ReceiptNo && open.ZNo == Sent.ZNo;
        if (state == 2) {
            if (!waitPaper()) break;
            continue;
        }
        paperSince = -1;
        if (terminal && !terminalSilent) {
            // the card terminal at work: the device decides later
            unanswered = 0;
            DeviceWait(1000, QStringLiteral("Kart ödemesi bekleniyor..."));
            continue;
        }
        // A terminal silent for a minute: the sale is cancelled if the device
        // lets it be (it then says the card was not taken).
        const bool saleOpen = state == 5 || state == 6 || state == 13 || terminalSilent || open.ReceiptNo > 0;
        if (saleOpen) {
            const bool ours = Sent.ReceiptNo == 0 || open.ReceiptNo == 0 ||
                              (open.ReceiptNo == Sent.ReceiptNo && open.ZNo == Sent.ZNo);
            const bool paidInFull =
                t.AmountToPay == 0 && t.TotalAmount > 0 && t.CashPaymentAmount + t.CreditCardPaymentAmount > 0;
            if (paidInFull || t.CreditCardPaymentAmount > 0) {
                // A card was charged or everything is paid: the document is
                // never voided from here.
                if (!paidInFull) {
                    why = QStringLiteral("A card payment is booked on the sale open on the device and the rest "
                                         "is not paid: it is neither ended nor cancelled");
                    break;
                }
                if (state == 5) {
                    // a receipt paid in full prints and closes by itself
                    unanswered = 0;
                    DeviceWait(1000, QStringLiteral("Fiş yazdırılıyor..."));
                    continue;
                }
                const bool invoiceOpen = state == 6 || (mine && Sent.Invoice);
                const bool asSent = t.TotalAmount == Sent.Total && t.CashPaymentAmount == Sent.Cash &&
                                    t.CreditCardPaymentAmount == Sent.Credit;
                if (!invoiceOpen || !mine || !asSent) {
                    why = QStringLiteral("A document paid in full is open on the device (receipt ") +
                          QString::number(open.ReceiptNo) +
                          QStringLiteral(") that is not this sale as sent: it is neither ended nor cancelled");
                    break;
                }
                if (!Sent.Invoice || Sent.InvoiceData.CustomerNo.trimmed().isEmpty()) {
                    why = QStringLiteral("The invoice is paid in full on the device but its invoice data are not "
                                         "known: it is neither ended nor cancelled");
                    break;
                }
                if (endAccepted) {
                    unanswered = 0;
                    DeviceWait(1000, QStringLiteral("Fatura yazdırılıyor..."));
                    continue;
                }
                logInfo(op, QStringLiteral("Invoice ") + QString::number(Sent.ReceiptNo) +
                                QStringLiteral(" is paid in full as sent: it is ended"));
                if (!EndSaleWithInvoice(Sent.InvoiceData)) {
                    if (FLastCode == InposNoPrinterPaperError) {
                        if (!waitPaper()) break;
                        continue;
                    }
                    if (!again(QStringLiteral("Fatura kapatılıyor..."))) break;
                    continue;
                }
                endAccepted = true;
                unanswered = 0;
                continue;
            }
            if (!CancelSale()) {
                if (!again(asking)) break;
                continue;
            }
            unanswered = 0;
            if (ours)
                return done(TInposReceiptOutcome::NotBooked,
                            QStringLiteral("The sale open on the device was cancelled: not booked"));
            logInfo(op, QStringLiteral("Another sale left open on the device (receipt ") +
                            QString::number(open.ReceiptNo) + QStringLiteral(") was cancelled"));
            continue;
        }
        if (Sent.ReceiptNo == 0)
            return done(TInposReceiptOutcome::NotBooked,
                        QStringLiteral("No sale open and no receipt number: not booked"));
        TInposSaleReceipt query;
        std::memset(&query, 0, sizeof query);
        query.ReceiptNo = Sent.ReceiptNo;
        query.ZNo = Sent.ZNo;
        TInposGMPSaleTotals closed;
        if (!ReadReceiptTotals(false, query, closed)) {
            if (!again(asking)) break;
            continue;
        }
        if (closed.AmountToPay > 0)
            return done(TInposReceiptOutcome::NotBooked,
                        QStringLiteral("Receipt ") + QString::number(Sent.ReceiptNo) +
                            QStringLiteral(" was never completed: not booked"));
        if (closed.TotalAmount == Sent.Total && closed.CashPaymentAmount == Sent.Cash &&
            closed.CreditCardPaymentAmount == Sent.Credit)
            return booked(closed, " is booked with the amounts sent");
        TInposGMPReceiptInternal sent;
        sent.Cash = Sent.Cash;
        sent.Credit = Sent.Credit;
        why = mismatchText(closed, sent);
        break;
    }
    FLastError = (reason.isEmpty() ? QString() : reason + QStringLiteral(" ")) + QStringLiteral("(receipt ") +
                 QString::number(Sent.ReceiptNo) +
                 QStringLiteral(": booked or unknown, the device did not settle it: ") + why +
                 QLatin1Char(')');
    logError(op, FLastError);
    Data.Outcome = TInposReceiptOutcome::BookedUnread;
    return TInposReceiptOutcome::BookedUnread;
}

namespace {
bool invoice0(const TInposGMPReceiptInternal& r) {
    return r.SaleType == TInposSaleType::SaleWithInvoiceType;
}
} // namespace

// The invoice is still open on the device with everything paid (its end was
// refused or not answered, a payment's answer was lost): it is ended again
// once the card terminal is done. True when the device has no such invoice
// open any more or accepted the end.
bool TInposGMP::FinishPaidInvoice(const TInposGMPReceipt& Receipt, const TInposGMPReceiptData& Data) {
    const qint64 since = os::clock().monotonicMs();
    for (int tries = 0; tries < 5 && os::clock().monotonicMs() - since < qint64(FReceiptGeneralTimeout);) {
        DeviceWait(1000, QStringLiteral("Fatura kapatılıyor..."));
        if (!FConnected && !FSerialNo.isEmpty()) Reconnect();
        TInposEcrStateEnum st{};
        TInposGMPSaleTotals t;
        TInposGMPSaleReceipt open;
        if (!SaleState(st, t, open)) {
            ++tries;
            continue;
        }
        const int state = int(st);
        if (state == 12 || state == 11 || state == 10) continue; // the terminal is at work
        if (state != 6 || open.ReceiptNo != quint32(Data.ReceiptNo)) return state == 7;
        if (t.AmountToPay > 0) return false; // not paid: nothing to end
        if (EndSaleWithInvoice(Receipt)) return true;
        ++tries;
    }
    return false;
}

bool TInposGMP::PrintReceipt(const TInposGMPReceipt& Receipt, TInposGMPReceiptData& ReceiptData,
                             bool Extended) {
    FLog->LogInfo(kReceipt + QStringLiteral("Starting..."));
    ReceiptData.Outcome = TInposReceiptOutcome::NotBooked;
    FWaitsForPaper = false;
    bool result = false;
    bool started = false; // the device was asked to start a sale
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

        // From here a failure is settled with the device: a start whose answer
        // is lost may have opened a sale there all the same.
        if (invoice) {
            FLog->LogInfo(kReceipt + QStringLiteral("Running StartSaleWithInvoice..."));
            started = true;
            if (!StartSaleWithInvoice()) return;
        } else if (r.SaleType == TInposSaleType::SaleWithReceiptType) {
            FLog->LogInfo(kReceipt + QStringLiteral("Running StartSale..."));
            started = true;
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
        if (FOnNumbered && !FOnNumbered(ReceiptData)) {
            FLastError = QStringLiteral("The receipt number could not be kept");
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
            if (!EndSaleWithInvoice(Receipt) && !FinishPaidInvoice(Receipt, ReceiptData)) return;
            const quint32 pause = (r.Credit > 0 || r.Credit2 > 0) ? FInvoiceAfterPaymentWaitTime
                                                                  : FInvoiceAfterPaymentWaitTime / 3 * 2;
            os::clock().sleepMs(int(pause));
        } else if (r.SaleType != TInposSaleType::SaleWithReceiptType) {
            result = true;
            return;
        }
        FLog->LogInfo(kReceipt + QStringLiteral("Waiting receipt data..."));
        if (!WaitForPrinterReady()) return;
        result = WaitReceiptData(Extended, ReceiptData, 0, false, 0, &r);
    }();
    // An invoice whose payments are all booked is ended rather than voided:
    // its card was charged.
    if (!result && started && invoice0(r) && ReceiptData.ReceiptNo > 0) {
        const QString reason = FLastError;
        if (FinishPaidInvoice(Receipt, ReceiptData)) {
            FLastError = reason;
            if (WaitForPrinterReady()) result = WaitReceiptData(Extended, ReceiptData, 0, false, 0, &r);
        }
        if (!result) FLastError = reason;
    }
    if (!result && started) {
        TInposSentReceipt sent;
        sent.ReceiptNo = quint32(ReceiptData.ReceiptNo);
        sent.ZNo = quint32(ReceiptData.ZNo);
        sent.Eku = quint32(ReceiptData.Eku);
        sent.Cash = r.Cash;
        sent.Credit = r.Credit + r.Credit2;
        sent.Total = r.Cash + r.Credit + r.Credit2;
        sent.Invoice = invoice0(r);
        if (sent.Invoice) sent.InvoiceData = Receipt.InvoiceData;
        result = SettleReceipt(sent, ReceiptData) == TInposReceiptOutcome::Booked;
    }
    ReceiptData.Outcome = result ? TInposReceiptOutcome::Booked : ReceiptData.Outcome;
    FLog->LogInfo(kReceipt + QStringLiteral("Finished."));
    return result;
}
