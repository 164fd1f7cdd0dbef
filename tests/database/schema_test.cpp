// The created database holds exactly the tables, columns, generators,
// procedures and first rows the program expects.
#include "tests/fixtures/db_test.h"

#include <openssl/evp.h>

#include <QByteArray>
#include <QMap>
#include <QStringList>

namespace {

// Table -> "COLUMN type, ..." as the program expects them.
const QMap<QString, QString>& expectedTables() {
    // The map is built once on first call. Column order within an entry does not matter, since the
    // test sorts both lists.
    static const QMap<QString, QString> t = {
        {"SBASLIK",
         "SATID integer, SATFATNO varchar(10), SATTARIHI date, SATVADETARIHI date, SATTIPI varchar(10), "
         "SATFIRMAID varchar(10), SATFIRMAADI varchar(30), SATTOPLAM double, SATISKTOPLAM double, "
         "SATARATOPLAM double, SATEKISKYUZDE integer, SATEKISKONTO double, SATKDV1 double, SATKDV2 double, "
         "SATKDV3 double, SATOTVTOP double, SATKDVTOP double, SATGENELTOP double, SATAK varchar(1), "
         "SATKUL varchar(5), SATTIP varchar(10), SATKDVT1 integer, SATKDVT2 integer, SATKDVT3 integer, "
         "SATSATAN varchar(10), SATSATANAK varchar(1), SATALAN1 varchar(50), SATFATNOGUN integer, "
         "SATBASSAAT time, SATBITSAAT time, SATVERILEN double, SATPARAUSTU double, SATFISEKUNO varchar(20), "
         "SATFISZNO varchar(20), SATFISNO varchar(20), SATFISZAMAN timestamp, SATFISKDV double, "
         "SATFISTOPLAM double, SATFISNAKIT double, SATFISKKART double, SATTAHNAKIT double, SATTAHKART double"},
        {"SFATDETAY",
         "SFATID integer, SFATBASID bigint, SFATURUNKOD varchar(10), SFATURUNBARKOD varchar(20), "
         "SFATURUNAD varchar(100), SFATMIKTAR integer, SFATBIRIM varchar(10), SFATKDV integer, SFATOTV integer, "
         "SFATTUTAR double, SFATARATOPLAM double, SFATIST1 double, SFATISK2 double, SFATISK3 double, "
         "SFATISKTOPLAM double, SFATKDVTOPLAM double, SFATOTVTOPLAM double, SFATTOPLAM double, SFATAK varchar(1), "
         "SFATUID varchar(10), SFATUGR1 varchar(10), SFATUGR2 varchar(10), SFATALMALIYET double, SFATTAR date, "
         "SFATANATUTAR double, SFATKUL varchar(5), SFATISK double, SFATSAAT time"},
        {"URUNLER",
         "UID bigint, UKOD varchar(10), UBARKOD varchar(20), UAD varchar(100), UBIRIM varchar(10), "
         "USONALFIYAT double, USONSATFIY double, UGRUP1 varchar(10), UGRUP2 varchar(10), UGRUP3 varchar(10), "
         "UFIRMA varchar(30), UKDVDAHILMI varchar(1), USERINO varchar(20), UPARTINO varchar(10), "
         "UKDVMATRAH integer, UOTV integer, UKARMARJI integer, UDEPOALTSINIR integer, UDEPOUSTSINIR integer, "
         "UAKPAS varchar(1), USTKGTAR date, OBRK2 varchar(2500), UMENSEI varchar(30), USFIYDEGTAR date, "
         "USONSATFIYN double"},
        {"STOK",
         "STID integer, STASFNO varchar(10), STUID varchar(10), STUAD varchar(100), STISTARIH date, "
         "STTIP varchar(10), STADET integer, STBARKOD varchar(20), STASID bigint, STGTUR varchar(1), STSAAT time"},
        {"ALFATBASLIK",
         "ALID integer, ALFATNO varchar(10), ALFATTARIHI date, ALFATVADETARIHI date, ALFATTIPI varchar(10), "
         "ALFATFIRMAID varchar(10), ALFATFIRMAADI varchar(30), ALFATTOPLAM double, ALFATISKTOPLAM double, "
         "ALFATARATOPLAM double, ALFATEKISKYUZDE integer, ALFATEKISKONTO double, ALFATKDV1 double, "
         "ALFATKDV2 double, ALFATKDV3 double, ALFATKDV1MTRH integer, ALFATKDV2MTRH integer, "
         "ALFATKDV3MTRH integer, ALFATOTVTOP double, ALFATKDVTOP double, ALFATGENELTOP double, "
         "ALFATAK varchar(1), ALFATKUL varchar(5), ALFSTOKTARIHI date"},
        {"ALFATDETAY",
         "ALFID integer, ALFBASID bigint, ALFURUNKOD varchar(10), ALFURUNBARKOD varchar(20), "
         "ALFURUNAD varchar(100), ALFMIKTAR integer, ALFBIRIM varchar(10), ALFKDV integer, ALFOTV integer, "
         "ALFTUTAR double, ALFIST1 double, ALFISK2 double, ALFISK3 double, ALFISKTOPLAM double, "
         "ALFATARATOPLAM double, ALFKDVTOPLAM double, ALFOTVTOPLAM double, ALFTOPLAM double, "
         "ALFATAK varchar(1), ALFATUID varchar(10), ALFMALIYET double"},
        {"CARI",
         "CID integer, CTIP varchar(10), CFIRMAADI varchar(30), CTCKIMLIKNO varchar(11), CADI varchar(20), "
         "CSOYADI varchar(20), CADRES varchar(30), CILCE varchar(20), CIL varchar(20), CTEL varchar(13), "
         "CCEP varchar(13), CFAX varchar(13), CVERGIDAIRE varchar(20), CVERGINO varchar(20), "
         "CYETKILI varchar(30), CNOT varchar(100), CGRUP1 varchar(10), CGRUP2 varchar(10), CGRUP3 varchar(10), "
         "CRISKLIMIT bigint, CISKONTO integer, CEPOSTA varchar(30)"},
        {"CARIKART",
         "CKID bigint, CHMFID integer, CKMFAD varchar(30), CKTARIH date, CKTUTAR double, CKODTIP varchar(10), "
         "CKTIP varchar(10), CKTIPDETAY varchar(50), CKAK varchar(1), CKASFID varchar(10), CKBAKIYE double"},
        {"UFIYDEG",
         "UFID integer, UID bigint, UFIRMA varchar(30), UALFIY double, USATFIY double, UTARIH date, "
         "UFATID varchar(10)"},
        {"ALFEXCEL",
         "AEID integer, AEBARKOD varchar(100), AEBARKOD2 varchar(100), AEURUNAD varchar(150), AEADET integer, "
         "AEALFIYAT double, AEKDV integer, AEISK1 integer, AEISK2 integer, AEISK3 integer, "
         "AEURUNMALIYET double, AEURUNID integer, AEURUNBULUNDUMU varchar(1)"},
        // The password column is wide enough for a salted hash.
        {"KUL",
         "KULID integer, KULAD varchar(5), KULSIFRE varchar(200), KULADI varchar(20), KULSOYADI varchar(20), "
         "KULBIRIM varchar(20), KULEKRAN varchar(1), KULEKRANYETKI varchar(1), CARIEKRAN varchar(1), "
         "CARIEKRANYETKI varchar(1), URUNEKRAN varchar(1), URUNEKRANYETKI varchar(1), STOKEKRAN varchar(1), "
         "STOKEKRANYETKI varchar(1), SATISEKRAN varchar(1), SATISEKRANYETKI varchar(1), "
         "CEKSENETEKRAN varchar(1), CEKSENETEKRANYETKI varchar(1), KASAEKRAN varchar(1), "
         "KASAEKRANYETKI varchar(1), RAPOREKRAN varchar(1), RAPOREKRANYETKI varchar(1), "
         "PARSATEKRAN varchar(1), PARSATEKRANYETKI varchar(1)"},
        {"FIRMABILGI",
         "FIRMAID integer, FIRMAADI varchar(50), FIRMAYETKILI varchar(50), FIRMATEL varchar(13), "
         "FIRMAADRES varchar(50), FIRMAIL varchar(20), FIRMAILCE varchar(20), FIRMAYETTEL varchar(13), "
         "TARIH date, SAAT time, DEPOIP varchar(15), ISLETMETURU varchar(10), YIL integer, VERSIYON integer, "
         "SONYEDEKTARIHI timestamp, SILSIFRE integer, RAPORSIFRE integer, OZELSIFRE integer, BOLGE varchar(20)"},
        {"ISLEM_LOG",
         "ISLEM_ID integer, TARIH date, SAAT time, KULLANICI varchar(30), ISLEM varchar(50), "
         "ISLEM_DETAY varchar(1000), URUNNO varchar(30), BARKOD varchar(100), TABLO varchar(30)"},
        {"HIZLI",
         "HIZLIID integer, HGRAD varchar(15), HURID varchar(10), HUAD varchar(100), HUBARKOD varchar(20), "
         "HUBUTONNO varchar(15)"},
        {"URUNGRUP", "UGID integer, UGRUPNO varchar(10), UGRUPADI varchar(10), UGRUPKDV integer"},
        {"SFISISARET",
         "SATID integer, CIHAZ varchar(12), TIPI varchar(10), TOPLAM bigint, NAKIT bigint, KART bigint, "
         "FISNO integer, ZNO integer, EKUNO integer, FISZAMAN timestamp, ZAMAN timestamp, "
         // the invoice's data, added by the upgrade to version 3
         "FATTIPI varchar(20), MUKELLEF varchar(10), VERGINO varchar(11), FATURANO varchar(20)"},
        {"SATISTUTAN", "SATID integer, BAGLANTI bigint, ZAMAN timestamp"},
        {"SSUBESEVK", "SATID integer, SUBE varchar(100), ALID integer, ZAMAN timestamp"},
        // Made by the upgrade scripts: the schema version, the extra and the main barcodes and the day numbers.
        {"SEMA_SURUM", "SURUM integer, UYGULANDI timestamp, BETIK varchar(100)"},
        {"URUNBARKOD", "UID bigint, BARKOD varchar(100)"},
        // The day's sale numbers the tills have given (SATFATNOGUN), one each.
        {"SATGUNNO", "TARIH date, GUNNO integer, SATID bigint"},
        {"ANABARKOD", "UID bigint, BARKOD varchar(20)"},
        // Each product's stock kept beside the ledger, per connection and folded.
        {"STOKTOPLAM", "STTID bigint, STTUID varchar(10), STTBAG bigint, STTADET bigint, STTSAYI bigint, STTCIKAN bigint"},
        // The sale lines' and the ledger entries' sums kept per day and month.
        {"SATISANAHTAR",
         "SANID bigint, SANUID varchar(10), SANBARKOD varchar(20), SANAD varchar(100), SANGRUP1 varchar(10), "
         "SANGRUP2 varchar(10), SANBOS smallint"},
        {"SATISTOPLAM",
         "SSTID bigint, SSTBAG bigint, SSTAY smallint, SSTTARIH date, SSTANID bigint, SSTUID varchar(10), "
         "SSTSAYI bigint, "
         "SSTMIKTAR bigint, SSTMSAYI bigint, SSTTOPLAM double, SSTTSAYI bigint"},
        {"STOKGIRISTOPLAM",
         "SGTID bigint, SGTBAG bigint, SGTAY smallint, SGTTARIH date, SGTUID varchar(10), SGTEKSI smallint, "
         "SGTADET bigint"},
        {"BRKD", "BRKDID integer, BRKDNO integer"},
        {"RAFBARKODU",
         "RFBRKID integer, RFURID varchar(10), RFBRKDNO varchar(20), RFBRKDURAD varchar(100), RFSATFIY double, "
         "KUL varchar(10), UMENSEI varchar(10), RFFIYDEGTAR varchar(30)"},
        {"STSYMTBL",
         "STKSYMID integer, STKSYMNO integer, STKSYMTAR date, STKSYMYAPAN varchar(40), "
         "STKSYMBITTIMI varchar(1), STKSYMACIKLAMA varchar(100), STKSYMREYON varchar(20)"},
        {"STKOKUNAN",
         "STKOKID integer, STKSYMID integer, STKBARKOD varchar(20), STKMIKTAR integer, STKOKUYAN varchar(20), "
         "STKUID varchar(10), STKDRM integer, STKFARK integer"},
        {"STKSONUC",
         "STKSNCID integer, STKSYMID integer, STKBARKOD varchar(20), STKALFIYDEG double, STKSATFIYDEG double, "
         "STKUAD varchar(100), STKUID varchar(10), STKSNC integer"},
        {"GIDER",
         "GID integer, GTAR date, GACIKLAMA varchar(100), GCIKKASA varchar(10), GDURUM varchar(100), "
         "GTUTAR double"},
        {"KASIYER",
         "KID integer, TARIH date, KASA_ADI varchar(5), NAKIT double, BANKA1 double, BANKA2 double, "
         "BANKA3 double, BANKA4 double, BANKA5 double, POSTOPLAM double, BOZUK double, CIKAN double, "
         "ANAPARA double, KASATOPLAM double, PCTOPLAM double, SONUC double, EKSIK double, FAZLA double"},
        {"SATIS_SILINEN",
         "SSID bigint, SSTARIH date, SSSAAT time, SSKASIYER varchar(5), SSBARKOD varchar(20), "
         "SSUAD varchar(100), SSFIYAT double, SSADET integer, SSSATNO varchar(10)"},
        {"URUNLISTESI",
         "ULID bigint, ULTARIH date, ULSAAT time, UID bigint, ULBARKOD varchar(20), ULAD varchar(100), "
         "ULGRUP1 varchar(10), ULALFIY double, ULSATFIY double, ULFIRMA varchar(30), ULACIKLAMA varchar(200), "
         "ULKUL varchar(5), ULTAMAMLANDI varchar(1), ULKULAD varchar(100)"},
        {"STOKDRM",
         "STDRID integer, STDRUID varchar(10), STDRTOPLAM integer, STDRUBARKOD varchar(20), "
         "STDRALTSNR integer, STDRUSTSNR integer, STDRGRUP1 varchar(10), STDRGRUP2 varchar(10), "
         "STDRGRUP3 varchar(10), STDRUAD varchar(100), STDRALFIY double, STDRSATFIY double, "
         "STDRTOPSAT integer, STDRTOPAL integer, STDRFIRMA varchar(100), STDRSTGTAR date, "
         "STDRSONSTCIKTAR date, STDRMALTOP double, STDRSATTOP double"},
    };
    return t;
}

// The codes are Firebird's RDB$FIELD_TYPE values. A nonzero scale on the integer types means
// NUMERIC or DECIMAL, and on type 16 a nonzero subtype does too. A varchar shows its length in
// characters. Any other type becomes "typeN", which fails the comparison visibly.
QString typeName(int type, int subType, int scale, int charLength) {
    switch (type) {
    case 7: return scale == 0 ? "smallint" : "numeric";
    case 8: return scale == 0 ? "integer" : "numeric";
    case 16: return scale == 0 && subType == 0 ? "bigint" : "numeric";
    case 27: return "double";
    case 37: return QString("varchar(%1)").arg(charLength);
    case 12: return "date";
    case 13: return "time";
    case 35: return "timestamp";
    default: return QString("type%1").arg(type);
    }
}

// Names in the system tables are padded, hence the trim. NULL subtype, scale and length read as 0.
// Each column's type comes from the domain named in RDB$FIELD_SOURCE.
const char* kColumnsSql =
    "select trim(rf.rdb$field_name), f.rdb$field_type, coalesce(f.rdb$field_sub_type, 0), "
    "coalesce(f.rdb$field_scale, 0), coalesce(f.rdb$character_length, 0) "
    "from rdb$relation_fields rf join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
    "where rf.rdb$relation_name = :t order by rf.rdb$field_position";

} // namespace

