// The report screens' test bench: the till's bench (a private copy of the
// shop database, the data module, a main form with a logged-in user, the
// dialog, clock, sound and clipboard seams) plus printers that write PDFs,
// processes that start nothing, and printing in place of the preview window.
// Fixture rows are plain inserts on the checking connection:
//
//   ReportEnv env;                                  // ADMIN on 01.03.2024
//   qint64 id = env.addSale({{"SATTIPI", "PEŞİN"}, {"SATTAHNAKIT", 100}});
//   env.addLine(id, {{"SFATURUNAD", "ÇAY"}, {"SFATMIKTAR", 2}});
//   auto* f = env.open<TForm19>(Form19);           // created and shown
#pragma once

#include "reports/report_frame.h"
#include "tests/sales/till_env.h"

#include <QStringList>

#include <gtest/gtest.h>

class ReportEnv : public TillEnv {
public:
    explicit ReportEnv(const QString& user = QStringLiteral("ADMIN"));
    ~ReportEnv();

    TestPrinters printers;
    TestProcesses processes;

    // A closed retail sale of today by the user unless the columns say
    // otherwise; SATID from its generator, SATFATNO the key as text.
    qint64 addSale(const QVariantMap& columns);
    // A line of a sale, dated like its sale unless given; returns SFATID.
    qint64 addLine(qint64 satId, const QVariantMap& columns);
    void addRow(const QString& table, const QVariantMap& columns);

    // Creates a report screen and shows it.
    template <class T> T* open(T*& global) {
        global = new T;
        global->show();
        return global;
    }

    // Texts of a grid: its visible rows, each cell as shown.
    static QList<QStringList> gridTexts(const data::DataGrid& grid);
    static QString pdfText(const QString& file);

private:
    reports::PreviewRunner m_previousPreview;
};
