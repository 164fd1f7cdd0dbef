// Data-aware edits show the current record and write what the user types
// into its field, with the dataset put into Edit state.
#include "data_fixture.h"
#include "platform/data/db_edits.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

namespace {

class EditsTest : public ::testing::Test {
protected:
    void SetUp() override {
        q = db.products();
        window = std::make_unique<QWidget>();
        auto* lay = new QVBoxLayout(window.get());
        for (QWidget* w : std::initializer_list<QWidget*>{name = new data::DBEdit, price = new data::DBNumberEdit,
                                                          flag = new data::DBCheckBox("Aktif"), combo = new data::DBComboBox,
                                                          date = new data::DBDateEdit, memo = new data::DBMemo, other = new QLineEdit})
            lay->addWidget(w);
        name->bind(q.get(), "UAD");
        price->bind(q.get(), "FIYAT");
        price->setDisplayFormat("#,##0.00");
        flag->bind(q.get(), "AKTIF");
        combo->addItems({"E", "H"});
        combo->bind(q.get(), "AKTIF");
        date->bind(q.get(), "TARIH");
        memo->bind(q.get(), "UBARKOD");
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    datatest::Db db;
    std::unique_ptr<ib::Query> q;
    std::unique_ptr<QWidget> window;
    data::DBEdit* name;
    data::DBNumberEdit* price;
    data::DBCheckBox* flag;
    data::DBComboBox* combo;
    data::DBDateEdit* date;
    data::DBMemo* memo;
    QLineEdit* other;
};

TEST_F(EditsTest, ShowTheCurrentRecord) {
    EXPECT_EQ(name->text(), "ÇAY");
    EXPECT_EQ(name->maxLength(), 12);
    EXPECT_EQ(price->text(), "10,50");
    EXPECT_TRUE(flag->isChecked());
    EXPECT_EQ(combo->currentText(), "E");
    EXPECT_EQ(date->date(), QDate(2024, 1, 5));
    EXPECT_EQ(memo->toPlainText(), "8690000000001");
    q->next();
    EXPECT_EQ(name->text(), "şeker");
    EXPECT_EQ(price->text(), "-3,25");
    EXPECT_FALSE(flag->isChecked());
    EXPECT_EQ(combo->currentText(), "H");
    q->next();
    EXPECT_TRUE(date->isNull());
    q->close();
    EXPECT_EQ(name->text(), "");
}

TEST_F(EditsTest, TypingWritesTheFieldAndCancelRestores) {
    name->setCharCase(data::DBEdit::CharCase::Upper);
    name->setFocus();
    name->end(false);
    QTest::keyClicks(name, "ci");
    EXPECT_EQ(name->text(), "ÇAYCİ");
    EXPECT_EQ(q->state(), ib::DataSetState::Edit);
    EXPECT_EQ(q->fieldByName("UAD").asString(), "ÇAYCİ");

    price->setFocus();
    EXPECT_EQ(price->text(), "10,5");
    price->selectAll();
    QTest::keyClicks(price, "1.234,5");
    EXPECT_DOUBLE_EQ(q->fieldByName("FIYAT").asFloat(), 1234.5);
    price->selectAll();
    QTest::keyClicks(price, "abc");
    EXPECT_DOUBLE_EQ(q->fieldByName("FIYAT").asFloat(), 1234.5);
    other->setFocus();
    EXPECT_EQ(price->text(), "1.234,50");

    flag->click();
    EXPECT_EQ(q->fieldByName("AKTIF").asString(), "H");
    EXPECT_EQ(combo->currentText(), "H"); // the other control on the field follows

    q->cancel();
    EXPECT_EQ(name->text(), "ÇAY");
    EXPECT_EQ(price->text(), "10,50");
    EXPECT_TRUE(flag->isChecked());
    EXPECT_EQ(db.scalar("select UAD from URUN where UID = 1").toString(), "ÇAY");
}

// A note emptied by the user: '' in a plain edit, null in one that says an
// empty text is no text (reports group and test notes by being there).
TEST_F(EditsTest, AnEmptiedTextIsEmptyOrNullAsTheEditSays) {
    for (bool emptyIsNull : {false, true}) {
        SCOPED_TRACE(emptyIsNull);
        name->setEmptyIsNull(emptyIsNull);
        name->setFocus();
        name->end(false);
        QTest::keyClicks(name, "X");
        ASSERT_EQ(q->state(), ib::DataSetState::Edit);
        EXPECT_FALSE(q->fieldByName("UAD").isNull());
        name->selectAll();
        QTest::keyClick(name, Qt::Key_Delete);
        EXPECT_EQ(q->fieldByName("UAD").isNull(), emptyIsNull);
        QTest::keyClicks(name, "  ");
        EXPECT_EQ(q->fieldByName("UAD").isNull(), emptyIsNull);
        q->post();
        EXPECT_EQ(db.scalar("select coalesce(UAD, 'NULL') from URUN where UID = 1").toString().trimmed(),
                  emptyIsNull ? "NULL" : "");
    }
}

TEST_F(EditsTest, PostOnExitAndCustomCheckValues) {
    name->setPostOnExit(true);
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, "KAHVE");
    other->setFocus();
    EXPECT_EQ(q->state(), ib::DataSetState::Browse);
    EXPECT_EQ(db.scalar("select UAD from URUN where UID = 1").toString(), "KAHVE");

