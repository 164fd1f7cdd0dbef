// The login form TForm1 (global Form1): tests that the database server
// answers, connects the data module, checks the user's name and password
// against KUL, records the user in the main form and writes the LOGIN row.
// Shown modally by the main form's start-up; nothing else of the program can
// be reached before a good login.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

class TForm1 : public QDialog {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    QLineEdit* Edit1 = nullptr;     // user name
    QLineEdit* Edit2 = nullptr;     // password
    QPushButton* Button1 = nullptr; // "Giriş"
    QPushButton* Button2 = nullptr; // "Ayarlar"
    QPushButton* Button3 = nullptr; // "Yardım"
    QPushButton* Button4 = nullptr; // "Çıkış"
    QLabel* Label3 = nullptr;       // error line
    QLabel* Label4 = nullptr;       // version
    QLabel* Image1 = nullptr;       // picture: remote help

    // "Giriş": true after a good login.
    bool Giris();
    // "Ayarlar": the connection settings, modal (tests replace how it is shown).
    void Ayarlar();
    static int (*execSettings)(QDialog&);

    void done(int r) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer* m_pictureClick = nullptr;
};

extern TForm1* Form1;
