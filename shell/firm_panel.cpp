/*
 * Builds the settings panel for the firm row and guards its editing with the access code. One
 * query, ib1, feeds every control: the constructor binds each field to it, records the controls
 * and starts them locked. It opens the row only when the database name starts with "local", and
 * again after a reconnect. Duzenle must come first: it checks the code, puts ib1 into edit and
 * unlocks the controls. Kaydet then stores the row through saveFirmRow, copies the three passwords
 * onto Form3 and locks the panel again; it refuses when ib1 is not editing.
 */
#include "shell/firm_panel.h"

#include "common/capitals.h"
#include "common/prompts.h"
#include "common/step_runner.h"
#include "platform/data/db_edits.h"
#include "platform/ib/ib.h"
#include "platform/ui/dialogs.h"
#include "shell/key_rules.h"
#include "shell/main_queries.h"
#include "shell/main_session.h"
#include "shell/main_steps.h"
#include "shell/mainform.h"
#include "shell/shop_data.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

TForm28* Form28 = nullptr;

namespace {

// In this Qt mask, \0 is a literal 0, 9 an optional digit and 0 a required one, and _ fills the
// blanks.
const QString kPhoneMask = QStringLiteral("\\0(999)000-0000;_");

// True only when the first five characters are "local"; a shorter name is returned whole by left
// and never matches.
bool onServer() { return shell::currentSession().db->databaseName().left(5) == QLatin1String("local"); }

} // namespace

