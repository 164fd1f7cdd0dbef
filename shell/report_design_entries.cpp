#include "shell/report_design_entries.h"

#include "platform/report/builtin.h"
#include "platform/report/designer.h"
#include "platform/report/report.h"
#include "platform/ui/dialogs.h"
#include "shell/datamodule.h"
#include "shell/mainform.h"
#include "shell/screens.h"

#include <QDir>

#include <map>
#include <memory>

namespace shell {

std::function<void(report::Report&, const QString&)> runReportDesigner = [](report::Report& r,
                                                                              const QString& path) {
    report::DesignerWindow w(r, path, Form3);
    w.exec();
};

namespace {

// Label designs whose printing screens keep their own report objects; until
// one of them is open the designer works on a design of its own, which the
// screen reads back from the same template file.
report::Report* labelDesign(const QString& entry) {
    static std::map<QString, std::unique_ptr<report::Report>> designs;
    auto it = designs.find(entry);
    if (it != designs.end()) return it->second.get();
    report::Report r;
    if (entry == "DizaynBar52") r = report::builtinLabel5();
    else if (entry == "DizaynUclu") r = report::builtinLabel3();
    else if (entry == "DizaynYuzuk") r = report::builtinRingLabel();
    else if (entry == "DizaynRaf1") r = report::builtinShelfLabel(1);
    else if (entry == "DizaynRaf2") r = report::builtinShelfLabel(2);
    else if (entry == "DizaynRaf3") r = report::builtinShelfLabel(3);
    else if (entry == "DizaynRaf4") r = report::builtinShelfLabel(4);
    else if (entry == "DizaynRafbrkyan") r = report::builtinPoolLabel(1);
    else if (entry == "DizaynRafbrk") r = report::builtinPoolLabel(2);
    else if (entry == "DizaynRafbrk6") r = report::builtinPoolLabel(3);
    else return nullptr;
    auto* p = new report::Report(std::move(r));
    designs.emplace(entry, std::unique_ptr<report::Report>(p));
    return p;
}

const std::map<QString, QString>& templateNames() {
    static const std::map<QString, QString> names = {
        {"DizaynBar52", "bar52"},     {"DizaynUclu", "uclu"},       {"DizaynRaf1", "raf1"},
        {"DizaynRaf2", "raf2"},       {"DizaynRaf3", "raf3"},       {"DizaynRaf4", "raf4"},
        {"DizaynRafbrk6", "rafbrk6"}, {"DizaynRafbrk", "rafbrk"},   {"DizaynRafbrkyan", "rafbrkyan"},
        {"DizaynFatura", "fatura"},   {"DizaynFis", "fis"},         {"DizaynYuzuk", "yuzuk"},
    };
    return names;
}

void openDesigner(const QString& entry) {
    DesignTarget t = designTargetFor(entry);
    if (!t.report) return;
    t.report->resetDesign();
    if (!t.report->loadFromFileIfExists(t.templatePath)) {
        // A broken template: say so and let the designer start from the built-in design.
        ui::dialogs().error("Kavrun", t.report->errorText());
        t.report->resetDesign();
    }
    runReportDesigner(*t.report, t.templatePath);
}

} // namespace

DesignTarget designTargetFor(const QString& entry) {
    DesignTarget t;
    auto name = templateNames().find(entry);
    if (name == templateNames().end()) return t;
    t.templatePath = QDir::current().filePath("report/" + name->second + ".fr3");
    if (entry == "DizaynFatura") t.report = dm1 ? dm1->frxReport1 : nullptr;
    else if (entry == "DizaynFis") t.report = dm1 ? dm1->frxReport2 : nullptr;
    else t.report = labelDesign(entry);
    return t;
}

void registerReportDesignEntries() {
    for (const auto& [entry, name] : templateNames()) {
        const QString e = entry;
        provideCommand(e, [e] { openDesigner(e); });
    }
}

} // namespace shell
