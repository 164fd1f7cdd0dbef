#include "tests/sales/completion_env.h"

#include "common/kvayarlar.h"
#include "platform/ib/ib.h"
#include "sales/product_finder.h"
#include "sales/sale_queries.h"
#include "sales/slips.h"
#include "shell/datamodule.h"
#include "shell/mainform.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QVBoxLayout>

#include <gtest/gtest.h>

// ---------------------------------------------------------------- TillStandIn

TillStandIn::TillStandIn(ib::Database* db, ib::Transaction* tr) {
    setObjectName(QStringLiteral("Form12"));
    // A null database or transaction falls back to the data module's shared connection, so dm1
    // must already exist unless both are passed.
    m_db = db ? db : dm1->ib1;
    m_tr = tr ? tr : dm1->ibt1;
    ib1 = new ib::Query(m_db, m_tr, this);
    sales::bindSaleHeader(*ib1);
    ib2 = new ib::Query(m_db, m_tr, this);
    sales::bindSaleLines(*ib2, true);
    // After a post, the line is read back by its SFATID key, so values the database fills in
    // become visible in ib2.
    ib2->setRefreshSQL(QStringLiteral("select * from SFATDETAY where SFATID = :SFATID"));
    ib4 = new ib::Query(m_db, m_tr, this);

    // commitRetaining commits but keeps the transaction and the open queries usable.
    ib1->AfterPost = [this](ib::Query&) { m_tr->commitRetaining(); };
    // Every line is stamped with the logged-in user and the current header's SATID, so ib1 must be
    // positioned on a header row before any line is posted.
    ib2->BeforePost = [this](ib::Query& q) {
        q.fieldByName("SFATKUL").setAsString(Form3->KULLANICI);
        q.fieldByName("SFATBASID").setValue(ib1->fieldByName("SATID").value());
    };
    // The commit comes first so the sum query in dip_toplam_hesapla sees the new line. Its header
    // post then commits once more through ib1's AfterPost.
    ib2->AfterPost = [this](ib::Query&) {
        m_tr->commitRetaining();
        dip_toplam_hesapla();
    };

    auto* v = new QVBoxLayout(this);
    Panel7 = new QWidget(this);
    Panel7->setObjectName(QStringLiteral("Panel7"));
    // Edit3 sits inside Panel7, so disabling the sale area also disables the barcode box, which is
    // the condition focusBarcode checks.
    auto* pv = new QVBoxLayout(Panel7);
    Edit3 = new QLineEdit(Panel7);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    pv->addWidget(Edit3);
    v->addWidget(Panel7);
    Button3 = new QPushButton(this);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button3->hide();
    // A click only records the barcode box's text in lookups, so tests can check which codes a
    // lookup was asked for.
    connect(Button3, &QPushButton::clicked, this, [this] { lookups << Edit3->text(); });
    resize(400, 200);
}

TillStandIn::~TillStandIn() = default;

qint64 TillStandIn::saleId() const {
    // Gives 0 when the header query is closed or has no row.
    return ib1->active() && !ib1->isEmpty() ? ib1->fieldByName("SATID").asLargeInt() : 0;
}

void TillStandIn::dip_toplam_hesapla() {
    ib::Query sum(m_db, m_tr);
    // coalesce turns a sale without lines into 0 instead of null. Lines of 30 and 20 give 50.
    sum.setSQL("Select coalesce(sum(SFATTOPLAM),0) as toplam from sfatdetay where SFATBASID = :ID");
    sum.paramByName("ID").setAsInteger(saleId());
    sum.open();
    const double total = sum.fieldByName("TOPLAM").asFloat();
    // SATGENELTOP and SATVERILEN both get the sum and SATPARAUSTU gets 0; the post then commits
    // through AfterPost.
    ib1->edit();
    ib1->fieldByName("SATGENELTOP").setAsFloat(total);
    ib1->fieldByName("SATVERILEN").setAsFloat(total);
    ib1->fieldByName("SATPARAUSTU").setAsFloat(0);
    ib1->post();
}

