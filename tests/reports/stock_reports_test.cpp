// Removed lines and stock entries.
#include "tests/reports/report_env.h"

#include "platform/data/data_grid.h"
#include "platform/ib/ib.h"
#include "reports/stock_reports.h"
#include "shell/datamodule.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

// overallMargin computes sales × 100 / cost − 100 and returns it as text, rounding a fraction up:
// 600 and 1000 give 66.7, shown as 67, and 300 and 301 give 0.33, shown as 1. A zero or null cost
// gives 0.
TEST(StockEntries, OverallMargin) {
    struct Case {
        QVariant cost, sales;
        const char* text;
    } cases[] = {{80.0, 100.0, "25"},      {600.0, 1000.0, "67"},  {0.0, 100.0, "0"},
                 {QVariant(), 100.0, "0"}, {1000.0, 800.0, "-20"}, {300.0, 301.0, "1"}};
    for (const Case& c : cases)
        EXPECT_EQ(reports::stock::overallMargin(c.cost, c.sales), c.text) << c.text;
}

// A list longer than a packet: its first rows are read and shown, the
// footer and the margin are those of every row; the find panel and a sort
// look at every row.
TEST(StockEntries, AListLongerThanAPacketShowsItsFirstRowsWithTheFiguresOfAll) {
    ReportEnv env;
    const QDate d = env.today();
    // ÇAY costs 8 and sells at 10; TUZ, below, costs 2 and sells at 3.
    const qint64 a = env.addProduct({{"UBARKOD", "8690000000011"},
                                     {"UAD", "ÇAY"},
                                     {"USONALFIYAT", 8},
                                     {"USONSATFIY", 10},
                                     {"UFIRMA", "ÇAYKUR"}});
    const qint64 c = env.addProduct({{"UBARKOD", "8690000000035"},
                                     {"UAD", "TUZ"},
                                     {"USONALFIYAT", 2},
                                     {"USONSATFIY", 3},
                                     {"UFIRMA", "BILLUR"}});
    // 450 entries, every third of them TUZ.
    env.db.exec(
        QStringLiteral("execute block as declare i integer = 0; begin while (i < 450) do begin "
                       "insert into STOK (STUID, STBARKOD, STUAD, STGTUR, STADET, STISTARIH) values "
                       "(iif(mod(:i, 3) = 2, '%1', '%2'), 'x', 'u', 'a', 1, '%3'); i = i + 1; end end")
            .arg(c)
            .arg(a)
            .arg(d.toString(Qt::ISODate)));
    TForm47* f = env.open(Form47);
    ASSERT_TRUE(f->hazirla());
    // hazirla reads only the first packet of rows, yet the footer sums all 450: cost 300 × 8 + 150
    // × 2 = 2 700, sales 300 × 10 + 150 × 3 = 3 450.
    EXPECT_EQ(f->ib1->recordCount(), TForm47::kFetchPacket);
    EXPECT_FALSE(f->ib1->allFetched());
    EXPECT_DOUBLE_EQ(f->cxGrid1->footerValue(10).toDouble(), 300 * 8 + 150 * 2);
    EXPECT_DOUBLE_EQ(f->cxGrid1->footerValue(11).toDouble(), 300 * 10 + 150 * 3);
    EXPECT_EQ(f->Label8->text(), "28"); // 3 450 × 100 / 2 700 − 100 = 27.8, up to 28
    // Typing BILLUR keeps the 150 TUZ rows, so cost 300 and sales 450 give a margin of 450 × 100 /
    // 300 − 100 = 50.
    QTest::keyClicks(f->findBox, "BILLUR");
    EXPECT_EQ(f->cxGrid1->visibleRowCount(), 150);
    EXPECT_DOUBLE_EQ(f->cxGrid1->footerValue(10).toDouble(), 150 * 2);
    EXPECT_EQ(f->Label8->text(), "50");
    f->findBox->clear();
    // Clearing the find text shows all 450 rows again with the full figures.
    EXPECT_EQ(f->cxGrid1->visibleRowCount(), 450);
    EXPECT_DOUBLE_EQ(f->cxGrid1->footerValue(10).toDouble(), 300 * 8 + 150 * 2);
    EXPECT_EQ(f->Label8->text(), "28");
    // A new list, then a sort by "Firma": every row sorted, BILLUR first.
    ASSERT_TRUE(f->hazirla());
    // A new list again stops after its first packet.
    ASSERT_FALSE(f->ib1->allFetched());
    QHeaderView* header = f->cxGrid1->horizontalHeader();
    // A click in the middle of header section 9, the FIRMA column, sorts the grid. This fetches
    // every row, and the 150 BILLUR rows come before ÇAYKUR.
    QTest::mouseClick(
        header->viewport(), Qt::LeftButton, {},
        QPoint(header->sectionViewportPosition(9) + header->sectionSize(9) / 2, header->height() / 2));
    EXPECT_TRUE(f->ib1->allFetched());
    EXPECT_EQ(f->cxGrid1->value(149, "FIRMA").toString(), "BILLUR");
    EXPECT_EQ(f->cxGrid1->value(150, "FIRMA").toString(), "ÇAYKUR");
}

