// The close, reopen and cancel of a purchase invoice: the rows a close
// writes and replaces, the one commit of a close (a failing step leaves
// everything as it was), the refusals before anything is written, the
// report password of the cancel, and a retail sale with the same key that
// none of them touches.
#include "backoffice/purchase_queries.h"
#include "backoffice/purchase_steps.h"
#include "backoffice/purchases.h"
#include "platform/data/data_grid.h"
#include "platform/data/db_edits.h"
#include "platform/ib/ib.h"
#include "platform/ib/rows.h"
#include "shell/datamodule.h"
#include "shell/mainform.h"
#include "tests/backoffice/purchase_env.h"
#include "tests/fixtures/keyed_dialogs.h"
#include "tests/fixtures/window_input.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QWindow>

#include <QApplication>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace {

const char* kTea = "8690000000011";
const char* kSugar = "8690000000028";

struct Bench : PurchaseEnv {
    qint64 tea = 0, sugar = 0, supplier = 0;
    explicit Bench(const std::function<void(TestDb&)>& prepare = {}) : PurchaseEnv(prepare) {
        tea = addProduct({{"UBARKOD", kTea}, {"UAD", "ÇAY 1 KG"}, {"USONALFIYAT", 10.0}, {"USONSATFIY", 15.0},
                          {"UKDVMATRAH", 20}, {"UAKPAS", "P"}});
        sugar = addProduct({{"UBARKOD", kSugar}, {"UAD", "ŞEKER 5 KG"}, {"USONALFIYAT", 20.0},
                            {"USONSATFIY", 30.0}, {"UKDVMATRAH", 10}, {"UAKPAS", "P"}});
        supplier = addSupplier("ABC TOPTAN", 0);
    }
    // A new invoice of the given payment type with 2 x tea at 10 and 1 x sugar at 25.
    qint64 invoice(const QString& payment) {
        TForm9* f = openScreen();
        const qint64 alid = newInvoice("ABC TOPTAN");
        f->ib1->edit();
        f->ib1->fieldByName("ALFATTIPI").setAsString(payment);
        f->ib1->post();
        scan(kTea);
        enter(f->edit5, "2");
        scan(kSugar);
        enter(f->edit5, "1");
        enter(f->edit6, "25");
        return alid;
    }
    void close(qint64 alid) {
        TForm9* f = screen();
        f->openInvoice(QString::number(alid));
        dialogs.expectQuestion(true, "Fatura Kapanacak...\rBu işlemi yaparsanız");
        ASSERT_TRUE(f->faturaKapat());
    }
    double balance(qint64 cid) {
        return db.scalar("select coalesce(sum(iif(CKODTIP = 'Alacak', CKTUTAR, -CKTUTAR)), 0) from CARIKART "
                         "where CHMFID = :C",
                         {{"C", cid}})
            .toDouble();
    }
    int count(const QString& sql, qint64 alid) { return db.scalar(sql, {{"ID", alid}}).toInt(); }
    // Everything a purchase's close and cancel may touch, as text.
    QStringList snapshot() {
        QStringList out;
        for (const char* sql :
             {"select STID, STTIP, STADET, STASID, STGTUR from STOK order by STID",
              "select CKID, CKTIP, CKODTIP, CKTUTAR, CKASFID from CARIKART order by CKID",
              "select UFID, UID, UALFIY, UFATID from UFIYDEG order by UFID",
              "select UID, USONALFIYAT, UFIRMA, UAKPAS, USONSATFIY from URUNLER order by UID",
              "select ALID, ALFATAK, ALFATGENELTOP, ALFATTOPLAM from ALFATBASLIK order by ALID",
              "select ALFID, ALFTOPLAM, ALFMALIYET from ALFATDETAY order by ALFID"})
            for (const QVariantList& r : db.rows(sql)) {
                QStringList cells;
                for (const QVariant& v : r) cells << v.toString();
                out << cells.join('|');
            }
        return out;
    }
};

} // namespace