    flag->setValues("A", "P");
    EXPECT_FALSE(flag->isChecked()); // "E" is neither
    flag->click();
    EXPECT_EQ(q->fieldByName("AKTIF").asString(), "A");
    combo->setCurrentIndex(1);
    EXPECT_EQ(q->fieldByName("AKTIF").asString(), "H");
    q->post();
    EXPECT_EQ(db.scalar("select AKTIF from URUN where UID = 1").toString(), "H");
}

TEST_F(EditsTest, AnEmptyDataSetGetsANewRecordAndALostDataSetIsLetGo) {
    q->close();
    q->setSQL("select * from URUN where UID < 0");
    q->open();
    name->setFocus();
    QTest::keyClicks(name, "SU");
    EXPECT_EQ(q->state(), ib::DataSetState::Insert);
    q->post();
    EXPECT_EQ(db.scalar("select count(*) from URUN where UAD = 'SU'").toInt(), 1);

    q.reset();
    EXPECT_EQ(name->text(), "");
    QTest::keyClicks(name, "X"); // nothing to write into, nothing breaks
    EXPECT_EQ(name->link()->dataSet(), nullptr);
}

} // namespace

namespace {

// Keys as the window delivers them to the focused control.
void typeIntoWindow(QWidget* window, const QString& text) {
    for (QChar c : text)
        QTest::keyClick(window->windowHandle(), c.toLatin1());
}

} // namespace

// A date emptied with Delete is null; typed again into the empty box, all
// eight digits take; the calendar of an empty date opens on this month.
TEST_F(EditsTest, ADateIsEmptiedWithDeleteAndTypedAgain) {
    QLineEdit* text = date->findChild<QLineEdit*>();
    ASSERT_NE(text, nullptr);
    date->setFocus();
    // A date the record needs: Delete leaves it.
    QTest::keyClick(window->windowHandle(), Qt::Key_Delete);
    EXPECT_FALSE(date->isNull());
    EXPECT_FALSE(q->fieldByName("TARIH").isNull());
    q->cancel();
    date->setEmptyAllowed(true);
    ASSERT_EQ(QApplication::focusWidget(), date);
    QTest::keyClick(window->windowHandle(), Qt::Key_Delete);
    EXPECT_TRUE(date->isNull());
    EXPECT_EQ(q->state(), ib::DataSetState::Edit);
    EXPECT_TRUE(q->fieldByName("TARIH").isNull());
    q->post();
    EXPECT_TRUE(db.scalar("select TARIH from URUN where UID = 1").isNull());

    // Typed again, straight after, as the user does.
    typeIntoWindow(window.get(), "17122026");
    EXPECT_EQ(date->date(), QDate(2026, 12, 17));
    EXPECT_EQ(text->text(), "17.12.2026");
    EXPECT_EQ(q->fieldByName("TARIH").asDate(), QDate(2026, 12, 17));
    q->post();
    EXPECT_EQ(db.scalar("select TARIH from URUN where UID = 1").toDate(), QDate(2026, 12, 17));

    // A record whose date is empty: typed in the same way.
    ASSERT_TRUE(q->locate("UID", {3}));
    ASSERT_TRUE(date->isNull());
    typeIntoWindow(window.get(), "01022025");
    EXPECT_EQ(q->fieldByName("TARIH").asDate(), QDate(2025, 2, 1));
    q->cancel();
    ASSERT_TRUE(date->isNull());
    // The calendar's button at the box's right end.
    QTest::mouseClick(date, Qt::LeftButton, {}, QPoint(date->width() - 6, date->height() / 2));
    ASSERT_TRUE(date->calendarWidget()->isVisible());
    const QDate today = QDate::currentDate();
    EXPECT_EQ(date->calendarWidget()->yearShown(), today.year());
    EXPECT_EQ(date->calendarWidget()->monthShown(), today.month());
    date->calendarWidget()->window()->hide();
}

// A number box shows its value selected when it gets the focus, by the
// program (an Enter chain), by Tab or by a click: typing replaces it.
TEST_F(EditsTest, TypingIntoANumberBoxReplacesTheValueShown) {
    for (const Qt::FocusReason reason : {Qt::OtherFocusReason, Qt::TabFocusReason}) {
        other->setFocus();
        ASSERT_TRUE(q->locate("UID", {1}));
        price->setFocus(reason);
        typeIntoWindow(window.get(), "29,5");
        EXPECT_EQ(price->text(), "29,5");
        EXPECT_DOUBLE_EQ(q->fieldByName("FIYAT").asFloat(), 29.5);
        q->cancel();
    }
    other->setFocus();
    QTest::mouseClick(price, Qt::LeftButton, {}, QPoint(4, price->height() / 2));
    QApplication::processEvents();
    typeIntoWindow(window.get(), "8");
    EXPECT_EQ(price->text(), "8");
    q->cancel();
}
