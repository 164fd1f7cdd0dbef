/*
 * The users and rights form. The constructor binds the grid and the edits to ib1 and hooks the
 * query's new-record, scroll and open callbacks. It builds one single-character edit per kRights
 * entry and then opens the list. The four buttons pass their work to the shell::users steps
 * through ui::runStep. The password field DBEdit2 is not bound to any field: saveRow receives its
 * text, and rowChanged clears it whenever the current row changes or the list reopens.
 */
#include "shell/users_form.h"

#include "common/step_runner.h"
#include "platform/data/data_grid.h"
#include "platform/data/db_edits.h"
#include "platform/ib/ib.h"
#include "platform/ui/dialogs.h"
#include "shell/main_session.h"
#include "shell/user_queries.h"
#include "shell/user_steps.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TForm4* Form4 = nullptr;

namespace {

// Every right column of KUL (those without an edit keep what the row holds).
const QStringList& allRights() {
    // All 18 right columns of KUL, five more than the 13 with an edit on this screen.
    static const QStringList cols = shell::users::rightColumns();
    return cols;
}

struct RightCaption {
    const char* caption;
    const char* column;
};

// Screen order: it sets the grid cell of each edit, the order of rightEdits and the names DBEdit5
// to DBEdit17.
const RightCaption kRights[] = {
    {"Tanımlamalar:", "KULEKRAN"},          {"Cari Ekranlar:", "CARIEKRAN"},
    {"Ürün Ekranı:", "URUNEKRAN"},          {"Stok Alış Ekranı:", "STOKEKRAN"},
    {"Kasa Ekranı:", "KASAEKRAN"},          {"Rapor Ekranı:", "RAPOREKRAN"},
    {"Satış Ekranı:", "SATISEKRAN"},        {"Par.Satış Ekranı:", "PARSATEKRAN"},
    {"Fiş Kes/Değiştir:", "CEKSENETEKRAN"}, {"Ürün İadesi:", "PARSATEKRANYETKI"},
    {"Satış Yapma:", "SATISEKRANYETKI"},    {"Fiyat Değiştirme", "CEKSENETEKRANYETKI"},
    {"Mobil Fiyat Gör", "URUNEKRANYETKI"},
};

// Edit and Insert both count as a row being edited.
bool editing(const ib::Query* q) {
    return q->state() == ib::DataSetState::Edit || q->state() == ib::DataSetState::Insert;
}

} // namespace

const QStringList& TForm4::rightColumns() {
    // Built once, from kRights, in the same order.
    static const QStringList cols = [] {
        QStringList l;
        for (const RightCaption& r : kRights) l << QString::fromLatin1(r.column);
        return l;
    }();
    return cols;
}

