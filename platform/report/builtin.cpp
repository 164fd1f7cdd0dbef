/*
 * Builds the built-in report designs in code: the roll-paper sale, exchange and cash slips, the A4
 * invoice, the A4 stock label sheet, and single-sheet shelf, ring and pool labels. Small helpers
 * add objects with this file's defaults: memo() adds a non-wrapping line, growing() makes a text
 * wrap and grow its band, rule() adds a horizontal line, and labelMemo()/labelBarcode() add
 * wrapping, rotatable label parts. Each builder sets up the page, adds its bands in order, fills
 * them with named objects and finishes with markDesign(). Coordinates are millimetres within the
 * band.
 */
#include "platform/report/builtin.h"

#include "platform/report/barcode.h"

namespace report {

namespace {

// Receipt roll: 80 mm paper, 74 mm between the design's margins (the printer's
// own margins, where wider, move and shrink the content at print time).
constexpr double kRollWidth = 80;
// With 3 mm on each side the body is 80 - 6 = 74 mm, the width every roll layout places its
// objects in.
constexpr double kRollMargin = 3;
constexpr double kRollBody = kRollWidth - 2 * kRollMargin;

// Every roll design starts here, so changing these margins moves all three slips at once.
Page& rollPage(Report& r) {
    Page& p = r.addPage(kRollWidth, 0, true);
    p.marginLeft = p.marginRight = kRollMargin;
    p.marginTop = 2;
    p.marginBottom = 6; // room to tear the paper off below the text
    return p;
}

// Returns the object so callers can set its font, format or visibility in one chain. size is the
// font size. wordWrap is off, so an amount stays on one line.
MemoObject& memo(Band& b, const QString& name, const QRectF& r, const QString& text, double size = 8,
                 HAlign align = HAlign::Left) {
    MemoObject& m = b.add<MemoObject>(name, r);
    m.text = text;
    m.font.size = size;
    m.halign = align;
    m.wordWrap = false;
    return m;
}

// A text that may be longer than its line (a product or shop name): it wraps
// and its band grows, pushing what lies below it down. Amounts stay on one
// line (memo() does not wrap).
MemoObject& growing(MemoObject& m) {
    m.wordWrap = true;
    m.autoHeight = true;
    return m;
}

// A rule is a zero-height box at y, spanning width from the band's left edge.
LineObject& rule(Band& b, const QString& name, double y, double width, LineObject::Style style = LineObject::Style::Solid) {
    LineObject& l = b.add<LineObject>(name, QRectF(0, y, width, 0));
    l.style = style;
    return l;
}

// The information slip of a sale (frxReport2) on roll paper.
Report slipLayout() {
    Report r;
    r.name = QStringLiteral("fis");
    Page& p = rollPage(r);

    // The 26 mm header has the title or logo in the top 10 mm. Below it, one row at y 11 holds the
    // number, day number, date and time (columns 0-16, 16-19, 19-33, 40-60 and 60-74). The column
    // captions sit at y 18, with a rule at y 23.
    Band& header = p.addBand(BandType::PageHeader, QStringLiteral("PageHeader1"), 26);
    MemoObject& title = growing(memo(header, QStringLiteral("Memo2"), QRectF(0, 0, kRollBody, 10), QStringLiteral("KAVRUN"),
                                     18, HAlign::Center));
    title.font.bold = true;
    title.valign = VAlign::Center;
    // The text title is hidden and the logo picture takes the same 74 x 10 mm box, so in this
    // design the picture is what fills it.
    title.visible = false;
    PictureObject& logo = header.add<PictureObject>(QStringLiteral("Picture1"), QRectF(0, 0, kRollBody, 10));
    logo.file = QStringLiteral("report/logo.png");
    memo(header, QStringLiteral("Memo3"), QRectF(0, 11, 16, 4.5), QStringLiteral("[SATFATNO]"), 9, HAlign::Right);
    memo(header, QStringLiteral("Memo4"), QRectF(16, 11, 3, 4.5), QStringLiteral("/"), 9, HAlign::Center);
    memo(header, QStringLiteral("Memo6"), QRectF(19, 11, 14, 4.5), QStringLiteral("[SATFATNOGUN]"), 9);
    memo(header, QStringLiteral("Memo9"), QRectF(40, 11, 20, 4.5), QStringLiteral("[Date]"), 9, HAlign::Right);
    memo(header, QStringLiteral("Memo10"), QRectF(60, 11, kRollBody - 60, 4.5), QStringLiteral("[Time]"), 9, HAlign::Right);
    memo(header, QStringLiteral("Memo1"), QRectF(0, 18, kRollBody, 4.5),
         QStringLiteral(" Ür. Adı                    Adet -  Ad.Fiy. - Toplam"), 8);
    rule(header, QStringLiteral("Line1"), 23, kRollBody);

    // Each receipt row takes 9 mm. The product name runs across the full width and grows if it
    // wraps. The second 4.5 mm row holds barcode (0-30), quantity (30-40), unit amount (40-56) and
    // line total (56-74).
    Band& lines = p.addBand(BandType::MasterData, QStringLiteral("MasterData1"), 9);
    lines.dataSource = kReceiptSource;
    MemoObject& product = growing(memo(lines, QStringLiteral("Memo11"), QRectF(0, 0, kRollBody, 4.5),
                                       QStringLiteral("[SFATURUNAD]"), 8));
    product.font.bold = true;
    product.font.underline = true;
    memo(lines, QStringLiteral("Memo14"), QRectF(0, 4.5, 30, 4.5), QStringLiteral("[SFATURUNBARKOD]"), 8);
    memo(lines, QStringLiteral("Memo12"), QRectF(30, 4.5, 10, 4.5), QStringLiteral("[SFATMIKTAR]"), 8, HAlign::Right);
    memo(lines, QStringLiteral("Memo13"), QRectF(40, 4.5, 16, 4.5), QStringLiteral("[SFATTUTAR]"), 8, HAlign::Right).format =
        QStringLiteral("%2.2n");
    memo(lines, QStringLiteral("Memo15"), QRectF(56, 4.5, kRollBody - 56, 4.5), QStringLiteral("[SFATTOPLAM]"), 8,
         HAlign::Right)
        .format = QStringLiteral("%2.2n");

    // The 43 mm summary follows the rows. The total sits at y 2, with the sale type and payment
    // lines below it, then the hidden notice. From y 20, the 22 mm QR code sits on the left beside
    // the footer picture (x 24 to 74).
    Band& summary = p.addBand(BandType::Summary, QStringLiteral("ReportSummary1"), 43);
    rule(summary, QStringLiteral("Line2"), 0.5, kRollBody);
    memo(summary, QStringLiteral("Memo16"), QRectF(0, 2, 24, 7), QStringLiteral("Toplam:"), 12).valign = VAlign::Center;
    MemoObject& total = memo(summary, QStringLiteral("Memo17"), QRectF(24, 2, kRollBody - 24, 7),
                             QStringLiteral("[SATGENELTOP]"), 14, HAlign::Right);
    total.format = QStringLiteral("%2.2m");
    total.font.bold = true;
    total.valign = VAlign::Center;
    memo(summary, QStringLiteral("Memo18"), QRectF(0, 9.5, kRollBody, 4.5), QStringLiteral("[SATTIPI]"), 8);
    MemoObject& payment = memo(summary, QStringLiteral("Memo7"), QRectF(0, 14, kRollBody, 4.5),
                               QStringLiteral("Nakit İndirimi:"), 8);
    payment.wordWrap = true;
    payment.autoHeight = true;
    MemoObject& notice = memo(summary, QStringLiteral("Memo5"), QRectF(0, 19, kRollBody, 8.5),
                              QStringLiteral("Bilgilendirme Fişidir, Mali Değeri Bulunmaz. \n"
                                             "Değişim (3Gün) ve İade (Aynı Gün) içindir. "),
                              8, HAlign::Center);
    notice.wordWrap = true;
    notice.autoHeight = true;
    notice.visible = false;
    // The QR code carries the same [SATFATNO] field as the header. encodeBarcode() turns its text
    // off for QR codes regardless of showText.
    BarcodeObject& qr = summary.add<BarcodeObject>(QStringLiteral("QRCode1"), QRectF(0, 20, 22, 22));
    qr.type = BarcodeType::QrCode;
    qr.showText = false;
    qr.text = QStringLiteral("[SATFATNO]");
    PictureObject& footer =
        summary.add<PictureObject>(QStringLiteral("Picture2"), QRectF(24, 20, kRollBody - 24, 22));
    footer.file = QStringLiteral("report/fis_alt.png");
    r.markDesign();
    return r;
}

} // namespace

// The wholesale invoice: an A4 document. The page header (the title, the
// customer, the invoice number and date, the column headings) is on every
// page, the lines run on over as many pages as they need, the totals (VAT
// total and grand total) and the customer's balance close the last page, and
// every page is numbered. Object names are those of the shared slip layout
// where the same thing is shown, so the screens fill it alike.
Report builtinInvoice() {
    Report r;
    r.name = QStringLiteral("fatura");
    Page& p = r.addPage(210, 297);
    p.marginLeft = p.marginRight = 12;
    p.marginTop = 10;
    p.marginBottom = 10;
    // Usable width is 210 - 2·12 = 186 mm. The columns are 32, 84, 15, 24, 11 and 20 mm wide,
    // running from barcode at 0-32 to total at 166-186.
    constexpr double w = 210 - 24;
    // Columns of the lines: barcode, name, quantity, unit price, VAT %, total.
    constexpr double xName = 32, xQty = 116, xPrice = 131, xVat = 155, xTotal = 166;

    // The 32 mm header repeats on each page. It holds the title at the top, the customer from x 20
    // beside "Sayın:", the invoice number and date rows on the right from x 128, the column
    // headings at y 25 and a rule at y 30.5.
    Band& header = p.addBand(BandType::PageHeader, QStringLiteral("PageHeader1"), 32);
    MemoObject& title = growing(memo(header, QStringLiteral("Memo2"), QRectF(0, 0, w, 10),
                                     QStringLiteral("KAVRUN"), 18, HAlign::Center));
    title.font.bold = true;
    title.valign = VAlign::Center;
    memo(header, QStringLiteral("Memo19"), QRectF(0, 12, 20, 5), QStringLiteral("Sayın:"), 9);
    MemoObject& customer = growing(
        memo(header, QStringLiteral("Memo20"), QRectF(20, 12, 100, 5), QStringLiteral("[SATFIRMAADI]"), 10));
    customer.font.bold = true;
    memo(header, QStringLiteral("Memo21"), QRectF(128, 12, 24, 5), QStringLiteral("Fatura No:"), 9);
    memo(header, QStringLiteral("Memo3"), QRectF(152, 12, 16, 5), QStringLiteral("[SATFATNO]"), 9,
         HAlign::Right);
    memo(header, QStringLiteral("Memo4"), QRectF(168, 12, 3, 5), QStringLiteral("/"), 9, HAlign::Center);
    memo(header, QStringLiteral("Memo6"), QRectF(171, 12, w - 171, 5), QStringLiteral("[SATFATNOGUN]"), 9);
    memo(header, QStringLiteral("Memo22"), QRectF(128, 17, 24, 5), QStringLiteral("Tarih:"), 9);
    memo(header, QStringLiteral("Memo9"), QRectF(152, 17, 20, 5), QStringLiteral("[Date]"), 9, HAlign::Right);
    memo(header, QStringLiteral("Memo10"), QRectF(172, 17, w - 172, 5), QStringLiteral("[Time]"), 9,
         HAlign::Right);
    MemoObject& heading = memo(header, QStringLiteral("Memo1"), QRectF(xName, 25, xQty - xName, 5),
                               QStringLiteral("Ürün Adı"), 8);
    heading.font.bold = true;
    // One entry per right-hand heading. Each box runs from x to right, so every heading sits
    // exactly over the line column it names.
    struct Heading {
        const char* name;
        double x, right;
        const char* text;
        HAlign align;
    };
    for (const Heading& h : {Heading{"Memo23", 0, xName, "Barkod", HAlign::Left},
                             Heading{"Memo24", xQty, xPrice, "Adet", HAlign::Right},
                             Heading{"Memo25", xPrice, xVat, "Birim Fiyat", HAlign::Right},
                             Heading{"Memo26", xVat, xTotal, "KDV %", HAlign::Right},
                             Heading{"Memo27", xTotal, w, "Toplam", HAlign::Right}}) {
        MemoObject& m = memo(header, QString::fromLatin1(h.name), QRectF(h.x, 25, h.right - h.x, 5),
                             QString::fromUtf8(h.text), 8, h.align);
        m.font.bold = true;
    }
    rule(header, QStringLiteral("Line1"), 30.5, w);

    // Rows are 5 mm tall, and their boxes use the same x values as the headings. Only the product
    // name wraps, so a long name makes its row taller.
    Band& lines = p.addBand(BandType::MasterData, QStringLiteral("MasterData1"), 5);
    lines.dataSource = kReceiptSource;
    memo(lines, QStringLiteral("Memo14"), QRectF(0, 0, xName, 5), QStringLiteral("[SFATURUNBARKOD]"), 8);
    growing(memo(lines, QStringLiteral("Memo11"), QRectF(xName, 0, xQty - xName, 5),
                 QStringLiteral("[SFATURUNAD]"), 8));
    memo(lines, QStringLiteral("Memo12"), QRectF(xQty, 0, xPrice - xQty, 5), QStringLiteral("[SFATMIKTAR]"),
         8, HAlign::Right);
    memo(lines, QStringLiteral("Memo13"), QRectF(xPrice, 0, xVat - xPrice, 5), QStringLiteral("[SFATTUTAR]"),
         8, HAlign::Right)
        .format = QStringLiteral("%2.2n");
    // Memo28 shows the line's [SFATKDV] without a format, unlike the amounts beside it.
    memo(lines, QStringLiteral("Memo28"), QRectF(xVat, 0, xTotal - xVat, 5), QStringLiteral("[SFATKDV]"), 8,
         HAlign::Right);
    memo(lines, QStringLiteral("Memo15"), QRectF(xTotal, 0, w - xTotal, 5), QStringLiteral("[SFATTOPLAM]"), 8,
         HAlign::Right)
        .format = QStringLiteral("%2.2n");

    // The 52 mm summary follows the last row. Amounts sit on the right (captions 110-150, figures
    // 150-186) and sale details on the left. A note follows at y 27 and the two signature captions
    // at y 40.
    Band& summary = p.addBand(BandType::Summary, QStringLiteral("ReportSummary1"), 52);
    rule(summary, QStringLiteral("Line2"), 0.5, w);
    constexpr double xCaption = 110, xAmount = 150;
    // Adds one 9 pt caption and its right-aligned, money-formatted figure at height y, both 5 mm
    // tall.
    auto amountRow = [&](const char* caption, const char* captionText, const char* amount,
                         const QString& text, double y) {
        memo(summary, QString::fromLatin1(caption), QRectF(xCaption, y, xAmount - xCaption, 5),
             QString::fromUtf8(captionText), 9);
        memo(summary, QString::fromLatin1(amount), QRectF(xAmount, y, w - xAmount, 5), text, 9, HAlign::Right)
            .format = QStringLiteral("%2.2m");
    };
    amountRow("Memo29", "Ara Toplam:", "Memo30", QStringLiteral("[SATTOPLAM]"), 2);
    amountRow("Memo31", "İskonto:", "Memo32", QStringLiteral("[SATISKTOPLAM]"), 7);
    // The VAT total is a sum over the rows ([SUM(SFATKDVTOPLAM)]), not a field of the sale.
    amountRow("Memo33", "KDV Toplamı:", "Memo34", QStringLiteral("[SUM(SFATKDVTOPLAM)]"), 12);
    MemoObject& totalCaption =
        memo(summary, QStringLiteral("Memo16"), QRectF(xCaption, 18, xAmount - xCaption, 7),
             QStringLiteral("Toplam:"), 12);
    totalCaption.valign = VAlign::Center;
    totalCaption.font.bold = true;
    // The grand total box starts 10 mm further left (x 140, 46 mm wide), giving the bold 12 pt
    // figure more room.
    MemoObject& total = memo(summary, QStringLiteral("Memo17"), QRectF(xAmount - 10, 18, w - xAmount + 10, 7),
                             QStringLiteral("[SATGENELTOP]"), 12, HAlign::Right);
    total.format = QStringLiteral("%2.2m");
    total.font.bold = true;
    total.valign = VAlign::Center;
    memo(summary, QStringLiteral("Memo18"), QRectF(0, 2, 60, 5), QStringLiteral("[SATTIPI]"), 9);
    memo(summary, QStringLiteral("Memo5"), QRectF(0, 7, 100, 5), QStringLiteral("Satış Tarihi:"), 9);
    memo(summary, QStringLiteral("Memo35"), QRectF(0, 12, 30, 5), QStringLiteral("Cari Bakiye:"), 9);
    // Memo8, beside "Cari Bakiye:", and the note Memo7 below start empty and grow with the text
    // they are given.
    memo(summary, QStringLiteral("Memo8"), QRectF(30, 12, 70, 5), QString(), 9).autoHeight = true;
    MemoObject& note = memo(summary, QStringLiteral("Memo7"), QRectF(0, 27, w, 5), QString(), 8);
    note.wordWrap = true;
    note.autoHeight = true;
    // Signature captions use 70 mm boxes at the left edge and at 186 - 70 = 116 mm.
    memo(summary, QStringLiteral("Memo36"), QRectF(0, 40, 70, 5), QStringLiteral("Teslim Eden"), 9,
         HAlign::Center);
    memo(summary, QStringLiteral("Memo37"), QRectF(w - 70, 40, 70, 5), QStringLiteral("Teslim Alan"), 9,
         HAlign::Center);

    // The 6 mm footer on every page holds a rule and the page number box, from x 136 to 186.
    Band& footer = p.addBand(BandType::PageFooter, QStringLiteral("PageFooter1"), 6);
    rule(footer, QStringLiteral("Line3"), 0.5, w);
    memo(footer, QStringLiteral("Memo38"), QRectF(w - 50, 1, 50, 5),
         QStringLiteral("Sayfa [Page#] / [TotalPages#]"), 8, HAlign::Right);
    r.markDesign();
    return r;
}

// The invoice slip reuses the information slip's roll layout, named "fis".
Report builtinInvoiceSlip() {
    return slipLayout();
}

Report builtinExchangeSlip() {
    Report r;
    r.name = QStringLiteral("degisim");
    Page& p = rollPage(r);

    // This header is 33 mm, 7 mm more than the sale slip's, to fit the thank-you and "Provizyon:"
    // rows. The slip carries no amounts at all.
    Band& header = p.addBand(BandType::PageHeader, QStringLiteral("PageHeader1"), 33);
    MemoObject& title = growing(memo(header, QStringLiteral("Memo2"), QRectF(0, 0, kRollBody, 10), QStringLiteral("KAVRUN"),
                                     18, HAlign::Center));
    title.font.bold = true;
    title.valign = VAlign::Center;
    memo(header, QStringLiteral("Memo7"), QRectF(0, 10, kRollBody, 4.5),
         QStringLiteral("..: TEŞEKKÜRLER YİNE BEKLERİZ :.."), 8, HAlign::Center);
    memo(header, QStringLiteral("Memo3"), QRectF(0, 16, 30, 4.5), QStringLiteral("[SATFATNO]"), 9);
    memo(header, QStringLiteral("Memo9"), QRectF(40, 16, 20, 4.5), QStringLiteral("[Date]"), 9, HAlign::Right);
    memo(header, QStringLiteral("Memo10"), QRectF(60, 16, kRollBody - 60, 4.5), QStringLiteral("[Time]"), 9, HAlign::Right);
    memo(header, QStringLiteral("Memo4"), QRectF(0, 21, kRollBody, 4.5), QStringLiteral("Provizyon:"), 9);
    memo(header, QStringLiteral("Memo1"), QRectF(0, 26, kRollBody, 4.5),
         QStringLiteral(" Ür. Adı                                             Adet"), 8);
    rule(header, QStringLiteral("Line1"), 31, kRollBody);

    // The original design named a dataset "Global" that the data module never
    // had, so it printed no lines; it reads the receipt query like the others.
    Band& lines = p.addBand(BandType::MasterData, QStringLiteral("MasterData1"), 9);
    lines.dataSource = kReceiptSource;
    MemoObject& product = growing(memo(lines, QStringLiteral("Memo11"), QRectF(0, 0, kRollBody, 4.5),
                                       QStringLiteral("[SFATURUNAD]"), 8));
    product.font.bold = true;
    memo(lines, QStringLiteral("Memo14"), QRectF(0, 4.5, 40, 4.5), QStringLiteral("[SFATURUNBARKOD]"), 8);
    // Quantity takes the right 34 mm (40 to 74) of the second row, since this slip has no amount
    // columns.
    memo(lines, QStringLiteral("Memo12"), QRectF(40, 4.5, kRollBody - 40, 4.5), QStringLiteral("[SFATMIKTAR]"), 8, HAlign::Right);

    Band& summary = p.addBand(BandType::Summary, QStringLiteral("ReportSummary1"), 12);
    rule(summary, QStringLiteral("Line2"), 0.5, kRollBody);
    MemoObject& notice = memo(summary, QStringLiteral("Memo5"), QRectF(0, 2, kRollBody, 9),
                              QStringLiteral("..DEĞİŞİM FİŞİDİR.."), 10, HAlign::Center);
    notice.font.bold = true;
    notice.wordWrap = true;
    notice.autoHeight = true;
    r.markDesign();
    return r;
}

// A roll cash report with one 4.5 mm row per record: date 0-18, SATKUL 18-34, sale type 34-52 and
// amount 52-74. A 29 mm summary of captions closes it.
Report builtinCashReport() {
    Report r;
    r.name = QStringLiteral("kasa");
    Page& p = rollPage(r);

    Band& header = p.addBand(BandType::PageHeader, QStringLiteral("PageHeader1"), 24);
    MemoObject& title = memo(header, QStringLiteral("Memo1"), QRectF(0, 0, kRollBody, 8), QStringLiteral("KASA RAPORU"),
                             14, HAlign::Center);
    title.font.bold = true;
    // The description box stops 14 mm short of the right edge so the time fits beside it. It grows
    // downward when its text wraps.
    MemoObject& description = memo(header, QStringLiteral("Memo8"), QRectF(0, 8.5, kRollBody - 14, 8.5),
                                   QStringLiteral("Rapor Açıklaması:"), 8);
    description.wordWrap = true;
    description.autoHeight = true;
    memo(header, QStringLiteral("Memo9"), QRectF(kRollBody - 14, 8.5, 14, 4.5), QStringLiteral("[Time]"), 8, HAlign::Right);
    memo(header, QStringLiteral("Memo2"), QRectF(0, 18, kRollBody, 4.5),
         QStringLiteral("Tarih             Kasa          Satış Türü          Toplam"), 8);
    rule(header, QStringLiteral("Line1"), 23, kRollBody);

    Band& rows = p.addBand(BandType::MasterData, QStringLiteral("MasterData1"), 4.5);
    rows.dataSource = kReceiptSource;
    memo(rows, QStringLiteral("Memo10"), QRectF(0, 0, 18, 4.5), QStringLiteral("[SATTARIHI]"), 8);
    memo(rows, QStringLiteral("Memo11"), QRectF(18, 0, 16, 4.5), QStringLiteral("[SATKUL]"), 8);
    memo(rows, QStringLiteral("Memo12"), QRectF(34, 0, 18, 4.5), QStringLiteral("[SATTIPI]"), 8);
    memo(rows, QStringLiteral("Memo13"), QRectF(52, 0, kRollBody - 52, 4.5), QStringLiteral("[TOP]"), 8, HAlign::Right)
        .format = QStringLiteral("%2.2m");

    Band& footer = p.addBand(BandType::Summary, QStringLiteral("ReportSummary1"), 29);
    rule(footer, QStringLiteral("Line2"), 0.5, kRollBody);
    // These are captions only. The five rows sit at y = 2 + i·5.2 (2, 7.2, 12.4, 17.6, 22.8) and
    // are named Memo3 to Memo7, with only the last, "Toplam:", in bold. The last row ends at 27.8
    // mm, inside the 29 mm band.
    const QStringList captions = {QStringLiteral("Nakit:"), QStringLiteral("Pos:"), QStringLiteral("Evrak:"),
                                  QStringLiteral("Sat.İade:"), QStringLiteral("Toplam:")};
    for (int i = 0; i < captions.size(); ++i) {
        MemoObject& m = memo(footer, QStringLiteral("Memo%1").arg(3 + i), QRectF(0, 2 + i * 5.2, kRollBody, 5),
                             captions[i], 9);
        m.font.bold = i == captions.size() - 1;
    }
    r.markDesign();
    return r;
}

// An A4 sheet of 47.5 x 30 mm labels in four columns. They use 4 · 47.5 = 190 mm of the 200 mm
// between the 5 mm margins, and each column starts at its listed offset.
Report builtinStockLabels() {
    Report r;
    r.name = QStringLiteral("stok_etiket");
    Page& p = r.addPage(210, 297);
    p.marginLeft = 5;
    p.marginRight = 5;
    p.marginTop = 8;
    p.marginBottom = 8;
    p.columns = 4;
    p.columnWidth = 47.5;
    p.columnPositions = {0, 47.5, 95, 142.5};

    // Each data row is one label: a bold, wrapping name in 8 mm, the stock count, a 39.5 x 13 mm
    // barcode and a dotted rule at its bottom edge.
    Band& label = p.addBand(BandType::MasterData, QStringLiteral("MasterData1"), 30);
    label.dataSource = kReceiptSource;
    MemoObject& productName = memo(label, QStringLiteral("Memo1"), QRectF(1, 1, 45.5, 8), QStringLiteral("[STDRUAD]"), 8);
    productName.font.bold = true;
    productName.wordWrap = true;
    memo(label, QStringLiteral("Memo2"), QRectF(1, 9, 45.5, 4.5), QStringLiteral("Stok Adeti: [STDRTOPLAM]"), 8);
    BarcodeObject& code = label.add<BarcodeObject>(QStringLiteral("BarCode1"), QRectF(4, 14, 39.5, 13));
    code.text = QStringLiteral("[STDRUBARKOD]");
    code.font.size = 7;
    rule(label, QStringLiteral("Line1"), 29, 47.5, LineObject::Style::Dot);

    // A code shorter than 13 characters is EAN-8, a longer one EAN-13; a code
    // that is a valid EAN of neither kind goes out as Code 128 instead of
    // stopping the whole sheet.
    r.setBeforeRow([](Report& report, int row) {
        // Objects are looked up by name, so renaming BarCode1 or the data source leaves the type
        // unchanged without any error. The code is trimmed first, so surrounding spaces cannot
        // push a valid EAN to Code 128.
        auto* barcode = report.find<BarcodeObject>(QStringLiteral("BarCode1"));
        DataSource* src = report.dataSource(kReceiptSource);
        if (!barcode || !src) return;
        barcode->type = stockLabelBarcodeType(src->value(row, QStringLiteral("STDRUBARKOD")).toString().trimmed());
    });
    r.markDesign();
    return r;
}

} // namespace report

