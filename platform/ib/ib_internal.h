// Internals shared by the parts of the Firebird layer. Not for screens.
#pragma once

#include "platform/ib/ib.h"
#include "platform/ib/ib_watch.h"

#include <QPointer>
#include <QStringDecoder>
#include <QStringEncoder>

#include "platform/os/lazy_library.h"

#include <ibase.h>

#include <QHash>

#include <set>

// The Firebird client library is opened when the first connection, service
// or database creation needs it, not at the program's start (the login window
// comes before any connection). Every file of this layer reaches its
// functions through the one table below: the names are macros for the
// table's pointers, so the calls read as before.
#define KV_FBCLIENT_FUNCTIONS(X)                                                                             \
    X(fb_interpret)                                                                                          \
    X(isc_attach_database) X(isc_detach_database) X(isc_drop_database)                                      \
    X(isc_start_transaction) X(isc_commit_transaction) X(isc_commit_retaining)                               \
    X(isc_rollback_transaction) X(isc_rollback_retaining)                                                    \
    X(isc_dsql_allocate_statement) X(isc_dsql_prepare) X(isc_dsql_describe) X(isc_dsql_describe_bind)       \
    X(isc_dsql_execute) X(isc_dsql_execute2) X(isc_dsql_execute_immediate) X(isc_dsql_fetch)                 \
    X(isc_dsql_free_statement) X(isc_dsql_sql_info)                                                          \
    X(isc_open_blob2) X(isc_create_blob2) X(isc_get_segment) X(isc_put_segment) X(isc_close_blob)           \
    X(isc_cancel_blob)                                                                                       \
    X(isc_service_attach) X(isc_service_detach) X(isc_service_start) X(isc_service_query)                    \
    X(isc_vax_integer) X(isc_sqlcode)                                                                        \
    X(fb_ping) X(fb_shutdown) X(fb_shutdown_callback)

namespace ib::detail {

KV_LAZY_LIBRARY(FbClient, "fbclient", 2, KV_FBCLIENT_FUNCTIONS)

// The table; throws ib::Error when the client library can not be opened.
const FbClient& fbclient();

} // namespace ib::detail

#define KV_FBCLIENT_CALL(f) ib::detail::fbclient().f
#define fb_interpret KV_FBCLIENT_CALL(fb_interpret)
#define isc_attach_database KV_FBCLIENT_CALL(isc_attach_database)
#define isc_detach_database KV_FBCLIENT_CALL(isc_detach_database)
#define isc_drop_database KV_FBCLIENT_CALL(isc_drop_database)
#define isc_start_transaction KV_FBCLIENT_CALL(isc_start_transaction)
#define isc_commit_transaction KV_FBCLIENT_CALL(isc_commit_transaction)
#define isc_commit_retaining KV_FBCLIENT_CALL(isc_commit_retaining)
#define isc_rollback_transaction KV_FBCLIENT_CALL(isc_rollback_transaction)
#define isc_rollback_retaining KV_FBCLIENT_CALL(isc_rollback_retaining)
#define isc_dsql_allocate_statement KV_FBCLIENT_CALL(isc_dsql_allocate_statement)
#define isc_dsql_prepare KV_FBCLIENT_CALL(isc_dsql_prepare)
#define isc_dsql_describe KV_FBCLIENT_CALL(isc_dsql_describe)
#define isc_dsql_describe_bind KV_FBCLIENT_CALL(isc_dsql_describe_bind)
#define isc_dsql_execute KV_FBCLIENT_CALL(isc_dsql_execute)
#define isc_dsql_execute2 KV_FBCLIENT_CALL(isc_dsql_execute2)
#define isc_dsql_execute_immediate KV_FBCLIENT_CALL(isc_dsql_execute_immediate)
#define isc_dsql_fetch KV_FBCLIENT_CALL(isc_dsql_fetch)
#define isc_dsql_free_statement KV_FBCLIENT_CALL(isc_dsql_free_statement)
#define isc_dsql_sql_info KV_FBCLIENT_CALL(isc_dsql_sql_info)
#define isc_open_blob2 KV_FBCLIENT_CALL(isc_open_blob2)
#define isc_create_blob2 KV_FBCLIENT_CALL(isc_create_blob2)
#define isc_get_segment KV_FBCLIENT_CALL(isc_get_segment)
#define isc_put_segment KV_FBCLIENT_CALL(isc_put_segment)
#define isc_close_blob KV_FBCLIENT_CALL(isc_close_blob)
#define isc_cancel_blob KV_FBCLIENT_CALL(isc_cancel_blob)
#define isc_service_attach KV_FBCLIENT_CALL(isc_service_attach)
#define isc_service_detach KV_FBCLIENT_CALL(isc_service_detach)
#define isc_service_start KV_FBCLIENT_CALL(isc_service_start)
#define isc_service_query KV_FBCLIENT_CALL(isc_service_query)
#define isc_vax_integer KV_FBCLIENT_CALL(isc_vax_integer)
#define isc_sqlcode KV_FBCLIENT_CALL(isc_sqlcode)
#define fb_ping KV_FBCLIENT_CALL(fb_ping)

