// Every screen action behind a right, the report password, the delete
// password or the access code, and every way a guarded screen is reached
// from another screen, on the real screens opened through the main window
// after a real login: refused without its right (the button dead and its key
// too) or with each wrong password (with the screen's own message, or none
// where the screen shows none), allowed with it, with the audit row the
// action writes.
#include "tests/rights/rights_env.h"

#include "backoffice/account_card.h"
#include "backoffice/bulk_changes.h"
#include "backoffice/customer_picker.h"
#include "backoffice/customers.h"
#include "backoffice/product_card.h"
#include "backoffice/purchases.h"
#include "backoffice/quick_definitions.h"
#include "backoffice/shelf_pool.h"
#include "platform/data/data_grid.h"
#include "platform/data/dataset_model.h"
#include "platform/data/db_edits.h"
#include "platform/ib/ib.h"
#include "reports/product_report.h"
#include "reports/stock_reports.h"
#include "sales/retail_till.h"
#include "sales/screen_lock.h"
#include "sales/wholesale.h"
#include "shell/audit_log_form.h"
#include "shell/datamodule.h"
#include "shell/firm_panel.h"
#include "shell/mainform.h"
#include "shell/settings_form.h"

#include <QAction>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>

namespace {

using Password = RightsEnv::Password;
using Answer = std::optional<QString>;

// The one barcode used throughout: the till scan, the removed-lines row, the product report filter
// and the expected delete audit detail all rely on it.
const char* kBarcode = "8690000000011";

// ---------------------------------------------------------------- the shop's rows

qint64 addProduct(RightsEnv& env, const QString& barcode = kBarcode, double price = 25) {
    // The UID is drawn from the generator first so the same number can go into UID and, as text,
    // into UKOD.
    const qint64 uid = env.db().scalar("select gen_id(GEN_URUNLER_ID, 1) from rdb$database").toLongLong();
    // Inserted active ('A') with a buying price of 10 and the given sale price, 25 by default.
    env.db().exec("insert into URUNLER (UID, UKOD, UBARKOD, UAD, USONSATFIY, USONALFIYAT, UAKPAS, UPARTINO, "
                  "UBIRIM, UKDVMATRAH) values (:U, :K, :B, 'ÇAY 1 KG', :P, 10, 'A', 'TL', 'ADET', 20)",
                  {{"U", uid}, {"K", QString::number(uid)}, {"B", barcode}, {"P", price}});
    return uid;
}

// A closed sale of one line of the product, today, by the logged-in user.
qint64 addSale(RightsEnv& env, qint64 uid, const QString& tipi = "VADELİ") {
    // The generated id also serves as the invoice number, as text.
    const qint64 id = env.db().scalar("select gen_id(GEN_SBASLIK_ID, 1) from rdb$database").toLongLong();
    // SATAK 'K' makes the sale closed, and the user is the logged-in one; tillSaleClosed counts
    // rows of exactly this kind. Firm '6' / 'MÜŞTERİ A' matches the CARI row of addCustomer.
    env.db().exec(
        "insert into SBASLIK (SATID, SATFATNO, SATTARIHI, SATVADETARIHI, SATTIPI, SATAK, SATKUL, "
        "SATSATAN, SATGENELTOP, SATFIRMAID, SATFIRMAADI) values (:ID, :NO, :T, :T, :TIPI, 'K', :K, :K, "
        "25, '6', 'MÜŞTERİ A')",
        {{"ID", id},
         {"NO", QString::number(id)},
         {"T", QDate::currentDate()},
         {"TIPI", tipi},
         {"K", RightsEnv::kUser}});
    // The line copies name, UID as text and barcode from URUNLER, so nothing is inserted unless
    // uid exists there. Its 1 × 25 matches the header's total of 25.
    env.db().exec(
        "insert into SFATDETAY (SFATBASID, SFATTAR, SFATURUNAD, SFATUID, SFATURUNBARKOD, SFATMIKTAR, "
        "SFATTUTAR, SFATTOPLAM) select :ID, :T, UAD, cast(UID as varchar(10)), UBARKOD, 1, 25, 25 "
        "from URUNLER where UID = :U",
        {{"ID", id}, {"T", QDate::currentDate()}, {"U", uid}});
    return id;
}

// A closed purchase invoice of one line of the product.
qint64 addPurchase(RightsEnv& env, qint64 uid) {
    // Id from GEN_ALFATBASLIK_ID, reused as the invoice number.
    const qint64 id = env.db().scalar("select gen_id(GEN_ALFATBASLIK_ID, 1) from rdb$database").toLongLong();
    // A closed ('K') cash purchase dated today, from firm '6', with a total of 10 matching its
    // single line.
    env.db().exec(
        "insert into ALFATBASLIK (ALID, ALFATNO, ALFATTARIHI, ALFATVADETARIHI, ALFATTIPI, ALFATFIRMAID, "
        "ALFATFIRMAADI, ALFATGENELTOP, ALFATAK, ALFATKUL, ALFSTOKTARIHI) values (:ID, :NO, :T, :T, "
        "'PEŞİN', '6', 'TEDARİKÇİ A', 10, 'K', :K, :T)",
        {{"ID", id}, {"NO", QString::number(id)}, {"T", QDate::currentDate()}, {"K", RightsEnv::kUser}});
    // As with the sale, the line is built from the product row, one unit at 10.
    env.db().exec(
        "insert into ALFATDETAY (ALFBASID, ALFURUNKOD, ALFURUNBARKOD, ALFURUNAD, ALFMIKTAR, ALFTUTAR) "
        "select :ID, cast(UID as varchar(10)), UBARKOD, UAD, 1, 10 from URUNLER where UID = :U",
        {{"ID", id}, {"U", uid}});
    return id;
}

// CID 6 is the firm id that addSale and addPurchase write into their headers.
void addCustomer(RightsEnv& env) {
    env.db().exec("insert into CARI (CID, CTIP, CFIRMAADI, CISKONTO, CRISKLIMIT) values (6, 'MÜŞTERİ', "
                  "'MÜŞTERİ A', 0, 0)");
}

// Rows of a table as the program's own transaction sees them (a screen that
// leaves the commit to the next one).
int ownCount(const QString& table) {
    // Runs on the data module's own connection and transaction rather than env.db().
    ib::Query q(dm1->ib1, dm1->ibt1);
    q.setSQL("select count(*) from " + table);
    q.open();
    return q.field(0).asInteger();
}

// Shorthand for reading a single integer through the test's connection.
int count(RightsEnv& env, const QString& sql, const QVariantMap& params = {}) {
    return env.db().scalar(sql, params).toInt();
}

// ---------------------------------------------------------------- opening screens as a user does

void openEntry(RightsEnv& env, const char* entry, std::optional<Password> pw = std::nullopt) {
    // The answer is queued before the trigger, so it is already waiting when the entry's password
    // prompt appears.
    if (pw) env.dialogs().expectPassword(RightsEnv::typed(*pw));
    // Fires the main window's action named by entry, as a menu choice or button would.
    Form3->entryAction(entry)->trigger();
}

// The till with one line of the product on its open sale.
void tillWithALine(RightsEnv& env) {
    // An ASSERT failing in this helper only leaves the helper; the caller checks HasFatalFailure
    // after prepare.
    addProduct(env);
    openEntry(env, "btnPerakende");
    ASSERT_NE(Form12, nullptr);
    Form12->Edit3->clear();
    // Scanned the way a cashier does: the barcode typed into Edit3, then Return.
    QTest::keyClicks(Form12->Edit3, kBarcode);
    QTest::keyClick(Form12->Edit3, Qt::Key_Return);
    // The scan must have added exactly one line to the open sale.
    ASSERT_EQ(Form12->ib2->recordCount(), 1);
}

// The product card listing the product.
void cardOnTheProduct(RightsEnv& env) {
    addProduct(env);
    openEntry(env, "btnUrunler");
    ASSERT_NE(Form8, nullptr);
    // listAll fills the card's list, which must then hold the one product.
    Form8->listAll();
    ASSERT_EQ(Form8->ib1->recordCount(), 1);
}

// ---------------------------------------------------------------- the table

enum class GuardKind { Right, Password };

// One row of the table: how to reach the screen, how to act with a given answer, how to tell the
// action took effect, and what a refusal and an allowed run must leave behind.
struct ActionCase {
    const char* name;
    GuardKind kind;
    const char* right; // GuardKind::Right: the column
    Password password; // GuardKind::Password: which one
    // Rights applied when the screen opens: the refused and the allowed run
    // each open the screen anew with the right as it is.
    bool rightReadAtOpening;
    // Seeds rows and opens the screen. Fatal assertions inside it end the test through
    // HasFatalFailure.
    std::function<void(RightsEnv&)> prepare;
    // Does the action; `typed` answers the password it asks (cancel when empty).
    std::function<void(RightsEnv&, const Answer& typed)> act;
    // Must be false after every refusal and true after the allowed run.
    std::function<bool(RightsEnv&)> done;
    // What a refusal shows: the main window's balloon, a message of the
    // screen's own (text), or nothing beyond the prompt.
    enum Refusal { Balloon, Message, Nothing } refusal;
    // Read only when refusal is Message.
    const char* refusalText;
    // The audit row the allowed action writes (ISLEM, ISLEM_DETAY), or none.
    const char* auditIslem;
    // The expected ISLEM_DETAY, in which %1 stands for any text; the test turns each %1 into the
    // LIKE wildcard %.
    std::function<QString(RightsEnv&)> auditDetail;
};

// Lets gtest print the parameter by its name in failure output.
void PrintTo(const ActionCase& c, std::ostream* os) {
    *os << c.name;
}

// An action that asks its password with the masked prompt.
std::function<void(RightsEnv&, const Answer&)> prompted(std::function<void(RightsEnv&)> step) {
    // The answer is queued before the step so the step's prompt finds it waiting.
    return [step](RightsEnv& env, const Answer& typed) {
        env.dialogs().expectPassword(typed);
        step(env);
    };
}

// An action behind a right, which asks nothing.
std::function<void(RightsEnv&, const Answer&)> plain(std::function<void(RightsEnv&)> step) {
    // The answer is ignored; a right-guarded action asks no password.
    return [step](RightsEnv& env, const Answer&) { step(env); };
}

std::function<void(RightsEnv&, const Answer&)> tillKey(int key) {
    // Sent to the till's barcode box, Edit3.
    return plain([key](RightsEnv&) { QTest::keyClick(Form12->Edit3, Qt::Key(key)); });
}

// True when exactly one closed sale by the logged-in user exists. The till cases add no sale in
// prepare, so the count starts at 0.
std::function<bool(RightsEnv&)> tillSaleClosed() {
    return [](RightsEnv& env) {
        return count(env, "select count(*) from SBASLIK where SATAK = 'K' and SATKUL = :K",
                     {{"K", RightsEnv::kUser}}) == 1;
    };
}

// Keeps the address of the global pointer rather than its value. The check thus sees a screen the
// action created after this table was built, when the pointer was still null.
template <class T> std::function<bool(RightsEnv&)> shown(T*& global) {
    T** slot = &global;
    return [slot](RightsEnv&) { return *slot && (*slot)->isVisible(); };
}

// Built once, on first use, when the suite is instantiated.
const QList<ActionCase>& actionCases() {
    static const QList<ActionCase> cases = {
        // ---- the retail till, rights applied when it opens
        {"TillSlipKeyF3",
         GuardKind::Right,
         "CEKSENETEKRAN",
         {},
         true,
         tillWithALine,
         tillKey(Qt::Key_F3),
         [](RightsEnv&) { return Form12->SpeedButton5->isEnabled() && Form12->Edit6->isVisibleTo(Form12); },
         ActionCase::Nothing,
         nullptr,
         nullptr,
         {}},
        {"TillCashKeyF12",
         GuardKind::Right,
         "SATISEKRANYETKI",
         {},
         true,
         tillWithALine,
         tillKey(Qt::Key_F12),
         tillSaleClosed(),
         ActionCase::Nothing,
         nullptr,
         nullptr,
         {}},
        {"TillCardKeyF11",
         GuardKind::Right,
         "SATISEKRANYETKI",
         {},
         true,
         tillWithALine,
         tillKey(Qt::Key_F11),
         tillSaleClosed(),
         ActionCase::Nothing,
         nullptr,
         nullptr,
         {}},
        {"TillCashSlipKeyF9",
         GuardKind::Right,
         "SATISEKRANYETKI",
         {},
         true,
         tillWithALine,
         tillKey(Qt::Key_F9),
         tillSaleClosed(),
         ActionCase::Nothing,
         nullptr,
         nullptr,
         {}},
        {"TillCardSlipKeyF6",
         GuardKind::Right,
         "SATISEKRANYETKI",
         {},
         true,
         tillWithALine,
         tillKey(Qt::Key_F6),
         tillSaleClosed(),
         ActionCase::Nothing,
         nullptr,
         nullptr,
         {}},
        {"TillCashButton",
         GuardKind::Right,
         "SATISEKRANYETKI",
         {},
         true,
         tillWithALine,
         plain([](RightsEnv&) { Form12->cxButton1->click(); }),
         tillSaleClosed(),
         ActionCase::Nothing,
         nullptr,
         nullptr,
         {}},
        {"TillReturnButton",
         GuardKind::Right,
         "PARSATEKRANYETKI",
         {},
         true,
         tillWithALine,
         [](RightsEnv& env, const Answer&) {
             // A return that runs asks for its slip at the end.
             if (Form12->cxButton2->isEnabled()) env.dialogs().expectQuestion(false, "Bilgi Fişi");
             // The question is queued only when the button is enabled. A refused return never
             // asks, and a queued answer would then be left pending.
             Form12->cxButton2->click();
         },
         [](RightsEnv& env) {
             // The return's header is recognized by its firm name, which starts with 'SATIŞ
             // İADESİ'.
             return count(env,
                          "select count(*) from SBASLIK where SATFIRMAADI starting with 'SATIŞ İADESİ'") == 1;
         },
         ActionCase::Nothing,
         nullptr,
         "İADE",
         [](RightsEnv&) { return QStringLiteral("%1:nolu iade yapılmıştır. İADE Tutarı:%1"); }},
        {"TillPriceColumn",
         GuardKind::Right,
         "CEKSENETEKRANYETKI",
         {},
         true,
         tillWithALine,
         plain([](RightsEnv&) {
             // Edits the first line's price through the grid's model, as a user's edit in the cell
             // would.
             data::DataGrid* grid = Form12->cxGrid1DBTableView1;
             const QModelIndex idx = grid->model()->index(0, grid->columnForField("SFATTUTAR"));
             grid->model()->setData(idx, 19.5, Qt::EditRole);
             // Posts when the edit left the dataset editing, so an allowed change reaches
             // SFATDETAY.
             if (Form12->ib2->state() != ib::DataSetState::Browse) Form12->ib2->post();
         }),
         [](RightsEnv& env) {
             // Found only if the edit was allowed and stored.
             return count(env, "select count(*) from SFATDETAY where SFATTUTAR = 19.5") == 1;
         },
         ActionCase::Nothing,
         nullptr,
         nullptr,
         {}},

        // ---- the report password
        {"WholesaleCancelF12", GuardKind::Password, nullptr, Password::Report, false,
         [](RightsEnv& env) {
             // The sale references firm '6', so the customer row is added first.
             addCustomer(env);
             const qint64 id = addSale(env, addProduct(env));
             openEntry(env, "btnToptan");
             ASSERT_NE(Form13, nullptr);
             // Loads the seeded sale into the wholesale screen; its lines must be loaded before
             // F12.
             Form13->openSale(id);
             ASSERT_TRUE(Form13->linesLoaded());
         },
         prompted([](RightsEnv&) { QTest::keyClick(Form13, Qt::Key_F12); }),
         [](RightsEnv& env) { return count(env, "select count(*) from SBASLIK") == 0; }, ActionCase::Message,
         "Fatura Yok yada Fatura kapatılmış..İşlem İptal Edildi..", "SATIŞ İPTAL",
         [](RightsEnv& env) {
             // The expected detail holds only a placeholder for the sale number, so env is not
             // needed.
             Q_UNUSED(env);
             return QStringLiteral("%1 NOLU SATIŞ İPTAL EDİLDİ");
         }},
        {"PurchaseCancel",
         GuardKind::Password,
         nullptr,
         Password::Report,
         false,
         [](RightsEnv& env) {
             addCustomer(env);
             const qint64 id = addPurchase(env, addProduct(env));
             openEntry(env, "Alislar1");
             ASSERT_NE(Form9, nullptr);
             // The purchase screen opens the invoice by its id as text; ib2 must then be active.
             Form9->openInvoice(QString::number(id));
             ASSERT_TRUE(Form9->ib2->active());
         },
         [](RightsEnv& env, const Answer& typed) {
             // The cancel first asks for confirmation, answered yes, then for the password; both
             // answers are queued before faturaIptal.
             env.dialogs().expectQuestion(true, "İptal Etmek");
             env.dialogs().expectPassword(typed);
             Form9->faturaIptal(); // "Fat.İptal (F12)"
         },
         [](RightsEnv& env) { return count(env, "select count(*) from ALFATBASLIK") == 0; },
         ActionCase::Nothing,
         nullptr,
         nullptr,
         {}},
        {"AuditLogClear",
         GuardKind::Password,
         nullptr,
         Password::Report,
         false,
         [](RightsEnv& env) {
             // The audit log screen itself needs the report password to open.
             openEntry(env, "IslemLog1", Password::Report);
             ASSERT_NE(IslemLog, nullptr);
         },
         prompted([](RightsEnv&) { IslemLog->clearLog(); }),
         [](RightsEnv&) { return ownCount("ISLEM_LOG") == 0; },
         ActionCase::Nothing,
         nullptr,
         nullptr,
         {}},

        // ---- the delete password
        {"ProductDeleteF7", GuardKind::Password, nullptr, Password::Delete, false, cardOnTheProduct,
         prompted([](RightsEnv&) { QTest::keyClick(Form8->Edit1, Qt::Key_F7); }),
         [](RightsEnv& env) { return count(env, "select count(*) from URUNLER") == 0; }, ActionCase::Message,
         "Silme şifresi Hatalı", "SİLME", [](RightsEnv&) { return QString(kBarcode) + " : ÜRÜN SİLİNDİ"; }},

        // ---- the access code
        {"CardBulkChanges",
         GuardKind::Password,
         nullptr,
         Password::Access,
         false,
         cardOnTheProduct,
         prompted([](RightsEnv&) { Form8->SpeedButton3->click(); }),
         shown(Form17),
         ActionCase::Nothing,
         nullptr,
         nullptr,
         {}},
        {"CardNewSystemBarcode",
         GuardKind::Password,
         nullptr,
         Password::Access,
         false,
         cardOnTheProduct,
         prompted([](RightsEnv&) { Form8->newSystemBarcode(); }),
         [](RightsEnv& env) {
             // True when no product still carries kBarcode, so the card gave it a new barcode.
             return count(env, "select count(*) from URUNLER where UBARKOD = :B", {{"B", kBarcode}}) == 0;
         },
         ActionCase::Nothing,
         nullptr,
         nullptr,
         {}},
        {"CardBarcodeUnlock",
         GuardKind::Password,
         nullptr,
         Password::Access,
         false,
         cardOnTheProduct,
         prompted([](RightsEnv&) { QTest::mouseDClick(Form8->DBEdit2, Qt::LeftButton); }),
         [](RightsEnv&) { return !Form8->DBEdit2->isReadOnly(); },
         ActionCase::Nothing,
         nullptr,
         nullptr,
         {}},
        {"ShelfPoolSpecialOperations",
         GuardKind::Password,
         nullptr,
         Password::Access,
         false,
         [](RightsEnv& env) {
             cardOnTheProduct(env);
             // The product is put into the shelf pool before the pool screen opens, and its query
             // must be active.
             Form8->rafHavuzuEkle();
             Form8->rafHavuzuAc();
             ASSERT_NE(Form38, nullptr);
             ASSERT_TRUE(Form38->ibq->active());
         },
         prompted([](RightsEnv&) { Form38->Button8->click(); }),
         shown(Havuz_Islemler),
         ActionCase::Nothing,
         nullptr,
         nullptr,
         {}},
        {"RemovedLinesEmptyTable",
         GuardKind::Password,
         nullptr,
         Password::Access,
         false,
         [](RightsEnv& env) {
             // One removed-line row, so that emptying the table has something to remove.
             env.db().exec(
                 "insert into SATIS_SILINEN (SSID, SSTARIH, SSKASIYER, SSBARKOD, SSUAD, SSFIYAT, SSADET) "
                 "values (1, current_date, 'KASA1', '8690000000011', 'ÇAY 1 KG', 25, 1)");
             // The removed-lines report needs the report password to open.
             openEntry(env, "SatisSilmeRaporu1", Password::Report);
             ASSERT_NE(Form46, nullptr);
         },
         prompted([](RightsEnv&) { Form46->tabloBosalt(); }),
         [](RightsEnv&) { return ownCount("SATIS_SILINEN") == 0; },
         ActionCase::Nothing,
         nullptr,
         nullptr,
         {}},
        {"FirmPanelEdit",
         GuardKind::Password,
         nullptr,
         Password::Access,
         false,
         [](RightsEnv& env) {
             openEntry(env, "Ayarlar1");
             ASSERT_NE(Form26, nullptr);
             // Button2 of the settings screen opens the firm panel, Form28.
             Form26->Button2->click();
             ASSERT_NE(Form28, nullptr);
         },
         prompted([](RightsEnv&) { Form28->Duzenle(); }),
         [](RightsEnv&) { return Form28->editing(); },
         ActionCase::Nothing,
         nullptr,
         nullptr,
         {}},
        {"ScreenLockUnlock",
         GuardKind::Password,
         nullptr,
         Password::Access,
         false,
         [](RightsEnv& env) {
             // The Image1 entry opens the lock screen, Kasa_Kapali.
             openEntry(env, "Image1");
             ASSERT_NE(Kasa_Kapali, nullptr);
         },
         [](RightsEnv&, const Answer& typed) {
             if (!typed) { // no code: the window is closed some other way
                 Kasa_Kapali->close();
                 return;
             }
             // The code is typed into the lock screen's box and confirmed with Return.
             Kasa_Kapali->Edit1->setText(*typed);
             QTest::keyClick(Kasa_Kapali->Edit1, Qt::Key_Return);
         },
         [](RightsEnv&) { return (!Kasa_Kapali || Kasa_Kapali->acik()) && !Form3->MainMenu1->isHidden(); },
         ActionCase::Nothing,
         nullptr,
         nullptr,
         {}},

        // ---- guarded screens reached from other screens
        {"ProductReportOpensTheTill",
         GuardKind::Right,
         "PARSATEKRAN",
         {},
         false,
         [](RightsEnv& env) {
             addSale(env, addProduct(env), "PEŞİN");
             openEntry(env, "UrunSatisRaporu1", Password::Report);
             ASSERT_NE(Form42, nullptr);
             // The date range runs from yesterday to tomorrow around today's sale. With the
             // barcode filter, the report must list exactly that one line.
             Form42->DateTimePicker1->setDate(QDate::currentDate().addDays(-1));
             Form42->DateTimePicker2->setDate(QDate::currentDate().addDays(1));
             Form42->Edit1->setText(kBarcode);
             ASSERT_TRUE(Form42->report());
             ASSERT_EQ(Form42->ib1->recordCount(), 1);
         },
         plain([](RightsEnv&) { Form42->openSaleInTill(0); }),
         shown(Form12),
         ActionCase::Balloon,
         nullptr,
         "EKRAN GİRİŞ",
         [](RightsEnv&) { return QStringLiteral("PAREKENDE SATIŞ"); }},
        {"AccountCardOpensTheWholesaleSale",
         GuardKind::Right,
         "SATISEKRAN",
         {},
         false,
         [](RightsEnv& env) {
             addCustomer(env);
             addSale(env, addProduct(env));
             openEntry(env, "CariKart1");
             ASSERT_NE(Form15, nullptr);
         },
         plain([](RightsEnv& env) {
             // A static entry on TForm15, given the sale id as text.
             TForm15::openSale(env.db().scalar("select SATID from SBASLIK").toString());
         }),
         shown(Form13),
         ActionCase::Balloon,
         nullptr,
         "EKRAN GİRİŞ",
         [](RightsEnv&) { return QStringLiteral("TOPTAN SATIŞ"); }},
        {"AccountCardOpensThePurchase",
         GuardKind::Right,
         "KULEKRAN",
         {},
         false,
         [](RightsEnv& env) {
             addCustomer(env);
             addPurchase(env, addProduct(env));
             openEntry(env, "CariKart1");
             ASSERT_NE(Form15, nullptr);
         },
         plain([](RightsEnv& env) {
             // As openSale, for the purchase screen, with the purchase id as text.
             TForm15::openPurchase(env.db().scalar("select ALID from ALFATBASLIK").toString());
         }),
         shown(Form9),
         ActionCase::Balloon,
         nullptr,
         "EKRAN GİRİŞ",
         [](RightsEnv&) { return QStringLiteral("ALIŞ FATURASI"); }},
        // The same with the screen already open: the refused entry leaves it as it is.
        {"ProductReportLoadsTheSaleIntoTheOpenTill",
         GuardKind::Right,
         "PARSATEKRAN",
         {},
         false,
         [](RightsEnv& env) {
             addSale(env, addProduct(env), "PEŞİN");
             // Here the till is already open before the report asks it to load the sale.
             openEntry(env, "btnPerakende");
             ASSERT_NE(Form12, nullptr);
             openEntry(env, "UrunSatisRaporu1", Password::Report);
             ASSERT_NE(Form42, nullptr);
             Form42->DateTimePicker1->setDate(QDate::currentDate().addDays(-1));
             Form42->DateTimePicker2->setDate(QDate::currentDate().addDays(1));
             Form42->Edit1->setText(kBarcode);
             ASSERT_TRUE(Form42->report());
         },
         plain([](RightsEnv&) { Form42->openSaleInTill(0); }),
         [](RightsEnv& env) {
             // True when the open till shows the seeded sale. min(SATID) picks it because it was
             // the first id drawn from the generator.
             return Form12->ib1->active() && !Form12->ib1->isEmpty() &&
                    Form12->ib1->fieldByName("SATID").asLargeInt() ==
                        env.db().scalar("select min(SATID) from SBASLIK").toLongLong();
         },
         ActionCase::Balloon,
         nullptr,
         nullptr,
         {}},
        {"AccountCardOpensTheSaleOnTheOpenWholesaleScreen",
         GuardKind::Right,
         "SATISEKRAN",
         {},
         false,
         [](RightsEnv& env) {
             addCustomer(env);
             addSale(env, addProduct(env));
             openEntry(env, "btnToptan");
             ASSERT_NE(Form13, nullptr);
             // Closing the wholesale screen's dataset lets done tell from ib1 being active again
             // that the sale was loaded.
             Form13->ib1->close();
             openEntry(env, "CariKart1");
             ASSERT_NE(Form15, nullptr);
         },
         plain([](RightsEnv& env) {
             TForm15::openSale(env.db().scalar("select SATID from SBASLIK").toString());
         }),
         [](RightsEnv&) { return Form13->ib1->active() && Form13->linesLoaded(); },
         ActionCase::Balloon,
         nullptr,
         nullptr,
         {}},
        {"AccountCardOpensTheInvoiceOnTheOpenPurchaseScreen",
         GuardKind::Right,
         "KULEKRAN",
         {},
         false,
         [](RightsEnv& env) {
             addCustomer(env);
             addPurchase(env, addProduct(env));
             openEntry(env, "Alislar1");
             ASSERT_NE(Form9, nullptr);
             // Closed so that done can tell the invoice was loaded again.
             Form9->ib1->close();
             openEntry(env, "CariKart1");
             ASSERT_NE(Form15, nullptr);
         },
         plain([](RightsEnv& env) {
             TForm15::openPurchase(env.db().scalar("select ALID from ALFATBASLIK").toString());
         }),
         [](RightsEnv& env) {
             // The purchase screen must now show the seeded invoice.
             return Form9->currentAlid() == env.db().scalar("select ALID from ALFATBASLIK").toLongLong();
         },
         ActionCase::Balloon,
         nullptr,
         nullptr,
         {}},
        {"CustomerPickerOpensTheCustomers",
         GuardKind::Right,
         "CARIEKRAN",
         {},
         false,
         [](RightsEnv& env) {
             tillWithALine(env);
             // Opens the customer picker from the till. Its Button2 leads on to the customers
             // screen, Form7.
             Form12->firmaSec(); // F1
             ASSERT_NE(Form10, nullptr);
         },
         plain([](RightsEnv&) { Form10->Button2->click(); }),
         shown(Form7),
         ActionCase::Balloon,
         nullptr,
         nullptr,
         {}},
        {"CardOpensTheQuickDefinitions",
         GuardKind::Right,
         "KULEKRAN",
         {},
         false,
         cardOnTheProduct,
         plain([](RightsEnv&) { Form8->SpeedButton1->click(); }),
         shown(Form35),
         ActionCase::Balloon,
         nullptr,
         nullptr,
         {}},
    };
    return cases;
}

// Parameterized over the ActionCase table.
class RightsAction : public ::testing::TestWithParam<ActionCase> {};

// Names an answer in traces: the typed text in quotes, or "cancel" when there is none.
std::string answerName(const Answer& a) {
    return a ? "\"" + a->toStdString() + "\"" : std::string("cancel");
}

// With no audit action the count is 0, so before/after comparisons always hold.
int auditCount(RightsEnv& env, const ActionCase& c) {
    return c.auditIslem ? env.auditRows(c.auditIslem) : 0;
}

// Checks one refusal: the effect is absent, the expected kind of notice was shown, no audit row
// was added and no queued answer is left.
void expectRefused(RightsEnv& env, const ActionCase& c, int auditBefore) {
    EXPECT_FALSE(c.done(env));
    switch (c.refusal) {
    case ActionCase::Balloon:
        // Each env sees at most one refused run of a right case, so exactly one balloon.
        EXPECT_EQ(env.refusals(), 1);
        break;
    case ActionCase::Message:
        EXPECT_TRUE(env.dialogs().contains(QString::fromUtf8(c.refusalText)))
            << env.dialogs().texts().join(" | ").toStdString();
        break;
    case ActionCase::Nothing:
        // Every dialog logged since clearLog must be a password prompt or a question; any message
        // of the screen's own fails here.
        for (const ScriptedDialogs::Entry& e : env.dialogs().log())
            EXPECT_TRUE(e.kind == ScriptedDialogs::Kind::Password ||
                        e.kind == ScriptedDialogs::Kind::Question)
                << "shown: " << e.text.toStdString();
        break;
    }
    EXPECT_EQ(auditCount(env, c), auditBefore) << "no audit row";
    // Every queued answer was used, so the action really reached its prompt.
    EXPECT_EQ(env.dialogs().pending(), 0);
}

// A right case runs once without its right and once with it. A password case runs once per wrong
// answer, then with the right one.
TEST_P(RightsAction, RefusedWithoutItsRightOrPasswordAllowedWithIt) {
    const ActionCase& c = GetParam();
    RightsEnv env;
    ASSERT_TRUE(env.started);
    Answer right;

    if (c.kind == GuardKind::Right) {
        SCOPED_TRACE(std::string("without ") + c.right);
        // A right read at opening must be off before prepare opens the screen. Otherwise it is
        // removed after, so the screen opens normally and the refusal comes at the action.
        if (c.rightReadAtOpening) env.setRight(c.right, "H");
        c.prepare(env);
        if (HasFatalFailure()) return;
        if (!c.rightReadAtOpening) env.setRight(c.right, "H");
        // Dialogs from prepare are dropped so that only those of the action are judged.
        env.dialogs().clearLog();
        const int before = auditCount(env, c);
        c.act(env, std::nullopt);
        expectRefused(env, c, before);
        env.setRight(c.right, "E");
        // The screen only reads the right when it opens, so it is reopened. The till's rows are
        // deleted first: otherwise prepare would add a second product with the same barcode and
        // tillSaleClosed could not find exactly one sale.
        if (c.rightReadAtOpening) {
            closeEveryScreen();
            env.db().exec("delete from SFATDETAY");
            env.db().exec("delete from SBASLIK");
            env.db().exec("delete from URUNLER");
            c.prepare(env);
            if (HasFatalFailure()) return;
        }
    } else {
        c.prepare(env);
        if (HasFatalFailure()) return;
        // Each wrong answer is tried in turn on the same prepared screen.
        for (const Answer& wrong : RightsEnv::wrongAnswers(c.password)) {
            SCOPED_TRACE("typed " + answerName(wrong));
            env.dialogs().clearLog();
            const int before = auditCount(env, c);
            c.act(env, wrong);
            expectRefused(env, c, before);
        }
        // The correct typed form of the case's password for the final run.
        right = RightsEnv::typed(c.password);
    }

    env.dialogs().clearLog();
    // For a right case, right is still empty here, so the allowed run answers no prompt.
    const int rowsBefore = auditCount(env, c);
    c.act(env, right);
    EXPECT_TRUE(c.done(env)) << env.dialogs().texts().join(" | ").toStdString();
    EXPECT_EQ(env.refusals(), 0);
    EXPECT_EQ(env.dialogs().pending(), 0);
    // Exactly one new row for the action. Its detail must match the pattern, e.g. "%1 NOLU SATIŞ
    // İPTAL EDİLDİ" becomes "% NOLU SATIŞ İPTAL EDİLDİ".
    if (c.auditIslem) {
        EXPECT_EQ(env.auditRows(c.auditIslem), rowsBefore + 1);
        QString detail = c.auditDetail(env);
        EXPECT_GE(env.db()
                      .scalar("select count(*) from ISLEM_LOG where ISLEM = :I and ISLEM_DETAY like :D",
                              {{"I", c.auditIslem}, {"D", QString(detail).replace("%1", "%")}})
                      .toInt(),
                  1)
            << detail.toStdString();
    }
}

// Each case becomes its own test, named after the case, such as
// Actions/RightsAction.RefusedWithoutItsRightOrPasswordAllowedWithIt/TillSlipKeyF3.
INSTANTIATE_TEST_SUITE_P(Actions, RightsAction, ::testing::ValuesIn(actionCases()),
                         [](const ::testing::TestParamInfo<ActionCase>& i) {
                             return std::string(i.param.name);
                         });

} // namespace
