// The branch transfer between two database files: the shop's (the bench's
// database) and a branch's (a second shop database named by the customer's
// note), run by the wholesale close.
#include "tests/sales/wholesale_env.h"

#include "platform/ib/ib.h"
#include "sales/branch_transfer.h"
#include "sales/branch_transfer_queries.h"
#include "sales/wholesale.h"
#include "shell/datamodule.h"
#include "shell/mainform.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

namespace {

// The tea's barcode is given to a product in both databases and the coffee's only to this shop's,
// so one transfer finds an existing branch product for the first line and has to make one for the
// second.
const QString kTea = QStringLiteral("8690000000011");
const QString kCoffee = QStringLiteral("8690000000028");

// The two-database bench: this shop with a branch customer, two products and the wholesale screen;
// the branch with one supplier account for this shop and its own tea. Tests read the branch
// through `branch` and this shop through `env`.
struct TransferBench {
    WholesaleEnv env;
    TestDb branch = TestDb::fresh();
    qint64 customer = 0;
    qint64 supplier = 0; // this shop as the branch's supplier
    // UID of the branch's own tea. Its name and price differ from this shop's, so a test can tell
    // whether the update answer overwrote it.
    qint64 branchTea = 0;
    TForm13* f = nullptr;

    // A null note stands for the branch file's path. Any other string is stored as it is: an empty
    // one gives a customer without a note, and any other text is a note the transfer cannot open.
    explicit TransferBench(const QString& note = QString()) {
        customer = env.addAccount("ŞUBE KADIKÖY", 0, note.isNull() ? branch.path() : note);
        // The group is checked only when the update answer copies this product into the branch.
        // The prices give the sale's total: 2 teas × 100 + 1 coffee × 50 = 250.
        env.addProduct({{"UBARKOD", kTea}, {"UAD", "ÇAY 1 KG"}, {"USONSATFIY", 100}, {"USONALFIYAT", 70},
                        {"UGRUP1", "GIDA"}});
        env.addProduct({{"UBARKOD", kCoffee}, {"UAD", "KAHVE 250 G"}, {"USONSATFIY", 50}, {"USONALFIYAT", 30},
                        {"OBRK2", "111111"}});
        // The single supplier account the transfer must find in the branch. The ambiguous-supplier
        // test deletes it and adds none or two others, and the transfer then writes nothing.
        supplier = branch.scalar("select gen_id(GEN_CARI_ID, 1) from rdb$database").toLongLong();
        branch.exec("insert into CARI (CID, CTIP, CFIRMAADI) values (:ID, 'TEDARİKÇİ', 'KAVRUN MAĞAZA MERKEZ')",
                    {{"ID", supplier}});
        // Same barcode as this shop's tea, but its own name and sale price (120 against 100).
        branchTea = WholesaleEnv::addProduct(branch, {{"UBARKOD", kTea}, {"UAD", "ŞUBE ÇAYI"}, {"USONSATFIY", 120}});
        // Opened last, after every account and product is in place.
        f = env.openScreen();
    }
    // A sale of 2 teas (or as many as asked) and 1 coffee to the branch, of the given type.
    void sell(const QString& type = QStringLiteral("VADELİ"), const QString& teas = QStringLiteral("2")) {
        env.newSale("ŞUBE KADIKÖY");
        f->barkodGir(kTea);
        f->adetGir(teas);
        f->barkodGir(kCoffee);
        f->ib1->edit();
        f->ib1->fieldByName("SATTIPI").setAsString(type);
        ASSERT_TRUE(f->Kaydet());
    }
    // The three input boxes are answered in the order the transfer asks them: stock active,
    // product information updated, amounts here zeroed. "E" answers yes, anything else no in these
    // tests.
    void answers(const QString& stock, const QString& update, const QString& zero) {
        env.dialogs.expectInput(stock, "Stok durumu Aktif").expectInput(update, "Ürün Bilgileri")
            .expectInput(zero, "Fiyat Bilgileri Sıfırlansın");
    }
    int branchCount(const QString& table) { return branch.scalar("select count(*) from " + table).toInt(); }
    // After the transfer, the branch connection is closed and points back at this shop's database
    // file, never left naming the branch.
    void expectDisconnected() {
        EXPECT_FALSE(dm1->ib3->connected()) << "ib3 is always disconnected at the end";
        EXPECT_EQ(dm1->ib3->databaseName(), dm1->ib1->databaseName());
    }
};

} // namespace

