// The progress list TWaitForm around a long step of a back-office screen:
// the screen is disabled while the step runs, the list shows a title line
// and one line that follows the step ("Güncelleniyor: 120 / 900"), and the
// window repaints between rows without taking the user's clicks and keys.
//
//   backoffice::ProgressList progress(this, QStringLiteral("Satış fiyatları güncelleniyor"));
//   for (...) { ...; progress.show(QStringLiteral("%1 / %2").arg(done).arg(total)); }
//   // the list closes and the screen is enabled again when progress goes
#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

class QListWidgetItem;
class QWidget;
class TWaitForm;

namespace backoffice {

class ProgressList {
public:
    enum class Cancel { No, Allowed };
    // Cancel::Allowed: the window has "İptal" (and Escape) and takes the
    // user's click on it while the step runs; the window is modal meanwhile,
    // so no other window takes a click or key. The step asks cancelled()
    // between its rows.
    ProgressList(QWidget* screen, const QString& title, Cancel cancel = Cancel::No);
    ~ProgressList();
    ProgressList(const ProgressList&) = delete;
    ProgressList& operator=(const ProgressList&) = delete;

    // The following line's text; the window repaints at most every 50 ms
    // (always when `now`).
    void show(const QString& text, bool now = false);
    QString text() const { return m_text; }
    // The bar's end (a bar that fills from 0 to total) and its place.
    void setTotal(int total);
    void setValue(int value);
    bool cancelled() const;

private:
    QPointer<QWidget> m_screen;
    bool m_wasEnabled = true;
    QPointer<TWaitForm> m_form;
    QListWidgetItem* m_line = nullptr;
    QString m_text;
    QElapsedTimer m_sinceRepaint;
    bool m_cancel = false;
};

} // namespace backoffice
