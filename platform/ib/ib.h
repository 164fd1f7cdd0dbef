// Firebird access for the whole program: connection, transaction, buffered
// datasets with named parameters, plain statements and generators.
//
// The shapes follow what every screen expects of its data components:
//   Database     a connection (host:path or a local path for the embedded engine)
//   Transaction  one transaction object; screens only ever call commitRetaining()
//   Query        a dataset: SQL with :NAME parameters, fields by name, a cursor,
//                and an editable mode driven by insert/modify/delete statements
//   Statement    a plain statement with positional outputs (execute procedure ...)
//
// Every failure of the database arrives as ib::Error, carrying Firebird's
// message, its SQLCODE / GDS code and the statement that failed (when one did). Text crosses the wire in the
// client character set named by lc_ctype (WIN1254 for the shop database); a character that set lacks (the
// lira sign, for one) is stored as '?'.
//
// Values as they come back: CHAR columns lose their trailing pad blanks
// (VARCHAR is returned as stored); NUMERIC/DECIMAL read as double; SMALLINT
// and INTEGER as int, BIGINT as qlonglong; text blobs as QString, binary
// blobs as QByteArray; NULL as an invalid QVariant, never as ''.
//
// Parameters: ":NAME" outside literals and comments. The text of stored code
// (CREATE/ALTER PROCEDURE, TRIGGER, ...) is sent as it is, its :NAME being
// variables; EXECUTE BLOCK takes parameters only in its header.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>

#include "place.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace ib {

// The layer's entry points take the caller's place (platform/ib/place.h) as
// a defaulted last argument, so an error the layer raises tells the line of
// the program that called it.

class Error : public std::runtime_error {
public:
    // Where the text comes from:
    //   Engine       Firebird's own words (English), with its codes
    //   Layer        a Turkish sentence of this layer for the user (a value
    //                that does not fit, an empty list, ...)
    //   Programming  a mistake of the calling code (a field that is not in
    //                the dataset, a missing transaction); English, for the log
    enum class Origin { Engine, Layer, Programming };

    // A GDS code makes it the engine's, none the layer's.
    explicit Error(const QString& message, int sqlCode = 0, int gdsCode = 0, Place where = Place::here());
    Error(const QString& message, int sqlCode, int gdsCode, Origin origin, Place where = Place::here());
    // The engine's error with every GDS code of its status vector, in order
    // (the first is gdsCode()).
    static Error engine(const QString& message, int sqlCode, const QList<int>& codes,
                        Place where = Place::here());
    static Error programming(const QString& message, Place where = Place::here());

    QString message() const { return message_; }
    int sqlCode() const { return sqlCode_; }
    int gdsCode() const { return gdsCode_; }
    Origin origin() const { return origin_; }
    // Every GDS code of the status vector, the first (gdsCode()) included.
    const QList<int>& gdsCodes() const { return gdsCodes_; }
    void setGdsCodes(const QList<int>& codes) { gdsCodes_ = codes; }
    // The connection to the server is gone (server stopped or restarted,
    // network down, the attachment shut down): a network error, a lost or shut
    // down connection anywhere in the status vector. Such an error is never the
    // statement's fault, and the attachment it came from is of no further use;
    // SQLCODE -902 alone is not enough (a refused login and a missing file
    // carry it too).
    bool connectionLost() const;
    bool hasCode(int gds) const { return gdsCodes_.contains(gds); }
    // The statement's text as sent (parameters as '?'); empty when the
    // failure was not a statement's (connecting, committing, ...).
    QString sql() const { return sql_; }
    void setSql(const QString& sql) { sql_ = sql; }
    // Where it was raised: for an error of this layer, the line of the
    // program that called the layer (its innermost call); for one the
    // program raised itself, that line. For the log, never for the user.
    const Place& where() const { return where_; }
    void setWhere(const Place& where) { where_ = where; }

private:
    QString message_;
    int sqlCode_;
    int gdsCode_;
    Origin origin_;
    QList<int> gdsCodes_;
    QString sql_;
    Place where_;
};

