// The progress dialog and its companion thread: closing releases the dialog,
// destroying it stops and awaits the thread, both globals end up empty.
#include "shell/waitform/waitform.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

void runDeferredDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The caller's protocol: create, show, add lines letting the window repaint.
TWaitForm* openWaitForm(QWidget* owner, const QStringList& lines) {
    WaitForm = new TWaitForm(owner);
    WaitForm->show();
    WaitForm->raise();
    for (const QString& line : lines) {
        WaitForm->ListBox1->addItem(line);
        QCoreApplication::processEvents();
    }
    return WaitForm;
}

TEST(TWaitForm, ShowsLinesInOrderAndRunsItsCompanion) {
    QWidget owner;
    TWaitForm* form = openWaitForm(
        &owner, {QStringLiteral("InPOS Bağlantısı aranıyor."), QStringLiteral("Data Hazırlanıyor..")});
    ASSERT_NE(BeklemeThread, nullptr);
    EXPECT_TRUE(BeklemeThread->isRunning());
    EXPECT_EQ(BeklemeThread->objectName(), QStringLiteral("BeklemeThread"));
    EXPECT_EQ(form->ListBox1->count(), 2);
    EXPECT_EQ(form->ListBox1->item(0)->text(), QStringLiteral("InPOS Bağlantısı aranıyor."));
    EXPECT_EQ(form->ListBox1->item(1)->text(), QStringLiteral("Data Hazırlanıyor.."));
    EXPECT_EQ(form->findChild<QListWidget*>(QStringLiteral("ListBox1")), form->ListBox1);
    EXPECT_NE(form->findChild<QLabel*>(QStringLiteral("Label1")), nullptr);
    EXPECT_FALSE(form->isModal());
    form->close();
    runDeferredDeletes();
}

TEST(TWaitForm, CloseReleasesTheDialogAndStopsTheCompanionPromptly) {
    QWidget owner;
    QPointer<TWaitForm> form = openWaitForm(&owner, {QStringLiteral("adım")});
    QPointer<TBeklemeThread> thread = BeklemeThread;
    ASSERT_TRUE(thread);
    QSignalSpy finished(thread.data(), &QThread::finished);

    form->close();
    EXPECT_EQ(WaitForm, nullptr); // emptied at once
    EXPECT_TRUE(form);            // the release comes after the close handling
    runDeferredDeletes();         // woken, not left to its nap (TBeklemeThread.StopWakesItFromItsNap)
    EXPECT_FALSE(form);
    EXPECT_EQ(BeklemeThread, nullptr);
    EXPECT_FALSE(thread); // awaited and freed with the dialog
    EXPECT_EQ(finished.count(), 1);

    // A caller that releases WaitForm after the close finds it empty.
    delete WaitForm;
}

TEST(TWaitForm, ShowingAgainMakesANewDialogAndThread) {
    QWidget owner;
    TWaitForm* first = openWaitForm(&owner, {});
    TBeklemeThread* firstThread = BeklemeThread;
    first->close();
    runDeferredDeletes();
    ASSERT_EQ(BeklemeThread, nullptr);

    QPointer<TWaitForm> second = openWaitForm(&owner, {QStringLiteral("yine")});
    ASSERT_NE(BeklemeThread, nullptr);
    EXPECT_TRUE(BeklemeThread->isRunning());
    Q_UNUSED(firstThread);
    second->close();
    runDeferredDeletes();
    EXPECT_FALSE(second);
    EXPECT_EQ(WaitForm, nullptr);
    EXPECT_EQ(BeklemeThread, nullptr);
}

TEST(TWaitForm, OwnerDestroyingTheOpenDialogClearsBothGlobals) {
    auto* owner = new QWidget;
    openWaitForm(owner, {QStringLiteral("adım")});
    ASSERT_NE(WaitForm, nullptr);
    delete owner; // never closed
    EXPECT_EQ(WaitForm, nullptr);
    EXPECT_EQ(BeklemeThread, nullptr);
}

// The flag alone, without a wake-up, is seen at the end of a nap (made short here).
TEST(TBeklemeThread, StopsAtItsNextLookAtTheFlag) {
    TBeklemeThread thread;
    thread.nap = std::chrono::milliseconds(10);
    thread.start();
    ASSERT_TRUE(thread.isRunning());
    thread.sonlandir = 1;
    EXPECT_TRUE(thread.wait());
    EXPECT_TRUE(thread.isFinished());
}

// Stopped in the middle of its nap, it ends without the nap running out:
// closing the dialog does not hold the window up. The nap is a day here, so
// no time is measured: a stop that failed to wake the thread would leave the
// test waiting until ctest's timeout ends it.
TEST(TBeklemeThread, StopWakesItFromItsNap) {
    TBeklemeThread thread;
    thread.nap = std::chrono::hours(24);
    thread.start();
    QThread::msleep(100); // asleep by now, most likely (stopped before its first look, it never naps)
    thread.stop();
    EXPECT_TRUE(thread.wait());
    EXPECT_EQ(thread.sonlandir.load(), 1);
}

} // namespace
