// The quick-product panel: its pages and buttons from HIZLI and the MENU
// titles, the layout, and sales by button on the real till.
#include "tests/sales/till_env.h"

#include "common/kvayarlar.h"
#include "platform/ib/ib.h"
#include "sales/quick_buttons.h"
#include "sales/retail_till.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <cmath>

#include <gtest/gtest.h>

namespace {

// A uid of 0 is stored as a null HURID, which leaves the button without a product.
void addButton(TillEnv& env, const QString& page, const QString& number, const QString& name, qint64 uid) {
    env.db.exec(
        "insert into HIZLI (HGRAD, HUBUTONNO, HUAD, HURID) values (:G, :N, :A, :U)",
        {{"G", page}, {"N", number}, {"A", name}, {"U", uid ? QVariant(QString::number(uid)) : QVariant()}});
}

} // namespace

// Each of the 11 pages holds 24 buttons named "b" plus the page plus a two-digit number, so page 3
// button 7 is "b307", each a child of its page.
TEST(QuickButtons, PagesAndButtonsCarryTheirNames) {
    TillEnv env;
    TForm12* till = env.openTill();
    sales::QuickButtons* q = sales::quickButtonsOf(till);
    ASSERT_EQ(q->PageControl1->count(), 11);
    for (int p = 1; p <= 11; ++p) {
        EXPECT_EQ(q->TabSheet(p)->objectName(), QStringLiteral("TabSheet%1").arg(p));
        for (int j = 1; j <= 24; ++j) {
            QPushButton* b =
                till->findChild<QPushButton*>(QStringLiteral("b%1%2").arg(p).arg(j, 2, 10, QChar('0')));
            ASSERT_NE(b, nullptr) << p << " " << j;
            EXPECT_EQ(b, q->button(p, j));
            EXPECT_EQ(b->parentWidget(), q->TabSheet(p));
        }
    }
    // The panel uses the till's own Edit8 rather than a copy.
    EXPECT_EQ(q->Edit8, till->Edit8);
    // Asking again for the till's panel returns the same object.
    EXPECT_EQ(sales::quickButtonsOf(till), q); // one panel per till
}

TEST(QuickButtons, LoaderFillsThePagesOfTheSettingsTitles) {
    TillEnv env;
    env.setSetting("MENU", "SAYFA1", "FIRIN");
    env.setSetting("MENU", "SAYFA2", "MANAV");
    const qint64 ekmek = env.addProduct({{"UAD", "EKMEK"}, {"USONSATFIY", 10.0}});
    const qint64 simit = env.addProduct({{"UAD", "SİMİT"}, {"USONSATFIY", 15.0}});
    const qint64 domates = env.addProduct({{"UAD", "DOMATES"}, {"USONSATFIY", 30.0}});
    addButton(env, "FIRIN", "1", "EKMEK", ekmek);
    addButton(env, "FIRIN", "3", "POĞAÇA", ekmek);
    // Button 3 is written twice, and the later row, SİMİT, is the one shown.
    addButton(env, "FIRIN", "3", "SİMİT", simit); // the later row wins
    // A number that is not a number and one beyond 24 are skipped, while " 24" with a leading
    // space still fills button 24.
    addButton(env, "FIRIN", "abc", "BOZUK", ekmek);
    addButton(env, "FIRIN", "25", "FAZLA", ekmek);
    addButton(env, "MANAV", " 24", "DOMATES", domates);
    // Rows are matched to pages by title, and page 3's title is empty, so "Sayfa3" fills nothing.
    addButton(env, "Sayfa3", "1", "BAŞKA SAYFA", ekmek); // page 3 is titled "" by the settings file

    TForm12* till = env.openTill();
    sales::QuickButtons* q = sales::quickButtonsOf(till);
    q->load();
    EXPECT_EQ(q->pageTitles().mid(0, 3), (QStringList{"FIRIN", "MANAV", ""}));
    struct Expect {
        int page, number;
        QString caption, hint;
    };
    const QList<Expect> filled = {{1, 1, "EKMEK", QString::number(ekmek)},
                                  {1, 3, "SİMİT", QString::number(simit)},
                                  {2, 24, "DOMATES", QString::number(domates)}};
    // Across all 264 buttons only the three expected ones get a caption.
    int captions = 0;
    for (int p = 1; p <= 11; ++p)
        for (int j = 1; j <= 24; ++j)
            if (!q->button(p, j)->text().isEmpty()) ++captions;
    EXPECT_EQ(captions, filled.size());
    for (const Expect& e : filled) {
        EXPECT_EQ(q->button(e.page, e.number)->text(), e.caption);
        // The tooltip carries the product's uid as text.
        EXPECT_EQ(q->button(e.page, e.number)->toolTip(), e.hint);
    }
    // 912 wide: the smaller fonts.
    EXPECT_EQ(q->PageControl1->tabBar()->font().pointSize(), 12);
    EXPECT_EQ(q->button(1, 1)->font().pointSize(), 12);
    till->resize(1500, 700);
    // Loading again after the resize recomputes the fonts from the new width.
    q->load();
    EXPECT_EQ(q->PageControl1->tabBar()->font().pointSize(), 16);
    EXPECT_EQ(q->button(1, 1)->font().pointSize(), 14);
}