using SchemaTest = DbTest;

TEST_F(SchemaTest, EveryTableHasExactlyItsColumnsWithTheirTypes) {
    const auto& tables = expectedTables();
    for (auto it = tables.begin(); it != tables.end(); ++it) {
        // The expected text is split on ", " into entries of the form "NAME type".
        QStringList expected;
        for (const QString& c : it.value().split(", ")) expected << c.trimmed();
        QStringList actual;
        // Each actual column is built into the same "NAME type" form as the expected entries.
        for (const QVariantList& r : db().rows(kColumnsSql, {{"t", it.key()}}))
            actual << r[0].toString() + ' ' + typeName(r[1].toInt(), r[2].toInt(), r[3].toInt(), r[4].toInt());
        // Only the set of columns and their types is checked, not their positions.
        expected.sort();
        actual.sort();
        EXPECT_EQ(actual, expected) << "table " << it.key().toStdString();
    }
    // A system flag that is NULL or 0 marks a user relation. RDB$RELATIONS lists views as well, so
    // any user view would also break this count.
    const int userTables = count("select count(*) from rdb$relations where coalesce(rdb$system_flag, 0) = 0");
    EXPECT_EQ(userTables, tables.size()) << "no table beyond the expected ones";
}

TEST_F(SchemaTest, DatabaseIsWin1254Dialect3) {
    EXPECT_EQ(db().scalar("select trim(rdb$character_set_name) from rdb$database").toString(), "WIN1254");
    // The dialect is read from the monitoring table for the current database.
    EXPECT_EQ(count("select mon$sql_dialect from mon$database"), 3);
    // Turkish text survives the WIN1254 connection, and upper-casing knows the dotted I.
    run("insert into urungrup (ugrupno, ugrupadi) values ('GRUP1', :ad)", {{"ad", QString("çğıiöşü")}});
    EXPECT_EQ(db().scalar("select upper(ugrupadi) from urungrup").toString(), QString("ÇĞIİÖŞÜ"));
}