// Answers: stock active, products not updated, amounts here not zeroed. A VADELİ sale gives a debt
// row only.
TEST(BranchTransfer, AnAccountSaleBecomesAPurchaseInTheBranchWithItsProductsStockAndAccount) {
    TransferBench b;
    // Counted before the sale, so exactly one new product (the coffee) is expected there.
    const int productsBefore = b.branchCount("URUNLER");
    b.sell();
    b.answers("E", "H", "H");
    ASSERT_TRUE(b.f->satisKapat());
    b.expectDisconnected();
    const qint64 sale = b.env.saleId();

    const auto head = b.branch.rows("select ALID, ALFATNO, ALFATFIRMAID, ALFATFIRMAADI, ALFATTIPI, ALFATGENELTOP, "
                                    "ALFATAK, ALFATTARIHI, ALFSTOKTARIHI from ALFATBASLIK");
    ASSERT_EQ(head.size(), 1);
    const qint64 alid = head[0][0].toLongLong();
    // The invoice number is its own key written as text.
    EXPECT_EQ(head[0][1].toString(), QString::number(alid));
    // The invoice is made out to this shop's supplier account in the branch, not to the customer
    // named here.
    EXPECT_EQ(head[0][2].toLongLong(), b.supplier);
    EXPECT_EQ(head[0][3].toString(), "KAVRUN MAĞAZA MERKEZ");
    EXPECT_EQ(head[0][4].toString(), "VADELİ");
    // 2 × 100 + 1 × 50 = 250.
    EXPECT_NEAR(head[0][5].toDouble(), 250, 1e-9);
    EXPECT_EQ(head[0][6].toString(), "K");
    EXPECT_EQ(head[0][7].toDate(), b.env.today());

    // The tea exists there and keeps its own data; the coffee is made there.
    EXPECT_EQ(b.branchCount("URUNLER"), productsBefore + 1);
    // The "H" update answer leaves the existing tea's own name.
    EXPECT_EQ(b.branch.scalar("select UAD from URUNLER where UID = :ID", {{"ID", b.branchTea}}).toString(), "ŞUBE ÇAYI");
    const auto coffee = b.branch.rows("select UID, UKOD, UAD, UPARTINO, USONSATFIY, USONALFIYAT, UAKPAS, OBRK2 "
                                      "from URUNLER where UBARKOD = :B",
                                      {{"B", kCoffee}});
    ASSERT_EQ(coffee.size(), 1);
    // A product made there gets its own UID as its code, and lira ("TL") as its currency.
    EXPECT_EQ(coffee[0][1].toString(), coffee[0][0].toString());
    EXPECT_EQ(coffee[0][2].toString(), "KAHVE 250 G");
    EXPECT_EQ(coffee[0][3].toString(), "TL");
    EXPECT_NEAR(coffee[0][4].toDouble(), 50, 1e-9) << "priced at the line's unit price";
    // The "E" stock answer marks both the made coffee and the existing tea as active.
    EXPECT_EQ(coffee[0][6].toString(), "A");
    EXPECT_EQ(b.branch.scalar("select UAKPAS from URUNLER where UID = :ID", {{"ID", b.branchTea}}).toString(), "A");

    // Ordered by key, so the lines come in sale order: the tea first, pointing at the branch's own
    // UID rather than this shop's.
    const auto lines = b.branch.rows("select ALFATUID, ALFMIKTAR, ALFTUTAR, ALFTOPLAM from ALFATDETAY "
                                     "where ALFBASID = :ID order by ALFID",
                                     {{"ID", alid}});
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0][0].toLongLong(), b.branchTea);
    EXPECT_EQ(lines[0][1].toInt(), 2);
    // One purchase stock row per line, each tied to the invoice through STASID.
    const auto stock = b.branch.rows("select STUID, STADET, STTIP, STGTUR, STASID from STOK order by STID");
    ASSERT_EQ(stock.size(), 2);
    EXPECT_EQ(stock[0][0].toLongLong(), b.branchTea);
    EXPECT_EQ(stock[0][1].toInt(), 2);
    EXPECT_EQ(stock[0][2].toString(), "alış");
    EXPECT_EQ(stock[0][3].toString(), "a") << "the kind the branch's purchase screens use";
    EXPECT_EQ(stock[0][4].toLongLong(), alid);
    // One price-history row per line. The tea's purchase price there is this shop's unit sale
    // price, 100, not its purchase price of 70.
    const auto prices = b.branch.rows("select UID, UALFIY, UFATID from UFIYDEG order by UFID");
    ASSERT_EQ(prices.size(), 2);
    EXPECT_NEAR(prices[0][1].toDouble(), 100, 1e-9);
    EXPECT_EQ(prices[0][2].toString(), QString::number(alid));
    const auto account = b.branch.rows("select CHMFID, CKODTIP, CKTIP, CKTUTAR, CKASFID from CARIKART");
    ASSERT_EQ(account.size(), 1) << "VADELİ: only the debt";
    EXPECT_EQ(account[0][0].toLongLong(), b.supplier);
    EXPECT_EQ(account[0][1].toString(), "Borç");
    EXPECT_EQ(account[0][2].toString(), "Alış");
    EXPECT_NEAR(account[0][3].toDouble(), 250, 1e-9);

    // Here: the sale closed with its amounts, and marked as sent.
    EXPECT_NEAR(b.env.header("SATGENELTOP").toDouble(), 250, 1e-9);
    EXPECT_EQ(b.env.db.scalar("select ALID from SSUBESEVK where SATID = :ID", {{"ID", sale}}).toLongLong(), alid);
    EXPECT_EQ(b.env.auditRows("SATIŞ KAPAT"), 1);
}

