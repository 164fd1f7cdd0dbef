// The screen lock opened from the main window and opened again by the access code.
#include "tests/sales/till_env.h"

#include "sales/screen_lock.h"
#include "shell/mainform.h"
#include "shell/screens.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

void flushDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void typeCode(TKasa_Kapali* lock, const QString& code) {
    QTest::keyClicks(lock->Edit1, code);
    QTest::keyClick(lock->Edit1, Qt::Key_Return);
}

struct LockedShell {
    explicit LockedShell(TillEnv&) {
        Form3->ozelsifre = 1234;
        Form3->FIS_BASLIGI = QStringLiteral("KAVRUN MAĞAZA");
        sales::registerTillExtras();
        Form3->openEntry("Image1");
    }
    ~LockedShell() {
        if (Kasa_Kapali) {
            typeCode(Kasa_Kapali, "1234");
            flushDeletes();
        }
        shell::clearProvided();
    }
};

bool mainWindowBare() {
    return Form3->Panel1->isHidden() && Form3->statusBar()->isHidden() && Form3->MainMenu1->isHidden();
}

} // namespace

TEST(ScreenLock, OpensOnlyWithTheWholeAccessCode) {
    TillEnv env;
    const int auditBefore = env.db.scalar("select count(*) from ISLEM_LOG").toInt();
    LockedShell shell(env);
    QPointer<TKasa_Kapali> lock = Kasa_Kapali;
    ASSERT_TRUE(lock);
    EXPECT_TRUE(lock->isVisible());
    EXPECT_EQ(lock->Label2->text(), "KAVRUN MAĞAZA");
    EXPECT_EQ(lock->Label3->text(), "10:00");
    EXPECT_TRUE(lock->Timer1->isActive());
    EXPECT_TRUE(mainWindowBare());
    // The code is masked and nothing else of the program takes input.
    EXPECT_EQ(lock->Edit1->echoMode(), QLineEdit::Password);
    EXPECT_EQ(lock->windowModality(), Qt::ApplicationModal);
    // The lock writes no audit row.
    EXPECT_EQ(env.db.scalar("select count(*) from ISLEM_LOG").toInt(), auditBefore);

    // A wrong code empties the entry and keeps the lock.
    typeCode(lock, "4321");
    EXPECT_TRUE(lock->Edit1->text().isEmpty());
    EXPECT_TRUE(lock->isVisible());
    EXPECT_TRUE(mainWindowBare());
    typeCode(lock, "12345");
    EXPECT_TRUE(lock->isVisible());

    // Entries longer than two characters are kept as typed.
    QTest::keyClicks(lock->Edit1, "123");
    EXPECT_EQ(lock->Edit1->text(), "123");

    // Any other close is refused.
    lock->close();
    EXPECT_TRUE(lock->isVisible());

    // Opening it again brings the same lock to the front.
    Form3->openEntry("Image1");
    EXPECT_EQ(Kasa_Kapali, lock.data());

    QTest::keyClicks(lock->Edit1, "4");
    QTest::keyClick(lock->Edit1, Qt::Key_Return);
    flushDeletes();
    EXPECT_FALSE(lock);
    EXPECT_EQ(Kasa_Kapali, nullptr);
    EXPECT_FALSE(Form3->Panel1->isHidden());
    EXPECT_FALSE(Form3->statusBar()->isHidden());
    EXPECT_FALSE(Form3->StatusBar1->isHidden());
    EXPECT_FALSE(Form3->MainMenu1->isHidden());
    EXPECT_EQ(Form3->menuBar(), Form3->MainMenu1);
}

TEST(ScreenLock, CodesOfOtherLengths) {
    struct Case {
        int code;
        QString typed;
        bool opens;
    };
    const QList<Case> cases = {{42, "42", true},         {42, "4", false},  {987654, "987654", true},
                               {987654, "98765", false}, {1234, "", false}, {0, "0", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE((QString::number(c.code) + " / " + c.typed).toStdString());
        TillEnv env;
        LockedShell shell(env);
        Form3->ozelsifre = c.code;
        QPointer<TKasa_Kapali> lock = Kasa_Kapali;
        ASSERT_TRUE(lock);
        typeCode(lock, c.typed);
        flushDeletes();
        EXPECT_EQ(!lock, c.opens);
    }
}
