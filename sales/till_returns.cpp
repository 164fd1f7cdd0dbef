/*
 * Connects the retail till (TForm12) to the return, discount, return-offset, line-edit, rename and
 * line-removal steps of sales::returns. Each entry point builds a TillBinding from the till and
 * checks that a sale is shown, and most also check that it has lines. It then runs the step
 * through ui::runStep, with the till's dialogs answering the step's questions. When a step reports
 * through its "undone" flag that its action was taken back, the stored sale is shown again through
 * loadSale, or reloadLines as a fallback. The till's methods at the end delegate to these
 * functions and decide where focus goes next.
 */
#include "sales/till_returns.h"

#include "common/step_runner.h"
#include "platform/ib/ib.h"
#include "platform/ib/rows.h"
#include "platform/os/seams.h"
#include "platform/report/report.h"
#include "platform/ui/dialogs.h"
#include "sales/retail_till.h"
#include "sales/till_returns_steps.h"
#include "shell/shop_data.h"

#include <QDir>
#include <QFile>

#include <functional>
#include <optional>

namespace sales {

namespace {

namespace R = returns;

const QString kTitle = QStringLiteral("Kavrun");

QString s(ib::Query& q, const char* field) {
    return q.fieldByName(QString::fromLatin1(field)).asString();
}

void focus(TillBinding& link) {
    if (link.clearAndFocusBarcode) link.clearAndFocusBarcode();
}

// The sale as stored, read again after an action that was taken back: its
// header, its lines and the sale area as they follow from them.
void showStoredSale(TillBinding& link, qint64 satId) {
    // loadSale reloads the header and the lines together; reloadLines is used only when the
    // binding has no loadSale.
    if (link.loadSale)
        link.loadSale(satId);
    else if (link.reloadLines)
        link.reloadLines();
}

bool hasLines(TillBinding& link) {
    return link.lines && link.lines->active() && !link.lines->isEmpty();
}

bool saleShown(TillBinding& link) {
    if (!link.header || !link.header->active() || link.header->isEmpty()) return false;
    // A binding without saleAreaEnabled counts the sale as shown whenever its header has a row.
    return !link.saleAreaEnabled || link.saleAreaEnabled();
}

TillSale saleOf(TillBinding& link) {
    return TillSale{*link.header, *link.lines};
}

// The till's questions as its dialogs ask them.
R::TillQuestions questions() {
    R::TillQuestions q;
    q.input = [](const QString& title, const QString& prompt, const QString& proposal) {
        return ui::dialogs().input(title, prompt, proposal);
    };
    q.ask = [](const QString& question) { return ui::dialogs().question(kTitle, question); };
    q.tell = [](const QString& text) { ui::dialogs().information(kTitle, text); };
    q.warn = [](const QString& text) { ui::dialogs().warning(kTitle, text); };
    return q;
}

// Text for a memo as it is, not read as [FIELD] references.
QString literal(QString text) {
    // Each '[' is doubled: "Kasa [1]" becomes "Kasa [[1]".
    return text.replace(QLatin1Char('['), QStringLiteral("[["));
}

void printReturnSlip(qint64 satId, const QString& user, const TillSettings& settings) {
    // The slip is skipped without a message when there is no slip document or no receipt for
    // satId, or when the receipt is empty.
    const report::Report* slip = shell::saleDocument(shell::SaleDocument::Slip);
    if (!slip) return;
    const ib::Query* receipt = shell::openReceipt(satId);
    if (!receipt || receipt->isEmpty()) return;
    // A copy, so the information slip keeps its own texts.
    report::Report r = *slip;
    r.resetDesign();
    // A design file report/fis.fr3 in the current directory replaces the slip's design; if it
    // fails to load, the error is shown and nothing is printed.
    const QString tpl = QDir::current().absoluteFilePath(QStringLiteral("report/fis.fr3"));
    const bool fromFile = QFile::exists(tpl);
    if (fromFile && !r.loadFromFile(tpl)) {
        ui::dialogs().error(kTitle, r.errorText());
        return;
    }
    r.setMemoText(QStringLiteral("memo2"), literal(settings.slipTitle));
    // Height and visibility are set only when the design has a memo5 and setMemoText reports
    // success; the height is 90 px converted to mm.
    if (r.setMemoText(QStringLiteral("memo5"), QStringLiteral(" ") + literal(user) +
                                                   QStringLiteral(" :  İade/Değişim Nüshasıdır \n"
                                                                  " Müşteri Adı Soyadı: \n"
                                                                  " Tel & İmza: "))) {
        r.setHeight(QStringLiteral("memo5"), report::pxToMm(90));
        // The copy exists for this text: shown even where the slip's design
        // keeps the object hidden, and the built-in slip's code and footer
        // picture give it their place.
        r.setVisible(QStringLiteral("memo5"), true);
        if (!fromFile) {
            r.setVisible(QStringLiteral("QRCode1"), false);
            r.setVisible(QStringLiteral("Picture2"), false);
        }
    }
    // A print failure is reported in a dialog and does not stop the caller.
    if (!r.printTo(settings.receiptPrinter)) ui::dialogs().error(kTitle, r.errorText());
}

} // namespace

TillSettings settingsOf(const TillBinding& binding) {
    // A binding without settings yields default TillSettings. userOf falls back to the settings'
    // user when the binding gives no user or an empty one.
    return binding.settings ? binding.settings() : TillSettings{};
}

QString userOf(const TillBinding& binding) {
    const QString u = binding.user ? binding.user() : QString();
    return u.isEmpty() ? settingsOf(binding).user : u;
}

// ---------------------------------------------------------------- return

void iadeYap(TillBinding& link, const QString& satisTipi) {
    if (!saleShown(link) || !hasLines(link)) return;
    // satId is read before the step because the step may start a new sale through link.newSale.
    const qint64 satId = link.header->fieldByName("SATID").asLargeInt();
    bool undone = false;
    ui::runStep([&] {
        const TillSettings settings = settingsOf(link);
        const QString user = userOf(link);
        const QString fatNo = s(*link.header, "SATFATNO");
        // makeReturn is given callbacks to reload the lines and to disable the sale area, and it
        // sets undone when its action is taken back.
        const R::ReturnMade made = R::makeReturn(
            saleOf(link), satisTipi, user, [&] { if (link.reloadLines) link.reloadLines(); },
            [&] { if (link.setSaleAreaEnabled) link.setSaleAreaEnabled(false); }, undone);
        if (made == R::ReturnMade::NoStoredLines) {
            focus(link);
            return;
        }
        if (made == R::ReturnMade::NoReturnsAccount) {
            ui::dialogs().warning(
                kTitle, QStringLiteral("\"%1\" cari hesabı bulunamadı. İade yapılamaz.").arg(iadeHesabiAdi()));
            return;
        }
        // The returned sale's invoice number goes on the clipboard before the slip question.
        os::clipboard().setText(fatNo);

        // With slipAlways the question is skipped; otherwise the slip prints only on a yes.
        const bool slip =
            settings.slipAlways || ui::dialogs().question(kTitle, QStringLiteral("Bilgi Fişi Yazılsınmı"));
        if (slip) printReturnSlip(satId, user, settings);

        if (link.newSale) link.newSale();
    });
    // undone is read only after runStep has returned, so the stored sale is redrawn outside the
    // step.
    if (undone) showStoredSale(link, satId); // the sale as it was: open, its lines
}

// ---------------------------------------------------------------- discount

void indirimYap(TillBinding& link) {
    if (!saleShown(link)) return;
    const qint64 satId = link.header->fieldByName("SATID").asLargeInt();
    bool undone = false;
    ui::runStep([&] { R::discountSale(saleOf(link), userOf(link), questions(), undone); });
    if (undone) showStoredSale(link, satId); // every line at its price, no note
}

// ---------------------------------------------------------------- return offset

void iadeDus(TillBinding& link) {
    if (!saleShown(link)) return;
    const qint64 satId = link.header->fieldByName("SATID").asLargeInt();
    R::OffsetQuestions q;
    q.returnNumber = [] {
        // A cancelled input gives "1", the same value as the proposal.
        return ui::dialogs()
            .input(QStringLiteral("Kavrun İskonto"), QStringLiteral("İade Satış No Giriniz:"), QStringLiteral("1"))
            .value_or(QStringLiteral("1"));
    };
    q.ask = [](const QString& question) { return ui::dialogs().question(kTitle, question); };
    q.tell = [](const QString& text) { ui::dialogs().information(kTitle, text); };
    R::OffsetOutcome out;
    ui::runStep([&] { R::offsetSale(saleOf(link), userOf(link), q, out); });
    // The till keeps what the offset found.
    if (out.returnNo && link.iadeSatNo) *link.iadeSatNo = *out.returnNo;
    if (out.accountId && link.iadeFirmaNo) *link.iadeFirmaNo = *out.accountId;
    if (out.amount && link.dusulecekTutar) *link.dusulecekTutar = *out.amount;
    if (out.notFound) focus(link);
    if (out.undone) showStoredSale(link, satId); // the sale without the offset
}

bool negatifSatirYok(ib::Query& lines) {
    // When R::toNegativeLine reports true, the cashier is warned and the answer is false.
    if (!R::toNegativeLine(lines)) return true;
    ui::dialogs().warning(kTitle, R::kNegativeLineText);
    return false;
}

// ---------------------------------------------------------------- grid edits

void satirDegeriDegisti(TillBinding& link, const QString& field) {
    // Only edits to quantity (SFATMIKTAR) or price (SFATTUTAR) are stored, and the field name is
    // compared upper-cased. Focus returns to the barcode box whether the edit was stored, refused
    // or undone.
    if (!saleShown(link) || !link.lines || !link.lines->active() || link.lines->isEmpty()) return;
    const QString fld = field.toUpper();
    if (fld != QLatin1String("SFATMIKTAR") && fld != QLatin1String("SFATTUTAR")) return;
    const qint64 satId = link.header->fieldByName("SATID").asLargeInt();
    bool undone = false;
    ui::runStep([&] { R::storeLineEdit(saleOf(link), fld, userOf(link), questions(), undone); });
    if (undone) showStoredSale(link, satId); // the line as stored, the typed value given up
    focus(link);
}

bool satirCiftTiklandi(TillBinding& link, const QString& field) {
    if (!saleShown(link) || !hasLines(link)) return false;
    if (field.toUpper() != QLatin1String("SFATURUNAD")) return false;
    const qint64 satId = link.header->fieldByName("SATID").asLargeInt();
    bool undone = false;
    // asked stays true if the step does not assign it.
    bool asked = true;
    ui::runStep([&] { asked = R::renameUnknownProduct(saleOf(link), questions(), undone); });
    if (undone) showStoredSale(link, satId);
    return asked;
}

bool urunCikar(TillBinding& link, const QString& code) {
    bool removed = false;
    const QString kod = code.trimmed();
    if (!kod.isEmpty() && saleShown(link) && hasLines(link)) {
        // When runStep reports false, the lines are reloaded so the grid matches what is stored. A
        // blank code, a missing sale or an empty sale removes nothing, but focus still moves.
        const bool ran = ui::runStep([&] { removed = R::removeProductLine(saleOf(link), kod); });
        if (!ran && link.reloadLines) link.reloadLines(); // the lines as stored
    }
    focus(link);
    return removed;
}

} // namespace sales