// Answers: stock passive, products updated, amounts here zeroed.
TEST(BranchTransfer, ACashSaleNetsToZeroThereAndTheAnswersUpdateAndZero) {
    TransferBench b;
    b.sell(QStringLiteral("PEŞİN"));
    b.answers("H", "E", "E");
    ASSERT_TRUE(b.f->satisKapat());
    b.expectDisconnected();

    // A cash sale gives a debt and a payment of equal size, so the supplier's balance there nets
    // to zero.
    const auto account = b.branch.rows("select CKODTIP, CKTUTAR, CKAK from CARIKART order by CKID");
    ASSERT_EQ(account.size(), 2);
    EXPECT_EQ(account[0][0].toString(), "Borç");
    EXPECT_EQ(account[1][0].toString(), "Alacak");
    EXPECT_EQ(account[1][2].toString(), "a");
    EXPECT_EQ(account[0][1].toDouble(), account[1][1].toDouble());
    // Updated from this shop, passive as answered.
    const auto tea = b.branch.rows("select UAD, USONSATFIY, UGRUP1, UAKPAS, UKOD from URUNLER where UID = :ID",
                                   {{"ID", b.branchTea}});
    // The update copies name, sale price and group from this shop. The first answer "H" makes the
    // tea passive, and the branch's own code stays as it was.
    EXPECT_EQ(tea[0][0].toString(), "ÇAY 1 KG");
    EXPECT_NEAR(tea[0][1].toDouble(), 100, 1e-9);
    EXPECT_EQ(tea[0][2].toString(), "GIDA");
    EXPECT_EQ(tea[0][3].toString(), "P");
    EXPECT_EQ(tea[0][4].toString(), QString::number(b.branchTea));
    // Zeroed here, carried there; the customer's account rows keep the amount.
    EXPECT_EQ(b.env.header("SATGENELTOP").toDouble(), 0);
    EXPECT_EQ(b.env.db.scalar("select sum(abs(SFATTOPLAM)) from SFATDETAY").toDouble(), 0);
    EXPECT_NEAR(b.branch.scalar("select ALFATGENELTOP from ALFATBASLIK").toDouble(), 250, 1e-9);
    EXPECT_NEAR(b.env.db.scalar("select max(CKTUTAR) from CARIKART").toDouble(), 250, 1e-9);
}

TEST(BranchTransfer, ABadNoteOrAnAmbiguousSupplierWritesNothing) {
    {
        // A note that is not a database: the connect fails, the retry question is answered No, and
        // the sale stays closed.
        TransferBench b(QStringLiteral("bu bir veritabanı değil"));
        b.sell();
        b.answers("E", "E", "E");
        b.env.dialogs.expectQuestion(false, "Uzak lokasyona Bağlanılamıyor.. Bağlantı kontrolü yapın");
        ASSERT_TRUE(b.f->satisKapat()) << "the sale itself is closed";
        // The failure comes only as the retry question with the engine's message in its details,
        // never as an error box.
        EXPECT_EQ(b.env.dialogs.count(ScriptedDialogs::Kind::Error), 0);
        EXPECT_FALSE(b.env.dialogs.contains("HATASI"));
        EXPECT_FALSE(b.env.dialogs.log().last().details.isEmpty()) << "the engine's own words";
        EXPECT_EQ(b.f->Label22->text(), "Satış Tamamlandı");
        b.expectDisconnected();
        EXPECT_EQ(b.branchCount("ALFATBASLIK"), 0);
        EXPECT_EQ(b.env.db.scalar("select count(*) from SSUBESEVK").toInt(), 0);
        // Not zeroed, though the third answer was "E".
        EXPECT_NEAR(b.env.header("SATGENELTOP").toDouble(), 250, 1e-9) << "nothing zeroed";
    }
    // With 0 the branch has no supplier account. With 2 it has two whose names both begin with
    // this shop's name. Either way it shows the mismatch message and writes nothing there or here.
    for (int accounts : {0, 2}) {
        TransferBench b;
        b.branch.exec("delete from CARI where CID = :ID", {{"ID", b.supplier}});
        for (int i = 0; i < accounts; ++i)
            b.branch.exec("insert into CARI (CTIP, CFIRMAADI) values ('TEDARİKÇİ', :AD)",
                          {{"AD", QString("KAVRUN MAĞAZA %1").arg(i)}});
        const int products = b.branchCount("URUNLER");
        b.sell();
        b.answers("E", "E", "E");
        ASSERT_TRUE(b.f->satisKapat());
        EXPECT_TRUE(b.env.dialogs.contains("Seçilen Lokasyon adı ile Karşı tarafın lisans ismi uyuşmuyor..")) << accounts;
        b.expectDisconnected();
        EXPECT_EQ(b.branchCount("ALFATBASLIK"), 0);
        EXPECT_EQ(b.branchCount("URUNLER"), products);
        EXPECT_EQ(b.branchCount("STOK"), 0);
        EXPECT_EQ(b.env.db.scalar("select count(*) from SSUBESEVK").toInt(), 0);
    }
}

// The trigger fails any stock row of quantity 1, which here is only the coffee, the second line.
// By then the tea's stock row and the new coffee product have already been written in the branch.
TEST(BranchTransfer, AFailureInTheMiddleLeavesTheBranchAsItWas) {
    TransferBench b;
    // The branch refuses the second line's stock entry.
    b.branch.exec("create exception KV_TEST 'şube stok yazamadı'");
    b.branch.exec("create trigger STOK_TEST for STOK active before insert as begin "
                  "if (new.STADET = 1) then exception KV_TEST; end");
    b.branch.disconnectHelper();
    const int products = b.branchCount("URUNLER");
    b.sell();
    // The update answer is "E", so the tea's rename must also be undone.
    b.answers("E", "E", "H");
    b.env.dialogs.expectQuestion(false, "Şubeye aktarım yarıda kaldı: şube stok yazamadı");
    ASSERT_TRUE(b.f->satisKapat());
    b.expectDisconnected();
    // The transfer stopped on the branch's refusal: the close ends there.
    EXPECT_EQ(b.env.auditRows("SATIŞ KAPAT"), 0);
    EXPECT_NE(b.f->Label22->text(), "Satış Tamamlandı");
    EXPECT_FALSE(b.f->Memo2->toPlainText().contains("Satış Tamamlandı"));
    EXPECT_EQ(b.branchCount("ALFATBASLIK"), 0);
    EXPECT_EQ(b.branchCount("ALFATDETAY"), 0);
    EXPECT_EQ(b.branchCount("URUNLER"), products) << "the new product is gone with the rest";
    EXPECT_EQ(b.branch.scalar("select UAD from URUNLER where UID = :ID", {{"ID", b.branchTea}}).toString(), "ŞUBE ÇAYI");
    EXPECT_EQ(b.branchCount("STOK"), 0);
    EXPECT_EQ(b.branchCount("UFIYDEG"), 0);
    EXPECT_EQ(b.env.db.scalar("select count(*) from SSUBESEVK").toInt(), 0) << "not marked as sent";
    // The header keeps the 'K' the close left, the value the closed sale in the steps test
    // carries.
    EXPECT_EQ(b.env.header("SATAK").toString(), "K");
}

