// The customer screen's save and the customer picker's choice on the shop
// database without the screens: what a step commits is read through the
// second connection; a refused statement leaves nothing of its step.
#include "backoffice/account_queries.h"
#include "backoffice/account_steps.h"
#include "backoffice/customer_steps.h"
#include "backoffice/purchase_queries.h"
#include "platform/ib/action.h"
#include "platform/ib/ib.h"
#include "platform/ib/statements.h"
#include "platform/ib/table.h"
#include "tests/fixtures/db_test.h"

#include <gtest/gtest.h>

#include <memory>

namespace acc = backoffice::accounts;

namespace {

class CustomerSteps : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        list = std::make_unique<ib::Query>(&ib1, &ibt1);
        acc::makeAccountDataSet(*list);
        // As the screen: a post commits unless a step's action runs.
        list->AfterPost = [this](ib::Query&) { ib::commitUnlessInAction(ibt1); };
    }
    void TearDown() override {
        list.reset();
        DbTest::TearDown();
    }

    // The account on the list, its name edited (or the edit posted already).
    qint64 showEdited(const QString& oldName, const QString& newName, bool leaveInEdit) {
        const qint64 cid = acc::addAccount(ib1, ibt1, oldName);
        acc::openCustomerList(*list);
        EXPECT_TRUE(list->locate("CID", {cid}));
        list->edit();
        list->fieldByName("CFIRMAADI").setAsString(newName);
        if (!leaveInEdit) list->post();
        return cid;
    }
    acc::AccountRecord record() {
        acc::AccountRecord r;
        r.editing = [this] {
            return list->state() == ib::DataSetState::Edit || list->state() == ib::DataSetState::Insert;
        };
        r.post = [this] { list->post(); };
        r.name = [this] { return list->fieldByName("CFIRMAADI").asString(); };
        r.storedName = [this] { return list->fieldByName("CFIRMAADI").oldValue().toString(); };
        return r;
    }
    QString storedName(qint64 cid) {
        return db().scalar("select CFIRMAADI from CARI where CID = :C", {{"C", cid}}).toString();
    }

    std::unique_ptr<ib::Query> list;
};

