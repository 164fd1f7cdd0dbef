// What a screen is meant to save is saved as typed: every data-aware text
// edit of the record (found by type, so a new one is covered too) gets SQL
// metacharacters and Turkish letters, the screen saves, and each column is
// read back through the database: the typed text in capitals (the program
// types in capitals) unless the field keeps its letters, cut at its column.
// A 10 000-character text is cut at the column with a Turkish message.
#include "tests/hostile/hostile_env.h"

#include "backoffice/customers.h"
#include "backoffice/expenses.h"
#include "backoffice/product_card.h"
#include "backoffice/product_groups.h"
#include "common/capitals.h"
#include "common/upper_tr.h"
#include "platform/data/db_edits.h"
#include "shell/mainform.h"
#include "shell/users_form.h"
#include "tests/fixtures/window_input.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <functional>

namespace {

using hostile::HostileEnv;

struct SaveCase {
    const char* name;
    const char* entry;
    std::function<ib::Query*(QWidget*)> dataset;
    std::function<void(QWidget*)> start; // a new or an edited record
    std::function<bool(QWidget*)> save;
    const char* table;
    const char* key;
    QStringList otherwise = {}; // columns a screen stores otherwise (digits only, right marks)
};

// The data-aware text edits of the screen bound to the dataset's text columns.
QList<data::DBEdit*> textEdits(QWidget* screen, ib::Query* ds, const QStringList& otherwise) {
    QList<data::DBEdit*> out;
    for (data::DBEdit* e : screen->findChildren<data::DBEdit*>()) {
        ib::Field* f = e->link()->field();
        if (e->link()->dataSet() != ds || !f || f->type() != ib::DataType::String) continue;
        if (otherwise.contains(f->name()) || e->isReadOnly() || !e->isEnabled() || !e->isVisibleTo(screen))
            continue;
        out << e;
    }
    return out;
}

void typeAtOnce(QWidget* w, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
}

TEST(HostileSaving, TextEditsSaveWhatWasTypedTurkishLettersAndQuotesIncluded) {
    HostileEnv h;
    ASSERT_TRUE(h.started);
    h.seedRows();
    const QList<SaveCase> cases = {
        {"Ürün Grup Tanımı", "UrunGrupTanimi1", [](QWidget* w) { return static_cast<TForm6*>(w)->ib1; },
         [](QWidget* w) {
             auto* f = static_cast<TForm6*>(w);
             f->Ekle();
             f->ib1->fieldByName("UGRUPNO").setAsString("GRUP1");
             f->ib1->fieldByName("UGRUPKDV").setAsInteger(1);
         },
         [](QWidget* w) { return static_cast<TForm6*>(w)->Kaydet(); }, "URUNGRUP", "UGID"},
        {"Gider", "Gider1", [](QWidget* w) { return static_cast<TForm20*>(w)->ibg; },
         [](QWidget* w) {
             auto* f = static_cast<TForm20*>(w);
             f->Ekle();
             f->ibg->fieldByName("GACIKLAMA").setAsString("ELEKTRİK");
             f->ibg->fieldByName("GTUTAR").setAsFloat(12.5);
         },
         [](QWidget* w) { return static_cast<TForm20*>(w)->Kaydet(); }, "GIDER", "GID"},
        {"Müşteri Tanımı", "MusteriTanimi1", [](QWidget* w) { return static_cast<TForm7*>(w)->ib1; },
         [](QWidget* w) { static_cast<TForm7*>(w)->degistir(); },
         [](QWidget* w) {
             auto* f = static_cast<TForm7*>(w);
             f->kaydet();
             return f->ib1->state() == ib::DataSetState::Browse;
         },
         "CARI", "CID"},
        {"Kullanıcı Tanımı", "KullaniciTanimi1", [](QWidget* w) { return static_cast<TForm4*>(w)->ib1; },
         [](QWidget* w) {
             auto* f = static_cast<TForm4*>(w);
             f->Ekle();
             f->DBEdit2->setText("1234"); // a new user's password
         },
         [](QWidget* w) { return static_cast<TForm4*>(w)->Kaydet(); }, "KUL", "KULID",
         TForm4::rightColumns()},
        {"Ürünler", "btnUrunler", [](QWidget* w) { return static_cast<TForm8*>(w)->ib1; },
         [](QWidget* w) {
             auto* f = static_cast<TForm8*>(w);
             f->listAll();
             ASSERT_TRUE(f->ib1->locate("UBARKOD", {"8690000000011"}));
         },
         [](QWidget* w) { return static_cast<TForm8*>(w)->Kaydet(); }, "URUNLER", "UID"},
    };
    const QString typed = QString::fromUtf8("şeker 'İ' \"ı\" %_; -- ğüöç || x");
    for (const SaveCase& c : cases) {
        for (const QString& text : {typed, hostile::longText()}) {
            SCOPED_TRACE(std::string(c.name) + (text.size() > 100 ? " / 10 000 karakter" : " / karışık"));
            QWidget* screen = h.open(c.entry);
            ASSERT_NE(screen, nullptr);
            ib::Query* ds = c.dataset(screen);
            c.start(screen);
            const QList<data::DBEdit*> edits = textEdits(screen, ds, c.otherwise);
            ASSERT_FALSE(edits.isEmpty());
            QMap<QString, QString> expected;
            const int balloonsBefore = int(h.dialogs.shown.filter("balon:").size());
            for (data::DBEdit* e : edits) {
                ASSERT_TRUE(focusThroughWindow(e)) << e->objectName().toStdString();
                e->selectAll();
                typeAtOnce(e, text);
                ib::Field* f = e->link()->field();
                expected.insert(f->name(), (caps::keepsCase(e) ? text : UpperCaseTr(text)).left(f->size()));
            }
            const int shown = int(h.dialogs.shown.size());
            ASSERT_TRUE(c.save(screen)) << h.dialogs.shown.mid(shown).join("\n").toStdString();
            const QVariant key = ds->fieldByName(c.key).value();
            for (auto it = expected.cbegin(); it != expected.cend(); ++it)
                EXPECT_EQ(
                    h.env.db
                        .scalar(
                            QStringLiteral("select %1 from %2 where %3 = :K").arg(it.key(), c.table, c.key),
                            {{"K", key}})
                        .toString(),
                    it.value())
                    << it.key().toStdString();
            if (text.size() > 100) {
                // Every field was cut, and the user was told so.
                EXPECT_GT(int(h.dialogs.shown.filter("balon:").size()), balloonsBefore);
                EXPECT_TRUE(h.dialogs.shown.filter("balon:").last().contains("en fazla"));
            }
            HostileEnv::closeScreen(screen);
        }
    }
}

} // namespace
