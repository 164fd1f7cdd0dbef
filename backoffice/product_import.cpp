#include "backoffice/product_import.h"

#include "backoffice/product_card.h"
#include "backoffice/product_queries.h"
#include "backoffice/progress_list.h"
#include "common/db_error.h"
#include "common/step_runner.h"
#include "common/trformat.h"
#include "common/upper_tr.h"
#include "platform/ib/action.h"
#include "platform/ib/rows.h"
#include "platform/ib/statements.h"
#include "platform/os/seams.h"
#include "platform/sheet/sheet_reader.h"
#include "platform/ui/dialogs.h"
#include "shell/datamodule.h"
#include "shell/mainform.h"
#include "shell/schema_version.h"

#include <QRegularExpression>

namespace backoffice {

namespace P = products;

namespace import {

namespace {

const QString kLine = QStringLiteral("\n\r");
const QString kCancelled = QStringLiteral("Import işlemi İptal Edildi..");

// Column sizes of URUNLER the import writes into.
constexpr int kBarcodeSize = 20;
constexpr int kNameSize = 100;
constexpr int kSupplierSize = 30;
constexpr int kGroupSize = 10;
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

QString rowError(int sheetRow, const QString& what) {
    return QStringLiteral("Satır %1: %2").arg(sheetRow).arg(what);
}

bool readPrice(const QString& text, int sheetRow, double* value, QString* error) {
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
    const int v = text.trimmed().toInt(&ok);
    if (!ok) {
        *error = rowError(sheetRow, QStringLiteral("'%1' geçerli bir tam sayı değil").arg(text));
        return false;
    }
    *value = v;
    return true;
}

bool isExtraLine(const QString& extraBarcodes, const QString& code) {
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    for (const QString& line : extraBarcodes.split(lineBreak))
        if (line.trimmed() == code) return true;
    return false;
}

QString upper(const QString& text, int size) {
    return UpperCaseTr(text).left(size);
}

QString userAndTime(const QString& user) {
    return user + QStringLiteral(" - ") + os::clock().now().time().toString(QStringLiteral("HH:mm:ss"));
}

void addHistory(ib::Query& product, const QString& user) {
    P::addPriceHistory(*dm1->ib1, *dm1->ibt1, product.fieldByName(QStringLiteral("UID")).asLargeInt(),
                       userAndTime(user), product.fieldByName(QStringLiteral("USONALFIYAT")).asFloat(),
                       product.fieldByName(QStringLiteral("USONSATFIY")).asFloat(), os::clock().today(),
                       QStringLiteral("Excelden"));
}

void addStock(ib::Query& product, int quantity) {
    P::addInitialStock(*dm1->ib1, *dm1->ibt1, product.fieldByName(QStringLiteral("UID")).asLargeInt(),
                       product.fieldByName(QStringLiteral("UAD")).asString(),
                       product.fieldByName(QStringLiteral("UBARKOD")).asString(), quantity,
                       os::clock().today());
}

// The values every imported product gets, new or updated.
void setCommonValues(ib::Query& q, const ImportRow& row) {
    q.fieldByName(QStringLiteral("UBIRIM")).setAsString(QStringLiteral("ADET"));
    q.fieldByName(QStringLiteral("UKDVMATRAH")).setAsInteger(row.vat);
    q.fieldByName(QStringLiteral("UKDVDAHILMI")).setAsString(QStringLiteral("E"));
    q.fieldByName(QStringLiteral("UKARMARJI")).setAsInteger(0);
    q.fieldByName(QStringLiteral("UOTV")).setAsInteger(0);
    q.fieldByName(QStringLiteral("UDEPOALTSINIR")).setAsInteger(2);
    q.fieldByName(QStringLiteral("UDEPOUSTSINIR")).setAsInteger(50);
}

void createProduct(ib::Query& q, const ImportRow& row, const QString& user) {
    q.setSQL(P::none().sql);
    q.open();
    ib::writeRecord(q, ib::RecordWrite::Append, [&](ib::Query& r) {
        r.fieldByName(QStringLiteral("UBARKOD")).setAsString(row.barcode);
        r.fieldByName(QStringLiteral("UAD")).setAsString(upper(row.name, kNameSize));
        r.fieldByName(QStringLiteral("UFIRMA")).setAsString(upper(row.supplier, kSupplierSize));
        r.fieldByName(QStringLiteral("USONALFIYAT")).setAsFloat(row.buyPrice);
        r.fieldByName(QStringLiteral("USONSATFIY")).setAsFloat(row.salePrice);
        r.fieldByName(QStringLiteral("UGRUP1")).setAsString(upper(row.group1, kGroupSize));
        r.fieldByName(QStringLiteral("UGRUP2")).setAsString(upper(row.group2, kGroupSize));
        r.fieldByName(QStringLiteral("UGRUP3")).setAsString(upper(row.group3, kGroupSize));
        setCommonValues(r, row);
        r.fieldByName(QStringLiteral("UPARTINO")).setAsString(QStringLiteral("TL"));
        r.fieldByName(QStringLiteral("UAKPAS")).setAsString(QStringLiteral("P"));
        r.fieldByName(QStringLiteral("USTKGTAR")).setAsDate(os::clock().today());
        r.fieldByName(QStringLiteral("OBRK2")).setAsString(row.barcode2);
    });
    if (row.stock != 0) {
        addStock(q, row.stock);
        ib::writeRecord(q, ib::RecordWrite::Edit, [](ib::Query& r) {
            r.fieldByName(QStringLiteral("UAKPAS")).setAsString(QStringLiteral("A"));
        });
    }
    addHistory(q, user);
}

void updateProduct(ib::Query& q, qint64 uid, const ImportRow& row, const DuplicateUpdate& update,
                   const QString& user) {
    ib::open(q, P::byId(uid));
    ib::writeRecord(q, ib::RecordWrite::Edit, [&](ib::Query& r) {
        ib::Field& extra = r.fieldByName(QStringLiteral("OBRK2"));
        // A code already among the extra barcodes (an import run again) is not added twice.
        if (!row.barcode2.isEmpty() && !isExtraLine(extra.asString(), row.barcode2))
            extra.setAsString(P::withExtraBarcode(extra.asString(), row.barcode2));
        if (update.name && !row.name.isEmpty())
            r.fieldByName(QStringLiteral("UAD")).setAsString(upper(row.name, kNameSize));
        if (update.supplier && !row.supplier.isEmpty())
            r.fieldByName(QStringLiteral("UFIRMA")).setAsString(upper(row.supplier, kSupplierSize));
        if (update.buyPrice) r.fieldByName(QStringLiteral("USONALFIYAT")).setAsFloat(row.buyPrice);
        if (update.salePrice) r.fieldByName(QStringLiteral("USONSATFIY")).setAsFloat(row.salePrice);
        if (update.groups && !row.group1.isEmpty()) {
            r.fieldByName(QStringLiteral("UGRUP1")).setAsString(upper(row.group1, kGroupSize));
            r.fieldByName(QStringLiteral("UGRUP2")).setAsString(upper(row.group2, kGroupSize));
            r.fieldByName(QStringLiteral("UGRUP3")).setAsString(upper(row.group3, kGroupSize));
        }
        setCommonValues(r, row);
        // The product keeps its own active mark unless the row brings stock.
        if (row.stock != 0) r.fieldByName(QStringLiteral("UAKPAS")).setAsString(QStringLiteral("A"));
    });
    if (update.buyPrice || update.salePrice) addHistory(q, user);
    if (row.stock != 0) addStock(q, row.stock);
}

} // namespace

QString RemoveSpaces(const QString& text) {
    QString out = text;
    out.remove(QLatin1Char(' '));
    return out;
}

QString cleanName(const QString& text) {
    QString name = text.trimmed();
    for (QChar c : {QLatin1Char('*'), QLatin1Char('"'), QLatin1Char('%')})
        name.replace(c, QLatin1Char(' '));
    for (int i = 0; i < 3; ++i)
        name.replace(QStringLiteral("  "), QStringLiteral(" "));
    return name;
}

std::optional<ImportOptions> askImportOptions() {
    ui::Dialogs& d = ui::dialogs();
    const QString title = ui::appTitle();
    d.information(title, notice());

    const auto sure =
        d.input(QStringLiteral("Excel Dosya Aktarımı"),
                QStringLiteral("İçeri Data aktarımı için Eminmisiniz(E/H)"), QStringLiteral("H"));
    if (sure.value_or(QStringLiteral("H")) != QLatin1String("E")) {
        d.information(title, kCancelled);
        return std::nullopt;
    }

    ImportOptions options;
    const auto rows = d.input(QStringLiteral("Excel Data Import.."),
                              QStringLiteral("Aktarılacak Satır Sayısı(+1):"), QString());
    bool ok = false;
    options.rows = rows ? rows->trimmed().toInt(&ok) : 0;
    if (!ok || options.rows < 0) {
        d.information(title, QStringLiteral("Sayı girmediğiniz için Import işlemi İptal Edildi.."));
        return std::nullopt;
    }

    const auto duplicates = d.input(QStringLiteral("Mükerrer Kayıtlar"),
                                    QStringLiteral("Aynı Kayıtlar DB de değiştirsinmi? (E/H)"), QString());
    if (!duplicates) {
        d.information(title, kCancelled);
        return std::nullopt;
    }
    options.update.on = *duplicates == QLatin1String("E");
    if (options.update.on) {
        options.update.name = d.question(title, QStringLiteral("Ürün Adı Güncellensin mi?"));
        options.update.buyPrice = d.question(title, QStringLiteral("Alış Fiyatı Güncellensin mi?"));
        options.update.salePrice = d.question(title, QStringLiteral("Satış Fiyatı Güncellensin mi?"));
        options.update.groups = d.question(title, QStringLiteral("Ürün Grupları Güncellensin mi?"));
        options.update.supplier = d.question(title, QStringLiteral("Alınan Firma Adı Güncellensin mi?"));
    }

    options.path = d.openFile(QStringLiteral("Excel Dosyası Aç"), QStringLiteral("c:\\"),
                              QStringLiteral("Excel Dosyaları|*.xls;*.xlsx|Xls|*.xls|Xlsx|*.xlsx"));
    if (options.path.isEmpty()) return std::nullopt;
    return options;
}

bool readImportRow(const sheet::SheetTable& table, int sheetRow, ImportRow* row, QString* error) {
    const auto cell = [&](int column) { return table.cell(sheetRow - 1, column - 1); };
    ImportRow r;
    r.sheetRow = sheetRow;
    r.barcode = RemoveSpaces(cell(1));
    r.barcode2 = RemoveSpaces(cell(2));
    for (const QString& code : {r.barcode, r.barcode2})
        if (code.size() > kBarcodeSize) {
            *error = rowError(sheetRow,
                              QStringLiteral("'%1' barkodu %2 karakterden uzun").arg(code).arg(kBarcodeSize));
            return false;
        }
    r.name = cleanName(cell(3));
    r.supplier = cell(4).trimmed();
    if (!readPrice(cell(5), sheetRow, &r.buyPrice, error)) return false;
    if (!readPrice(cell(6), sheetRow, &r.salePrice, error)) return false;
    r.group1 = cell(7).trimmed();
    r.group2 = cell(8).trimmed();
    r.group3 = cell(9).trimmed();
    r.stockText = cell(10).trimmed();
    if (!r.stockText.isEmpty() && r.stockText != QLatin1String("0") &&
        !readWhole(r.stockText, sheetRow, &r.stock, error))
        return false;
    const QString vat = cell(11).trimmed();
    int v = 0;
    if (!vat.isEmpty() && !readWhole(vat, sheetRow, &v, error)) return false;
    r.vat = v == 0 ? 20 : v;
    *row = r;
    return true;
}

RowOutcome importRow(const ImportRow& row, const DuplicateUpdate& update, const QString& user) {
    if (row.barcode.isEmpty()) return RowOutcome::Skipped;
    const QList<P::BarcodeOwner> owners = P::barcodeOwners(*dm1->ib1, *dm1->ibt1, row.barcode);
    if (owners.size() > 1) return RowOutcome::Skipped;
    if (owners.size() == 1 && !update.on) return RowOutcome::Found;
    ib::Query q(dm1->ib1, dm1->ibt1);
    P::makeProductDataSet(q);
    ib::inAction(*dm1->ib1, *dm1->ibt1, [&] {
        if (owners.isEmpty())
            createProduct(q, row, user);
        else
            updateProduct(q, owners.first().uid, row, update, user);
    });
    return owners.isEmpty() ? RowOutcome::Created : RowOutcome::Updated;
}

ImportSummary runImport(const sheet::SheetTable& table, const ImportOptions& options, const QString& user,
                        const std::function<void(int sheetRow, int found)>& progress) {
    ImportSummary s;
    // Rows past the sheet's last row are empty: nothing to read there.
    const int last = std::min(options.rows + 1, table.rowCount());
    for (int r = 2; r <= last; ++r) {
        if (progress) progress(r, s.found);
        ImportRow row;
        QString error;
        if (!readImportRow(table, r, &row, &error)) {
            s.stoppedAt = error;
            break;
        }
        try {
            const RowOutcome outcome = importRow(row, options.update, user);
            const bool nameWritten =
                outcome == RowOutcome::Created || (outcome == RowOutcome::Updated && options.update.name);
            if (nameWritten && row.name.size() > kNameSize) s.cutNames << r;
            switch (outcome) {
            case RowOutcome::Created:
                ++s.created;
                break;
            case RowOutcome::Updated:
                ++s.updated;
                ++s.found;
                break;
            case RowOutcome::Found:
                ++s.found;
                break;
            case RowOutcome::Skipped:
                ++s.skipped;
                break;
            }
        } catch (const ib::Error& e) {
            s.stoppedAt = rowError(r, QStringLiteral("ürün yazılamadı."));
            s.dbError = e;
            break;
        }
    }
    if (progress && s.stoppedAt.isEmpty()) progress(last, s.found);
    // Many new rows change what the indexes select: the optimizer is told.
    if (s.created + s.updated >= kStatisticsAfterRows) {
        try {
            shell::recomputeIndexStatistics(dm1->ib1, dm1->ibt1);
        } catch (const ib::Error& e) {
            ui::logDbError(e); // the products are in; only the plans stay as they were
        }
    }
    return s;
}

} // namespace import

QString productImportHint() {
    return QStringLiteral(
        "Excel Listesinden Bilgi Alır (Import). Dikkatli kullanılması gerekir. Bu işlemden önce "
        "database in mutlaka yedeğini alınız. Exceldeki Sütunlar Doğru şekilde uyarlanmalıdır.");
}

void importProducts(TForm8& card) {
    ui::runStep([&] {
        if (card.ib1->active() && card.ib1->state() != ib::DataSetState::Browse) card.ib1->cancel();
        card.ib1->close();
    });
    const auto options = import::askImportOptions();
    if (!options) return;

    sheet::SheetTable table;
    QString error;
    if (!sheet::readFirstSheet(options->path, &table, &error)) {
        ui::dialogs().error(ui::appTitle(), error);
        return;
    }

    import::ImportSummary summary;
    {
        ProgressList progress(&card, QStringLiteral("Excel'den ürün tanımları alınıyor"));
        summary = import::runImport(table, *options, Form3 ? Form3->KULLANICI : QString(),
                                    [&](int sheetRow, int found) {
                                        progress.show(QStringLiteral("Data Alınıyor:%1/%2   Bulunan:%3")
                                                          .arg(sheetRow)
                                                          .arg(options->rows)
                                                          .arg(found));
                                    });
    }
    if (summary.dbError)
        ui::showDbError(*summary.dbError, summary.stoppedAt);
    else if (!summary.stoppedAt.isEmpty())
        ui::dialogs().error(ui::appTitle(), summary.stoppedAt);
    else {
        if (!summary.cutNames.isEmpty()) {
            QStringList rows;
            for (int r : summary.cutNames)
                rows << QString::number(r);
            ui::dialogs().warning(ui::appTitle(),
                                  QStringLiteral("Ürün adı %1 karakterden uzun olduğu için kısaltılarak kaydedildi "
                                                 "(Excel satırı: %2)")
                                      .arg(import::kNameSize)
                                      .arg(rows.join(QStringLiteral(", "))));
        }
        ui::dialogs().information(ui::appTitle(), QStringLiteral("İşlem Bitti"));
    }
}

} // namespace backoffice
