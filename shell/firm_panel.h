// Firm panel TForm28 ("Ana Yönetim Paneli", global Form28): the single
// FIRMABILGI row of shop-wide settings, with the report and delete passwords
// and the access code. Read only until the access code is given ("Düzenle");
// "Kaydet " stores the row and hands the three passwords to the main form, so
// they apply at once. Only the server PC loads the row.
//
// The passwords are integers compared as decimal text; the fields accept only
// what survives that round trip (digits, no leading zero), so a password can
// never be stored in a form that no prompt would match.
#pragma once

#include <QList>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace ib {
class Query;
}
namespace data {
class DBEdit;
class DBComboBox;
}

class TForm28 : public QWidget {
    Q_OBJECT
public:
    explicit TForm28(QWidget* parent = nullptr);
    ~TForm28() override;

    ib::Query* ib1 = nullptr;
    data::DBEdit *DBEdit1 = nullptr; // FIRMAADI
    data::DBEdit *DBEdit2 = nullptr; // FIRMAYETKILI
    data::DBEdit *DBEdit3 = nullptr; // FIRMATEL
    data::DBEdit *DBEdit4 = nullptr; // FIRMAADRES
    data::DBEdit *DBEdit5 = nullptr; // FIRMAIL
    data::DBEdit *DBEdit6 = nullptr; // FIRMAILCE
    data::DBEdit *DBEdit7 = nullptr; // FIRMAYETTEL
    data::DBComboBox *DBComboBox1 = nullptr; // ISLETMETURU
    data::DBComboBox *DBComboBox2 = nullptr; // BOLGE
    data::DBEdit *DBEdit8 = nullptr;  // RAPORSIFRE
    data::DBEdit *DBEdit9 = nullptr;  // SILSIFRE
    data::DBEdit *DBEdit10 = nullptr; // OZELSIFRE
    QPushButton* Button1 = nullptr; // "Düzenle"
    QPushButton* Button2 = nullptr; // "Kaydet "

    bool editing() const;
    // "Düzenle": asks the access code; true when the row is now in edit mode.
    bool Duzenle();
    // "Kaydet ": stores the row; false when nothing was saved.
    bool Kaydet();

private:
    void setEditable(bool on);
    void openRow();
    QList<QWidget*> m_controls;
};

extern TForm28* Form28;