TEST_F(SchemaTest, ProgramConnectsUnderTheShopRole) {
    // The query runs on the connection and transaction the DbTest fixture opened the way the
    // program does.
    ib::Query q(&ib1, &ibt1);
    q.setSQL("select trim(current_role) from rdb$database");
    q.open();
    EXPECT_EQ(q.field(0).asString(), TestDb::role());
}

// Each table's key comes from its own generator when a row is inserted without it.
TEST_F(SchemaTest, RowsInsertedWithoutKeyGetTheirTableGenerator) {
    // The map holds 27 tables with the column each one's generator fills.
    const QMap<QString, QString> keys = {
        {"SBASLIK", "SATID"},       {"SFATDETAY", "SFATID"},     {"URUNLER", "UID"},
        {"STOK", "STID"},           {"ALFATBASLIK", "ALID"},     {"ALFATDETAY", "ALFID"},
        {"CARI", "CID"},            {"CARIKART", "CKID"},        {"UFIYDEG", "UFID"},
        {"ALFEXCEL", "AEID"},       {"KUL", "KULID"},            {"FIRMABILGI", "FIRMAID"},
        {"ISLEM_LOG", "ISLEM_ID"},  {"HIZLI", "HIZLIID"},        {"URUNGRUP", "UGID"},
        {"BRKD", "BRKDID"},         {"RAFBARKODU", "RFBRKID"},   {"STSYMTBL", "STKSYMID"},
        {"STKOKUNAN", "STKOKID"},   {"STKSONUC", "STKSNCID"},    {"GIDER", "GID"},
        {"KASIYER", "KID"},         {"SATIS_SILINEN", "SSID"},   {"URUNLISTESI", "ULID"},
        {"STOKDRM", "STDRID"},       {"STOKTOPLAM", "STTID"},     {"SATISANAHTAR", "SANID"},
    };
    // The receipt-under-way mark, the till holding a sale and the branch
    // transfer mark are keyed by the sale (SATID); the schema version by its
    // number, the extra barcodes by product and code, the day numbers by day
    // and number, the main barcodes by product. The day and month sums of
    // the sales and the entries have keys from their generators but no row
    // without its day.
    ASSERT_EQ(keys.size() + 9, expectedTables().size());
    // Adding a table to expectedTables without updating this map or the count above fails the
    // ASSERT before this loop starts.
    for (auto it = keys.begin(); it != keys.end(); ++it) {
        const QString& t = it.key();
        // Each table's generator is named GEN_<table>_ID.
        const QString gen = "GEN_" + t + "_ID";
        ASSERT_EQ(count("select count(*) from rdb$generators where rdb$generator_name = :g", {{"g", gen}}), 1)
            << gen.toStdString();
        // gen_id with step 0 reads the generator's current value without advancing it.
        const qint64 before = db().scalar("select gen_id(" + gen + ", 0) from rdb$database").toLongLong();
        // KUL is inserted with a user name; every other table gets a row of defaults.
        const QString insert = t == "KUL" ? "insert into kul (kulad) values ('YENI')"
                                          : "insert into " + t + " default values";
        run(insert);
        // The new key is the largest one, even in tables that already hold rows. For CARI, the
        // reserved keys run 1 to 5, so the generator must already stand at 5 and the new row takes
        // 6.
        EXPECT_EQ(db().scalar("select max(" + it.value() + ") from " + t).toLongLong(), before + 1) << t.toStdString();
    }
}

