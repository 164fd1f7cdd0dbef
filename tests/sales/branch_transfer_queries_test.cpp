// The branch transfer's statements on a shop database standing for either
// side, without the wholesale screen: which products own a barcode, the
// account search, the removal of a purchase invoice with everything written
// with it; none of them commits.
#include "sales/branch_transfer_queries.h"

#include "platform/ib/ib.h"
#include "tests/fixtures/db_test.h"

#include <QDate>

#include <gtest/gtest.h>

namespace T = sales::transfer;

namespace {

using BranchTransferQueries = DbTest;

QList<qint64> uids(const QList<QVariantMap>& rows) {
    QList<qint64> out;
    for (const QVariantMap& r : rows) out << r.value("UID").toLongLong();
    return out;
}

QStringList names(const QList<QVariantMap>& rows) {
    QStringList out;
    for (const QVariantMap& r : rows) out << r.value("CFIRMAADI").toString();
    return out;
}

} // namespace

// A product owns a barcode as its main one or as one whole line of its extra
// barcodes (CR LF, a lone CR or LF), letters without regard to case; the
// index and the scan of every product find the same.
TEST_F(BranchTransferQueries, ProductsOwnABarcodeAsMainOrAsAWholeExtraLine) {
    run("insert into URUNLER (UID, UKOD, UBARKOD, UAD, OBRK2) values (101, '101', '8690000000011', 'ÇAY', null)");
    run("insert into URUNLER (UID, UKOD, UBARKOD, UAD, OBRK2) values "
        "(102, '102', '8690000000028', 'ŞEKER', '8690000000011' || ascii_char(13) || ascii_char(10) || 'ab-12')");
    run("insert into URUNLER (UID, UKOD, UBARKOD, UAD, OBRK2) values "
        "(103, '103', '8690000000035', 'KAHVE', '5550001' || ascii_char(13) || '86900000000119')");
    struct Case {
        const char* what;
        QString barcode;
        QList<qint64> uids;
    };
    const Case cases[] = {
        {"main and an extra line", "8690000000011", {101, 102}},
        {"an extra line after a lone CR", "86900000000119", {103}},
        {"the first extra line", "5550001", {103}},
        {"a part of a line", "555000", {}},
        {"letters without regard to case", "AB-12", {102}},
        {"empty", "  ", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(uids(T::productsWithBarcode(ib1, ibt1, c.barcode, true)), c.uids);
        EXPECT_EQ(uids(T::productsWithBarcode(ib1, ibt1, c.barcode, false)), c.uids);
    }
    const QList<QVariantMap> rows = T::productsWithBarcode(ib1, ibt1, "8690000000028");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().value("UAD").toString(), "ŞEKER") << "every column, names upper-cased";
}

