/*
 * Builds the list of window cases the window test and the screenshot tool run: each case has a
 * name, a lambda that opens one screen the way a user would and returns it, and a flag saying its
 * list holds rows. The openers need a logged-in main window (Form3): its openEntry sets the global
 * form pointers (Form9, Form15 and so on) that the lambdas then fill and return. The helpers query
 * the program's own connection for rows with long names, so the opened window has to show them.
 * giveLongNames must run and commit first, because several queries look for names exactly 30
 * characters long.
 */
#include "tests/app/every_window.h"

#include "backoffice/account_card.h"
#include "backoffice/bulk_changes.h"
#include "backoffice/customer_picker.h"
#include "backoffice/customers.h"
#include "backoffice/expenses.h"
#include "backoffice/product_card.h"
#include "backoffice/product_groups.h"
#include "backoffice/purchases.h"
#include "backoffice/quick_definitions.h"
#include "backoffice/shelf_pool.h"
#include "backoffice/shelf_pool_queries.h"
#include "backoffice/stock_count.h"
#include "backoffice/stock_ledger.h"
#include "backoffice/supplier_import.h"
#include "platform/data/data_grid.h"
#include "platform/ib/ib.h"
#include "platform/ib/rows.h"
#include "platform/ib/statements.h"
#include "reports/cash_reconciliation.h"
#include "reports/cash_report.h"
#include "reports/discount_report.h"
#include "reports/product_report.h"
#include "reports/product_sales_report.h"
#include "reports/profitability.h"
#include "reports/receipted_sales_report.h"
#include "reports/returns_report.h"
#include "reports/shortage_list.h"
#include "reports/stock_reports.h"
#include "reports/stock_status.h"
#include "sales/movements.h"
#include "sales/retail_till.h"
#include "sales/wholesale.h"
#include "shell/datamodule.h"
#include "shell/mainform.h"


#include <QDate>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

namespace {

// The demo's main supplier, as giveLongNames() renames it.
const QString kLongSupplier = QStringLiteral("KARADENİZ GIDA SANAYİ TİC.LTD.");

// A product whose name is long, as most shops' are.
qint64 longNamedProduct() {
    // Takes the lowest key among names longer than 20 characters, so the same database always
    // yields the same product.
    ib::Query q(dm1->ib1, dm1->ibt1);
    q.setSQL("select min(UID) from URUNLER where char_length(UAD) > 20");
    q.open();
    // With no row the key is 0, and the openers pass that on unchanged.
    return q.isEmpty() ? 0 : q.field(0).asLargeInt();
}

// The first value of a select on the program's connection (0 when it has no row).
qint64 firstKey(const char* sql) {
    // Runs any select and reads only its first column of the first row as a 64-bit key.
    ib::Query q(dm1->ib1, dm1->ibt1);
    q.setSQL(QString::fromUtf8(sql));
    q.open();
    return q.isEmpty() ? 0 : q.field(0).asLargeInt();
}

// The long-named supplier's invoice whose lines have the longest names.
qint64 longSuppliersInvoice() {
    // Both names from giveLongNames are 30 characters, so char_length = 30 matches only them.
    // Grouping by invoice and ordering by its longest line name puts first the invoice whose lines
    // are widest, and ALID breaks ties so the pick is stable.
    return firstKey("select first 1 h.ALID from ALFATBASLIK h join ALFATDETAY d on d.ALFBASID = h.ALID "
                    "where char_length(h.ALFATFIRMAADI) = 30 group by h.ALID "
                    "order by max(char_length(d.ALFURUNAD)) desc, h.ALID");
}

// The product with the longest name among those whose price history holds
// the long-named supplier.
qint64 productOfLongSupplier() {
    // exists keeps each product once, however many price-history rows it has; the longest product
    // name comes first and UID breaks ties.
    return firstKey("select first 1 u.UID from URUNLER u where exists (select 1 from UFIYDEG f "
                    "where f.UID = u.UID and char_length(f.UFIRMA) = 30) order by char_length(u.UAD) desc, u.UID");
}

// Text into a box of the purchase screen and Enter there, as the keyboard does.
void typeInto(QLineEdit* box, const QString& text) {
    // setText sends no key events, so only the Return goes through the box's key handling;
    // focusing first makes the box the one that receives it.
    box->setFocus();
    box->setText(text);
    QTest::keyClick(box, Qt::Key_Return);
}

} // namespace

