/*
 * Runs a sale transfer to a branch database. BranchTransfer keeps the local and branch connections
 * and a TransferLink of callbacks. run fills each unset callback on a copy with a default dialog,
 * log or clock call, hands the sale to sendToBranch inside the step runner, and stores the branch
 * invoice in m_alid.
 */
#include "sales/branch_transfer.h"

#include "common/db_error.h"
#include "common/step_runner.h"
#include "platform/ib/ib.h"
#include "platform/os/seams.h"
#include "platform/ui/dialogs.h"

namespace sales {

BranchTransfer::BranchTransfer(ib::Database& local, ib::Transaction& localTr, ib::Database& branch,
                               ib::Transaction& branchTr, TransferLink link)
    : m_local(local), m_localTr(localTr), m_branch(branch), m_branchTr(branchTr), m_link(std::move(link)) {}

TransferResult BranchTransfer::run(qint64 satid, const QString& note, const QString& shopName,
                                   const QDate& today) {
    // Reset at the start, so m_alid never keeps a previous run's invoice.
    m_alid = 0;
    // A copy, so m_link keeps its unset callbacks and each run fills them afresh.
    TransferLink link = m_link;
    if (!link.ask)
        link.ask = [](const QString& text) { return ui::dialogs().question(ui::appTitle(), text); };
    if (!link.askWithDetails)
        link.askWithDetails = [](const QString& text, const QString& details) {
            return ui::dialogs().questionWithDetails(ui::appTitle(), text, details);
        };
    if (!link.input)
        link.input = [](const QString& caption, const QString& prompt, const QString& preset) {
            return ui::dialogs().input(caption, prompt, preset);
        };
    if (!link.warn) link.warn = [](const QString& text) { ui::dialogs().warning(ui::appTitle(), text); };
    if (!link.inform)
        link.inform = [](const QString& text) { ui::dialogs().information(ui::appTitle(), text); };
    if (!link.localFailed)
        link.localFailed = [](const ib::Error& e) {
            // As the step runner tells it: an error without a text was told already.
            if (!e.message().isEmpty()) ui::showDbError(e);
        };
    if (!link.branchFailed) link.branchFailed = [](const ib::Error& e) { ui::logOtherDatabaseError(e); };
    if (!link.branchErrorText)
        link.branchErrorText = [](const ib::Error& e) { return ui::otherDatabaseErrorText(e); };
    if (!link.now) link.now = [] { return os::clock().now(); };

    // Preset to Failed, so a step that throws before assigning out returns Failed.
    TransferOutcome out;
    out.result = TransferResult::Failed;
    // The session is built from this object's local connection and the given shop name, not from
    // the current session.
    kv::Session s;
    s.db = &m_local;
    s.tr = &m_localTr;
    s.firmName = shopName;
    ui::runStep([&] { out = sendToBranch(s, {m_branch, m_branchTr}, {satid, note, today}, link); });
    m_alid = out.branchInvoice;
    return out.result;
}

} // namespace sales
