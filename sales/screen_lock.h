// The screen lock TKasa_Kapali ("the till is closed"): a clock over the whole
// screen until the access code is typed. While it is open the main window
// has no menu, tool panel or status bar, every other window of the program
// is blocked (the lock is application-modal), every further monitor is
// covered, and the customer display shows "KASA KAPALI".
//
// The code is typed into a masked entry of any length and checked on Enter
// against the main form's access code; a wrong code empties the entry.
//
// registerTillExtras() provides the main window's entries for the lock
// (Image1), the price check (btnFiyatGor) and "2.Ekran Kapat".
#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QTimer;

class TKasa_Kapali : public QWidget {
    Q_OBJECT
public:
    explicit TKasa_Kapali(QWidget* parent = nullptr);
    ~TKasa_Kapali() override;

    QWidget* Panel1 = nullptr;
    QLabel* Label1 = nullptr;   // "KASA KAPALI"
    QLabel* Label2 = nullptr;   // the heading: FIS_BASLIGI
    QLabel* Label3 = nullptr;   // the clock
    QLineEdit* Edit1 = nullptr; // the access code
    QTimer* Timer1 = nullptr;

    // Takes the main window's menu, tool panel and status bar away (the opening).
    void kilitle();
    // Enter in Edit1: true when the code opened the lock.
    bool kodGirildi();
    void Timer1Timer();
    bool acik() const { return m_unlocked; }
    // The windows covering the other monitors while locked.
    QList<QWidget*> covers() const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void coverOtherScreens();
    void removeCovers();
    void restoreMainWindow();

    QList<QPointer<QWidget>> m_covers;
    bool m_unlocked = false;
    bool m_finished = false;
};

extern TKasa_Kapali* Kasa_Kapali;

namespace sales {
// Provides the screen lock, the price check and the close of the customer
// display ("2.Ekran Kapat") to the main window's entries.
void registerTillExtras();
} // namespace sales
