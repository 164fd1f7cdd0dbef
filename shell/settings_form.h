// Settings TForm26 ("Kavrun Ayarları", global Form26): this PC's printers,
// slip and label options, the second screen, the titles of the eleven
// quick-product pages and the two stored backup times, all in kvayarlar.ini.
// From here the server PC opens the firm panel TForm28 and the backup
// screen TForm41, both child windows of the frame like the other screens,
// closed with this screen.
//
// Page titles name the HIZLI rows of their page, so a title change must move
// those rows ("Hızlı Ekran Güncelle") before the settings can be saved. The
// rename moves each page's own rows by their keys, refuses titles that two
// pages would share and titles that rows of no page already carry, so two
// pages can never run into one; the new titles are written to the file at
// once, keeping file and rows in step even when the screen is then closed
// without "Kaydet".
#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace ib {
class Database;
class Transaction;
} // namespace ib

class TForm26 : public QWidget {
    Q_OBJECT
public:
    static constexpr int PageCount = 11;
    static constexpr int TitleLength = 15; // HIZLI.HGRAD

    explicit TForm26(QWidget* parent = nullptr);
    ~TForm26() override;

    // Printer lists
    QComboBox *ComboBox1 = nullptr, *ComboBox2 = nullptr, *ComboBox3 = nullptr, *ComboBox7 = nullptr,
              *ComboBox8 = nullptr, *ComboBox12 = nullptr, *ComboBox9 = nullptr, *ComboBox10 = nullptr;
    // Options
    QComboBox *ComboBox4 = nullptr, *ComboBox6 = nullptr, *ComboBox11 = nullptr, *ComboBox5 = nullptr;
    QLineEdit *Edit1 = nullptr, *Edit2 = nullptr, *Edit3 = nullptr, *Edit4 = nullptr, *Edit19 = nullptr;
    QLineEdit *MaskEdit1 = nullptr, *MaskEdit2 = nullptr;
    QList<QLineEdit*> pageEdits; // Edit8 ... Edit18
    QPushButton* Button1 = nullptr;        // "Kaydet"
    QPushButton* Button2 = nullptr;        // "Sistem Ayarları"
    QPushButton* Button3 = nullptr;        // "Yedek Al"
    QPushButton* HizliGuncelle = nullptr;  // "Hızlı Ekran Güncelle"

    // Whether the screen found its settings file when it opened.
    bool loaded() const { return m_loaded; }
    bool renamePending() const { return m_renamePending; }
    QStringList rememberedTitles() const { return m_titles; }

    // Fills every control from the settings file; false (after the message)
    // when the file is missing.
    bool loadSettings();
    // "Hızlı Ekran Güncelle": moves the HIZLI rows of every renamed page.
    bool renamePages();
    // "Kaydet": writes every key and closes; false when it was refused.
    bool save();
    void openFirmPanel();  // "Sistem Ayarları"
    void openBackup();     // "Yedek Al"

    // Why a set of titles can not be applied (empty when it can).
    static QString titleProblem(const QStringList& titles);

    // Ends the application when the settings file is missing (tests replace it).
    static std::function<void()> terminateApplication;

    // Moves the HIZLI rows of the renamed pages (titles by position, before
    // and after) and commits; returns the new title that rows of no page
    // already carry, when there is one, and then writes nothing. The back
    // office, which keeps the quick buttons, provides it.
    using PageRetitler = std::function<QString(ib::Database&, ib::Transaction&, const QStringList& before,
                                               const QStringList& after)>;
    static void setPageRetitler(PageRetitler retitler);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct Binding {
        QWidget* control;
        const char* section;
        const char* key;
    };
    QList<Binding> m_bindings;
    // The firm panel and the backup screen opened from here (closed with it).
    QPointer<QWidget> m_firmPanel, m_backup;
    QStringList m_titles;
    bool m_renamePending = false;
    bool m_loaded = false;

    QStringList currentTitles() const;
    void pageEditLeft(int page);
    QString controlText(QWidget* w) const;
    void showOwned(QWidget* w);
    static void bringToFront(QWidget* w);
    void setControlText(QWidget* w, const QString& text);
};

extern TForm26* Form26;
