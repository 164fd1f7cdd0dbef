/*
 * Builds the customer and supplier screen: search boxes and "Hepsi" that reopen ib1, a read-only
 * grid over it, bound edits for the current account, and the "Ekle", "Kaydet" and "Değiştir"
 * buttons. Ekle and Kaydet run their database work as steps through the step runner, and saving
 * goes to saveAccount through AccountRecord callbacks over ib1. A rename is state shared by
 * degistir, kaydet and ib1. addegisimi and m_renameCid mark it, and eskiad holds the old name. Any
 * reopen of ib1 or a successful save clears the mark.
 */
#include "backoffice/customers.h"

#include "backoffice/account_queries.h"
#include "backoffice/account_steps.h"
#include "backoffice/child_window.h"
#include "backoffice/customer_steps.h"
#include "common/step_runner.h"
#include "platform/data/data_grid.h"
#include "platform/data/db_edits.h"
#include "platform/ib/action.h"
#include "platform/ib/ib.h"
#include "platform/ui/dialogs.h"
#include "shell/main_session.h"
#include "shell/mainform.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Set by the constructor and cleared by the destructor only while it still points at that screen;
// showCustomers uses it to reuse the one open screen.
TForm7* Form7 = nullptr;

using backoffice::accounts::CustomerColumn;

namespace {

const QString kTitle = QStringLiteral("Müşteri Tanımı");
const QString kNoMatch = QStringLiteral("Bu kritere uygun kayıt yok..");

struct FieldCaption {
    const char* column;
    const char* caption;
};

// The edits in screen order; CTIP and CFIRMAADI come first.
const FieldCaption kFields[] = {
    {"CTCKIMLIKNO", "Tc Kimlik:"},
    {"CADI", "Adı:"},
    {"CSOYADI", "Soyadı:"},
    {"CADRES", "Adres:"},
    {"CILCE", "İlçe:"},
    {"CIL", "İl:"},
    {"CTEL", "Telefon:"},
    {"CCEP", "GSM Tel:"},
    {"CFAX", "Fax:"},
    {"CVERGIDAIRE", "Vergi Dairesi:"},
    {"CVERGINO", "Vergi No:"},
    {"CYETKILI", "Yetiki Ad, Soyad:"},
    {"CNOT", "Not (Şube transferi için ip ve path yazılır):"},
    {"CGRUP1", "Cari Grup1:"},
    {"CGRUP2", "Cari Grup2:"},
    {"CGRUP3", "Cari Grup3:"},
    {"CRISKLIMIT", "Risk Limiti:"},
    {"CISKONTO", "Otm.İsk.(Fat.Altı İsk.):"},
    {"CEPOSTA", "e-posta:"},
};

bool isEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

TForm7::TForm7(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Form7"));
    setWindowTitle(kTitle);
    Form7 = this;

    const kv::Session s = shell::currentSession();
    // ib1 uses the session's database and transaction, so the commit in its post hook commits that
    // shared transaction.
    ib1 = new ib::Query(s.db, s.tr, this);
    ib1->setObjectName(QStringLiteral("ib1"));
    backoffice::accounts::makeAccountDataSet(*ib1);
    // After any post the name box goes read-only again; the commit is made here only outside a
    // business action, so a post inside saveAccount waits for its step's commit.
    ib1->AfterPost = [this](ib::Query& q) {
        setNameEditable(false);
        // The save's own post leaves the commit to its step.
        ib::commitUnlessInAction(*q.transaction());
    };
    // Every open of the list, including a search or the reopen after a failed save, drops a
    // pending rename and re-enables the grid.
    ib1->AfterOpen = [this](ib::Query&) { clearRenameMark(); };

    auto* row = new QHBoxLayout(this);

    auto* search = new QGroupBox(QStringLiteral("Arama"), this);
    auto* sv = new QVBoxLayout(search);
    auto* boxes = new QHBoxLayout;
    auto box = [&](const char* name, const QString& text) {
        auto* e = new QLineEdit(text, search);
        e->setObjectName(QString::fromLatin1(name));
        e->installEventFilter(this);
        boxes->addWidget(e);
        return e;
    };
    Edit2 = box("Edit2", QStringLiteral("FIRMA ADI"));
    Edit3 = box("Edit3", QStringLiteral("ADI"));
    Edit4 = box("Edit4", QStringLiteral("SOYADI"));
    cxButton5 = new QPushButton(QStringLiteral("Hepsi"), search);
    cxButton5->setObjectName(QStringLiteral("cxButton5"));
    cxButton5->setAutoDefault(false);
    boxes->addWidget(cxButton5);
    sv->addLayout(boxes);

    DBGrid1 = new data::DataGrid(search);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSet(ib1);
    DBGrid1->setColumns({data::Column::of("CFIRMAADI", "Firma Adı", 220),
                         data::Column::of("CADI", "Adı", 120), data::Column::of("CSOYADI", "Soyadı", 120)});
    // The grid only moves the current row; the account is changed through the bound fields on the
    // right.
    DBGrid1->setReadOnly(true);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setWheelMovesDataSet(true);
    sv->addWidget(DBGrid1, 1);
    row->addWidget(search, 1);

    auto* right = new QVBoxLayout;
    auto* account = new QGroupBox(QStringLiteral("Müşteri Bilgileri"), this);
    buildFields(account);
    right->addWidget(account, 1);

    auto* actions = new QGroupBox(QStringLiteral("İşlemler"), this);
    auto* ah = new QHBoxLayout(actions);
    auto button = [&](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, actions);
        b->setObjectName(QString::fromLatin1(name));
        b->setMinimumSize(100, 32);
        b->setAutoDefault(false);
        ah->addWidget(b);
        return b;
    };
    cxButton1 = button("cxButton1", QStringLiteral("Ekle"));
    cxButton3 = button("cxButton3", QStringLiteral("Kaydet"));
    cxButton2 = button("cxButton2", QStringLiteral("Değiştir"));
    Label22 = new QLabel(QStringLiteral(".."), actions);
    Label22->setObjectName(QStringLiteral("Label22"));
    ah->addWidget(Label22, 1);
    right->addWidget(actions);
    row->addLayout(right, 1);

