// The sales reports on one small shop: two products, two tills, a return,
// a sale of yesterday and receipted sales around the month.
#include "tests/reports/report_env.h"

#include "common/trformat.h"
#include "platform/data/data_grid.h"
#include "platform/ib/ib.h"
#include "platform/sheet/sheet_reader.h"
#include "reports/discount_report.h"
#include "reports/product_report.h"
#include "reports/product_sales_report.h"
#include "shell/datamodule.h"
#include "reports/receipted_sales_report.h"
#include "reports/report_screens.h"
#include "reports/sales_queries.h"
#include "reports/returns_report.h"
#include "sales/retail_till.h"
#include "shell/mainform.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

namespace {

struct Shop {
    qint64 cay = 0, seker = 0;
    qint64 s1 = 0, s2 = 0, r1 = 0, s3 = 0;
};

Shop shopFixture(ReportEnv& env) {
    for (const char* name : {"KASA1", "AYSE"})
        if (env.user() != name) env.addUser(name);
    Shop s;
    const QDate d = env.today();
    s.cay = env.addProduct({{"UBARKOD", "8690000000011"}, {"UAD", "ÇAY 1 KG"}, {"UFIRMA", "ÇAYKUR"}, {"UGRUP1", "GIDA"}});
    s.seker = env.addProduct({{"UBARKOD", "8690000000028"}, {"UAD", "ŞEKER"}, {"UFIRMA", "TORKU"},
                              {"OBRK2", "1234567"}});
    auto line = [&](qint64 sale, qint64 uid, const QString& code, const QString& name, int qty, double price,
                    QVariant ana = {}) {
        env.addLine(sale, {{"SFATUID", QString::number(uid)}, {"SFATURUNBARKOD", code}, {"SFATURUNAD", name},
                           {"SFATUGR1", "GIDA"}, {"SFATMIKTAR", qty}, {"SFATTUTAR", price},
                           {"SFATTOPLAM", qty * price}, {"SFATANATUTAR", ana}});
    };
    s.s1 = env.addSale({{"SATKUL", "KASA1"}, {"SATTIPI", "PEŞİN"}, {"SATGENELTOP", 35}, {"SATFISTOPLAM", 35},
                        {"SATFISEKUNO", "E1"}, {"SATFIRMAADI", "10:05"}});
    line(s.s1, s.cay, "8690000000011", "ÇAY 1 KG", 3, 10, 33);  // discount -3: listed
    line(s.s1, s.seker, "8690000000028", "ŞEKER", 1, 5, 5.05);   // -0.05: not listed
    s.s2 = env.addSale({{"SATKUL", "AYSE"}, {"SATTIPI", "POS"}, {"SATGENELTOP", 20}, {"SATFIRMAADI", "11:00"}});
    line(s.s2, s.cay, "8690000000011", "ÇAY 1 KG", 2, 10, 20.2); // -0.2: listed
    s.r1 = env.addSale({{"SATKUL", "KASA1"}, {"SATFIRMAID", "2"}, {"SATFIRMAADI", "SATIŞ İADESİ 12:00"},
                        {"SATGENELTOP", -10}});
    line(s.r1, s.cay, "8690000000011", "ÇAY 1 KG", 1, -10, -9);   // a return is no discount
    s.s3 = env.addSale({{"SATKUL", "KASA1"}, {"SATTARIHI", d.addDays(-1)}, {"SATGENELTOP", 50}});
    line(s.s3, s.cay, "8690000000011", "ÇAY 1 KG", 5, 10);
    env.addSale({{"SATFIRMAID", "2"}, {"SATTARIHI", d.addDays(-1)}, {"SATGENELTOP", -5}}); // yesterday's return
    // Receipted sales around the range Tpossat lists from 01.03: 31.01 .. 01.03.
    env.addSale({{"SATTARIHI", QDate(2024, 1, 31)}, {"SATFISTOPLAM", 7}});
    env.addSale({{"SATTARIHI", QDate(2024, 1, 30)}, {"SATFISTOPLAM", 9}});
    env.addSale({{"SATTARIHI", QDate(2024, 2, 15)}, {"SATFISTOPLAM", 0}});
    for (auto [uid, qty] : {std::pair{s.cay, 10}, {s.cay, -9}, {s.seker, 10}})
        env.addRow("STOK", {{"STUID", QString::number(uid)}, {"STADET", qty}, {"STGTUR", "a"},
                            {"STISTARIH", d.addDays(-10)}});
    return s;
}

TEST(SalesReports, ProductSales) {
    ReportEnv env;
    shopFixture(env);
    TForm33* f = env.open(Form33);
    EXPECT_EQ(f->windowTitle(), "Satış Raporları");
    ASSERT_TRUE(f->prepare());
    // 3 + 2 sold, 1 returned: 4; the stock of 1 is drawn white on red.
    EXPECT_EQ(ReportEnv::gridTexts(*f->cxGrid1),
              (QList<QStringList>{{"8690000000011", "ÇAY 1 KG", "GIDA", "", "4", "40,00", "ÇAYKUR", "1"},
                                  {"8690000000028", "ŞEKER", "GIDA", "", "1", "5,00", "TORKU", "10"}}));
    EXPECT_EQ(f->cxGrid1->rowStyle(0, false).background, QColor(Qt::red));
    EXPECT_NE(f->cxGrid1->rowStyle(1, false).background, QColor(Qt::red));
    EXPECT_EQ(f->cxGrid1->footerValue(4).toInt(), 5);
    f->mc1->setDate(env.today().addDays(-1));
    ASSERT_TRUE(f->prepare());
    EXPECT_EQ(f->cxGrid1->value(0, "MIKTAR").toInt(), 9);

    env.dialogs.expectSaveFile(QDir(env.folder()).filePath("satis.xls"));
    EXPECT_TRUE(f->exportList());
    sheet::SheetTable t;
    ASSERT_TRUE(sheet::readFirstSheet(QDir(env.folder()).filePath("satis.xls"), &t));
    EXPECT_EQ(t.rowCount(), 3);
    EXPECT_EQ(t.cell(1, 4), "9");
    delete Form33; // the next case opens it from the menu
}

TEST(SalesReports, DiscountedLines) {
    struct Case {
        const char* user;
        const char* till; // chosen in the box ("" = as the screen sets it)
        QStringList lines; // "till sale-no discount"
        bool boxEnabled;
    };
    const Case cases[] = {
        {"ADMIN", "ADMIN", {"KASA1 -3,00", "AYSE -0,20"}, true},
        {"ADMIN", "KASA1", {"KASA1 -3,00"}, true},
        {"AYSE", "", {"AYSE -0,20"}, false},
    };
    for (const Case& c : cases) {
        ReportEnv env(c.user);
        shopFixture(env);
        TForm29* f = env.open(Form29);
        EXPECT_EQ(f->cxComboBox1->isEnabled(), c.boxEnabled) << c.user;
        if (!c.boxEnabled) {
            EXPECT_EQ(f->cxComboBox1->currentText(), c.user);
        }
        if (*c.till) f->cxComboBox1->setCurrentText(c.till);
        ASSERT_TRUE(f->report());
        QStringList got;
        for (int r = 0; r < f->cxGrid1->visibleRowCount(); ++r)
            got << f->cxGrid1->value(f->cxGrid1->dataSetRow(r), "SATKUL").toString() + " " +
                       TrFormat::fixed(f->cxGrid1->value(f->cxGrid1->dataSetRow(r), "ISKONTO").toDouble(), 2);
        EXPECT_EQ(got, c.lines) << c.user << " " << c.till;
        f->close();
        delete Form29;
    }

    // Excel only with rows; iskonto.xls in the current directory, opened by the shell.
    ReportEnv env;
    shopFixture(env);
    TForm29* f = env.open(Form29);
    EXPECT_FALSE(f->exportIskontoXls()); // not run yet
    f->cxDateEdit1->setDate(QDate(2023, 1, 1));
    f->cxDateEdit2->setDate(QDate(2023, 1, 2));
    ASSERT_TRUE(f->report());
    EXPECT_FALSE(f->exportIskontoXls()); // empty
    f->cxDateEdit2->setDate(env.today());
    ASSERT_TRUE(f->report());
    EXPECT_TRUE(f->exportIskontoXls());
    EXPECT_EQ(env.processes.opened(), QStringList{QDir::current().absoluteFilePath("iskonto.xls")});
    EXPECT_EQ(f->cxGrid1->footerText(9), "Toplam:");
}

// The report's product: the code exactly first (main and extra barcodes),
// so a full code that also stands inside an older product's barcode finds
// its own; only a code no product has exactly is looked for inside the
// barcodes (the oldest product that has it), '%' and '_' taken literally.
TEST(SalesReports, OneProductsCodeFindsItsOwnProductBeforeThoseContainingIt) {
    ReportEnv env;
    const qint64 longer = env.addProduct({{"UBARKOD", "18690000000011"}, {"UAD", "ÇAY UZUN"}});
    const Shop s = shopFixture(env);
    const qint64 wild = env.addProduct({{"UBARKOD", "12%45_78"}, {"UAD", "YÜZDE"}});
    env.addProduct({{"UBARKOD", "12345678"}, {"UAD", "DÜZ"}});
    struct Case {
        const char* name;
        QString code;
        std::optional<qint64> found;
    };
    const Case cases[] = {
        {"a code also inside an older product's barcode", "8690000000011", s.cay},
        {"an extra barcode", "1234567", s.seker},
        {"no exact code: the oldest containing it", "869000000", longer},
        {"'%' and '_' literally", "2%45_7", wild},
        {"nothing has it", "999999", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(reports::sales::productByBarcode(*dm1->ib1, *dm1->ibt1, c.code), c.found);
    }
}

TEST(SalesReports, OneProductsSales) {
    ReportEnv env;
    const Shop s = shopFixture(env);
    TForm42* f = env.open(Form42);
    EXPECT_EQ(f->DateTimePicker1->date(), env.today().addDays(-7));

    // Only digits reach the box; letters are dropped.
    QTest::keyClicks(f->Edit1, "12a3b45");
    EXPECT_EQ(f->Edit1->text(), "12345");
    f->SpeedButton1->click(); // 5 digits
    EXPECT_EQ(env.dialogs.lastText(), "Barkod 6 karakterden kısa olamaz.");
    f->Edit1->setText("999999");
    EXPECT_FALSE(f->report());
    EXPECT_EQ(env.dialogs.lastText(), "Ürün Bulunamadı.");

    struct Case {
        const char* code;
        int rows;
        const char *listed, *stock, *sold;
    } cases[] = {{"8690000000011", 4, "11", "1", "9"}, {"1234567", 1, "1", "10", "1"}, {"000000011", 4, "11", "1", "9"}};
    for (const Case& c : cases) {
        f->Edit1->setText(c.code);
        QTest::keyClick(f->Edit1, Qt::Key_Return);
        EXPECT_EQ(f->cxGrid1->visibleRowCount(), c.rows) << c.code;
        EXPECT_EQ(f->Label4->text(), c.listed) << c.code;
        EXPECT_EQ(f->Label5->text(), c.stock) << c.code;
        EXPECT_EQ(f->Label6->text(), c.sold) << c.code;
    }

    // A double click opens the till on the line's sale.
    sales::registerRetailTill();
    f->Edit1->setText("1234567");
    ASSERT_TRUE(f->report());
    ASSERT_TRUE(f->openSaleInTill(0));
    ASSERT_NE(Form12, nullptr);
    EXPECT_EQ(Form12->ib1->fieldByName("SATID").asLargeInt(), s.s1);
}

TEST(SalesReports, TheTillOpensOnlyWithTheTillRight) {
    ReportEnv env("AYSE");
    shopFixture(env);
    env.db.exec("update KUL set PARSATEKRAN = 'H' where KULAD = 'AYSE'");
    sales::registerRetailTill();
    TForm42* f = env.open(Form42);
    f->Edit1->setText("8690000000011");
    ASSERT_TRUE(f->report());
    EXPECT_FALSE(f->openSaleInTill(0));
    EXPECT_EQ(Form12, nullptr);
}

TEST(SalesReports, ReturnsOfADay) {
    ReportEnv env;
    const Shop s = shopFixture(env);
    TForm22* f = env.open(Form22);
    ASSERT_TRUE(f->listReturns());
    EXPECT_EQ(ReportEnv::gridTexts(*f->cxGrid1),
              (QList<QStringList>{{"SATIŞ İADESİ 12:00", "-10,00", "KASA1", "PEŞİN"}}));
    ASSERT_TRUE(f->listLines(0));
    EXPECT_EQ(ReportEnv::gridTexts(*f->cxGrid2),
              (QList<QStringList>{{"8690000000011", "ÇAY 1 KG", "1", "-10,00", "-10,00"}}));
    f->mc1->setDate(env.today().addDays(-1)); // the date change lists that day
    EXPECT_EQ(f->cxGrid1->visibleRowCount(), 1);
    EXPECT_FALSE(f->ib2->active());
    EXPECT_NE(f->cxGrid1->value(0, "SATID").toLongLong(), s.r1);
}

TEST(SalesReports, ReceiptedSales) {
    ReportEnv env;
    const Shop s = shopFixture(env);
    Tpossat* f = env.open(possat);
    ASSERT_TRUE(f->report());
    // From 30 days before the first picker: 31.01 .. 01.03, receipt total above 0.
    QList<qint64> ids;
    for (int r = 0; r < f->cxGrid1->visibleRowCount(); ++r) ids << f->cxGrid1->value(r, "SATID").toLongLong();
    ASSERT_EQ(ids.size(), 2);
    EXPECT_EQ(ids[0], s.s1); // ordered by the key
    EXPECT_EQ(f->cxGrid1->value(0, "SATFISEKUNO").toString(), "E1");
    EXPECT_EQ(f->cxGrid1->value(1, "SATTARIHI").toDate(), QDate(2024, 1, 31));
}

TEST(SalesReports, EveryEntryOpensItsReport) {
    // Screens the cases before left open belong to their own (gone) shops.
    Form29 = nullptr;
    Form42 = nullptr;
    Form22 = nullptr;
    possat = nullptr;
    ReportEnv env;
    reports::registerReportScreens();
    struct Case {
        const char* entry;
        const char* object;
        const char* caption;
    } cases[] = {{"Kasa1", "Form19", "Kasa Rapor Ekranı"},       {"KasiyerRaporu1", "Form45", "Kasa Sağlama"},
                 {"KarRaporu1", "Form5", "Kârlılık Raporu"},      {"SatisRaporu1", "Form33", "Satış Raporları"},
                 {"IskontoRaporu1", "Form29", "İskonto Rapor Ekranı"}, {"UrunSatisRaporu1", "Form42", "Ürün Satış Raporu"},
                 {"SatisIadeRaporu1", "Form22", "Satış İadesi Raporu"}, {"POSDetayRaporu1", "possat", "POS Detay Raporu"},
                 {"SatisSilmeRaporu1", "Form46", "Silinen Ürün Raporu"}, {"StokGirisRaporu1", "Form47", "Stok Giriş Raporu"}};
    for (const Case& c : cases) {
        // A wrong report password refuses; the right one opens the screen once.
        env.dialogs.expectPassword(QString("1"), "Şifre Giriniz(E/H)");
        Form3->openEntry(c.entry);
        EXPECT_EQ(Form3->findChild<QWidget*>(c.object), nullptr) << c.entry;
        env.dialogs.expectPassword(QString("1234"), "Şifre Giriniz(E/H)");
        Form3->openEntry(c.entry);
        auto* w = Form3->findChild<QWidget*>(c.object);
        ASSERT_NE(w, nullptr) << c.entry;
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.caption));
        delete w;
    }
}

} // namespace