TEST(PurchaseClose, TheHeaderTotalsTakeTheInvoiceDiscountOffTotalsAndTaxes) {
    QList<backoffice::purchases::InvoiceLine> lines(2);
    lines[0].total = 100;
    lines[0].vat = 18;
    lines[1].total = 50;
    lines[1].vat = 9;
    const auto t = backoffice::purchases::headerTotals(lines, 10);
    EXPECT_DOUBLE_EQ(t.subtotal, 150);
    EXPECT_DOUBLE_EQ(t.extraDiscount, 15);
    EXPECT_NEAR(t.vat, 24.3, 1e-12);
    EXPECT_DOUBLE_EQ(t.grandTotal, 135);
    EXPECT_DOUBLE_EQ(t.discount, 15);
    EXPECT_DOUBLE_EQ(t.intermediate, 135);
}

TEST(PurchaseClose, CloseReopenCloseAgainAndCancelBehindTheReportPassword) {
    Bench env;
    const qint64 alid = env.invoice("VADELİ");
    TForm9* f = env.screen();
    // 2 x 10 x 1,2 + 25 x 1,1
    const double total = 24 + 27.5;
    env.close(alid);
    EXPECT_EQ(env.db.scalar("select ALFATAK from ALFATBASLIK where ALID = :ID", {{"ID", alid}}).toString(), "K");
    EXPECT_NEAR(env.db.scalar("select ALFATGENELTOP from ALFATBASLIK where ALID = :ID", {{"ID", alid}}).toDouble(),
                total, 1e-9);
    EXPECT_EQ(env.stockRows(alid), (QStringList{"alış|1|a", "alış|2|a"}));
    const auto prices = env.db.rows("select USONALFIYAT, UFIRMA, UAKPAS from URUNLER where UID in (:A, :B) order by UID",
                                    {{"A", env.tea}, {"B", env.sugar}});
    ASSERT_EQ(prices.size(), 2);
    EXPECT_DOUBLE_EQ(prices[0][0].toDouble(), 10);
    EXPECT_DOUBLE_EQ(prices[1][0].toDouble(), 25) << "the last buy price is the line's net unit price";
    EXPECT_EQ(prices[1][1].toString(), "ABC TOPTAN");
    EXPECT_EQ(prices[0][2].toString(), "A") << "every product of the invoice is active";
    const auto history = env.db.rows("select UID, UALFIY, USATFIY, UFIRMA, UTARIH from UFIYDEG where UFATID = :K "
                                     "order by UID",
                                     {{"K", QString::number(alid)}});
    ASSERT_EQ(history.size(), 2);
    EXPECT_DOUBLE_EQ(history[0][1].toDouble(), 12) << "line total / quantity";
    EXPECT_DOUBLE_EQ(history[0][2].toDouble(), 15);
    EXPECT_DOUBLE_EQ(history[1][1].toDouble(), 27.5);
    EXPECT_EQ(env.accountRows(alid), QStringList{"Alış|Borç|" + QString::number(total)});
    EXPECT_NEAR(env.balance(env.supplier), -total, 1e-9);
    EXPECT_FALSE(f->GroupBox4->isEnabled());
    EXPECT_EQ(f->Label27->text(), "..");

    // Reopen, close again: the rows are replaced, not added to.
    ASSERT_TRUE(f->faturaAc());
    EXPECT_EQ(env.db.scalar("select ALFATAK from ALFATBASLIK where ALID = :ID", {{"ID", alid}}).toString(), "A");
    EXPECT_TRUE(f->GroupBox4->isEnabled());
    EXPECT_EQ(env.stockRows(alid).size(), 2) << "a reopen leaves the rows of the close";
    env.dialogs.clearLog();
    EXPECT_FALSE(f->faturaAc());
    EXPECT_TRUE(env.dialogs.contains("Ekranda Açılmaya uygun Satış-Fatura kaydı yok.."));
    env.close(alid);
    EXPECT_EQ(env.stockRows(alid), (QStringList{"alış|1|a", "alış|2|a"}));
    EXPECT_EQ(env.count("select count(*) from UFIYDEG where UFATID = cast(:ID as varchar(10))", alid), 2);
    EXPECT_EQ(env.accountRows(alid).size(), 1);
    EXPECT_NEAR(env.balance(env.supplier), -total, 1e-9);

    // Cancel: a wrong password, a cancelled prompt, then the right one.
    env.dialogs.expectQuestion(true, "İptal Etmek İstediğinizden eminmisiniz?");
    env.dialogs.expectPassword(QString("123"), "Rapor şifresi:");
    env.dialogs.clearLog();
    EXPECT_FALSE(f->faturaIptal());
    EXPECT_EQ(env.dialogs.count(ScriptedDialogs::Kind::Information), 0) << "refused silently";
    env.dialogs.expectQuestion(true, "İptal Etmek");
    env.dialogs.expectPassword(std::nullopt, "Rapor şifresi:");
    EXPECT_FALSE(f->faturaIptal());
    EXPECT_EQ(env.stockRows(alid).size(), 2);
    f->openInvoice(QString::number(alid));
    env.dialogs.expectQuestion(true, "İptal Etmek");
    env.dialogs.expectPassword(QString::number(PurchaseEnv::kReportPassword), "Rapor şifresi:");
    ASSERT_TRUE(f->faturaIptal());
    EXPECT_TRUE(env.stockRows(alid).isEmpty());
    EXPECT_TRUE(env.accountRows(alid).isEmpty());
    EXPECT_EQ(env.count("select count(*) from UFIYDEG where UFATID = cast(:ID as varchar(10))", alid), 0);
    EXPECT_EQ(env.count("select count(*) from ALFATDETAY where ALFBASID = :ID", alid), 0);
    EXPECT_EQ(env.count("select count(*) from ALFATBASLIK where ALID = :ID", alid), 0);
    EXPECT_NEAR(env.balance(env.supplier), 0, 1e-9);
    const auto after = env.db.rows("select USONALFIYAT, UFIRMA, UAKPAS from URUNLER where UID = :U", {{"U", env.sugar}});
    EXPECT_DOUBLE_EQ(after[0][0].toDouble(), 25) << "a cancel leaves the products as the close left them";
    EXPECT_EQ(after[0][1].toString(), "ABC TOPTAN");
    EXPECT_EQ(after[0][2].toString(), "A");
    EXPECT_EQ(env.dialogs.pending(), 0);
}

