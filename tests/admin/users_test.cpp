// Users and rights: adding and saving a user, the password as the login
// checks it, the one-keystroke rights, ADMIN's protection and the KULID fill.
#include "tests/fixtures/failure_of.h"
#include "tests/fixtures/window_input.h"
#include "tests/shell/shell_env.h"

#include "common/capitals.h"
#include "common/password_hash.h"
#include "platform/data/data_grid.h"
#include "platform/data/db_edits.h"
#include "platform/ib/ib.h"
#include "shell/admin_screens.h"
#include "shell/datamodule.h"
#include "shell/login.h"
#include "shell/mainform.h"
#include "shell/user_queries.h"
#include "shell/user_steps.h"
#include "shell/users_form.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString kRefused = "Aktif Kayıt Yok veya Silme İptal Edildi veya Bu kullanıcıyı silemezsiniz..";

// A user row as the database would hold one, keyed from the generator.
void insertUser(TestDb& db, const QString& name, const QString& password) {
    db.exec("insert into KUL (KULID, KULAD, KULSIFRE, KULEKRAN) values (gen_id(GEN_KUL_ID, 1), :AD, :S, 'H')",
            {{"AD", name}, {"S", hashPassword(password, 1000)}});
}

TForm4* openUsers(ShellEnv& env) {
    shell::registerAdminScreens();
    Form3->openEntry("KullaniciTanimi1");
    EXPECT_NE(Form4, nullptr);
    EXPECT_EQ(env.auditRows("EKRAN GİRİŞ", "KULLANICI TANIMI"), 1);
    return Form4;
}

TEST(AdminUsers, NewUserIsSavedWithHashedPasswordAndOneKeystrokeRights) {
    ShellEnv env;
    ASSERT_TRUE(env.startAs());
    TForm4* f = openUsers(env);
    ASSERT_NE(f, nullptr);
    f->show();
    EXPECT_FALSE(f->DBEdit1->isEnabled());

    f->Button1->click(); // Ekle
    ASSERT_TRUE(f->DBEdit1->isEnabled());
    typeLetters(f->DBEdit1, "ayşe");
    typeLetters(f->DBEdit2, "4321");
    typeLetters(f->DBEdit3, "Ayşe");
    typeLetters(f->DBEdit4, "Güler");
    // One keystroke per right: the focus walks on by itself.
    f->rightEdits[0]->setFocus();
    QApplication::processEvents();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_E);
    EXPECT_EQ(QApplication::focusWidget(), f->rightEdits[1]);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_H);
    EXPECT_EQ(QApplication::focusWidget(), f->rightEdits[2]);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_E);
    f->Button3->click(); // Kaydet

    // Seen from another connection: committed, in capitals, keyed, hashed.
    const auto rows = env.db.rows("select KULID, KULSIFRE, KULADI, KULEKRAN, CARIEKRAN, URUNEKRAN, STOKEKRAN "
                                  "from KUL where KULAD = :A",
                                  {{"A", QString("AYŞE")}});
    ASSERT_EQ(rows.size(), 1);
    EXPECT_FALSE(rows[0][0].isNull());
    const QString stored = rows[0][1].toString();
    EXPECT_TRUE(isPasswordHash(stored));
    EXPECT_TRUE(verifyPassword("4321", stored));
    EXPECT_FALSE(verifyPassword("1234", stored));
    EXPECT_EQ(rows[0][2].toString(), "AYŞE"); // capitals are forced everywhere
    EXPECT_EQ(rows[0][3].toString(), "E");
    EXPECT_EQ(rows[0][4].toString(), "H");
    EXPECT_EQ(rows[0][5].toString(), "E");
    EXPECT_EQ(rows[0][6].toString(), "H"); // a new user starts refused

    // The stored hash is shown nowhere.
    EXPECT_TRUE(f->DBEdit2->text().isEmpty());
    EXPECT_EQ(f->DBGrid1->columnForField("KULSIFRE"), -1);
    EXPECT_FALSE(f->DBEdit1->isEnabled());
}

