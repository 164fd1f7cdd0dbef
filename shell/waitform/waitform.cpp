#include "shell/waitform/waitform.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>

TWaitForm* WaitForm = nullptr;
TBeklemeThread* BeklemeThread = nullptr;

// ---------------------------------------------------------------- TBeklemeThread

TBeklemeThread::TBeklemeThread(QObject* parent) : QThread(parent) {
    setObjectName(QStringLiteral("BeklemeThread")); // the thread's name as debuggers show it
}

TBeklemeThread::~TBeklemeThread() = default;

void TBeklemeThread::run() {
    std::unique_lock<std::mutex> lock(napMutex_);
    while (sonlandir.load() == 0)
        nap_.wait_for(lock, nap);
}

void TBeklemeThread::stop() {
    {
        // Under the lock: the flag cannot be set between the thread's look
        // at it and the start of its nap, where the wake-up would be lost.
        std::lock_guard<std::mutex> lock(napMutex_);
        sonlandir = 1;
    }
    nap_.notify_all();
}

// ---------------------------------------------------------------- TWaitForm

// A window of its own above the owner, non-modal; without buttons and without
// an Escape key that could hide it behind the caller's back.
TWaitForm::TWaitForm(QWidget* owner) : QWidget(owner, Qt::Dialog) {
    opened_.start();
    setObjectName(QStringLiteral("WaitForm"));
    setWindowTitle(QStringLiteral("Lütfen Bekleyiniz"));
    resize(420, 260);

    Label1 = new QLabel(QStringLiteral("İşlem yapılıyor, lütfen bekleyiniz..."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setSelectionMode(QAbstractItemView::NoSelection);
    ListBox1->setFocusPolicy(Qt::NoFocus);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 0); // no end known: the bar runs to and fro
    ProgressBar1->setTextVisible(false);
    ProgressBar1->hide();
    CancelButton = new QPushButton(QStringLiteral("İptal"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->hide();
    connect(CancelButton, &QPushButton::clicked, this, [this] { cancelRequested_ = true; });
    seconds_ = new QTimer(this);
    seconds_->setSingleShot(true);
    seconds_->setTimerType(Qt::PreciseTimer);
    connect(seconds_, &QTimer::timeout, this, &TWaitForm::showSeconds);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(ListBox1);
    layout->addWidget(ProgressBar1);
    layout->addWidget(CancelButton, 0, Qt::AlignRight);

    FormCreate();
}

TWaitForm::~TWaitForm() {
    FormDestroy();
}

void TWaitForm::FormCreate() {
    auto* thread = new TBeklemeThread;
    thread_ = thread;
    BeklemeThread = thread;
    thread->sonlandir = 0;
    // Runs on the main thread when the companion thread has ended.
    connect(thread, &QThread::finished, this, [thread] {
        if (BeklemeThread == thread) BeklemeThread = nullptr;
    });
    thread->start();
}

void TWaitForm::setBusy(bool busy, const QElapsedTimer& since) {
    if (busy == busySince_.isValid()) return;
    if (busy) {
        idleText_ = Label1->text();
        busySince_ = since.isValid() ? since : opened_;
        ProgressBar1->show();
        showSeconds();
    } else {
        seconds_->stop();
        busySince_.invalidate();
        ProgressBar1->hide();
        Label1->setText(idleText_);
    }
}

bool TWaitForm::busy() const {
    return busySince_.isValid();
}

void TWaitForm::showSeconds() {
    if (!busySince_.isValid()) return;
    // The whole seconds passed, and the next look when the next one has
    // passed (a timer of a fixed second would drift from the clock and
    // start from the window, not from the step).
    const qint64 ms = busySince_.elapsed();
    Label1->setText(QStringLiteral("%1 (%2 sn)").arg(idleText_).arg(ms / 1000));
    seconds_->start(int(1000 - ms % 1000));
}

void TWaitForm::allowCancel(bool allow) {
    cancelAllowed_ = allow;
    CancelButton->setVisible(allow);
    if (allow) {
        cancelRequested_ = false;
        CancelButton->setFocusPolicy(Qt::StrongFocus);
        CancelButton->setDefault(true);
        CancelButton->setFocus();
    }
}

void TWaitForm::keyPressEvent(QKeyEvent* event) {
    if (cancelAllowed_ && event->key() == Qt::Key_Escape) {
        cancelRequested_ = true;
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TWaitForm::closeEvent(QCloseEvent* event) {
    if (cancelAllowed_) { // the step stops at its next row and closes the window itself
        cancelRequested_ = true;
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
    if (event->isAccepted()) FormClose();
}

void TWaitForm::FormClose() {
    // The release takes effect once the close handling has finished.
    deleteLater();
    if (WaitForm == this) WaitForm = nullptr;
}

void TWaitForm::FormDestroy() {
    // Also reached when the owner destroys the dialog without closing it:
    // the global must not keep pointing at a destroyed window.
    if (WaitForm == this) WaitForm = nullptr;
    TBeklemeThread* thread = thread_;
    thread_ = nullptr;
    if (!thread) return;
    // Woken, not left to finish its nap: the window that closed this dialog
    // would stand still until then (up to a second after every long step).
    thread->stop();
    thread->wait();
    if (BeklemeThread == thread) BeklemeThread = nullptr;
    delete thread;
}