TEST_F(BranchTransferQueries, TheAccountSearchTakesItsWildcardsAsLetters) {
    run("insert into CARI (CID, CTIP, CFIRMAADI) values (101, 'TEDARİKÇİ', 'MERKEZ %50 GIDA')");
    run("insert into CARI (CID, CTIP, CFIRMAADI) values (102, 'TEDARİKÇİ', 'MERKEZ 50 GIDA')");
    run("insert into CARI (CID, CTIP, CFIRMAADI) values (103, 'TEDARİKÇİ', 'MERKEZ_GIDA')");
    run("insert into CARI (CID, CTIP, CFIRMAADI) values (104, 'TEDARİKÇİ', 'MERKEZX GIDA')");
    struct Case {
        QString text;
        QStringList names;
    };
    const Case cases[] = {
        {"%50", {"MERKEZ %50 GIDA"}},
        {"Z_", {"MERKEZ_GIDA"}},
        {"50 GIDA", {"MERKEZ %50 GIDA", "MERKEZ 50 GIDA"}},
        {"YOK", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        QStringList found = names(T::accountsNamedLike(ib1, ibt1, c.text));
        found.sort();
        EXPECT_EQ(found, c.names);
    }
}

// The invoice's price history, its purchase stock and account rows, lines
// and header go; a sale's stock under the same number and another invoice
// stay. Nothing is committed by it.
TEST_F(BranchTransferQueries, ARemovedPurchaseInvoiceTakesOnlyItsOwnRows) {
    const QDate day(2024, 3, 1);
    for (qint64 alid : {501, 502}) {
        T::insertPurchaseHeader(ib1, ibt1, {{"ALID", alid}, {"ALFATNO", QString::number(alid)}, {"ALFATFIRMAID", "9"}});
        T::insertPurchaseLine(ib1, ibt1, {{"ALFBASID", alid}, {"ALFURUNAD", "ÇAY"}, {"ALFMIKTAR", 4}});
        T::PurchaseStock stock;
        stock.invoiceNo = QString::number(alid);
        stock.alid = alid;
        stock.uid = 101;
        stock.name = "ÇAY";
        stock.day = day;
        stock.quantity = 4;
        T::insertPurchaseStock(ib1, ibt1, stock);
        T::insertPurchasePrice(ib1, ibt1, QString::number(alid), 101, "9", 12.5, day);
        T::AccountRow acc;
        acc.cid = 9;
        acc.name = "MERKEZ";
        acc.day = day;
        acc.amount = 50;
        acc.side = "Alacak";
        acc.invoiceNo = QString::number(alid);
        T::insertPurchaseAccountRow(ib1, ibt1, acc);
    }
    // A sale's stock and a payment of the same number.
    run("insert into STOK (STASFNO, STUID, STADET, STASID, STTIP, STGTUR) values ('501', '101', -1, 501, 'satış', 's')");
    run("insert into CARIKART (CHMFID, CKTUTAR, CKTIP, CKASFID) values (9, 10, 'Ödeme', '501')");
    EXPECT_EQ(count("select count(*) from ALFATBASLIK"), 2);
    EXPECT_EQ(T::invoiceSupplier(ib1, ibt1, 501), std::optional<QString>("9"));
    EXPECT_EQ(T::invoiceSupplier(ib1, ibt1, 599), std::nullopt);

    T::removePurchaseInvoice(ib1, ibt1, 501);
    EXPECT_EQ(count("select count(*) from ALFATBASLIK"), 2) << "not committed";
    ibt1.commitRetaining();
    EXPECT_EQ(db().rows("select ALID from ALFATBASLIK"), (QList<QVariantList>{{502}}));
    EXPECT_EQ(db().rows("select ALFBASID from ALFATDETAY"), (QList<QVariantList>{{502}}));
    EXPECT_EQ(db().rows("select UFATID from UFIYDEG"), (QList<QVariantList>{{"502"}}));
    EXPECT_EQ(db().rows("select STASID, STTIP from STOK order by STASID"),
              (QList<QVariantList>{{501, "satış"}, {502, "alış"}}));
    EXPECT_EQ(db().rows("select CKASFID, CKTIP from CARIKART order by CKASFID"),
              (QList<QVariantList>{{"501", "Ödeme"}, {"502", "Alış"}}));
}

TEST_F(BranchTransferQueries, AProductUpdateMakesItsPriceLira) {
    run("insert into URUNLER (UID, UKOD, UBARKOD, UAD, UPARTINO, UAKPAS) values (101, '101', '1', 'ÇAY', 'DOLAR', 'A')");
    T::updateProduct(ib1, ibt1, 101, {{"UAD", "ÇAY 1 KG"}, {"USONSATFIY", 57.5}});
    T::setStockState(ib1, ibt1, 101, false, QDate(2024, 3, 1));
    EXPECT_EQ(db().scalar("select UPARTINO from URUNLER where UID = 101").toString(), "DOLAR");
    ibt1.commitRetaining();
    EXPECT_EQ(db().rows("select UAD, USONSATFIY, UPARTINO, UAKPAS, USTKGTAR from URUNLER where UID = 101"),
              (QList<QVariantList>{{"ÇAY 1 KG", 57.5, "TL", "P", QDate(2024, 3, 1)}}));
    const std::optional<QVariantMap> n = T::productNames(ib1, ibt1, 101);
    ASSERT_TRUE(n);
    EXPECT_EQ(n->value("UAD").toString(), "ÇAY 1 KG");
    EXPECT_FALSE(T::productNames(ib1, ibt1, 999));
    EXPECT_FALSE(T::productById(ib1, ibt1, QString()));
}
