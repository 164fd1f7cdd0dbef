// The main form TForm3 (global Form3): the maximised frame of every screen,
// and the run-time configuration every screen reads (the settings file's
// connection, printer, label and slip settings, the logged-in user, his
// rights row and the shop-wide passwords).
//
// The constructor only builds the widgets and wires them (the program's own
// start leaves the menus and the toolbar until the frame is first shown,
// after the login). The start-up is FormCreate(), made of named steps a test
// can also run one by one; the login is shown through the replaceable
// execLogin so tests drive the real login form without a modal loop.
#pragma once

#include "common/remote_support.h"
#include "shell/entry_table.h"
#include "shell/screens.h"

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QUrl>

#include <functional>
#include <future>

class QAction;
class QLineEdit;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QMenuBar;
class QPushButton;
class QStatusBar;
class QTimer;
class QToolButton;
class QWidget;
class TForm1;

namespace ib {
class Query;
}

namespace shell {
class SingleInstance;
struct ExchangeRates;
}

// The status bar with its ten numbered text panels. Each panel has its
// width (the first two and the last as wide as their text); on a frame too
// narrow for all of them the least useful panels go (the window's size, the
// version, the contact text, the address, the shop name, the update check,
// the last backup, in that order) and a text longer than its panel is
// shortened with "…" (the server's path in its middle). Panels never lie
// over one another; a panel's whole text is its tool tip, and panelText()
// gives it whole.
class TStatusBar : public QWidget {
    Q_OBJECT
public:
    explicit TStatusBar(QWidget* parent = nullptr);
    static constexpr int PanelCount = 10;
    QString panelText(int index) const;
    void setPanelText(int index, const QString& text, const QColor& color = QColor());
    QLabel* panel(int index) const { return m_panels.value(index); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void panelDoubleClicked(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The width a panel asks for: its own, or its text's for the panels
    // sized by their text.
    int wantedWidth(int index) const;
    void layoutPanels();
    void showText(int index);
    QList<QLabel*> m_panels;
    QStringList m_texts;
};

class TForm3 : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int VersionNumber = 202608;

    // When the menus and the toolbar (with their entries and the shell's
    // commands) are built: in the constructor, or when the frame is first
    // shown (showFrame(), which the good login calls, or afterLogin()), so
    // that the way to the login window does not build what it does not show.
    enum class Entries { Now, WithFrame };
    explicit TForm3(QWidget* parent = nullptr, Entries entries = Entries::Now);
    ~TForm3() override;

    // ---- configuration read by every screen
    QString giris;      // "" before, "H" during and after a failed login, "E" after a good one
    int surum_yili = 0; // FIRMABILGI.YIL
    int raporsifre = 0; // report password
    int silmesifre = 0; // delete password
    int ozelsifre = 0;  // access code of the special functions
    QString LOCAL_IP, SUNUCU_IP, PC_TIPI, UYGULAMA_ADRES, DB_ADRES, RAPOR_ADRES, UPDATE_ADRES, KULLANICI,
        DB_SIFRE;
    QString BESLI, UCLU, RAF1, RAF2, RAF3, RAF4, POS_YAZICI, RAPOR_YAZICI;
    QString FIS_DETAY_ONAY, BARKOD_FIYAT, BARKOD_TARIH, BARKOD_FIRMA_ADI, FIS_BASLIGI, INSTAGRAM_ADRES,
        RAF_BARKODU_BASLIGI, OSF, EKRAN2;

    // Addresses of the outside services (settings with defaults).
    QString updateServer() const;  // base address of the maker's download server
    QUrl exchangeRatesUrl() const; // the central bank's daily rates
    QString trainingVideosUrl() const;

    // ---- shared components
    ib::Query* ibk = nullptr;      // the logged-in user's KUL row (rights)
    ib::Query* IBQuery1 = nullptr; // the FIRMABILGI row
    TStatusBar* StatusBar1 = nullptr;
    QMenuBar* MainMenu1 = nullptr;
    QWidget* Panel1 = nullptr;           // toolbar
    QLineEdit* Edit1 = nullptr;          // price check
    QLabel* Label5 = nullptr;            // product name of the price check
    QLabel* Label11 = nullptr;           // price of the price check
    QLabel* Label8 = nullptr;            // US dollar rate, "0" until loaded
    QLabel* Label9 = nullptr;            // euro rate, "0" until loaded
    QToolButton* SpeedButton1 = nullptr; // loads the rates
    QTimer* Timer1 = nullptr;
    QMdiArea* mdiArea() const { return m_mdi; }
    // Shows a created screen as a child window of the frame, at the size
    // that shows its content (shell/window_fit.h); a valid `size` is kept
    // instead, within the work area. The child window is released with the screen.
    QMdiSubWindow* showChild(QWidget* screen, QSize size = {});

    // ---- the start-up, in order
    // Runs every step; false when the program must end.
    bool FormCreate();
    // Step 3: false (after creating the file and the message) when the settings file was missing.
    bool ensureSettingsFile();
    // Reloads the configuration fields from the settings file.
    void ayar_oku();
    // Step 5: false when this instance is to end because the user chose to end the running one.
    bool checkSingleInstance();
    // Steps 6 to 8.
    void prepareConnection();
    // Step 9: shows the login; true after a good login.
    bool runLogin();
    // Waits until step 7 has ended the auxiliary programs (the login waits
    // for it before it connects).
    void waitForAuxiliariesEnded();
    // Steps 11 to 17, after a good login.
    void afterLogin();
    void writeVersionFile();
    void loadFirmInfo();
    void openRights(); // ibk on the logged-in user's row
    void startStartThread();

    // The login dialog is shown through this (tests drive the form instead).
    static std::function<int(TForm1&)> execLogin;
    // Provides the screens and commands of the entries (shell::provideScreen)
    // right before the menus and the toolbar are first built, once: the
    // program's start sets it, so that the way to the login window does not
    // register what only the frame can open.
    static std::function<void()> provideEntries;

    // ---- the shell's own routines other screens use
    void mesajgoster(const QString& baslik, const QString& aciklama);
    int KillTask(const QString& exeFileName);
    bool InputValor(const QString& aCaption, const QString& APrompt, QString& aValor);
    QString UpperCaseTr(const QString& text) const;
    bool CheckServer();
    void LoadFileFromURL(const QString& fileName, const QString& url);

    bool isServerPc() const;  // the database name begins with "localhost"
    QString userName() const; // status panel 1

    // ---- entries of the menus and the toolbar (shell/entry_table.h)
    QAction* entryAction(const QString& entry) const { return m_actions.value(entry); }
    QStringList entryNames() const { return m_actions.keys(); }
    // Runs an entry as its menu item or button would (the gate, then the
    // opener); false when the gate refused (a screen already open stays as it
    // is, so a caller that goes on with it must look at this).
    bool openEntry(const QString& entry);
    // Runs the entry that opens screen class T (its row's key), as openEntry.
    template <class T> bool openEntryOf() { return openEntryOf(shell::screenKey<T>()); }
    bool openEntryOf(const QString& key);
    // For a guarded screen reached from another screen than its entry: re-reads
    // the user's rights row and tests the columns in order; the first one that
    // is not "E" shows the refusal balloon and gives false.
    bool userHasRights(const QStringList& columns);

    // ---- the rates and the update check
    // The US dollar and euro rates as numbers, 0 until loaded; Label8 and
    // Label9 show them. Prices are converted with these, never with the
    // labels' text.
    double dollarRate = 0;
    double euroRate = 0;
    // Sets both rates and their labels: as the central bank's answer gives
    // them, or from numbers (shown as general number text).
    void setExchangeRates(const shell::ExchangeRates& rates);
    void setExchangeRates(double dollar, double euro);
    // Starts loading the rates (the toolbar button); done(true) when both were read.
    void loadExchangeRates(std::function<void(bool)> done = {});
    // Loads and waits while events run (for the branch transfer).
    bool loadExchangeRatesAndWait();
    void startUpdateCheck();
    void SurumKontrol(); // "Sürüm Kontrol": fetch and start the updater

    // ---- the shell's own commands of the menus
    void openMobileServer();    // "Mobil Sunucu Aç"
    void openPrintingApp();     // "Yazdırma Uygulamasını Aç"
    void openRegionSettings();  // "Bölge ve Dil"
    void openPrinterSettings(); // "Yazıcılar (Denetim Masası)"
    void openTrainingVideos();  // "Eğitim Videoları"
    void runDestek();           // "Destek"
    void runZeltor();           // "ZELTOR"
    void k1Click();             // "&Çıkış": stops the timer and closes the frame
    void showUpdateResult(int serverVersion, bool failed);

    // Remote support ("Destek", "ZELTOR", the login's "Yardım" and picture).
    void runRemoteSupport(RemoteSupportEntry entry);

    // Internet reachability as the system knows it (tests replace it).
    static std::function<bool()> internetAvailable;

    // Ends this program cleanly and asks another running copy to close.
    void endAllInstances();
    void endThisProgram();
    shell::SingleInstance* singleInstance() const { return m_instance; }

    // Price check of the toolbar box.
    void priceCheck(const QString& barcode);
    bool priceShown() const { return m_priceShown; }
    void Timer1Timer();

    // Shows the frame maximised.
    void showFrame();

    // Toolbar visibility (the screens that hide it, the frame's click).
    void setToolbarVisible(bool on);
    // Hides the toolbar while the screen (or window) is open: when the last
    // of the screens that hid it closes, the toolbar comes back. The entries
    // that hide it register their screen here; so does the screen lock.
    void keepToolbarHiddenWhileOpen(QWidget* screen);
    int toolbarHiddenBy() const { return int(m_toolbarHiders.size()); }

signals:
    void exchangeRatesLoaded(bool ok);
    void updateCheckFinished();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Context;

    void buildWindow();
    void buildEntries(); // the menus and the toolbar, once
    void buildMenus();
    void buildToolbar();
    void buildStatusBar();
    QAction* addEntry(QMenu* menu, const shell::EntryRow& row);
    void refreshEntries(const QString& key);
    bool rightGranted(const QString& column);
    bool rightsGranted(const QStringList& columns); // refuses at the first one missing
    void refuse();
    void reopenRights();
    void runStartStep(int step);
    void ensureAuxiliaryRunning(const QString& exe, bool hidden);
    void startAuxiliary(const QString& exe, const QString& missingText);
    void openControlPanel(const QStringList& candidates);
    void FormClose();
    bool downloadVerified(const QString& url, const QString& targetFile);

    QMdiArea* m_mdi = nullptr;
    QHash<QString, QAction*> m_actions;
    QSet<QObject*> m_toolbarHiders; // open screens that keep the toolbar hidden
    QPointer<QThread> m_updateThread;
    std::future<void> m_endingAuxiliaries; // step 7, while the login window is built
    shell::SingleInstance* m_instance = nullptr;
    bool m_priceShown = false;
    QDateTime m_priceShownAt;
    bool m_closing = false;
    bool m_closed = false;
    bool m_ratesBusy = false;
    bool m_entriesBuilt = false;
};

extern TForm3* Form3;
