// Laying out: label columns, page breaks, per-row hooks, texts and formats.
#include "platform/report/builtin.h"
#include "tests/report/report_fixture.h"

using namespace report;

namespace {

// Row i is named "ÜRÜN i+1" with total i+1; even indexes get a 13-digit barcode and odd ones an
// 8-digit barcode.
std::shared_ptr<MemoryDataSource> stockRows(int n) {
    auto src = std::make_shared<MemoryDataSource>(QStringList{"STDRUAD", "STDRTOPLAM", "STDRUBARKOD"});
    for (int i = 0; i < n; ++i)
        src->addRow(QVariantList{QStringLiteral("ÜRÜN %1").arg(i + 1), i + 1,
                                 i % 2 ? QStringLiteral("96385074") : QStringLiteral("4006381333931")});
    return src;
}

using LayoutTest = ReportTest;

// Six rows fill four columns across, then the first two columns of the next row down.
TEST_F(LayoutTest, StockLabelsFillFourColumnsAcrossThenDown) {
    Report r = builtinStockLabels();
    r.setDataSource(kReceiptSource, stockRows(6));
    ASSERT_TRUE(r.prepare()) << r.errorText().toStdString();
    ASSERT_EQ(r.pageCount(), 1);
    const auto names = r.preparedPages()[0].itemsNamed(QStringLiteral("Memo1"));
    ASSERT_EQ(names.size(), 6u);
    const double left = 5 + 1, top = 8 + 1; // margins + the memo's place in the label
    // Columns are 47.5 mm apart; items 4 and 5 wrap to the first two columns one label row, 30 mm,
    // lower.
    const double xs[] = {0, 47.5, 95, 142.5, 0, 47.5};
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(names[size_t(i)]->rect.x(), left + xs[i], 1e-6) << i;
        EXPECT_NEAR(names[size_t(i)]->rect.y(), top + (i < 4 ? 0 : 30), 1e-6) << i;
        // row records which data row the item was laid out from.
        EXPECT_EQ(names[size_t(i)]->row, i);
        EXPECT_EQ(static_cast<const MemoObject&>(*names[size_t(i)]->object).text, QStringLiteral("ÜRÜN %1").arg(i + 1));
    }
    // The per-row hook chose the symbol from each row's barcode.
    const auto codes = r.preparedPages()[0].itemsNamed(QStringLiteral("BarCode1"));
    ASSERT_EQ(codes.size(), 6u);
    // Row 0 has a 13-digit code and row 1 an 8-digit one, so the hook chose Ean13 and Ean8.
    EXPECT_EQ(static_cast<const BarcodeObject&>(*codes[0]->object).type, BarcodeType::Ean13);
    EXPECT_EQ(static_cast<const BarcodeObject&>(*codes[1]->object).type, BarcodeType::Ean8);
}

TEST_F(LayoutTest, LabelsBreakOntoNewPages) {
    Report r = builtinStockLabels();
    r.setDataSource(kReceiptSource, stockRows(40)); // 9 rows of 4 fit on the 281 mm body
    ASSERT_TRUE(r.prepare()) << r.errorText().toStdString();
    ASSERT_EQ(r.pageCount(), 2);
    // 281 / 30 gives 9 whole label rows, so 9 × 4 = 36 labels on page 1; "memo1" is found though
    // written in lower case.
    EXPECT_EQ(r.preparedPages()[0].itemsNamed(QStringLiteral("memo1")).size(), 36u);
    const auto second = r.preparedPages()[1].itemsNamed(QStringLiteral("memo1"));
    ASSERT_EQ(second.size(), 4u);
    // Page 2 starts again at the top, 8 mm margin plus the 1 mm memo offset giving 9, with data
    // row 36.
    EXPECT_NEAR(second[0]->rect.y(), 9, 1e-6);
    EXPECT_EQ(second[0]->row, 36);
}

// A 50 mm page holds two 20 mm bands per column, as a third would need 60 mm, and two columns hold
// four, so the fifth row goes to page 2.
TEST_F(LayoutTest, DownFillCompletesAColumnBeforeTheNext) {
    Report r;
    Page& p = r.addPage(100, 50);
    p.columns = 2;
    p.columnFill = Page::ColumnFill::Down;
    Band& b = p.addBand(BandType::MasterData, QStringLiteral("D"), 20);
    b.dataSource = QStringLiteral("rows");
    b.add<MemoObject>(QStringLiteral("M"), QRectF(0, 0, 40, 5)).text = QStringLiteral("[STDRUAD]");
    r.setDataSource(QStringLiteral("rows"), stockRows(5));
    ASSERT_TRUE(r.prepare());
    ASSERT_EQ(r.pageCount(), 2);
    const auto m = r.preparedPages()[0].itemsNamed(QStringLiteral("M"));
    ASSERT_EQ(m.size(), 4u);
    // Column 2 starts at 50 mm, half of the 100 mm width; the 0,0 start shows this page has no
    // margins.
    const QPointF expected[] = {{0, 0}, {0, 20}, {50, 0}, {50, 20}};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(m[size_t(i)]->rect.topLeft(), expected[i]) << i;
}

