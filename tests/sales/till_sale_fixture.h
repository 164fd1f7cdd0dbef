// The till's open sale on a test database without a window: a header and a
// line dataset bound as the till binds its ib1 and ib2 (sales/till_steps.h),
// for the tests of the till's steps.
#pragma once

#include "platform/ib/ib.h"
#include "sales/sale_queries.h"
#include "sales/till_steps.h"
#include "tests/fixtures/db_test.h"

class TillSaleTest : public DbTest {
protected:
    // The datasets bound with events (the cashier KASA1 where they name none).
    void bindSale(sales::TillSaleEvents events = {}) {
        sales::bindSaleHeader(header);
        sales::bindSaleLines(lines, true);
        lines.setRefreshSQL(sales::saleLineRefresh());
        if (!events.user) events.user = [] { return QStringLiteral("KASA1"); };
        sales::bindTillSale({header, lines}, std::move(events));
    }
    void TearDown() override {
        lines.close();
        header.close();
        DbTest::TearDown();
    }
    // An active product of one piece at 20 % VAT, its number as its code.
    qint64 product(const QString& barcode, const QString& name, double price) {
        const qint64 uid = db().scalar("select gen_id(GEN_URUNLER_ID, 1) from rdb$database").toLongLong();
        db().exec(
            "insert into URUNLER (UID, UKOD, UBARKOD, UAD, USONSATFIY, UAKPAS, UBIRIM, UKDVMATRAH, UOTV) "
            "values (:ID, :ID, :B, :AD, :F, 'A', 'ADET', 20, 0)",
            {{"ID", uid}, {"B", barcode}, {"AD", name}, {"F", price}});
        return uid;
    }

    ib::Query header{&ib1, &ibt1};
    ib::Query lines{&ib1, &ibt1};
};