// Each entry maps a procedure to its input parameter names in order, separated by spaces; an empty
// text means it takes none.
TEST_F(SchemaTest, EveryProcedureExistsWithItsParameters) {
    const QMap<QString, QString> procs = {
        {"ISLEM_LOG_SP", "KULLANICI ISLEM ISLEM_DETAY URUNNO BARKOD TABLO"},
        {"CK_SIL", "STID"},
        {"SATIS_SATIR_HESAPLA", "STID"},
        {"MALIYET_HESAPLA", "STID"},
        {"ARA_TOPLAM_HESAPLA", "STID"},
        {"ST_EKLE", "STID ISLEM"},
        {"ALF_HESAPLA", "STID"},
        {"ALF_TOPLAM_HESAPLA", "STID"},
        {"HIZLI_DUZLET", ""},
        {"URUN_BIRLESTIR", "EUID UID UBARKOD UAD"},
        {"STOK_SAY", ""},
        {"ST_TARIH", ""},
        {"STOK_DUZELT", ""},
        {"URUN_SIL", "S_ID"},
        {"SATIS_TUT", "SID"},
        {"SATIS_BIRAK", ""},
        {"URUNBARKOD_YAZ", "P_UID P_KODLAR"},
        {"INDEKS_ISTATISTIK", ""},
        {"STOKTOPLAM_EKLE", "UID ADET SAYI CIKAN"},
        {"STOKTOPLAM_TOPLA", "BAG"},
        {"SATISANAHTAR_BUL", "UID BARKOD AD GRUP1 GRUP2"},
        {"SATISTOPLAM_EKLE", "TARIH ANAHTAR UID SAYI MIKTAR MSAYI TOPLAM TSAYI"},
        {"STOKGIRISTOPLAM_EKLE", "TARIH UID EKSI ADET"},
        {"SATISTOPLAM_TOPLA", "BAG"},
    };
    // There must be exactly one procedure of each name, and then its inputs must match.
    for (auto it = procs.begin(); it != procs.end(); ++it) {
        ASSERT_EQ(count("select count(*) from rdb$procedures where rdb$procedure_name = :p", {{"p", it.key()}}), 1)
            << it.key().toStdString();
        QStringList inputs;
        // Parameter type 0 selects input parameters, read in their declared order.
        for (const QVariantList& r :
             db().rows("select trim(rdb$parameter_name) from rdb$procedure_parameters "
                       "where rdb$procedure_name = :p and rdb$parameter_type = 0 order by rdb$parameter_number",
                       {{"p", it.key()}}))
            inputs << r[0].toString();
        EXPECT_EQ(inputs.join(' '), it.value()) << it.key().toStdString();
    }
    // Parameter type 1 is output; ARA_TOPLAM_HESAPLA must return four values.
    EXPECT_EQ(count("select count(*) from rdb$procedure_parameters "
                    "where rdb$procedure_name = 'ARA_TOPLAM_HESAPLA' and rdb$parameter_type = 1"),
              4);
}

