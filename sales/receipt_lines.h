// The lines of a retail sale as the fiscal receipt carries them, and the
// checks that keep the receipt and the booked sale equal to the kuruş.
//
// The device reckons in kuruş: a line's gross is its unit price in hundredths
// times its quantity, rounded to the kuruş, less the line's discount amount;
// the receipt's total is the sum of those nets. The till books the same way:
//   - a whole-sale discount percentage (SATEKISKYUZDE) is taken once on the
//     subtotal and rounded to the kuruş (headerDiscount);
//   - on the receipt each line keeps its own unit price and carries its share
//     of that discount as its discount amount; the kuruş left over by
//     rounding the shares goes to the line with the largest gross, so the
//     shares add up to the booked discount exactly.
// So the booked total, the payment parts and the device's total agree for
// every price, quantity and percentage; receiptMismatch() checks it before
// anything reaches the device.
#pragma once

#include "fiscal/tinposgmp.h"

#include <QList>
#include <QString>

namespace ib {
class Query;
}

namespace sales {

// An amount to the kuruş, as the device rounds it.
double kurus(double v);
// The whole-sale discount on a subtotal: percent of it, to the kuruş.
double headerDiscount(double subtotal, double percent);

// The receipt lines of the sale's lines, from the first, with the header
// discount percentage spread over them. A line of quantity 0 sells nothing and
// is left out. The line dataset is left on its last line.
QList<TInposGMPReceiptLine> receiptLines(ib::Query& lines, double discountPercent);
// What the device makes of the lines: the sum of their nets.
double receiptLinesTotal(const QList<TInposGMPReceiptLine>& lines);

// Empty when the receipt's lines, its payment parts and the booked total agree
// to the kuruş; otherwise the Turkish message that stops the sale before the device.
QString receiptMismatch(const TInposGMPReceipt& receipt, double bookedTotal);

// The message naming the first line that sells something and has no price
// (made the current line): the device refuses such an item and voids the
// receipt. Empty when every such line has one (the dataset on its last line).
QString unpricedLine(ib::Query& lines);

} // namespace sales

namespace till {

// Amounts written into the sale header: currency precision, 4 decimals.
double currencyRound(double v);

} // namespace till