// [Line#] keeps counting across pages and [TotalPages#] needs the final page count, so the footer
// text is right only once every page is laid out.
TEST_F(LayoutTest, PageHeaderAndFooterRepeatWithPageNumbers) {
    Report r;
    Page& p = r.addPage(100, 60);
    p.addBand(BandType::ReportTitle, QStringLiteral("T"), 10).add<MemoObject>(QStringLiteral("Title"), QRectF(0, 0, 50, 5)).text =
        QStringLiteral("BAŞLIK");
    p.addBand(BandType::PageHeader, QStringLiteral("H"), 5).add<MemoObject>(QStringLiteral("Head"), QRectF(0, 0, 50, 5)).text =
        QStringLiteral("Ürün");
    Band& d = p.addBand(BandType::MasterData, QStringLiteral("D"), 10);
    d.dataSource = QStringLiteral("rows");
    d.add<MemoObject>(QStringLiteral("Row"), QRectF(0, 0, 50, 5)).text = QStringLiteral("[Line#]. [STDRUAD]");
    p.addBand(BandType::PageFooter, QStringLiteral("F"), 5).add<MemoObject>(QStringLiteral("Foot"), QRectF(0, 0, 50, 5)).text =
        QStringLiteral("Sayfa [Page#] / [TotalPages#]");
    r.setDataSource(QStringLiteral("rows"), stockRows(8));
    ASSERT_TRUE(r.prepare()) << r.errorText().toStdString();
    // Page 1: title 10 + header 5, then 4 rows (40) before the footer at 55.
    ASSERT_EQ(r.pageCount(), 2);
    EXPECT_EQ(r.preparedPages()[0].texts(),
              (QStringList{"BAŞLIK", "Ürün", "1. ÜRÜN 1", "2. ÜRÜN 2", "3. ÜRÜN 3", "4. ÜRÜN 4", "Sayfa 1 / 2"}));
    // Page 2 repeats the header but not the title: 5 + 4 × 10 = 45 mm of content, yet the footer
    // still sits at 55, the foot of the 60 mm page.
    EXPECT_EQ(r.preparedPages()[1].texts(),
              (QStringList{"Ürün", "5. ÜRÜN 5", "6. ÜRÜN 6", "7. ÜRÜN 7", "8. ÜRÜN 8", "Sayfa 2 / 2"}));
    EXPECT_DOUBLE_EQ(r.preparedPages()[1].itemsNamed(QStringLiteral("Foot"))[0]->rect.y(), 55);
}

TEST_F(LayoutTest, MemoTextsFormatsAndReferences) {
    Report r;
    Page& p = r.addPage(100, 100);
    Band& s = p.addBand(BandType::Summary, QStringLiteral("S"), 50);
    // Every memo is placed at the same spot; only its text and format are checked.
    auto memo = [&](const QString& name, const QString& text, const QString& format = QString()) {
        MemoObject& m = s.add<MemoObject>(name, QRectF(0, 0, 50, 5));
        m.text = text;
        m.format = format;
    };
    // As the expected texts show, %2.2m gives money with two decimals and the lira sign, %2.2n a
    // plain two-decimal number, and "#,##0.00₺" a picture with thousands dots.
    memo("Total", "Toplam: [SATGENELTOP]", "%2.2m");
    memo("Price", "[SFATTUTAR]", "%2.2n"); // no data band here: the first row
    memo("Shelf", "[SATGENELTOP]", "#,##0.00₺");
    memo("Stamp", "[Date] [Time]");
    // Variables match without case (set as Kasiyer, used as KASIYER), and a field can be qualified
    // by its dataset name with the field in quotes.
    memo("Var", "[KASIYER] / [frxDBDataset1.\"SATFATNO\"]");
    // [Var.Text] takes the expanded text of the memo named Var.
    memo("Copy", "Kod: [Var.Text]");
    // A doubled opening bracket prints one literal bracket and is not read as a reference.
    memo("Escaped", "[[not a field]");
    memo("Hidden", "GİZLİ");
    // Hidden is named in lower case; its text is absent from the expected list because it is not
    // shown.
    r.setVisible(QStringLiteral("hidden"), false);
    r.setVariable(QStringLiteral("Kasiyer"), QStringLiteral("AYSE"));
    r.setDataSource(kReceiptSource, fixtureSale());
    ASSERT_TRUE(r.prepare()) << r.errorText().toStdString();
    EXPECT_EQ(r.preparedPages()[0].texts(),
              (QStringList{"Toplam: 1.234,50₺", "189,75", "1.234,50₺", "09.03.2024 14:35", "AYSE / 1042",
                           "Kod: AYSE / 1042", "[not a field]"}));
}

