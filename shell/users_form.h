// Users and rights TForm4 ("Kullanıcı ve Yetkilendirme", global Form4): the
// list of KUL with its names, a password field and the one-character right
// columns, and the buttons Ekle / Değiştir / Kaydet / Sil.
//
// Passwords are never shown: the password field starts empty on every row
// and, when something is typed into it, the row's KULSIFRE becomes the salted
// hash the login verifies. User names are stored in Turkish capitals, as the
// login sends them. The user "ADMIN" can be neither deleted nor renamed.
#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace ib {
class Query;
}
namespace data {
class DataGrid;
class DBEdit;
}

class TForm4 : public QWidget {
    Q_OBJECT
public:
    explicit TForm4(QWidget* parent = nullptr);
    ~TForm4() override;

    ib::Query* ib1 = nullptr;
    data::DataGrid* DBGrid1 = nullptr;
    data::DBEdit* DBEdit1 = nullptr; // KULAD
    QLineEdit* DBEdit2 = nullptr;    // new password (never the stored one)
    data::DBEdit* DBEdit3 = nullptr; // KULADI
    data::DBEdit* DBEdit4 = nullptr; // KULSOYADI
    // The right edits in the order of the screen (and of the focus).
    QList<data::DBEdit*> rightEdits;
    QPushButton* Button1 = nullptr; // "Ekle"
    QPushButton* Button2 = nullptr; // "Değiştir"
    QPushButton* Button3 = nullptr; // "Kaydet"
    QPushButton* Button4 = nullptr; // "Sil"

    // The right columns that have an edit, in screen order.
    static const QStringList& rightColumns();

    // Gives keyless rows their KULID and (re)opens the list.
    void openList();
    void Ekle();
    void Degistir();
    // Saves the row being inserted or edited; false when nothing was saved.
    bool Kaydet();
    // Deletes the current row after the confirmation; false when nothing was deleted.
    bool Sil();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildRights(QGroupBox* box);
    void rowChanged();
};

extern TForm4* Form4;
