// Search boxes take what is typed literally: a quote is a quote, "%" and "_"
// match only themselves, "' or 1=1 --" finds nothing, lower-case Turkish
// letters find the capitals they become, and a name as long as its column
// is searched rather than refused for its pattern.
#include "tests/hostile/hostile_env.h"

#include "backoffice/account_card.h"
#include "backoffice/customers.h"
#include "backoffice/product_card.h"
#include "tests/fixtures/window_input.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <functional>

namespace {

using hostile::HostileEnv;

// One typed search: the screen's title for the trace, the main-window entry that opens it, the
// object name of the search box, a function that returns the list the results appear in, the text
// to type and the number of rows that must appear.
struct SearchCase {
    const char* screen;
    const char* entry;
    const char* box;
    std::function<ib::Query*()> list;
    const char* typed;
    int rows;
};

TEST(HostileSearches, TypedTextIsSearchedLiterally) {
    HostileEnv h;
    ASSERT_TRUE(h.started);
    h.seedRows();
    // An account whose name fills its 30 characters.
    h.env.db.exec("insert into CARI (CID, CTIP, CFIRMAADI) values (gen_id(GEN_CARI_ID, 1), 'FİRMA', "
                  "'ÖZTÜRK İNŞAAT GIDA TİCARET LTD')");
    // These functions are only called in the check, after the screen has been opened, so the
    // form's list is read then and not while the table of cases is built.
    auto customers = [] { return Form7->ib1; };
    auto accounts = [] { return Form15->ib1; };
    auto products = [] { return Form8->ib1; };
    // The row counts depend on the seeded rows and on the 30-character account inserted above. "_"
    // must find 0, because as a wildcard it would match every name. "çiğdem" finds 1 once it is
    // turned into its capitals.
    const SearchCase cases[] = {
        {"Müşteri Tanımı", "MusteriTanimi1", "Edit2", customers, "%", 1},
        {"Müşteri Tanımı", "MusteriTanimi1", "Edit2", customers, "_", 0},
        {"Müşteri Tanımı", "MusteriTanimi1", "Edit2", customers, "' or 1=1 --", 0},
        {"Müşteri Tanımı", "MusteriTanimi1", "Edit2", customers, "çiğdem", 1},
        {"Müşteri Tanımı", "MusteriTanimi1", "Edit2", customers, "ÖZTÜRK İNŞAAT GIDA TİCARET LTD", 1},
        {"Müşteri Tanımı", "MusteriTanimi1", "Edit4", customers, "o'neil", 1},
        {"Cari Kart", "CariKart1", "Edit2", accounts, "%10", 1},
        {"Cari Kart", "CariKart1", "Edit2", accounts, "_", 0},
        {"Cari Kart", "CariKart1", "Edit2", accounts, "ÖZTÜRK İNŞAAT GIDA TİCARET LTD", 1},
        {"Ürünler", "btnUrunler", "Edit3", products, "%50 'toz'", 1},
        {"Ürünler", "btnUrunler", "Edit3", products, "ığdır", 1},
        {"Ürünler", "btnUrunler", "Edit3", products, "' or 1=1 --", 0},
        {"Ürünler", "btnUrunler", "Edit2", products, "çiğdem", 1},
    };
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(std::string(c.screen) + " / " + c.box + " / " + c.typed);
        QWidget* screen = h.open(c.entry);
        ASSERT_NE(screen, nullptr);
        auto* box = screen->findChild<QLineEdit*>(c.box);
        ASSERT_NE(box, nullptr);
        const int shown = int(h.dialogs.shown.size());
        ASSERT_TRUE(focusThroughWindow(box));
        box->selectAll();
        // One key press carries the whole text, so the box receives it in a single event; Return
        // is then sent through the window to start the search.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8(c.typed));
        QApplication::sendEvent(box, &press);
        keyThroughWindow(box, Qt::Key_Return);
        HostileEnv::settle(screen);
        const QStringList said = h.dialogs.shown.mid(shown);
        EXPECT_TRUE(said.filter("hata:").isEmpty()) << said.join("\n").toStdString();
        // A list that is not open counts as 0 rows, so a search that leaves it closed passes only
        // where 0 rows are expected.
        EXPECT_EQ(c.list()->active() ? c.list()->recordCount() : 0, c.rows) << said.join("\n").toStdString();
        HostileEnv::closeScreen(screen);
    }
}

} // namespace
