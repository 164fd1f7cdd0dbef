// TForm13's close, bulk close, cancel, reopen, printing and the branch
// transfer's call (the screen itself is in wholesale.cpp).
#include "sales/wholesale.h"

#include "common/db_error.h"
#include "common/prompts.h"
#include "common/step_runner.h"
#include "common/trformat.h"
#include "platform/ib/action.h"
#include "platform/ib/ib.h"
#include "platform/ib/rows.h"
#include "platform/os/seams.h"
#include "platform/report/report.h"
#include "platform/ui/dialogs.h"
#include "sales/branch_transfer.h"
#include "shell/main_session.h"
#include "shell/mainform.h"
#include "shell/printed.h"
#include "shell/shop_data.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include <cmath>

namespace W = sales::wholesale;

namespace {

const QString kTitle = QStringLiteral("Kavrun");
const QString kRefused = QStringLiteral("Fatura Yok yada Fatura kapatılmış..İşlem İptal Edildi..");

kv::Session session() { return shell::currentSession(); }

QString user() { return session().user; }

// Text put into a memo as it is ("[" would read as a field reference).
QString literal(const QString& text) {
    // Each '[' is doubled so the memo prints it as text; for example "[A]" becomes "[[A]".
    QString t = text;
    return t.replace(QLatin1Char('['), QStringLiteral("[["));
}

// A function-local static that starts empty, and an empty runner means the real preview;
// faturaYazdir passes it on each print.
TForm13::PreviewRunner& previewRunner() {
    static TForm13::PreviewRunner runner;
    return runner;
}

} // namespace

// Returns the runner it replaces, so a test can put it back afterwards.
TForm13::PreviewRunner TForm13::setPreviewRunner(PreviewRunner runner) {
    PreviewRunner old = previewRunner();
    previewRunner() = std::move(runner);
    return old;
}

// ------------------------------------------------------------------- close

bool TForm13::satisKapat() {
    // m_closing blocks a second close while one is running, including a press during acikKapat's
    // loop. The close is a bulk one only when "A.Kapat" has set acik_kapat to 1.
    if (m_closing || !saleOpen()) return false;
    m_closing = true;
    const bool ok = closeOne(acik_kapat == 1);
    m_closing = false;
    return ok;
}

bool TForm13::closeOne(bool bulk) {
    // The close log is shown only when the customer note has at least six characters; with "ABCDE"
    // it stays hidden.
    Memo2->setVisible(Edit5->text().size() >= 6);
    Edit2->setFocus();
    Label26->clear();
    Label22->setText(QStringLiteral("Başladı.."));
    addLog(QStringLiteral(" - Satış Başlatıldı"));
    // With no lines there is nothing to close, so nothing is written and the close reports false.
    if (!linesLoaded() || ib2->isEmpty()) {
        ui::dialogs().information(kTitle, QStringLiteral("Ürün Eklemediniz.."));
        return false;
    }

    // The key is taken before the step because reshowSale re-reads the list and may move the
    // cursor.
    const qint64 satid = currentSale();
    W::Closed closed;
    // runStep returns false when closeSale throws; `closed` then keeps its default and its log is
    // not used.
    const bool ok = ui::runStep([&] { closed = W::closeSale(session(), view(), bulk, os::clock().now().time()); });
    if (!ok) addLog(QStringLiteral(" - Satış kapatılamadı, hiçbir değişiklik yazılmadı."));
    // The bulk flag is cleared on success and on failure, so the next single close is not treated
    // as bulk.
    if (bulk) acik_kapat = 0;
    // The list shows what is stored now.
    reshowSale(satid);
    if (!ok) {
        Label22->setText(QStringLiteral("Satış kapatılamadı"));
        applyEditingState();
        return false;
    }
    for (const QString& step : closed.log) addLog(step);

    addLog(QStringLiteral(" - Transfer  Kontrolü Yapılıyor."));
    // The flag is cleared before Button5 is clicked, so only this close's transfer (transfer())
    // can set it.
    m_transferStopped = false;
    Button5->click();

    Edit2->setFocus();
    applyEditingState();
    // A transfer stopped by a database error ends the close there: the sale
    // is closed, the user was told the branch got nothing, and the close is
    // not recorded as complete.
    if (m_transferStopped) return true;
    Label22->setText(QStringLiteral("Satış Tamamlandı"));
    addLog(QStringLiteral(" - Satış Tamamlandı"));
    // recordClose runs as its own step; if it fails, the close still returns true because the sale
    // is already committed.
    ui::runStep([&] { W::recordClose(session(), closed.fatno); });
    return true;
}

