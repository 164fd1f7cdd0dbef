#include "backoffice/progress_list.h"

#include "shell/waitform/waitform.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>

namespace backoffice {

ProgressList::ProgressList(QWidget* screen, const QString& title) : m_screen(screen) {
    if (m_screen) {
        m_wasEnabled = m_screen->isEnabled();
        m_screen->setEnabled(false);
    }
    if (WaitForm) WaitForm->close(); // the lines of an earlier step
    m_form = new TWaitForm(screen ? screen->window() : nullptr);
    WaitForm = m_form;
    m_form->Label1->setText(title);
    m_form->ListBox1->addItem(title);
    m_line = new QListWidgetItem(m_form->ListBox1);
    m_form->show();
    m_form->raise();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_sinceRepaint.start();
}

ProgressList::~ProgressList() {
    if (m_form) m_form->close(); // releases the dialog and clears WaitForm
    QApplication::restoreOverrideCursor();
    if (m_screen && m_wasEnabled) m_screen->setEnabled(true);
}

void ProgressList::show(const QString& text, bool now) {
    m_text = text;
    if (m_form && m_line) m_line->setText(text);
    if (now || m_sinceRepaint.elapsed() >= 50) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        m_sinceRepaint.restart();
    }
}

} // namespace backoffice
