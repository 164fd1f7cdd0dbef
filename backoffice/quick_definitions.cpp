/*
 * Builds the quick-product definitions screen TForm35 (global Form35). Page titles are read from
 * the settings into ListBox1 and the SAYFA fields; there is a button number from 1 to 24, a
 * barcode lookup, and an editable grid over HIZLI. Bul finds a product by barcode into m_foundUid,
 * then Ekle puts it on the selected page and button. Kaydet posts grid edits, also on close, and a
 * BeforePost hook rewrites a typed page title to that page's written form. Database calls run
 * through ui::runStep, and Ekle reopens the full list afterwards.
 */
#include "backoffice/quick_definitions.h"

#include "backoffice/child_window.h"
#include "backoffice/quick_button_queries.h"
#include "backoffice/quick_button_steps.h"
#include "common/kvayarlar.h"
#include "common/step_runner.h"
#include "platform/data/data_grid.h"
#include "platform/ib/ib.h"
#include "platform/ib/rows.h"
#include "platform/os/seams.h"
#include "platform/ui/dialogs.h"
#include "shell/main_session.h"
#include "shell/mainform.h"
#include "shell/screens.h"
#include "shell/settings_form.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TForm35* Form35 = nullptr;

namespace {

// Number of till pages; the SAYFA fields and the settings keys SAYFA1..SAYFA11 follow it.
constexpr int kPages = 11;
const QString kBarcodeHint = QStringLiteral("Barkod Okutun..");

} // namespace

