/*
 * Builds the report test bench on TillEnv. The constructor points the POS printer at "POS", loads
 * the firm info, and swaps the preview runner for one that prints straight to the chosen printer;
 * the destructor puts the saved runner back. addSale and addLine draw keys from the database
 * generators, fill in missing columns and insert through addRow, while gridTexts and pdfText read
 * results back as text.
 */
#include "tests/reports/report_env.h"

#include "platform/data/data_grid.h"
#include "platform/report/report.h"
#include "shell/mainform.h"

#include <QProcess>

ReportEnv::ReportEnv(const QString& user) : TillEnv(user), printers(db.folder(), {"POS", "RAPOR"}) {
    Form3->POS_YAZICI = QStringLiteral("POS");
    Form3->loadFirmInfo(); // the report password and the access code (1234)
    // The preview's print button, pressed at once.
    m_previousPreview = reports::setPreviewRunner(
        [](report::Report& r, QWidget*, const QString& printer) { return r.printTo(printer); });
}

ReportEnv::~ReportEnv() {
    reports::setPreviewRunner(m_previousPreview);
}

// The column list and the parameter marks come from one pass over the map, so each :NAME lines up
// with its column; values are bound by name, while table and column names go into the SQL text.
void ReportEnv::addRow(const QString& table, const QVariantMap& columns) {
    QStringList cols, marks;
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
        cols << it.key();
        marks << ":" + it.key();
    }
    db.exec("insert into " + table + " (" + cols.join(',') + ") values (" + marks.join(',') + ")", columns);
}

qint64 ReportEnv::addSale(const QVariantMap& columns) {
    QVariantMap p = columns;
    // Each call takes the next generator value; SATID and SATFATNO are always overwritten, and the
    // other defaults apply only to keys the caller left out.
    const qint64 id = db.scalar("select gen_id(GEN_SBASLIK_ID, 1) from rdb$database").toLongLong();
    p.insert("SATID", id);
    p.insert("SATFATNO", QString::number(id));
    if (!p.contains("SATTARIHI")) p.insert("SATTARIHI", today());
    if (!p.contains("SATAK")) p.insert("SATAK", "K");
    if (!p.contains("SATKUL")) p.insert("SATKUL", user());
    if (!p.contains("SATFIRMAID")) p.insert("SATFIRMAID", "1");
    if (!p.contains("SATTIPI")) p.insert("SATTIPI", "PEŞİN");
    addRow("SBASLIK", p);
    return id;
}

qint64 ReportEnv::addLine(qint64 satId, const QVariantMap& columns) {
    QVariantMap p = columns;
    const qint64 id = db.scalar("select gen_id(GEN_SFATDETAY_ID, 1) from rdb$database").toLongLong();
    p.insert("SFATID", id);
    p.insert("SFATBASID", satId);
    if (!p.contains("SFATTAR"))
        p.insert("SFATTAR", db.scalar("select SATTARIHI from SBASLIK where SATID = :ID", {{"ID", satId}}));
    addRow("SFATDETAY", p);
    return id;
}

QList<QStringList> ReportEnv::gridTexts(const data::DataGrid& grid) {
    QList<QStringList> out;
    const auto* model = grid.model();
    // Rows are walked up to visibleRowCount, and columns hidden in the grid are skipped.
    for (int r = 0; r < grid.visibleRowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(); ++c)
            if (!grid.isColumnHidden(c)) cells << model->index(r, c).data(Qt::DisplayRole).toString();
        out << cells;
    }
    return out;
}

QString ReportEnv::pdfText(const QString& file) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    // If pdftotext does not finish within 30 seconds, the result is an empty string.
    if (!p.waitForFinished(30000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}