int giveLongNames() {
    // Each pair maps an old name to its replacement. Both replacements are 30 characters long,
    // which is why the column query asks for a width of at least 30.
    const QList<std::pair<QString, QString>> names = {
        {QStringLiteral("ANADOLU GIDA DAĞITIM"), kLongSupplier},
        {QStringLiteral("KARDEŞLER KAFE"), QStringLiteral("ÖZTÜRK İNŞAAT TAAHHÜT SAN.TİC.")}};
    // The text columns of the shop's tables wide enough for such a name.
    const QList<ib::Row> columns = ib::rows(
        *dm1->ib1, *dm1->ibt1,
        "select trim(rf.RDB$RELATION_NAME) as T, trim(rf.RDB$FIELD_NAME) as C from RDB$RELATION_FIELDS rf "
        "join RDB$RELATIONS r on r.RDB$RELATION_NAME = rf.RDB$RELATION_NAME "
        "join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
        "where coalesce(r.RDB$SYSTEM_FLAG, 0) = 0 and r.RDB$VIEW_BLR is null and f.RDB$COMPUTED_BLR is null "
        "and f.RDB$FIELD_TYPE in (14, 37) and f.RDB$CHARACTER_LENGTH >= 30");
    // Sums what ib::exec reports for each update, over every table and column.
    int renamed = 0;
    // Every pair is tried against every column: two names times N columns. A column that does not
    // hold the old name changes nothing. Table and column names are quoted as read from the
    // catalogue, and the names go in as parameters.
    for (const auto& [old, name] : names)
        for (const ib::Row& c : columns)
            renamed += ib::exec(*dm1->ib1, *dm1->ibt1,
                                QStringLiteral("update \"%1\" set \"%2\" = :NAME where \"%2\" = :OLD")
                                    .arg(c.text("T"), c.text("C")),
                                {{QStringLiteral("NAME"), name}, {QStringLiteral("OLD"), old}});
    // The commit makes the new names visible to whatever the windows read next.
    dm1->commit();
    return renamed;
}

// Compares areas, and hidden grids never count. For example, an 800×400 grid (320000) beats a
// 300×600 one (180000). On equal areas the first grid found stays, and with no visible grid the
// result is nullptr.
data::DataGrid* mainGridOf(QWidget* screen) {
    data::DataGrid* largest = nullptr;
    for (data::DataGrid* g : screen->findChildren<data::DataGrid*>())
        if (g->isVisible() && (!largest || g->width() * g->height() > largest->width() * largest->height()))
            largest = g;
    return largest;
}

