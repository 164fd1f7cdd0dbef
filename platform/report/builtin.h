// The built-in designs of the program's reports. Each function returns a
// fresh Report with its design marked (resetDesign() goes back to it) and no
// data source bound: the owner binds its dataset under the name the design
// uses (kReceiptSource for the receipt query).
#pragma once

#include "platform/report/report.h"

namespace report {

// Name under which the receipt query (one sale header joined with its lines)
// is bound to the slip and invoice reports.
inline const QString kReceiptSource = QStringLiteral("frxDBDataset1");

// The wholesale invoice (frxReport1): A4 pages, the header with the title
// Memo2, the customer (SATFIRMAADI), the invoice number and date and the
// column headings on every page; one line per row of kReceiptSource, as
// many pages as the lines need; the summary on the last page with the VAT
// total, the grand total (Memo17), Memo5 (the sale date) and Memo8 (the
// customer's balance); "Sayfa N / M" at the foot of every page.
Report builtinInvoice();
// The information slip of a sale (frxReport2), on roll paper: the title
// Memo2 and the notice Memo5 hidden, a logo
// (report/logo.png) in the header, a picture (report/fis_alt.png) and a QR
// code of the sale number in the summary.
Report builtinInvoiceSlip();
// The exchange slip (frxReport3).
Report builtinExchangeSlip();
// The cash report (kasa): rows SATTARIHI, SATKUL, SATTIPI, TOP over
// kReceiptSource; Memo3..Memo7 the totals, Memo8 the description.
Report builtinCashReport();
// Stock labels of the stock status list: A4, four columns, one label per
// row of kReceiptSource (STDRUAD, STDRTOPLAM, STDRUBARKOD); the barcode type
// is chosen per row by stockLabelBarcodeType() (barcode.h).
Report builtinStockLabels();

// Product card labels, filled by name from the product (no data source):
// the 5-up sticker (102 × 40), the 3-up sticker (100 × 15), the ring label
// (104 × 15) and shelf labels 1..4 (80 × 38, 38 × 100, 38 × 60, 60 × 38).
// The barcode digit memos repeat the barcode object's text ([barkod.Text]).
Report builtinLabel5();
Report builtinLabel3();
Report builtinRingLabel();
Report builtinShelfLabel(int kind); // 1..4
// Shelf-label pool labels, one page per row of kReceiptSource (RFBRKDNO,
// RFBRKDURAD, RFSATFIY, RFFIYDEGTAR): 1 = 80 × 38 upright, 2 = 38 × 100 and
// 3 = 38 × 59.5 turned 90°.
Report builtinPoolLabel(int kind);

} // namespace report
