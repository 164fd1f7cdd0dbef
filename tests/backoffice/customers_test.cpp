// Customers and suppliers: the lists above the reserved keys, the searches,
// a new account only when no similar name exists, and the rename that
// reaches every copy of the name only through "Değiştir".
#include "tests/backoffice/accounts_env.h"

#include "backoffice/account_queries.h"
#include "backoffice/customers.h"
#include "platform/data/data_grid.h"
#include "platform/data/db_edits.h"
#include "platform/ib/ib.h"
#include "shell/datamodule.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Account names in the customer dataset, in dataset order; empty while the dataset is closed.
QStringList names(TForm7* f) {
    QStringList out;
    if (!f->ib1->active()) return out;
    const int i = f->ib1->fieldByName("CFIRMAADI").index();
    for (int r = 0; r < f->ib1->recordCount(); ++r)
        out << f->ib1->rowValue(r, i).toString();
    return out;
}

// Types text the way a keyboard does, letter by letter (Turkish letters too).
void typeInto(QLineEdit* e, const QString& text) {
    // Select-all and Backspace clear the box first. Each letter is then sent as a press and a
    // release carrying the text, so Turkish letters arrive as typed.
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(e, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(e, &release);
    }
}

void enter(QLineEdit* e, const QString& text) {
    typeInto(e, text);
    // Return runs the search for the box.
    QTest::keyClick(e, Qt::Key_Return);
}

} // namespace