TForm4::TForm4(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral("Kullanıcı ve Yetkilendirme"));
    setWindowFlags(windowFlags() & ~(Qt::WindowMinMaxButtonsHint));

    const kv::Session s = shell::currentSession();
    ib1 = new ib::Query(s.db, s.tr, this);
    ib1->setObjectName(QStringLiteral("ib1"));
    shell::users::makeUserDataSet(*ib1);
    // A new user starts with every right refused.
    ib1->OnNewRecord = [](ib::Query& q) {
        // All 18 columns get "H", including the five that have no edit on the screen.
        for (const QString& r : allRights()) q.fieldByName(r).setAsString(QStringLiteral("H"));
    };
    // After each scroll and each open, rowChanged locks the name and clears the password.
    ib1->AfterScroll = [this](ib::Query&) { rowChanged(); };
    ib1->AfterOpen = [this](ib::Query&) { rowChanged(); };

    auto* column = new QVBoxLayout(this);

    DBGrid1 = new data::DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSet(ib1);
    DBGrid1->setColumns({data::Column::of("KULAD", "Kul.Adı", 80), data::Column::of("KULADI", "Adı", 140),
                         data::Column::of("KULSOYADI", "Soyadı", 140),
                         data::Column::of("KULBIRIM", "Birimi", 120)});
    DBGrid1->setReadOnly(true);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setMinimumHeight(160);
    column->addWidget(DBGrid1, 1);

    auto* body = new QHBoxLayout;
    column->addLayout(body);

    auto* userBox = new QGroupBox(QStringLiteral("Kullanıcı"), this);
    auto* ug = new QGridLayout(userBox);
    auto label = [](const QString& text, QWidget* parent) { return new QLabel(text, parent); };
    DBEdit1 = new data::DBEdit(userBox);
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    DBEdit1->bind(ib1, QStringLiteral("KULAD"));
    DBEdit1->setCharCase(data::DBEdit::CharCase::Upper);
    DBEdit1->setFieldMaxLength(5);
    DBEdit2 = new QLineEdit(userBox);
    DBEdit2->setObjectName(QStringLiteral("DBEdit2"));
    DBEdit2->setEchoMode(QLineEdit::Password);
    DBEdit2->setMaxLength(5);
    DBEdit2->setPlaceholderText(QStringLiteral("değişmez"));
    DBEdit3 = new data::DBEdit(userBox);
    DBEdit3->setObjectName(QStringLiteral("DBEdit3"));
    DBEdit3->bind(ib1, QStringLiteral("KULADI"));
    DBEdit4 = new data::DBEdit(userBox);
    DBEdit4->setObjectName(QStringLiteral("DBEdit4"));
    DBEdit4->bind(ib1, QStringLiteral("KULSOYADI"));
    ug->addWidget(label(QStringLiteral("Kul.Adı:"), userBox), 0, 0);
    ug->addWidget(DBEdit1, 0, 1);
    ug->addWidget(label(QStringLiteral("Şifre:"), userBox), 1, 0);
    ug->addWidget(DBEdit2, 1, 1);
    ug->addWidget(label(QStringLiteral("Adı:"), userBox), 2, 0);
    ug->addWidget(DBEdit3, 2, 1);
    ug->addWidget(label(QStringLiteral("Soyadı"), userBox), 3, 0);
    ug->addWidget(DBEdit4, 3, 1);
    ug->setRowStretch(4, 1);
    body->addWidget(userBox);

    auto* rightsBox = new QGroupBox(QStringLiteral("Yetkiler"), this);
    buildRights(rightsBox);
    body->addWidget(rightsBox);

    auto* actions = new QGroupBox(QStringLiteral("İşlemler"), this);
    auto* ac = new QVBoxLayout(actions);
    auto button = [actions, ac](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, actions);
        b->setObjectName(QString::fromLatin1(name));
        b->setMinimumSize(100, 32);
        ac->addWidget(b);
        return b;
    };
    Button1 = button("Button1", QStringLiteral("Ekle"));
    Button2 = button("Button2", QStringLiteral("Değiştir"));
    Button3 = button("Button3", QStringLiteral("Kaydet"));
    Button4 = button("Button4", QStringLiteral("Sil"));
    ac->addStretch(1);
    body->addWidget(actions);

    connect(Button1, &QPushButton::clicked, this, &TForm4::Ekle);
    connect(Button2, &QPushButton::clicked, this, &TForm4::Degistir);
    connect(Button3, &QPushButton::clicked, this, [this]() { Kaydet(); });
    connect(Button4, &QPushButton::clicked, this, [this]() { Sil(); });

    openList();
}

TForm4::~TForm4() {
    // The hooks reach into this form's widgets, so they are unhooked before the query is closed
    // and the form is torn down.
    ib1->AfterScroll = nullptr;
    ib1->AfterOpen = nullptr;
    ib1->close();
    if (Form4 == this) Form4 = nullptr;
}

QWidget* TForm4::buildRights(QGroupBox* box) {
    auto* g = new QGridLayout(box);
    int i = 0;
    for (const RightCaption& r : kRights) {
        auto* e = new data::DBEdit(box);
        e->setObjectName(QStringLiteral("DBEdit%1").arg(5 + i));
        e->setProperty("kvRightColumn", QString::fromLatin1(r.column));
        e->bind(ib1, QString::fromLatin1(r.column));
        e->setCharCase(data::DBEdit::CharCase::Upper);
        // One character per right.
        e->setFieldMaxLength(1);
        e->setMaximumWidth(32);
        // Every right edit is filtered, so eventFilter gives it one-keystroke entry.
        e->installEventFilter(this);
        rightEdits << e;
        // Seven rows per column pair: i from 0 to 6 fills columns 0 and 1, i from 7 to 12 fills
        // columns 2 and 3; e.g. i = 9 puts its label at row 2, column 2 and its edit at column 3.
        const int row = i % 7, col = (i / 7) * 2;
        g->addWidget(new QLabel(QString::fromUtf8(r.caption), box), row, col);
        g->addWidget(e, row, col + 1);
        ++i;
    }
    return box;
}

