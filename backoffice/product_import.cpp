/*
 * Connects the Excel product import to the running program. programLink turns the dialogs, the
 * clock and the database log into an ImportLink. importProducts closes the card's list, asks for
 * the options and the file, reads the first sheet, and runs the import under a progress window
 * that can be cancelled; the window's callbacks are placed in the link. The second runImport gives
 * callers that bring their own progress and cancel functions the same link. When the import ends,
 * the summary selects one closing message.
 */
#include "backoffice/product_import.h"

#include "backoffice/product_card.h"
#include "backoffice/progress_list.h"
#include "common/db_error.h"
#include "common/step_runner.h"
#include "platform/ib/ib.h"
#include "platform/os/seams.h"
#include "platform/sheet/sheet_reader.h"
#include "platform/ui/dialogs.h"
#include "shell/main_session.h"

namespace backoffice {

namespace {

// The import's link to this program: the questions through the dialogs, the
// clock and the log.
import::ImportLink programLink(){import::ImportLink link;
link.inform = [](const QString& text) { ui::dialogs().information(ui::appTitle(), text); };
link.input = [](const QString& caption, const QString& prompt, const QString& preset) {
    return ui::dialogs().input(caption, prompt, preset);
};
link.ask = [](const QString& question) { return ui::dialogs().question(ui::appTitle(), question); };
link.now = [] { return os::clock().now(); };
link.logError = [](const ib::Error& e) { ui::logDbError(e); };
return link;
} // namespace

} // namespace backoffice

namespace import {

ImportSummary runImport(const sheet::SheetTable& table, const ImportOptions& options, const QString& user,
                        const std::function<void(int sheetRow, int found)>& progress,
                        const std::function<bool()>& cancelled) {
    // `s` is a local Session object, so the user name set here applies to this import only.
    kv::Session s = shell::currentSession();
    s.user = user;
    // The link is built fresh, then the caller's progress and cancel functions replace its own;
    // empty functions leave those checks out of the import.
    ImportLink link = programLink();
    link.progress = progress;
    link.cancelled = cancelled;
    return runImport(s, table, options, link);
}

} // namespace import

QString productImportHint() {
    return QStringLiteral(
        "Excel Listesinden Bilgi Alır (Import). Dikkatli kullanılması gerekir. Bu işlemden önce "
        "database in mutlaka yedeğini alınız. Exceldeki Sütunlar Doğru şekilde uyarlanmalıdır.");
}

void importProducts(TForm8& card) {
    ui::runStep([&] {
        // A list still in insert or edit mode is cancelled first, so its pending row is dropped
        // rather than posted when the query closes.
        if (card.ib1->active() && card.ib1->state() != ib::DataSetState::Browse) card.ib1->cancel();
        card.ib1->close();
    });
    import::ImportLink link = programLink();
    std::optional<import::ImportOptions> options = import::askImportOptions(link);
    if (!options) return;
    options->path =
        ui::dialogs().openFile(QStringLiteral("Excel Dosyası Aç"), QStringLiteral("c:\\"),
                               QStringLiteral("Excel Dosyaları|*.xls;*.xlsx|Xls|*.xls|Xlsx|*.xlsx"));
    // An empty path means the file dialog was dismissed; nothing has been written yet.
    if (options->path.isEmpty()) return;

    sheet::SheetTable table;
    QString error;
    if (!sheet::readFirstSheet(options->path, &table, &error)) {
        ui::dialogs().error(ui::appTitle(), error);
        return;
    }

    import::ImportSummary summary;
    {
        ProgressList progress(&card, QStringLiteral("Excel'den ürün tanımları alınıyor"),
                              ProgressList::Cancel::Allowed);
        // The total is the count of data rows, while callbacks get sheet rows from 2. So `sheetRow
        // - 1` maps row 2 to 1, and the last data row (rows + 1) to rows.
        progress.setTotal(options->rows);
        link.progress = [&](int sheetRow, int found) {
            progress.setValue(sheetRow - 1);
            progress.show(QStringLiteral("Data Alınıyor:%1/%2   Bulunan:%3")
                              .arg(sheetRow)
                              .arg(options->rows)
                              .arg(found));
        };
        // The lambdas hold references to `progress`, and they are called only while runImport runs
        // inside this block.
        link.cancelled = [&] { return progress.cancelled(); };
        summary = import::runImport(shell::currentSession(), table, *options, link);
    }
    // What was cut is said whichever way the import ended: those rows stay.
    const QString cuts = import::cutNamesText(summary.cutNames);
    if (!cuts.isEmpty()) ui::dialogs().warning(ui::appTitle(), cuts);
    // A database error comes first (its stoppedAt text goes along as context), then a read error,
    // then a cancel. Only an import with none of these reports "İşlem Bitti".
    if (summary.dbError)
        ui::showDbError(*summary.dbError, summary.stoppedAt);
    else if (!summary.stoppedAt.isEmpty())
        ui::dialogs().error(ui::appTitle(), summary.stoppedAt);
    else if (summary.cancelled)
        ui::dialogs().information(ui::appTitle(),
                                  import::kCancelledText +
                                      QStringLiteral(" Excel satırı %1 ve sonrası "
                                                     "aktarılmadı; önceki satırlar kaydedildi (%2 yeni, %3 "
                                                     "güncellenen).")
                                          .arg(summary.cancelledAt)
                                          .arg(summary.created)
                                          .arg(summary.updated));
    else
        ui::dialogs().information(ui::appTitle(), QStringLiteral("İşlem Bitti"));
}

} // namespace backoffice