TEST_F(SchemaTest, ReservedAccountsFirmRowAndAdminExist) {
    // The reserved accounts must carry keys 1 to 5, and the first two have fixed names.
    const QList<QVariantList> cari = db().rows("select cid, cfirmaadi from cari order by cid");
    ASSERT_EQ(cari.size(), 5);
    EXPECT_EQ(cari[0][1].toString(), "PAREKENDE");
    EXPECT_EQ(cari[1][1].toString(), QString("SATIŞ İADESİ"));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(cari[i][0].toInt(), i + 1);
    // New accounts come after the reserved ones.
    run("insert into cari (cfirmaadi) values ('YENİ MÜŞTERİ')");
    // The generator stands past the reserved keys, so the first new account takes 6.
    EXPECT_EQ(count("select max(cid) from cari"), 6);

    EXPECT_EQ(count("select count(*) from firmabilgi"), 1);
    // The one firm row has the three passwords and the year already set.
    EXPECT_EQ(count("select count(*) from firmabilgi where silsifre is not null and raporsifre is not null "
                    "and ozelsifre is not null and yil is not null"),
              1);

    // ADMIN has both the screen and the rights flag of every area, 18 columns in all, and each one
    // must read 'E'.
    const QList<QVariantList> admin = db().rows(
        "select kulekran, kulekranyetki, cariekran, cariekranyetki, urunekran, urunekranyetki, stokekran, "
        "stokekranyetki, satisekran, satisekranyetki, ceksenetekran, ceksenetekranyetki, kasaekran, "
        "kasaekranyetki, raporekran, raporekranyetki, parsatekran, parsatekranyetki from kul where kulad = 'ADMIN'");
    ASSERT_EQ(admin.size(), 1);
    for (const QVariant& right : admin[0]) EXPECT_EQ(right.toString(), "E");
}