    connect(cxButton5, &QPushButton::clicked, this, &TForm7::openList);
    connect(cxButton1, &QPushButton::clicked, this, &TForm7::ekle);
    connect(cxButton2, &QPushButton::clicked, this, &TForm7::degistir);
    connect(cxButton3, &QPushButton::clicked, this, &TForm7::kaydet);

    setNameEditable(false);
    openList();
}

TForm7::~TForm7() {
    // The hooks are cleared before close so nothing ib1 does while closing calls back into this
    // screen as it is destroyed.
    ib1->AfterPost = nullptr;
    ib1->AfterOpen = nullptr;
    ib1->close();
    if (Form7 == this) Form7 = nullptr;
}

void TForm7::buildFields(QWidget* box) {
    auto* g = new QGridLayout(box);
    int n = 1;
    auto place = [&](const QString& caption, QWidget* edit, int row) {
        g->addWidget(new QLabel(caption, box), row, 0);
        g->addWidget(edit, row, 1, 1, 3);
    };
    DBComboBox1 = new data::DBComboBox(box);
    DBComboBox1->setObjectName(QStringLiteral("DBComboBox1"));
    DBComboBox1->addItems({QStringLiteral("MÜŞTERİ"), QStringLiteral("FİRMA"), QStringLiteral("DİĞER")});
    DBComboBox1->setEditable(true);
    DBComboBox1->setCharCase(data::DBEdit::CharCase::Upper);
    DBComboBox1->bind(ib1, QStringLiteral("CTIP"));
    place(QStringLiteral("Cari Tip:"), DBComboBox1, 0);
    fieldEdits.insert(QStringLiteral("CTIP"), DBComboBox1);

    auto edit = [&](const QString& column) {
        auto* e = new data::DBEdit(box);
        e->setObjectName(QStringLiteral("DBEdit%1").arg(n++));
        e->bind(ib1, column);
        e->setCharCase(data::DBEdit::CharCase::Upper);
        fieldEdits.insert(column, e);
        return e;
    };
    nameEdit = edit(QStringLiteral("CFIRMAADI"));
    nameEdit->setToolTip(QStringLiteral("Firmanın Tic.Ünvanı, Müşteri İse Adı soyadı Yazılmalı"));
    nameEdit->installEventFilter(this);
    place(QStringLiteral("Firma/Müşteri Adı:"), nameEdit, 1);
    // The other fields in two columns, so the screen fits a 768-line display.
    int i = 0;
    // i counts half-row cells from row 4: row 4 + i / 2, column (i % 2) * 2. Rows 0 and 1 hold the
    // type and the name, rows 2 and 3 the note.
    for (const FieldCaption& f : kFields) {
        data::DBEdit* e = edit(QString::fromLatin1(f.column));
        // The branch database's path and address keep their case.
        if (qstrcmp(f.column, "CNOT") == 0) {
            // CNOT takes rows 2 and 3 across all four grid columns wherever it stands in kFields,
            // and does not advance i.
            e->setCharCase(data::DBEdit::CharCase::Normal);
            e->setProperty("kvKeepCase", true);
            g->addWidget(new QLabel(QString::fromUtf8(f.caption), box), 2, 0, 1, 4);
            g->addWidget(e, 3, 0, 1, 4);
            continue;
        }
        // The address is the long one: a line of its own.
        if (qstrcmp(f.column, "CADRES") == 0) {
            // Rounds i up to even so the address starts a fresh row. CADRES comes fourth with i at
            // 3, so i becomes 4, the address fills row 6, and i moves on to 6.
            i += i % 2;
            g->addWidget(new QLabel(QString::fromUtf8(f.caption), box), 4 + i / 2, 0);
            g->addWidget(e, 4 + i / 2, 1, 1, 3);
            i += 2;
            continue;
        }
        const int row = 4 + i / 2, col = (i % 2) * 2;
        g->addWidget(new QLabel(QString::fromUtf8(f.caption), box), row, col);
        g->addWidget(e, row, col + 1);
        ++i;
    }
    // The first row below the fields takes the spare height, and (i + 1) / 2 counts a half-filled
    // last row. With all of kFields placed, i ends at 20, the last field sits in row 13 and row 14
    // stretches.
    g->setRowStretch(4 + (i + 1) / 2, 1);
}

