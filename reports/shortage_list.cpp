/*
 * Runs the shortage list screen: products noted as missing, each entry carrying who noted it, its
 * supplier, a description and a done mark. Products are added by barcode, by name or through the
 * product finder. Every change goes through a reports::shortage step inside ui::runStep, then the
 * screen relists through sonListe, and returnTo puts the cursor back on the touched entry. Unlike
 * the ReportFrame screens, this is a plain QWidget that owns its dataset on the connection and
 * transaction current when it was built. A pick in the finder under "eksik" comes back through the
 * caller registered in the constructor, which the destructor removes only while it is still this
 * screen's.
 */
#include "reports/shortage_list.h"

#include "backoffice/product_card.h"
#include "backoffice/product_queries.h"
#include "common/capitals.h"
#include "common/step_runner.h"
#include "platform/data/data_grid.h"
#include "platform/ib/action.h"
#include "platform/ib/ib.h"
#include "platform/os/seams.h"
#include "platform/ui/dialogs.h"
#include "reports/shortage_queries.h"
#include "reports/shortage_steps.h"
#include "sales/product_finder.h"
#include "sales/sale_queries.h"
#include "shell/main_session.h"

#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

TForm24* Form24 = nullptr;

namespace {

namespace Q = reports::shortage;
// Title of the input dialogs that edit a cell.
const QString kAsk = QStringLiteral("Bilgi Girişi");

void info(const QString& text) {
    ui::dialogs().information(ui::appTitle(), text);
}

// Read anew at each call rather than kept, so every step uses the session current at that moment.
kv::Session session() {
    return shell::currentSession();
}

} // namespace

