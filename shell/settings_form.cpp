/*
 * Builds the settings screen and keeps it in step with the settings file and the quick-product
 * rows. The constructor builds a list of bindings (control, file section, key), and the same list
 * drives both loading and saving, so each field is read and written under one pairing. Page titles
 * bind to MENU with no key, and their key comes from their position. The titles read at load are
 * remembered; a changed title blocks saving until the rename has moved the HIZLI rows through the
 * installed retitler and written the titles. The firm panel and backup screen opened from here are
 * tracked and closed with this screen.
 */
#include "shell/settings_form.h"

#include "common/capitals.h"
#include "common/kvayarlar.h"
#include "common/step_runner.h"
#include "platform/ib/ib.h"
#include "platform/os/seams.h"
#include "platform/ui/dialogs.h"
#include "shell/backup_form.h"
#include "shell/firm_panel.h"
#include "shell/key_rules.h"
#include "shell/main_session.h"
#include "shell/mainform.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

// The destructor clears this only while it still points at the instance being destroyed.
TForm26* Form26 = nullptr;

// By default this ends the event loop; the constructor calls it when the settings file cannot be
// loaded, and it can be replaced.
std::function<void()> TForm26::terminateApplication = []() { QCoreApplication::quit(); };

namespace {
// A function-local static holds the retitler; it stays empty until setPageRetitler is called, and
// renamePages then fails its step with an ib::Error.
TForm26::PageRetitler& pageRetitler() {
    static TForm26::PageRetitler retitler;
    return retitler;
}
} // namespace

void TForm26::setPageRetitler(PageRetitler retitler) {
    pageRetitler() = std::move(retitler);
}

namespace {

// Builds an editable combo with NoInsert, so typed text becomes the current text without being
// added to the list; upper makes its line edit type in capitals.
QComboBox* comboBox(QWidget* parent, const char* name, const QStringList& items, bool upper) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->addItems(items);
    c->setMinimumWidth(180);
    if (upper) caps::typeInCapitals(c->lineEdit());
    return c;
}

// Turns a zero-based page index into the file key, e.g. page 0 gives "SAYFA1" and page 10 gives
// "SAYFA11".
QString pageKey(int page) { return QStringLiteral("SAYFA%1").arg(page + 1); }

} // namespace