// Closing from the barcode box by F10 disables the box: the keyboard stays
// on the screen, so F4 reopens and F6 answers without a click in between.
TEST(PurchaseClose, TheKeysWorkOnAfterAClose) {
    Bench env;
    const qint64 alid = env.invoice("VADELİ");
    TForm9* f = env.screen();
    auto state = [&] {
        return env.db.scalar("select ALFATAK from ALFATBASLIK where ALID = :ID", {{"ID", alid}}).toString();
    };
    ASSERT_TRUE(focusThroughWindow(f->Edit2));
    env.dialogs.expectQuestion(true, "Fatura Kapanacak...");
    keyThroughWindow(f->Edit2, Qt::Key_F10);
    ASSERT_EQ(state(), "K");
    EXPECT_FALSE(f->GroupBox4->isEnabled());
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_TRUE(f->isAncestorOf(focused) && focused->isEnabled()) << focused->objectName().toStdString();

    env.dialogs.clearLog();
    keyThroughWindow(f, Qt::Key_F6);
    EXPECT_EQ(env.dialogs.lastText(), "Kapalı Fatura değiştirilemez..");
    keyThroughWindow(f, Qt::Key_F4);
    EXPECT_EQ(state(), "A");
    EXPECT_TRUE(f->GroupBox4->isEnabled());
}