void TForm13::acikKapat() {
    // Cleared first, so a refusal below never leaves a sale marked as bulk.
    acik_kapat = 0;
    if (!ib1->active()) {
        ui::dialogs().information(kTitle, QStringLiteral("Açık kayıt yok"));
        return;
    }
    if (m_closing) return;
    m_closing = true;
    // The open sales of the list as it stands; each is closed on its own.
    const W::ListRequest list = m_lastRequest;
    // Only rows with SATAK "A" and a truncated total above zero are collected. A total of 0.4
    // truncates to 0 and is skipped. Each row is stored with its 1-based position for Label5, so
    // the third of ten rows shows "3/10".
    const int count = ib1->recordCount();
    QList<std::pair<int, qint64>> open;
    const int ak = ib1->fieldByName(QStringLiteral("SATAK")).index();
    const int total = ib1->fieldByName(QStringLiteral("SATGENELTOP")).index();
    const int key = ib1->fieldByName(QStringLiteral("SATID")).index();
    for (int row = 0; row < count; ++row)
        if (ib1->rowValue(row, ak).toString() == QLatin1String("A") && std::trunc(ib1->rowValue(row, total).toDouble()) > 0)
            open << std::pair{row + 1, ib1->rowValue(row, key).toLongLong()};
    // Starts as the current row's number (empty for an empty list) and ends as the last closed
    // sale's number, which finishBulkClose receives.
    QString fatno = ib1->isEmpty() ? QString() : ib::text(*ib1, "SATFATNO");
    for (const auto& [number, satid] : open) {
        reshowSale(satid);
        // A sale that reshowSale cannot make current, for example one no longer stored, is
        // skipped.
        if (currentSale() != satid) continue;
        Label5->setText(QString::number(number) + QLatin1Char('/') + QString::number(count));
        // closeOne is called directly because m_closing is already set and satisKapat would
        // refuse. closeOne clears acik_kapat again when it finishes.
        acik_kapat = 1;
        closeOne(true);
        fatno = ib::text(*ib1, "SATFATNO");
    }
    // Back to the list the user had.
    if (!open.isEmpty()) listele(list.kind, list.text);
    // Runs even when no sale was open.
    ui::runStep([&] { W::finishBulkClose(session(), fatno); });
    acik_kapat = 0;
    m_closing = false;
}

// --------------------------------------------------------- cancel, reopen

bool TForm13::faturaIptal() {
    if (!linesLoaded() || !saleListed()) {
        ui::dialogs().information(kTitle, kRefused);
        return false;
    }
    // The answer is checked against the report password from the settings by cancelAllowed.
    const QString answer = PasswordPrompt(
        QStringLiteral("Kavrun"),
        QStringLiteral("Fatura ve Stok bilgisinin İptal Etmek İstediğinizden eminmisiniz?\n\r\n\rRapor şifresi:"),
        QString());
    if (!W::cancelAllowed(shell::currentSettings(), answer)) {
        ui::dialogs().information(kTitle, kRefused);
        return false;
    }
    // Key and number are read while ib1 is still on the sale.
    const qint64 id = currentSale();
    const QString fatno = ib::text(*ib1, "SATFATNO");
    // The product and line queries are closed and any pending ib1 edit is dropped before the
    // cancel writes.
    ib4->close();
    ib2->close();
    if (editing(*ib1)) ib1->cancel();
    const bool ran = ui::runStep([&] { W::cancelSale(session(), id, fatno); });
    if (!ran) {
        // On failure the lines come back so the screen still shows the sale.
        loadLines();
        return false;
    }
    // The list without the cancelled sale.
    ui::runStep([&] {
        ib1->close();
        ib1->open();
    });
    return true;
}

