// wholesale_screenshot DEMO.fdb BRANCH.fdb OUTDIR: on copies of the demo shop
// (tools/createdb --demo), opens the main window with the wholesale screen,
// makes a sale to an account with three lines and discounts, saves pictures
// of the screen before and after the close, carries the sale over to
// BRANCH.fdb (the customer's note) and writes the invoice as
// OUTDIR/fatura.pdf. Questions are answered yes ("E", the third transfer
// question "H"); messages are printed. For looking at the
// screen, not a test.
#include "backoffice/customer_picker.h"
#include "platform/ib/ib.h"
#include "platform/report/report.h"
#include "platform/ui/dialogs.h"
#include "sales/wholesale.h"
#include "shell/app_setup.h"
#include "shell/datamodule.h"
#include "shell/main_session.h"
#include "shell/mainform.h"
#include "shell/screens.h"
#include "tests/fixtures/signed_in.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <cstdio>

namespace {

// This answers every dialog without a person. Each message and question is printed with its kind,
// and questions return yes. The input titled ONAY-3 EKRANI gets "H" and every other input gets
// "E". Passwords are refused with no value, dates keep their default value and file dialogs return
// an empty name.
class YesDialogs : public ui::Dialogs {
public:
    void information(const QString& t, const QString& x) override { say("bilgi", t, x); }
    void warning(const QString& t, const QString& x) override { say("uyarı", t, x); }
    void error(const QString& t, const QString& x) override { say("hata", t, x); }
    // The comma operator prints first, then yields true.
    bool question(const QString& t, const QString& x) override { return say("soru", t, x), true; }
    int questionYesNoCancel(const QString& t, const QString& x) override { return say("soru", t, x), 1; }
    std::optional<QString> input(const QString& t, const QString& p, const QString&) override {
        say("giriş", t, p);
        return t == QLatin1String("ONAY-3 EKRANI") ? QStringLiteral("H") : QStringLiteral("E");
    }
    std::optional<QString> password(const QString& t, const QString& p, const QString&) override {
        say("şifre", t, p);
        return std::nullopt;
    }
    std::optional<QDate> date(const QString&, const QString&, const QDate& v) override { return v; }
    QString openFile(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFile(const QString&, const QString&, const QString&, const QString&) override { return {}; }
    void balloon(const QString&, const QString&) override {}

private:
    void say(const char* kind, const QString& title, const QString& text) {
        std::printf("[%s] %s: %s\n", kind, qPrintable(title), qPrintable(text));
    }
};

// Runs one statement on the data module's main connection and commits it at once.
void exec(const QString& sql, const QVariantMap& params = {}) {
    ib::Query q(dm1->ib1, dm1->ibt1);
    q.setSQL(sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it) q.paramByName(it.key()).setValue(it.value());
    q.execSQL();
    dm1->commit();
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // All three paths are required; otherwise the usage line is printed and the program exits with
    // code 2.
    if (argc < 4) {
        std::fprintf(stderr, "wholesale_screenshot DEMO.fdb BRANCH.fdb OUTDIR\n");
        return 2;
    }
    shell::setupApplication(app);
    YesDialogs dialogs;
    ui::installDialogs(&dialogs);
    const QString out = QString::fromLocal8Bit(argv[3]);
    QDir().mkpath(out);
    // The working folder becomes OUTDIR, so relative paths resolve there.
    QDir::setCurrent(out);
    dm1 = new Tdm1;
    // Both the ib1 and ib3 connections log in as SYSDBA; only ib1 is opened here.
    for (ib::Database* db : {dm1->ib1, dm1->ib3}) db->setParam("user_name", "SYSDBA");
    dm1->ib1->setDatabaseName(QString::fromLocal8Bit(argv[1]));
    dm1->ib1->open();

    // The branch knows this shop as a supplier; the first account is the branch.
    {
        // The branch gets its own connection and transaction, with a WIN1254 character set. They
        // are committed and closed before the main form opens.
        ib::Database branch;
        ib::Transaction tr(&branch);
        branch.setDatabaseName(QString::fromLocal8Bit(argv[2]));
        branch.setParam("user_name", "SYSDBA");
        branch.setParam("lc_ctype", "WIN1254");
        branch.open();
        ib::Query q(&branch, &tr);
        q.setSQL("insert into CARI (CTIP, CFIRMAADI) values ('TEDARİKÇİ', 'KAVRUN MAĞAZA MERKEZ')");
        q.execSQL();
        tr.commit();
        branch.close();
    }
    // The branch's path goes into the note of the first account above CID 5, the same account the
    // picker chooses below.
    exec("update CARI set CNOT = :N where CID = (select min(CID) from CARI where CID > 5)",
         {{"N", QString::fromLocal8Bit(argv[2])}});

    auto* main = new TForm3;
    fixtures::signIn(*main, "ADMIN");
    main->StatusBar1->setPanelText(5, "KAVRUN MAĞAZA");
    shell::setFirmName("KAVRUN MAĞAZA");
    main->openRights();
    // The invoice goes to the report printer named A4.
    main->RAPOR_YAZICI = "A4";
    main->resize(1366, 768);
    main->show();
    sales::registerWholesale();
    main->openEntry("btnToptan");
    // openEntry leaves the screen in the global Form13; if it is null, the program exits with 1.
    TForm13* f = Form13;
    if (!f) return 1;
    // Instead of showing a preview, each report run is exported to OUTDIR/fatura.pdf.
    TForm13::setPreviewRunner([out](report::Report& r, QWidget*, const QString&) {
        return r.exportPdf(QDir(out).filePath("fatura.pdf"));
    });

    f->yeniSatis();
    if (!Form10) return 1;
    Form10->ib1->locate("CID", {Form10->ib1->fieldByName("CID").value()});
    // Walks from the first row of the picker to the first account with CID > 5, the one whose note
    // holds the branch path.
    for (Form10->ib1->first(); !Form10->ib1->eof(); Form10->ib1->next())
        if (Form10->ib1->fieldByName("CID").asLargeInt() > 5) break;
    Form10->choose();
    QTest::qWait(200);

    ib::Query q(dm1->ib1, dm1->ibt1);
    // Takes up to three priced products that have a barcode, in UID order.
    q.setSQL("select first 3 UBARKOD from URUNLER where USONSATFIY > 0 and UBARKOD is not null order by UID");
    q.open();
    QStringList codes;
    for (; !q.eof(); q.next()) codes << q.fieldByName("UBARKOD").asString();
    q.close();
    int n = 0;
    for (const QString& c : codes) {
        f->barkodGir(c);
        // The quantities are 2, 3 and 4 for the three lines.
        f->adetGir(QString::number(2 + n));
        // Only the first line gets the 10 % and 10 % discounts. satirHesapla recomputes that line
        // with them.
        if (n++ == 0) {
            f->ib2->edit();
            f->ib2->fieldByName("SFATIST1").setAsFloat(10);
            f->ib2->fieldByName("SFATISK2").setAsFloat(10);
            f->satirHesapla();
        }
    }
    // The waits let the event loop repaint before each grab.
    QTest::qWait(500);
    main->grab().save(QDir(out).filePath("wholesale-open.png"));
    f->satisKapat();
    QTest::qWait(500);
    main->grab().save(QDir(out).filePath("wholesale-closed.png"));
    f->faturaYazdir();
    // Prints the text of Memo2 after printing the invoice.
    std::printf("%s\n", qPrintable(f->Memo2->toPlainText()));
    delete main;
    delete dm1;
    return 0;
}