// ADMIN's stored password is a PBKDF2-SHA256 hash of the documented first password "1".
TEST_F(SchemaTest, AdminPasswordIsSaltedHashOfDefault) {
    const QString stored = db().scalar("select kulsifre from kul where kulad = 'ADMIN'").toString();
    // The stored text is "pbkdf2-sha256$iterations$salt$hash", with salt and hash in base64.
    const QStringList parts = stored.split('$');
    ASSERT_EQ(parts.size(), 4) << stored.toStdString();
    EXPECT_EQ(parts[0], "pbkdf2-sha256");
    EXPECT_EQ(parts[1].toInt(), 100000);
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray hash = QByteArray::fromBase64(parts[3].toLatin1());
    // The salt is 16 bytes and the hash 32, the size of a SHA-256 output.
    ASSERT_EQ(salt.size(), 16);
    ASSERT_EQ(hash.size(), 32);
    // The hash is derived with the stored salt and the iteration count read from the text, giving
    // 32 bytes.
    auto derive = [&](const QByteArray& pw) {
        QByteArray out(32, '\0');
        PKCS5_PBKDF2_HMAC(pw.constData(), pw.size(), reinterpret_cast<const unsigned char*>(salt.constData()),
                          salt.size(), parts[1].toInt(), EVP_sha256(), out.size(),
                          reinterpret_cast<unsigned char*>(out.data()));
        return out;
    };
    EXPECT_EQ(derive("1"), hash);
    // A different password must give a different hash, so the check above is not passing by
    // accident.
    EXPECT_NE(derive("2"), hash);
}