TForm24::TForm24(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Form24"));
    setWindowTitle(QStringLiteral("Eksik Listesi Raporu"));

    // ib1 is bound to the session current at construction and is owned by this widget.
    const kv::Session s = shell::currentSession();
    ib1 = new ib::Query(s.db, s.tr, this);
    ib1->setObjectName(QStringLiteral("ib1"));

    cxGrid1 = new data::DataGrid(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setDataSet(ib1);
    cxGrid1->setColumns({data::Column::of("ULTARIH", "Tarih", 80, "dd.mm.yyyy"),
                         data::Column::of("ULSAAT", "Saat", 55, "hh:mm"),
                         data::Column::of("ULBARKOD", "Barkod", 110), data::Column::of("ULAD", "Ürün Adı", 220),
                         data::Column::of("ULGRUP1", "Ürün Grubu", 80),
                         data::Column::of("ULALFIY", "Al.Fiy.", 70, "#,##0.00"),
                         data::Column::of("ULSATFIY", "Sat.Fiy.", 70, "#,##0.00"),
                         data::Column::of("ULFIRMA", "Son Alınan Firma", 130),
                         data::Column::of("ULACIKLAMA", "Açıklama", 150), data::Column::of("ULKUL", "Kullanıcı", 70),
                         data::Column::of("ULKULAD", "Pers.Adı", 90), data::Column::of("ULTAMAMLANDI", "Ok?", 35),
                         data::Column::of("ADET", "Adet", 50)});
    cxGrid1->setReadOnly(true);
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->setSortOnHeaderClick(true);
    // Entries marked E in ULTAMAMLANDI are red and all others blue; the styler never returns
    // nullopt, so every row gets a colour.
    cxGrid1->setRowStyler([](const data::DataGrid& g, int row) -> std::optional<data::DataGrid::RowStyle> {
        data::DataGrid::RowStyle s;
        s.foreground = g.value(row, QStringLiteral("ULTAMAMLANDI")).toString() == QLatin1String("E") ? Qt::red
                                                                                                     : Qt::blue;
        return s;
    });
    // A double click edits the supplier, description or staff cell through a prompt; any other
    // column opens the product card (editCell).
    connect(cxGrid1, &data::DataGrid::cellDoubleClicked, this,
            [this](int row, int column, const QString&) { editCell(row, column); });

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setPlaceholderText(QStringLiteral("Barkod Okutun"));
    caps::typeInCapitals(Edit1);
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setPlaceholderText(QStringLiteral("İsminiz"));
    Edit3 = new QLineEdit(this);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    Edit3->setPlaceholderText(QStringLiteral("ÜRÜN ADI"));
    caps::typeInCapitals(Edit3);
    auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    btn1 = button("btn1", QStringLiteral("     Tamamlandı!"));
    btn2 = button("btn2", QStringLiteral("Tamamlanmadı!"));
    btn3 = button("btn3", QStringLiteral("Tabloyu Boşalt"));
    Button1 = button("Button1", QStringLiteral("Son Listeyi Aç"));
    sp2 = new QToolButton(this);
    sp2->setObjectName(QStringLiteral("sp2"));
    sp2->setText(QStringLiteral("Seçileni Sil"));
    sp2->setToolTip(QStringLiteral("Seçilen Ürünü Sil"));
    sp3 = new QToolButton(this);
    sp3->setObjectName(QStringLiteral("sp3"));
    sp3->setText(QStringLiteral("Excel"));
    sp3->setToolTip(QStringLiteral("Listeyi Excele At"));

    auto* top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("Barkod:"), this), 0, 0);
    top->addWidget(Edit1, 0, 1);
    top->addWidget(new QLabel(QStringLiteral("Personel Adı:"), this), 0, 2);
    top->addWidget(Edit2, 0, 3);
    top->addWidget(new QLabel(QStringLiteral("Ürün Adı:"), this), 1, 0);
    top->addWidget(Edit3, 1, 1, 1, 3);
    top->setColumnStretch(1, 2);
    top->setColumnStretch(3, 1);
    auto* buttons = new QHBoxLayout;
    // btn3, which empties the whole table, sits apart at the far end, behind the stretch.
    for (QWidget* w : std::initializer_list<QWidget*>{btn1, btn2, Button1, sp2, sp3})
        buttons->addWidget(w);
    buttons->addStretch(1);
    buttons->addWidget(btn3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    layout->addWidget(cxGrid1, 1);

    connect(Edit1, &QLineEdit::returnPressed, this, [this] { addByBarcode(Edit1->text()); });
    connect(Edit3, &QLineEdit::returnPressed, this, [this] { addByName(Edit3->text()); });
    connect(Button1, &QPushButton::clicked, this, [this] { sonListe(); });
    connect(btn1, &QPushButton::clicked, this, [this] { markDone(true); });
    connect(btn2, &QPushButton::clicked, this, [this] { markDone(false); });
    connect(btn3, &QPushButton::clicked, this, [this] { emptyTable(); });
    connect(sp2, &QToolButton::clicked, this, [this] { deleteSelected(); });
    connect(sp3, &QToolButton::clicked, this, [this] { exportExcel(); });
    // The filter turns a double click on Edit1 into pasting the clipboard text (eventFilter).
    Edit1->installEventFilter(this);

    // The finder's pick of "eksik": the entry, then the list again.
    QPointer<TForm24> self(this);
    // The finder holds only a QPointer, so a pick after this screen is gone does nothing but still
    // reports the pick as handled. A pick re-enables the screen that addByName disabled, adds the
    // product, closes the finder's list and relists through Button1.
    TForm30::registerCaller(QStringLiteral("eksik"), this, [self](TForm30& f, ib::Query& product) {
        if (!self) return true;
        self->setEnabled(true);
        self->urun_ekle(product.fieldByName(QStringLiteral("UID")).asLargeInt());
        f.ib1->close();
        self->Button1->click();
        return true;
    });

    // The staff name starts as the session user; each add stores whatever Edit2 holds at that
    // moment.
    Edit2->setText(session().user);
    // The list is open before the first show, and the width fits all columns up to 1300 pixels.
    sonListe();
    resize(std::min(1300, cxGrid1->widthForAllColumns() + 24), 560);
}

TForm24::~TForm24() {
    // Another screen may have registered under "eksik" since; that registration is left alone.
    if (TForm30::callerScreen(QStringLiteral("eksik")) == this) TForm30::unregisterCaller(QStringLiteral("eksik"));
    ib1->close();
    if (Form24 == this) Form24 = nullptr;
}

void TForm24::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Focus returns to the barcode field each time the screen is shown, ready for the next scan.
    Edit1->setFocus();
}