void TillStandIn::yeniSatis() {
    // Both counters change before the sale is chosen, so they change whether a sale is reused or
    // inserted.
    ++newSales;
    fiskes = 0;
    const QDate today = os::clock().today();
    ib2->close();
    ib1->close();
    // As the till does: an empty sale another till holds is not reused.
    const qint64 reused = sales::takeReusableSale(m_db, m_tr, Form3->KULLANICI, today, QString());
    ib1->setSQL("select * from SBASLIK where SATID = :ID");
    // When no reusable sale is found, the query opens on -1; if that finds no row, the branch
    // below inserts a new header.
    ib1->paramByName("ID").setAsInteger(reused > 0 ? reused : -1);
    ib1->open();
    Panel7->setEnabled(true);
    if (ib1->isEmpty()) {
        ib::Query cari(m_db, m_tr);
        cari.setSQL("select CID, CFIRMAADI, CISKONTO from CARI where CFIRMAADI = 'PAREKENDE'");
        cari.open();
        ib::Query gun(m_db, m_tr);
        // Counts the headers already dated today: with two of them, the new header's SATFATNOGUN
        // becomes 2.
        gun.setSQL("select count(*) as GUN from SBASLIK where SATTARIHI = :BUGUN");
        gun.paramByName("BUGUN").setAsDate(today);
        gun.open();
        ib1->append();
        // Copies whatever SATID holds right after append().
        ib1->fieldByName("SATFATNO").setAsString(ib1->fieldByName("SATID").asString());
        ib1->fieldByName("SATTARIHI").setAsDate(today);
        ib1->fieldByName("SATVADETARIHI").setAsDate(today);
        ib1->fieldByName("SATTIPI").setAsString("PEŞİN");
        ib1->fieldByName("SATAK").setAsString("A");
        ib1->fieldByName("SATKUL").setAsString(Form3->KULLANICI);
        ib1->fieldByName("SATSATAN").setAsString(Form3->KULLANICI);
        ib1->fieldByName("SATFIRMAID").setAsString(cari.fieldByName("CID").asString());
        ib1->fieldByName("SATFIRMAADI").setAsString(cari.fieldByName("CFIRMAADI").asString());
        // The discount is copied from the retail account at insert, which is the value
        // setRetailDiscount changes.
        ib1->fieldByName("SATEKISKYUZDE").setValue(cari.fieldByName("CISKONTO").value());
        ib1->fieldByName("SATGENELTOP").setAsFloat(0);
        ib1->fieldByName("SATVERILEN").setAsFloat(0);
        ib1->fieldByName("SATPARAUSTU").setAsFloat(0);
        ib1->fieldByName("SATFATNOGUN").setAsInteger(gun.fieldByName("GUN").asInteger());
        ib1->post();
        sales::takeSale(*ib1);
    } else {
        // The query selects by SATID, so last() positions on that header row.
        ib1->last();
    }
    ib2->setSQL("select * from SFATDETAY where SFATBASID = :ID order by SFATID");
    ib2->paramByName("ID").setAsInteger(saleId());
    ib2->open();
}

sales::TillBinding TillStandIn::link() {
    sales::TillBinding l;
    l.owner = this;
    l.header = ib1;
    l.lines = ib2;
    // The bench's main form holds the configuration, as the till's does.
    l.settings = [] { return sales::mainFormSettings(); };
    l.saleAreaEnabled = [this] { return Panel7->isEnabled(); };
    l.setSaleAreaEnabled = [this](bool on) { Panel7->setEnabled(on); };
    l.focusBarcode = [this] {
        if (Edit3->isEnabled()) Edit3->setFocus();
    };
    l.printInfoSlip = [this] { slips::printInfoSlip(*ib2, Panel7, Edit3); };
    l.FInposGMP = &FInposGMP;
    l.FInposGmpActive = &FInposGmpActive;
    l.Durum_Kontrol = &Durum_Kontrol;
    l.fiskes = &fiskes;
    l.vergi_no = &invoice.vergi_no;
    l.seri_no = &invoice.seri_no;
    l.fattipi = &invoice.fattipi;
    l.mukellefturu = &invoice.mukellefturu;
    l.newSale = [this] { yeniSatis(); };
    // Switches both queries to any sale id without the reuse-or-insert logic of yeniSatis, and
    // leaves newSales and fiskes untouched.
    l.loadSale = [this](qint64 id) {
        ib2->close();
        ib1->close();
        ib1->setSQL("select * from SBASLIK where SATID = :ID");
        ib1->paramByName("ID").setAsInteger(id);
        ib1->open();
        ib2->setSQL("select * from SFATDETAY where SFATBASID = :ID order by SFATID");
        ib2->paramByName("ID").setAsInteger(id);
        ib2->open();
        Panel7->setEnabled(true);
    };
    return l;
}

// ---------------------------------------------------------------- CompletionEnv

CompletionEnv::CompletionEnv() : db(TestDb::fresh()), clock(sim) {
    clock.set(QDateTime(QDate(2024, 3, 1), QTime(10, 0)));
    // The old directory is saved for the destructor. Relative paths used by the code under test
    // now resolve inside the test database's folder.
    m_oldCwd = QDir::currentPath();
    QDir::setCurrent(db.folder());
    printers = std::make_unique<TestPrinters>(db.folder(), QStringList{"POS", "A4"});
    KvAyarlar::createDefault(QStringLiteral("10.0.0.5"), true);
    // dm1 must be set before TillStandIn is built, because its constructor falls back to dm1's
    // connection.
    dm1 = new Tdm1;
    db.connect(*dm1->ib1, *dm1->ibt1);
    new TForm3;
    Form3->KULLANICI = QStringLiteral("ADMIN");
    Form3->POS_YAZICI = QStringLiteral("POS");
    Form3->FIS_DETAY_ONAY = QStringLiteral("HAYIR");
    Form3->FIS_BASLIGI = QStringLiteral("KAVRUN DENEME");
    till = std::make_unique<TillStandIn>();
    till->show();
    // Each modal dialog is shown, driven by the oldest scripted step and hidden again, and the
    // step's return value becomes the dialog result. With no step left, the test fails and the
    // dialog is rejected.
    m_previousRunner = ui::setModalRunner([this](QDialog& d) {
        if (m_modals.empty()) {
            ADD_FAILURE() << "unscripted modal dialog " << d.objectName().toStdString();
            return int(QDialog::Rejected);
        }
        auto step = std::move(m_modals.front());
        m_modals.pop_front();
        d.show();
        const int r = step(d);
        d.hide();
        return r;
    });
    sim.reset();
    sim.setCard(0, 1500);
    sim.setClock(1709287200); // 01.03.2024 10:00 UTC
}

