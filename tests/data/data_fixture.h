// The data-aware layer's database: an empty one of its own (TempDb) holding
// a product table with text, numbers, a date and an "E"/"H" flag, and an
// editable dataset over it.
#pragma once

#include "tests/fixtures/testdb.h"

#include <gtest/gtest.h>

#include <memory>

namespace datatest {

struct Db : TempDb {
    Db() {
        exec("create table URUN (UID integer not null primary key, UBARKOD varchar(20), UAD varchar(12), "
             "ADET numeric(15,3), FIYAT numeric(15,2), TARIH date, AKTIF char(1))");
        exec("create generator GEN_URUN_ID");
        exec("insert into URUN values (1, '8690000000001', 'ÇAY', 2, 10.50, '2024-01-05', 'E')");
        exec("insert into URUN values (2, '8690000000002', 'şeker', 1, -3.25, '2024-02-29', 'H')");
        exec("insert into URUN values (3, '0012345678905', 'İNCİR', 5, 7.00, null, 'E')");
        exec("set generator GEN_URUN_ID to 3");
    }
    // An editable dataset over URUN, ordered as asked.
    std::unique_ptr<ib::Query> products(const QString& order = "UID") {
        auto q = std::make_unique<ib::Query>(&db, &tr);
        q->setSQL("select * from URUN order by " + order);
        q->setInsertSQL("insert into URUN (UID, UBARKOD, UAD, ADET, FIYAT, TARIH, AKTIF) values "
                        "(:UID, :UBARKOD, :UAD, :ADET, :FIYAT, :TARIH, :AKTIF)");
        q->setModifySQL("update URUN set UBARKOD = :UBARKOD, UAD = :UAD, ADET = :ADET, FIYAT = :FIYAT, "
                        "TARIH = :TARIH, AKTIF = :AKTIF where UID = :OLD_UID");
        q->setDeleteSQL("delete from URUN where UID = :OLD_UID");
        q->setGeneratorField("UID", "GEN_URUN_ID");
        q->open();
        return q;
    }
};

} // namespace datatest
