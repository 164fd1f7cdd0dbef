// The log's memo (TLog::setMemo): a QPlainTextEdit that shows the lines as
// they are written. Apart from tlog.cpp so the log itself links no widget.
#include "shell/log/tlog.h"

#include <QMetaObject>
#include <QPlainTextEdit>
#include <QThread>

namespace {

// An empty memo holds no lines; otherwise one per block.
int memoLineCount(const QPlainTextEdit* memo) {
    return memo->document()->isEmpty() ? 0 : memo->document()->blockCount();
}

void writeToMemo(QObject* target, const QString& line, int maxLines, bool repaint) {
    auto* memo = static_cast<QPlainTextEdit*>(target);
    if (!memo->parentWidget()) return;
    auto add = [memo, line, maxLines, repaint] {
        if (memoLineCount(memo) >= maxLines) memo->clear();
        memo->appendPlainText(line);
        if (repaint) memo->repaint();
    };
    // Widgets live on their own thread; a line written elsewhere is handed over.
    if (QThread::currentThread() == memo->thread())
        add();
    else
        QMetaObject::invokeMethod(memo, add, Qt::QueuedConnection);
}

} // namespace

QPlainTextEdit* TLog::Memo() const {
    std::lock_guard<std::recursive_mutex> lock(FCS);
    return static_cast<QPlainTextEdit*>(FMemo.data());
}

void TLog::setMemo(QPlainTextEdit* memo) {
    std::lock_guard<std::recursive_mutex> lock(FCS);
    s_memoWriter = &writeToMemo;
    FMemo = memo;
}
