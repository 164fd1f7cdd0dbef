// Device connection settings TInPosU ("POS Bağlantı Ayarları"): this PC's
// link to the fiscal device, section INPOS of kvayarlar.ini in the current
// directory:
//
//   SERI_NO  Edit4       the device's serial number (the component takes 12 characters)
//   PC_IP    Edit5       its IP address
//   PORTU    Edit6       its TCP port
//   DURUM    ComboBox12  "OPEN" switches the link on, anything else leaves it off
//
// Saving writes the four texts as typed (the till checks them when it
// connects), creating the settings file when there is none, closes the
// retail till when it is open so it connects anew with the new values, and
// closes the screen. One instance at a time in InPosU; it frees itself when
// closed.
//
// The retail till lives in the sales library, which this library does not
// know: the program hands in how to close it (fiscal/inpos_settings_entry.h).
#pragma once

#include "common/inifile.h"

#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TInPosU : public QWidget {
    Q_OBJECT
public:
    explicit TInPosU(QWidget* parent = nullptr);
    ~TInPosU() override;

    QGroupBox* GroupBox1 = nullptr;
    QLabel* Label7 = nullptr;        // "Seri No"
    QLabel* Label8 = nullptr;        // "IP Adresi"
    QLabel* Label9 = nullptr;        // "Port"
    QLabel* Label10 = nullptr;       // "Durum"
    QLineEdit* Edit4 = nullptr;      // SERI_NO
    QLineEdit* Edit5 = nullptr;      // PC_IP
    QLineEdit* Edit6 = nullptr;      // PORTU
    QComboBox* ComboBox12 = nullptr; // DURUM
    QPushButton* Button1 = nullptr;  // "Kaydet"
    QPushButton* Button2 = nullptr;  // "İptal"

    // Shows the settings file's four values (empty without a file).
    void FormCreate();
    // Save. False (and the screen stays open) when the file could not be written.
    bool Button1Click();
    // Cancel: closes without writing.
    void Button2Click();

    // Closes the retail till when it is open; empty: nothing to close.
    static std::function<void()> closeTill;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::optional<IniFile> FIni; // the settings file, while the screen has it open
};

extern TInPosU* InPosU;