TEST(AdminUsers, NewPasswordOfAnExistingUserReplacesTheHash) {
    ShellEnv env;
    ASSERT_TRUE(env.startAs());
    insertUser(env.db, "KASA1", "1111");
    TForm4* f = openUsers(env);
    ASSERT_TRUE(f->ib1->locate("KULAD", {"KASA1"}));
    EXPECT_TRUE(f->DBEdit2->text().isEmpty());
    f->Button2->click(); // Değiştir
    typeLetters(f->DBEdit2, "2222");
    f->Button3->click();
    const QString stored = env.db.scalar("select KULSIFRE from KUL where KULAD = 'KASA1'").toString();
    EXPECT_TRUE(verifyPassword("2222", stored));
    EXPECT_FALSE(verifyPassword("1111", stored));

    // Saving without a new password keeps the hash as it was.
    ASSERT_TRUE(f->ib1->locate("KULAD", {"KASA1"}));
    f->Button2->click();
    typeLetters(f->DBEdit3, "SELİN");
    f->Button3->click();
    EXPECT_EQ(env.db.scalar("select KULSIFRE from KUL where KULAD = 'KASA1'").toString(), stored);
    EXPECT_EQ(env.db.scalar("select KULADI from KUL where KULAD = 'KASA1'").toString(), "SELİN");
}

TEST(AdminUsers, NewUserWithoutPasswordOrNameIsNotSaved) {
    ShellEnv env;
    ASSERT_TRUE(env.startAs());
    TForm4* f = openUsers(env);
    f->show();
    const int before = env.db.scalar("select count(*) from KUL").toInt();
    f->Button1->click();
    typeLetters(f->DBEdit1, "DEPO");
    EXPECT_FALSE(f->Kaydet());
    EXPECT_TRUE(env.dialogs.contains("Yeni kullanıcı için şifre giriniz.."));
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), f->DBEdit2) << "the password is typed next";
    typeLetters(f->DBEdit2, "12");
    f->DBEdit1->selectAll();
    QTest::keyClick(f->DBEdit1, Qt::Key_Delete);
    EXPECT_FALSE(f->Kaydet());
    EXPECT_TRUE(env.dialogs.contains("Kullanıcı adı boş olamaz.."));
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), f->DBEdit1) << "the name is typed next";
    EXPECT_EQ(env.db.scalar("select count(*) from KUL").toInt(), before);
}

struct DeleteCase {
    const char* name;
    const char* user;               // row to delete
    std::optional<QString> answer;  // nullopt: no question expected / cancelled
    bool asked;
    bool deleted;
};

void PrintTo(const DeleteCase& c, std::ostream* os) { *os << c.name; }

class AdminUsersDelete : public ::testing::TestWithParam<DeleteCase> {};