// What post() of an update of the changed columns (setChangedColumnsUpdate)
// throws when the row changed under the edit, or is gone.
inline const QString kRowChangedText =
    QStringLiteral("Bu kayıt başka bir kullanıcı tarafından değiştirildi; değişikliğiniz kaydedilmedi.\n"
                   "Kaydın şimdiki hâli gösteriliyor; değişikliğinizi yeniden yapıp kaydedin.");
inline const QString kRowGoneText =
    QStringLiteral("Bu kayıt başka bir kullanıcı tarafından silindi; değişikliğiniz kaydedilmedi.");

enum class DataType {
    Unknown,
    SmallInt,
    Integer,
    BigInt,
    Float,
    Double,
    Numeric,
    String,
    Date,
    Time,
    Timestamp,
    Blob,
    Boolean
};

class Transaction;
class Query;

// Held while statements of the program's connection run on a thread of their
// own (a long report's select) and the window's thread waits in an event loop:
// nothing on the window's thread may then use the attachment (the client
// library would hold that thread until the statement ends).
class WorkAside {
public:
    WorkAside();
    ~WorkAside();
    WorkAside(const WorkAside&) = delete;
    WorkAside& operator=(const WorkAside&) = delete;
    static bool running();
};

class Database : public QObject {
    Q_OBJECT
public:
    explicit Database(QObject* parent = nullptr);
    ~Database() override;

    // "host:path", "host/port:path" or a local path (embedded engine).
    void setDatabaseName(const QString& name);
    QString databaseName() const;

    // Connection parameters as "name=value" lines: user_name, password,
    // lc_ctype, sql_role_name.
    QStringList& params();
    const QStringList& params() const;
    QString param(const QString& name) const;
    void setParam(const QString& name, const QString& value);

    void setDefaultTransaction(Transaction* t);
    Transaction* defaultTransaction() const;

    void open(Place where = Place::here()); // throws ib::Error
    void close(); // never throws; open datasets are closed first
    bool connected() const;
    // The attachment still answers (a round trip to the server); false when
    // not connected or the connection is lost.
    bool ping();
    // A new attachment in place of a lost one, made first: when it fails (ib::Error) nothing
    // changes. Then every transaction on the old one is rolled back (nothing unfinished is
    // committed by the change), the old one let go as close() does (the datasets closed) and
    // the new one takes its place (afterConnect).
    void reconnect(Place where = Place::here());
    void setConnected(bool on) { on ? open() : close(); }
    // The datasets made on this connection, open or not.
    std::vector<Query*> datasets() const;

    // Executes SQL outside any dataset (DDL, CREATE DATABASE helpers use it).
    // Runs in the default transaction.
    void executeImmediate(const QString& sql, Place where = Place::here());

    // Creates a new database file ("host:path" through a server, a local path
    // with the embedded engine). Throws ib::Error, e.g. when the file exists.
    static void createDatabase(const QString& name, const QString& user, const QString& password,
                               const QString& charset = "WIN1254", int pageSize = 8192);
    // Removes a database file; it must not be in use. Throws ib::Error.
    static void dropDatabase(const QString& name, const QString& user, const QString& password);

    struct Impl;
    Impl* impl() const { return d.get(); }

signals:
    void afterConnect();
    void beforeDisconnect();

private:
    std::unique_ptr<Impl> d;
};

class Transaction : public QObject {
    Q_OBJECT
public:
    explicit Transaction(Database* db = nullptr, QObject* parent = nullptr);
    ~Transaction() override;

    void setDefaultDatabase(Database* db);
    Database* defaultDatabase() const;

    // "read_committed", "rec_version", "nowait" (also "concurrency", "wait", "read").
    QStringList& params();

    enum class EndAction { Commit, CommitRetaining, Rollback, RollbackRetaining };
    void setDefaultAction(EndAction a);
    void setAutoStopAction(EndAction a);

    // A transaction starts by itself when a dataset or statement first needs it.
    void startTransaction(Place where = Place::here());
    bool inTransaction() const;
    void commit(Place where = Place::here());
    void commitRetaining(Place where = Place::here());
    void rollback(Place where = Place::here());
    void rollbackRetaining(Place where = Place::here());

    struct Impl;
    Impl* impl() const { return d.get(); }

private:
    std::unique_ptr<Impl> d;
};

