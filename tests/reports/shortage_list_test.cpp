// The shortage list TForm24: adding by barcode and by name (with the finder's
// "eksik" pick), the supplier edit reaching the product, deleting, emptying.
#include "tests/reports/report_env.h"

#include "platform/data/data_grid.h"
#include "platform/ib/ib.h"
#include "reports/shortage_list.h"
#include "sales/product_finder.h"

#include <QLineEdit>

namespace {

// Tea's two ledger rows give a stock of 6 - 2 = 4. Bread's extra barcodes are two codes on
// separate CRLF lines. The two soaps share one barcode.
struct ShortageEnv : ReportEnv {
    ShortageEnv() {
        tea = addProduct({{"UBARKOD", "8690000000011"}, {"UAD", "ÇAY 1 KG"}, {"USONALFIYAT", 8}, {"USONSATFIY", 10},
                          {"UFIRMA", "ÇAYKUR"}});
        bread = addProduct({{"UBARKOD", "2000000000017"}, {"UAD", "EKMEK"}, {"OBRK2", "111222\r\n333444"},
                            {"USONSATFIY", 5}});
        twinA = addProduct({{"UBARKOD", "8690000000028"}, {"UAD", "SABUN A"}, {"USONSATFIY", 4}});
        twinB = addProduct({{"UBARKOD", "8690000000028"}, {"UAD", "SABUN B"}, {"USONSATFIY", 4}});
        addRow("STOK", {{"STUID", QString::number(tea)}, {"STADET", 6}, {"STASFNO", "T"}});
        addRow("STOK", {{"STUID", QString::number(tea)}, {"STADET", -2}, {"STASFNO", "T"}});
    }
    // Counts the list entries stored for one product.
    int entries(qint64 uid) {
        return db.scalar("select count(*) from URUNLISTESI where UID = :U", {{"U", uid}}).toInt();
    }
    qint64 tea = 0, bread = 0, twinA = 0, twinB = 0;
};

} // namespace

TEST(ShortageList, AddingByBarcode) {
    ShortageEnv env;
    TForm24* f = env.open(Form24);
    EXPECT_EQ(f->Edit2->text(), "ADMIN");
    // The typed name is stored as ULKULAD, while ULKUL keeps ADMIN, as the check after the loop
    // shows.
    f->Edit2->setText("AYŞE");
    using R = TForm24::AddResult;
    struct Case {
        const char* code;
        R result;
        const char* message; // "" none
    } cases[] = {{"12345", R::Refused, "Barkod 6 karakterden az olamaz.."},
                 {"999999", R::Refused, "Ürün Bulunamadı.."},
                 {"8690000000028", R::Refused, "Birden Fazla Ürün Bulundu. Barkod eklenemez."},
                 {"333444", R::Added, ""},       // found inside the extra barcodes
                 {"8690000000011", R::Added, ""},
                 {"8690000000011", R::Refused, "Bu Ürün listede mevcut."}};
    for (const Case& c : cases) {
        env.dialogs.clearLog();
        f->Edit1->setText(c.code);
        EXPECT_EQ(f->addByBarcode(c.code), c.result) << c.code;
        EXPECT_EQ(env.dialogs.texts().join('|'), QString::fromUtf8(c.message)) << c.code;
        // The box is cleared after every attempt, added or refused.
        EXPECT_TRUE(f->Edit1->text().isEmpty()) << c.code;
    }
    EXPECT_EQ(env.entries(env.bread), 1);
    EXPECT_EQ(env.entries(env.tea), 1);
    EXPECT_EQ(env.db.scalar("select count(*) from URUNLISTESI").toInt(), 2);
    // New entries start with ULTAMAMLANDI 'H'.
    EXPECT_EQ(env.db.scalar("select ULKUL || '/' || ULKULAD || '/' || ULAD || '/' || ULTAMAMLANDI from URUNLISTESI "
                            "where UID = :U",
                            {{"U", env.tea}}).toString(),
              "ADMIN/AYŞE/ÇAY 1 KG/H");
    // The stock on hand; none for a product without ledger rows.
    ASSERT_EQ(f->ib1->recordCount(), 2);
    for (int r = 0; r < 2; ++r) {
        const qint64 uid = f->cxGrid1->value(r, "UID").toLongLong();
        // Tea shows 4. Bread has no ledger rows and shows 0.
        EXPECT_EQ(f->cxGrid1->value(r, "ADET").toInt(), uid == env.tea ? 4 : 0);
    }
}