TForm26::TForm26(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Form26"));
    setWindowTitle(QStringLiteral("Kavrun Ayarları"));
    // A panel of settings: Escape leaves it without saving, as its title
    // bar's button does.
    shell::closeOnEscape(this);

    auto* column = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    column->addLayout(top);

    // ---- printers
    auto* printers = new QGroupBox(QStringLiteral("YAZICI Seçimi:"), this);
    auto* pg = new QGridLayout(printers);
    // The printer names are fetched once, and all eight printer combos share the list.
    const QStringList names = os::printers().names();
    struct PrinterRow {
        QComboBox** target;
        const char* name;
        const char* caption;
        const char* key;
    };
    // Each row names the member to fill, the object name, the caption and the GENEL key; the array
    // order sets grid rows 0 to 7 and the order of loading and saving.
    const PrinterRow printerRows[] = {
        {&ComboBox1, "ComboBox1", "5li Barkod:", "5LI"},       {&ComboBox2, "ComboBox2", "3lü Barkod:", "3LU"},
        {&ComboBox3, "ComboBox3", "Raf 1 :", "RAF1"},          {&ComboBox7, "ComboBox7", "Raf 2 :", "RAF2"},
        {&ComboBox8, "ComboBox8", "Raf 3 :", "RAF3"},          {&ComboBox12, "ComboBox12", "Raf 4 :", "RAF4"},
        {&ComboBox9, "ComboBox9", "Bilgi Fişi :", "POS_YAZICI"}, {&ComboBox10, "ComboBox10", "Rapor :", "RAPOR_YAZICI"},
    };
    int r = 0;
    for (const PrinterRow& p : printerRows) {
        *p.target = comboBox(printers, p.name, names, false);
        caps::keepCase(*p.target); // a printer's name is matched as typed
        pg->addWidget(new QLabel(QString::fromUtf8(p.caption), printers), r, 0);
        pg->addWidget(*p.target, r, 1);
        // The position in m_bindings sets the order in which loadSettings reads and save writes.
        m_bindings.append({*p.target, "GENEL", p.key});
        ++r;
    }
    top->addWidget(printers);

    // ---- options and texts
    auto* general = new QGroupBox(QStringLiteral("GENEL Ayarlar"), this);
    auto* gg = new QGridLayout(general);
    r = 0;
    // r is captured by reference and was reset to 0 above, so each call takes the next grid row of
    // this group.
    auto addRow = [&](QWidget* control, const QString& caption, const char* key) {
        gg->addWidget(new QLabel(caption, general), r, 0);
        gg->addWidget(control, r, 1);
        m_bindings.append({control, "GENEL", key});
        ++r;
    };
    ComboBox4 = comboBox(general, "ComboBox4", {"EVET", "HAYIR"}, true);
    addRow(ComboBox4, QStringLiteral("Satış Fişi Yazılsınmı:"), "FIS_DETAY_ONAY");
    ComboBox6 = comboBox(general, "ComboBox6", {"E", "H"}, true);
    addRow(ComboBox6, QStringLiteral("Barkod Fiyat:"), "BARKOD_FIYAT");
    ComboBox11 = comboBox(general, "ComboBox11", {"E", "H"}, true);
    addRow(ComboBox11, QStringLiteral("Barkod Tarih:"), "BARKOD_TARIH");
    auto lineEdit = [general](const char* name) {
        auto* e = new QLineEdit(general);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    Edit1 = lineEdit("Edit1");
    caps::typeInCapitals(Edit1);
    addRow(Edit1, QStringLiteral("Barkoddaki Firma Adı:"), "BARKOD_FIRMA_ADI");
    Edit2 = lineEdit("Edit2");
    caps::typeInCapitals(Edit2);
    addRow(Edit2, QStringLiteral("Raf Barkodu Başlığı:"), "RAF_BARKODU_BASLIGI");
    Edit3 = lineEdit("Edit3");
    addRow(Edit3, QStringLiteral("Fiş Başlığı:"), "FIS_BASLIGI");
    Edit4 = lineEdit("Edit4");
    caps::keepCase(Edit4);
    addRow(Edit4, QStringLiteral("Instagram Adres:"), "INSTAGRAM_ADRES");
    Edit19 = lineEdit("Edit19");
    Edit19->setMaximumWidth(60);
    addRow(Edit19, QStringLiteral("OSF:"), "OSF");
    ComboBox5 = comboBox(general, "ComboBox5", {"AÇIK", "KAPALI"}, true);
    addRow(ComboBox5, QStringLiteral("2. Ekran:"), "EKRAN2");
    top->addWidget(general);

    auto* lower = new QHBoxLayout;
    column->addLayout(lower);

    // ---- quick-product page titles
    auto* menu = new QGroupBox(QStringLiteral("MENÜ Ayarları"), this);
    auto* mg = new QGridLayout(menu);
    // The eleven edits are laid out six to a column pair: row i % 6, columns (i / 6) * 2 and the
    // next, so i = 7 lands in row 1, columns 2 and 3.
    for (int i = 0; i < PageCount; ++i) {
        auto* e = new QLineEdit(menu);
        e->setObjectName(QStringLiteral("Edit%1").arg(8 + i));
        e->setMaxLength(TitleLength);
        // The filter catches focus-out here, which marks a rename as pending when the title
        // differs from the remembered one.
        e->installEventFilter(this);
        pageEdits << e;
        // Pages 1 to 9 get a space ("Sayfa 1:") and pages 10 and 11 none ("Sayfa10:").
        const QString caption = i < 9 ? QStringLiteral("Sayfa %1:").arg(i + 1) : QStringLiteral("Sayfa%1:").arg(i + 1);
        mg->addWidget(new QLabel(caption, menu), i % 6, (i / 6) * 2);
        mg->addWidget(e, i % 6, (i / 6) * 2 + 1);
        // A null key marks a page binding; loadSettings and save derive its key from the edit's
        // index in pageEdits.
        m_bindings.append({e, "MENU", nullptr});
    }
    HizliGuncelle = new QPushButton(QStringLiteral("Hızlı Ekran Güncelle"), menu);
    HizliGuncelle->setObjectName(QStringLiteral("HizliGuncelle"));
    // The button spans row 6 across all four columns, under both column pairs.
    mg->addWidget(HizliGuncelle, 6, 0, 1, 4);
    lower->addWidget(menu);

    // ---- backup times (shown only)
    auto* times = new QGroupBox(QStringLiteral("YEDEKLEME Saatleri"), this);
    auto* tg = new QGridLayout(times);
    auto timeEdit = [times](const char* name) {
        auto* e = new QLineEdit(times);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(true);
        // The edit is read-only, and its mask shows the stored time as hours and minutes;
        // controlText does not return the masked text.
        e->setInputMask(QStringLiteral("90:00;_"));
        e->setMaximumWidth(70);
        return e;
    };
    MaskEdit1 = timeEdit("MaskEdit1");
    MaskEdit2 = timeEdit("MaskEdit2");
    tg->addWidget(new QLabel(QStringLiteral("Saat 1:"), times), 0, 0);
    tg->addWidget(MaskEdit1, 0, 1);
    tg->addWidget(new QLabel(QStringLiteral("Saat 2:"), times), 1, 0);
    tg->addWidget(MaskEdit2, 1, 1);
    // These go back to the file as the stored property holds them, not as the mask formatted them,
    // so saving leaves both times unchanged.
    m_bindings.append({MaskEdit1, "YEDEKLEME_SAATLERI", "SAAT1"});
    m_bindings.append({MaskEdit2, "YEDEKLEME_SAATLERI", "SAAT2"});
    lower->addWidget(times);

    auto* buttons = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("Kaydet"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("Sistem Ayarları"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button3 = new QPushButton(QStringLiteral("Yedek Al"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    buttons->addWidget(Button2);
    buttons->addWidget(Button3);
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    column->addLayout(buttons);
    // Tab goes along the row as it reads.
    setTabOrder(Button2, Button3);
    setTabOrder(Button3, Button1);

    // Enter moves on in every field.
    for (const Binding& b : m_bindings) {
        b.control->installEventFilter(this);
        // An editable combo's keys go to its inner line edit, so that edit needs the filter too
        // for Enter to move on.
        if (auto* c = qobject_cast<QComboBox*>(b.control)) c->lineEdit()->installEventFilter(this);
    }

    connect(Button1, &QPushButton::clicked, this, [this]() { save(); });
    connect(Button2, &QPushButton::clicked, this, &TForm26::openFirmPanel);
    connect(Button3, &QPushButton::clicked, this, &TForm26::openBackup);
    connect(HizliGuncelle, &QPushButton::clicked, this, [this]() { renamePages(); });

    const kv::Session s = shell::currentSession();
    // Client PCs reach neither the firm row nor the backup.
    if (s.db->databaseName().left(5) != QLatin1String("local")) {
        Button2->setEnabled(false);
        Button3->setEnabled(false);
    }
    // loadSettings has already shown its message by the time the application is ended.
    if (!loadSettings() && terminateApplication) terminateApplication();
}

TForm26::~TForm26() {
    if (Form26 == this) Form26 = nullptr;
}

// Combos give their current text, typed or chosen; line edits give their text; any other widget
// gives an empty string.
QString TForm26::controlText(QWidget* w) const {
    if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        // The backup times are shown only: they go back as they were read.
        if (e == MaskEdit1 || e == MaskEdit2) return e->property("kvValue").toString();
        return e->text();
    }
    return {};
}

void TForm26::setControlText(QWidget* w, const QString& text) {
    if (auto* c = qobject_cast<QComboBox*>(w)) {
        c->setCurrentText(text);
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
        // The raw value is kept before setText, because the mask may reshape what the edit
        // displays.
        if (e == MaskEdit1 || e == MaskEdit2) e->setProperty("kvValue", text);
        e->setText(text);
    }
}

bool TForm26::loadSettings() {
    // Cleared first, so a missing file leaves save refusing to write.
    m_loaded = false;
    if (!KvAyarlar::exists()) {
        ui::dialogs().error(ui::appTitle(), QStringLiteral("Ayarlar dosyası OKUNAMADI."));
        return false;
    }
    // Page bindings were added in order 0 to 10, so m_titles[i] ends up matching pageEdits[i].
    m_titles.clear();
    for (const Binding& b : m_bindings) {
        if (b.key) {
            setControlText(b.control, KvAyarlar::read(QString::fromLatin1(b.section), QString::fromLatin1(b.key)));
            continue;
        }
        const int page = pageEdits.indexOf(static_cast<QLineEdit*>(b.control));
        const QString title = KvAyarlar::read(QStringLiteral("MENU"), pageKey(page));
        setControlText(b.control, title);
        m_titles << title;
    }
    m_renamePending = false;
    m_loaded = true;
    return true;
}

QStringList TForm26::currentTitles() const {
    QStringList t;
    // Trimmed, so surrounding spaces alone do not count as a title change.
    for (QLineEdit* e : pageEdits) t << e->text().trimmed();
    return t;
}

void TForm26::pageEditLeft(int page) {
    // This ignores focus-out of line edits that are not page edits (index -1) and any call made
    // before the titles were loaded.
    if (page < 0 || page >= m_titles.size()) return;
    // This only ever sets the flag; loadSettings and renamePages clear it.
    if (pageEdits[page]->text().trimmed() != m_titles[page]) m_renamePending = true;
}

// The length is checked before emptiness, and empty titles skip the duplicate test, so any number
// of pages may stay blank; for {"A", "", "A"} the third entry reports the duplicate "A".
QString TForm26::titleProblem(const QStringList& titles) {
    QSet<QString> seen;
    for (const QString& t : titles) {
        if (t.size() > TitleLength)
            return QStringLiteral("Sayfa başlığı en fazla %1 karakter olabilir: %2").arg(TitleLength).arg(t);
        if (t.isEmpty()) continue;
        if (seen.contains(t)) return QStringLiteral("Aynı başlık iki sayfada olamaz: %1").arg(t);
        seen.insert(t);
    }
    return {};
}

bool TForm26::renamePages() {
    const QStringList titles = currentTitles();
    if (const QString problem = titleProblem(titles); !problem.isEmpty()) {
        ui::dialogs().warning(ui::appTitle(), problem);
        return false;
    }
    const kv::Session s = shell::currentSession();
    // An empty optional ends the rename with false; a non-empty string is a new title that rows
    // already carry.
    const std::optional<QString> taken = ui::runStepValue([&] {
        if (!pageRetitler()) throw ib::Error(QStringLiteral("Hızlı ürün sayfaları taşınamadı."));
        // Before and after titles go by position: the remembered ones, capped at PageCount, and
        // the trimmed current ones.
        return pageRetitler()(*s.db, *s.tr, m_titles.mid(0, PageCount), titles);
    });
    if (!taken) return false;
    if (!taken->isEmpty()) {
        ui::dialogs().warning(
            ui::appTitle(),
            QStringLiteral("\"%1\" başlıklı hızlı ürünler zaten var. Başka bir başlık giriniz.").arg(*taken));
        return false;
    }
    // The till reads the titles from the file: keep it in step with the rows now.
    bool written = true;
    for (int i = 0; i < PageCount; ++i) {
        // The write comes before && written, so every page is still written after an earlier write
        // has failed.
        written = KvAyarlar::write(QStringLiteral("MENU"), pageKey(i), titles[i]) && written;
        pageEdits[i]->setText(titles[i]);
    }
    // The rows carry the new titles either way; "Kaydet" writes them again.
    m_titles = titles;
    m_renamePending = false;
    if (!written) {
        ui::dialogs().error(ui::appTitle(),
                            QStringLiteral("Hızlı menü başlıkları ayarlar dosyasına yazılamadı. "
                                           "Kaydet ile tekrar deneyiniz."));
        return false;
    }
    return true;
}

bool TForm26::save() {
    if (!m_loaded) return false;
    // A difference found only now also sets the flag, so the message repeats until a rename
    // succeeds.
    if (m_renamePending || currentTitles() != m_titles) {
        m_renamePending = true;
        ui::dialogs().information(
            ui::appTitle(),
            QStringLiteral("Hızlı Menü Başlığını değiştirdiniz. Hızlı Ekran Güncelle Basınız."));
        return false;
    }
    for (const Binding& b : m_bindings) {
        const QString section = QString::fromLatin1(b.section);
        // Page bindings get SAYFA keys from their index in pageEdits, for example Edit8 gives
        // SAYFA1.
        const QString key =
            b.key ? QString::fromLatin1(b.key) : pageKey(pageEdits.indexOf(static_cast<QLineEdit*>(b.control)));
        // Writing stops at the first failure, and the keys written before it stay written.
        if (!KvAyarlar::write(section, key, controlText(b.control))) {
            ui::dialogs().error(ui::appTitle(), QStringLiteral("Ayarlar dosyası yazılamadı."));
            return false;
        }
    }
    // Form3, when present, is told through ayar_oku before this screen closes.
    if (Form3) Form3->ayar_oku();
    close();
    return true;
}

void TForm26::openFirmPanel() {
    // Only one firm panel is kept open through Form28; a second click brings the existing one
    // forward.
    if (Form28) {
        bringToFront(Form28);
        return;
    }
    auto* panel = new TForm28();
    // With delete-on-close, the QPointer m_firmPanel turns null once the panel is gone.
    panel->setAttribute(Qt::WA_DeleteOnClose, true);
    Form28 = panel;
    m_firmPanel = panel;
    showOwned(panel);
}

void TForm26::openBackup() {
    const kv::Session s = shell::currentSession();
    // This check requires the "localhost" prefix, which is stricter than the "local" prefix the
    // constructor checks.
    if (s.db->databaseName().left(9) != QLatin1String("localhost")) {
        ui::dialogs().information(ui::appTitle(),
                                  QStringLiteral("Yedekleme İşlemi Sadece SERVER da yapılır.."));
        return;
    }
    // An open backup screen is shown and raised rather than a second one being created.
    if (Form41) {
        Form41->show();
        Form41->raise();
        Form41->activateWindow();
        return;
    }
    auto* backup = new TForm41();
    backup->setAttribute(Qt::WA_DeleteOnClose, true);
    Form41 = backup;
    m_backup = backup;
    showOwned(backup);
}

void TForm26::showOwned(QWidget* w) {
    // A child window of the frame like every other screen, placed by the
    // frame's rule; without the frame (a test's own screen) a window.
    if (Form3 && Form3->mdiArea())
        Form3->showChild(w);
    else
        w->show();
}

void TForm26::bringToFront(QWidget* w) {
    // This climbs the parents to the first MDI sub-window, restores it if minimized and activates
    // it in its area; a widget with no such parent is shown and raised as a window.
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(p)) {
            if (sub->isMinimized()) sub->showNormal();
            if (QMdiArea* area = sub->mdiArea()) area->setActiveSubWindow(sub);
            return;
        }
    w->show();
    w->raise();
    w->activateWindow();
}

bool TForm26::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // Enter is consumed after focus moves on, so it reaches neither the combo nor any default
        // button.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    } else if (event->type() == QEvent::FocusOut) {
        // Every line edit reports here; pageEditLeft discards the -1 index of edits that are not
        // pages.
        if (auto* e = qobject_cast<QLineEdit*>(watched)) pageEditLeft(pageEdits.indexOf(e));
    }
    return QWidget::eventFilter(watched, event);
}

void TForm26::closeEvent(QCloseEvent* event) {
    // The firm panel and the backup screen opened from here go with it.
    for (QWidget* owned : {m_backup.data(), m_firmPanel.data()}) {
        if (!owned) continue;
        if (QWidget* sub = qobject_cast<QMdiSubWindow*>(owned->parentWidget()))
            sub->close();
        else
            owned->close();
    }
    QWidget::closeEvent(event);
}