bool TForm13::satisiAc() {
    // Only a closed sale (SATAK "K") with its lines shown can be reopened.
    if (!ib1->active() || !linesLoaded() || ib1->isEmpty() || ib::text(*ib1, "SATAK") != QLatin1String("K")) {
        ui::dialogs().information(kTitle, QStringLiteral("Ekranda Açılmaya uygun Satış-Fatura kaydı yok.."));
        return false;
    }
    const qint64 id = currentSale();
    const QString fatno = ib::text(*ib1, "SATFATNO");
    const bool ran = ui::runStep([&] { W::reopenSale(session(), id, fatno); });
    if (!ran) return false;
    reshowSale(id);
    applyEditingState();
    return true;
}

// ---------------------------------------------------------------- printing

bool TForm13::faturaYazdir() {
    if (!linesLoaded() || ib2->isEmpty() || !saleListed()) {
        ui::dialogs().information(kTitle, QStringLiteral("Aktif Kayıt Yok.."));
        return false;
    }
    report::Report* invoice = shell::saleDocument(shell::SaleDocument::Invoice);
    if (!invoice) return false;
    // The receipt and balance are read in one step. With no receipt the step is abandoned, `read`
    // is false, and nothing prints.
    double balance = 0;
    const kv::Session s = session();
    const bool read = ui::runStep([&] {
        ib::Query* receipt = shell::openReceipt(currentSale());
        if (!receipt || receipt->isEmpty()) ui::abandonStep();
        receipt->first();
        balance = W::balanceOf(*s.db, *s.tr, ib::text(*ib1, "SATFIRMAID").toLongLong());
    });
    if (!read) return false;
    // The shop's own design when there is one, the built-in one otherwise.
    invoice->resetDesign();
    // A false result shows the report's error text and prints nothing.
    if (!invoice->loadFromFileIfExists(QDir::current().filePath(QStringLiteral("report/fatura.fr3")))) {
        ui::dialogs().error(kTitle, invoice->errorText());
        return false;
    }
    // Both memos must exist before either is filled, so a partly filled invoice is never printed.
    for (const char* object : {"memo8", "memo5"}) {
        if (!invoice->hasObject(QString::fromLatin1(object))) {
            ui::dialogs().error(kTitle, QStringLiteral("Fatura şablonunda %1 nesnesi yok; fatura yazdırılmadı.")
                                            .arg(QString::fromLatin1(object)));
            return false;
        }
    }
    const QString fatno = ib::text(*ib1, "SATFATNO");
    invoice->setDocumentTitle(QStringLiteral("Fatura ") + fatno);
    // The customer balance is rounded half away from zero to two decimals, so 12.345 becomes
    // 12.35, and is then shown between dashes.
    invoice->setMemoText(QStringLiteral("memo8"),
                         QStringLiteral("--") + TrFormat::floatToStr(TrFormat::roundHalfAwayFromZero(balance, 2)) +
                             QStringLiteral("--"));
    invoice->setMemoText(QStringLiteral("memo5"),
                         QStringLiteral("Satış Tarihi:") +
                             TrFormat::date(ib1->fieldByName(QStringLiteral("SATTARIHI")).asDate()));
    // Goes through the preview runner to the report printer from the settings, with the audit
    // details of the print.
    return printed::preview(*invoice, this, s.settings.RAPOR_YAZICI, previewRunner(),
                            {user(), QStringLiteral("SATIŞ YAZDIR"),
                             fatno + QStringLiteral(" NOLU SATIŞ FATURASI YAZDIRILDI -TOPTAN"), fatno,
                             QString(), QStringLiteral("SBASLIK")},
                            kTitle);
}