// ---------------------------------------------------------------- the till's keys

void TForm12::iadeYap(const QString& satisTipi) {
    // A fresh TillBinding is built from the till on each call.
    sales::TillBinding b = sales::tillBinding(this);
    sales::iadeYap(b, satisTipi);
}

// After a discount or an offset, given or refused, the next scan goes into the barcode box.
void TForm12::indirimYap() {
    sales::TillBinding b = sales::tillBinding(this);
    sales::indirimYap(b);
    barkodKutusunaOdaklan();
}

void TForm12::iadeDus() {
    sales::TillBinding b = sales::tillBinding(this);
    sales::iadeDus(b);
    barkodKutusunaOdaklan();
}

void TForm12::urunCikar(const QString& code) {
    sales::TillBinding b = sales::tillBinding(this);
    // The removal result is not used here; sales::urunCikar has already moved focus to the barcode
    // box.
    sales::urunCikar(b, code);
}

void TForm12::satirDegeriDegisti(const QString& field) {
    sales::TillBinding b = sales::tillBinding(this);
    sales::satirDegeriDegisti(b, field);
}

void TForm12::satirCiftTiklandi(const QString& field) {
    sales::TillBinding b = sales::tillBinding(this);
    // A rename asked, done or refused: the next scan goes into the barcode box.
    if (sales::satirCiftTiklandi(b, field)) barkodKutusunaOdaklan();
}
