/*
 * Drives the purchase screen TForm9 for the tests. It opens one shared screen, creates invoices by
 * picking the supplier by name in Form10, and fills boxes by typing the text and pressing Return.
 * It writes retail sales straight to the database, using the same key as a purchase. Stock and
 * account rows are read back as sorted "type|amount|kind" strings, so tests can compare them
 * directly. The destructor tears down the screen, Form30, Form10 and the "al" caller, so each
 * environment starts without them.
 */
#include "tests/backoffice/purchase_env.h"

#include "backoffice/customer_picker.h"
#include "backoffice/purchases.h"
#include "sales/product_finder.h"
#include "sales/purchase_finder.h"
#include "shell/mainform.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QTest>

// The report password is set to kReportPassword, so cancel tests can type it back.
PurchaseEnv::PurchaseEnv(const std::function<void(TestDb&)>& prepare) : ProductEnv(prepare) {
    Form3->raporsifre = kReportPassword;
    sales::registerPurchaseFinder();
}

PurchaseEnv::~PurchaseEnv() {
    closeScreen();
    if (Form30) delete Form30;
    if (Form10) delete Form10;
    TForm30::unregisterCaller(QStringLiteral("al"));
    TForm9::openFinder = nullptr;
}

qint64 PurchaseEnv::addSupplier(const QString& name, int discount) {
    // The id is taken from GEN_CARI_ID before the insert so that it can be returned.
    const qint64 cid = db.scalar("select gen_id(GEN_CARI_ID, 1) from rdb$database").toLongLong();
    db.exec("insert into CARI (CID, CTIP, CFIRMAADI, CISKONTO) values (:CID, 'FİRMA', :AD, :ISK)",
            {{"CID", cid}, {"AD", name}, {"ISK", discount}});
    return cid;
}

TForm9* PurchaseEnv::openScreen() {
    if (!Form9) {
        Form9 = new TForm9;
        Form9->show();
    }
    return Form9;
}

TForm9* PurchaseEnv::screen() const {
    return Form9;
}

void PurchaseEnv::closeScreen() {
    if (Form9) {
        Form9->close();
        delete Form9;
    }
    // Flushes objects queued with deleteLater now, so they are gone before the next step.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

qint64 PurchaseEnv::newInvoice(const QString& supplier) {
    TForm9* f = openScreen();
    f->yeniAlis();
    // Returns 0 if no Form10 appeared or the supplier name was not found, so callers can assert a
    // nonzero id.
    if (!Form10) return 0;
    Form10->show();
    if (!Form10->ib1->locate("CFIRMAADI", {supplier})) return 0;
    Form10->choose();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return f->currentAlid();
}

void PurchaseEnv::enter(QLineEdit* box, const QString& text) {
    box->setFocus();
    box->setText(text);
    QTest::keyClick(box, Qt::Key_Return);
}

void PurchaseEnv::scan(const QString& code) {
    enter(screen()->Edit2, code);
}

// The sale's SATID is the given key, which tests set to a purchase's ALID.
void PurchaseEnv::addClosedSale(qint64 satid, qint64 uid, int quantity, double total) {
    db.exec("insert into SBASLIK (SATID, SATFATNO, SATTARIHI, SATTIPI, SATAK, SATGENELTOP, SATFIRMAID, SATFIRMAADI) "
            "values (:ID, :NO, :T, 'PEŞİN', 'K', :G, '1', 'PAREKENDE')",
            {{"ID", satid}, {"NO", QString::number(satid)}, {"T", today()}, {"G", total}});
    db.exec("insert into SFATDETAY (SFATBASID, SFATURUNAD, SFATUID, SFATURUNBARKOD, SFATMIKTAR, SFATTUTAR, SFATTOPLAM) "
            "select :ID, UAD, cast(UID as varchar(10)), UBARKOD, :N, :G, :G from URUNLER where UID = :U",
            {{"ID", satid}, {"N", quantity}, {"G", total}, {"U", uid}});
    recloseSale(satid, total);
}

void PurchaseEnv::recloseSale(qint64 satid, double total) {
    // CK_SIL runs first, so repeated calls leave one sale account row; ST_EKLE with 's' writes the
    // sale's stock rows.
    db.exec("execute procedure CK_SIL(:ID)", {{"ID", satid}});
    db.exec("insert into CARIKART (CKID, CHMFID, CKMFAD, CKTARIH, CKTUTAR, CKODTIP, CKTIP, CKASFID) "
            "values (gen_id(GEN_CARIKART_ID, 1), 1, 'PAREKENDE', :T, :G, 'Alacak', 'Satış', :K)",
            {{"T", today()}, {"G", total}, {"K", QString::number(satid)}});
    db.exec("execute procedure ST_EKLE(:NO, 's')", {{"NO", QString::number(satid)}});
}

void PurchaseEnv::cancelSale(qint64 satid) {
    // Only rows of kind 's' are deleted, so purchase stock rows with the same STASID remain.
    db.exec("delete from STOK where STASID = :ID and STGTUR = 's'", {{"ID", satid}});
    db.exec("execute procedure CK_SIL(:ID)", {{"ID", satid}});
}

QStringList PurchaseEnv::stockRows(qint64 key) {
    QStringList out;
    for (const QVariantList& r : db.rows("select STTIP, STADET, STGTUR from STOK where STASID = :K", {{"K", key}}))
        out << r[0].toString() + '|' + r[1].toString() + '|' + r[2].toString();
    // Sorting makes the comparison independent of row order, e.g. "alış|1|a" before "alış|2|a".
    out.sort();
    return out;
}

QStringList PurchaseEnv::accountRows(qint64 key) {
    QStringList out;
    for (const QVariantList& r : db.rows("select CKTIP, CKODTIP, CKTUTAR from CARIKART where CKASFID = :K",
                                         {{"K", QString::number(key)}}))
        out << r[0].toString() + '|' + r[1].toString() + '|' + QString::number(r[2].toDouble());
    out.sort();
    return out;
}