bool TForm13::fisYazdir() {
    if (!linesLoaded() || ib2->isEmpty() || !saleListed()) {
        ui::dialogs().information(kTitle, QStringLiteral("Fiş Kesilemez.."));
        return false;
    }
    report::Report* slip = shell::saleDocument(shell::SaleDocument::Slip);
    if (!slip) return false;
    // The receipt is kept outside the step because memo7 reads its totals.
    ib::Query* receipt = nullptr;
    const bool read = ui::runStep([&] {
        receipt = shell::openReceipt(currentSale());
        if (!receipt || receipt->isEmpty()) ui::abandonStep();
        receipt->first();
    });
    if (!read) return false;
    slip->resetDesign();
    if (!slip->loadFromFileIfExists(QDir::current().filePath(QStringLiteral("report/fis.fr3")))) {
        ui::dialogs().error(kTitle, slip->errorText());
        return false;
    }
    const QString fatno = ib::text(*ib1, "SATFATNO");
    slip->setDocumentTitle(QStringLiteral("Bilgi Fişi ") + fatno);
    const kv::Session s = session();
    // memo2 is set without a check, while memo5 is optional and has the user's name put in front
    // of its design text.
    slip->setMemoText(QStringLiteral("memo2"), literal(s.settings.FIS_BASLIGI));
    if (slip->hasObject(QStringLiteral("memo5")))
        slip->setMemoText(QStringLiteral("memo5"),
                          literal(s.user) + QStringLiteral(" : ") + slip->memoText(QStringLiteral("memo5")));
    ib::Query& r = *receipt;
    // Equal totals print the thanks line; otherwise the discount total is printed, for example
    // when SATTOPLAM is 100 and SATGENELTOP is 90.
    slip->setMemoText(QStringLiteral("memo7"),
                      ib::number(r, "SATTOPLAM") == ib::number(r, "SATGENELTOP")
                          ? QStringLiteral("..TEŞEKKÜRLER YİNE BEKLERİZ..")
                          : QStringLiteral("İndirim Toplamı: ") + TrFormat::currency(ib::number(r, "SATISKTOPLAM")));
    // Sent to the POS printer from the settings with no preview.
    return printed::print(*slip, s.settings.POS_YAZICI, 1,
                          {s.user, QStringLiteral("SATIŞ YAZDIR"),
                           fatno + QStringLiteral(" NOLU SATIŞ FİŞİ YAZDIRILDI -TOPTAN"), fatno, QString(),
                           QStringLiteral("SBASLIK")},
                          kTitle);
}

// ---------------------------------------------------------------- transfer

void TForm13::transfer() {
    const qint64 id = currentSale();
    // Without a current sale there is nothing to transfer, and m_transferStopped stays false.
    if (id == 0) return;
    sales::TransferLink link;
    link.log = [this](const QString& s) { addLog(s); };
    // Events are processed without user input, so the status label repaints during the transfer
    // while clicks still wait.
    link.status = [this](const QString& s) {
        Label22->setText(s);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    // Rates are refreshed through Form3's button only when that form and button exist.
    link.loadRates = [] {
        if (Form3 && Form3->SpeedButton1) Form3->SpeedButton1->click();
    };
    // Each rate is read from the session when the transfer asks for it, not when the link is
    // built.
    link.dollarRate = [] { return session().rates.dollar; };
    link.euroRate = [] { return session().rates.euro; };
    const kv::Session s = session();
    // The transfer works on the shop's connection and the branch's connection together.
    sales::BranchTransfer t(*s.db, *s.tr, *shell::branchDb(), *shell::branchTr(), link);
    const sales::TransferResult result = t.run(id, Edit5->text(), s.firmName, os::clock().today());
    // Only Failed stops the close's completion, and only Sent re-reads the list.
    m_transferStopped = result == sales::TransferResult::Failed;
    if (result == sales::TransferResult::Sent) reshowSale(id);
}
