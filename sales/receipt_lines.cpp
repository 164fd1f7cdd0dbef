#include "sales/receipt_lines.h"

#include "common/trformat.h"
#include "fiscal/tinposgmp.h"
#include "platform/ib/ib.h"

#include <algorithm>
#include <cmath>

namespace sales {

namespace {

// The line rows read in place: walking them does not move the dataset's
// cursor, so the grids bound to it are not moved along line by line.
class Rows {
public:
    explicit Rows(ib::Query& q) : q_(q) {
        if (q.active()) q.fetchAll();
    }
    int count() const { return q_.active() ? q_.recordCount() : 0; }
    QVariant value(int row, const char* field) const {
        const ib::Field* f = q_.findField(QLatin1String(field));
        return f ? q_.rowValue(row, f->index()) : QVariant();
    }
    double num(int row, const char* field) const { return value(row, field).toDouble(); }
    // The dataset on its last line, as the steps after the walk expect it.
    void toLast() const {
        if (q_.active() && !q_.isEmpty() && q_.recNo() != q_.recordCount()) q_.last();
    }

private:
    ib::Query& q_;
};

// Amounts in whole kuruş, so that sums and shares are exact.
qint64 inKurus(double v) {
    return std::llround(kurus(v) * 100.0);
}

double fromKurus(qint64 k) {
    return double(k) / 100.0;
}

QString money(double v) {
    return TrFormat::currency(v);
}

} // namespace

double kurus(double v) {
    return TInposGMP::RoundAmount(v, 2);
}

double headerDiscount(double subtotal, double percent) {
    return kurus(kurus(subtotal) * percent / 100.0);
}

QList<TInposGMPReceiptLine> receiptLines(ib::Query& lines, double discountPercent) {
    QList<TInposGMPReceiptLine> out;
    QList<qint64> gross;
    qint64 subtotal = 0;
    const Rows rows(lines);
    for (int r = 0; r < rows.count(); ++r) {
        const double qty = rows.num(r, "SFATMIKTAR");
        if (qty == 0) continue;
        TInposGMPReceiptLine l;
        l.ProductName = rows.value(r, "SFATURUNAD").toString();
        // The price the line was sold at (after any line discount), in kuruş as the device takes it.
        l.PiecePrice = kurus(rows.num(r, "SFATTOPLAM") / qty);
        l.Multiplier = qty;
        l.DiscountRate = 0;
        l.DiscountAmount = 0;
        l.SaleUnit = TInposGMPUnit::Quantity;
        const QVariant kdv = rows.value(r, "SFATKDV");
        const bool noRate = !kdv.isValid() || kdv.isNull();
        l.VATRatio = noRate ? 20 : kdv.toInt();
        l.VatName = noRate ? QStringLiteral("20") : QString::number(kdv.toInt());
        const qint64 g = inKurus(l.PiecePrice * qty);
        gross << g;
        subtotal += g;
        out << l;
    }
    rows.toLast();

    if (discountPercent == 0 || out.isEmpty()) return out;
    // The booked discount, shared out line by line; the rounding rest goes to
    // the largest line (a share never exceeds its line's gross).
    const qint64 total = inKurus(headerDiscount(fromKurus(subtotal), discountPercent));
    qint64 shared = 0;
    int largest = 0;
    QList<qint64> share;
    for (int i = 0; i < out.size(); ++i) {
        const qint64 s =
            std::clamp<qint64>(inKurus(fromKurus(gross[i]) * discountPercent / 100.0), 0, gross[i]);
        share << s;
        shared += s;
        if (gross[i] > gross[largest]) largest = i;
    }
    share[largest] = std::clamp<qint64>(share[largest] + total - shared, 0, gross[largest]);
    for (int i = 0; i < out.size(); ++i)
        out[i].DiscountAmount = fromKurus(share[i]);
    return out;
}

double receiptLinesTotal(const QList<TInposGMPReceiptLine>& lines) {
    qint64 t = 0;
    for (const TInposGMPReceiptLine& l : lines)
        t += inKurus(l.PiecePrice * l.Multiplier) - inKurus(l.DiscountAmount);
    return fromKurus(t);
}

QString receiptMismatch(const TInposGMPReceipt& receipt, double bookedTotal) {
    const qint64 lines = inKurus(receiptLinesTotal(receipt.Lines));
    const qint64 paid = inKurus(receipt.Cash) + inKurus(receipt.Credit) + inKurus(receipt.Credit2);
    const qint64 booked = inKurus(bookedTotal);
    // The booked total itself must be whole kuruş: the device knows no smaller unit.
    const bool wholeKurus = std::fabs(bookedTotal - fromKurus(booked)) < 0.00005;
    if (lines == booked && paid == booked && wholeKurus) return {};
    return QStringLiteral("Satış tutarı (%1), ödeme (%2) ve fiş satırlarının toplamı (%3) aynı değil. "
                          "Satış cihaza gönderilmedi, açık kaldı.")
        .arg(money(bookedTotal), money(fromKurus(paid)), money(fromKurus(lines)));
}

QString unpricedLine(ib::Query& lines) {
    if (!lines.active()) return {};
    const Rows rows(lines);
    for (int r = 0; r < rows.count(); ++r) {
        const int no = r + 1;
        const double qty = rows.num(r, "SFATMIKTAR");
        if (qty == 0) continue; // sells nothing: the receipt leaves it out
        if (inKurus(rows.num(r, "SFATTOPLAM") / qty) != 0) continue;
        lines.setRecNo(no); // the line the message names is the current one
        const QString name = rows.value(r, "SFATURUNAD").toString();
        return QStringLiteral("%1. satırdaki \"%2\" ürününün fiyatı yok. Fiyatını girin ya da "
                              "satırı silin; satış cihaza gönderilmedi.")
            .arg(no)
            .arg(name);
    }
    rows.toLast();
    return {};
}

} // namespace sales

namespace till {

double currencyRound(double v) {
    return TrFormat::roundHalfEven(v, 4);
}

} // namespace till