TEST_F(SchemaTest, UserNamesAreUnique) {
    // A second ADMIN must be refused by the database itself.
    EXPECT_THROW(run("insert into kul (kulad) values ('ADMIN')"), ib::Error);
}

// Ids of other rows held as text are digits or NULL; a blank id is stored as NULL.
TEST_F(SchemaTest, TextIdsAreNumbersOrNull) {
    struct Case {
        const char* table;
        const char* column;
    } cases[] = {{"STOK", "STUID"},        {"SFATDETAY", "SFATUID"},  {"SBASLIK", "SATFIRMAID"},
                 {"CARIKART", "CKASFID"},  {"ALFATDETAY", "ALFATUID"}, {"ALFATBASLIK", "ALFATFIRMAID"},
                 {"HIZLI", "HURID"},       {"RAFBARKODU", "RFURID"},  {"STKOKUNAN", "STKUID"},
                 {"STKSONUC", "STKUID"},   {"STOKDRM", "STDRUID"}};
    // For each column, an empty text is stored as NULL, '12' is kept as it is, and 'abc' is
    // refused.
    for (const Case& c : cases) {
        const QString t = c.table, col = c.column;
        run("insert into " + t + " (" + col + ") values (:v)", {{"v", QString("")}});
        run("insert into " + t + " (" + col + ") values (:v)", {{"v", QString("12")}});
        EXPECT_EQ(count("select count(*) from " + t + " where " + col + " is null"), 1) << c.table;
        EXPECT_EQ(count("select count(*) from " + t + " where " + col + " = '12'"), 1) << c.table;
        EXPECT_THROW(run("insert into " + t + " (" + col + ") values ('abc')"), ib::Error) << c.table;
    }
    // So a join of a text id with a numeric key never aborts on a stray text.
    run("insert into urunler (uid, uad) values (7, 'X')");
    run("insert into stok (stuid, stadet) values ('7', 2)");
    // The text id '7' joins the numeric key 7, so product 7's stock sums to 2.
    EXPECT_EQ(count("select coalesce(sum(s.stadet), 0) from urunler u left join stok s on u.uid = s.stuid"), 2);
}