namespace {

// The statement the sales-per-product report ran before: each group's stock
// summed by a look-up of its own.
const char* const kProductSalesByLookUp =
    "select SFATURUNBARKOD, SFATURUNAD, SFATUGR1, SFATUGR2, sum(case when SFATTUTAR < 0 then SFATMIKTAR * -1 "
    "else SFATMIKTAR end) as MIKTAR, round( sum(SFATTOPLAM), 2) as TOPLAM, (select UFIRMA from URUNLER where "
    "UID = SFATUID) as FIRMA, (Select sum(stadet) from stok where STUID=SFATUID) as KALAN from SFATDETAY where "
    "SFATTAR between :tar1 and :tar2 group by SFATUID, SFATURUNBARKOD, SFATURUNAD, SFATUGR1, SFATUGR2 order by "
    "miktar desc";

// A report's rows as texts, amounts to the kuruş; `ordered` is false when
// MIKTAR ever rises from one row to the next.
QStringList productSalesRows(ib::Database& db, ib::Transaction& tr, const QString& sql, const QDate& from,
                             const QDate& to, bool* ordered = nullptr) {
    ib::Query q(&db, &tr);
    q.setSQL(sql);
    q.paramByName("tar1").setAsDate(from);
    q.paramByName("tar2").setAsDate(to);
    q.open();
    QStringList out;
    qint64 last = std::numeric_limits<qint64>::max();
    if (ordered) *ordered = true;
    for (; !q.eof(); q.next()) {
        QStringList cells;
        for (const char* f : {"SFATURUNBARKOD", "SFATURUNAD", "SFATUGR1", "SFATUGR2", "FIRMA"}) {
            const ib::Field& v = q.fieldByName(f);
            cells << (v.isNull() ? QStringLiteral("<null>") : v.asString());
        }
        const ib::Field& miktar = q.fieldByName("MIKTAR");
        const ib::Field& toplam = q.fieldByName("TOPLAM");
        const ib::Field& kalan = q.fieldByName("KALAN");
        cells << (miktar.isNull() ? QStringLiteral("<null>") : QString::number(miktar.asLargeInt()))
              << (toplam.isNull() ? QStringLiteral("<null>") : QString::number(qRound64(toplam.asFloat() * 100)))
              << (kalan.isNull() ? QStringLiteral("<null>") : QString::number(kalan.asLargeInt()));
        if (ordered && !miktar.isNull()) {
            if (miktar.asLargeInt() > last) *ordered = false;
            last = miktar.asLargeInt();
        }
        out << cells.join('|');
    }
    q.close();
    out.sort();
    return out;
}

} // namespace