TEST(StockEntries, EntriesAtTodaysPrices) {
    ReportEnv env;
    const QDate d = env.today();
    // ÇAY has costs and a supplier, ŞEKER costs 0, and TUZ has no buying price at all.
    const qint64 a = env.addProduct({{"UBARKOD", "8690000000011"},
                                     {"UAD", "ÇAY"},
                                     {"USONALFIYAT", 8},
                                     {"USONSATFIY", 10},
                                     {"UFIRMA", "ÇAYKUR"},
                                     {"UGRUP1", "GIDA"}});
    const qint64 b = env.addProduct(
        {{"UBARKOD", "8690000000028"}, {"UAD", "ŞEKER"}, {"USONALFIYAT", 0}, {"USONSATFIY", 5}});
    const qint64 c = env.addProduct({{"UBARKOD", "8690000000035"}, {"UAD", "TUZ"}, {"USONSATFIY", 3}});
    // Each row's barcode is 'x' followed by the uid, which the find panel and the clipboard check
    // use later.
    auto entry = [&](qint64 uid, const char* kind, int qty, QDate day) {
        env.addRow("STOK", {{"STUID", QString::number(uid)},
                            {"STBARKOD", "x" + QString::number(uid)},
                            {"STUAD", "u" + QString::number(uid)},
                            {"STGTUR", kind},
                            {"STADET", qty},
                            {"STISTARIH", day}});
    };
    entry(a, "a", 10, d);
    entry(b, "a", 4, d);  // bought at 0: no margin, the report stands
    entry(c, "i", 2, d);  // no buying price at all
    entry(a, "s", -3, d); // a sale: never listed
    entry(a, "a", -2, d); // a negative entry
    // This row is dated the day before, so it falls outside the list: only the three rows of a, b
    // and c dated today are shown.
    entry(a, "a", 7, d.addDays(-1));
    TForm47* f = env.open(Form47);
    ASSERT_TRUE(f->hazirla());
    // A zero or missing cost must not raise an error dialog while the list loads.
    EXPECT_EQ(env.dialogs.count(ScriptedDialogs::Kind::Error), 0);
    ASSERT_EQ(f->cxGrid1->visibleRowCount(), 3);
    // Rows are found by STUID because the test does not fix the list's order.
    auto rowOf = [&](qint64 uid) {
        for (int r = 0; r < 3; ++r)
            if (f->cxGrid1->value(r, "STUID").toString() == QString::number(uid)) return r;
        return -1;
    };
    const int ra = rowOf(a), rb = rowOf(b), rc = rowOf(c);
    // For ÇAY: margin (10 − 8) / 8 × 100 = 25, cost 10 × 8 = 80, sales 10 × 10 = 100.
    EXPECT_DOUBLE_EQ(f->cxGrid1->value(ra, "KAR").toDouble(), 25);
    EXPECT_DOUBLE_EQ(f->cxGrid1->value(ra, "ALTOPLAM").toDouble(), 80);
    EXPECT_DOUBLE_EQ(f->cxGrid1->value(ra, "SATTOPLAM").toDouble(), 100);
    EXPECT_EQ(f->cxGrid1->value(ra, "FIRMA").toString(), "ÇAYKUR");
    // A zero cost leaves KAR null; a missing cost leaves both KAR and the cost total null.
    EXPECT_TRUE(f->cxGrid1->value(rb, "KAR").isNull());
    EXPECT_TRUE(f->cxGrid1->value(rc, "KAR").isNull());
    EXPECT_TRUE(f->cxGrid1->value(rc, "ALTOPLAM").isNull());
    // Cost 80 + 0 (+ nothing), sales 100 + 20 + 6.
    EXPECT_DOUBLE_EQ(f->cxGrid1->footerValue(10).toDouble(), 80);
    EXPECT_DOUBLE_EQ(f->cxGrid1->footerValue(11).toDouble(), 126);
    EXPECT_EQ(f->Label8->text(), "58"); // 126 × 100 / 80 − 100 = 57.5, up to 58

    // With cb1 checked, only ÇAY's negative entry is listed.
    f->cb1->setChecked(true);
    ASSERT_TRUE(f->hazirla());
    ASSERT_EQ(f->cxGrid1->visibleRowCount(), 1);
    EXPECT_EQ(f->cxGrid1->value(0, "STADET").toInt(), -2);

    // Only zero-cost rows: the margin stays "0".
    env.db.exec("update URUNLER set USONALFIYAT = 0");
    // With every cost at zero, the total cost is 0 and the margin text falls back to 0.
    f->cb1->setChecked(false);
    ASSERT_TRUE(f->hazirla());
    EXPECT_EQ(f->Label8->text(), "0");

    // The find panel; a double click copies the barcode and asks for the product card.
    f->findBox->setText("x" + QString::number(b));
    // The find panel matches the barcode text of ŞEKER's row.
    EXPECT_EQ(f->cxGrid1->visibleRowCount(), 1);
    qint64 opened = 0;
    // openProductCard is a static hook. The test puts a recorder in it and clears it again
    // afterwards, so no later code calls the recorder.
    TForm47::openProductCard = [&](qint64 uid, QWidget*) { opened = uid; };
    f->openProduct(f->cxGrid1->dataSetRow(0));
    TForm47::openProductCard = nullptr;
    EXPECT_EQ(opened, b);
    EXPECT_EQ(env.clipboard.text(), "x" + QString::number(b));
}