bool TForm24::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edit1 && event->type() == QEvent::MouseButtonDblClick) {
        Edit1->setText(os::clipboard().text());
        // Returning true swallows the double click, so the field's own handling of it does not
        // run.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ------------------------------------------------------------ the list

bool TForm24::sonListe() {
    // Returns whether the list opened. The guard is dismissed only after openList returns, so a
    // throw leaves ib1 closed.
    return ui::runStep([&] {
        auto closeList = qScopeGuard([this] { ib1->close(); }); // a list that failed, before the message
        Q::openList(*ib1);
        closeList.dismiss();
    });
}

// 0 stands for no entry (nothing open or no rows); markDone then does nothing, and returnTo tries
// no locate.
qint64 TForm24::currentEntry() const {
    if (!ib1->active() || ib1->isEmpty()) return 0;
    return ib1->fieldByName(QStringLiteral("ULID")).asLargeInt();
}

void TForm24::returnTo(qint64 ulid) {
    // When relisting fails, no locate is tried; focus goes back to the barcode field in every
    // case.
    if (sonListe() && ulid) ib1->locate(QStringLiteral("ULID"), {ulid});
    Edit1->setFocus();
}

void TForm24::clearAndFocus() {
    Edit1->clear();
    Edit3->clear();
    Edit1->setFocus();
}

// ------------------------------------------------------------ adding

bool TForm24::urun_ekle(qint64 uid) {
    // The entry is stored under the name typed in Edit2, which may differ from the session user.
    return ui::runStep([&] { Q::addProduct(session(), uid, Edit2->text()); });
}

TForm24::AddResult TForm24::addByBarcode(const QString& text) {
    const QString code = text.trimmed();
    // Codes shorter than six characters after trimming are refused before any query; "12345" is
    // refused and "123456" goes on.
    if (code.size() < 6) {
        info(QStringLiteral("Barkod 6 karakterden az olamaz.."));
        clearAndFocus();
        return AddResult::Refused;
    }
    const std::optional<Q::BarcodeAdded> added =
        ui::runStepValue([&] { return Q::addByBarcode(session(), code, Edit2->text()); });
    // Not found and several matches clear the fields without relisting, since nothing changed.
    if (added && (added->outcome == Q::BarcodeAdd::NotFound || added->outcome == Q::BarcodeAdd::Several)) {
        info(added->outcome == Q::BarcodeAdd::NotFound ? QStringLiteral("Ürün Bulunamadı..")
                                                       : QStringLiteral("Birden Fazla Ürün Bulundu. Barkod eklenemez."));
        clearAndFocus();
        return AddResult::Refused;
    }
    // urid takes the product of every barcode that got past the two refusals above, including one
    // that was already listed.
    if (added) urid = added->uid;
    // Only a new entry counts as Added; a product already on the list comes back as Refused after
    // the notice.
    const AddResult result = added && added->outcome == Q::BarcodeAdd::Added ? AddResult::Added : AddResult::Refused;
    if (added && added->outcome == Q::BarcodeAdd::Listed) info(QStringLiteral("Bu Ürün listede mevcut."));
    sonListe();
    clearAndFocus();
    return result;
}

TForm24::AddResult TForm24::addByName(const QString& text) {
    // Names of three characters or fewer after trimming are ignored silently: " abc " is refused
    // and "abcd" is searched.
    if (text.trimmed().size() <= 3) return AddResult::Refused;
    const QString name = text.trimmed();
    // The trimmed name is written back so the field shows exactly what was searched.
    Edit3->setText(name);
    QList<qint64> found;
    const kv::Session s = shell::currentSession();
    if (!ui::runStep([&] { found = Q::productsByName(*s.db, *s.tr, name); }))
        return AddResult::Refused;
    if (found.isEmpty()) {
        info(QStringLiteral("Ürün Bulunamadı"));
        return AddResult::Refused;
    }
    if (found.size() > 1) {
        // The screen stays disabled until the pick registered under "eksik" re-enables it.
        setEnabled(false);
        TForm30* finder = TForm30::openFor(QStringLiteral("eksik"));
        Edit3->clear();
        finder->search(name);
        return AddResult::Choosing;
    }
    // A single match is added directly; the list is reread even when the add failed.
    const bool added = urun_ekle(found.first());
    sonListe();
    clearAndFocus();
    return added ? AddResult::Added : AddResult::Refused;
}

// ------------------------------------------------------------ edits

bool TForm24::markDone(bool done) {
    // Works on the dataset's current row, not on a row of the grid passed in.
    const qint64 ulid = currentEntry();
    if (!ulid) return false;
    const bool ok = ui::runStep([&] { Q::markDone(session(), ulid, done); });
    // Relists whether or not the change succeeded, so the grid shows what the database now holds.
    returnTo(ulid);
    return ok;
}

bool TForm24::editCell(int row, int column) {
    if (!ib1->active() || ib1->isEmpty() || row < 0 || column < 0) return false;
    // Both ids come from the clicked row by field name, not from the dataset's cursor.
    const qint64 ulid = cxGrid1->value(row, QStringLiteral("ULID")).toLongLong();
    const qint64 uid = cxGrid1->value(row, QStringLiteral("UID")).toLongLong();
    bool ok = true;
    // Each prompt starts with the cell's current text; a cancelled prompt leaves ok true and
    // changes nothing.
    const auto ask = [&](const QString& prompt, const QString& field) {
        return ui::dialogs().input(kAsk, prompt, cxGrid1->value(row, field).toString());
    };
    switch (column) {
    // Only the supplier change also receives the product id.
    case kSupplierColumn:
        if (const auto answer = ask(QStringLiteral("Alınan Firmayı Giriniz?"), QStringLiteral("ULFIRMA")))
            ok = ui::runStep([&] { Q::changeSupplier(session(), ulid, uid, *answer); });
        break;
    case kDescriptionColumn:
        if (const auto answer = ask(QStringLiteral("Açıklama Giriniz?"), QStringLiteral("ULACIKLAMA")))
            ok = ui::runStep([&] { Q::changeDescription(session(), ulid, *answer); });
        break;
    case kStaffColumn:
        if (const auto answer = ask(QStringLiteral("Personel Giriniz?"), QStringLiteral("ULKULAD")))
            ok = ui::runStep([&] { Q::changeStaff(session(), ulid, *answer); });
        break;
    default:
        // Any other column opens the product card on that product, and ok stays true.
        TForm8::openOn(backoffice::products::byId(uid));
        break;
    }
    // The list is reread after every branch, including a cancelled prompt.
    returnTo(ulid);
    return ok;
}

bool TForm24::deleteSelected() {
    if (!ib1->active() || ib1->isEmpty()) return false;
    if (!ui::dialogs().question(QStringLiteral("Onay"), QStringLiteral("Ürün Silinsin mi?"))) return false;
    // The step removes by the product of the current row (UID), not by the entry's ULID.
    const qint64 uid = ib1->fieldByName(QStringLiteral("UID")).asLargeInt();
    const bool ok = ui::runStep([&] { Q::removeProduct(session(), uid); });
    sonListe();
    return ok;
}

QString TForm24::exportExcel() {
    if (!ib1->active() || ib1->isEmpty()) return QString();
    // Suggested in the home directory as eksik.xls.
    QString file = ui::dialogs().saveFile(QStringLiteral("Excel'e Aktar"), QDir::homePath(),
                                          QStringLiteral("Excel 97-2003 Çalışma Kitabı (*.xls)"),
                                          QStringLiteral("eksik.xls"));
    if (file.isEmpty()) return QString();
    // When the chosen path has no dot, .xls is appended.
    if (!file.contains(QLatin1Char('.'))) file += QStringLiteral(".xls");
    QString error;
    if (!cxGrid1->exportXls(file, &error)) {
        ui::dialogs().error(ui::appTitle(), error);
        return QString();
    }
    // Returns the written path; it is empty when the list is empty, the dialog was cancelled or
    // writing failed.
    return file;
}

bool TForm24::emptyTable() {
    if (!ui::dialogs().question(QStringLiteral("Önemli Onay"), QStringLiteral("Tablo Boşaltılsın mı?"))) return false;
    // ib1 is closed before the rows are removed and reopened afterwards, whether or not the step
    // succeeded.
    ib1->close();
    const bool ok = ui::runStep([] { Q::emptyTable(session()); });
    sonListe();
    return ok;
}