// The same, with the program's real dialogs answered by keys on their own
// window: "Evet" to the close question, Enter on the refusal of F6. After
// each, the next key reaches the screen without a click.
TEST(PurchaseClose, TheKeysWorkOnAfterTheRealQuestionsAreAnsweredByKeys) {
    Bench env;
    const qint64 alid = env.invoice("VADELİ");
    TForm9* f = env.screen();
    auto state = [&] {
        return env.db.scalar("select ALFATAK from ALFATBASLIK where ALID = :ID", {{"ID", alid}}).toString();
    };
    ASSERT_TRUE(focusThroughWindow(f->Edit2));
    KeyedDialogs keys;
    QWindow* win = f->window()->windowHandle();
    QTest::keyClick(win, Qt::Key_F10);
    ASSERT_EQ(state(), "K");
    ASSERT_EQ(keys.asked.size(), 1);
    EXPECT_TRUE(keys.asked.last().startsWith(QStringLiteral("Fatura Kapanacak...")));
    EXPECT_FALSE(f->GroupBox4->isEnabled());
    const std::string afterClose = keyboardOn(f);
    EXPECT_FALSE(afterClose.empty());
    EXPECT_TRUE(f->findChild<QWidget*>(QString::fromStdString(afterClose))) << afterClose;

    QTest::keyClick(win, Qt::Key_F6);
    ASSERT_EQ(keys.asked.size(), 2);
    EXPECT_EQ(keys.asked.last(), QStringLiteral("Kapalı Fatura değiştirilemez.."));
    const std::string afterRefusal = keyboardOn(f);
    EXPECT_TRUE(f->findChild<QWidget*>(QString::fromStdString(afterRefusal))) << afterRefusal;
    QTest::keyClick(win, Qt::Key_F4);
    EXPECT_EQ(state(), "A");
    EXPECT_TRUE(f->GroupBox4->isEnabled());
}

TEST(PurchaseClose, CashAndCardInvoicesWriteTheirPaymentRowToo) {
    for (const char* payment : {"PEŞİN", "POS"}) {
        Bench env;
        const qint64 alid = env.invoice(QString::fromUtf8(payment));
        env.close(alid);
        EXPECT_EQ(env.accountRows(alid), (QStringList{"Alış|Alacak|51.5", "Alış|Borç|51.5"})) << payment;
        EXPECT_EQ(env.db.scalar("select CKTIPDETAY || '/' || CKAK from CARIKART where CKODTIP = 'Alacak' "
                                "and CKASFID = :K",
                                {{"K", QString::number(alid)}})
                      .toString(),
                  "Peşin/Pos Tah.Verildi/a");
        EXPECT_NEAR(env.balance(env.supplier), 0, 1e-9) << payment;
    }
}

TEST(PurchaseClose, ASaleWithTheSameKeyKeepsItsRowsThroughCloseRecloseAndCancel) {
    Bench env;
    const qint64 alid = env.invoice("PEŞİN");
    env.addClosedSale(alid, env.tea, 4, 60);
    const QStringList saleStock{"satış|-4|s"};
    const QStringList saleAccount{"Satış|Alacak|60"};
    auto saleRows = [&] {
        QStringList stock, account;
        for (const QString& r : env.stockRows(alid))
            if (r.startsWith("satış")) stock << r;
        for (const QString& r : env.accountRows(alid))
            if (r.startsWith("Satış")) account << r;
        return std::make_pair(stock, account);
    };
    auto purchaseRows = [&] {
        QStringList out;
        for (const QString& r : env.stockRows(alid) + env.accountRows(alid))
            if (r.startsWith("alış") || r.startsWith("Alış")) out << r;
        return out;
    };

    env.close(alid);
    EXPECT_EQ(saleRows(), std::make_pair(saleStock, saleAccount));
    const QStringList closed = purchaseRows();
    EXPECT_EQ(closed.size(), 4);

    // The sale closed again and the purchase closed again: each keeps the other's rows.
    env.recloseSale(alid, 60);
    EXPECT_EQ(purchaseRows(), closed);
    ASSERT_TRUE(env.screen()->faturaAc());
    env.close(alid);
    EXPECT_EQ(saleRows(), std::make_pair(saleStock, saleAccount));
    EXPECT_EQ(purchaseRows(), closed);

    // The purchase cancelled: the sale's rows stay.
    env.dialogs.expectQuestion(true, "İptal Etmek");
    env.dialogs.expectPassword(QString::number(PurchaseEnv::kReportPassword));
    ASSERT_TRUE(env.screen()->faturaIptal());
    EXPECT_TRUE(purchaseRows().isEmpty());
    EXPECT_EQ(saleRows(), std::make_pair(saleStock, saleAccount));
    EXPECT_EQ(env.db.scalar("select count(*) from SBASLIK where SATID = :ID", {{"ID", alid}}).toInt(), 1);

    // And the other way: a sale cancelled leaves a closed purchase of its key alone.
    const qint64 second = env.invoice("VADELİ");
    env.addClosedSale(second, env.sugar, 1, 30);
    env.close(second);
    const QStringList before = env.stockRows(second);
    env.cancelSale(second);
    QStringList left;
    for (const QString& r : before)
        if (r.startsWith("alış")) left << r;
    EXPECT_EQ(env.stockRows(second), left);
    EXPECT_EQ(env.accountRows(second), (QStringList{"Alış|Borç|51.5"}));
}