class Query;

// A parameter of a statement. Parameters are found by name without regard to
// case; one name used several times in the text is one parameter.
class Param {
public:
    QString name() const { return name_; }
    bool isNull() const { return value_.isNull(); }
    QVariant value() const { return value_; }
    void setValue(const QVariant& v) { value_ = v; }
    void setAsString(const QString& s) { value_ = s.isNull() ? QString("") : s; }
    void setAsInteger(qint64 v) { value_ = v; }
    void setAsFloat(double v) { value_ = v; }
    void setAsDate(const QDate& v) { value_ = v; }
    void setAsTime(const QTime& v) { value_ = v; }
    void setAsDateTime(const QDateTime& v) { value_ = v; }
    void clear() { value_ = QVariant(); }

    explicit Param(const QString& name) : name_(name) {}

private:
    QString name_;
    QVariant value_;
};

// A field of a dataset's current record. Null is distinct from empty text.
class Field {
public:
    QString name() const { return name_; }
    DataType type() const { return type_; }
    int size() const { return size_; } // characters for text
    int scale() const { return scale_; }
    int index() const { return index_; }

    bool isNull() const;
    QVariant value() const;
    QVariant oldValue() const; // as fetched (null on a new record)
    QString asString() const;  // '' for null; numbers in C locale
    double asFloat() const;    // 0 for null
    qint64 asLargeInt() const;
    int asInteger() const;
    bool asBoolean() const;
    QDate asDate() const;
    QTime asTime() const;
    QDateTime asDateTime() const;

    // Only while the dataset is in Edit or Insert state.
    void setValue(const QVariant& v, Place where = Place::here());
    void setAsString(const QString& s, Place where = Place::here());
    void setAsFloat(double v, Place where = Place::here());
    void setAsInteger(qint64 v, Place where = Place::here());
    void setAsDate(const QDate& v, Place where = Place::here());
    void setAsDateTime(const QDateTime& v, Place where = Place::here());
    void clear();

    bool readOnly = false;

    Field(Query* ds, int index, const QString& name, DataType type, int size, int scale)
        : ds_(ds), index_(index), name_(name), type_(type), size_(size), scale_(scale) {}

private:
    friend class Query;
    Query* ds_;
    int index_;
    QString name_;
    DataType type_;
    int size_;
    int scale_;
};

enum class DataSetState { Inactive, Browse, Edit, Insert };

struct LocateOptions {
    bool caseInsensitive = false;
    bool partialKey = false;
};

// A buffered dataset: open() runs the select and fetches its rows; the cursor
// moves over them. With insert/modify/delete statements it is editable:
// their :NAME parameters take the record's new values and :OLD_NAME the
// values as they were fetched.
//
// Fetching on demand (setFetchPacket(n), n > 0): open() reads the first n
// rows only and keeps the server cursor open (commit-retaining keeps it);
// the rest arrives as it is needed: moving past the rows read, last(),
// setRecNo(), locate(), append() and fetchMore() read further, and views
// ask for more as they scroll (rowsFetched). recordCount() is then the
// number of rows read so far; allFetched() tells whether that is all.
class Query : public QObject {
    Q_OBJECT
public:
    explicit Query(Database* db = nullptr, Transaction* tr = nullptr, QObject* parent = nullptr);
    ~Query() override;

    void setDatabase(Database* db);
    Database* database() const;
    void setTransaction(Transaction* tr);
    Transaction* transaction() const;

    void setSQL(const QString& sql); // closes the dataset, re-parses parameters
    QString sql() const;

    Param& paramByName(const QString& name, Place where = Place::here()); // throws when absent
    Param* findParam(const QString& name);
    int paramCount() const;
    Param& param(int i);

    void open(Place where = Place::here());
    // Opens on the rows another open dataset already read (all of them, in
    // its order), with its statement and parameter values, without asking
    // the database again; refresh() and re-opening run that statement.
    void openFrom(Query& source);
    void close();
    bool active() const;