TEST_F(LayoutTest, ObjectsAreFoundWithoutRegardToCase) {
    Report r = builtinInvoiceSlip();
    EXPECT_TRUE(r.hasObject(QStringLiteral("mEmO7")));
    EXPECT_EQ(r.findObject(QStringLiteral("MEMO2")), r.findObject(QStringLiteral("memo2")));
    EXPECT_FALSE(r.hasObject(QStringLiteral("Memo99")));
    // The setters return false for a name that does not exist.
    EXPECT_FALSE(r.setMemoText(QStringLiteral("Memo99"), QStringLiteral("x")));
    EXPECT_FALSE(r.setVisible(QStringLiteral("Memo99"), false));
    EXPECT_TRUE(r.setVisible(QStringLiteral("memo5"), true));
    EXPECT_TRUE(r.find<MemoObject>(QStringLiteral("memo5"))->visible);
}

} // namespace

namespace {

// Each built-in label must hold the named objects, in any case, and lay out the two pool rows at
// the given page size and page count.
TEST_F(LayoutTest, LabelDesignsHoldTheObjectsTheScreensFill) {
    auto pool = std::make_shared<MemoryDataSource>(QStringList{"RFBRKDNO", "RFBRKDURAD", "RFSATFIY", "RFFIYDEGTAR"});
    pool->addRow(QVariantList{"8690000000012", "ÇAY", 14.0, "01.03.2024"});
    pool->addRow(QVariantList{"8690000000029", "ŞEKER", 25.0, "02.03.2024"});
    const struct {
        Report report;
        QSizeF page;
        int pages;
        QStringList objects;
    } cases[] = {
        {builtinLabel5(), {102, 40}, 1, {"urunad5", "barkod1", "kfiyat3", "memo11", "memo20", "Memo24"}},
        {builtinLabel3(), {100, 15}, 1, {"urunad3", "BARKOD1", "barkod3", "kfiyat1", "Memo4", "Memo2"}},
        {builtinRingLabel(), {104, 15}, 1, {"barcode1", "barcode2", "memo1", "memo2", "memo3", "memo4"}},
        {builtinShelfLabel(1), {80, 38}, 1, {"urunad", "barkod", "kfiyat", "Memo2", "Memo3", "memo5"}},
        {builtinShelfLabel(2), {38, 100}, 1, {"urunad", "barkod", "kfiyat", "Memo1", "Memo3", "memo5"}},
        {builtinShelfLabel(3), {38, 60}, 1, {"urunad", "barkod", "kfiyat", "Memo1", "Memo3", "memo5"}},
        {builtinShelfLabel(4), {60, 38}, 1, {"urunad", "barkod", "kfiyat", "Memo2", "Memo3", "memo5"}},
        {builtinPoolLabel(1), {80, 38}, 2, {"BarCode1", "Memo1", "Memo4", "Memo5", "Memo7"}},
        {builtinPoolLabel(2), {38, 100}, 2, {"BarCode1", "Memo1", "Memo3", "Memo5", "Memo8"}},
        {builtinPoolLabel(3), {38, 59.5}, 2, {"BarCode1", "Memo1", "Memo3", "Memo7"}},
    };
    for (const auto& c : cases) {
        // c.report is const, so each case works on a copy.
        Report r = c.report;
        for (const QString& name : c.objects) EXPECT_TRUE(r.hasObject(name)) << r.name.toStdString() << " " << name.toStdString();
        r.setDataSource(kReceiptSource, pool);
        ASSERT_TRUE(r.prepare()) << r.name.toStdString() << ": " << r.errorText().toStdString();
        // The pool labels give two pages for the two rows; the others fit both rows on one page.
        EXPECT_EQ(r.pageCount(), c.pages) << r.name.toStdString();
        EXPECT_EQ(r.preparedPages()[0].size, c.page) << r.name.toStdString();
    }
}

// Only the BARKOD object's text is set, yet the digits appear in the printed texts, so the digits
// follow the barcode object.
TEST_F(LayoutTest, ShelfLabelDigitsFollowTheBarcodeObject) {
    Report r = builtinShelfLabel(1);
    r.setMemoText(QStringLiteral("BARKOD"), QStringLiteral("4006381333931"));
    ASSERT_TRUE(r.prepare()) << r.errorText().toStdString();
    EXPECT_TRUE(r.preparedPages()[0].texts().contains(QStringLiteral("4006381333931")));
}

} // namespace