// longAgo is a fixed early start date that the lambdas capture, so a list covers the demo shop's
// whole history; [=] lambdas also capture reportGate.
QList<WindowCase> everyWindow(std::function<void()> reportGate) {
    const QDate longAgo(2020, 1, 1);
    return {
        {"Ürün Grup Tanımı",
         [] {
             Form3->openEntry("UrunGrupTanimi1");
             return Form6;
         }},
        {"Müşteri Tanımı",
         [] {
             Form3->openEntry("MusteriTanimi1");
             return Form7;
         }},
        {"Cari Kart",
         [] {
             Form3->openEntry("CariKart1");
             return Form15;
         }},
        {"Cari Kart on an account with movements",
         [] {
             Form3->openEntry("CariKart1");
             Form15->tumKayitlar();
             ib::Query q(dm1->ib1, dm1->ibt1);
             // Picks the account key that occurs most often in CARIKART, that is, the one with the
             // most movement rows. On an empty table nothing is located.
             q.setSQL("select first 1 CHMFID from CARIKART group by CHMFID order by count(*) desc");
             q.open();
             if (!q.isEmpty()) Form15->ib1->locate("CID", {q.field(0).asLargeInt()});
             // hesapSec runs after locate, so it acts on the located account.
             Form15->hesapSec();
             return Form15;
         },
         true},
        {"Cari Kart: Genel Durum",
         [] {
             Form3->openEntry("CariKart1");
             // The page is chosen before the button is clicked, because the button lives on that
             // page.
             Form15->cxPageControl1->setCurrentIndex(1);
             Form15->Button5->click();
             return Form15;
         }},
        {"Cari Kart: Ödeme Raporları",
         [longAgo] {
             Form3->openEntry("CariKart1");
             Form15->cxPageControl1->setCurrentIndex(2);
             // The shop's movements are dated by their due dates, some ahead.
             Form15->DatePicker1->setDate(longAgo);
             Form15->DatePicker2->setDate(QDate::currentDate().addYears(1));
             // Lists the payments between the two dates set above.
             Form15->Button11->click();
             return Form15;
         },
         true},
        {"Hızlı Ürün",
         [] {
             Form3->openEntry("HizliUrun1");
             return Form35;
         }},
        {"Gider",
         [] {
             Form3->openEntry("Gider1");
             return Form20;
         }},
        {"Alışlar",
         [] {
             Form3->openEntry("Alislar1");
             return Form9;
         }},
        {"Alışlar over the shop's history on the long-named supplier's invoice",
         [longAgo] {
             Form3->openEntry("Alislar1");
             // The start date is copied into the end date: the end after it.
             Form9->Maskedit1->setDate(longAgo);
             Form9->Maskedit2->setDate(QDate::currentDate());
             Form9->Button5->click();
             // Moves the purchase list to the long-named supplier's invoice after the history has
             // been listed.
             Form9->ib1->locate("ALID", {longSuppliersInvoice()});
             return Form9;
         },
         true},
        {"Alışlar: a new invoice of the long-named supplier with the longest-named products",
         [] {
             Form3->openEntry("Alislar1");
             Form9->yeniAlis();
             // Form10 is the supplier picker that yeniAlis opens. If it is missing, or the long
             // name is not found, the case yields nullptr. The cast gives both returns the same
             // type, so the lambda's return type deduces to QWidget*.
             if (!Form10 || !Form10->ib1->locate("CFIRMAADI", {kLongSupplier})) return static_cast<QWidget*>(nullptr);
             Form10->choose();
             ib::Query q(dm1->ib1, dm1->ibt1);
             // Six barcodes longer than 5 characters, taken from the longest-named products.
             q.setSQL("select first 6 UBARKOD from URUNLER where char_length(UBARKOD) > 5 "
                      "order by char_length(UAD) desc, UID");
             q.open();
             QStringList codes;
             for (; !q.eof(); q.next()) codes << q.field(0).asString();
             q.close();
             // Each code gets the next quantity: the first gets 96 and the sixth gets 101.
             int quantity = 96;
             for (const QString& code : codes) {
                 // Barcode first and then its quantity, each confirmed with Return, as a purchase
                 // line is entered.
                 typeInto(Form9->Edit2, code);
                 typeInto(Form9->edit5, QString::number(quantity++));
             }
             return static_cast<QWidget*>(Form9);
         },
         true},
        {"Alışlar: Firma Bul",
         [] {
             Form3->openEntry("Alislar1");
             Form9->yeniAlis();
             return Form10;
         }},
        {"Alışlar: Excel'den tedarikçi listesi",
         [] {
             Form3->openEntry("Alislar1");
             return TForm39::openFor(Form9, 1);
         }},
        {"Ürün Listesi (Eksik)",
         [] {
             Form3->openEntry("UrunListesiEksik1");
             return Form24;
         }},
        {"Ürünler",
         [] {
             Form3->openEntry("btnUrunler");
             return Form8;
         }},
        {"Ürünler on a product",
         [=] {
             // Opens the product card on the record byId returns for the long-named product.
             return TForm8::openOn(backoffice::products::byId(longNamedProduct()));
         }},
        {"Ürünler on a product bought from the long-named supplier",
         [] {
             return TForm8::openOn(backoffice::products::byId(productOfLongSupplier()));
         },
         true},
        {"İşlemler (bulk changes)", [] { return TForm17::bringToFrontOrCreate(); }},
        {"Raf barkodu havuzu",
         [] {
             // The dearest products: the widest prices.
             ib::Query q(dm1->ib1, dm1->ibt1);
             // The five highest last sale prices (USONSATFIY) give the widest price texts.
             q.setSQL("select first 5 UID from URUNLER order by USONSATFIY desc");
             q.open();
             QList<qint64> uids;
             for (; !q.eof(); q.next()) uids << q.field(0).asLargeInt();
             q.close();
             // Replaces the current user's pool rows with these keys and commits before the pool
             // screen reads them.
             backoffice::shelfpool::replaceRows(*dm1->ib1, *dm1->ibt1, Form3->KULLANICI, uids);
             dm1->commit();
             return TForm38::showRowsOf(Form3->KULLANICI);
         }},
        {"İlk Stok Düzenle", [=] { return TForm32::openForProduct(longNamedProduct()); }},
        {"Havuz işlemleri", [] { return THavuz_Islemler::bringToFrontOrCreate(); }},
        {"Ürün hareketleri of a customer",
         [] { return TForm36::openFor(6, "AHMET YILMAZ", longNamedProduct(), "ÜRÜN"); }},
        {"Stok Sayımı", [] { return TForm18::bringToFrontOrCreate(); }},
        {"Toptan Satış over the shop's history",
         [longAgo] {
             Form3->openEntry("btnToptan");
             Form13->mc1->setDate(longAgo);
             Form13->mc2->setDate(QDate::currentDate());
             // rbTumu is clicked after the dates are set, so the list covers all sales in the
             // range.
             Form13->rbTumu->click();
             return Form13;
         },
         true},
        {"İskonto Raporu",
         [=] {
             // reportGate runs before openEntry because the entry asks for the report password.
             reportGate(); Form3->openEntry("IskontoRaporu1");
             Form29->cxDateEdit1->setDate(longAgo);
             // report() lists the discounts from longAgo onward.
             Form29->report();
             return Form29;
         }},
        {"Satış Silme Raporu",
         [=] {
             reportGate(); Form3->openEntry("SatisSilmeRaporu1");
             return Form46;
         }},
        {"Satış İade Raporu",
         [=] {
             reportGate(); Form3->openEntry("SatisIadeRaporu1");
             Form22->mc1->setDate(longAgo);
             // Lists the returns from longAgo.
             Form22->listReturns();
             return Form22;
         }},
        {"Stok Raporu",
         [=] {
             reportGate(); Form3->openEntry("StokRaporu1");
             return Form14;
         }},
        {"Stok Raporu after Stok Say",
         [=] {
             reportGate(); Form3->openEntry("StokRaporu1");
             // Button3 runs the stock count before the report is shown.
             Form14->Button3->click();
             return Form14;
         },
         true},
        {"Stok Raporu after Stok Say and the dates",
         [=] {
             reportGate(); Form3->openEntry("StokRaporu1");
             Form14->Button3->click();
             // The order matters to this case: the count runs first, then the dates are applied.
             Form14->Button2->click();
             return Form14;
         },
         true},
        {"Stok Giriş Raporu",
         [=] {
             reportGate(); Form3->openEntry("StokGirisRaporu1");
             Form47->mc1->setDate(longAgo);
             // hazirla builds the stock-entry list from longAgo.
             Form47->hazirla();
             return Form47;
         },
         true},
        {"POS Detay Raporu",
         [=] {
             reportGate(); Form3->openEntry("POSDetayRaporu1");
             possat->mc1->setDate(longAgo);
             // Lists POS details from longAgo.
             possat->report();
             return possat;
         }},
        {"Kasa",
         [=] {
             reportGate(); Form3->openEntry("Kasa1");
             // Calls the button's handler directly instead of clicking it.
             Form19->Button1Click();
             return Form19;
         }},
        {"Kasa beside the till",
         [=] {
             // The retail till is opened first, so the cash screen opens while the till is up.
             Form3->openEntry("btnPerakende");
             reportGate(); Form3->openEntry("Kasa1");
             Form19->Button1Click();
             return Form19;
         }},
        {"Kâr Raporu",
         [=] {
             reportGate(); Form3->openEntry("KarRaporu1");
             Form5->mc1->setDate(longAgo);
             Form5->hazirla();
             return Form5;
         },
         true},
        {"Kâr Grafiği",
         [=] {
             reportGate(); Form3->openEntry("KarRaporu1");
             // grafik on the profit report opens the chart form, Form43, which is the window
             // returned.
             Form5->grafik();
             return Form43;
         }},
        {"Satış Raporu",
         [=] {
             reportGate(); Form3->openEntry("SatisRaporu1");
             Form33->mc1->setDate(longAgo);
             Form33->prepare();
             return Form33;
         },
         true},
        {"Kasiyer Raporu (Kasa Sağlama)",
         [=] {
             reportGate(); Form3->openEntry("KasiyerRaporu1");
             return Form45;
         }},
        {"Ürün Satış Raporu",
         [=] {
             reportGate(); Form3->openEntry("UrunSatisRaporu1");
             return Form42;
         }},
        {"Ürün Satış Raporu of a product sold wholesale",
         [=] {
             reportGate(); Form3->openEntry("UrunSatisRaporu1");
             // A product the long-named customer bought, with the retail sales beside.
             ib::Query q(dm1->ib1, dm1->ibt1);
             // A line from a sales header whose customer name is 30 characters long, the renamed
             // wholesale customer; the lowest SFATID is taken. With no such line the barcode stays
             // empty.
             q.setSQL("select first 1 d.SFATURUNBARKOD from SFATDETAY d join SBASLIK b on b.SATID = d.SFATBASID "
                      "where char_length(b.SATFIRMAADI) = 30 order by d.SFATID");
             q.open();
             const QString barcode = q.isEmpty() ? QString() : q.field(0).asString();
             q.close();
             Form42->DateTimePicker1->setDate(longAgo);
             Form42->Edit1->setText(barcode);
             Form42->report();
             return Form42;
         },
         true},
    };
}