bool TForm7::editing() const {
    return ib1->state() == ib::DataSetState::Edit || ib1->state() == ib::DataSetState::Insert;
}

void TForm7::setNameEditable(bool on) {
    nameEdit->setReadOnly(!on);
}

void TForm7::clearRenameMark() {
    addegisimi = false;
    m_renameCid = 0;
    DBGrid1->setEnabled(true);
}

bool TForm7::eventFilter(QObject* watched, QEvent* event) {
    // Focusing any search box empties all three, so only the box being typed in holds a criterion.
    if (event->type() == QEvent::FocusIn) {
        if (watched == Edit2 || watched == Edit3 || watched == Edit4) {
            Edit2->clear();
            Edit3->clear();
            Edit4->clear();
        } else if (watched == nameEdit && ib1->active()) {
            if (const ib::Field* f = ib1->findField(QStringLiteral("CFIRMAADI"))) eskiad = f->asString();
        }
    } else if (event->type() == QEvent::KeyPress && isEnter(static_cast<QKeyEvent*>(event)->key())) {
        if (watched == Edit2) {
            ara(CustomerColumn::FirmaAdi, Edit2->text());
            return true;
        }
        if (watched == Edit3) {
            ara(CustomerColumn::Adi, Edit3->text());
            return true;
        }
        if (watched == Edit4) {
            ara(CustomerColumn::Soyadi, Edit4->text());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TForm7::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Showing the screen opens the full list, once: a restored window keeps its place.
    if (m_shown) return;
    m_shown = true;
    // An account being edited is left as it is instead of the list being reloaded under it.
    if (!editing()) openList();
}

void TForm7::openList() {
    ui::runStep([&] { backoffice::accounts::openCustomerList(*ib1); });
    setNameEditable(false);
}

void TForm7::ara(CustomerColumn column, const QString& text) {
    // On a failed search nothing more happens here: no read-only reset and no empty-list message.
    if (!ui::runStep([&] { backoffice::accounts::openCustomersContaining(*ib1, column, text); })) return;
    setNameEditable(false);
    if (ib1->isEmpty()) ui::dialogs().information(kTitle, kNoMatch);
}

void TForm7::ekle() {
    const std::optional<QString> name =
        ui::dialogs().input(QStringLiteral("Firma Arama:"), QStringLiteral("Firma Adı:"), QString());
    if (!name || name->isEmpty()) return;
    ekleAd(*name);
}

void TForm7::ekleAd(const QString& name) {
    const kv::Session s = shell::currentSession();
    const bool added = ui::runStepValue([&] {
                           // Unsaved edits of the current row are dropped before the list is
                           // reopened on similar names.
                           if (editing()) ib1->cancel();
                           // A similar name shows the accounts that have it and adds nothing.
                           backoffice::accounts::openSimilarNames(*ib1, name);
                           // Returning false skips the rest of ekleAd: the name box stays
                           // read-only and no account is added.
                           if (!ib1->isEmpty()) return false;
                           const qint64 cid = backoffice::accounts::addAccount(*s.db, *s.tr, name);
                           // Reopened so the new account is in the list. locate falls back to the
                           // last row if its key is not found, and the row is put into edit so its
                           // fields can be filled in.
                           backoffice::accounts::openSimilarNames(*ib1, name);
                           if (!ib1->locate(QStringLiteral("CID"), {cid})) ib1->last();
                           ib1->edit();
                           return true;
                       }).value_or(false);
    if (!added) return;
    setNameEditable(true);
    nameEdit->setFocus();
    clearRenameMark();
}

void TForm7::degistir() {
    // Needs a current account. The grid is disabled so the marked row cannot be left until kaydet
    // or a reopen clears the mark.
    if (!ib1->active() || ib1->isEmpty()) return;
    addegisimi = true;
    m_renameCid = ib1->fieldByName(QStringLiteral("CID")).asLargeInt();
    DBGrid1->setEnabled(false);
    setNameEditable(true);
    nameEdit->setFocus();
    // eskiad is filled here only when no focus on the name box has set it yet.
    if (eskiad.isEmpty()) eskiad = ib1->fieldByName(QStringLiteral("CFIRMAADI")).asString();
}

void TForm7::kaydet() {
    // The rename applies only while the current row is still the marked account. For example,
    // marked CID 42 but current CID 17 passes 0, and saveAccount just posts the edits.
    const bool rename = addegisimi && m_renameCid != 0 && ib1->active() && !ib1->isEmpty() &&
                        ib1->fieldByName(QStringLiteral("CID")).asLargeInt() == m_renameCid;
    backoffice::accounts::AccountRecord record;
    // The callbacks read ib1 live, so saveAccount sees the name and its old value as they are when
    // it calls them.
    record.editing = [this] { return ib1->active() && editing(); };
    record.post = [this] {
        ib1->post();
        Label22->setText(QStringLiteral("Data yazıldı"));
    };
    record.name = [this] { return ib1->fieldByName(QStringLiteral("CFIRMAADI")).asString(); };
    // oldValue is the stored name while the row is being edited; saveAccount uses it as the old
    // name in that case.
    record.storedName = [this] {
        return ib1->fieldByName(QStringLiteral("CFIRMAADI")).oldValue().toString();
    };
    const kv::Session s = shell::currentSession();
    const auto saved = ui::runStepValue([&] {
        return backoffice::accounts::saveAccount(*s.db, *s.tr, record, rename ? m_renameCid : 0,
                                                 eskiad,
                                                 [this](const QString& text) { Label22->setText(text); });
    });
    // No value means the step failed. The cancel and the reopen also clear the rename mark through
    // AfterOpen.
    if (!saved) {
        // What the list shows may be ahead of the database now.
        if (editing()) ib1->cancel();
        openList();
        return;
    }
    if (*saved == backoffice::accounts::AccountSaved::Renamed)
        ui::dialogs().information(kTitle, QStringLiteral("Firma Adı Tüm DB lerde Güncellendi"));
    setNameEditable(false);
    clearRenameMark();
}

namespace backoffice {

TForm7* showCustomers() {
    // Reached from other screens than its menu entry: the entry's right all the same.
    if (!shell::userHasRights({QStringLiteral("CARIEKRAN")})) return nullptr;
    // A user without the right returns above, so even an already open screen is not brought
    // forward for them.
    if (Form7) {
        bringToFront(Form7);
        return Form7;
    }
    auto* f = new TForm7;
    showChildWindow(f);
    f->openList();
    return f;
}

} // namespace backoffice