// Work tables restarted "at 1" with RESTART WITH 0 give the next row key 1.
TEST_F(SchemaTest, EmptiedWorkTableStartsAgainAtKeyOne) {
    const QMap<QString, QString> work = {{"RAFBARKODU", "RFBRKID"},
                                         {"URUNLISTESI", "ULID"},
                                         {"SATIS_SILINEN", "SSID"},
                                         {"ISLEM_LOG", "ISLEM_ID"},
                                         {"STOKDRM", "STDRID"}};
    // For each table, two rows are inserted and deleted, the generator is restarted at 0, and then
    // one more row goes in.
    for (auto it = work.begin(); it != work.end(); ++it) {
        run("insert into " + it.key() + " default values");
        run("insert into " + it.key() + " default values");
        run("delete from " + it.key());
        run("ALTER SEQUENCE GEN_" + it.key() + "_ID RESTART WITH 0");
        run("insert into " + it.key() + " default values");
        // The one remaining row's key must be 1, the value after the restart.
        EXPECT_EQ(count("select " + it.value() + " from " + it.key()), 1) << it.key().toStdString();
    }
}

TEST(TestDbServer, ServerPathReachesTheSameDatabase) {
    // The database is made and reached over the server instead of the direct path.
    TestDb db = TestDb::fresh(TestDb::Server);
    ib::Database ib1;
    ib::Transaction ibt1;
    try {
        db.connect(ib1, ibt1);
    } catch (const ib::Error& e) {
        // GTEST_SKIP returns from the test, so nothing below runs without a server.
        GTEST_SKIP() << "Firebird server not reachable: " << e.message().toStdString();
    }
    // The connection string begins with "localhost:", showing that the server path was taken.
    EXPECT_TRUE(db.connectionName().startsWith("localhost:"));
    // The created ADMIN row is visible, so this is the same database.
    EXPECT_EQ(db.scalar("select count(*) from kul where kulad = 'ADMIN'").toInt(), 1);
    ib1.close();
}
