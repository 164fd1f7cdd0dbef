// The capitals every field gets and the keep-case mark, typed as the window
// system delivers keys: to the top-level window, which hands them on to the
// widget that has the focus.
#include "common/capitals.h"
#include "tests/fixtures/window_input.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

// Readable QStrings in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Returns the text of the three field kinds the cases build, and an empty string for any other
// widget.
QString textOf(QWidget* w) {
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    if (auto* m = qobject_cast<QPlainTextEdit*>(w)) return m->toPlainText();
    if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
    return QString();
}

// The capitals filter is forced on before each test and released after it, so no test leaves it
// installed for the next.
struct Capitals : ::testing::Test {
    Capitals() { caps::force(); }
    ~Capitals() override { caps::release(); }
};

TEST_F(Capitals, TypedLettersTakeCapitalsButWhereTheFocusedFieldKeepsCase) {
    struct Case {
        const char* name;
        std::function<QWidget*(QWidget* window)> make;
        const char* typed;
        const char* shown;
    };
    // An unmarked field turns the Turkish i into İ; a field keeps its case when it is marked by
    // keepCase, by the kvKeepCase property or through a marked parent, whether it is a line edit,
    // a text box or an editable list.
    const Case cases[] = {
        {"plain field", [](QWidget* p) { return new QLineEdit(p); }, "istanbul ilce", "İSTANBUL İLCE"},
        {"marked field",
         [](QWidget* p) {
             auto* e = new QLineEdit(p);
             caps::keepCase(e);
             return e;
         },
         "/tmp/shop/kavrun.fdb", "/tmp/shop/kavrun.fdb"},
        {"marked by its property",
         [](QWidget* p) {
             auto* e = new QLineEdit(p);
             e->setProperty("kvKeepCase", true);
             return e;
         },
         "5li=yokyazici", "5li=yokyazici"},
        {"inside a marked panel",
         [](QWidget* p) {
             auto* panel = new QWidget(p);
             caps::keepCase(panel);
             return new QLineEdit(panel);
         },
         "select uid from kul", "select uid from kul"},
        {"marked text box",
         [](QWidget* p) {
             auto* m = new QPlainTextEdit(p);
             caps::keepCase(m);
             return m;
         },
         "select 'abc' from rdb$database", "select 'abc' from rdb$database"},
        {"marked editable list",
         [](QWidget* p) {
             auto* c = new QComboBox(p);
             c->setEditable(true);
             caps::keepCase(c);
             return c;
         },
         "hp laserjet", "hp laserjet"},
        {"editable list",
         [](QWidget* p) {
             auto* c = new QComboBox(p);
             c->setEditable(true);
             return c;
         },
         "evet", "EVET"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        QWidget* field = c.make(&window);
        // The layout takes the field itself, or the panel around it when the case put the field
        // inside one.
        layout->addWidget(field->parentWidget() == &window ? field : field->parentWidget());
        // A second field of the window that keeps its case: the mark of
        // another widget decides nothing.
        auto* other = new QLineEdit(&window);
        caps::keepCase(other);
        layout->addWidget(other);
        // Keys go to the top-level window first, so the filter has to find the field that has the
        // focus, not the window, to decide the case.
        ASSERT_TRUE(typeThroughWindow(field, QString::fromUtf8(c.typed)));
        EXPECT_EQ(textOf(field), QString::fromUtf8(c.shown));
    }
}

TEST_F(Capitals, AMarkEndsAtItsWindow) {
    // A dialog over a marked window is a window of its own.
    QWidget owner;
    caps::keepCase(&owner);
    // The dialog is a child of the marked owner, yet its field still takes capitals, because
    // Qt::Dialog makes it a window of its own.
    QWidget dialog(&owner, Qt::Dialog);
    auto* e = new QLineEdit(&dialog);
    (new QVBoxLayout(&dialog))->addWidget(e);
    ASSERT_TRUE(typeThroughWindow(e, "kasa"));
    EXPECT_EQ(e->text(), "KASA");
}

TEST_F(Capitals, ShortcutsPassAndCapitalFieldsUpperCaseWhatIsPasted) {
    QWidget window;
    auto* e = new QLineEdit(&window);
    caps::typeInCapitals(e);
    (new QVBoxLayout(&window))->addWidget(e);
    QApplication::clipboard()->setText("şişli ıhlamur");
    ASSERT_TRUE(typeThroughWindow(e, "a"));
    keyThroughWindow(e, Qt::Key_V, Qt::ControlModifier);
    // Pasted text is upper-cased with Turkish rules (ş to Ş, i to İ, ı to I) and placed after the
    // typed A, with the cursor at the end.
    EXPECT_EQ(e->text(), "AŞİŞLİ IHLAMUR");
    EXPECT_EQ(e->cursorPosition(), e->text().size());

    // Without the filter the field still takes capitals, as typed.
    caps::release();
    e->clear();
    // Once the filter is released, the field marked by typeInCapitals still turns "ilk" into
    // "İLK".
    ASSERT_TRUE(typeThroughWindow(e, "ilk"));
    EXPECT_EQ(e->text(), "İLK");
}

} // namespace