CompletionEnv::~CompletionEnv() {
    // Leftover steps mean a dialog the test expected never opened.
    EXPECT_TRUE(m_modals.empty()) << m_modals.size() << " scripted modal dialogs left";
    // The loop ends only once deleting has left Form30 null.
    while (Form30)
        delete Form30;
    // The till goes before the device because it holds a raw pointer to it. Form3 and dm1 are
    // deleted later, since the till's queries and callbacks use them.
    till.reset();
    device.reset();
    ui::setModalRunner(m_previousRunner);
    delete Form3;
    delete dm1;
    dm1 = nullptr;
    QDir::setCurrent(m_oldCwd);
}

void CompletionEnv::connectDevice() {
    device = std::make_unique<TInposGMP>();
    device->setLogDir(QDir(db.folder()).filePath("log"));
    device->setDLL("inposext.dll");
    device->setInvoiceAfterPaymentWaitTime(5000);
    // An ASSERT inside a void helper leaves only this function, so on failure the till keeps no
    // device.
    ASSERT_TRUE(device->Initialize(1, kSimSerial, kSimIp, kSimPort)) << device->LastError().toStdString();
    // Clearing the journal after Initialize leaves only the calls made once the link is up.
    sim.clearJournal();
    till->FInposGMP = device.get();
    till->FInposGmpActive = true;
    till->Durum_Kontrol = QStringLiteral("OPEN");
}

void CompletionEnv::setRetailDiscount(int percent) {
    // Only sales inserted afterwards pick up the new value, since yeniSatis copies CISKONTO when
    // it inserts.
    db.exec("update CARI set CISKONTO = :P where CID = 1", {{"P", percent}});
}

qint64 CompletionEnv::addProduct(const QVariantMap& columns) {
    return insertProduct(db, columns);
}

void CompletionEnv::addLine(qint64 uid, int qty) {
    till->ib4->close();
    till->ib4->setSQL("select * from URUNLER where UID = :UID");
    till->ib4->paramByName("UID").setAsInteger(uid);
    till->ib4->open();
    // addSaleLine appends a one-piece line to ib2 under ib1's header. A failed assert returns here
    // with ib4 still open.
    ASSERT_TRUE(addSaleLine(*till->ib4, *till->ib1, *till->ib2, sales::mainFormRates(), false));
    if (qty != 1) {
        // For other quantities, the line's amounts are set to price times quantity: a price of 30
        // and qty 3 give 90 in each amount field. That post reruns the header total.
        ib::Query& l = *till->ib2;
        l.edit();
        const double price = l.fieldByName("SFATTUTAR").asFloat();
        l.fieldByName("SFATMIKTAR").setAsInteger(qty);
        l.fieldByName("SFATARATOPLAM").setAsFloat(price * qty);
        l.fieldByName("SFATTOPLAM").setAsFloat(price * qty);
        l.fieldByName("SFATANATUTAR").setAsFloat(price * qty);
        l.post();
    }
    till->ib4->close();
}

QVariant CompletionEnv::header(const QString& column, qint64 satId) {
    return db.scalar("select " + column + " from SBASLIK where SATID = :ID",
                     {{"ID", satId ? satId : till->saleId()}});
}

int CompletionEnv::stockRows(qint64 satId) {
    return db.scalar("select count(*) from STOK where STASID = :ID and STGTUR = 's'", {{"ID", satId}})
        .toInt();
}

QJsonArray CompletionEnv::fiscalPaper() {
    QJsonArray out;
    for (const auto& v : sim.paper()) {
        const QString kind = v.toObject().value("kind").toString();
        // Only receipts and invoices count as fiscal documents; other kinds of paper are skipped.
        if (kind == "receipt" || kind == "invoice") out.append(v);
    }
    return out;
}

int CompletionEnv::fiscalReceipts() {
    return int(fiscalPaper().size());
}

void CompletionEnv::onNextModal(std::function<int(QDialog&)> step) {
    // Steps are consumed first in, first out, one per modal dialog.
    m_modals.push_back(std::move(step));
}

QString CompletionEnv::pdfText(const QString& file) {
    QProcess p;
    // With "-" as the output file, pdftotext writes the text to standard output. If the tool is
    // missing or exceeds 30 seconds, whatever output was read is returned, which may be empty.
    p.start("pdftotext", {"-layout", file, "-"});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}