namespace ib::detail {

// Text conversion for one connection character set.
class Codec {
public:
    void setCharset(const QString& lcCtype);
    QByteArray encode(const QString& s) const;
    QString decode(const char* data, qsizetype len) const;
    QString decode(const QByteArray& b) const { return decode(b.constData(), b.size()); }

    struct ByteTable; // a single-byte character set, both directions

private:
    enum class Kind { Latin1, Utf8, Table, Named } kind_ = Kind::Latin1;
    QByteArray name_;
    const ByteTable* table_ = nullptr;
};

// Throws ib::Error when the status vector holds an error.
void check(const ISC_STATUS* status, const char* what);
[[noreturn]] void throwStatus(const ISC_STATUS* status, const char* what);

QDate decodeDate(ISC_DATE d);
ISC_DATE encodeDate(const QDate& d);
QTime decodeTime(ISC_TIME t);
ISC_TIME encodeTime(const QTime& t);

struct Column {
    QString name;     // the result column's label
    QString relation; // table it comes from (may be empty)
    QString origName; // column name in that table
    DataType type = DataType::Unknown;
    short sqltype = 0; // without the null flag
    short subtype = 0;
    short scale = 0;
    int size = 0; // characters for text, bytes otherwise
};

class Stmt;

// Database side of the book keeping: which statements, datasets and
// transactions hold handles that must go before the attachment.
struct DbState {
    isc_db_handle handle = 0;
    Codec codec;
    int charsetBytes = 1;
    std::set<Stmt*> stmts;
    std::set<Query*> queries;
    std::set<Transaction*> transactions;
};

DbState& state(Database* db);          // throws when db is null
isc_db_handle* dbHandle(Database* db); // throws when not connected

// The transaction handle, starting the transaction when needed.
isc_tr_handle* trHandle(Transaction* tr, Database* db);

// One prepared DSQL statement with its input and output descriptions.
class Stmt {
public:
    explicit Stmt(Database* db);
    ~Stmt();
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;

    Database* database() const { return db_.data(); }
    void prepare(Transaction* tr, const QString& sql);
    bool isPrepared() const { return handle_ != 0; }
    void release(); // frees the server handle; a later prepare starts anew

    int statementType() const { return stmtType_; }
    bool hasResultSet() const;
    const std::vector<Column>& columns() const { return columns_; }
    int inputCount() const;

    // Binds the values (by position; missing values are NULL) and executes.
    // For a procedure call the single output row becomes the one row of
    // the result.
    void execute(Transaction* tr, const std::vector<QVariant>& inputs);
    bool fetch(QVariantList& row);
    void closeCursor();
    int rowsAffected();

private:
    void bindInput(int i, const QVariant& v, Transaction* tr);
    QVariant readColumn(int i, Transaction* tr);
    void allocOutput();
    void freeDescriptors();

    QPointer<Database> db_;
    isc_stmt_handle handle_ = 0;
    XSQLDA* in_ = nullptr;
    XSQLDA* out_ = nullptr;
    struct Described {
        short type, len, scale, subtype;
    };
    std::vector<Described> inDescribed_;
    std::vector<QByteArray> inData_;
    std::vector<short> inNull_;
    std::vector<QByteArray> outData_;
    std::vector<short> outNull_;
    std::vector<Column> columns_;
    int stmtType_ = 0;
    bool cursorOpen_ = false;
    bool pendingProcRow_ = false;
    bool procRowFetched_ = false;
    QPointer<Transaction> execTr_;
    QString sqlText_; // as prepared, for the errors it raises
};

// Parameters of a statement text: the parsed text and one Param per name.
struct ParamSet {
    QString original;
    QString parsedSql;
    std::vector<std::unique_ptr<Param>> params;
    std::vector<int> markers;

    void setSQL(const QString& sql); // keeps the values of names still used
    Param* find(const QString& name) const;
    Param& byName(const QString& name) const;
    std::vector<QVariant> values() const;
};

// The watcher set by ib::setWatcher (nullptr: none).
Watcher* watcher();

// Reads all rows of an executed statement.
void fetchAll(Stmt& st, std::vector<QVariantList>& rows);

// Marks the program's place for the time of one call of the layer (each
// entry point makes one from its `where` argument). An error the layer
// raises meanwhile tells the innermost such place outside the layer.
class CallPlace {
public:
    explicit CallPlace(const Place& where);
    ~CallPlace();
    CallPlace(const CallPlace&) = delete;
    CallPlace& operator=(const CallPlace&) = delete;
    // The place an error raised at `where` tells.
    static Place raisedAt(const Place& where);
};

// A value read as a field reads it (Field::asString, asFloat, ...).
QString variantText(const QVariant& v);
double variantFloat(const QVariant& v);
qint64 variantInt(const QVariant& v);
QDate variantDate(const QVariant& v);

} // namespace ib::detail

namespace ib {
struct Database::Impl : detail::DbState {
    QString name;
    QStringList params;
    QPointer<Transaction> defaultTr;
};
} // namespace ib