TEST(PurchaseClose, AFailingStepLeavesTheInvoiceOpenAndTheDatabaseAsBefore) {
    // The price history refuses the second product's row, half way through the lines.
    Bench env([](TestDb& db) {
        db.exec("CREATE EXCEPTION KV_TEST_RED 'fiyat geçmişi yazılamadı'");
        db.exec("CREATE TRIGGER UFIYDEG_TEST_RED FOR UFIYDEG ACTIVE BEFORE INSERT POSITION 9 AS "
                "BEGIN IF (NEW.UALFIY = 27.5) THEN EXCEPTION KV_TEST_RED; END");
    });
    const qint64 alid = env.invoice("PEŞİN");
    TForm9* f = env.screen();
    f->openInvoice(QString::number(alid));
    const QStringList before = env.snapshot();
    env.dialogs.expectQuestion(true, "Fatura Kapanacak");
    EXPECT_FALSE(f->faturaKapat());
    EXPECT_TRUE(env.dialogs.contains("fiyat geçmişi yazılamadı")) << "the database's refusal is shown";
    EXPECT_EQ(env.snapshot(), before);
    EXPECT_EQ(env.db.scalar("select ALFATAK from ALFATBASLIK where ALID = :ID", {{"ID", alid}}).toString(), "A");
    EXPECT_EQ(f->ib1->fieldByName("ALFATAK").asString(), "A");
    EXPECT_TRUE(f->GroupBox4->isEnabled());
    EXPECT_TRUE(f->isEnabled());
    // Nothing of it waits in the shared transaction for the next commit.
    dm1->commit();
    EXPECT_EQ(env.snapshot(), before);
}

TEST(PurchaseClose, MissingDatesAndZeroQuantitiesRefuseBeforeAnythingIsWritten) {
    Bench env;
    const qint64 alid = env.invoice("VADELİ");
    TForm9* f = env.screen();
    env.db.exec("update ALFATDETAY set ALFMIKTAR = 0 where ALFURUNBARKOD = :B", {{"B", kSugar}});
    f->openInvoice(QString::number(alid));
    const QStringList before = env.snapshot();
    env.dialogs.clearLog();
    EXPECT_FALSE(f->faturaKapat());
    EXPECT_TRUE(env.dialogs.contains("Adedi 0 olan ürün var: ŞEKER 5 KG"));
    EXPECT_EQ(env.snapshot(), before);

    env.db.exec("update ALFATDETAY set ALFMIKTAR = 1");
    env.db.exec("update ALFATBASLIK set ALFSTOKTARIHI = null where ALID = :ID", {{"ID", alid}});
    f->openInvoice(QString::number(alid));
    EXPECT_FALSE(f->faturaKapat());
    EXPECT_TRUE(env.dialogs.contains("Fatura Tarihi ve Stok Tarihi alanlarını BOŞ Geçemezsiniz.."));
    EXPECT_EQ(env.db.scalar("select count(*) from STOK").toInt(), 0);
    EXPECT_EQ(env.dialogs.pending(), 0);
}

