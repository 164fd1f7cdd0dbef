// The Excel product import, "Data Al" of the product card: a product list
// read row by row from the first worksheet of a workbook (.xls or .xlsx,
// read directly by platform/sheet) creates the products the shop does not
// have yet, with their initial stock and an "Excelden" price-history row,
// and on request updates the ones it has, field group by field group.
//
// The screen's part (here): the card's list closed, the questions shown,
// the file dialog, the workbook read, the progress window with its cancel,
// and the words at the end. The rules and the writes are the import's steps
// (product_import_steps.h), which this header brings along.
#pragma once

#include "backoffice/product_import_steps.h"

#include <QString>

#include <functional>

class TForm8;

namespace backoffice {

namespace import {

// runImport (product_import_steps.h) on the running program's connection,
// its clock and its log, in the user's name; `progress(sheetRow, found)` and
// `cancelled()` as ImportLink's.
ImportSummary runImport(const sheet::SheetTable& table, const ImportOptions& options, const QString& user,
                        const std::function<void(int sheetRow, int found)>& progress = {},
                        const std::function<bool()>& cancelled = {});

} // namespace import

// The text under "Data Al".
QString productImportHint();
// "Data Al" of the product card.
void importProducts(TForm8& card);

} // namespace backoffice
