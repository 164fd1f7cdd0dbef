#include "sales/slips.h"

#include "common/db_error.h"
#include "common/step_runner.h"
#include "common/trformat.h"
#include "platform/ib/ib.h"
#include "platform/ib/rows.h"
#include "platform/report/report.h"
#include "platform/ui/dialogs.h"
#include "shell/printed.h"
#include "shell/shop_data.h"

#include <QLineEdit>
#include <QWidget>

namespace slips {

namespace {

const QString kTitle = QStringLiteral("Kavrun");

QString money(ib::Query& q, const char* field) {
    return TrFormat::currency(ib::number(q, field));
}

// Text put into a memo as it is: a "[" of a name or a typed note would
// otherwise read as a field reference and stop the print.
QString literal(const QString& text) {
    QString t = text;
    return t.replace(QLatin1Char('['), QStringLiteral("[["));
}

// Steps shared by both slips: a sale with lines, the receipt query opened on
// it (*receipt), the template loaded over the report. Null when there is
// nothing to print.
report::Report* prepareSlip(ib::Query& lines, const sales::TillSettings& settings, shell::SaleDocument document,
                            const QString& templateFile, const QString& jobName, ib::Query*& receipt) {
    if (!lines.active() || lines.isEmpty()) {
        ui::dialogs().information(kTitle, QStringLiteral("Satışda ürün yok.."));
        return nullptr;
    }
    report::Report* slip = shell::saleDocument(document);
    if (!slip) return nullptr;
    const bool ran = ui::runStep(
        [&] { receipt = shell::openReceipt(lines.fieldByName(QStringLiteral("SFATBASID")).asLargeInt()); });
    if (!ran || !receipt) return nullptr;
    if (receipt->isEmpty()) return nullptr;
    receipt->first();
    // Back to the design as built or loaded, so what is put in front of a
    // designed text is put there once per print.
    slip->resetDesign();
    if (!slip->loadFromFileIfExists(templateFile)) {
        ui::dialogs().error(kTitle, slip->errorText());
        return nullptr;
    }
    const QString user = settings.user;
    // The job names the sale in the printer's queue.
    slip->setDocumentTitle(QStringLiteral("%1 %2").arg(jobName, ib::text(*receipt, "SATFATNO")));
    slip->setMemoText(QStringLiteral("memo2"), literal(settings.slipTitle));
    if (slip->hasObject(QStringLiteral("memo5")))
        slip->setMemoText(QStringLiteral("memo5"),
                          literal(user) + QStringLiteral(" : ") + slip->memoText(QStringLiteral("memo5")));
    return slip;
}

void backToBarcode(QWidget* saleArea, QLineEdit* barcodeBox, bool empty) {
    if (saleArea && saleArea->isEnabled() && barcodeBox) {
        if (empty) barcodeBox->clear();
        barcodeBox->setFocus();
    }
}

} // namespace

QString paymentLine(ib::Query& r) {
    QString line;
    if (ib::number(r, "SATPARAUSTU") > 0)
        line += QStringLiteral("Verilen: ") + money(r, "SATVERILEN") + QStringLiteral("  Para Üstü: ") +
                money(r, "SATPARAUSTU");
    const QString tipi = ib::text(r, "SATTIPI");
    if (tipi == QLatin1String("KARMA"))
        line += QStringLiteral("NAKİT: ") + money(r, "SATTAHNAKIT") + QStringLiteral("  KART: ") +
                money(r, "SATTAHKART");
    else if (tipi == QStringLiteral("PEŞİN"))
        line += QStringLiteral("NAKİT: ") + money(r, "SATTAHNAKIT");
    else if (tipi == QLatin1String("POS"))
        line += QStringLiteral("  KART: ") + money(r, "SATTAHKART");
    const QString note = ib::text(r, "SATALAN1");
    if (!note.isEmpty()) line += note;
    return line;
}

bool printInfoSlip(ib::Query& lines, const sales::TillSettings& settings, QWidget* saleArea, QLineEdit* barcodeBox) {
    ib::Query* receipt = nullptr;
    report::Report* slip = prepareSlip(lines, settings, shell::SaleDocument::Slip, QStringLiteral("report/fis.fr3"),
                                       QStringLiteral("Bilgi Fişi"), receipt);
    if (!slip) return false;
    slip->setMemoText(QStringLiteral("memo7"), literal(paymentLine(*receipt)));
    const QString fatno = ib::text(*receipt, "SATFATNO");
    if (!printed::print(*slip, settings.receiptPrinter, 1,
                        {settings.user, QStringLiteral("SATIŞ YAZDIR"),
                         fatno + QStringLiteral(" NOLU SATIŞ YAZDIRILDI"), fatno, QString(),
                         QStringLiteral("SBASLIK")},
                        kTitle))
        return false;
    backToBarcode(saleArea, barcodeBox, true);
    return true;
}

bool printExchangeSlip(ib::Query& lines, const sales::TillSettings& settings, QWidget* saleArea,
                       QLineEdit* barcodeBox) {
    ib::Query* receipt = nullptr;
    report::Report* slip =
        prepareSlip(lines, settings, shell::SaleDocument::ExchangeSlip, QStringLiteral("report/degisim.fr3"),
                    QStringLiteral("Değişim Fişi"), receipt);
    if (!slip) return false;
    const bool ok = printed::print(*slip, settings.receiptPrinter, 1, nullptr, kTitle);
    backToBarcode(saleArea, barcodeBox, false);
    return ok;
}

} // namespace slips
