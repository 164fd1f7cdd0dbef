// The main window's steps without the window: the firm row after the login,
// the price check's texts, the rates feed's answer and the update outcome.
#include "common/net_api.h"
#include "shell/main_steps.h"
#include "tests/fixtures/db_test.h"

#include <gtest/gtest.h>

namespace {

using ShellMainSteps = DbTest;

TEST_F(ShellMainSteps, FirmInfoSetsTheVersionOnlyOnTheServer) {
    run("update FIRMABILGI set VERSIYON = 1, SONYEDEKTARIHI = '2026-03-04 05:06:00', YIL = 2026");
    for (const bool server : {false, true}) {
        SCOPED_TRACE(server ? "server" : "client");
        ib::Query row(&ib1, &ibt1);
        const shell::FirmInfo f = shell::loadFirmInfo(row, server, 202608);
        EXPECT_EQ(f.name, "KAVRUN MAĞAZA");
        EXPECT_EQ(f.raporsifre, 1234);
        EXPECT_EQ(f.surum_yili, 2026);
        EXPECT_EQ(shell::lastBackupText(f), "Son Yedek: 04.03.2026 05:06");
        // The commit makes anything loadFirmInfo wrote visible to the fixture's separate reading
        // connection.
        ibt1.commitRetaining();
        EXPECT_EQ(count("select VERSIYON from FIRMABILGI"), server ? 202608 : 1);
    }
    // With no backup time stored, lastBackupText yields the prefix alone.
    run("update FIRMABILGI set SONYEDEKTARIHI = null");
    ib::Query row(&ib1, &ibt1);
    EXPECT_EQ(shell::lastBackupText(shell::loadFirmInfo(row, false, 202608)), "Son Yedek: ");
}

// The server's version stamp is committed with the start, and a row held by
// another copy starting on the same PC does not stop this one.
TEST_F(ShellMainSteps, TheVersionStampIsCommittedAndARowHeldElsewhereDoesNotStopTheStart) {
    // Inside the block nothing commits, so reading 202608 through the fixture shows that the
    // server load commits its stamp itself.
    run("update FIRMABILGI set VERSIYON = 1");
    {
        ib::Query row(&ib1, &ibt1);
        shell::loadFirmInfo(row, true, 202608);
        EXPECT_EQ(count("select VERSIYON from FIRMABILGI"), 202608);
    }
    run("update FIRMABILGI set VERSIYON = 1");
    // A second connection updates the firm row and keeps its transaction open, holding the row
    // while this connection starts.
    ib::Database other;
    ib::Transaction otherTr;
    db().connect(other, otherTr);
    ib::Query hold(&other, &otherTr);
    hold.setSQL(QStringLiteral("update FIRMABILGI set VERSIYON = 202608"));
    hold.execSQL();
    ib::Query row(&ib1, &ibt1);
    const shell::FirmInfo f = shell::loadFirmInfo(row, true, 202608);
    EXPECT_EQ(f.name, "KAVRUN MAĞAZA");
    EXPECT_EQ(f.raporsifre, 1234);
    // Despite the held row the firm fields are returned and the query ends in Browse, not left in
    // Edit.
    EXPECT_EQ(row.state(), ib::DataSetState::Browse);
    otherTr.commit();
    EXPECT_EQ(count("select VERSIYON from FIRMABILGI"), 202608);
}

// Each pass clears one of the three passwords while also renaming the firm; saveFirmRow returns
// the refusal text and leaves the row in Edit so it can still be corrected, and cancel() drops the
// pass's changes.
TEST_F(ShellMainSteps, FirmRowIsSavedOnlyWithItsThreePasswords) {
    ib::Query row(&ib1, &ibt1);
    shell::loadFirmInfo(row, false, 202608);
    ibt1.commitRetaining();
    for (const char* emptied : {"RAPORSIFRE", "SILSIFRE", "OZELSIFRE"}) {
        SCOPED_TRACE(emptied);
        row.edit();
        row.fieldByName("FIRMAADI").setAsString(QStringLiteral("YENİ AD"));
        row.fieldByName(QString::fromLatin1(emptied)).clear();
        const std::optional<QString> refused = shell::saveFirmRow(ib1, ibt1, row);
        ASSERT_TRUE(refused);
        EXPECT_EQ(*refused, "Şifreler boş bırakılamaz..");
        EXPECT_EQ(row.state(), ib::DataSetState::Edit);
        row.cancel();
    }
    ibt1.commitRetaining();
    // The name is unchanged, so none of the refused saves wrote anything.
    EXPECT_EQ(db().scalar("select FIRMAADI from FIRMABILGI").toString(), "KAVRUN MAĞAZA");

    row.edit();
    row.fieldByName("FIRMAADI").setAsString(QStringLiteral("YENİ AD"));
    row.fieldByName("OZELSIFRE").setAsInteger(4321);
    // An empty optional means the save went through, and the row is back in Browse.
    EXPECT_FALSE(shell::saveFirmRow(ib1, ibt1, row));
    EXPECT_EQ(row.state(), ib::DataSetState::Browse);
    // Committed by the step: the checking connection sees it.
    EXPECT_EQ(db().scalar("select FIRMAADI from FIRMABILGI").toString(), "YENİ AD");
    EXPECT_EQ(db().scalar("select OZELSIFRE from FIRMABILGI").toInt(), 4321);
}

// The price text uses a decimal comma and the lira sign; a barcode that matches nothing still
// yields a zero price text and an empty name.
TEST_F(ShellMainSteps, PriceCheckTexts) {
    run("insert into URUNLER (UBARKOD, UAD, USONSATFIY, UPARTINO) values ('555', 'SU', 4.25, 'DOLAR')");
    const shell::PriceShown found = shell::checkPrice(ib1, ibt1, "555");
    EXPECT_EQ(found.price, "4,25₺") << "as stored, without conversion";
    EXPECT_EQ(found.name, "SU");
    const shell::PriceShown none = shell::checkPrice(ib1, ibt1, "999");
    EXPECT_EQ(none.price, "0₺");
    EXPECT_EQ(none.name, "");
}

TEST(ShellMainStepsNoDb, RatesAnswerGivesRatesOrTheText) {
    const QByteArray xml =
        "<Tarih_Date><Currency><CurrencyName>US DOLLAR</CurrencyName><BanknoteBuying>35.3358</BanknoteBuying>"
        "</Currency><Currency><CurrencyName>EURO</CurrencyName><BanknoteBuying>36.6308</BanknoteBuying>"
        "</Currency></Tarih_Date>";
    // 35.3358 becomes 35.335 and 36.6308 becomes 36,630: both are cut to three decimals rather
    // than rounded, the euro kept as comma text and the dollar as a number.
    const shell::RatesAnswer ok = shell::readRatesAnswer({200, false, {}, {}, xml});
    ASSERT_TRUE(ok.rates.has_value());
    EXPECT_DOUBLE_EQ(ok.rates->dollarValue, 35.335);
    EXPECT_EQ(ok.rates->euro, "36,630");
    // A failed request joins the fixed heading and the first text with a newline; the second text
    // is not shown.
    EXPECT_EQ(shell::readRatesAnswer({0, true, "Sunucuya bağlanılamadı.", "Connection refused", {}}).error,
              "Kur bilgisi okunamadı..\nSunucuya bağlanılamadı.");
    // A body without the expected currency entries gives no rates and the heading alone.
    const shell::RatesAnswer unreadable = shell::readRatesAnswer({200, false, {}, {}, "<html/>"});
    EXPECT_FALSE(unreadable.rates.has_value());
    EXPECT_EQ(unreadable.error, "Kur bilgisi okunamadı..");
}

// The local number is 202608 in every case: a newer server number asks for the update in red, an
// equal or zero one reports up to date in blue, and a failure wins over any number with no valid
// colour.
TEST(ShellMainStepsNoDb, UpdateOutcomeByTheServersNumber) {
    struct Case {
        int server;
        bool failed;
        const char* text;
        QColor colour;
        bool offer;
    } const cases[] = {
        {202609, false, "Güncelleme Yapınız", Qt::red, true},
        {202608, false, "Uygulamanız Güncel", Qt::blue, false},
        {0, false, "Uygulamanız Güncel", Qt::blue, false}, // a text that is no number reads as 0
        {202609, true, "Hata oluştu!", QColor(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const shell::UpdateOutcome o = shell::updateOutcome(202608, c.server, c.failed);
        EXPECT_EQ(o.text, QString::fromUtf8(c.text));
        EXPECT_EQ(o.colour, c.colour);
        EXPECT_EQ(o.offerUpdate, c.offer);
    }
}

} // namespace