    // Rows read per step when fetching on demand; 0 (the default) reads
    // every row at open().
    void setFetchPacket(int rows);
    int fetchPacket() const;
    bool allFetched() const;
    // Reads up to `rows` more rows (a packet when 0); returns how many came.
    int fetchMore(int rows = 0, Place where = Place::here());
    void fetchAll(Place where = Place::here());
    void setActive(bool on) { on ? open() : close(); }
    void execSQL(Place where = Place::here()); // a statement without a result set; rowsAffected() tells
    int rowsAffected() const;

    // Cursor
    void first();
    void last();
    void next();
    void prior();
    void moveBy(int n);
    bool eof() const;
    bool bof() const;
    int recNo() const; // 1-based; 0 when empty or inactive
    void setRecNo(int n, Place where = Place::here());
    int recordCount() const;
    bool isEmpty() const;
    bool locate(const QString& fieldNames /* "A;B" */, const QVariantList& values, LocateOptions opt = {},
                Place where = Place::here());

    // Fields of the result set, by name without regard to case.
    Field& fieldByName(const QString& name, Place where = Place::here()); // throws ib::Error when absent
    Field* findField(const QString& name);
    int fieldCount() const;
    Field& field(int i);
    QStringList fieldNames() const;

    // Value of any row without moving the cursor (for views).
    QVariant rowValue(int row0, int fieldIndex) const;

    // Editing
    void setInsertSQL(const QString& sql);
    void setModifySQL(const QString& sql);
    void setDeleteSQL(const QString& sql);
    // Re-reads the current row after post; an insert or modify statement
    // that returns the row (RETURNING) is read instead and needs none.
    void setRefreshSQL(const QString& sql);
    void setGeneratorField(const QString& field, const QString& generator, int increment = 1);
    QString generatorField() const; // empty when none
    // An edited record writes only the fields the edit changed that are
    // among `columns` of `table` (the key's row, by its value as fetched),
    // and only while each of them still holds in the table the value the
    // edit began with (or already the value written): another user's change
    // to other columns of the row stays. When one of those columns was
    // changed (or the row deleted) since it was read, post() leaves the edit
    // with the row as it is stored now and throws ib::Error(kRowChangedText or kRowGoneText). An edit
    // that changed none of them still updates the row (no column changed).
    // Every column of the table the dataset shows is read back as stored. The
    // modify statement still makes the dataset editable; inserts and deletes
    // are as set.
    void setChangedColumnsUpdate(const QString& table, const QString& key, const QStringList& columns);
    bool canModify() const;

    DataSetState state() const;
    void insert(Place where = Place::here()); // a new record before the current one
    void append(Place where = Place::here()); // a new record at the end
    void edit(Place where = Place::here());
    void post(Place where = Place::here());
    void cancel();
    void deleteRecord(Place where = Place::here());
    // Re-runs the select and keeps the cursor on the same key/row; the views
    // hear of the rows that changed (rowRefreshed), or of a reset when the
    // rows, the columns or the cursor's row are others.
    void refresh(Place where = Place::here());
    bool modified() const;

    // Values set while held reach the views as one rowChanged when the
    // last hold ends, instead of one for every field (holds nest).
    void holdRowSignals();
    void releaseRowSignals();

    void disableControls();
    void enableControls();
    bool controlsDisabled() const;

    // Dataset events, as the screens wire them. A Before* handler that throws
    // abandons the action.
    using Handler = std::function<void(Query&)>;
    Handler BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    Handler BeforeInsert, AfterInsert, OnNewRecord;
    Handler BeforeEdit, AfterEdit;
    Handler BeforePost, AfterPost;
    Handler BeforeCancel, AfterCancel;
    Handler BeforeDelete, AfterDelete;
    Handler BeforeScroll, AfterScroll;
    Handler AfterRefresh;
    std::function<void(Field&)> OnFieldChange;

    struct Impl;
    Impl* impl() const { return d.get(); }

signals:
    // For views bound to the dataset.
    void reset();                  // opened, closed, refreshed: everything may differ
    void currentChanged(int row0); // cursor moved (-1 when none)
    void rowChanged(int row0);     // values of a row changed (edit buffer or post)
    // A refresh that read the same columns and as many rows, the cursor on
    // the same row, tells of each row read with other values, and which
    // fields (their indexes) differ, instead of a reset.
    void rowRefreshed(int row0, const QList<int>& fieldIndexes);
    void rowInserted(int row0);
    void rowRemoved(int row0);
    void rowsFetched(int firstRow0, int count); // rows read on demand, appended at the end
    void stateChanged(ib::DataSetState s);

private:
    friend class Field;
    std::unique_ptr<Impl> d;
};