TEST(QuickButtons, TitlesWithoutSettingsFile) {
    TillEnv env;
    QFile::remove(KvAyarlar::path());
    // Without the settings file the titles default to "Sayfa1" through "Sayfa11".
    EXPECT_EQ(sales::QuickButtons::readPageTitles().first(), "Sayfa1");
    EXPECT_EQ(sales::QuickButtons::readPageTitles().last(), "Sayfa11");
}

TEST(QuickButtons, LayoutIsTwoColumnsOfTwelveOverlappingByOnePixel) {
    TillEnv env;
    for (const QSize size : {QSize(454, 650), QSize(455, 721), QSize(1000, 900)}) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        QWidget panel;
        // menu_ayarla is called only after the panel is shown and events are processed, so the
        // pages already have their sizes.
        sales::QuickButtons q(&panel, nullptr, {});
        panel.resize(size);
        panel.show();
        QCoreApplication::processEvents();
        q.menu_ayarla();
        const QWidget* first = q.TabSheet(1);
        ASSERT_GT(first->width(), 0);
        // For example, a 441 × 600 page gives w = 221 and h = 50: even buttons start at x 220, and
        // button 5 is in the third row with top 49 × 2 = 98, so neighbouring buttons overlap by
        // one pixel.
        const int w = int(std::ceil(first->width() / 2.0));
        const int h = int(std::ceil(first->height() / 12.0));
        for (int p : {1, 7, 11}) {
            for (int j = 1; j <= 24; ++j) {
                const QRect r = q.button(p, j)->geometry();
                EXPECT_EQ(r.width(), w);
                EXPECT_EQ(r.height(), h);
                EXPECT_EQ(r.left(), j % 2 ? 0 : w - 1) << j;
                EXPECT_EQ(r.top(), (h - 1) * ((j - 1) / 2)) << j;
            }
        }
    }
}

TEST(QuickButtons, SaleByButton) {
    TillEnv env;
    env.setSetting("MENU", "SAYFA1", "FIRIN");
    const qint64 ekmek = env.addProduct({{"UAD", "EKMEK"}, {"USONSATFIY", 10.0}, {"USONALFIYAT", 6.0}});
    const qint64 gone = env.addProduct({{"UAD", "ESKİ ÜRÜN"}, {"USONSATFIY", 1.0}});
    addButton(env, "FIRIN", "1", "EKMEK", ekmek);
    addButton(env, "FIRIN", "2", "ESKİ ÜRÜN", gone);
    TForm12* till = env.openTill();
    sales::QuickButtons* q = sales::quickButtonsOf(till);
    q->load();
    // The product is deleted after load, so its button keeps its caption but finds no product.
    env.db.exec("delete from URUNLER where UID = :U", {{"U", gone}});
    env.dialogs.clearLog();

    // With cb1 checked, the two clicks end in a single line of quantity 2.
    till->cb1->setChecked(true);
    QTest::mouseClick(q->button(1, 1), Qt::LeftButton);
    QTest::mouseClick(q->button(1, 1), Qt::LeftButton);
    ASSERT_EQ(env.lineCount(), 1);
    const QVariantList l = env.lines("SFATUID, SFATMIKTAR, SFATTUTAR, SFATTOPLAM, SFATANATUTAR").first();
    EXPECT_EQ(l[0].toLongLong(), ekmek);
    EXPECT_EQ(l[1].toInt(), 2);
    EXPECT_DOUBLE_EQ(l[2].toDouble(), 10);
    EXPECT_DOUBLE_EQ(l[3].toDouble(), 20);
    // SFATANATUTAR stays null on a button sale.
    EXPECT_TRUE(l[4].isNull());
    EXPECT_DOUBLE_EQ(env.headerTotal(), 20);
    // Edit8 holds the uid of the last product sold by button.
    EXPECT_EQ(till->Edit8->text(), QString::number(ekmek));
    EXPECT_TRUE(env.dialogs.log().isEmpty());
    EXPECT_TRUE(q->TabSheet(1)->isEnabled());

    // A product that no longer exists adds nothing and says nothing.
    QTest::mouseClick(q->button(1, 2), Qt::LeftButton);
    EXPECT_EQ(env.lineCount(), 1);
    EXPECT_TRUE(env.dialogs.log().isEmpty());

    // An empty button asks for an assignment.
    QTest::mouseClick(q->button(1, 5), Qt::LeftButton);
    // An empty button adds nothing and shows only this prompt.
    EXPECT_EQ(env.dialogs.lastText(), "Düğmeye Atama Yapınız");
    EXPECT_EQ(env.lineCount(), 1);

    // A closed sale on screen: nothing at all.
    env.dialogs.clearLog();
    // A disabled Panel7 stands for a closed sale, and both a filled and an empty button then do
    // nothing and show no dialog.
    till->Panel7->setEnabled(false);
    QTest::mouseClick(q->button(1, 1), Qt::LeftButton);
    QTest::mouseClick(q->button(1, 5), Qt::LeftButton);
    EXPECT_EQ(env.lineCount(), 1);
    EXPECT_TRUE(env.dialogs.log().isEmpty());
}
