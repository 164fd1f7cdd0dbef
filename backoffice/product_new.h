// The barcode dialog TForm37 of "Ekle (F2)" (global Form37): the user scans
// or types a barcode of 5 to 13 digits, or asks for a new system barcode.
// Its answer lands in the card's brkd: "" for cancel, "0" for a new system
// barcode, otherwise the code.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class TForm8;

class TForm37 : public QDialog {
    Q_OBJECT
public:
    explicit TForm37(TForm8* card);
    ~TForm37() override;

    QLabel* Label1 = nullptr;         // "Barkod Okutun:"
    QLineEdit* Edit1 = nullptr;       // at most 13 characters
    QLabel* Label2 = nullptr;         // status line
    QPushButton* cxButton2 = nullptr; // "Tamam"
    QPushButton* cxButton1 = nullptr; // "Yeni Sistem Barkodu Oluştur"
    QPushButton* cxButton3 = nullptr; // "Çıkış"

    void Tamam();
    void yeniSistemBarkodu();
    void Cikis();

    // Runs the dialog modally over the card and returns the card's brkd.
    static QString ask(TForm8& card);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    TForm8* m_card;
};

extern TForm37* Form37;