TEST(RemovedLines, ListAndEmptyBehindTheAccessCode) {
    ReportEnv env;
    const qint64 sale = env.addSale({{"SATKUL", "KASA1"}});
    for (int i = 0; i < 3; ++i)
        env.addLine(sale, {{"SFATURUNBARKOD", QString("869000000001%1").arg(i)},
                           {"SFATURUNAD", "ÜRÜN"},
                           {"SFATTUTAR", 2.5},
                           {"SFATMIKTAR", 1},
                           {"SFATKUL", "KASA1"}});
    env.db.exec("delete from SFATDETAY"); // the database records each removed line
    TForm46* f = env.open(Form46);
    ASSERT_EQ(f->cxGrid1->visibleRowCount(), 3);
    // Column 5's footer counts the rows and column 7's sums the amounts: 3 × 2.5 = 7.5.
    EXPECT_EQ(f->cxGrid1->footerText(5), "Adet: 3");
    EXPECT_DOUBLE_EQ(f->cxGrid1->footerValue(7).toDouble(), 7.5);
    EXPECT_EQ(f->cxGrid1->value(0, "SSKASIYER").toString(), "KASA1");

    // A wrong code or a cancel leaves the table and shows nothing.
    for (std::optional<QString> wrong : {std::optional<QString>("1"), std::optional<QString>()}) {
        // Each attempt asks once with this prompt. A wrong code and a cancelled prompt both make
        // tabloBosalt return false.
        env.dialogs.expectPassword(wrong, "Şifre Giriniz(E/H)");
        EXPECT_FALSE(f->tabloBosalt());
    }
    // Two prompts were logged and all three rows are still there, so neither failed attempt
    // deleted anything.
    EXPECT_EQ(env.dialogs.log().size(), 2);
    EXPECT_EQ(f->cxGrid1->visibleRowCount(), 3);

    env.dialogs.expectPassword(QString("1234"));
    // The accepted code empties the grid at once.
    EXPECT_TRUE(f->tabloBosalt());
    EXPECT_EQ(f->cxGrid1->visibleRowCount(), 0);
    // Permanent with the next commit of the shared transaction; the next removed line is 1 again.
    dm1->ibt1->commitRetaining();
    const qint64 line = env.addLine(sale, {{"SFATURUNAD", "SON"}, {"SFATKUL", "KASA1"}});
    // Deleting the new line records it as removed line SSID 1, which shows the keys were restarted
    // along with the emptied table.
    env.db.exec("delete from SFATDETAY where SFATID = :ID", {{"ID", line}});
    EXPECT_EQ(env.db.rows("select SSID, SSUAD from SATIS_SILINEN"),
              (QList<QVariantList>{{1, QString("SON")}}));
}

} // namespace