TEST(BranchTransfer, ASaleIsSentOnceUnlessTheUserConfirmsAndCancelNeverSends) {
    TransferBench b;
    b.sell();
    // Cancel on the second box: nothing sent.
    b.env.dialogs.expectInput(QStringLiteral("E")).expectInput(std::nullopt);
    ASSERT_TRUE(b.f->satisKapat());
    b.expectDisconnected();
    EXPECT_EQ(b.branchCount("ALFATBASLIK"), 0);

    // Reopened and closed again: sent now.
    ASSERT_TRUE(b.f->satisiAc());
    b.answers("E", "H", "H");
    ASSERT_TRUE(b.f->satisKapat());
    EXPECT_EQ(b.branchCount("ALFATBASLIK"), 1);

    // Once more: the question, No sends nothing.
    ASSERT_TRUE(b.f->satisiAc());
    // The sale is marked as sent, so the close asks first. No sends nothing and no three boxes are
    // queued.
    b.env.dialogs.expectQuestion(false, "Yeniden gönderilsin mi?");
    ASSERT_TRUE(b.f->satisKapat());
    EXPECT_EQ(b.branchCount("ALFATBASLIK"), 1);
    b.expectDisconnected();

    // Yes replaces the earlier invoice there, as the question says.
    const qint64 first = b.branch.scalar("select max(ALID) from ALFATBASLIK").toLongLong();
    ASSERT_TRUE(b.f->satisiAc());
    b.env.dialogs.expectQuestion(true, "Yeniden gönderilsin mi?");
    b.answers("E", "H", "H");
    ASSERT_TRUE(b.f->satisKapat());
    // The question names the earlier invoice that will be deleted and replaced.
    EXPECT_TRUE(b.env.dialogs.contains(
        QString::number(first) + " nolu alış faturası satırları, stok, fiyat geçmişi ve cari hareketleriyle "
                                 "birlikte silinir ve yerine satışın son hali yazılır."));
    EXPECT_EQ(b.branchCount("ALFATBASLIK"), 1);
    const qint64 last = b.branch.scalar("select max(ALID) from ALFATBASLIK").toLongLong();
    // The replacement has a new key, and the mark here now points at it.
    EXPECT_NE(last, first);
    EXPECT_EQ(b.env.db.scalar("select ALID from SSUBESEVK").toLongLong(), last);
    b.expectDisconnected();
}

namespace {

// What the branch holds of this shop's sales, by barcode (the keys of two
// branch databases need not match).
struct BranchHolds {
    QList<QVariantList> invoices, lines, stock, prices;
    double balance = 0;
    explicit BranchHolds(TransferBench& b) {
        invoices = b.branch.rows("select ALFATTIPI, ALFATTOPLAM, ALFATGENELTOP, ALFATAK from ALFATBASLIK");
        lines = b.branch.rows("select ALFURUNBARKOD, ALFMIKTAR, ALFTUTAR, ALFTOPLAM from ALFATDETAY "
                              "order by ALFURUNBARKOD");
        stock = b.branch.rows("select STBARKOD, STTIP, sum(STADET) from STOK group by STBARKOD, STTIP "
                              "order by STBARKOD");
        prices = b.branch.rows("select u.UBARKOD, f.UALFIY from UFIYDEG f join URUNLER u on u.UID = f.UID "
                               "order by u.UBARKOD");
        // Debts count positive and every other kind negative, and coalesce gives 0 when the
        // supplier has no rows. Example: VADELİ with five teas gives 5 × 100 + 50 = 550, and PEŞİN
        // gives 0.
        balance =
            b.branch
                .scalar("select coalesce(sum(case CKODTIP when 'Borç' then CKTUTAR else -CKTUTAR end), 0) "
                        "from CARIKART where CHMFID = :C",
                        {{"C", b.supplier}})
                .toDouble();
    }
};

void expectSame(const BranchHolds& got, const BranchHolds& want) {
    // Compares exact values, the doubles included.
    EXPECT_EQ(got.invoices, want.invoices);
    EXPECT_EQ(got.lines, want.lines);
    EXPECT_EQ(got.stock, want.stock);
    EXPECT_EQ(got.prices, want.prices);
    EXPECT_DOUBLE_EQ(got.balance, want.balance);
}

} // namespace