TEST_P(AdminUsersDelete, OnlyAnExactEDeletesAndNeverAdmin) {
    const DeleteCase& c = GetParam();
    ShellEnv env;
    ASSERT_TRUE(env.startAs());
    insertUser(env.db, "KASA1", "1111");
    TForm4* f = openUsers(env);
    ASSERT_TRUE(f->ib1->locate("KULAD", {QString(c.user)}));
    if (c.asked) env.dialogs.expectInput(c.answer, "Eminmisiniz(E/H)");
    env.dialogs.clearLog();
    f->Button4->click();
    EXPECT_EQ(env.dialogs.count(ScriptedDialogs::Kind::Input), c.asked ? 1 : 0);
    if (c.asked) {
        EXPECT_EQ(env.dialogs.log().first().value, "H");
    }
    EXPECT_EQ(env.dialogs.contains(kRefused), !c.deleted);
    EXPECT_EQ(env.db.scalar("select count(*) from KUL where KULAD = :A", {{"A", QString(c.user)}}).toInt(),
              c.deleted ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, AdminUsersDelete,
                         ::testing::Values(DeleteCase{"Admin", "ADMIN", std::nullopt, false, false},
                                           DeleteCase{"UpperE", "KASA1", QString("E"), true, true},
                                           DeleteCase{"LowerE", "KASA1", QString("e"), true, false},
                                           DeleteCase{"Hayir", "KASA1", QString("H"), true, false},
                                           DeleteCase{"Cancel", "KASA1", std::nullopt, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AdminUsers, AdminCanNotBeRenamed) {
    ShellEnv env;
    ASSERT_TRUE(env.startAs());
    TForm4* f = openUsers(env);
    ASSERT_TRUE(f->ib1->locate("KULAD", {"ADMIN"}));
    EXPECT_FALSE(f->DBEdit1->isEnabled());
    f->Degistir();
    f->ib1->fieldByName("KULAD").setAsString("BOSS");
    EXPECT_FALSE(f->Kaydet());
    EXPECT_EQ(env.db.scalar("select count(*) from KUL where KULAD = 'ADMIN'").toInt(), 1);
}

TEST(AdminUsers, RowsWithoutKeyGetOneWhenTheScreenOpens) {
    ShellEnv env;
    ASSERT_TRUE(env.startAs());
    env.db.exec("insert into KUL (KULAD, KULSIFRE) values ('ESKI', '')");
    // The database keys rows of its own accord; a row left keyless by an old
    // installation is what the screen repairs.
    env.db.exec("update KUL set KULID = null where KULAD = 'ESKI'");
    ASSERT_TRUE(env.db.scalar("select KULID from KUL where KULAD = 'ESKI'").isNull());
    openUsers(env);
    EXPECT_FALSE(env.db.scalar("select KULID from KUL where KULAD = 'ESKI'").isNull());
}

// A user saved on the screen is one the real login lets in, with his own
// password only.
TEST(AdminUsers, SavedUserLogsInThroughTheLoginForm) {
    ShellEnv env;
    ASSERT_TRUE(env.startAs());
    TForm4* f = openUsers(env);
    ASSERT_NE(f, nullptr);
    f->show();
    f->Button1->click(); // Ekle
    typeLetters(f->DBEdit1, "kasa2");
    typeLetters(f->DBEdit2, "5678");
    f->Button3->click(); // Kaydet
    ASSERT_EQ(env.db.scalar("select count(*) from KUL where KULAD = 'KASA2'").toInt(), 1);
    delete Form4;

    TForm1 login;
    login.Edit1->setText("KASA2");
    login.Edit2->setText("1"); // ADMIN's password is not his
    EXPECT_FALSE(login.Giris());
    EXPECT_EQ(login.Label3->text(), "Hatalı Şifre..");
    EXPECT_EQ(env.db.scalar("select count(*) from ISLEM_LOG where ISLEM = 'LOGIN' and KULLANICI = 'KASA2'").toInt(),
              0);

    login.Edit2->setText("5678");
    ASSERT_TRUE(login.Giris());
    EXPECT_EQ(Form3->KULLANICI, "KASA2");
    EXPECT_EQ(Form3->giris, "E");
    EXPECT_EQ(env.db.scalar("select count(*) from ISLEM_LOG where ISLEM = 'LOGIN' and KULLANICI = 'KASA2'").toInt(),
              1);
}

} // namespace

// The users screen of another PC, open on a row before this one changed it:
// its save writes what its user changed and nothing else, and a change of a
// field changed meanwhile is refused with the row as stored.
TEST(AdminUsers, ASaveOnAScreenOpenSinceBeforeKeepsWhatAnotherPcChanged) {
    ShellEnv env;
    ASSERT_TRUE(env.startAs());
    env.addUser("KASA1", "1234");
    TForm4* f = openUsers(env);
    f->show();
    ASSERT_TRUE(f->ib1->locate("KULAD", {"KASA1"}));
    auto shown = [&](const QString& field) {
        for (data::DBEdit* e : f->rightEdits)
            if (e->link()->fieldName() == field) return e->text();
        return f->ib1->fieldByName(field).asString();
    };
    ASSERT_EQ(shown("KULEKRAN"), "E");
    ASSERT_EQ(shown("KASAEKRAN"), "E");

    // The first PC (its own connection, the same dataset and save) revokes two rights.
    ib::Database pc1;
    ib::Transaction pc1tr;
    env.db.connect(pc1, pc1tr);
    ib::Query other(&pc1, &pc1tr);
    shell::users::makeUserDataSet(other);
    shell::users::openAll(other);
    ASSERT_TRUE(other.locate("KULAD", {"KASA1"}));
    other.edit();
    other.fieldByName("KULEKRAN").setAsString("H");
    other.fieldByName("KASAEKRAN").setAsString("H");
    ASSERT_FALSE(shell::users::saveRow(pc1, pc1tr, other, QString(), shell::users::rightColumns()));

    // This screen still shows E/E; its user changes the name and saves.
    EXPECT_EQ(shown("KULEKRAN"), "E");
    f->Button2->click(); // Değiştir
    f->DBEdit3->selectAll();
    typeLetters(f->DBEdit3, "SELİN");
    f->Button3->click(); // Kaydet
    const auto rows =
        env.db.rows("select KULADI, KULEKRAN, KASAEKRAN, CARIEKRAN from KUL where KULAD = 'KASA1'");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0].toString(), "SELİN");
    EXPECT_EQ(rows[0][1].toString(), "H") << "the revoked right stays revoked";
    EXPECT_EQ(rows[0][2].toString(), "H");
    EXPECT_EQ(rows[0][3].toString(), "E");
    // The screen shows the row as stored now.
    EXPECT_EQ(shown("KULEKRAN"), "H");
    EXPECT_EQ(shown("KASAEKRAN"), "H");

    // The first PC's dataset still holds the name it read: its change of the
    // name is refused too, and it shows the stored row.
    other.edit();
    other.fieldByName("KULADI").setAsString("AYLİN");
    EXPECT_EQ(failureOf([&] {
                  shell::users::saveRow(pc1, pc1tr, other, QString(), shell::users::rightColumns());
              }).message(),
              ib::kRowChangedText);
    EXPECT_EQ(other.fieldByName("KULADI").asString(), "SELİN");

    // Both change the name: the first PC's stays, this one is told and shown it.
    other.edit();
    other.fieldByName("KULADI").setAsString("AYLİN");
    ASSERT_FALSE(shell::users::saveRow(pc1, pc1tr, other, QString(), shell::users::rightColumns()));
    env.dialogs.clearLog();
    f->Button2->click();
    f->DBEdit3->selectAll();
    typeLetters(f->DBEdit3, "DENİZ");
    EXPECT_FALSE(f->Kaydet());
    EXPECT_TRUE(env.dialogs.contains(ib::kRowChangedText));
    EXPECT_EQ(f->ib1->state(), ib::DataSetState::Browse);
    EXPECT_EQ(f->DBEdit3->text(), "AYLİN");
    EXPECT_EQ(env.db.scalar("select KULADI from KUL where KULAD = 'KASA1'").toString(), "AYLİN");
    // Typed again on the row it now shows, the change is saved.
    f->Button2->click();
    f->DBEdit3->selectAll();
    typeLetters(f->DBEdit3, "DENİZ");
    EXPECT_TRUE(f->Kaydet());
    EXPECT_EQ(env.db.scalar("select KULADI from KUL where KULAD = 'KASA1'").toString(), "DENİZ");
    EXPECT_EQ(env.db.scalar("select KULEKRAN from KUL where KULAD = 'KASA1'").toString(), "H");
}
