// The quick-product panel of the retail till: eleven pages of 24 buttons,
// each bound to one product through the rows of HIZLI, for goods without a
// barcode. The till owns the panel widget (Panel3) and lends it here; the
// panel fills it with the page control PageControl1, the pages TabSheet1 ..
// TabSheet11 and the buttons b101 .. b1124 ("b" + page + two-digit number).
// The pages are brought to the front by a row of page buttons that wraps onto
// as many rows as the panel's width needs (the tab bar itself stays hidden).
//
//   QuickButtons q(till->Panel3, till->Edit8, link);
//   q.toggle();       SpeedButton1: show (till maximised) / hide, then load()
//   q.load();         Button5 "Hızlı Güncelle": captions and hints from HIZLI
//   q.menu_ayarla();  the layout: two columns, twelve rows
//   q.press(button);  a button: Edit8 := its hint (the product id), then add()
//   q.add();          Button6: adds the product of Edit8 to the open sale
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class QLineEdit;
class TForm12;
class QPushButton;
class QTabWidget;
class QWidget;

namespace ib {
class Query;
}

namespace sales {

struct QuickLink {
    QWidget* till = nullptr;               // the till's window (its width decides the layout)
    ib::Query* header = nullptr;           // ib1
    ib::Query* lines = nullptr;            // ib2
    std::function<bool()> saleAreaEnabled; // Panel7 enabled
    // Adds the product as a line through the merge option (without SFATANATUTAR).
    std::function<void(qint64 uid)> addProduct;
    std::function<void()> focusBarcode;         // empties and focuses the barcode box
    std::function<void()> reloadDeviceSettings; // re-reads INPOS (no reconnection)
    std::function<void()> beep;                 // the default beep
};

class QuickButtons : public QObject {
    Q_OBJECT
public:
    static constexpr int Pages = 11;
    static constexpr int ButtonsPerPage = 24;
    static constexpr int NarrowWidth = 912; // the till without the panel

    // panel: the till's Panel3; edit8: the till's hidden Edit8 (made here when null).
    QuickButtons(QWidget* panel, QLineEdit* edit8, QuickLink link, QObject* parent = nullptr);

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet(int page) const { return m_pages.value(page - 1); }
    QPushButton* button(int page, int number) const;
    // The button that brings page 1..11 to the front (the pages wrap onto rows of these).
    QPushButton* pageButton(int page) const;
    QLineEdit* Edit8 = nullptr;

    // Page titles: MENU/SAYFA1..11 of the settings file when it exists, else "Sayfa1".."Sayfa11".
    static QStringList readPageTitles();
    void setPageTitles(const QStringList& titles);
    QStringList pageTitles() const;

    void toggle();
    bool shown() const { return m_shown; }
    // The till's window went from oldState to newState (not by the toggle).
    void windowStateChanged(Qt::WindowStates oldState, Qt::WindowStates newState);
    void load();
    void menu_ayarla();
    void press(QPushButton* b);
    void add();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void rereadSettings();
    void showPanel();
    void placePanel();
    QWidget* frameOfTill() const;
    void watchFrame();

    QPointer<QWidget> m_panel;
    QuickLink m_link;
    QVector<QWidget*> m_pages;
    QVector<QPushButton*> m_buttons; // page-major, 24 per page
    QVector<QPushButton*> m_pageButtons;
    QPointer<QWidget> m_pageBar;
    bool m_shown = false;
    bool m_toggling = false;            // the toggle itself changes the window state
    QPointer<QWidget> m_frame;          // the till's QMdiSubWindow once watched
    int m_widthBeforeStateChange = -1;  // the till's width when its frame began to change state
};

// The till's quick panel, made on first use as a child of the till over its
// Panel3 and Edit8; buttons add through the till's own line entry.
QuickButtons* quickButtonsOf(TForm12* till);

} // namespace sales