// Send, reopen, change a quantity, send again: the branch holds what a
// single send of the corrected sale gives it, nothing of the first send.
TEST(BranchTransfer, ACorrectedSaleSentAgainReplacesWhatTheBranchGotBefore) {
    for (const QString& type : {QStringLiteral("VADELİ"), QStringLiteral("PEŞİN")}) {
        SCOPED_TRACE(type.toStdString());
        // The reference: a branch that got the corrected sale, 5 teas, in a single send.
        TransferBench once;
        once.sell(type, "5");
        once.answers("E", "H", "H");
        ASSERT_TRUE(once.f->satisKapat());
        const BranchHolds corrected(once);
        ASSERT_EQ(corrected.invoices.size(), 1);
        ASSERT_EQ(corrected.stock.size(), 2);
        EXPECT_EQ(corrected.stock[0][0].toString(), kTea);
        EXPECT_EQ(corrected.stock[0][2].toInt(), 5) << "five teas";

        // The same sale sent with 2 teas, then corrected to 5 and sent again.
        TransferBench twice;
        twice.sell(type);
        twice.answers("E", "H", "H");
        ASSERT_TRUE(twice.f->satisKapat());
        ASSERT_EQ(twice.branchCount("ALFATBASLIK"), 1);
        // A sale of the branch's own under the same key number: other kinds,
        // never removed with the purchase.
        const QVariant alid = twice.branch.scalar("select ALID from ALFATBASLIK");
        twice.branch.exec("insert into STOK (STASID, STUID, STBARKOD, STTIP, STGTUR, STADET) "
                          "values (:A, :U, :B, 'satış', 's', 1)",
                          {{"A", alid}, {"U", twice.branchTea}, {"B", kTea}});
        twice.branch.exec("insert into CARIKART (CHMFID, CKODTIP, CKTUTAR, CKTIP, CKASFID) "
                          "values (555, 'Alacak', 10, 'Satış', :A)",
                          {{"A", alid.toString()}});
        ASSERT_TRUE(twice.f->satisiAc());
        // The tea's line: 2 become 5, typed into "Adet:".
        twice.f->ib2->first();
        ASSERT_EQ(twice.f->ib2->fieldByName("SFATURUNBARKOD").asString(), kTea);
        // Ctrl+A selects the old quantity so "5" replaces it, and Return commits the line.
        QTest::keyClick(twice.f->Edit6, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(twice.f->Edit6, "5");
        QTest::keyClick(twice.f->Edit6, Qt::Key_Return);
        ASSERT_EQ(twice.env.lines("SFATMIKTAR")[0][0].toInt(), 5);
        twice.env.dialogs.expectQuestion(true, "Yeniden gönderilsin mi?");
        twice.answers("E", "H", "H");
        ASSERT_TRUE(twice.f->satisKapat());
        twice.expectDisconnected();

        // The branch's own rows survived. They are deleted only so the comparison against the
        // reference, which never had them, is exact.
        EXPECT_EQ(twice.branch.scalar("select count(*) from STOK where STTIP = 'satış'").toInt(), 1);
        EXPECT_EQ(twice.branch.scalar("select count(*) from CARIKART where CKTIP = 'Satış'").toInt(), 1);
        twice.branch.exec("delete from STOK where STTIP = 'satış'");
        twice.branch.exec("delete from CARIKART where CKTIP = 'Satış'");
        expectSame(BranchHolds(twice), corrected);
        EXPECT_EQ(twice.branch.scalar("select ALID from ALFATBASLIK").toLongLong(),
                  twice.env.db.scalar("select ALID from SSUBESEVK").toLongLong());
    }
}

// An invoice the branch no longer has, or one that is not this shop's under
// that key, is not touched: the resend writes its own beside it.
TEST(BranchTransfer, AResendLeavesAnInvoiceThatIsNotThisSalesAlone) {
    TransferBench b;
    b.sell();
    b.answers("E", "H", "H");
    ASSERT_TRUE(b.f->satisKapat());
    const qint64 first = b.branch.scalar("select ALID from ALFATBASLIK").toLongLong();
    // The branch gave that invoice to another supplier meanwhile.
    b.branch.exec("update ALFATBASLIK set ALFATFIRMAID = '77777' where ALID = :ID", {{"ID", first}});
    ASSERT_TRUE(b.f->satisiAc());
    b.env.dialogs.expectQuestion(true, "Yeniden gönderilsin mi?");
    b.answers("E", "H", "H");
    ASSERT_TRUE(b.f->satisKapat());
    EXPECT_EQ(b.branchCount("ALFATBASLIK"), 2);
    EXPECT_EQ(
        b.branch.scalar("select count(*) from ALFATDETAY where ALFBASID = :ID", {{"ID", first}}).toInt(), 2);
    EXPECT_EQ(b.branch.scalar("select count(*) from STOK where STASID = :ID", {{"ID", first}}).toInt(), 2);
}

TEST(BranchTransfer, ACustomerWithoutANoteIsNotAskedAnything) {
    // Empty but not null: the customer has no note, so the close asks nothing and sends nothing.
    TransferBench b(QStringLiteral(""));
    b.sell();
    ASSERT_TRUE(b.f->satisKapat());
    EXPECT_EQ(b.env.dialogs.count(ScriptedDialogs::Kind::Input), 0);
    EXPECT_EQ(b.branchCount("ALFATBASLIK"), 0);
    b.expectDisconnected();
}

// A product the branch does not have yet is made there at this shop's sale
// price in lira: a foreign price at the rate the main window holds as a
// number (asked to load first), its own price when that rate is not loaded.
TEST(BranchTransfer, AForeignPriceIsMadeLiraAtTheRateOrKeptWhenItIsNotLoaded) {
    // Expected price for a coffee of 2 in its own currency: at 34.5 per dollar 2 × 34.5 = 69. A
    // zero rate counts as not loaded: the price stays 2 and one message names the currency. The
    // other currency's rate is zero in one case but does not matter.
    struct Case {
        const char* currency;
        double dollar, euro;
        double expected;
        bool told;
    } cases[] = {
        {"DOLAR", 34.5, 37.25, 2 * 34.5, false},
        {"EURO", 34.5, 37.25, 2 * 37.25, false},
        {"DOLAR", 0, 37.25, 2, true},
        {"EURO", 34.5, 0, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.currency) + " " + std::to_string(c.dollar) + " " + std::to_string(c.euro));
        TransferBench b;
        b.sell();
        // Changed after the lines are in, so the transfer takes the coffee's currency and price
        // from the product row, not from the line.
        b.env.db.exec("update URUNLER set UPARTINO = :C, USONSATFIY = 2 where UBARKOD = :B",
                      {{"C", c.currency}, {"B", kCoffee}});
        int loads = 0;
        sales::TransferLink link;
        // The rates must be asked to load exactly once before they are read.
        link.loadRates = [&] { ++loads; };
        link.dollarRate = [&] { return c.dollar; };
        link.euroRate = [&] { return c.euro; };
        b.answers("E", "H", "H");
        // Runs the transfer directly on the data module's connections, the shop's (ib1) and the
        // branch's (ib3), without the close. The three answers are still queued because this run
        // still asks them.
        sales::BranchTransfer t(*dm1->ib1, *dm1->ibt1, *dm1->ib3, *dm1->ibt3, link);
        ASSERT_EQ(t.run(b.env.saleId(), b.branch.path(), QStringLiteral("KAVRUN MAĞAZA"), b.env.today()),
                  sales::TransferResult::Sent);
        EXPECT_EQ(loads, 1);
        const auto coffee = b.branch.rows("select UPARTINO, USONSATFIY from URUNLER where UBARKOD = :B",
                                          {{"B", kCoffee}});
        ASSERT_EQ(coffee.size(), 1);
        EXPECT_EQ(coffee[0][0].toString(), "TL");
        EXPECT_NEAR(coffee[0][1].toDouble(), c.expected, 1e-9);
        EXPECT_EQ(b.env.dialogs.texts().filter(QString(c.currency) + " Kuru Yüklenemedi").size(), c.told ? 1 : 0);
    }
}

