/*
 * Builds the product card's test bench in a fixed order. The fresh database and its optional
 * preparation come first, then the switch to the database folder and the default settings, then
 * the barcode-dialog seam. The data module is connected after that, and last the main form is
 * created and signed in as ADMIN with both passwords set. The destructor undoes this in reverse:
 * it closes any open card, puts the old barcode seam back, deletes the main form and the data
 * module, and returns to the old folder. The helpers write and read the shop tables through the
 * test database directly.
 */
#include "tests/backoffice/product_env.h"

#include "backoffice/product_card.h"
#include "common/kvayarlar.h"
#include "platform/ib/ib.h"
#include "shell/datamodule.h"
#include "shell/mainform.h"
#include "tests/fixtures/shop_rows.h"
#include "tests/fixtures/signed_in.h"

#include <QDir>
#include <QLineEdit>
#include <QTest>

ProductEnv::ProductEnv(const std::function<void(TestDb&)>& prepare)
    : db(TestDb::fresh()), clock(QDateTime(QDate::fromString(kToday, Qt::ISODate), QTime(10, 30))) {
    if (prepare) prepare(db);
    // The folder in use is kept so the destructor can return to it. createDefault runs only after
    // the switch, with the database folder as the current directory.
    m_oldCwd = QDir::currentPath();
    QDir::setCurrent(db.folder());
    KvAyarlar::createDefault(QStringLiteral("10.0.0.5"), true);
    // askBarcode is a static shared by every card. The old one is kept so the destructor can
    // restore it, and no later code then calls this lambda, which captures an env that is gone.
    m_previousAsk = TForm8::askBarcode;
    // Each question counts once and takes the next scripted answer. When the list is empty, brkd
    // becomes an empty QString. The lambda returns what it stored in the card.
    TForm8::askBarcode = [this](TForm8& card) {
        ++barcodeQuestions;
        card.brkd = barcodeAnswers.isEmpty() ? QString() : barcodeAnswers.takeFirst();
        return card.brkd;
    };
    dm1 = new Tdm1;
    db.connect(*dm1->ib1, *dm1->ibt1);
    // The pointer is not kept here. The code right after and the destructor reach the main form
    // through Form3.
    new TForm3;
    fixtures::signIn(*Form3, QStringLiteral("ADMIN"));
    setPasswords(1234, 4321);
}

ProductEnv::~ProductEnv() {
    // The card goes first, while the main form and data module still exist.
    closeCard();
    TForm8::askBarcode = m_previousAsk;
    delete Form3;
    delete dm1;
    // dm1 is a global, so it is nulled to leave no pointer to the deleted module.
    dm1 = nullptr;
    QDir::setCurrent(m_oldCwd);
}

QDate ProductEnv::today() const {
    return QDate::fromString(kToday, Qt::ISODate);
}

qint64 ProductEnv::addProduct(const QVariantMap& columns) {
    // A product card gives a new product its number as its code.
    QVariantMap p = columns;
    if (!p.contains("UID")) p.insert("UID", db.scalar("select gen_id(GEN_URUNLER_ID, 1) from rdb$database"));
    // With neither column given, the code follows the UID: a generated UID of 7 gives UKOD "7".
    if (!p.contains("UKOD")) p.insert("UKOD", p.value("UID").toString());
    return insertProduct(db, p);
}

void ProductEnv::addStock(qint64 uid, int quantity, const QString& kind) {
    db.exec("insert into STOK (STASFNO, STUID, STUAD, STBARKOD, STISTARIH, STTIP, STADET, STASID) "
            "select 'X1', cast(UID as varchar(10)), UAD, UBARKOD, :T, :K, :N, 7 from URUNLER where UID = :U",
            {{"T", today()}, {"K", kind}, {"N", quantity}, {"U", uid}});
}

void ProductEnv::setPasswords(int deletePassword, int accessCode) {
    Form3->silmesifre = deletePassword;
    Form3->ozelsifre = accessCode;
}

TForm8* ProductEnv::openCard() {
    return TForm8::bringToFrontOrCreate();
}

TForm8* ProductEnv::card() const {
    return Form8;
}

void ProductEnv::closeCard() {
    // Does nothing when no card is open, so the destructor can call it whatever the test did.
    if (Form8) {
        Form8->close();
        delete Form8;
    }
}

void ProductEnv::typeEnter(QWidget* field, const QString& text) {
    // A line edit gets its whole text at once, and other widgets get it as key clicks. In both
    // cases Enter is pressed on the field itself.
    if (auto* e = qobject_cast<QLineEdit*>(field))
        e->setText(text);
    else
        QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

QStringList ProductEnv::audit(const QString& action) {
    QStringList out;
    // Rows are ordered by the detail text, so the list does not follow insert order. Each row
    // joins four columns with '|', and a null column becomes an empty part.
    for (const QVariantList& r :
         db.rows("select ISLEM_DETAY, URUNNO, BARKOD, TABLO from ISLEM_LOG where ISLEM = :I order by 1",
                 {{"I", action}}))
        out << r.value(0).toString() + '|' + r.value(1).toString() + '|' + r.value(2).toString() + '|' +
                   r.value(3).toString();
    return out;
}
