/*
 * Builds the about window: a fixed text of the terms of use and the privacy statement, shown in a
 * plain-text box that is read-only and disabled but painted in its enabled colours. The global
 * Form31 is handed to singleScreen in admin_screens.cpp. The destructor clears it only while it
 * still points at this window.
 */
#include "shell/about_form.h"

#include "shell/key_rules.h"

#include <QPalette>
#include <QPlainTextEdit>
#include <QVBoxLayout>

// Null while no about box exists. This file only ever resets it, in the destructor.
TForm31* Form31 = nullptr;

// Static, so the text can be had without building a window.
QString TForm31::aboutText() {
    return QStringLiteral(
        "KAVRUN MAĞAZA VE MARKET PROGRAMI\n"
        "\n"
        "KULLANIM KOŞULLARI\n"
        "1- Bütün Kullanım Hakları kullanıcıya aittir.\n"
        "2- Bütün Data güvenliği kullanana aittir.\n"
        "3- Verilerin düzenli yedeklenmesi, yedeklerin saklanması ve bilgisayarların korunması "
        "kullanıcının sorumluluğundadır.\n"
        "4- Program olduğu gibi sunulur; kullanımdan doğabilecek veri kaybı, yanlış kayıt veya iş "
        "kaybından Kavrun geliştiricileri sorumlu tutulamaz.\n"
        "\n"
        "KULLANIM İLE İLGİLİ TÜM SORUMLULUK KULLANANA AİTTİR.\n"
        "\n"
        "GİZLİLİK POLİTİKASI (31.01.2021)\n"
        "Kavrun uygulaması kişisel verilerinize erişmez, kişisel veri talep etmez ve kişisel verileri "
        "kullanmaz. Uygulama yalnızca işletmenin kendi bilgisayarlarındaki kendi verilerine "
        "ulaşmasına yardımcı olur; veriler işletmenin kendi veritabanında kalır.\n"
        "Kavrun'un destek ve güncelleme hizmetleri aracılığıyla paylaşılan kişisel veriler, 6698 "
        "sayılı Kişisel Verilerin Korunması Kanunu kapsamında korunur ve üçüncü kişilerle "
        "paylaşılmaz.\n");
}

TForm31::TForm31(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Form31"));
    setWindowTitle(QStringLiteral("Hakkında"));
    // Read and left: Escape closes it, as its title bar's button does.
    shell::closeOnEscape(this);
    auto* column = new QVBoxLayout(this);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setPlainText(aboutText());
    Memo1->setReadOnly(true);
    // A disabled box would grey its text; the palette copy below undoes that look.
    Memo1->setEnabled(false);
    // Disabled, so nothing in it can be selected or changed, but printed in
    // the colours of readable text.
    QPalette pal = Memo1->palette();
    // For each of the three roles, the Disabled group takes the Active group's colour, so the Text
    // colour of a disabled box equals that of an enabled one. Other roles keep their disabled
    // defaults.
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::Base, QPalette::WindowText})
        pal.setColor(QPalette::Disabled, role, pal.color(QPalette::Active, role));
    Memo1->setPalette(pal);
    column->addWidget(Memo1);
    resize(560, 420);
}

TForm31::~TForm31() {
    // Compared first, so a window that is not the one in Form31 leaves the pointer alone.
    if (Form31 == this) Form31 = nullptr;
}