// The wholesale close hands the transfer the main window's rates as numbers:
// a label showing something else does not change the price sent.
TEST(BranchTransfer, TheCloseSendsAtTheMainWindowsRateNumber) {
    TransferBench b;
    // The guard puts the real check back even when an assertion returns early.
    const auto online = TForm3::internetAvailable;
    const auto restore = qScopeGuard([&] { TForm3::internetAvailable = online; });
    TForm3::internetAvailable = [] { return false; }; // the rates button loads nothing new
    Form3->setExchangeRates(34.5, 37.25);
    // The label shows 0 while the number held is 34.5: the price sent must come from the number, 2
    // × 34.5.
    Form3->Label8->setText(QStringLiteral("0"));
    b.sell();
    b.env.db.exec("update URUNLER set UPARTINO = 'DOLAR', USONSATFIY = 2 where UBARKOD = :B", {{"B", kCoffee}});
    b.answers("E", "H", "H");
    ASSERT_TRUE(b.f->satisKapat());
    EXPECT_NEAR(b.branch.scalar("select USONSATFIY from URUNLER where UBARKOD = :B", {{"B", kCoffee}}).toDouble(),
                2 * 34.5, 1e-9);
    EXPECT_EQ(b.env.dialogs.texts().filter("Kuru Yüklenemedi").size(), 0);
}

// The product of a line, on either database: the main barcode or one whole
// line of the extra barcodes (letters without regard to case), the same
// rows whether the database has the extra-barcode table or not.
TEST(BranchTransfer, TheProductOfABarcodeIsItsMainBarcodeOrOneWholeExtraLine) {
    WholesaleEnv env;
    const qint64 main = env.addProduct({{"UBARKOD", "8690000000011"}, {"UAD", "ÇAY"}});
    // Lines split by CR LF and by a lone CR must each count as a whole extra barcode.
    const qint64 lines = env.addProduct({{"UBARKOD", "8690000000028"}, {"UAD", "EKLİ"}, {"OBRK2", "111\r\n222\r333"}});
    // Its extra barcode contains the tea's main barcode, which must not match it.
    const qint64 inside = env.addProduct({{"UBARKOD", "8690000000035"}, {"UAD", "UZUN"}, {"OBRK2", "18690000000011"}});
    env.addProduct({{"UBARKOD", "8690000000042"}, {"UAD", "BOŞLUKLU"}, {"OBRK2", " 444 "}});
    const qint64 letters = env.addProduct({{"UBARKOD", "8690000000059"}, {"UAD", "HARFLİ"}, {"OBRK2", "abc123"}});
    // If '%' and '_' were taken as patterns, "55%66" would match "55466", and "_____" would match
    // both five-character extra barcodes.
    const qint64 wild = env.addProduct({{"UBARKOD", "8690000000066"}, {"UAD", "YÜZDE"}, {"OBRK2", "55%66"}});
    env.addProduct({{"UBARKOD", "8690000000073"}, {"UAD", "DÜZ"}, {"OBRK2", "55466"}});
    struct Case {
        const char* name;
        QString code;
        QList<qint64> found;
    };
    const Case cases[] = {
        {"main barcode, also inside a longer one", "8690000000011", {main}},
        {"an extra barcode", "18690000000011", {inside}},
        {"a line after CR LF", "222", {lines}},
        {"a line after a lone CR", "333", {lines}},
        {"a part of a line", "22", {}},
        {"a line with spaces around it", "444", {}},
        {"letters in another case", "ABC123", {letters}},
        {"'%' and '_' literally", "55%66", {wild}},
        {"only '_'", "_____", {}},
        {"empty", "", {}},
    };
    // Both lookup modes must give the same products for every case.
    for (const bool byIndex : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (byIndex ? " (by index)" : " (every line)"));
            QList<qint64> found;
            for (const QVariantMap& p : sales::transfer::productsWithBarcode(*dm1->ib1, *dm1->ibt1, c.code, byIndex))
                found << p.value("UID").toLongLong();
            EXPECT_EQ(found, c.found);
        }
    }
}

