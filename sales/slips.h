// The till's slips for the sale shown:
//   "Fiş - F3"   the information slip (SaleDocument::Slip, report/fis.fr3 when present)
//   "Değ.Fişi"   the exchange slip (SaleDocument::ExchangeSlip, report/degisim.fr3 when present)
// Both read the sale through the receipt query (shell/shop_data.h) and print on the
// settings' receipt printer (the main form's POS_YAZICI) without a dialog.
#pragma once

#include "sales/till_binding.h"

#include <QString>

class QLineEdit;
class QWidget;

namespace ib {
class Query;
}

namespace slips {

// The payment line of the information slip (memo7) for the receipt query's
// current row: received and change, the parts by sale type, the note.
QString paymentLine(ib::Query& receipt);

// "Fiş - F3". lines: the till's line dataset; settings: the user, the
// slip's heading and the printer; saleArea and barcodeBox are the till's
// Panel7 and Edit3 (may be null). False when nothing was printed.
bool printInfoSlip(ib::Query& lines, const sales::TillSettings& settings, QWidget* saleArea, QLineEdit* barcodeBox);

// "Değ.Fişi".
bool printExchangeSlip(ib::Query& lines, const sales::TillSettings& settings, QWidget* saleArea,
                       QLineEdit* barcodeBox);

// The same with the main form's settings, as the till's keys print them.
inline bool printInfoSlip(ib::Query& lines, QWidget* saleArea, QLineEdit* barcodeBox) {
    return printInfoSlip(lines, sales::mainFormSettings(), saleArea, barcodeBox);
}
inline bool printExchangeSlip(ib::Query& lines, QWidget* saleArea, QLineEdit* barcodeBox) {
    return printExchangeSlip(lines, sales::mainFormSettings(), saleArea, barcodeBox);
}

} // namespace slips
