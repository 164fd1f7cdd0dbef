/*
 * Holds the rules of the import. askImportOptions asks, through an ImportLink, whether to go on,
 * how many rows to read and which fields of existing products to update. readImportRow parses one
 * sheet row. writeRow decides whether a row creates, updates, leaves or skips a product, and does
 * the writes through ImportStatements. runImport walks the sheet in batches of 250 rows, each
 * committed as one action, and adds a batch's tally to the summary only once the batch is
 * committed. cutNamesText turns the recorded cuts into the warning shown at the end.
 */
#include "backoffice/product_import_steps.h"

#include "backoffice/product_import_queries.h"
#include "backoffice/product_queries.h"
#include "common/trformat.h"
#include "common/upper_tr.h"
#include "platform/ib/action.h"
#include "platform/sheet/sheet_reader.h"
#include "shell/admin_queries.h"

#include <QRegularExpression>

#include <algorithm>

namespace backoffice::import {

namespace P = products;

namespace {

const QString kLine = QStringLiteral("\n\r");

// Column sizes of URUNLER the import writes into.
constexpr int kBarcodeSize = 20;
constexpr int kNameSize = 100;
constexpr int kSupplierSize = 30;
constexpr int kGroupSize = 10;
// The sheet columns of the texts that can be cut.
constexpr int kNameColumn = 3;
constexpr int kSupplierColumn = 4;
// These are the 1-based sheet columns readImportRow reads, and they also index the captions in
// cutNamesText.
constexpr int kGroupColumn = 7; // 7, 8, 9
// Rows written in one action (one commit).
constexpr int kBatchRows = 250;
// Rows written by one import from which the index statistics are recomputed.
constexpr int kStatisticsAfterRows = 500;

QString notice() {
    return QStringLiteral("Excel Dosyasından Ürün Tanımları Alımı yapılacaktır. ") + kLine +
           QStringLiteral("1. satır SATIR BAŞLIKLARI için Ayrılmıştır") + kLine + kLine +
           QStringLiteral("Sütun-1  Sütun-2  Sütun-3  Sütun-4  Sütun-5  Sütun-6  Sütun-7  Sütun-8  Sütun-9  "
                          "Sütun-10  Sütun -11") +
           kLine +
           QStringLiteral("Barkod   2.Barkod Ürün Adı Firma    Al.Fiy.  Sat.Fiy. Ü.Grup1  Ü.Grup2  Ü.Grup3  "
                          "Stok Adeti KDV") +
           kLine + kLine + QStringLiteral("Bilgilerini İhva Eder.. İçeriye Data Aktarırken Dikkatli olun");
}

// The link's questions, each with its answer when the screen gave none.
void inform(const ImportLink& link, const QString& text) {
    // A link without an inform function shows nothing.
    if (link.inform) link.inform(text);
}
std::optional<QString> input(const ImportLink& link, const QString& caption, const QString& prompt,
                             const QString& preset) {
    // A missing input function counts as a dismissed dialog (nullopt), which askImportOptions
    // treats as a cancel.
    return link.input ? link.input(caption, prompt, preset) : std::nullopt;
}
bool ask(const ImportLink& link, const QString& question) {
    // A missing ask function answers no.
    return link.ask && link.ask(question);
}
QDateTime now(const ImportLink& link) {
    // Without a clock in the link, the local current time is used.
    return link.now ? link.now() : QDateTime::currentDateTime();
}

QString rowError(int sheetRow, const QString& what) {
    // For example, row 12 gives "Satır 12: " followed by the text.
    return QStringLiteral("Satır %1: %2").arg(sheetRow).arg(what);
}

bool readPrice(const QString& text, int sheetRow, double* value, QString* error) {
    // A blank cell reads as price 0 rather than an error. When price update is chosen, writeRow
    // copies it, so a blank cell writes 0 to an existing product.
    if (text.trimmed().isEmpty()) {
        *value = 0;
        return true;
    }
    const auto v = TrFormat::tryParseNumber(text);
    if (!v) {
        *error = rowError(sheetRow, TrFormat::numberError(text));
        return false;
    }
    *value = *v;
    return true;
}

bool readWhole(const QString& text, int sheetRow, int* value, QString* error) {
    bool ok = false;
    // Surrounding spaces are allowed; a text like "12,5" fails, and the error quotes the cell as
    // it was.
    const int v = text.trimmed().toInt(&ok);
    if (!ok) {
        *error = rowError(sheetRow, QStringLiteral("'%1' geçerli bir tam sayı değil").arg(text));
        return false;
    }
    *value = v;
    return true;
}

bool isExtraLine(const QString& extraBarcodes, const QString& code) {
    // Any of the three line-break forms splits the list, and lines are compared trimmed and
    // exactly. An empty list gives one empty line, which matches only an empty code.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    for (const QString& line : extraBarcodes.split(lineBreak))
        if (line.trimmed() == code) return true;
    return false;
}

QString userAndTime(const QString& user, const QDateTime& at) {
    // Only the time of day is kept here; the date goes into the rows' own date columns. For
    // example: "KASA - 14:05:09".
    return user + QStringLiteral(" - ") + at.time().toString(QStringLiteral("HH:mm:ss"));
}

// A text taken into its column: upper-cased, cut to the column's size, and
// never null (an empty cell stores an empty text). A cut is noted.
QString taken(const QString& text, int size, int sheetRow, int column, QList<CutName>* cuts) {
    // The text is measured after UpperCaseTr, so the size checked is that of the stored text. For
    // example, a 120-character name in a column of 100 is noted with 120 and 100, and its first
    // 100 characters are kept.
    const QString all = UpperCaseTr(text);
    if (all.size() > size) cuts->append(CutName{sheetRow, column, int(all.size()), size});
    const QString out = all.left(size);
    // A null result would bind NULL and mean "keep" on update; the empty text clears the column
    // instead.
    return out.isNull() ? QStringLiteral("") : out;
}

// What the rows of a batch did (they become the summary's once the batch is
// committed).
struct Tally {
    // Counts are kept per batch so that a batch the database undid can be counted again, or
    // dropped, without touching the summary.
    int created = 0, updated = 0, found = 0, skipped = 0;
    QList<CutName> cutNames;
};

// One row's writes with the import's prepared statements; no commit.
RowOutcome writeRow(P::ImportStatements& st, const ImportRow& row, const DuplicateUpdate& update,
                    const QString& user, const QDateTime& at, QList<CutName>* cuts) {
    // An empty code cannot be looked up, so the row is skipped.
    if (row.barcode.isEmpty()) return RowOutcome::Skipped;
    const QList<P::ProductRow> owners = st.owners(row.barcode);
    // A code owned by several products is ambiguous; the row is skipped rather than one owner
    // being picked.
    if (owners.size() > 1) return RowOutcome::Skipped;
    // When duplicates are not to be updated, an existing product is only counted as found.
    if (owners.size() == 1 && !update.on) return RowOutcome::Found;
    const QDate today = at.date();
    P::ImportedProduct p;
    // VAT is set on both paths, and the update always writes it.
    p.vat = row.vat;
    if (owners.isEmpty()) {
        // The barcode is not passed through taken: readImportRow has already removed its spaces
        // and rejected codes longer than 20 characters.
        p.barcode = row.barcode;
        p.name = taken(row.name, kNameSize, row.sheetRow, kNameColumn, cuts);
        p.supplier = taken(row.supplier, kSupplierSize, row.sheetRow, kSupplierColumn, cuts);
        p.buyPrice = row.buyPrice;
        p.salePrice = row.salePrice;
        p.group1 = taken(row.group1, kGroupSize, row.sheetRow, kGroupColumn, cuts);
        p.group2 = taken(row.group2, kGroupSize, row.sheetRow, kGroupColumn + 1, cuts);
        p.group3 = taken(row.group3, kGroupSize, row.sheetRow, kGroupColumn + 2, cuts);
        // A product that comes with stock is active at once.
        p.active = row.stock != 0 ? QStringLiteral("A") : QStringLiteral("P");
        p.stockDate = today;
        // The extra barcode is stored as read, not upper-cased, and a null value becomes empty for
        // the insert.
        p.extraBarcodes = row.barcode2.isNull() ? QStringLiteral("") : row.barcode2;
        // The product, its stock and its price history in one round trip.
        st.insertWithRows(p, row.stock, userAndTime(user, at), today);
        return RowOutcome::Created;
    }
    const P::ProductRow& owner = owners.first();
    // A code already among the extra barcodes (an import run again) is not added twice.
    if (!row.barcode2.isEmpty() && !isExtraLine(owner.extraBarcodes, row.barcode2))
        p.extraBarcodes = P::withExtraBarcode(owner.extraBarcodes, row.barcode2);
    // An empty cell never clears a name or a supplier; only a non-empty cell replaces it.
    if (update.name && !row.name.isEmpty())
        p.name = taken(row.name, kNameSize, row.sheetRow, kNameColumn, cuts);
    if (update.supplier && !row.supplier.isEmpty())
        p.supplier = taken(row.supplier, kSupplierSize, row.sheetRow, kSupplierColumn, cuts);
    if (update.buyPrice) p.buyPrice = row.buyPrice;
    if (update.salePrice) p.salePrice = row.salePrice;
    // Groups change only when group1 is filled, and then all three are written. Empty group2 or
    // group3 cells clear those columns, since taken gives "" rather than null.
    if (update.groups && !row.group1.isEmpty()) {
        p.group1 = taken(row.group1, kGroupSize, row.sheetRow, kGroupColumn, cuts);
        p.group2 = taken(row.group2, kGroupSize, row.sheetRow, kGroupColumn + 1, cuts);
        p.group3 = taken(row.group3, kGroupSize, row.sheetRow, kGroupColumn + 2, cuts);
    }
    // The product keeps its own active mark unless the row brings stock.
    if (row.stock != 0) p.active = QStringLiteral("A");
    const P::StoredProduct stored = st.update(owner.uid, p);
    // A history row is written only when a price update was chosen, with the prices the update
    // returned.
    if (update.buyPrice || update.salePrice) st.addHistory(stored, userAndTime(user, at), today);
    // An existing product also gets a new "ILK STOK" row with the row's quantity.
    if (row.stock != 0) st.addStock(stored, row.stock, today);
    return RowOutcome::Updated;
}

void count(Tally& t, RowOutcome outcome) {
    // An update is also counted as found, because its barcode already existed. So found = updated
    // + the rows only found.
    switch (outcome) {
    case RowOutcome::Created:
        ++t.created;
        break;
    case RowOutcome::Updated:
        ++t.updated;
        ++t.found;
        break;
    case RowOutcome::Found:
        ++t.found;
        break;
    case RowOutcome::Skipped:
        ++t.skipped;
        break;
    }
}

} // namespace

// Only the space character is removed; tabs and other whitespace stay.
QString RemoveSpaces(const QString& text) {
    QString out = text;
    out.remove(QLatin1Char(' '));
    return out;
}

// Each pass halves a run of spaces (rounding up), so three passes reduce runs of up to 8 spaces to
// one. For example: 8 → 4 → 2 → 1, while 9 → 5 → 3 → 2.
QString cleanName(const QString& text) {
    QString name = text.trimmed();
    for (QChar c : {QLatin1Char('*'), QLatin1Char('"'), QLatin1Char('%')})
        name.replace(c, QLatin1Char(' '));
    for (int i = 0; i < 3; ++i)
        name.replace(QStringLiteral("  "), QStringLiteral(" "));
    return name;
}

std::optional<ImportOptions> askImportOptions(const ImportLink& link) {
    inform(link, notice());

    const auto sure = input(link, QStringLiteral("Excel Dosya Aktarımı"),
                            QStringLiteral("İçeri Data aktarımı için Eminmisiniz(E/H)"), QStringLiteral("H"));
    // Only an exact "E" goes on; a dismissed dialog counts as "H", and a lower-case "e" cancels.
    if (sure.value_or(QStringLiteral("H")) != QLatin1String("E")) {
        inform(link, kCancelledText);
        return std::nullopt;
    }

    ImportOptions options;
    const auto rows = input(link, QStringLiteral("Excel Data Import.."),
                            QStringLiteral("Aktarılacak Satır Sayısı(+1):"), QString());
    bool ok = false;
    // `rows` excludes the heading row. A dismissed dialog leaves ok false and cancels, as a
    // non-number does. An answer of 0 passes, and then runImport reads no rows, because `last` is
    // at most 1.
    options.rows = rows ? rows->trimmed().toInt(&ok) : 0;
    if (!ok || options.rows < 0) {
        inform(link, QStringLiteral("Sayı girmediğiniz için Import işlemi İptal Edildi.."));
        return std::nullopt;
    }

    const auto duplicates = input(link, QStringLiteral("Mükerrer Kayıtlar"),
                                  QStringLiteral("Aynı Kayıtlar DB de değiştirsinmi? (E/H)"), QString());
    // A dismissed dialog cancels. Any answer other than "E", including an empty one, leaves
    // existing products only counted.
    if (!duplicates) {
        inform(link, kCancelledText);
        return std::nullopt;
    }
    options.update.on = *duplicates == QLatin1String("E");
    // The five field questions are asked only when existing products are to be updated.
    if (options.update.on) {
        options.update.name = ask(link, QStringLiteral("Ürün Adı Güncellensin mi?"));
        options.update.buyPrice = ask(link, QStringLiteral("Alış Fiyatı Güncellensin mi?"));
        options.update.salePrice = ask(link, QStringLiteral("Satış Fiyatı Güncellensin mi?"));
        options.update.groups = ask(link, QStringLiteral("Ürün Grupları Güncellensin mi?"));
        options.update.supplier = ask(link, QStringLiteral("Alınan Firma Adı Güncellensin mi?"));
    }
    return options;
}

bool readImportRow(const sheet::SheetTable& table, int sheetRow, ImportRow* row, QString* error) {
    // Sheet rows and columns are 1-based, the table's are 0-based, so sheet row 2, column 1 reads
    // table cell (1, 0).
    const auto cell = [&](int column) { return table.cell(sheetRow - 1, column - 1); };
    ImportRow r;
    r.sheetRow = sheetRow;
    r.barcode = RemoveSpaces(cell(1));
    r.barcode2 = RemoveSpaces(cell(2));
    // Both codes are checked after their spaces are removed. A code longer than 20 characters
    // stops the whole import at this row instead of being cut.
    for (const QString& code : {r.barcode, r.barcode2})
        if (code.size() > kBarcodeSize) {
            *error = rowError(sheetRow,
                              QStringLiteral("'%1' barkodu %2 karakterden uzun").arg(code).arg(kBarcodeSize));
            return false;
        }
    r.name = cleanName(cell(3));
    r.supplier = cell(4).trimmed();
    // An unreadable price also stops the import at this row.
    if (!readPrice(cell(5), sheetRow, &r.buyPrice, error)) return false;
    if (!readPrice(cell(6), sheetRow, &r.salePrice, error)) return false;
    r.group1 = cell(7).trimmed();
    r.group2 = cell(8).trimmed();
    r.group3 = cell(9).trimmed();
    r.stockText = cell(10).trimmed();
    // An empty or "0" stock cell is not parsed.
    if (!r.stockText.isEmpty() && r.stockText != QLatin1String("0") &&
        !readWhole(r.stockText, sheetRow, &r.stock, error))
        return false;
    const QString vat = cell(11).trimmed();
    int v = 0;
    if (!vat.isEmpty() && !readWhole(vat, sheetRow, &v, error)) return false;
    // A blank or 0 VAT becomes 20: blank gives 20, "8" gives 8, "0" gives 20.
    r.vat = v == 0 ? 20 : v;
    *row = r;
    return true;
}

RowOutcome importRow(const kv::Session& s, const ImportRow& row, const DuplicateUpdate& update,
                     const ImportLink& link) {
    // The statements here are prepared for this one row and dropped on return.
    P::ImportStatements st(*s.db, *s.tr);
    QList<CutName> cuts;
    RowOutcome outcome = RowOutcome::Skipped;
    ib::inAction(*s.db, *s.tr, [&] { outcome = writeRow(st, row, update, s.user, now(link), &cuts); });
    return outcome;
}

ImportSummary runImport(const kv::Session& s, const sheet::SheetTable& table, const ImportOptions& options,
                        const ImportLink& link) {
    ImportSummary sum;
    // One set of statements serves every batch, so each SQL text is prepared once per import.
    P::ImportStatements st(*s.db, *s.tr);
    // Rows past the sheet's last row are empty: nothing to read there.
    const int last = std::min(options.rows + 1, table.rowCount());
    // Rows from..to-1 in one action; `failedAt` names the row the database
    // refused (0: none did).
    const auto batch = [&](int from, int to, Tally* t, bool withChecks, int* failedAt) {
        *t = Tally{};
        ib::Action action(*s.db, *s.tr);
        for (int r = from; r < to; ++r) {
            if (withChecks) {
                // Cancel and progress are checked only on the first run; the rewrite after a
                // failure runs without them, so it cannot stop partway.
                if (link.cancelled && link.cancelled()) {
                    sum.cancelled = true;
                    sum.cancelledAt = r;
                    break;
                }
                // `found` reported = what committed batches found plus what this batch has found
                // so far.
                if (link.progress) link.progress(r, sum.found + t->found);
            }
            ImportRow row;
            QString error;
            // A row that cannot be read ends the batch, but the rows before it are still committed
            // below. The set stoppedAt then ends the outer loop.
            if (!readImportRow(table, r, &row, &error)) {
                sum.stoppedAt = error;
                break;
            }
            try {
                // On a database error, the failing row is recorded and the error rethrown, so the
                // commit below is never reached.
                count(*t, writeRow(st, row, options.update, s.user, now(link), &t->cutNames));
            } catch (const ib::Error& e) {
                *failedAt = r;
                sum.stoppedAt = rowError(r, QStringLiteral("ürün yazılamadı."));
                sum.dbError = e;
                throw;
            }
        }
        // A cancel also ends up here, so the rows before the cancelled one are kept.
        action.commit();
    };
    // Batches start at sheet row 2 (row 1 holds the headings) and step by 250: 2–251, 252–501, and
    // so on.
    for (int from = 2; from <= last && sum.stoppedAt.isEmpty() && !sum.cancelled; from += kBatchRows) {
        // For example, with last 600 the batches are [2,252), [252,502) and [502,601).
        const int to = std::min(from + kBatchRows, last + 1);
        Tally t;
        int failedAt = 0;
        try {
            batch(from, to, &t, true, &failedAt);
        } catch (const ib::Error& e) {
            // No failing row means the error came from the commit. The set stoppedAt ends the
            // loop, and `continue` skips adding this batch's tally.
            if (failedAt == 0) { // the commit itself: nothing of the batch stays
                sum.stoppedAt = QStringLiteral("Satır %1-%2: ürünler yazılamadı.").arg(from).arg(to - 1);
                sum.dbError = e;
                continue;
            }
            // The batch was undone: the rows before the one that failed are
            // written again, so that they stay as they would have row by row.
            t = Tally{};
            // For example, a failure at row 300 in the batch from 252 writes rows 252–299 again,
            // commits them and counts them. A failure on the batch's first row leaves nothing to
            // rewrite.
            if (failedAt > from) {
                try {
                    int again = 0;
                    batch(from, failedAt, &t, false, &again);
                } catch (const ib::Error&) {
                    t = Tally{}; // nothing of this batch stays; the first error is told
                }
            }
        }
        sum.created += t.created;
        sum.updated += t.updated;
        sum.found += t.found;
        sum.skipped += t.skipped;
        sum.cutNames += t.cutNames;
    }
    // The last progress call comes only when the import ran to the end, so the bar shows all rows.
    if (link.progress && sum.stoppedAt.isEmpty() && !sum.cancelled) link.progress(last, sum.found);
    // Many new rows change what the indexes select: the optimizer is told.
    if (sum.created + sum.updated >= kStatisticsAfterRows) {
        try {
            ib::inAction(*s.db, *s.tr, [&] { shell::runIndexStatistics(*s.db, *s.tr); });
        } catch (const ib::Error& e) {
            if (link.logError) link.logError(e); // the products are in; only the plans stay as they were
        }
    }
    return sum;
}

QString cutNamesText(const QList<CutName>& cuts) {
    // An empty list gives an empty text, which importProducts takes as nothing to warn about.
    if (cuts.isEmpty()) return {};
    // Per column, its rows; runs of rows one after the other as "2-40".
    static const QString captions[] = {QString(),
                                       QString(),
                                       QString(),
                                       QStringLiteral("Ürün Adı"),
                                       QStringLiteral("Firma"),
                                       QString(),
                                       QString(),
                                       QStringLiteral("Ü.Grup1"),
                                       QStringLiteral("Ü.Grup2"),
                                       QStringLiteral("Ü.Grup3")};
    QStringList lines;
    lines << QStringLiteral("Sütununa sığmayan %1 ad kısaltılarak kaydedildi:").arg(cuts.size());
    // Columns are walked in order, so the lines come out sorted by column; only columns 3, 4 and 7
    // to 9 ever have cuts.
    for (int column = 1; column <= 11; ++column) {
        QList<int> rows;
        int size = 0;
        for (const CutName& c : cuts)
            if (c.column == column) {
                rows << c.sheetRow;
                size = c.size;
            }
        if (rows.isEmpty()) continue;
        // Cuts arrive in write order, so they are sorted before runs are formed. For example, rows
        // 5, 2, 3, 4, 9 give "2-5, 9".
        std::sort(rows.begin(), rows.end());
        QStringList runs;
        for (int i = 0; i < rows.size();) {
            int j = i;
            while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1)
                ++j;
            runs << (j == i ? QString::number(rows[i]) : QStringLiteral("%1-%2").arg(rows[i]).arg(rows[j]));
            i = j + 1;
        }
        // Columns past the table's end, 10 and 11, get an empty caption rather than reading out of
        // bounds.
        const QString caption = column < int(std::size(captions)) ? captions[column] : QString();
        lines << QStringLiteral("Sütun %1 (%2, en çok %3 karakter), Excel satırı: %4")
                     .arg(column)
                     .arg(caption)
                     .arg(size)
                     .arg(runs.join(QStringLiteral(", ")));
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace backoffice::import