namespace {

// The text the user reads when the sale could not go to the branch: what
// happened, which branch, what happened to the sale and how to send it again.
QString notSent(const QString& why, const QString& branch, const QString& fatno) {
    // The branch appears as the note in brackets after the customer's name, followed by the sale's
    // invoice number.
    return why + QStringLiteral("\n\nŞube: ŞUBE KADIKÖY (") + branch + QStringLiteral(")\n") +
           QStringLiteral("Satış ") + fatno +
           QStringLiteral(
               " kapatıldı ve kaydedildi; şubeye aktarılmadı, şubeye hiçbir şey yazılmadı.\n\n"
               "Bağlantıyı kontrol edip şimdi yeniden gönderebilirsiniz. Göndermezseniz satışı sonra "
               "\"Satışı Aç\" ile açıp \"Satış Kapat(F10)\" ile kapatınca şubeye yeniden gönderilir.\n\n"
               "Şubeye şimdi yeniden gönderilsin mi?");
}

// Another program holding the branch database file open for itself (its
// own engine): no one else can attach until it lets go.
struct ExclusiveHold {
    // Runs the engine's isql on the bare file path. The query and the wait make sure it has
    // attached before the constructor returns.
    QProcess isql;
    explicit ExclusiveHold(const QString& file) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ISC_USER", "SYSDBA");
        isql.setProcessEnvironment(env);
        isql.start("isql-fb", {"-q", file});
        isql.waitForStarted();
        isql.write("select count(*) from rdb$database;\n");
        isql.waitForReadyRead(10000);
        isql.readAll();
    }
    // Does nothing once the process has stopped, so both release() and the destructor may call it.
    // The process is asked to quit, then killed after 10 seconds.
    void release() {
        if (isql.state() == QProcess::NotRunning) return;
        isql.write("quit;\n");
        isql.closeWriteChannel();
        if (!isql.waitForFinished(10000)) isql.kill();
        isql.waitForFinished(5000);
    }
    ~ExclusiveHold() { release(); }
};

} // namespace

TEST(BranchTransfer, ABranchAtAWrongAddressIsNamedTheSaleStaysClosedAndItIsSentOnceLater) {
    // Nothing listens on port 1 of this machine.
    TransferBench b{QString()};
    // Host and port before the file path. The port is 1, which nothing listens on.
    const QString wrong = QStringLiteral("127.0.0.1/1:") + b.branch.path();
    b.env.db.exec("update CARI set CNOT = :N where CID = :C", {{"N", wrong}, {"C", b.customer}});
    b.env.closeScreen();
    b.f = b.env.openScreen();
    b.sell();
    const QString fatno = b.env.header("SATFATNO").toString();
    b.answers("E", "H", "H");
    b.env.dialogs.expectQuestion(false, "Uzak lokasyona Bağlanılamıyor");
    ASSERT_TRUE(b.f->satisKapat());

    const ScriptedDialogs::Entry& box = b.env.dialogs.log().last();
    EXPECT_EQ(box.kind, ScriptedDialogs::Kind::Question);
    EXPECT_EQ(box.text, notSent("Uzak lokasyona Bağlanılamıyor.. Bağlantı kontrolü yapın", wrong, fatno));
    EXPECT_FALSE(box.details.isEmpty()) << "the branch server's own words";
    // The branch server's failure is not taken as a loss of this shop's own connection, which
    // stays open.
    EXPECT_FALSE(b.env.dialogs.contains("Sunucu bağlantısı koptu")) << "the program's own connection is fine";
    EXPECT_FALSE(dm1->connectionLost()) << "and it does not reconnect";
    EXPECT_TRUE(dm1->ib1->connected());
    EXPECT_EQ(b.f->Label22->text(), "Satış Tamamlandı");
    b.expectDisconnected();
    // Nothing on either side: the sale closed as it was, not marked sent.
    EXPECT_EQ(b.branchCount("ALFATBASLIK"), 0);
    EXPECT_EQ(b.branchCount("STOK"), 0);
    EXPECT_EQ(b.env.db.scalar("select count(*) from SSUBESEVK").toInt(), 0);
    EXPECT_EQ(b.env.header("SATAK").toString(), "K");
    EXPECT_NEAR(b.env.header("SATGENELTOP").toDouble(), 250, 1e-9);
    // A failed connect still lets the close finish and log itself, unlike a refusal inside the
    // transfer.
    EXPECT_EQ(b.env.auditRows("SATIŞ KAPAT"), 1) << "the close itself went through";

    // The address put right, the sale reopened and closed: sent once, with
    // no question of sending again.
    b.env.db.exec("update CARI set CNOT = :N where CID = :C", {{"N", b.branch.path()}, {"C", b.customer}});
    // The screen holds the note as well, so both are corrected before the reopen.
    b.f->Edit5->setText(b.branch.path());
    ASSERT_TRUE(b.f->satisiAc());
    b.answers("E", "H", "H");
    ASSERT_TRUE(b.f->satisKapat());
    // Only the first failure's question was asked: an unsent sale closes again without the resend
    // question.
    EXPECT_EQ(b.env.dialogs.count(ScriptedDialogs::Kind::Question), 1);
    EXPECT_EQ(b.branchCount("ALFATBASLIK"), 1);
    EXPECT_EQ(b.branchCount("ALFATDETAY"), 2);
    EXPECT_EQ(b.env.db.scalar("select count(*) from SSUBESEVK").toInt(), 1);
}