// A scanned code is looked for exactly first (main and extra barcodes); only
// when no product has it exactly is it looked for inside the extra barcodes,
// its '%' and '_' taken literally.
TEST(ShortageList, AScannedCodeFindsItsOwnProductFirst) {
    ShortageEnv env;
    // Its extra barcode contains tea's barcode, so only the exact search prevents it from being
    // picked for tea's code.
    const qint64 inside =
        env.addProduct({{"UBARKOD", "5550000000011"}, {"UAD", "İÇİNDE"}, {"OBRK2", "98690000000011"}});
    const qint64 part =
        env.addProduct({{"UBARKOD", "5550000000028"}, {"UAD", "PARÇA"}, {"OBRK2", "777888999"}});
    const qint64 wild =
        env.addProduct({{"UBARKOD", "5550000000035"}, {"UAD", "YÜZDE"}, {"OBRK2", "55%66_77"}});
    // "55466177" would match "5%66_7" if '%' and '_' were wildcards. The case expecting only YÜZDE
    // shows they are taken literally.
    env.addProduct({{"UBARKOD", "5550000000042"}, {"UAD", "DÜZ"}, {"OBRK2", "55466177"}});
    TForm24* f = env.open(Form24);
    using R = TForm24::AddResult;
    struct Case {
        const char* name;
        const char* code;
        qint64 added; // 0: none
        const char* message;
    };
    const Case cases[] = {
        {"a code also inside another's extra barcode", "8690000000011", env.tea, ""},
        {"an extra barcode", "333444", env.bread, ""},
        {"no exact code: the extra barcode containing it", "778889", part, ""},
        {"no exact code: main barcodes are not searched for a part", "000000000028", 0, "Ürün Bulunamadı.."},
        {"'%' and '_' literally", "5%66_7", wild, ""},
        {"only '_'", "______", 0, "Ürün Bulunamadı.."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        env.dialogs.clearLog();
        EXPECT_EQ(f->addByBarcode(c.code), c.added ? R::Added : R::Refused);
        EXPECT_EQ(env.dialogs.texts().join('|'), QString::fromUtf8(c.message));
        if (c.added) {
            EXPECT_EQ(env.entries(c.added), 1);
        }
    }
    EXPECT_EQ(env.entries(inside), 0);
    // Four entries in all: tea, bread, PARÇA and YÜZDE.
    EXPECT_EQ(env.db.scalar("select count(*) from URUNLISTESI").toInt(), 4);
}

TEST(ShortageList, AddingByNameAndThroughTheFinder) {
    ShortageEnv env;
    TForm24* f = env.open(Form24);
    // A three-character name is refused.
    EXPECT_EQ(f->addByName("ÇAY"), TForm24::AddResult::Refused); // three characters: nothing
    // The padded name still finds the tea.
    EXPECT_EQ(f->addByName("  ÇAY 1  "), TForm24::AddResult::Added);
    EXPECT_EQ(f->addByName("ÇAY 1"), TForm24::AddResult::Added); // by name: no look at the list
    EXPECT_EQ(env.entries(env.tea), 2);
    EXPECT_EQ(f->addByName("PEYNİR"), TForm24::AddResult::Refused);
    EXPECT_EQ(env.dialogs.lastText(), "Ürün Bulunamadı");

    // Several: the finder lists them as the caller "eksik"; a pick adds one.
    ASSERT_EQ(f->addByName("SABUN"), TForm24::AddResult::Choosing);
    ASSERT_TRUE(Form30);
    EXPECT_EQ(Form30->Edit2->text(), "eksik");
    EXPECT_FALSE(f->isEnabled());
    ASSERT_EQ(Form30->ib1->recordCount(), 2);
    Form30->ib1->locate("UID", {env.twinB});
    Form30->pick();
    EXPECT_TRUE(f->isEnabled());
    EXPECT_FALSE(Form30);
    EXPECT_EQ(env.entries(env.twinB), 1);
    EXPECT_EQ(f->ib1->recordCount(), 3);
}

TEST(ShortageList, EditsDoneDeleteAndEmpty) {
    ShortageEnv env;
    TForm24* f = env.open(Form24);
    // urun_ekle adds the tea a second time, so there are two tea entries when delete is tested
    // later.
    ASSERT_TRUE(f->urun_ekle(env.tea));
    ASSERT_TRUE(f->urun_ekle(env.bread));
    ASSERT_TRUE(f->urun_ekle(env.tea));
    ASSERT_TRUE(f->sonListe());
    const int row = 0; // the first entry: the tea
    ASSERT_EQ(f->cxGrid1->value(row, "UID").toLongLong(), env.tea);
    const qint64 ulid = f->cxGrid1->value(row, "ULID").toLongLong();

    // The supplier: the entry and the product's last supplier.
    env.dialogs.expectInput(QStringLiteral("DOĞUŞ ÇAY"), "Alınan Firmayı Giriniz?");
    // The answer is written to the entry's ULFIRMA and to the product's UFIRMA.
    ASSERT_TRUE(f->editCell(row, TForm24::kSupplierColumn));
    EXPECT_EQ(env.db.scalar("select ULFIRMA from URUNLISTESI where ULID = :I", {{"I", ulid}}).toString(), "DOĞUŞ ÇAY");
    EXPECT_EQ(env.db.scalar("select UFIRMA from URUNLER where UID = :U", {{"U", env.tea}}).toString(), "DOĞUŞ ÇAY");
    EXPECT_EQ(f->ib1->fieldByName("ULID").asLargeInt(), ulid); // back on the entry
    // Cancelled: nothing stored. Too long for the column: refused, nothing stored.
    env.dialogs.expectInput(std::nullopt, "Alınan Firmayı Giriniz?");
    // With the dialog cancelled, the call's result is not checked; only the stored values
    // afterwards are.
    f->editCell(row, TForm24::kSupplierColumn);
    env.dialogs.expectInput(QString(31, QChar('X')), "Alınan Firmayı Giriniz?");
    // 31 characters make editCell return false, and both stored suppliers keep "DOĞUŞ ÇAY".
    EXPECT_FALSE(f->editCell(row, TForm24::kSupplierColumn));
    EXPECT_EQ(env.db.scalar("select UFIRMA from URUNLER where UID = :U", {{"U", env.tea}}).toString(), "DOĞUŞ ÇAY");
    EXPECT_EQ(env.db.scalar("select ULFIRMA from URUNLISTESI where ULID = :I", {{"I", ulid}}).toString(), "DOĞUŞ ÇAY");

    env.dialogs.expectInput(QStringLiteral("2 KOLİ"), "Açıklama Giriniz?");
    ASSERT_TRUE(f->editCell(row, TForm24::kDescriptionColumn));
    env.dialogs.expectInput(QStringLiteral("MEHMET"), "Personel Giriniz?");
    ASSERT_TRUE(f->editCell(row, TForm24::kStaffColumn));
    EXPECT_EQ(env.db.scalar("select ULACIKLAMA || '/' || ULKULAD from URUNLISTESI where ULID = :I", {{"I", ulid}})
                  .toString(),
              "2 KOLİ/MEHMET");

    ASSERT_TRUE(f->markDone(true));
    EXPECT_EQ(env.db.scalar("select ULTAMAMLANDI from URUNLISTESI where ULID = :I", {{"I", ulid}}).toString(), "E");
    // A done entry is drawn with a red foreground. recNo() is one-based, so 1 is subtracted before
    // mapping it to a view row.
    EXPECT_EQ(f->cxGrid1->rowStyle(f->cxGrid1->viewRow(f->ib1->recNo() - 1), false).foreground, QColor(Qt::red));
    ASSERT_TRUE(f->markDone(false));
    EXPECT_EQ(env.db.scalar("select ULTAMAMLANDI from URUNLISTESI where ULID = :I", {{"I", ulid}}).toString(), "H");

    // "Seçileni Sil": both entries of the product.
    env.dialogs.expectQuestion(true, "Ürün Silinsin mi?");
    // Deleting the selected tea entry removes both of tea's entries; bread's remains.
    ASSERT_TRUE(f->deleteSelected());
    EXPECT_EQ(env.entries(env.tea), 0);
    EXPECT_EQ(env.entries(env.bread), 1);

    // Emptied: the next entry gets key 1.
    env.dialogs.expectQuestion(false, "Tablo Boşaltılsın mı?");
    // Answering no keeps the table as it is and returns false.
    EXPECT_FALSE(f->emptyTable());
    EXPECT_EQ(env.entries(env.bread), 1);
    env.dialogs.expectQuestion(true, "Tablo Boşaltılsın mı?");
    ASSERT_TRUE(f->emptyTable());
    EXPECT_EQ(env.db.scalar("select count(*) from URUNLISTESI").toInt(), 0);
    ASSERT_TRUE(f->urun_ekle(env.bread));
    // After emptying, the key numbering starts again, so the new entry gets ULID 1.
    EXPECT_EQ(env.db.scalar("select ULID from URUNLISTESI").toLongLong(), 1);
}
