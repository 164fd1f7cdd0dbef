/*
 * Builds the settings screen and shows the INPOS section of the KvAyarlar file in four controls
 * when the file exists; saving writes the four values back. FIni holds the open IniFile from
 * FormCreate until save, cancel or close releases it. The global InPosU points at the live screen:
 * the constructor sets it and the destructor clears it. After a successful write, the closeTill
 * hook runs and then the screen closes and deletes itself.
 */
#include "fiscal/inpos_settings_form.h"

#include "common/kvayarlar.h"
#include "platform/ui/dialogs.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Null whenever no settings screen exists.
TInPosU* InPosU = nullptr;
std::function<void()> TInPosU::closeTill;

namespace {

// Section and key names under which the four values are read and written.
const QString kSection = QStringLiteral("INPOS");
const QString kSerial = QStringLiteral("SERI_NO");
const QString kIp = QStringLiteral("PC_IP");
const QString kPort = QStringLiteral("PORTU");
const QString kState = QStringLiteral("DURUM");

} // namespace

TInPosU::TInPosU(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("InPosU"));
    setWindowTitle(QStringLiteral("POS Bağlantı Ayarları"));
    // After close() the widget is deleted, so a kept pointer to it must not be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose, true);
    InPosU = this;

    auto* column = new QVBoxLayout(this);
    GroupBox1 = new QGroupBox(QStringLiteral("InPOS Bağlantı Bilgileri"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* grid = new QGridLayout(GroupBox1);
    auto label = [this](const QString& name, const QString& caption) {
        auto* l = new QLabel(caption, GroupBox1);
        l->setObjectName(name);
        return l;
    };
    auto edit = [this](const QString& name) {
        auto* e = new QLineEdit(GroupBox1);
        e->setObjectName(name);
        // The kvKeepCase property is set on each of the three edits.
        e->setProperty("kvKeepCase", true); // serial numbers and addresses stay as typed
        e->setMinimumWidth(200);
        return e;
    };
    Label7 = label(QStringLiteral("Label7"), QStringLiteral("Seri No:"));
    Label8 = label(QStringLiteral("Label8"), QStringLiteral("IP Adresi:"));
    Label9 = label(QStringLiteral("Label9"), QStringLiteral("Port:"));
    Label10 = label(QStringLiteral("Label10"), QStringLiteral("Durum:"));
    Edit4 = edit(QStringLiteral("Edit4"));
    Edit5 = edit(QStringLiteral("Edit5"));
    Edit6 = edit(QStringLiteral("Edit6"));
    // An editable list: a value the file holds that is not offered here is
    // shown and saved back as it is.
    ComboBox12 = new QComboBox(GroupBox1);
    ComboBox12->setObjectName(QStringLiteral("ComboBox12"));
    // Editable with NoInsert, so typed text is shown and returned by currentText() but never added
    // to the list.
    ComboBox12->setEditable(true);
    ComboBox12->setInsertPolicy(QComboBox::NoInsert);
    ComboBox12->addItems({QStringLiteral("OPEN"), QStringLiteral("KAPALI")});
    // With no selection and an empty text, nothing shows until FormCreate puts the stored value
    // in.
    ComboBox12->setCurrentIndex(-1);
    ComboBox12->setEditText(QString());
    grid->addWidget(Label7, 0, 0);
    grid->addWidget(Edit4, 0, 1);
    grid->addWidget(Label8, 1, 0);
    grid->addWidget(Edit5, 1, 1);
    grid->addWidget(Label9, 2, 0);
    grid->addWidget(Edit6, 2, 1);
    grid->addWidget(Label10, 3, 0);
    grid->addWidget(ComboBox12, 3, 1);
    column->addWidget(GroupBox1);

    auto* buttons = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("Kaydet"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("İptal"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    column->addLayout(buttons);

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });

    // Runs last because it writes to controls that must already exist.
    FormCreate();
}

TInPosU::~TInPosU() {
    // Clears the global only while it still points at this instance.
    if (InPosU == this) InPosU = nullptr;
}

void TInPosU::FormCreate() {
    // FIni stays empty here, which Button1Click takes as the sign to create or open the file.
    if (!KvAyarlar::exists()) return; // the controls stay empty, no file is opened
    FIni.emplace(KvAyarlar::path());
    Edit4->setText(FIni->readString(kSection, kSerial));
    Edit5->setText(FIni->readString(kSection, kIp));
    Edit6->setText(FIni->readString(kSection, kPort));
    // setEditText shows a stored value even when it is neither "OPEN" nor "KAPALI".
    ComboBox12->setEditText(FIni->readString(kSection, kState));
}

bool TInPosU::Button1Click() {
    // Without a settings file one is created, with every key of its sections
    // and readable by its owner only, so the values have somewhere to go.
    if (!FIni || !FIni->exists()) {
        // A default file is created only when none exists; when one does exist, it is just opened.
        if (!KvAyarlar::exists() && !KvAyarlar::createDefault()) {
            ui::dialogs().error(QStringLiteral("Kavrun"),
                                QStringLiteral("Ayar dosyası oluşturulamadı: ") + KvAyarlar::path());
            return false;
        }
        // An FIni that is already open is reused even when its file has gone.
        if (!FIni) FIni.emplace(KvAyarlar::path());
    }
    // The && chain stops at the first failed write, so later keys are not written.
    const bool written = FIni->writeString(kSection, kSerial, Edit4->text()) &&
                         FIni->writeString(kSection, kIp, Edit5->text()) &&
                         FIni->writeString(kSection, kPort, Edit6->text()) &&
                         FIni->writeString(kSection, kState, ComboBox12->currentText());
    if (!written) {
        ui::dialogs().error(QStringLiteral("Kavrun"),
                            QStringLiteral("POS bağlantı ayarları kaydedilemedi: ") + FIni->path());
        return false;
    }
    // The file is released before the till is closed and the screen goes away.
    FIni.reset();
    if (closeTill) closeTill(); // the till connects with the new values when it is opened again
    close();
    return true;
}

void TInPosU::Button2Click() {
    // The file is dropped unwritten.
    FIni.reset();
    close();
}

void TInPosU::closeEvent(QCloseEvent* event) {
    // Every way of closing passes here, so the file is never held after the screen closes.
    FIni.reset();
    event->accept(); // freed on close (WA_DeleteOnClose); the destructor clears InPosU
}