// On a generated shop (a year of sales, the ledger of every movement) with
// the odd rows a shop gathers: a product sold under a second name, one
// without ledger rows, one whose ledger quantities are empty, lines of a
// deleted product and lines without a product, names of one product that
// differ in case, Turkish I's or trailing spaces. The report gives the rows,
// quantities, totals to the kuruş, suppliers and stock figures of the
// statement it ran before, over a month, the whole year, one day and a
// period without sales.
TEST(SalesReports, ProductSalesMatchTheLookUpStatementOnAGeneratedShop) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/shop.fdb";
    QProcess createdb;
    createdb.start(QStringLiteral(KAVRUN_SOURCE_DIR "/tools/createdb"), {path, "--large=100"});
    ASSERT_TRUE(createdb.waitForFinished(600000));
    ASSERT_EQ(createdb.exitCode(), 0) << createdb.readAllStandardError().toStdString();

    TestDb shop = TestDb::existing(path, TestDb::Embedded);
    ib::Database db;
    ib::Transaction tr(&db);
    shop.connect(db, tr);
    auto exec = [&](const QString& sql) {
        ib::Query q(&db, &tr);
        q.setSQL(sql);
        q.execSQL();
    };
    const QDate today = QDate::currentDate();
    const QDate monthStart = QDate(today.year(), today.month(), 1).addMonths(-1);
    const QDate monthEnd = monthStart.addMonths(1).addDays(-1);
    // Products sold last month, in key order, for the odd rows.
    ib::Query sold(&db, &tr);
    sold.setSQL("select first 5 distinct cast(SFATUID as bigint) from SFATDETAY where SFATTAR between :a and :b "
                "and SFATUID is not null order by 1");
    sold.paramByName("a").setAsDate(monthStart);
    sold.paramByName("b").setAsDate(monthEnd);
    sold.open();
    QStringList uids;
    for (; !sold.eof(); sold.next())
        uids << sold.field(0).asString();
    sold.close();
    ASSERT_EQ(uids.size(), 5);
    exec(QString("update SFATDETAY set SFATURUNAD = SFATURUNAD || ' YENİ' where SFATID = (select min(SFATID) "
                 "from SFATDETAY where SFATUID = '%1' and SFATTAR between '%2' and '%3')")
             .arg(uids[0], monthStart.toString(Qt::ISODate), monthEnd.toString(Qt::ISODate)));
    // Names of one product that differ in case, in the Turkish dotted and
    // dotless I, or only by trailing spaces, each on a line of its own.
    for (const char* name : {"ELMA", "elma", "Elma", "ELMA ", "ELMA  ", "İNCİR", "INCIR", "ıncır", "incir"})
        exec(QString("update SFATDETAY set SFATUID = '%1', SFATURUNAD = '%2' where SFATID = (select min(SFATID) "
                     "from SFATDETAY where SFATUID <> '%1' and SFATTAR between '%3' and '%4')")
                 .arg(uids[0], QString::fromUtf8(name), monthStart.toString(Qt::ISODate),
                      monthEnd.toString(Qt::ISODate)));
    exec(QString("delete from STOK where STUID = '%1'").arg(uids[1]));
    exec(QString("update STOK set STADET = null where STUID = '%1'").arg(uids[2]));
    exec(QString("delete from URUNLER where UID = %1").arg(uids[3]));
    exec(QString("update SFATDETAY set SFATUID = null where SFATUID = '%1'").arg(uids[4]));
    tr.commitRetaining();

    const QString now = reports::sales::productSalesSql();
    struct Period {
        const char* name;
        QDate from, to;
        bool rows;
    } periods[] = {{"last month", monthStart, monthEnd, true},
                   {"the whole year", today.addDays(-400), today, true},
                   {"one day", monthStart.addDays(9), monthStart.addDays(9), true},
                   {"no sales", today.addYears(-5), today.addYears(-4), false}};
    for (const Period& p : periods) {
        SCOPED_TRACE(p.name);
        bool ordered = false;
        const QStringList rows = productSalesRows(db, tr, now, p.from, p.to, &ordered);
        EXPECT_EQ(rows, productSalesRows(db, tr, kProductSalesByLookUp, p.from, p.to));
        EXPECT_TRUE(ordered) << "the most sold first";
        EXPECT_EQ(!rows.isEmpty(), p.rows);
    }
    // The odd rows are there: two names of one product, no stock figure for
    // the product without ledger rows nor for the lines without a product.
    const QStringList month = productSalesRows(db, tr, now, monthStart, monthEnd);
    EXPECT_GE(month.filter(" YENİ|").size(), 1);
    for (const char* name : {"|ELMA|", "|elma|", "|Elma|", "|İNCİR|", "|INCIR|", "|ıncır|", "|incir|"})
        EXPECT_EQ(month.filter(QString::fromUtf8(name)).size(), 1) << name;
    EXPECT_GE(month.filter(QRegularExpression("\\|<null>$")).size(), 2);
    tr.commit();
    db.close();
}
