#include "shell/report_design_entries.h"

#include "common/db_error.h"
#include "platform/ib/ib.h"
#include "platform/report/builtin.h"
#include "platform/report/designer.h"
#include "platform/report/ib_datasource.h"
#include "platform/report/report.h"
#include "platform/ui/dialogs.h"
#include "shell/admin_queries.h"
#include "shell/entry_table.h"
#include "shell/main_session.h"
#include "shell/mainform.h"
#include "shell/screens.h"
#include "shell/shop_data.h"

#include <QDir>

#include <map>
#include <string_view>
#include <memory>
#include <vector>

namespace shell {

std::function<void(report::Report&, const QString&, const report::DesignerOptions&)> runReportDesigner =
    [](report::Report& r, const QString& path, const report::DesignerOptions& options) {
        report::DesignerWindow w(r, path, options, Form3);
        w.exec();
    };

namespace {

// One row per design entry: its template and, for the label designs, the
// built-in design. Label designs belong to screens that keep their own report
// objects; until one of them is open the designer works on a design of its
// own, which the screen reads back from the same template file.
struct DesignEntry {
    const char* templateName; // the key of its entry (shell/entry_table.h)
    std::function<report::Report()> labelDesign; // empty: a data-module report
    QString kv::Settings::*printer;              // where the designer prints
};

const std::vector<DesignEntry>& designEntries() {
    static const std::vector<DesignEntry> entries = {
        {"bar52", [] { return report::builtinLabel5(); }, &kv::Settings::BESLI},
        {"uclu", [] { return report::builtinLabel3(); }, &kv::Settings::UCLU},
        {"raf1", [] { return report::builtinShelfLabel(1); }, &kv::Settings::RAF1},
        {"raf2", [] { return report::builtinShelfLabel(2); }, &kv::Settings::RAF2},
        {"raf3", [] { return report::builtinShelfLabel(3); }, &kv::Settings::RAF3},
        {"raf4", [] { return report::builtinShelfLabel(4); }, &kv::Settings::RAF4},
        {"rafbrk6", [] { return report::builtinPoolLabel(3); }, &kv::Settings::RAF3},
        {"rafbrk", [] { return report::builtinPoolLabel(2); }, &kv::Settings::RAF2},
        {"rafbrkyan", [] { return report::builtinPoolLabel(1); }, &kv::Settings::RAF1},
        {"fatura", {}, &kv::Settings::RAPOR_YAZICI},
        {"fis", {}, &kv::Settings::POS_YAZICI},
        {"yuzuk", [] { return report::builtinRingLabel(); }, &kv::Settings::BESLI},
    };
    return entries;
}

// The sale documents are previewed and test-printed on the shop's latest
// sale with lines, as the receipt query gives it.
void bindLatestSale(report::Report& copy) {
    const kv::Session s = currentSession();
    if (!s.db || !s.db->connected()) return;
    try {
        const std::optional<qint64> sale = latestSaleWithLines(*s.db, *s.tr);
        if (!sale) return;
        ib::Query* receipt = openReceipt(*sale);
        if (!receipt) return;
        copy.setDataSource(report::kReceiptSource, std::make_shared<report::IbQueryDataSource>(*receipt));
        copy.setMemoText(QStringLiteral("memo2"), s.settings.FIS_BASLIGI);
    } catch (const ib::Error& e) {
        // no sale to show: the designed texts are shown
        ui::logDbError(e);
    }
}

const DesignEntry* findEntry(const QString& entry) {
    const QString key = openerKey(entry);
    for (const DesignEntry& e : designEntries())
        if (key == QLatin1String(e.templateName)) return &e;
    return nullptr;
}

std::map<QString, LabelDesignSource>& labelSources() {
    static std::map<QString, LabelDesignSource> sources;
    return sources;
}

const LabelDesignSource* labelSource(const QString& entry) {
    const auto it = labelSources().find(openerKey(entry));
    return it == labelSources().end() || !it->second.report ? nullptr : &it->second;
}

report::Report* labelDesign(const DesignEntry& e) {
    if (const LabelDesignSource* source = labelSource(QString::fromLatin1(e.templateName)))
        if (report::Report* r = source->report()) return r;
    static std::map<QString, std::unique_ptr<report::Report>> designs;
    std::unique_ptr<report::Report>& slot = designs[QString::fromLatin1(e.templateName)];
    if (!slot) slot = std::make_unique<report::Report>(e.labelDesign());
    return slot.get();
}

void openDesigner(const QString& entry) {
    DesignTarget t = designTargetFor(entry);
    if (!t.report) return;
    t.report->resetDesign();
    if (!t.report->loadFromFileIfExists(t.templatePath)) {
        // A broken template: say so and let the designer start from the built-in design.
        ui::dialogs().error(ui::appTitle(), t.report->errorText());
        t.report->resetDesign();
    }
    runReportDesigner(*t.report, t.templatePath, designerOptionsFor(entry));
}

} // namespace

DesignTarget designTargetFor(const QString& entry) {
    DesignTarget t;
    const DesignEntry* e = findEntry(entry);
    if (!e) return t;
    t.templatePath = QDir::current().filePath("report/" + QString::fromLatin1(e->templateName) + ".fr3");
    if (e->labelDesign)
        t.report = labelDesign(*e);
    else if (e->templateName == std::string_view("fatura"))
        t.report = saleDocument(SaleDocument::Invoice);
    else
        t.report = saleDocument(SaleDocument::Slip);
    return t;
}

report::DesignerOptions designerOptionsFor(const QString& entry) {
    report::DesignerOptions options;
    const DesignEntry* e = findEntry(entry);
    if (!e) return options;
    options.printer = currentSettings().*(e->printer);
    if (!e->labelDesign) options.previewData = bindLatestSale;
    else if (const LabelDesignSource* source = labelSource(entry)) options.previewData = source->previewData;
    return options;
}

void provideLabelDesign(const QString& entry, LabelDesignSource source) {
    labelSources()[openerKey(entry)] = std::move(source);
}

void registerReportDesignEntries() {
    for (const DesignEntry& d : designEntries()) {
        const QString key = QString::fromLatin1(d.templateName);
        provideCommand(key, [key] { openDesigner(key); });
    }
}

} // namespace shell