// The one way a screen writes a record of a dataset: puts the dataset into
// the asked state (Edit the current record, Append or Insert a new one),
// lets fill set the fields, and posts. When anything on the way throws, the
// record goes back to what it was (cancel) before the error passes on, so no
// half-set record waits for the next post:
//
//   ib::writeRecord(*ib1, ib::RecordWrite::Edit, [&](ib::Query& q) {
//       q.fieldByName("SATGENELTOP").setAsFloat(0);
//   });
//
// Current posts a record already in Edit or Insert (its fields set by
// data-aware edits) with the same cancel on failure; fill may be empty.
enum class RecordWrite { Edit, Append, Insert, Current };
void writeRecord(Query& q, RecordWrite how, const std::function<void(Query&)>& fill = {},
                 Place where = Place::here());

// A plain statement: execute procedure with outputs by position, updates,
// DDL. Runs in its transaction (started when needed).
class Statement {
public:
    explicit Statement(Database* db = nullptr, Transaction* tr = nullptr);
    ~Statement();
    void setDatabase(Database* db);
    void setTransaction(Transaction* tr);
    void setSQL(const QString& sql);
    QString sql() const;
    Param& paramByName(const QString& name, Place where = Place::here());
    void execQuery(Place where = Place::here()); // runs; a select or procedure's first row is fetched
    void close();
    bool eof() const;
    void next();
    int fieldCount() const;
    QVariant field(int i) const;
    QVariant fieldByName(const QString& name, Place where = Place::here()) const;
    int rowsAffected() const;

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};

// What the server makes of a statement text, learned by preparing it in a
// transaction without running it (isc_info_sql_stmt_type and the result
// columns' origins). A text the server cannot prepare, two statements among
// them, throws ib::Error. :NAME parameters are allowed and stay unbound.
enum class StatementKind { Select, SelectForUpdate, Insert, Update, Delete, ExecProcedure, Ddl, Other };
struct ResultColumn {
    QString name;     // the column's label
    QString relation; // table or view it comes from; empty for an expression
    QString origin;   // the column's name in that relation
};
struct StatementDescription {
    StatementKind kind = StatementKind::Other;
    std::vector<ResultColumn> columns;
};
StatementDescription describeStatement(Database& db, Transaction& tr, const QString& sql,
                                       Place where = Place::here());

// A LIKE pattern (compared with "like ... escape '\'") that finds the text
// anywhere in a value; the text's own '%', '_' and '\' match themselves.
// The pattern is up to twice as long as the text plus two, and a parameter
// compared with a column is as long as the column, so the pattern is given
// room: "col like cast(:P as varchar(250)) escape '\'" (a text that fits the
// column would otherwise be refused for its pattern).
QString containingPattern(const QString& text);

// The client library at the program's end. The client is told at its first
// use not to shut its connections down by itself on SIGINT or SIGTERM (the
// program ends on those as its close does, and needs the connection for its
// last writes); shutdownClient() shuts it down explicitly once every
// connection is closed, so no thread of the client runs while the process
// exits. Nothing when the client library was never opened.
void shutdownClient();

// Next value of a generator (GEN_ID(name, increment)) in the given transaction.
qint64 genId(Database& db, Transaction& tr, const QString& generator, int increment = 1,
             Place where = Place::here());

// Services manager. host "" means the local engine (embedded); dbPath is the
// path as the server sees it. Every line of the tool's verbose output is
// handed to verboseLine (may be empty). Throw ib::Error on failure.
void backupDatabase(const QString& host, const QString& dbPath, const QString& backupFile,
                    const QString& user, const QString& password,
                    const std::function<void(const QString&)>& verboseLine = {});
void restoreDatabase(const QString& host, const QString& backupFile, const QString& dbPath,
                     const QString& user, const QString& password, bool replace = false,
                     const std::function<void(const QString&)>& verboseLine = {});

} // namespace ib