namespace {

// A click (or a double click) at a point of w, through its window.
void clickThroughWindow(QWidget* w, const QPoint& at, bool twice = false) {
    QWindow* window = w->window()->windowHandle();
    const QPoint inWindow = w->mapTo(w->window(), at);
    if (twice)
        QTest::mouseDClick(window, Qt::LeftButton, {}, inWindow);
    else
        QTest::mouseClick(window, Qt::LeftButton, {}, inWindow);
}

void typeThroughFocus(QWidget* any, const QString& text) {
    for (QChar c : text)
        QTest::keyClick(any->window()->windowHandle(), c.toLatin1());
}

} // namespace

// The new invoice's date changed to one the list of today's invoices does
// not take, then a discount typed in the grid: the open invoice stays
// current, the next scan lands on it, and its close books what its lines
// say; the closed invoice of the same list keeps every row it had.
TEST(PurchaseClose, ADateChangeAndAGridEditKeepTheOpenInvoiceCurrentThroughTheScanAndTheClose) {
    Bench env;
    const qint64 closedId = env.invoice("VADELİ");
    env.close(closedId);
    const QStringList closedRows = env.stockRows(closedId) + env.accountRows(closedId);
    const auto closedLines = [&] {
        return env.db.rows("select ALFID, ALFBASID, ALFMIKTAR, ALFTUTAR, ALFIST1, ALFTOPLAM, ALFMALIYET "
                           "from ALFATDETAY where ALFBASID = :ID order by ALFID",
                           {{"ID", closedId}});
    };
    const auto closedLinesBefore = closedLines();
    const QVariantList closedHeader =
        env.db
            .rows("select ALFATAK, ALFATGENELTOP, ALFATTARIHI from ALFATBASLIK where ALID = :ID",
                  {{"ID", closedId}})
            .value(0);
    const double balanceBefore = env.balance(env.supplier);

    TForm9* f = env.screen();
    const qint64 alid = env.newInvoice("ABC TOPTAN");
    ASSERT_NE(alid, closedId);
    ASSERT_TRUE(f->ib1->locate("ALID", {closedId})) << "the closed invoice is among today's";
    ASSERT_TRUE(f->ib1->locate("ALID", {alid}));
    f->ib1->edit();
    f->ib1->fieldByName("ALFATTIPI").setAsString("VADELİ");
    f->ib1->post();
    env.scan(kTea); // 10,00, VAT 20
    env.enter(f->edit5, "3");

    // "Fatura Tar.": a double click on the day, another date typed.
    const QDate other = env.today().addDays(-11);
    ASSERT_TRUE(focusThroughWindow(f->DBDate1));
    QLineEdit* dateText = f->DBDate1->findChild<QLineEdit*>();
    ASSERT_NE(dateText, nullptr);
    clickThroughWindow(dateText, QPoint(6, dateText->height() / 2), true);
    typeThroughFocus(f, other.toString("ddMMyyyy"));
    EXPECT_EQ(f->DBDate1->date(), other);

    // "İs1" of the line: a click, 10, Return.
    data::DataGrid* g = f->DBGrid2;
    const int is1 = g->columnForField("ALFIST1");
    ASSERT_GE(is1, 0);
    const QRect cell = g->visualRect(g->model()->index(0, is1));
    clickThroughWindow(g->viewport(), cell.center());
    EXPECT_EQ(env.db.scalar("select ALFATTARIHI from ALFATBASLIK where ALID = :ID", {{"ID", alid}}).toDate(),
              other)
        << "the date is stored when the box is left";
    typeThroughFocus(f, "10");
    QTest::keyClick(f->window()->windowHandle(), Qt::Key_Return);

    // The open invoice is still the current one, its panels enabled.
    EXPECT_EQ(f->currentAlid(), alid);
    EXPECT_TRUE(f->currentIsOpen());
    EXPECT_TRUE(f->GroupBox4->isEnabled());
    ASSERT_TRUE(f->ib2->active());
    EXPECT_EQ(ib::integer(*f->ib2, "ALFBASID"), alid);

    // The next scan is a line of the open invoice.
    env.scan(kSugar); // 25,00 since the first invoice, VAT 10
    env.enter(f->edit5, "2");
    EXPECT_EQ(env.db.scalar("select count(*) from ALFATDETAY where ALFBASID = :ID", {{"ID", alid}}).toInt(),
              2);
    EXPECT_EQ(closedLines(), closedLinesBefore);

    env.dialogs.expectQuestion(true, "Fatura Kapanacak...\rBu işlemi yaparsanız");
    ASSERT_TRUE(f->faturaKapat());

    // An independent sum: 3 x 10 less 10 % is 27 (+20 % VAT), 2 x 25 (+10 % VAT).
    const double tea = 3 * 10.0 * 0.9 * 1.2, sugar = 2 * 25.0 * 1.1;
    const QVariantList h =
        env.db
            .rows("select ALFATAK, ALFATGENELTOP, ALFATTOPLAM from ALFATBASLIK where ALID = :ID",
                  {{"ID", alid}})
            .value(0);
    ASSERT_EQ(h.size(), 3);
    EXPECT_EQ(h[0].toString(), "K");
    EXPECT_NEAR(h[1].toDouble(), tea + sugar, 1e-9);
    EXPECT_NEAR(h[2].toDouble(), tea + sugar, 1e-9);
    EXPECT_NEAR(env.db.scalar("select sum(ALFTOPLAM) from ALFATDETAY where ALFBASID = :ID", {{"ID", alid}})
                    .toDouble(),
                tea + sugar, 1e-9);
    EXPECT_EQ(env.stockRows(alid), QStringList({"alış|2|a", "alış|3|a"}));
    EXPECT_NEAR(env.balance(env.supplier) - balanceBefore, -(tea + sugar), 1e-6) << "owed to the supplier";
    // The tea's last buy price is what the discount leaves: 9,00.
    EXPECT_NEAR(env.db.scalar("select USONALFIYAT from URUNLER where UID = :U", {{"U", env.tea}}).toDouble(),
                9.0, 1e-9);

    // The closed invoice: untouched.
    EXPECT_EQ(closedLines(), closedLinesBefore);
    EXPECT_EQ(env.stockRows(closedId) + env.accountRows(closedId), closedRows);
    EXPECT_EQ(env.db
                  .rows("select ALFATAK, ALFATGENELTOP, ALFATTARIHI from ALFATBASLIK where ALID = :ID",
                        {{"ID", closedId}})
                  .value(0),
              closedHeader);
}

