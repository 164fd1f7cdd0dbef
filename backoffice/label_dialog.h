// The label print dialog TForm34 ("Yazdır", global Form34): the number of
// labels (1 to 500), the printer (the installed printers, preset to the
// label type's printer setting) and whether the price and the date print.
// Enter in the number field moves to "Yazdır"; Esc cancels.
//
//   std::optional<LabelChoice> c = TForm34::ask(card, "r1", true, true, false);
//   if (c) ... c->kopya labels on c->yazici ...
#pragma once

#include <QDialog>
#include <QString>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

struct LabelChoice {
    int kopya = 0;
    QString yazici; // "" when no printer was chosen: the system's default prints
    bool fiyatgoster = false;
    bool tarihgoster = false;
};

class TForm34 : public QDialog {
    Q_OBJECT
public:
    explicit TForm34(QWidget* owner = nullptr);
    ~TForm34() override;

    // Runs the dialog over the owner for that label type; nullopt on cancel.
    static std::optional<LabelChoice> ask(QWidget* owner, const QString& bartipi, bool priceTicked,
                                          bool dateShown, bool dateTicked);

    QString bartipi;            // the label-type tag: "5", "3", "r1".."r4"
    QLabel* Label1 = nullptr;   // "Kopya Sayısı:"
    QLineEdit* Edit1 = nullptr; // the number of labels
    QLabel* Label2 = nullptr;   // "Seçilen Yazıcı:"
    QComboBox* ComboBox1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;   // "Fiyatı Göster"
    QCheckBox* CheckBox2 = nullptr;   // "Tarihi Göster"
    QPushButton* cxButton1 = nullptr; // "Yazdır"
    QPushButton* cxButton2 = nullptr; // "İptal"

    // "Yazdır": true when the choice is complete and the dialog closes.
    bool Yazdir();
    const LabelChoice& choice() const { return m_choice; }
    // The printers and the preselection of the label type (on show).
    void fillPrinters();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    LabelChoice m_choice;
};

extern TForm34* Form34;