TEST(Customers, ListsAndSearchesNeverShowTheReservedAccounts) {
    AccountsEnv env;
    env.addAccount("ZEHRA TEKİN", "MÜŞTERİ", 0, "ZEHRA", "TEKİN");
    env.addAccount("AHMET KAYA", "MÜŞTERİ", 0, "AHMET", "KAYA");
    env.addAccount("KAYA GIDA", "FİRMA", 0, "ALİ", "YILMAZ");
    TForm7* f = env.openCustomers();
    // Sorted by name, and only the three added accounts; the built-in accounts are left out.
    EXPECT_EQ(names(f), QStringList({"AHMET KAYA", "KAYA GIDA", "ZEHRA TEKİN"}));

    struct Case {
        const char* name;
        QLineEdit* box;
        QString text;
        QStringList listed;
    };
    // Edit2 searches the account name, Edit3 the first name and Edit4 the last name. The last two
    // cases look for the built-in accounts, which must stay hidden.
    const QList<Case> cases = {
        {"name contains", f->Edit2, "KAYA", {"AHMET KAYA", "KAYA GIDA"}},
        {"first name", f->Edit3, "ALİ", {"KAYA GIDA"}},
        {"last name", f->Edit4, "TEKİN", {"ZEHRA TEKİN"}},
        {"the retail customer is not found", f->Edit2, "PAREKENDE", {}},
        {"nor the returns account", f->Edit2, "İADE", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the dialog log so each case sees only its own message. The "no record" message
        // must appear exactly when the list is empty.
        env.dialogs.clearLog();
        enter(c.box, c.text);
        EXPECT_EQ(names(f), c.listed);
        EXPECT_EQ(env.dialogs.contains("Bu kritere uygun kayıt yok.."), c.listed.isEmpty());
    }
    // Entering a search box empties all three.
    f->Edit3->setText("X");
    f->Edit4->setText("Y");
    f->Edit2->setFocus();
    // Delivers the focus change; entering Edit2 empties all three boxes.
    QApplication::processEvents();
    EXPECT_TRUE(f->Edit2->text().isEmpty());
    EXPECT_TRUE(f->Edit3->text().isEmpty());
    EXPECT_TRUE(f->Edit4->text().isEmpty());

    f->cxButton5->click(); // "Hepsi"
    EXPECT_EQ(names(f).size(), 3);
}

TEST(Customers, EkleAddsANameAsTypedOnlyWhenNoAccountContainsIt) {
    AccountsEnv env;
    env.addAccount("ABC LTD");
    TForm7* f = env.openCustomers();
    const int before = env.db.scalar("select count(*) from CARI").toInt();

    // "AB" is part of "ABC LTD", so nothing is added and the similar account is shown instead.
    env.dialogs.expectInput(QString("AB"));
    f->cxButton1->click();
    EXPECT_EQ(names(f), QStringList({"ABC LTD"})) << "the similar account is shown";
    EXPECT_EQ(env.db.scalar("select count(*) from CARI").toInt(), before);

    env.dialogs.expectInput(QString());
    f->cxButton1->click(); // an empty answer adds nothing
    EXPECT_EQ(env.db.scalar("select count(*) from CARI").toInt(), before);

    env.dialogs.expectInput(QString("Deniz Ltd"));
    f->cxButton1->click();
    const auto rows = env.db.rows("select CID, CTIP from CARI where CFIRMAADI = 'Deniz Ltd'");
    ASSERT_EQ(rows.size(), 1) << "stored as typed, committed";
    // The test expects a new account's key to be above 5.
    EXPECT_GT(rows[0][0].toLongLong(), 5);
    EXPECT_EQ(rows[0][1].toString(), "MÜŞTERİ");
    // The new account is in edit with its name box open for the rest of the data.
    EXPECT_EQ(f->ib1->fieldByName("CFIRMAADI").asString(), "Deniz Ltd");
    EXPECT_EQ(f->ib1->state(), ib::DataSetState::Edit);
    EXPECT_FALSE(f->nameEdit->isReadOnly());
    EXPECT_EQ(f->focusWidget(), f->nameEdit);

    // The data-bound edits are looked up by column name.
    typeInto(qobject_cast<QLineEdit*>(f->fieldEdits.value("CIL")), "izmir");
    typeInto(qobject_cast<QLineEdit*>(f->fieldEdits.value("CISKONTO")), "7");
    f->cxButton3->click(); // Kaydet
    EXPECT_EQ(env.db.scalar("select CIL from CARI where CFIRMAADI = 'Deniz Ltd'").toString(), "İZMİR");
    EXPECT_EQ(env.db.scalar("select CISKONTO from CARI where CFIRMAADI = 'Deniz Ltd'").toInt(), 7);
    EXPECT_TRUE(f->nameEdit->isReadOnly());
    EXPECT_EQ(f->Label22->text(), "Data yazıldı");
}

// Counts the name in six places, in this order: CARI, CARIKART, ALFATBASLIK, SBASLIK, UFIYDEG,
// URUNLER. The ids for the two header tables are bound as text.
QStringList copies(AccountsEnv& env, qint64 cid, const QString& name) {
    const QVariantMap id{{"CID", cid}}, idText{{"CID", QString::number(cid)}}, n{{"AD", name}};
    return {env.db
                .scalar("select count(*) from CARI where CID = :CID and CFIRMAADI = :AD",
                        {{"CID", cid}, {"AD", name}})
                .toString(),
            env.db
                .scalar("select count(*) from CARIKART where CHMFID = :CID and CKMFAD = :AD",
                        {{"CID", cid}, {"AD", name}})
                .toString(),
            env.db
                .scalar("select count(*) from ALFATBASLIK where ALFATFIRMAID = :CID and ALFATFIRMAADI = :AD",
                        {{"CID", QString::number(cid)}, {"AD", name}})
                .toString(),
            env.db
                .scalar("select count(*) from SBASLIK where SATFIRMAID = :CID and SATFIRMAADI = :AD",
                        {{"CID", QString::number(cid)}, {"AD", name}})
                .toString(),
            env.db.scalar("select count(*) from UFIYDEG where UFIRMA = :AD", n).toString(),
            env.db.scalar("select count(*) from URUNLER where UFIRMA = :AD", n).toString()};
}

TEST(Customers, DegistirThenKaydetRenamesEveryCopyButTheProductsLastSupplier) {
    AccountsEnv env;
    const qint64 cid = env.addAccountWithCopies("ESKİ TOPTAN");
    TForm7* f = env.openCustomers();
    ASSERT_TRUE(f->ib1->locate("CID", {cid}));
    EXPECT_TRUE(f->nameEdit->isReadOnly());

    f->cxButton2->click(); // Değiştir
    // While a rename is pending the flag is set and the grid is disabled, so the user cannot move
    // to another account before saving.
    EXPECT_TRUE(f->addegisimi);
    EXPECT_FALSE(f->nameEdit->isReadOnly());
    EXPECT_FALSE(f->DBGrid1->isEnabled()) << "the renamed account cannot be left unsaved";
    typeInto(f->nameEdit, "yeni toptan");
    // Leaving the box and coming back does not change which name the history is matched on.
    f->Edit2->setFocus();
    f->nameEdit->setFocus();
    QApplication::processEvents();
    f->cxButton3->click(); // Kaydet

    // Five copies carry the new name. URUNLER keeps the old one, so a product's last supplier is
    // not renamed.
    EXPECT_EQ(copies(env, cid, "YENİ TOPTAN"), QStringList({"1", "1", "1", "1", "1", "0"}));
    EXPECT_EQ(copies(env, cid, "ESKİ TOPTAN"), QStringList({"0", "0", "0", "0", "0", "1"}));
    EXPECT_TRUE(env.dialogs.contains("Firma Adı Tüm DB lerde Güncellendi"));
    EXPECT_EQ(f->Label22->text(), "Ür.Fiy.Değ.yazıldı");
    EXPECT_FALSE(f->addegisimi);
    EXPECT_TRUE(f->nameEdit->isReadOnly());
    EXPECT_TRUE(f->DBGrid1->isEnabled());
}

TEST(Customers, ARenameTheDatabaseRefusesLeavesTheNameAndEveryCopyAsTheyWere) {
    AccountsEnv env;
    const qint64 cid = env.addAccountWithCopies("ESKİ TOPTAN");
    env.db.exec("create exception KV_TEST_RED 'reddedildi'");
    // Any update of the price history is refused, which makes the rename fail after the earlier
    // copies have already been written.
    env.db.exec("create trigger UFIYDEG_RED for UFIYDEG before update as begin exception KV_TEST_RED; end");
    TForm7* f = env.openCustomers();
    ASSERT_TRUE(f->ib1->locate("CID", {cid}));
    f->cxButton2->click();
    typeInto(f->nameEdit, "YENİ TOPTAN");
    f->cxButton3->click();

    // A single error dialog, no success message, and every copy still under the old name.
    EXPECT_EQ(env.dialogs.count(ScriptedDialogs::Kind::Error), 1);
    EXPECT_FALSE(env.dialogs.contains("Firma Adı Tüm DB lerde Güncellendi"));
    EXPECT_EQ(copies(env, cid, "ESKİ TOPTAN"), QStringList({"1", "1", "1", "1", "1", "1"}));
    EXPECT_EQ(copies(env, cid, "YENİ TOPTAN"), QStringList({"0", "0", "0", "0", "0", "0"}));
    // Another screen's next commit does not bring the half of it back.
    dm1->commit();
    EXPECT_EQ(copies(env, cid, "YENİ TOPTAN"), QStringList({"0", "0", "0", "0", "0", "0"}));
    // The list is reloaded, so it shows the stored name rather than the name that was typed.
    EXPECT_TRUE(names(f).contains("ESKİ TOPTAN")) << "the list shows what is stored";
}

TEST(Customers, ANameEditedRightAfterEkleIsSavedButCopiedNowhere) {
    AccountsEnv env;
    // Price history that carries the name the new account starts with.
    env.db.exec(
        "insert into UFIYDEG (UID, UFIRMA, UALFIY, USATFIY, UFATID) values (1, 'TEK GIDA', 1, 2, '1')");
    TForm7* f = env.openCustomers();
    env.dialogs.expectInput(QString("TEK GIDA"));
    // The new account starts as "TEK GIDA", the same name as the price-history row.
    f->cxButton1->click();
    typeInto(f->nameEdit, "TEK GIDA AŞ");
    f->cxButton3->click();
    EXPECT_EQ(env.db.scalar("select count(*) from CARI where CFIRMAADI = 'TEK GIDA AŞ'").toInt(), 1);
    // Changing the name of a just-added account updates only CARI; the price-history row keeps
    // "TEK GIDA" and no rename message appears.
    EXPECT_EQ(env.db.scalar("select count(*) from UFIYDEG where UFIRMA = 'TEK GIDA'").toInt(), 1);
    EXPECT_FALSE(env.dialogs.contains("Firma Adı Tüm DB lerde Güncellendi"));
}
