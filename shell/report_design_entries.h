// The "Rapor Dizayn" entries of the main window: each opens the report
// designer, modal, on the report that prints one template, with the template
// of the folder `report` under the current directory loaded over the design
// (no error when the file is missing).
#pragma once

#include <QString>
#include <functional>

#include "platform/report/designer.h"

namespace shell {

void registerReportDesignEntries();

// The entries are keyed by their template's name ("bar52"); every function
// here takes that name or the entry's.

// The report each design entry works on, and its template file
// ("report/<name>.fr3").
struct DesignTarget {
    report::Report* report = nullptr;
    QString templatePath;
};
DesignTarget designTargetFor(const QString& entry);

// What the designer of an entry prints on (the entry's printer setting) and
// previews with (the sale documents: the latest sale).
report::DesignerOptions designerOptionsFor(const QString& entry);

// The screen that prints a label design (the product card, the shelf-label
// pool) provides the report component the designer edits and the data a
// preview shows (a real product); an entry nobody provides edits a design
// of its own, the built-in one.
struct LabelDesignSource {
    std::function<report::Report*()> report;
    std::function<void(report::Report&)> previewData;
};
void provideLabelDesign(const QString& entry, LabelDesignSource source);

// Opens the designer (replaceable so tests need no modal window).
extern std::function<void(report::Report&, const QString& templatePath, const report::DesignerOptions&)>
    runReportDesigner;

} // namespace shell