// A discount stored on a line without its figures (another PC's plain
// update, an older version): the close sums what the lines' prices and
// discounts make, not the figures left behind.
TEST(PurchaseClose, TheCloseSumsTheLinesAsTheirDiscountsMakeThem) {
    Bench env;
    const qint64 alid = env.invoice("VADELİ"); // 2 x 10 (VAT 20) and 1 x 25 (VAT 10)
    const double before = env.balance(env.supplier);
    env.db.exec("update ALFATDETAY set ALFISK2 = 5 where ALFBASID = :ID and ALFURUNBARKOD = :B",
                {{"ID", alid}, {"B", QString(kTea)}});
    env.close(alid);
    const double tea = 2 * 10.0 * 0.95 * 1.2, sugar = 25.0 * 1.1;
    EXPECT_NEAR(
        env.db.scalar("select ALFATGENELTOP from ALFATBASLIK where ALID = :ID", {{"ID", alid}}).toDouble(),
        tea + sugar, 1e-9);
    EXPECT_NEAR(env.balance(env.supplier) - before, -(tea + sugar), 1e-6);
    EXPECT_NEAR(env.db.scalar("select sum(ALFTOPLAM) from ALFATDETAY where ALFBASID = :ID", {{"ID", alid}})
                    .toDouble(),
                tea + sugar, 1e-9);
}
