/*
 * Shows the TWaitForm list around a long step and gives the screen back afterwards. The
 * constructor disables the screen, remembering whether it was enabled, closes any earlier wait
 * form, and builds a new one with a title line and an empty following line. It also sets the wait
 * cursor. show() rewrites that following line and pumps events at most every 50 ms. The destructor
 * closes the form, restores the cursor and re-enables the screen only if it had been enabled. The
 * global WaitForm points at this object's form while it lives.
 */
#include "backoffice/progress_list.h"

#include "shell/waitform/waitform.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>

namespace backoffice {

ProgressList::ProgressList(QWidget* screen, const QString& title, Cancel cancel)
    : m_screen(screen), m_cancel(cancel == Cancel::Allowed) {
    if (m_screen) {
        m_wasEnabled = m_screen->isEnabled();
        m_screen->setEnabled(false);
    }
    // Only one wait form is up at a time: an earlier one still open is closed before the global
    // pointer is taken over.
    if (WaitForm) WaitForm->close(); // the lines of an earlier step
    m_form = new TWaitForm(screen ? screen->window() : nullptr);
    WaitForm = m_form;
    m_form->Label1->setText(title);
    m_form->ListBox1->addItem(title);
    m_line = new QListWidgetItem(m_form->ListBox1);
    if (m_cancel) {
        m_form->setWindowModality(Qt::ApplicationModal);
        m_form->allowCancel(true);
    }
    m_form->show();
    m_form->raise();
    if (m_cancel) m_form->activateWindow();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Paints the new window at once without delivering clicks or keys, so the disabled screen
    // takes no queued input meanwhile.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_sinceRepaint.start();
}

ProgressList::~ProgressList() {
    if (m_form) {
        m_form->allowCancel(false);
        m_form->close(); // releases the dialog and clears WaitForm
    }
    QApplication::restoreOverrideCursor();
    // A screen that was already disabled stays disabled; QPointer skips a screen destroyed during
    // the step.
    if (m_screen && m_wasEnabled) m_screen->setEnabled(true);
}

void ProgressList::show(const QString& text, bool now) {
    m_text = text;
    if (m_form && m_line) m_line->setText(text);
    if (now || m_sinceRepaint.elapsed() >= 50) {
        // With a cancel the user's click on it is taken (the modal window
        // keeps every other window's input away).
        QCoreApplication::processEvents(m_cancel ? QEventLoop::AllEvents
                                                 : QEventLoop::ExcludeUserInputEvents);
        m_sinceRepaint.restart();
    }
}

void ProgressList::setTotal(int total) {
    if (!m_form) return;
    // qMax keeps the range at least 0..1, so a total of 0 gives an empty bar instead of Qt's busy
    // indicator for a 0..0 range.
    m_form->ProgressBar1->setRange(0, qMax(total, 1));
    m_form->ProgressBar1->setValue(0);
    m_form->ProgressBar1->setTextVisible(true);
    m_form->ProgressBar1->show();
}

void ProgressList::setValue(int value) {
    // Values past the end are clamped: setTotal(900) followed by setValue(950) shows 900.
    if (m_form) m_form->ProgressBar1->setValue(qMin(value, m_form->ProgressBar1->maximum()));
}

bool ProgressList::cancelled() const {
    // Without Cancel::Allowed this is false whatever the form reports.
    return m_cancel && m_form && m_form->cancelRequested();
}

} // namespace backoffice