TEST(BranchTransfer, ABranchFileHeldByAnotherProgramIsToldAndTheRetrySendsOnce) {
    TransferBench b;
    b.sell();
    const QString fatno = b.env.header("SATFATNO").toString();
    // The fixture's own connection is closed first so the other program holds the file alone.
    b.branch.disconnectHelper();
    ExclusiveHold hold(b.branch.path());
    ASSERT_EQ(hold.isql.state(), QProcess::Running);

    // Asked first, as always; the first try fails, No leaves it unsent.
    b.answers("E", "H", "H");
    b.env.dialogs.expectQuestion(false, "Uzak lokasyona Bağlanılamıyor");
    ASSERT_TRUE(b.f->satisKapat());
    const ScriptedDialogs::Entry box = b.env.dialogs.log().last();
    EXPECT_EQ(box.text,
              notSent("Uzak lokasyona Bağlanılamıyor.. Bağlantı kontrolü yapın", b.branch.path(), fatno));
    EXPECT_FALSE(box.details.isEmpty());
    EXPECT_FALSE(b.env.dialogs.contains("Veritabanı hatası"));
    // The three questions are asked before the connect is tried.
    EXPECT_EQ(b.env.dialogs.count(ScriptedDialogs::Kind::Input), 3) << "the three questions";
    EXPECT_TRUE(b.f->Memo2->toPlainText().contains(" - Şubeye aktarılmadı."));
    b.expectDisconnected();
    EXPECT_EQ(b.env.db.scalar("select count(*) from SSUBESEVK").toInt(), 0);
    // Released before reading, since the fixture cannot attach while the file is held.
    hold.release();
    EXPECT_EQ(b.branchCount("ALFATBASLIK"), 0);
    EXPECT_EQ(b.branchCount("URUNLER"), 1) << "only the branch's own tea";

    // Held again; the user lets the other program go and says Yes: the
    // transfer runs again with the same answers and the branch gets the sale once.
    b.branch.disconnectHelper();
    ExclusiveHold again(b.branch.path());
    ASSERT_TRUE(b.f->satisiAc());
    b.answers("E", "H", "H");
    // The question's callback lets the other program go before Yes is given. Only one set of three
    // answers is queued, so the retry reuses them without asking again.
    b.env.dialogs.expectQuestion(true, "Uzak lokasyona Bağlanılamıyor", [&] { again.release(); });
    ASSERT_TRUE(b.f->satisKapat());
    b.expectDisconnected();
    EXPECT_EQ(b.branchCount("ALFATBASLIK"), 1);
    EXPECT_EQ(b.branchCount("ALFATDETAY"), 2);
    EXPECT_EQ(b.branchCount("STOK"), 2);
    EXPECT_EQ(b.env.db.scalar("select count(*) from SSUBESEVK").toInt(), 1);
    EXPECT_EQ(b.f->Label22->text(), "Satış Tamamlandı");
}

// The close log follows its newest line, also when the user scrolled it up
// to read an earlier close.
TEST(BranchTransfer, TheCloseLogFollowsTheNewestLineAfterTheUserScrolledUp) {
    TransferBench b;
    // Shown so the log has a size and a scroll bar with a real range.
    b.f->show();
    b.sell();
    b.answers("E", "H", "H");
    ASSERT_TRUE(b.f->satisKapat());
    QScrollBar* bar = b.f->Memo2->verticalScrollBar();
    ASSERT_TRUE(b.f->Memo2->isVisible());
    ASSERT_GT(bar->maximum(), 0) << "more lines than the log shows";
    // The user scrolls to the top before the next close.
    bar->setValue(0); // scrolled up to read the first lines
    ASSERT_TRUE(b.f->satisiAc());
    b.env.dialogs.expectQuestion(false, "Yeniden gönderilsin mi?");
    ASSERT_TRUE(b.f->satisKapat());
    // Lets any queued scrolling run before the bar is checked.
    QApplication::processEvents();
    EXPECT_EQ(bar->value(), bar->maximum());
    const QTextBlock last = b.f->Memo2->document()->lastBlock();
    EXPECT_TRUE(last.text().endsWith(" - Satış Tamamlandı")) << last.text().toStdString();
    // The block just above the bottom of the view must be the last block or the one before it.
    EXPECT_TRUE(b.f->Memo2->cursorForPosition(QPoint(4, b.f->Memo2->viewport()->height() - 4))
                    .block()
                    .blockNumber() >= last.blockNumber() - 1)
        << "the newest lines are in view";
}
