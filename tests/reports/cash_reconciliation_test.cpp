// The cash reconciliation: its arithmetic, the year list, and rows entered
// in the grid, committed at once.
#include "tests/reports/report_env.h"

#include "platform/data/data_grid.h"
#include "platform/ib/ib.h"
#include "reports/cash_reconciliation.h"

#include <QComboBox>
#include <QPushButton>

namespace {

TEST(CashReconciliation, Arithmetic) {
    struct Case {
        double nakit, b1, b2, bozuk, cikan, anapara, pc;
        double pos, kasa, sonuc, eksik, fazla;
    } cases[] = {
        {1000, 500, 250, 20, 100, 200, 1700, 750, 1670, 30, 30, 0},   // short
        {1000, 500, 250, 20, 100, 200, 1650, 750, 1670, -20, 0, -20}, // over, kept negative
        {1000, 500, 250, 20, 100, 200, 1670, 750, 1670, 0, 0, 0},     // even
        {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},                         // empty cells
        {0.1, 0.2, 0, 0, 0, 0, 0.3, 0.2, 0.30000000000000004, -0.00000000000000005551115123125783, 0,
         -0.00000000000000005551115123125783}, // never rounded
    };
    for (const Case& c : cases) {
        reports::Reconciliation r;
        r.nakit = c.nakit;
        r.banka[0] = c.b1;
        r.banka[1] = c.b2;
        r.bozuk = c.bozuk;
        r.cikan = c.cikan;
        r.anapara = c.anapara;
        r.pctoplam = c.pc;
        r = reports::reconcile(r);
        EXPECT_DOUBLE_EQ(r.postoplam, c.pos);
        EXPECT_DOUBLE_EQ(r.kasatoplam, c.kasa);
        EXPECT_DOUBLE_EQ(r.sonuc, c.sonuc);
        EXPECT_DOUBLE_EQ(r.eksik, c.eksik);
        EXPECT_DOUBLE_EQ(r.fazla, c.fazla);
    }
}

TEST(CashReconciliation, TheYearListHoldsTheCurrentYear) {
    for (int year : {2026, 2031}) {
        ReportEnv env;
        env.clock.set(QDateTime(QDate(year, 7, 14), QTime(18, 0)));
        TForm45* f = env.open(Form45);
        EXPECT_EQ(f->cbyil->currentText(), QString::number(year));
        EXPECT_EQ(f->cbay->currentText(), "7");
        EXPECT_EQ(f->cbyil->itemText(0), "2020");
        // A month change in that year works (no date error).
        f->cbay->setCurrentText("2");
        EXPECT_TRUE(f->cbayCloseUp());
        EXPECT_EQ(env.dialogs.count(ScriptedDialogs::Kind::Error), 0);
        f->close();
        delete Form45;
    }
}

int column(TForm45* f, const char* field) { return f->cxGrid1DBTableView1->columnForField(field); }

bool type(TForm45* f, const char* field, const QVariant& v) {
    const int row = f->cxGrid1DBTableView1->currentDataSetRow();
    return f->cxGrid1DBTableView1->dataSetModel()->editCell(row, column(f, field), v);
}

TEST(CashReconciliation, RowsAreComputedAndCommittedAsTheyAreTyped) {
    ReportEnv env;
    env.addUser("KASA1");
    // A row of last month stays out of this month's list.
    env.addRow("KASIYER", {{"TARIH", QDate(2024, 2, 28)}, {"KASA_ADI", "KASA1"}, {"NAKIT", 5}});
    TForm45* f = env.open(Form45);
    EXPECT_EQ(f->windowTitle(), "Kasa Sağlama");
    EXPECT_EQ(f->kasiyerler, (QStringList{"ADMIN", "KASA1"}));
    EXPECT_EQ(f->cxGrid1DBTableView1->visibleRowCount(), 0);
    f->cxButton4->click(); // "Sil" on an empty month does nothing
    EXPECT_EQ(env.db.scalar("select count(*) from KASIYER").toInt(), 1);

    f->cxButton1->click(); // "Ekle (F2)"
    ASSERT_EQ(f->ib1->state(), ib::DataSetState::Insert);
    EXPECT_EQ(f->ib1->fieldByName("TARIH").asDate(), env.today());
    // The first changed cell stores the row, before "Kaydet".
    ASSERT_TRUE(type(f, "KASA_ADI", "KASA1"));
    const QVariant kid = f->ib1->fieldByName("KID").value();
    EXPECT_EQ(env.db.scalar("select KASA_ADI from KASIYER where KID = :K", {{"K", kid}}).toString(), "KASA1");

    for (auto [field, value] : std::initializer_list<std::pair<const char*, double>>{
             {"NAKIT", 1000}, {"BANKA1", 500}, {"BANKA2", 250}, {"BOZUK", 20}, {"CIKAN", 100}, {"ANAPARA", 200},
             {"PCTOPLAM", 1700}})
        ASSERT_TRUE(type(f, field, value)) << field;
    auto stored = [&]() {
        return env.db.rows("select POSTOPLAM, KASATOPLAM, SONUC, EKSIK, FAZLA from KASIYER where KID = :K",
                           {{"K", kid}})
            .value(0);
    };
    EXPECT_EQ(stored(), (QVariantList{750.0, 1670.0, 30.0, 30.0, 0.0}));

    // A till total typed by hand is recomputed on the same change.
    ASSERT_TRUE(type(f, "KASATOPLAM", 5));
    EXPECT_EQ(stored(), (QVariantList{750.0, 1670.0, 30.0, 30.0, 0.0}));
    ASSERT_TRUE(type(f, "PCTOPLAM", 1650));
    EXPECT_EQ(stored(), (QVariantList{750.0, 1670.0, -20.0, 0.0, -20.0}));
    // The computed columns take no input.
    EXPECT_FALSE(type(f, "SONUC", 1));
    EXPECT_EQ(f->cxGrid1DBTableView1->footerValue(column(f, "FAZLA")).toDouble(), -20.0);

    // "Değiştir" and "İptal" discard an edit; "Sil" deletes without a question, committed.
    f->cxButton2->click();
    f->ib1->fieldByName("NAKIT").setAsFloat(1);
    f->cxButton5->click();
    EXPECT_DOUBLE_EQ(f->ib1->fieldByName("NAKIT").asFloat(), 1000);
    f->cxButton4->click();
    EXPECT_EQ(env.db.scalar("select count(*) from KASIYER").toInt(), 1);
    EXPECT_EQ(env.dialogs.log().size(), 0);

    // The month boxes show another month.
    f->cbay->setCurrentText("2");
    ASSERT_TRUE(f->cbayCloseUp());
    EXPECT_EQ(f->cxGrid1DBTableView1->visibleRowCount(), 1);
}

} // namespace