TForm35::TForm35(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Form35"));
    setWindowTitle(QStringLiteral("Par.Satış Hızlı Ürün Tanımlama"));

    // Pointers to the fields let one loop fill each field and its list row together.
    QString* fields[kPages] = {&SAYFA1, &SAYFA2, &SAYFA3, &SAYFA4,  &SAYFA5, &SAYFA6,
                               &SAYFA7, &SAYFA8, &SAYFA9, &SAYFA10, &SAYFA11};
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setToolTip(QStringLiteral("Sayfa başlığını değiştirmek için çift tıklayın.."));
    // Without a settings store the fields stay empty and the list has no rows, so no page can be
    // selected and Ekle refuses.
    if (KvAyarlar::exists()) {
        for (int i = 0; i < kPages; ++i) {
            *fields[i] = KvAyarlar::read(QStringLiteral("MENU"), QStringLiteral("SAYFA%1").arg(i + 1));
            ListBox1->addItem(*fields[i]);
        }
    }
    ComboBox2 = new QComboBox(this);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    for (int i = 1; i <= 24; ++i) ComboBox2->addItem(QString::number(i));
    // No button is selected at first, so currentText is empty and Ekle refuses until one is
    // picked.
    ComboBox2->setCurrentIndex(-1);

    // The hint stays in the box until it takes focus, when the event filter clears it.
    Edit1 = new QLineEdit(kBarcodeHint, this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->installEventFilter(this);
    Button1 = new QPushButton(QStringLiteral("Bul"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Label4 = new QLabel(this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label5 = new QLabel(QStringLiteral("0"), this);
    Label5->setObjectName(QStringLiteral("Label5"));

    auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    Button2 = button("Button2", QStringLiteral("Ekle"));
    Button3 = button("Button3", QStringLiteral("Seçileni Sil"));
    Button4 = button("Button4", QStringLiteral("Kaydet"));
    Button5 = button("Button5", QStringLiteral("Tüm Liste"));
    Button6 = button("Button6", QStringLiteral("ÇIKIŞ"));

    const kv::Session s = shell::currentSession();
    ib1 = new ib::Query(s.db, s.tr, this);
    ib1->setObjectName(QStringLiteral("ib1"));
    backoffice::quick::prepareList(*ib1);
    // A title typed into the list lands on the page of that title.
    ib1->BeforePost = [this](ib::Query& q) {
        ib::Field& page = q.fieldByName(QStringLiteral("HGRAD"));
        // The titles are read at post time, so the current SAYFA values apply: typing "sayfa3"
        // posts "Sayfa3" when a page has that title.
        const QString written = backoffice::quick::pageTitleAsWritten(
            page.asString(), {SAYFA1, SAYFA2, SAYFA3, SAYFA4, SAYFA5, SAYFA6, SAYFA7, SAYFA8, SAYFA9, SAYFA10, SAYFA11});
        if (written != page.asString()) page.setAsString(written);
    };
    DBGrid1 = new data::DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSet(ib1);
    {
        auto barcode = data::Column::of("HUBARKOD", "Barkod", 120);
        // The barcode is a copy of the product's and is not edited in the grid.
        barcode.readOnly = true;
        DBGrid1->setColumns({data::Column::of("HGRAD", "Sayfa Adı", 120),
                             data::Column::of("HUBUTONNO", "Buton No", 70), barcode,
                             data::Column::of("HUAD", "Ürün Adı", 260)});
    }

    auto* searchBox = new QGroupBox(QStringLiteral("Arama"), this);
    RadioButton1 = new QRadioButton(QStringLiteral("Sayfa"), searchBox);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("Barkod"), searchBox);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton3 = new QRadioButton(QStringLiteral("Ürün Adı"), searchBox);
    RadioButton3->setObjectName(QStringLiteral("RadioButton3"));
    Edit2 = new QLineEdit(searchBox);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setPlaceholderText(QStringLiteral("Arama Kriteri"));
    Ara1 = new QPushButton(QStringLiteral("Ara"), searchBox);
    Ara1->setObjectName(QStringLiteral("Ara"));
    auto* searchLayout = new QHBoxLayout(searchBox);
    for (QWidget* w : std::initializer_list<QWidget*>{RadioButton1, RadioButton2, RadioButton3, Edit2, Ara1})
        searchLayout->addWidget(w);

    auto* left = new QGridLayout;
    left->addWidget(new QLabel(QStringLiteral("Sayfa Seçin:"), this), 0, 0);
    left->addWidget(ListBox1, 1, 0, 1, 2);
    left->addWidget(new QLabel(QStringLiteral("Buton No Seçin:"), this), 2, 0);
    left->addWidget(ComboBox2, 2, 1);
    left->addWidget(new QLabel(QStringLiteral("Ürün Barkod:"), this), 3, 0);
    left->addWidget(Edit1, 3, 1);
    left->addWidget(Button1, 4, 1);
    left->addWidget(Label4, 5, 0);
    left->addWidget(Label5, 5, 1);
    left->addWidget(Button2, 6, 0, 1, 2);
    auto* actions = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{Button3, Button4, Button5, Button6}) actions->addWidget(w);
    auto* right = new QVBoxLayout;
    right->addWidget(searchBox);
    right->addWidget(DBGrid1, 1);
    right->addLayout(actions);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(right, 1);
    resize(900, 560);

    connect(Button1, &QPushButton::clicked, this, &TForm35::Bul);
    connect(Edit1, &QLineEdit::returnPressed, this, [this] {
        // Enter looks up only with more than four characters; Bul itself refuses under six, so a
        // five-character code gets Bul's message.
        if (Edit1->text().length() > 4) Bul();
    });
    // Focus moves from page to button to "Ekle", the order in which an entry is made.
    connect(ListBox1, &QListWidget::itemClicked, this, [this] { ComboBox2->setFocus(); });
    connect(ComboBox2, qOverload<int>(&QComboBox::activated), this, [this] { Button2->setFocus(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Ekle(); });
    connect(Button3, &QPushButton::clicked, this, [this] { seciliSil(); });
    connect(Button4, &QPushButton::clicked, this, [this] { Kaydet(); });
    connect(Button5, &QPushButton::clicked, this, &TForm35::tumListe);
    connect(Button6, &QPushButton::clicked, this, &QWidget::close);
    connect(Ara1, &QPushButton::clicked, this, &TForm35::Ara);
    connect(Edit2, &QLineEdit::returnPressed, this, &TForm35::Ara);

    tumListe();
}

TForm35::~TForm35() {
    if (ib1) ib1->close();
    if (Form35 == this) Form35 = nullptr;
}

bool TForm35::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edit1) {
        if (event->type() == QEvent::FocusIn) {
            // Focusing clears the hint or the previous code, so a scan starts in an empty box.
            Edit1->clear();
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            // A double-click pastes the clipboard and looks it up at once; the event is consumed.
            Edit1->setText(os::clipboard().text());
            Bul();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TForm35::closeEvent(QCloseEvent* event) {
    // A row edited in the grid is saved when the screen closes.
    if (ib1->active() && editing(*ib1)) Kaydet();
    ib1->close();
    QWidget::closeEvent(event);
}

void TForm35::Bul() {
    const QString code = Edit1->text().trimmed();
    // The length is checked after trimming, so surrounding blanks do not count.
    if (code.length() < 6) {
        ui::dialogs().information(ui::appTitle(), QStringLiteral("Barkod en az 6 karakter olmalıdır"));
        return;
    }
    // The previous result is cleared before the lookup, so a failed or ambiguous lookup leaves
    // m_foundUid at 0 and Ekle refuses.
    Label4->clear();
    m_foundUid = 0;
    Label5->setText(QStringLiteral("0"));
    const kv::Session s = shell::currentSession();
    ui::runStep([&] {
        const auto match = backoffice::quick::findByMainBarcode(*s.db, *s.tr, code);
        if (match.count == 0) {
            Label4->setText(QStringLiteral("Ürün Bulunamadı"));
        } else if (match.count == 1) {
            m_foundUid = match.uid;
            Label5->setText(QString::number(match.uid));
            Label4->setText(QStringLiteral("Ürün Bulundu"));
            // Moves focus to "Ekle", the next step after a single match.
            Button2->setFocus();
        } else {
            Label4->setText(QStringLiteral("Birden Fazla Ürün"));
        }
    });
}

bool TForm35::Ekle() {
    bool added = false;
    const QListWidgetItem* page = ListBox1->currentItem();
    const QString button = ComboBox2->currentText();
    const qint64 uid = m_foundUid;
    // All four conditions are needed; if any fails, nothing is written but the list is still
    // reopened.
    if (ib1->active() && page && !button.isEmpty() && uid != 0) {
        using Kind = backoffice::quick::Placement::Kind;
        const auto placed = ui::runStepValue([&] {
            return backoffice::quick::placeOnButton(shell::currentSession(), page->text(), button, uid);
        });
        // Only Taken gets a message; Gone writes nothing and says nothing here, and a failed step
        // leaves placed empty.
        if (placed && placed->kind == Kind::Taken)
            ui::dialogs().information(ui::appTitle(),
                                      QStringLiteral("Belirtilen Grup Adında Belirtilen Butona Tanımlama var") +
                                          QStringLiteral("\n\r") + QStringLiteral("Lütfen Başkan Butona kayıt yapın"));
        added = placed && placed->kind == Kind::Placed;
    }
    // The list is reopened in every case, so a placed row shows at once.
    tumListe();
    ComboBox2->setFocus();
    return added;
}

void TForm35::Ara() {
    using backoffice::quick::SearchBy;
    // Page is the search column unless the barcode or name radio button is checked.
    const SearchBy by = RadioButton2->isChecked()   ? SearchBy::Barcode
                        : RadioButton3->isChecked() ? SearchBy::Name
                                                    : SearchBy::Page;
    ui::runStep([&] { backoffice::quick::openContaining(*ib1, by, Edit2->text()); });
}

void TForm35::tumListe() {
    ui::runStep([&] { backoffice::quick::openAll(*ib1); });
}

bool TForm35::seciliSil() {
    // Nothing is deleted without an open, non-empty list and a confirmed question.
    if (!ib1->active() || ib1->isEmpty()) return false;
    if (!ui::dialogs().question(ui::appTitle(),
                                QStringLiteral("Seçilen Kaydı SİLMEK istediğinizden Emin misiniz?")))
        return false;
    return ui::runStep([&] { backoffice::quick::deleteDefinition(*ib1); });
}

bool TForm35::Kaydet() {
    // The same guard as saveDefinition, so false means there was nothing to save.
    if (!ib1->active() || !editing(*ib1)) return false;
    return ui::runStep([&] { backoffice::quick::saveDefinition(*ib1); });
}

namespace backoffice {

void registerQuickDefinitions() {
    // The screen is registered as a single instance kept in Form35.
    shell::provideScreen<TForm35>(shell::singleScreen<TForm35>(Form35, [] { return new TForm35(); }));
    // The settings screen retitles the till's pages; their rows are ours.
    TForm26::setPageRetitler(&quick::retitlePages);
}

TForm35* quickDefinitionsFor(const QString& barcode) {
    // The card's way in: the right of the "Hızlı Ürün" entry all the same.
    if (!shell::userHasRights({QStringLiteral("KULEKRAN")})) return nullptr;
    if (Form35) {
        bringToFront(Form35);
        // The next button for the next product.
        const int next = Form35->ComboBox2->currentIndex() + 1;
        // At the last button the selection stays where it is.
        if (next < Form35->ComboBox2->count()) Form35->ComboBox2->setCurrentIndex(next);
    } else {
        // A new screen has already opened the full list in its constructor.
        Form35 = new TForm35();
        showChildWindow(Form35);
    }
    // The barcode is set after the screen exists; Bul then refuses codes under six characters as
    // usual.
    Form35->Edit1->setText(barcode);
    Form35->Bul();
    return Form35;
}

} // namespace backoffice