bool TForm4::eventFilter(QObject* watched, QEvent* event) {
    // One keystroke per right: the key replaces what the edit held, and
    // releasing it moves on to the next control.
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        auto* e = static_cast<data::DBEdit*>(watched);
        // Selecting all before a printable key lands means the typed character replaces the one
        // held, within the one-character limit.
        if (rightEdits.contains(e) && !k->text().isEmpty() && k->text().at(0).isPrint()) e->selectAll();
    } else if (event->type() == QEvent::KeyRelease) {
        auto* k = static_cast<QKeyEvent*>(event);
        const int key = k->key();
        // Tab, Backtab and the modifier keys are left out, so moving back with Shift+Tab or
        // holding Shift does not also jump a control.
        const bool navigation = key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Shift ||
                                key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
                                key == Qt::Key_CapsLock;
        // Auto-repeated releases are ignored, so holding a key does not run through the edits;
        // false lets the release still reach the edit.
        if (!navigation && !k->isAutoRepeat() && rightEdits.contains(static_cast<data::DBEdit*>(watched))) {
            focusNextChild();
            return false;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TForm4::openList() {
    const kv::Session s = shell::currentSession();
    ui::runStep([&] { shell::users::openList(*s.db, *s.tr, *ib1); });
    // The name stays locked after the list opens; only Ekle unlocks it.
    DBEdit1->setEnabled(false);
}

void TForm4::rowChanged() {
    // The name of a saved user stays as it is: documents carry copies of it.
    if (ib1->state() != ib::DataSetState::Insert) DBEdit1->setEnabled(false);
    DBEdit2->clear();
}

void TForm4::Ekle() {
    if (!ib1->active()) return;
    // When runStep reports failure, the form is left as it was.
    if (!ui::runStep([&] { ib1->append(); })) return;
    DBEdit2->clear();
    DBEdit1->setEnabled(true);
    DBEdit1->setFocus();
}

void TForm4::Degistir() {
    if (!ib1->active() || ib1->isEmpty()) return;
    ui::runStep([&] {
        // Already editing or inserting means nothing to start; an inserted row stays an insert.
        if (!editing(ib1)) ib1->edit();
    });
}

bool TForm4::Kaydet() {
    if (!ib1->active()) return false;
    // A password typed on a browsed row starts the edit by itself.
    if (!editing(ib1) && !DBEdit2->text().isEmpty() && !ib1->isEmpty()) ib1->edit();
    if (!editing(ib1)) return false;
    QStringList rights;
    // The 13 columns that have an edit, in screen order; saveRow writes these in capitals.
    for (data::DBEdit* e : rightEdits) rights << e->link()->fieldName();
    std::optional<shell::users::Refusal> refused;
    const kv::Session s = shell::currentSession();
    if (!ui::runStep([&] { refused = shell::users::saveRow(*s.db, *s.tr, *ib1, DBEdit2->text(), rights); }))
        return false;
    if (refused) {
        ui::dialogs().warning(ui::appTitle(), refused->message);
        // Back where the mend is typed.
        (refused->aboutPassword ? static_cast<QWidget*>(DBEdit2) : DBEdit1)->setFocus();
        return false;
    }
    // After a save the password field empties and the name locks again.
    DBEdit2->clear();
    DBEdit1->setEnabled(false);
    return true;
}

bool TForm4::Sil() {
    // The same message serves a refused row and a declined confirmation.
    const QString refused =
        QStringLiteral("Aktif Kayıt Yok veya Silme İptal Edildi veya Bu kullanıcıyı silemezsiniz..");
    if (!shell::users::mayDelete(*ib1)) {
        ui::dialogs().information(ui::appTitle(), refused);
        return false;
    }
    const std::optional<QString> answer =
        ui::dialogs().input(QStringLiteral("Silme Onayı"), QStringLiteral("Eminmisiniz(E/H)"), QStringLiteral("H"));
    // A cancelled dialog counts as "H"; only exactly "E" goes on, so "e" does not delete.
    if (answer.value_or(QStringLiteral("H")) != QLatin1String("E")) {
        ui::dialogs().information(ui::appTitle(), refused);
        return false;
    }
    const kv::Session s = shell::currentSession();
    // The result of runStep is returned.
    return ui::runStep([&] { shell::users::deleteRow(*s.db, *s.tr, *ib1); });
}