TForm28::TForm28(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Form28"));
    setWindowTitle(QStringLiteral("Ana Yönetim Paneli"));
    // A panel of settings: Escape closes it, as its title bar's button does.
    shell::closeOnEscape(this);

    const kv::Session s = shell::currentSession();
    ib1 = new ib::Query(s.db, s.tr, this);
    ib1->setObjectName(QStringLiteral("ib1"));
    shell::prepareFirmRow(*ib1);
    ib1->setGeneratorField(QStringLiteral("FIRMAID"), QStringLiteral("GEN_FIRMABILGI_ID"));

    auto* column = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    column->addLayout(form);

    // Every edit goes into m_controls, which setEditable walks, so a field added without this
    // lambda would not follow the panel's lock state.
    auto edit = [this, form](const char* name, const char* field, const QString& caption) {
        auto* e = new data::DBEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->bind(ib1, QString::fromLatin1(field));
        form->addRow(caption, e);
        m_controls << e;
        return e;
    };
    DBEdit1 = edit("DBEdit1", "FIRMAADI", QStringLiteral("Firma Adı:"));
    // Name, contact and address hold up to 50 capitals: shown whole.
    const int wide = fontMetrics().horizontalAdvance(QString(50, QLatin1Char('N'))) + 16;
    DBEdit1->setMinimumWidth(wide);
    DBEdit2 = edit("DBEdit2", "FIRMAYETKILI", QStringLiteral("Yetkili:"));
    DBEdit3 = edit("DBEdit3", "FIRMATEL", QStringLiteral("Telefon:"));
    // A Turkish number: 0, the area code and seven digits.
    DBEdit3->setInputMask(kPhoneMask);
    DBEdit3->setSaveDigitsOnly(true);
    DBEdit4 = edit("DBEdit4", "FIRMAADRES", QStringLiteral("Adres:"));
    DBEdit4->setMinimumWidth(wide);
    DBEdit5 = edit("DBEdit5", "FIRMAIL", QStringLiteral("Firma İli:"));
    DBEdit6 = edit("DBEdit6", "FIRMAILCE", QStringLiteral("Firma İlçesi:"));
    DBEdit7 = edit("DBEdit7", "FIRMAYETTEL", QStringLiteral("Yetkili Cep Tel:"));
    DBEdit7->setInputMask(kPhoneMask);
    DBEdit7->setSaveDigitsOnly(true);

    auto list = [this, form](const char* name, const char* field, const QString& caption, const QStringList& items) {
        auto* c = new data::DBComboBox(this);
        c->setObjectName(QString::fromLatin1(name));
        c->addItems(items);
        c->bind(ib1, QString::fromLatin1(field));
        form->addRow(caption, c);
        m_controls << c;
        return c;
    };
    DBComboBox1 = list("DBComboBox1", "ISLETMETURU", QStringLiteral("İşletme Türü:"),
                       {QStringLiteral("DEPO"), QStringLiteral("MAĞAZA")});
    DBComboBox2 = list("DBComboBox2", "BOLGE", QStringLiteral("Bölge:"),
                       {QStringLiteral("IST AVRUPA"), QStringLiteral("IST ANADOLU"), QStringLiteral("IZMIT"),
                        QStringLiteral("TRAKYA"), QStringLiteral("EGE"), QStringLiteral("DİĞER")});

    // Digits without a leading zero: what the prompts compare, as the integer prints.
    static const QRegularExpression passwordShape(QStringLiteral("[1-9][0-9]{0,8}"));
    DBEdit8 = edit("DBEdit8", "RAPORSIFRE", QStringLiteral("Rapor Şifre:"));
    DBEdit9 = edit("DBEdit9", "SILSIFRE", QStringLiteral("Silme Şifre:"));
    DBEdit10 = edit("DBEdit10", "OZELSIFRE", QStringLiteral("Özel Şifre:"));
    // The shape allows one to nine digits with no leading zero, so the largest, 999999999, still
    // fits a 32-bit signed integer and prints back exactly as typed. "0123" is refused because 123
    // would print as "123".
    for (data::DBEdit* e : {DBEdit8, DBEdit9, DBEdit10}) {
        e->setEchoMode(QLineEdit::Password);
        e->setValidator(new QRegularExpressionValidator(passwordShape, e));
        caps::keepCase(e);
    }

    auto* row = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("Düzenle"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("Kaydet "), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    row->addStretch(1);
    row->addWidget(Button1);
    row->addWidget(Button2);
    column->addLayout(row);

    connect(Button1, &QPushButton::clicked, this, [this]() { Duzenle(); });
    connect(Button2, &QPushButton::clicked, this, [this]() { Kaydet(); });

    // Locked before the row is opened, so nothing can be typed until Duzenle succeeds.
    setEditable(false);
    // Opened while the server was away, the row is read once it is back.
    shell::onReconnected(this, [this] {
        if (onServer()) openRow();
    });
    // Off the server the buttons are disabled and the row is left closed; the reconnect handler
    // above is what opens it later.
    if (!onServer()) {
        Button1->setEnabled(false);
        Button2->setEnabled(false);
        return;
    }
    openRow();
}

// Clears the global only when it still names this panel, so a newer panel assigned to Form28 keeps
// its pointer.
TForm28::~TForm28() {
    ib1->close();
    if (Form28 == this) Form28 = nullptr;
}

void TForm28::openRow() {
    // Opening only an inactive query keeps the current row and any edit state when Duzenle or the
    // reconnect handler call this again.
    ui::runStep([&] {
        if (!ib1->active()) ib1->open();
    });
}

bool TForm28::editing() const {
    return ib1->state() == ib::DataSetState::Edit || ib1->state() == ib::DataSetState::Insert;
}

// Line edits turn read only rather than disabled, while combo boxes are disabled; the password
// fields show their digits only while editable.
void TForm28::setEditable(bool on) {
    for (QWidget* w : m_controls) {
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->setReadOnly(!on);
        else
            w->setEnabled(on);
    }
    for (data::DBEdit* e : {DBEdit8, DBEdit9, DBEdit10}) e->setEchoMode(on ? QLineEdit::Normal : QLineEdit::Password);
}

// The typed text must equal the decimal text of ozelsifre: with 4711, only "4711" passes and
// "04711" does not. After that the row must be open and non-empty, since otherwise there is
// nothing to edit. A failed edit call leaves the panel locked.
bool TForm28::Duzenle() {
    const QString typed =
        PasswordPrompt(QStringLiteral("Silme Onayı"), QStringLiteral("Şifre Giriniz(E/H)"), QStringLiteral("şifre"));
    if (typed != QString::number(shell::currentSettings().ozelsifre)) return false;
    openRow();
    if (!ib1->active() || ib1->isEmpty()) return false;
    if (!ui::runStep([&] {
            if (!editing()) ib1->edit();
        }))
        return false;
    setEditable(true);
    return true;
}

// A message from saveFirmRow means the save was refused: it is shown and the controls stay
// unlocked, so the user can correct and retry. Only after the row is stored are the passwords
// pushed to Form3, read back from the fields as integers.
bool TForm28::Kaydet() {
    if (!ib1->active() || !editing()) return false;
    std::optional<QString> refused;
    const kv::Session s = shell::currentSession();
    if (!ui::runStep([&] { refused = shell::saveFirmRow(*s.db, *s.tr, *ib1); })) return false;
    if (refused) {
        ui::dialogs().warning(ui::appTitle(), *refused);
        return false;
    }
    if (Form3) {
        Form3->raporsifre = ib1->fieldByName(QStringLiteral("RAPORSIFRE")).asInteger();
        Form3->silmesifre = ib1->fieldByName(QStringLiteral("SILSIFRE")).asInteger();
        Form3->ozelsifre = ib1->fieldByName(QStringLiteral("OZELSIFRE")).asInteger();
    }
    setEditable(false);
    return true;
}
