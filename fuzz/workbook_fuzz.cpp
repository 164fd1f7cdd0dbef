// Workbooks come from suppliers and other programs: the reader returns a
// table or a Turkish message, whatever the file holds (.xls and .xlsx are
// told apart by content). .xls files go to freexl in a reader process of
// their own, whose faults the sheet tests cover; starting it for every input
// would leave the fuzzer a few runs a second, so here they are left out and
// the time goes to our .xlsx reader.
#include "fuzz/fuzz_support.h"
#include "platform/sheet/sheet_reader.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ensureApplication();
    if (size >= 4 && memcmp(data, "\xD0\xCF\x11\xE0", 4) == 0) return -1; // not added to the corpus
    sheet::SheetTable table;
    QString error;
    const bool ok = sheet::readFirstSheet(fuzz::writeInput(data, size, ".xls"), &table, &error);
    if (!ok && error.isEmpty()) abort(); // a refusal always says why
    if (ok) {
        for (const QStringList& row : table.rows)
            if (row.size() != table.columnCount()) abort(); // every row as wide as the table
    }
    return 0;
}
