// The progress dialog of long main-thread steps: a list of lines that the
// caller adds one by one, letting the window repaint between its steps.
//
//   WaitForm = new TWaitForm(this);
//   WaitForm->show(); WaitForm->raise();
//   QApplication::setOverrideCursor(Qt::WaitCursor);
//   WaitForm->ListBox1->addItem("..."); QCoreApplication::processEvents();
//   ...
//   WaitForm->close();                  // releases the dialog, WaitForm becomes empty
//   QApplication::restoreOverrideCursor();
//
// While the dialog exists, the companion thread TBeklemeThread idles beside it;
// destroying the dialog wakes that thread, which ends at once, and waits for it.
#pragma once

#include <QElapsedTimer>
#include <QThread>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTimer;

class TBeklemeThread : public QThread {
    Q_OBJECT
public:
    explicit TBeklemeThread(QObject* parent = nullptr);
    ~TBeklemeThread() override;

    // Stop flag: 0 keeps idling, any other value ends the thread at its next look (once a nap).
    std::atomic<qint32> sonlandir{0};
    // The nap between two looks at the flag; set before start() (a test
    // makes it long, to see stop() end the thread without its nap running out).
    std::chrono::milliseconds nap{std::chrono::seconds(1)};
    // Sets the flag and wakes the thread from its nap: it ends at once.
    void stop();

protected:
    void run() override;

private:
    std::mutex napMutex_;
    std::condition_variable nap_;
};

class TWaitForm : public QWidget {
    Q_OBJECT
public:
    explicit TWaitForm(QWidget* owner = nullptr);
    ~TWaitForm() override;

    QLabel* Label1 = nullptr;
    QListWidget* ListBox1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr; // moves while a long step runs (setBusy)

    // A step that gives no lines of its own runs: the bar moves and Label1
    // counts the seconds until setBusy(false). The seconds are the step's:
    // since `since` (a QElapsedTimer's clock: when the step began), or,
    // when it is not valid, since this window opened (a window opened for a
    // step counts the whole step, however many long selects it runs one
    // after the other); each is shown as its second passes.
    void setBusy(bool busy, const QElapsedTimer& since = QElapsedTimer());
    bool busy() const;

    // A step that can stop between its rows: "İptal" (CancelButton) is shown
    // and has the focus; it, Escape and the window's close ask the step to
    // stop (cancelRequested()); the step closes the window itself. false
    // takes it back (the window then closes when asked).
    void allowCancel(bool allow);
    bool cancelRequested() const { return cancelRequested_; }
    QPushButton* CancelButton = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormCreate();
    void FormClose();
    void FormDestroy();

    void showSeconds();

    TBeklemeThread* thread_ = nullptr; // this dialog's companion
    QTimer* seconds_ = nullptr;
    QElapsedTimer opened_; // the step this window is for began
    QElapsedTimer busySince_;
    QString idleText_;
    bool cancelAllowed_ = false;
    bool cancelRequested_ = false;
};

// The one dialog while it exists, and its running companion thread.
extern TWaitForm* WaitForm;
extern TBeklemeThread* BeklemeThread;
