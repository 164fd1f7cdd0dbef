// The texts of a label stay apart at every price: the 3-up sticker's barcode
// digits and its price, from 9,99 to 13.580,00 TL and beyond, measured where
// the layout puts them, and read back from the printed PDF.
#include "common/trformat.h"
#include "platform/report/builtin.h"
#include "platform/report/render.h"
#include "tests/report/report_fixture.h"

#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>

using namespace report;

namespace {

using LabelTextsTest = ReportTest;

// Where the memo's text is drawn (mm on the page): its lines as the painter
// lays them out in the memo's box, at the font size the layout chose.
QRectF inkOf(const PreparedItem& item) {
    // The image is built once, 1×1 pixel, with its resolution set to 1200 dpi as 1200 * 10000 /
    // 254 dots per metre, so the font metrics are taken at that resolution and not the screen's.
    static QImage device = [] {
        QImage img(1, 1, QImage::Format_RGB32);
        img.setDotsPerMeterX(1200 * 10000 / 254);
        img.setDotsPerMeterY(1200 * 10000 / 254);
        return img;
    }();
    const auto& m = static_cast<const MemoObject&>(*item.object);
    // 1200 / 25.4 ≈ 47.24 pixels per millimetre converts the memo's box from mm to device pixels
    // and back.
    const double dpm = 1200 / 25.4;
    // The box is shrunk by 0.5 mm on each side and 0.25 mm at top and bottom before the text is
    // measured in it.
    const QRectF inner = item.rect.adjusted(0.5, 0.25, -0.5, -0.25);
    int flags = m.halign == HAlign::Right    ? Qt::AlignRight
                : m.halign == HAlign::Center ? Qt::AlignHCenter
                                             : Qt::AlignLeft;
    flags |= m.valign == VAlign::Bottom   ? Qt::AlignBottom
             : m.valign == VAlign::Center ? Qt::AlignVCenter
                                          : Qt::AlignTop;
    if (m.wordWrap) flags |= Qt::TextWordWrap;
    // The memo's font already carries the size the layout chose; qtFont turns it into a QFont that
    // is measured on the 1200 dpi image.
    const QFontMetricsF fm(qtFont(m.font), &device);
    const QRectF px(inner.x() * dpm, inner.y() * dpm, inner.width() * dpm, inner.height() * dpm);
    // boundingRect with the alignment and wrap flags gives where the lines land in the box, and
    // the result can reach past the box when the text is too wide.
    const QRectF ink = fm.boundingRect(px, flags, m.text);
    return QRectF(ink.x() / dpm, ink.y() / dpm, ink.width() / dpm, ink.height() / dpm);
}

// Fills the three labels of builtinLabel3 with the same barcode digits, product name and formatted
// price, and makes each price memo visible.
Report threeUpAt(double price) {
    Report r = builtinLabel3();
    for (const char* code : {"BARKOD1", "barkod2", "barkod3"})
        r.setMemoText(QString::fromLatin1(code), "8690000000104");
    for (int i = 1; i <= 3; ++i) {
        r.setMemoText(QStringLiteral("urunad%1").arg(i), QStringLiteral("DETERJAN MATİK 6 KG"));
        r.setMemoText(QStringLiteral("kfiyat%1").arg(i), TrFormat::currency(price));
        r.setVisible(QStringLiteral("kfiyat%1").arg(i), true);
    }
    return r;
}

// The words pdftotext finds on the page, with their boxes in mm.
struct Word {
    QRectF box;
    QString text;
};
// pdftotext -bbox prints each word with its box in points; each regex match becomes a Word whose
// box is converted to mm by 25.4 / 72.
QList<Word> wordsOf(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    // Waits at most 30 s; if pdftotext cannot run, the output is empty, no words are found and the
    // counts in the test fail.
    p.waitForFinished(30000);
    QList<Word> words;
    static const QRegularExpression re(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    constexpr double mm = 25.4 / 72;
    for (auto it = re.globalMatch(QString::fromUtf8(p.readAllStandardOutput())); it.hasNext();) {
        const auto m = it.next();
        words << Word{QRectF(QPointF(m.captured(1).toDouble() * mm, m.captured(2).toDouble() * mm),
                             QPointF(m.captured(3).toDouble() * mm, m.captured(4).toDouble() * mm)),
                      m.captured(5)};
    }
    return words;
}

} // namespace

// Prices from four to nine digits, formatted by TrFormat::currency, check the layout with short
// and long price texts.
TEST_F(LabelTextsTest, TheThreeUpDigitsAndPriceNeverRunIntoEachOther) {
    for (double price : {9.99, 999.99, 13580.0, 999999.99}) {
        const QString priceText = TrFormat::currency(price);
        SCOPED_TRACE(priceText.toStdString());
        Report r = threeUpAt(price);
        ASSERT_TRUE(r.prepare()) << r.errorText().toStdString();
        const PreparedPage& page = r.preparedPages()[0];
        // Every two texts of the label apart, and each inside the label.
        std::vector<const PreparedItem*> memos;
        for (const PreparedItem& item : page.items)
            if (item.object->kind() == Object::Kind::Memo &&
                !static_cast<const MemoObject&>(*item.object).text.isEmpty())
                memos.push_back(&item);
        // At least nine texts, since each of the three labels fills digits, name and price.
        ASSERT_GE(memos.size(), 9u);
        for (const PreparedItem* m : memos) {
            const QRectF ink = inkOf(*m);
            EXPECT_GE(ink.left(), -0.01) << m->object->name.toStdString();
            EXPECT_LE(ink.right(), page.size.width() + 0.01) << m->object->name.toStdString();
            // Inside its own box: nothing runs out sideways into a neighbour.
            EXPECT_GE(ink.left(), m->rect.left() - 0.01) << m->object->name.toStdString();
            EXPECT_LE(ink.right(), m->rect.right() + 0.01) << m->object->name.toStdString();
            for (const PreparedItem* o : memos) {
                if (o == m) continue;
                // Every pair is compared, so texts of different labels are checked against each
                // other too.
                EXPECT_FALSE(ink.intersects(inkOf(*o)))
                    << m->object->name.toStdString() << " and " << o->object->name.toStdString();
            }
        }

        // On paper: the digits and the price are separate words, with room between.
        const QString pdf = path(QStringLiteral("uclu-%1.pdf").arg(price));
        ASSERT_TRUE(r.exportPdf(pdf)) << r.errorText().toStdString();
        // With KV_KEEP_PDF set, a copy of each PDF is kept under that prefix plus the price.
        if (qEnvironmentVariableIsSet("KV_KEEP_PDF"))
            QFile::copy(pdf, qEnvironmentVariable("KV_KEEP_PDF") + QStringLiteral("-%1.pdf").arg(price));
        const QList<Word> words = wordsOf(pdf);
        int digits = 0, prices = 0;
        for (const Word& w : words) {
            // A word that starts with the 13 digits and runs longer means the digits and the next
            // text were printed close enough for pdftotext to join them.
            EXPECT_FALSE(w.text.startsWith(QStringLiteral("8690000000104")) && w.text.size() > 13)
                << "digits run into the price: " << w.text.toStdString();
            if (w.text == QStringLiteral("8690000000104")) {
                ++digits;
                for (const Word& p : words) {
                    if (p.text != priceText) continue;
                    EXPECT_FALSE(w.box.intersects(p.box)) << "overlap on paper";
                }
            }
            if (w.text == priceText) ++prices;
        }
        EXPECT_EQ(digits, 3);
        // Three words equal to the whole formatted price mean no price was split or cut.
        EXPECT_EQ(prices, 3) << "every price printed whole";
    }
}

// The price at size 8 is too wide for a 12 mm right-aligned box at x 30; prepare must shrink the
// font, to no less than 4, so the ink starts at or after x 30 instead of running left over the
// Left memo.
TEST_F(LabelTextsTest, AWordTooWideForItsBoxIsDrawnSmallerNotOverItsNeighbour) {
    Report r;
    Page& p = r.addPage(60, 10);
    Band& b = p.addBand(BandType::ReportTitle, QStringLiteral("ReportTitle1"), 10);
    MemoObject& left = b.add<MemoObject>(QStringLiteral("Left"), QRectF(0, 0, 30, 5));
    left.text = QStringLiteral("SOL");
    MemoObject& price = b.add<MemoObject>(QStringLiteral("Price"), QRectF(30, 0, 12, 5));
    price.text = QStringLiteral("1.234.567,89₺");
    price.font.size = 8;
    price.halign = HAlign::Right;
    ASSERT_TRUE(r.prepare());
    const PreparedItem* placed = r.preparedPages()[0].itemsNamed(QStringLiteral("Price")).at(0);
    // The prepared item's object carries the font size the layout chose, which can differ from the
    // design's.
    const auto& drawn = static_cast<const MemoObject&>(*placed->object);
    EXPECT_LT(drawn.font.size, 8);
    EXPECT_GE(drawn.font.size, 4);
    EXPECT_GE(inkOf(*placed).left(), 30 - 0.01);
    // A text that fits keeps its size.
    EXPECT_EQ(
        static_cast<const MemoObject&>(*r.preparedPages()[0].itemsNamed(QStringLiteral("Left")).at(0)->object)
            .font.size,
        left.font.size);
}
