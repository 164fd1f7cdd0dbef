// Internals shared by the parts of the Firebird layer. Not for screens.
#pragma once

#include "platform/ib/ib.h"
#include "platform/ib/ib_watch.h"

#include <QPointer>
#include <QStringDecoder>
#include <QStringEncoder>

#include <ibase.h>

#include <QHash>

#include <set>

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

} // namespace ib::detail

namespace ib {
struct Database::Impl : detail::DbState {
    QString name;
    QStringList params;
    QPointer<Transaction> defaultTr;
};
} // namespace ib