namespace report {

namespace {

// Label text wraps by default. rotation is in degrees, and this file uses 0, 90 and 270.
MemoObject& labelMemo(Band& b, const QString& name, const QRectF& r, const QString& text, double size, int rotation = 0,
                      HAlign align = HAlign::Left) {
    MemoObject& m = memo(b, name, r, text, size, align);
    m.rotation = rotation;
    m.wordWrap = true;
    return m;
}

// Label barcodes are EAN-13 with 6 pt digits. The caller sets the text, either a sample number or
// a bracketed field.
BarcodeObject& labelBarcode(Band& b, const QString& name, const QRectF& r, bool showText, int rotation = 0) {
    BarcodeObject& c = b.add<BarcodeObject>(name, r);
    c.type = BarcodeType::Ean13;
    c.showText = showText;
    c.rotation = rotation;
    c.font.size = 6;
    return c;
}

// Makes one page the size of the label with a single ReportTitle band of full label height. These
// labels therefore hold fixed objects rather than rows of data, and the builder fills the returned
// band.
Band& labelPage(Report& r, const QString& name, double w, double h, double marginLeft = 0) {
    r.name = name;
    Page& p = r.addPage(w, h);
    p.marginLeft = marginLeft;
    return p.addBand(BandType::ReportTitle, QStringLiteral("ReportTitle1"), h);
}

} // namespace

Report builtinLabel5() {
    Report r;
    // A 102 x 40 mm strip of five labels 20.2 mm apart, with columns at 0, 20.2, 40.4, 60.6 and
    // 80.8. Each column ends at c + 20, and all its texts and its barcode are turned 90°.
    Band& b = labelPage(r, QStringLiteral("bar52"), 102, 40, 0.5);
    // The five digit memos under the barcodes do not follow one naming pattern, so they are
    // listed.
    const QStringList digitMemos = {"Memo1", "Memo21", "Memo22", "Memo23", "Memo24"};
    for (int i = 0; i < 5; ++i) {
        // Within a column: name at 0.5-6.5, barcode at 6.5-13.5 (top 23 mm) with its digits below,
        // price at 13.5-17.5, and firm and date in the last 2.5 mm.
        const double c = i * 20.2;
        labelMemo(b, QStringLiteral("urunad%1").arg(i + 1), QRectF(c + 0.5, 1, 6, 38), QStringLiteral("Ürün Adı"), 6, 90).font.bold = true;
        labelBarcode(b, QStringLiteral("barkod%1").arg(i + 1), QRectF(c + 6.5, 1, 7, 23), false, 90).text =
            QStringLiteral("8690000000012");
        labelMemo(b, digitMemos[i], QRectF(c + 6.5, 24, 7, 15), QStringLiteral("[barkod1.Text]"), 5, 90).wordWrap = false;
        MemoObject& price = labelMemo(b, QStringLiteral("kfiyat%1").arg(i + 1), QRectF(c + 13.5, 1, 4, 38),
                                      QStringLiteral("0"), 7, 90, HAlign::Center);
        price.format = QStringLiteral("%2.2m");
        price.font.bold = true;
        labelMemo(b, QStringLiteral("Memo%1").arg(11 + i), QRectF(c + 17.5, 1, 2.5, 24), QStringLiteral("FİRMA"), 4, 90);
        labelMemo(b, QStringLiteral("Memo%1").arg(16 + i), QRectF(c + 17.5, 25, 2.5, 14), QStringLiteral("TARİH"), 4, 90);
    }
    r.markDesign();
    return r;
}

Report builtinLabel3() {
    Report r;
    // A 100 x 15 mm strip of three labels 32.5 mm apart (0, 32.5, 65) after a 2.5 mm left margin.
    // Each label has a 3.5 mm name row, the barcode, and a row of digits and price.
    Band& b = labelPage(r, QStringLiteral("uclu"), 100, 15, 2.5);
    // The barcode names differ in case between columns, so any lookup must use them exactly as
    // written.
    const QStringList codes = {"BARKOD1", "barkod2", "barkod3"};
    const QStringList digits = {"Memo1", "Memo3", "Memo4"};
    for (int i = 0; i < 3; ++i) {
        const double c = i * 32.5;
        labelMemo(b, QStringLiteral("urunad%1").arg(i + 1), QRectF(c, 0, 31, 3.5), QStringLiteral("Ürün Adı"), 5).font.bold = true;
        labelBarcode(b, codes[i], QRectF(c + 2, 3.5, 27, 7.5), false).text = QStringLiteral("8690000000012");
        // The digits under the barcode's left part, the price beside them on
        // the right: side by side, never over one another at any price.
        labelMemo(b, digits[i], QRectF(c + 1.5, 11, 14.5, 3.5), QStringLiteral("[BARKOD1.Text]"), 5);
        MemoObject& price = labelMemo(b, QStringLiteral("kfiyat%1").arg(i + 1), QRectF(c + 16, 10.75, 15, 4),
                                      QStringLiteral("0"), 6, 0, HAlign::Right);
        price.format = QStringLiteral("%2.2m");
        // The price is hidden in this design, as is Memo2 below.
        price.visible = false;
    }
    labelMemo(b, QStringLiteral("Memo2"), QRectF(0, 0, 10, 3), QString(), 5).visible = false;
    r.markDesign();
    return r;
}

Report builtinRingLabel() {
    Report r;
    // A 104 x 15 mm label. A barcode with its digits sits at 2-30, and the name, firm and date
    // start at x 31. A second barcode without digits sits at 58-86, and the price turned 90° at
    // 88-94.
    Band& b = labelPage(r, QStringLiteral("yuzuk"), 104, 15);
    labelBarcode(b, QStringLiteral("BarCode1"), QRectF(2, 1, 28, 13), true).text = QStringLiteral("8690000000012");
    labelMemo(b, QStringLiteral("Memo2"), QRectF(31, 1, 26, 6), QStringLiteral("Ürün Adı"), 6).font.bold = true;
    labelMemo(b, QStringLiteral("Memo3"), QRectF(31, 7.5, 26, 3), QStringLiteral("FİRMA"), 5);
    labelMemo(b, QStringLiteral("Memo4"), QRectF(31, 11, 26, 3), QStringLiteral("TARİH"), 5);
    labelBarcode(b, QStringLiteral("BarCode2"), QRectF(58, 1, 28, 13), false).text = QStringLiteral("8690000000012");
    MemoObject& price = labelMemo(b, QStringLiteral("Memo1"), QRectF(88, 0.5, 6, 14), QStringLiteral("0"), 6, 90, HAlign::Center);
    price.font.bold = true;
    r.markDesign();
    return r;
}

Report builtinShelfLabel(int kind) {
    Report r;
    const QString name = QStringLiteral("raf%1").arg(kind);
    // Kinds 1 and 4 are 80 and 60 mm wide by 38 mm high. Kind 2 is 38 x 100 mm, and every other
    // kind is 38 x 60 mm. The report is named raf followed by the kind.
    if (kind == 1 || kind == 4) { // landscape shelf strips
        const double w = kind == 1 ? 80 : 60;
        Band& b = labelPage(r, name, w, 38);
        // The right 16 mm hold the turned notice (from w - 14, 4 mm wide) and the barcode (from w
        // - 10, 9 mm wide). For example, kind 1 has a 64 mm body, the notice at 66-70 and the
        // barcode at 70-79.
        const double body = w - 16;
        labelMemo(b, QStringLiteral("urunad"), QRectF(2, 1.5, body, 10), QStringLiteral("Ürün Adı"), kind == 1 ? 11 : 9).font.bold = true;
        labelMemo(b, QStringLiteral("Memo1"), QRectF(2, 12, body, 3.5),
                  kind == 1 ? QStringLiteral("KDV Dahil Adet Satış Fiyatı.") : QStringLiteral("KDV Dah. Adet/Bir.Sat.Fiyatı"), 6);
        MemoObject& price = labelMemo(b, QStringLiteral("kfiyat"), QRectF(2, 15.5, body, 11), QStringLiteral("0"),
                                      kind == 1 ? 24 : 18, 0, HAlign::Right);
        // Landscape prices use this pattern with the lira sign, while the upright strips use
        // %2.2m.
        price.format = QStringLiteral("#,##0.00₺");
        price.font.bold = true;
        price.wordWrap = false;
        labelMemo(b, QStringLiteral("Memo3"), QRectF(2, 27, body / 2, 3.5), QStringLiteral("TARİH"), 6);
        labelMemo(b, QStringLiteral("Memo4"), QRectF(2 + body / 2, 27, body / 2, 3.5), QStringLiteral("[barkod.Text]"), 6, 0,
                  HAlign::Right);
        labelMemo(b, QStringLiteral("Memo2"), QRectF(2, 31, body, 3.5), QStringLiteral("instagram"), 6);
        labelMemo(b, QStringLiteral("Memo5"), QRectF(w - 14, 1, 4, 36), QStringLiteral("* YERLİ ÜRÜN *"), 5, 270, HAlign::Center);
        labelBarcode(b, QStringLiteral("barkod"), QRectF(w - 10, 1, 9, 36), false, 270).text = QStringLiteral("869000000001");
    } else { // upright strips (38 mm wide), the texts turned 90°
        const double h = kind == 2 ? 100 : 60;
        Band& b = labelPage(r, name, 38, h);
        const int turn = 90;
        // Texts run along len = h - 24, which is 76 mm for kind 2 and 36 mm otherwise. Across the
        // 38 mm they stack at x 1, 10, 13.5, 26, 30 and 34, leaving the bottom 24 mm for the
        // barcode at h - 22 and its digits at h - 5.
        const double top = 1, len = h - 24;
        labelMemo(b, QStringLiteral("urunad"), QRectF(1, top, 9, len), QStringLiteral("Ürün Adı"), 9, turn).font.bold = true;
        labelMemo(b, QStringLiteral("Memo2"), QRectF(10, top, 3.5, len),
                  kind == 2 ? QStringLiteral("KDV Dahil Adet Satış Fiyatı.") : QStringLiteral("KDV DAhil Adet/Birim Satış Fiyatı"), 5,
                  turn);
        MemoObject& price = labelMemo(b, QStringLiteral("kfiyat"), QRectF(13.5, top, 12, len), QStringLiteral("0"), 20, turn,
                                      HAlign::Right);
        price.format = QStringLiteral("%2.2m");
        price.font.bold = true;
        price.wordWrap = false;
        labelMemo(b, QStringLiteral("Memo3"), QRectF(26, top, 3.5, len), QStringLiteral("TARİH"), 5, turn);
        labelMemo(b, QStringLiteral("Memo5"), QRectF(30, top, 3.5, len), QStringLiteral("* YERLİ ÜRÜN *"), 5, turn);
        labelMemo(b, QStringLiteral("Memo1"), QRectF(34, top, 3.5, len), QStringLiteral("instagram"), 5, turn);
        // Only kind 3 turns the barcode 90° inside its 34 x 17 mm box.
        labelBarcode(b, QStringLiteral("barkod"), QRectF(2, h - 22, 34, 17), false, kind == 3 ? 90 : 0).text =
            QStringLiteral("8690000000012");
        labelMemo(b, QStringLiteral("Memo4"), QRectF(2, h - 5, 34, 4), QStringLiteral("[barkod.Text]"), 6, 0, HAlign::Center);
    }
    r.markDesign();
    return r;
}

Report builtinPoolLabel(int kind) {
    Report r;
    // Kind 1 is named rafbrkyan, kind 2 rafbrk, and any other kind rafbrk6.
    r.name = kind == 1 ? QStringLiteral("rafbrkyan") : kind == 2 ? QStringLiteral("rafbrk") : QStringLiteral("rafbrk6");
    const bool upright = kind == 1;
    const double w = upright ? 80 : 38;
    // Kind 1 is 80 x 38 mm, kind 2 is 38 x 100 mm, and other kinds are 38 x 59.5 mm. Unlike
    // labelPage(), this sets no margin.
    const double h = upright ? 38 : kind == 2 ? 100 : 59.5;
    Page& p = r.addPage(w, h);
    Band& b = p.addBand(BandType::MasterData, QStringLiteral("MasterData1"), h); // one label per page
    // Bound to the data source, so the bracketed fields come from each record in turn.
    b.dataSource = kReceiptSource;
    if (upright) {
        labelMemo(b, QStringLiteral("Memo6"), QRectF(2, 1.5, 60, 10), QStringLiteral("[RFBRKDURAD]"), 11).font.bold = true;
        labelMemo(b, QStringLiteral("Memo3"), QRectF(2, 12, 60, 3.5), QStringLiteral("KDV Dahil Adet/Birim Satış Fiyatı."), 6);
        MemoObject& price = labelMemo(b, QStringLiteral("Memo4"), QRectF(2, 15.5, 60, 11), QStringLiteral("[RFSATFIY]"), 24, 0,
                                      HAlign::Right);
        price.format = QStringLiteral("%2.2m");
        price.font.bold = true;
        price.wordWrap = false;
        labelMemo(b, QStringLiteral("Memo5"), QRectF(2, 27, 20, 3.5), QStringLiteral("Fiy.Değ.Tarihi:"), 6);
        labelMemo(b, QStringLiteral("Memo7"), QRectF(22, 27, 40, 3.5), QStringLiteral("[RFFIYDEGTAR]"), 6);
        labelMemo(b, QStringLiteral("Memo1"), QRectF(2, 31, 60, 3.5), QStringLiteral("instagram"), 6);
        // The barcode and its digits run turned 270° down the right 15 mm, from x 64 to 79.
        labelBarcode(b, QStringLiteral("BarCode1"), QRectF(64, 1, 15, 36), true, 270).text = QStringLiteral("[RFBRKDNO]");
    } else {
        // len = h - 24 gives 76 mm for kind 2 and 35.5 mm otherwise. The barcode with its digits
        // fills 20 mm from h - 22.
        const double len = h - 24;
        labelMemo(b, QStringLiteral("Memo6"), QRectF(1, 1, 9, len), QStringLiteral("[RFBRKDURAD]"), 9, 90).font.bold = true;
        labelMemo(b, QStringLiteral("Memo2"), QRectF(10, 1, 3.5, len), QStringLiteral("KDV Dahil Adet/Birim Satış Fiyatı."), 5, 90);
        MemoObject& price = labelMemo(b, QStringLiteral("Memo5"), QRectF(13.5, 1, 12, len), QStringLiteral("[RFSATFIY]"), 20, 90,
                                      HAlign::Right);
        price.format = QStringLiteral("%2.2m");
        price.font.bold = true;
        price.wordWrap = false;
        // The price-date caption is Memo8 for kind 2 and Memo7 otherwise, with a shorter text. It
        // fills the first half of its column, and the date fills the second half.
        labelMemo(b, kind == 2 ? QStringLiteral("Memo8") : QStringLiteral("Memo7"), QRectF(26, 1, 3.5, len / 2),
                  kind == 2 ? QStringLiteral("Fiy.Değ.Tarihi:") : QStringLiteral("Fiy.Değ.Tar:"), 5, 90);
        labelMemo(b, QStringLiteral("Memo3"), QRectF(26, 1 + len / 2, 3.5, len / 2), QStringLiteral("[RFFIYDEGTAR]"), 5, 90);
        labelMemo(b, QStringLiteral("Memo1"), QRectF(30, 1, 3.5, len), QStringLiteral("instagram"), 5, 90);
        labelBarcode(b, QStringLiteral("BarCode1"), QRectF(2, h - 22, 34, 20), true).text = QStringLiteral("[RFBRKDNO]");
    }
    r.markDesign();
    return r;
}

} // namespace report
