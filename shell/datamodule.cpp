#include "shell/datamodule.h"

#include "common/db_error.h"
#include "platform/os/seams.h"
#include "platform/report/builtin.h"
#include "platform/report/ib_datasource.h"
#include "platform/ui/dialogs.h"

Tdm1* dm1 = nullptr;

namespace {
void setTransactionParams(ib::Transaction* t) {
    t->params() = QStringList{"read_committed", "rec_version", "nowait"};
}
} // namespace

QString Tdm1::sqlRole() { return QStringLiteral("KAVRUN_ROLE"); }

Tdm1::Tdm1(QObject* parent) : QObject(parent) {
    ib1 = new ib::Database(this);
    ibt1 = new ib::Transaction(ib1, this);
    setTransactionParams(ibt1);
    ibt1->setDefaultAction(ib::Transaction::EndAction::CommitRetaining);
    ibt1->setAutoStopAction(ib::Transaction::EndAction::CommitRetaining);
    ib1->setDefaultTransaction(ibt1);
    ib1->params() = QStringList{"user_name=sysdba", "password=", "lc_ctype=WIN1254",
                                "sql_role_name=" + sqlRole()};

    ib3 = new ib::Database(this);
    ibt3 = new ib::Transaction(ib3, this);
    setTransactionParams(ibt3);
    ibt3->setDefaultAction(ib::Transaction::EndAction::CommitRetaining);
    ibt3->setAutoStopAction(ib::Transaction::EndAction::Rollback);
    ib3->setDefaultTransaction(ibt3);
    ib3->params() = QStringList{"user_name=sysdba", "password=", "lc_ctype=WIN1254"};

    ibs = new ib::Statement(ib1, ibt1);
    QGlobal = new ib::Query(ib1, ibt1, this);

    frxReport1 = new report::Report(report::builtinInvoice());
    frxReport2 = new report::Report(report::builtinInvoiceSlip());
    frxReport3 = new report::Report(report::builtinExchangeSlip());
    for (report::Report* r : {frxReport1, frxReport2, frxReport3})
        r->setDataSource(report::kReceiptSource, std::make_shared<report::IbQueryDataSource>(*QGlobal));

    ib1->close();
    ib3->close();
}

Tdm1::~Tdm1() {
    delete ibs;
    ibs = nullptr;
    for (report::Report** r : {&frxReport1, &frxReport2, &frxReport3}) {
        delete *r;
        *r = nullptr;
    }
    ib1->close();
    ib3->close();
    if (dm1 == this) dm1 = nullptr;
}

void Tdm1::setPassword(const QString& password) {
    ib1->setParam("password", password);
    ib3->setParam("password", password);
}

bool Tdm1::TryConnectToDatabase(ib::Database* conn, int maxAttempts) {
    for (int attempt = 1; attempt <= maxAttempts; ++attempt) {
        try {
            conn->open();
            return true;
        } catch (const ib::Error& e) {
            if (attempt < maxAttempts) {
                os::clock().sleepMs(1000, true);
            } else {
                ui::logDbError(e);
                ui::dialogs().error(ui::appTitle(), "Veritabanına bağlanılamadı. Uygulama kapatılıyor.");
            }
        }
    }
    return false;
}

void Tdm1::log_yaz(const QString& KULLANICI, const QString& ISLEM, const QString& ISLEM_DETAY,
                   const QString& URUNNO, const QString& BARKOD, const QString& TABLO) {
    ibs->close();
    ibs->setSQL("execute procedure ISLEM_LOG_SP(:KULLANICI, :ISLEM, :ISLEM_DETAY,:URUNNO,:BARKOD,:TABLO);");
    // An empty argument binds an empty string, never a null.
    auto bind = [this](const char* name, const QString& v) {
        ibs->paramByName(name).setAsString(v.isNull() ? QString("") : v);
    };
    bind("KULLANICI", KULLANICI);
    bind("ISLEM", ISLEM);
    bind("ISLEM_DETAY", ISLEM_DETAY);
    bind("URUNNO", URUNNO);
    bind("BARKOD", BARKOD);
    bind("TABLO", TABLO);
    ibs->execQuery();
    ibs->close();
    commit();
}

void Tdm1::openReceipt(qint64 satId) {
    QGlobal->close();
    QGlobal->setSQL("Select * from sbaslik FB left join sfatdetay FH on FB.SATID=FH.SFATBASID WHERE "
                    "FB.SATID=:fid;");
    QGlobal->paramByName("fid").setAsInteger(satId);
    QGlobal->open();
}

void Tdm1::commit() { ibt1->commitRetaining(); }