// A rename takes the old name the price history is matched on from the
// stored row while the record is being edited, from the name at the focus
// once it was posted; a plain save posts the edit; nothing to post, nothing
// written.
TEST_F(CustomerSteps, SaveAccount) {
    struct Case {
        const char* name;
        bool rename;
        bool leaveInEdit;
        const char* nameAtFocus;
        acc::AccountSaved saved;
        const char* historyName; // UFIRMA of the price-history row after the save
    };
    const Case cases[] = {
        {"rename, edited", true, true, "BAŞKA", acc::AccountSaved::Renamed, "YENİ"},
        {"rename, posted before", true, false, "ESKİ", acc::AccountSaved::Renamed, "YENİ"},
        {"plain save", false, true, "", acc::AccountSaved::Posted, "ESKİ"},
        {"nothing to post", false, false, "", acc::AccountSaved::Nothing, "ESKİ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run("delete from UFIYDEG");
        run("update CARI set CFIRMAADI = 'X' where CFIRMAADI in ('ESKİ', 'YENİ')");
        run("insert into UFIYDEG (UFID, UID, UFIRMA) values (1, 1, 'ESKİ')");
        const qint64 cid = showEdited("ESKİ", "YENİ", c.leaveInEdit);
        EXPECT_EQ(acc::saveAccount(ib1, ibt1, record(), c.rename ? cid : 0, c.nameAtFocus), c.saved);
        EXPECT_EQ(list->state(), ib::DataSetState::Browse);
        EXPECT_EQ(storedName(cid), "YENİ") << "committed";
        EXPECT_EQ(db().scalar("select UFIRMA from UFIYDEG").toString(), c.historyName);
    }
}

// A copy of the new name refused: the account row's post is undone with
// it, and another screen's pending work stays pending.
TEST_F(CustomerSteps, AFailedRenameStoresNeitherTheRowNorItsCopies) {
    run("create exception KV_TEST_RED 'reddedildi'");
    run("create trigger SBASLIK_RED for SBASLIK before update as begin exception KV_TEST_RED; end");
    const qint64 cid = showEdited("ESKİ", "YENİ", true);
    run("insert into SBASLIK (SATID, SATFIRMAID, SATFIRMAADI) values (77, :C, 'ESKİ')",
        {{"C", QString::number(cid)}});
    ib::exec(ib1, ibt1, "insert into BRKD (BRKDID, BRKDNO) values (999, 999)");
    EXPECT_THROW(acc::saveAccount(ib1, ibt1, record(), cid, "ESKİ"), ib::Error);
    ibt1.commitRetaining();
    EXPECT_EQ(storedName(cid), "ESKİ");
    EXPECT_EQ(count("select count(*) from CARIKART where CKMFAD = 'YENİ'"), 0);
    EXPECT_EQ(count("select count(*) from BRKD where BRKDID = 999"), 1);
}

// The picker's choice into a header: the current one, a new purchase
// invoice, or nothing without a header; a refused post cancels the edit.
TEST_F(CustomerSteps, TheChosenAccountIntoAHeader) {
    const PickedAccount firm{acc::addAccount(ib1, ibt1, "TOPTANCI"), "TOPTANCI", 7, {}, {}};
    ib::Query sale(&ib1, &ibt1);
    ib::bindTable(
        sale,
        ib::Table{"SBASLIK", "SATID", "GEN_SBASLIK_ID", {"SATFIRMAID", "SATFIRMAADI", "SATEKISKYUZDE"}, {}});
    sale.setSQL("select * from SBASLIK where SATID = 55");
    sale.open();
    EXPECT_FALSE(acc::chooseForWholesale(sale, false, firm, {}, "ADMIN", true)) << "no sale";
    run("insert into SBASLIK (SATID, SATFIRMAADI) values (55, 'PERAKENDE')");
    sale.close();
    sale.open();
    EXPECT_TRUE(acc::chooseForWholesale(sale, false, firm, {}, "ADMIN", true));
    EXPECT_EQ(db().rows("select SATFIRMAID, SATFIRMAADI, SATEKISKYUZDE from SBASLIK where SATID = 55"),
              (QList<QVariantList>{{QString::number(firm.cid), "TOPTANCI", 7}}));

    ib::Query purchase(&ib1, &ibt1);
    backoffice::purchases::prepareHeaders(purchase);
    const QDate today(2026, 3, 12);
    EXPECT_TRUE(acc::chooseForPurchase(purchase, true, firm, today));
    const auto invoices = db().rows("select ALID, ALFATNO, ALFATFIRMAADI, ALFATEKISKYUZDE, ALFATTARIHI, "
                                    "ALFATAK, ALFATTIPI from ALFATBASLIK");
    ASSERT_EQ(invoices.size(), 1);
    EXPECT_EQ(invoices[0].value(1).toString(), invoices[0].value(0).toString()) << "numbered by its key";
    EXPECT_EQ(invoices[0].mid(2), (QVariantList{"TOPTANCI", 7, today, "A", "PEŞİN"}));

    run("create exception KV_TEST_RED 'reddedildi'");
    run("create trigger SBASLIK_RED for SBASLIK before update as begin exception KV_TEST_RED; end");
    const PickedAccount other{acc::addAccount(ib1, ibt1, "DİĞER"), "DİĞER", 0, {}, {}};
    EXPECT_THROW(acc::chooseForWholesale(sale, false, other, {}, "ADMIN", true), ib::Error);
    EXPECT_EQ(sale.state(), ib::DataSetState::Browse) << "the edit cancelled";
    ibt1.commitRetaining();
    EXPECT_EQ(db().scalar("select SATFIRMAADI from SBASLIK where SATID = 55").toString(), "TOPTANCI");
}

} // namespace
