// Error, text conversion, connection and transaction.
#include "platform/ib/ib_internal.h"
#include "platform/ib/statements.h"

#include <QStringDecoder>

#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <memory>

namespace ib {

// The origin follows the GDS code. A nonzero code means the engine reported the error; zero means
// the layer raised it itself. For example, Error("x", 0, 0) gets Origin::Layer.
Error::Error(const QString& message, int sqlCode, int gdsCode, Place where)
    : Error(message, sqlCode, gdsCode, gdsCode ? Origin::Engine : Origin::Layer, where) {}

// The place is passed through CallPlace::raisedAt. An error raised from inside the layer therefore
// records the innermost caller outside it, not the layer's own line.
Error::Error(const QString& message, int sqlCode, int gdsCode, Origin origin, Place where)
    : std::runtime_error(message.toStdString()), message_(message), sqlCode_(sqlCode), gdsCode_(gdsCode),
      origin_(origin), where_(detail::CallPlace::raisedAt(where)) {
    // A zero code is not recorded, so gdsCodes_ stays empty for errors the layer raises itself.
    if (gdsCode) gdsCodes_ << gdsCode;
}

// Builds an error from a whole status vector's codes. The first code becomes gdsCode; value(0)
// gives 0 when the list is empty. The full list then replaces the one-entry list the constructor
// made.
Error Error::engine(const QString& message, int sqlCode, const QList<int>& codes, Place where) {
    Error e(message, sqlCode, codes.value(0), Origin::Engine, where);
    e.gdsCodes_ = codes;
    return e;
}

// These errors carry no SQL or GDS codes. They mark misuse of the layer, such as a missing
// database or transaction.
Error Error::programming(const QString& message, Place where) {
    return Error(message, 0, 0, Origin::Programming, where);
}

// ---- the program's place

namespace detail {

namespace {

// The places of the layer's calls now running on this thread, the innermost
// last. Only pointers: each lives as the argument of its running call.
struct Places {
    // Only the first 32 nested places are stored. Depth still counts deeper calls so pushes and
    // pops stay paired, and readers clamp the depth to kMax.
    static constexpr int kMax = 32;
    const Place* at[kMax];
    int depth = 0;
};
// Per thread, so each thread walks only its own chain of calls.
thread_local Places t_places;

// A place is inside the layer when its source path holds the layer's directory, with either slash
// style. A null file counts as outside.
bool insideLayer(const Place& p) {
    const char* f = p.file;
    return f && (std::strstr(f, "platform/ib/") || std::strstr(f, "platform\\ib\\"));
}

} // namespace

// Stores the address of the caller's Place argument. The CallPlace must be a local in that same
// call so the address stays valid until the matching pop.
CallPlace::CallPlace(const Place& where) {
    if (t_places.depth < Places::kMax) t_places.at[t_places.depth] = &where;
    ++t_places.depth;
}

// Pops in reverse order of construction, which holds only for stack-local CallPlace objects.
CallPlace::~CallPlace() {
    --t_places.depth;
}

// Walks from the innermost place outward and returns the first one outside the layer. Example:
// user code calls exec with place A, and exec calls bindAll with a place inside platform/ib. An
// error raised there reports A. If every place is inside, the given place is kept.
Place CallPlace::raisedAt(const Place& where) {
    if (!insideLayer(where)) return where;
    for (int i = std::min(t_places.depth, Places::kMax) - 1; i >= 0; --i)
        if (!insideLayer(*t_places.at[i])) return *t_places.at[i];
    return where;
}

} // namespace detail

bool Error::connectionLost() const {
    // Every code of the vector is checked, not only the first, because a lost connection may
    // appear as a later cause code.
    for (const int code : gdsCodes_) {
        switch (code) {
        case isc_network_error:       // Unable to complete network request to host
        case isc_net_read_err:        // Error reading data from the connection
        case isc_net_write_err:       // Error writing data to the connection
        case isc_conn_lost:           // Connection lost to pipe server
        case isc_lost_db_connection:  // Connection lost to database
        case isc_att_shutdown:        // connection shutdown
        case isc_shutdown:            // database shutdown
        case isc_net_server_shutdown: // the server is shutting down
        case isc_net_connect_err:     // failed to establish a connection
        case isc_bad_db_handle:       // no active connection behind the handle (after one of the above)
            return true;
        default:
            break;
        }
    }
    return false;
}

namespace detail {

// Rows are decoded value by value, so the single-byte sets (WIN1254 above
// all) use a table built once from Qt's codec rather than a codec per value.
struct Codec::ByteTable {
    // One UTF-16 unit per byte value. Bytes the codec cannot turn into exactly one unit hold
    // U+FFFD.
    char16_t toUnicode[256];
    // Holds only bytes 0x80 and up; encode passes ASCII through without a lookup.
    QHash<char16_t, char> fromUnicode;
};

namespace {
// Tables are cached by codec name and built on first use. Entries are never removed, so a returned
// pointer stays valid for the rest of the process.
const Codec::ByteTable* byteTable(const QByteArray& name) {
    static QHash<QByteArray, Codec::ByteTable*> tables;
    if (auto it = tables.constFind(name); it != tables.constEnd()) return it.value();
    auto* t = new Codec::ByteTable;
    QStringDecoder dec(name.constData());
    for (int b = 0; b < 256; ++b) {
        const char c = char(b);
        // Each byte is decoded alone. A result other than a single unit maps to U+FFFD in the next
        // line.
        const QString u = dec.decode(QByteArrayView(&c, 1));
        t->toUnicode[b] = u.size() == 1 ? u[0].unicode() : char16_t(0xFFFD);
        // Replacement characters are kept out of the reverse map, so encoding U+FFFD falls back to
        // '?'.
        if (b >= 0x80 && u.size() == 1 && u[0].unicode() != 0xFFFD) t->fromUnicode.insert(u[0].unicode(), c);
    }
    tables.insert(name, t);
    return t;
}
} // namespace

// Maps a Firebird character-set name to a kind, after trimming and upper-casing. Examples:
// "win1254" becomes "windows-1254" and Table; "ISO8859_5" becomes "ISO-8859-5" and Table; "UTF8"
// becomes Utf8; empty or NONE becomes Latin1.
void Codec::setCharset(const QString& lcCtype) {
    const QString cs = lcCtype.trimmed().toUpper();
    // Both are cleared first, so switching kinds never leaves a table or name from the previous
    // set.
    name_.clear();
    table_ = nullptr;
    if (cs == "UTF8" || cs == "UNICODE_FSS") {
        kind_ = Kind::Utf8;
    } else if (cs.isEmpty() || cs == "NONE" || cs == "OCTETS" || cs == "ASCII" || cs == "ISO8859_1") {
        kind_ = Kind::Latin1;
    } else {
        QByteArray name;
        if (cs.startsWith("WIN"))
            name = "windows-" + cs.mid(3).toLatin1();
        else if (cs.startsWith("ISO8859_"))
            name = "ISO-8859-" + cs.mid(8).toLatin1();
        else if (cs == "KOI8R")
            name = "KOI8-R";
        else if (cs == "KOI8U")
            name = "KOI8-U";
        else
            name = cs.toLatin1();
        // The probe checks that Qt knows the name. An unknown name falls back to Latin1 instead of
        // failing.
        QStringEncoder probe(name.constData());
        if (probe.isValid()) {
            kind_ = Kind::Named;
            name_ = name;
            // The single-byte families use the precomputed table. Other names Qt accepts stay
            // Named and get a fresh Qt codec per call.
            if (name.startsWith("windows-") || name.startsWith("ISO-8859-") || name.startsWith("KOI8")) {
                kind_ = Kind::Table;
                table_ = byteTable(name);
            }
        } else {
            kind_ = Kind::Latin1;
        }
    }
}

QByteArray Codec::encode(const QString& s) const {
    switch (kind_) {
    case Kind::Utf8:
        return s.toUtf8();
    case Kind::Latin1:
        return s.toLatin1();
    case Kind::Table: {
        // Table output is exactly one byte per UTF-16 unit, so the buffer is sized up front. A
        // character outside the table becomes '?'.
        QByteArray out(s.size(), Qt::Uninitialized);
        char* p = out.data();
        for (const QChar ch : s) {
            const char16_t u = ch.unicode();
            *p++ = u < 0x80 ? char(u) : table_->fromUnicode.value(u, '?');
        }
        return out;
    }
    // A new encoder per call keeps no state from one value to the next.
    case Kind::Named: {
        QStringEncoder enc(name_.constData());
        return enc.encode(s);
    }
    }
    return {};
}

QString Codec::decode(const char* data, qsizetype len) const {
    switch (kind_) {
    case Kind::Utf8:
        return QString::fromUtf8(data, len);
    case Kind::Latin1:
        return QString::fromLatin1(data, len);
    case Kind::Table: {
        // len is a byte count, and the result has exactly len characters.
        QString out(len, Qt::Uninitialized);
        QChar* p = out.data();
        for (qsizetype i = 0; i < len; ++i)
            *p++ = QChar(table_->toUnicode[uchar(data[i])]);
        return out;
    }
    case Kind::Named: {
        QStringDecoder dec(name_.constData());
        return dec.decode(QByteArrayView(data, len));
    }
    }
    return {};
}

// Firebird's own texts are ASCII; a user exception raised by a procedure
// comes in the connection's character set. Take UTF-8 when the bytes are
// valid UTF-8, else the shop's WIN1254.
static QString messageText(const char* bytes) {
    // Stateless, so hasError reflects only this one message.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString s = utf8(QByteArrayView(bytes));
    // ASCII is valid UTF-8, so the engine's own texts always return here.
    if (!utf8.hasError()) return s;
    QStringDecoder win1254("windows-1254");
    // Falls back to Latin1 when Qt has no windows-1254 codec, so some text is always returned.
    return win1254.isValid() ? QString(win1254(QByteArrayView(bytes))) : QString::fromLatin1(bytes);
}

namespace {

// Set only after the library has loaded. shutdownClient reads it so that ending the program never
// loads the library just to shut it down.
std::atomic<bool> g_clientOpened{false};

// The client library takes SIGINT and SIGTERM at its first attachment and
// would shut every connection down from a thread of its own; the program's
// own end on those signals (the LOGOUT row, the last commit) needs them. A
// shutdown asked for by a signal is declined; any other goes ahead.
int declineSignalShutdown(const int reason, const int mask, void*) {
    // Returns 1, which declines, only when confirmation is asked for and the reason is a signal.
    // Every other combination returns 0.
    return (mask & fb_shut_confirmation) && reason == fb_shutrsn_signal ? 1 : 0;
}

// The callback is registered as soon as the library loads, before any attachment, so it is already
// in place at the first attach.
const FbClient* openClient() {
    const FbClient* api = FbClient::load();
    if (!api) return nullptr;
    ISC_STATUS_ARRAY st;
    api->fb_shutdown_callback(st, declineSignalShutdown, fb_shut_confirmation, nullptr);
    g_clientOpened = true;
    return api;
}

} // namespace

const FbClient& fbclient() {
    // A function-local static is initialized once, even with concurrent first calls. A failed load
    // stays null, so every later call throws again without retrying.
    static const FbClient* const api = openClient();
    if (api) return *api;
    throw Error(QStringLiteral("Firebird istemci kütüphanesi (libfbclient.so.2) açılamadı."));
}

// The GDS codes of a status vector, in order: the first says what failed,
// the later ones why (a foreign key's "references are present" or "target
// does not exist").
static QList<int> statusCodes(const ISC_STATUS* status) {
    QList<int> codes;
    // Walks cluster by cluster. The bound ISC_STATUS_LENGTH - 1 keeps the two-word reads in range.
    // Example: {gds, A, gds, B, end} yields [A, B].
    for (int i = 0; i < ISC_STATUS_LENGTH - 1 && status[i] != isc_arg_end;) {
        switch (status[i]) {
        case isc_arg_gds:
            // A GDS cluster is the tag followed by the code.
            codes << int(status[i + 1]);
            i += 2;
            break;
        case isc_arg_cstring:
            // A counted string is tag, length and pointer: three words.
            i += 3;
            break;
        case isc_arg_warning:
            return codes; // warnings follow the error
        default:
            // Other argument kinds, such as numbers and plain strings, are a tag plus one word.
            i += 2;
            break;
        }
    }
    return codes;
}

void throwStatus(const ISC_STATUS* status, const char* what) {
    QStringList lines;
    const ISC_STATUS* p = status;
    char buf[1024];
    // fb_interpret advances p through the vector and returns the length of each message it writes.
    // The loop gathers one line per message until it returns 0.
    while (fb_interpret(buf, sizeof buf, &p) > 0)
        lines << messageText(buf);
    const int sqlCode = int(isc_sqlcode(status));
    // status[1] is the first GDS code. It is used only in the fallback text below.
    const int gds = int(status[1]);
    QString msg = lines.join('\n');
    if (msg.isEmpty()) msg = QStringLiteral("Firebird error %1 in %2").arg(gds).arg(what);
    throw Error::engine(msg, sqlCode, statusCodes(status));
}

void check(const ISC_STATUS* status, const char* what) {
    // Word 0 is 1 and word 1 is a nonzero code only on failure. A vector holding only warnings has
    // 0 in word 1 and passes.
    if (status[0] == 1 && status[1] != 0) throwStatus(status, what);
}

// ISC_DATE counts days from 17 November 1858 (the Modified Julian Day zero).
static constexpr qint64 kMjdOffset = 2400001;

QDate decodeDate(ISC_DATE d) {
    // Adding the offset turns the engine's day count into QDate's Julian day. For example, d = 1
    // gives Julian day 2400002.
    return QDate::fromJulianDay(qint64(d) + kMjdOffset);
}
ISC_DATE encodeDate(const QDate& d) {
    return ISC_DATE(d.toJulianDay() - kMjdOffset);
}

// ISC_TIME counts 1/10000 seconds from midnight.
QTime decodeTime(ISC_TIME t) {
    // Dividing by 10 drops the sub-millisecond digit. For example, 123456789 ticks give 12345678
    // ms.
    return QTime::fromMSecsSinceStartOfDay(int(t / 10));
}
ISC_TIME encodeTime(const QTime& t) {
    // Converting back always leaves the last tick digit 0.
    return ISC_TIME(t.msecsSinceStartOfDay()) * 10;
}

} // namespace detail

// ---------------------------------------------------------------- Database

void endOnDisconnect(Transaction* t, Database* db);

namespace detail {

DbState& state(Database* db) {
    // Every entry point reaches the connection's state through here, so a null database becomes a
    // programming error and not a crash.
    if (!db) throw Error::programming(QStringLiteral("Database not assigned"));
    return *db->impl();
}

isc_db_handle* dbHandle(Database* db) {
    DbState& s = state(db);
    // Returns the address of the stored handle, so calls that update it write into the connection
    // itself.
    if (!s.handle) throw Error(QStringLiteral("Veritabanına bağlı değil; işlem yapılamadı."));
    return &s.handle;
}

} // namespace detail

Database::Database(QObject* parent) : QObject(parent), d(std::make_unique<Impl>()) {}

Database::~Database() {
    // Destruction runs the full close sequence when attached.
    close();
}

void Database::setDatabaseName(const QString& name) {
    // Changing the name drops any current attachment. The new name applies at the next open.
    if (connected()) close();
    d->name = name;
}
QString Database::databaseName() const {
    return d->name;
}
QStringList& Database::params() {
    return d->params;
}
const QStringList& Database::params() const {
    return d->params;
}

// Lines are "key=value". Keys are trimmed and compared case-insensitively, and the value is
// returned untrimmed. A line without '=' matches with an empty value, and the first match wins.
QString Database::param(const QString& name) const {
    for (const QString& line : d->params) {
        const qsizetype eq = line.indexOf('=');
        const QString key = (eq < 0 ? line : line.left(eq)).trimmed();
        if (key.compare(name, Qt::CaseInsensitive) == 0) return eq < 0 ? QString() : line.mid(eq + 1);
    }
    return {};
}

// Rewrites the first matching line in place, keeping the list's order, with the key in the
// caller's spelling. Otherwise the pair is appended.
void Database::setParam(const QString& name, const QString& value) {
    for (QString& line : d->params) {
        const qsizetype eq = line.indexOf('=');
        const QString key = (eq < 0 ? line : line.left(eq)).trimmed();
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            line = name + '=' + value;
            return;
        }
    }
    d->params << name + '=' + value;
}

void Database::setDefaultTransaction(Transaction* t) {
    d->defaultTr = t;
    // Gives the transaction this database only when it has none, so an assignment already made is
    // kept.
    if (t && !t->defaultDatabase()) t->setDefaultDatabase(this);
}
Transaction* Database::defaultTransaction() const {
    return d->defaultTr.data();
}
bool Database::connected() const {
    return d->handle != 0;
}

std::vector<Query*> Database::datasets() const {
    // A copy of the registered queries in set order, so callers can iterate while queries close.
    return {d->queries.begin(), d->queries.end()};
}

namespace {
void addDpbString(QByteArray& dpb, char tag, const QByteArray& value) {
    // Each item is tag, one length byte, then the bytes, so 255 is the most a single length byte
    // can state.
    if (value.size() > 255)
        throw Error(QStringLiteral("Bağlantı bilgisi çok uzun: en fazla 255 karakter olabilir."));
    dpb += tag;
    dpb += char(value.size());
    dpb += value;
}
} // namespace

// A new attachment with the connection's name and parameters; the codec
// follows its lc_ctype.
static isc_db_handle attachNew(Database& db) {
    Database::Impl* d = db.impl();
    // An empty name fails before any block is built or library call is made.
    if (d->name.isEmpty()) throw Error(QStringLiteral("Veritabanı adı (sunucu ve dosya yolu) girilmemiş."));
    const QString charset = db.param("lc_ctype");
    QByteArray dpb;
    dpb += char(isc_dpb_version1);
    // Declares the file name and the block's strings as UTF-8. The item carries a zero-length
    // value.
    dpb += char(isc_dpb_utf8_filename);
    dpb += char(0);
    for (const QString& line : d->params) {
        const qsizetype eq = line.indexOf('=');
        const QString key = (eq < 0 ? line : line.left(eq)).trimmed().toLower();
        const QString value = eq < 0 ? QString() : line.mid(eq + 1);
        // Blank lines in params are skipped.
        if (key.isEmpty()) continue;
        // The file name and the other strings of the block go over as UTF-8.
        if (key == "user_name" || key == "user")
            addDpbString(dpb, isc_dpb_user_name, value.toUtf8());
        else if (key == "password")
            addDpbString(dpb, isc_dpb_password, value.toUtf8());
        else if (key == "lc_ctype")
            addDpbString(dpb, isc_dpb_lc_ctype, value.trimmed().toLatin1());
        else if (key == "sql_role_name") {
            // An empty role is left out of the block altogether.
            if (!value.trimmed().isEmpty())
                addDpbString(dpb, isc_dpb_sql_role_name, value.trimmed().toUtf8());
        } else
            throw Error::programming(QStringLiteral("Unknown connection parameter: %1").arg(key));
    }
    d->codec.setCharset(charset);
    const QString cs = charset.trimmed().toUpper();
    // The width is the most bytes one character can take: 4 for UTF8, 3 for UNICODE_FSS, and 1
    // otherwise.
    d->charsetBytes = (cs == "UTF8") ? 4 : (cs == "UNICODE_FSS" ? 3 : 1);

    ISC_STATUS_ARRAY st;
    const QByteArray name = d->name.toUtf8();
    isc_db_handle h = 0;
    // The name and block sizes are narrowed to short, as the call takes them.
    isc_attach_database(st, short(name.size()), name.constData(), &h, short(dpb.size()), dpb.constData());
    detail::check(st, "isc_attach_database");
    // On failure check throws before the return, so the caller's stored handle is left as it was.
    return h;
}

void Database::open(Place where) {
    const detail::CallPlace place(where);
    // Opening an attached connection does nothing. afterConnect fires only after a new attachment.
    if (connected()) return;
    d->handle = attachNew(*this);
    emit afterConnect();
}

void Database::close() {
    if (!connected()) return;
    // Slots of beforeDisconnect may throw. Their exceptions are swallowed so the detach still
    // happens.
    try {
        emit beforeDisconnect();
    } catch (...) {
    }
    // Datasets first, then every prepared statement, then the transactions:
    // nothing may hold a handle of the attachment when it goes.
    const std::set<Query*> queries = d->queries;
    for (Query* q : queries) {
        try {
            q->close();
        } catch (...) {
        }
    }
    const std::set<detail::Stmt*> stmts = d->stmts;
    for (detail::Stmt* s : stmts)
        s->release();
    const std::set<Transaction*> trs = d->transactions;
    for (Transaction* t : trs) {
        try {
            // Each transaction started here commits or rolls back according to its configured
            // action; failures are ignored so the rest still end.
            endOnDisconnect(t, this);
        } catch (...) {
        }
    }
    // Cleared because no transaction can stay active on an attachment that is being detached.
    d->transactions.clear();
    ISC_STATUS_ARRAY st;
    isc_detach_database(st, &d->handle);
    d->handle = 0; // the attachment is gone either way
}

void Database::executeImmediate(const QString& sql, Place where) {
    const detail::CallPlace place(where);
    // Runs in the default transaction. trHandle starts it when it is not active, or throws if it
    // belongs to another database.
    Transaction* tr = defaultTransaction();
    if (!tr) throw Error::programming(QStringLiteral("Transaction not assigned"));
    isc_db_handle* db = detail::dbHandle(this);
    isc_tr_handle* trh = detail::trHandle(tr, this);
    const QByteArray text = d->codec.encode(sql);
    // The watcher is told before execution, so it also sees statements that fail.
    if (Watcher* w = detail::watcher()) w->executed(this, nullptr, sql, {});
    ISC_STATUS_ARRAY st;
    isc_dsql_execute_immediate(st, db, trh, 0, text.constData(), SQL_DIALECT_V6, nullptr);
    try {
        detail::check(st, "isc_dsql_execute_immediate");
    } catch (Error& e) {
        // The error is caught by reference, so the SQL set here travels with the rethrown
        // exception.
        e.setSql(sql);
        throw;
    }
}

namespace {
QString quoted(const QString& s) {
    // Doubles embedded single quotes; for example, it's becomes 'it''s'.
    QString r = s;
    r.replace('\'', QStringLiteral("''"));
    return '\'' + r + '\'';
}
} // namespace

void Database::createDatabase(const QString& name, const QString& user, const QString& password,
                              const QString& charset, int pageSize) {
    // The character set is spliced into the statement unquoted, so only letters, digits and
    // underscores are accepted.
    static const QRegularExpression ident(QStringLiteral("^[A-Za-z0-9_]+$"));
    if (!ident.match(charset).hasMatch())
        throw Error::programming(QStringLiteral("Invalid character set: %1").arg(charset));
    QString sql = QStringLiteral("CREATE DATABASE %1").arg(quoted(name));
    if (!user.isEmpty()) sql += QStringLiteral(" USER %1").arg(quoted(user));
    if (!password.isEmpty()) sql += QStringLiteral(" PASSWORD %1").arg(quoted(password));
    // A page size of zero or less leaves the clause out and the engine's default applies.
    if (pageSize > 0) sql += QStringLiteral(" PAGE_SIZE %1").arg(pageSize);
    sql += QStringLiteral(" DEFAULT CHARACTER SET %1").arg(charset);
    // Encoded as UTF-8, since no connection and hence no codec exists yet.
    const QByteArray text = sql.toUtf8();
    ISC_STATUS_ARRAY st;
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    // With null database and transaction handles, CREATE DATABASE returns an attachment to the new
    // file in db, which is detached next.
    isc_dsql_execute_immediate(st, &db, &tr, 0, text.constData(), SQL_DIALECT_V6, nullptr);
    detail::check(st, "CREATE DATABASE");
    isc_detach_database(st, &db);
    detail::check(st, "isc_detach_database");
}

void Database::dropDatabase(const QString& name, const QString& user, const QString& password) {
    // A temporary connection with the given credentials is attached so the drop can act through
    // its handle.
    Database db;
    db.setDatabaseName(name);
    if (!user.isEmpty()) db.setParam("user_name", user);
    if (!password.isEmpty()) db.setParam("password", password);
    db.open();
    ISC_STATUS_ARRAY st;
    isc_drop_database(st, &db.d->handle);
    detail::check(st, "isc_drop_database");
    // The drop ends the attachment, so the handle is zeroed and the temporary's destructor finds
    // nothing to close.
    db.d->handle = 0;
}

// ------------------------------------------------------------- Transaction

struct Transaction::Impl {
    // The database this transaction serves when it is started.
    QPointer<Database> db;
    QStringList params;
    isc_tr_handle handle = 0;
    // The database the running transaction was started on. It is not cleared when the transaction
    // ends.
    QPointer<Database> startedOn;
    EndAction defaultAction = EndAction::Commit;
    EndAction autoStopAction = EndAction::Commit;
    // True once setAutoStopAction was called. Until then defaultAction decides how a disconnect
    // ends the transaction.
    bool autoStopSet = false;
};

Transaction::Transaction(Database* db, QObject* parent) : QObject(parent), d(std::make_unique<Impl>()) {
    setDefaultDatabase(db);
}

Transaction::~Transaction() {
    // An active transaction is ended the configured way and then unregistered. Since startedOn is
    // a QPointer, a destroyed database leaves it null and nothing is done.
    if (d->handle && d->startedOn) {
        try {
            endOnDisconnect(this, d->startedOn);
        } catch (...) {
        }
        d->startedOn->impl()->transactions.erase(this);
    } else if (d->startedOn) {
        d->startedOn->impl()->transactions.erase(this);
    }
}

void Transaction::setDefaultDatabase(Database* db) {
    d->db = db;
}
Database* Transaction::defaultDatabase() const {
    return d->db.data();
}
QStringList& Transaction::params() {
    return d->params;
}
void Transaction::setDefaultAction(EndAction a) {
    d->defaultAction = a;
}
void Transaction::setAutoStopAction(EndAction a) {
    d->autoStopAction = a;
    // Marks the action as chosen, so it overrides defaultAction at disconnect.
    d->autoStopSet = true;
}
bool Transaction::inTransaction() const {
    return d->handle != 0;
}

namespace {
// Each keyword maps to one tag byte. Write access and concurrency isolation are added when no
// access or isolation keyword appears. Example: {"read_committed", "nowait"} gives version3,
// read_committed, nowait, write.
QByteArray buildTpb(const QStringList& params) {
    QByteArray tpb;
    tpb += char(isc_tpb_version3);
    bool access = false, isolation = false;
    for (const QString& raw : params) {
        const QString p = raw.trimmed().toLower();
        if (p.isEmpty()) continue;
        struct Item {
            const char* name;
            char tag;
            int kind; // 0 other, 1 access, 2 isolation
        };
        static const Item items[] = {
            {"read_committed", isc_tpb_read_committed, 2},
            {"concurrency", isc_tpb_concurrency, 2},
            {"consistency", isc_tpb_consistency, 2},
            {"rec_version", isc_tpb_rec_version, 0},
            {"no_rec_version", isc_tpb_no_rec_version, 0},
            {"nowait", isc_tpb_nowait, 0},
            {"wait", isc_tpb_wait, 0},
            {"read", isc_tpb_read, 1},
            {"write", isc_tpb_write, 1},
            {"no_auto_undo", isc_tpb_no_auto_undo, 0},
            {"autocommit", isc_tpb_autocommit, 0},
        };
        bool found = false;
        for (const Item& it : items) {
            if (p == QLatin1String(it.name)) {
                tpb += it.tag;
                if (it.kind == 1) access = true;
                if (it.kind == 2) isolation = true;
                found = true;
                break;
            }
        }
        // The error quotes the entry as written, not its trimmed lower-case form.
        if (!found) throw Error::programming(QStringLiteral("Unknown transaction parameter: %1").arg(raw));
    }
    if (!access) tpb += char(isc_tpb_write);
    if (!isolation) tpb += char(isc_tpb_concurrency);
    return tpb;
}
} // namespace

void Transaction::startTransaction(Place where) {
    const detail::CallPlace place(where);
    // Only one engine transaction per object at a time.
    if (d->handle) throw Error::programming(QStringLiteral("Transaction is active"));
    Database* db = d->db.data();
    if (!db) throw Error::programming(QStringLiteral("Database not assigned"));
    isc_db_handle* dbh = detail::dbHandle(db);
    const QByteArray tpb = buildTpb(d->params);
    ISC_STATUS_ARRAY st;
    isc_tr_handle h = 0;
    isc_start_transaction(st, &h, 1, dbh, unsigned(tpb.size()), tpb.constData());
    detail::check(st, "isc_start_transaction");
    d->handle = h;
    d->startedOn = db;
    // Registering on the database lets close and reconnect find and end it.
    db->impl()->transactions.insert(this);
}

namespace {
void endTransaction(Transaction::Impl& d, Transaction::EndAction a) {
    if (!d.handle) return;
    // The watcher is told before the engine call, so it also sees an end that fails.
    if (Watcher* w = detail::watcher()) w->ended(d.startedOn.data(), a);
    ISC_STATUS_ARRAY st;
    switch (a) {
    case Transaction::EndAction::Commit:
        isc_commit_transaction(st, &d.handle);
        detail::check(st, "isc_commit_transaction");
        // The plain forms zero the handle. The retaining forms below keep it, and the transaction
        // stays active.
        d.handle = 0;
        break;
    case Transaction::EndAction::Rollback:
        isc_rollback_transaction(st, &d.handle);
        detail::check(st, "isc_rollback_transaction");
        d.handle = 0;
        break;
    case Transaction::EndAction::CommitRetaining:
        isc_commit_retaining(st, &d.handle);
        detail::check(st, "isc_commit_retaining");
        break;
    case Transaction::EndAction::RollbackRetaining:
        isc_rollback_retaining(st, &d.handle);
        detail::check(st, "isc_rollback_retaining");
        break;
    }
}
} // namespace

// The connection is going: end the transaction for good, the way it is set
// to end (a retaining action becomes its plain form).
void endOnDisconnect(Transaction* t, Database* db) {
    Transaction::Impl& d = *t->impl();
    // Only a transaction started on this database and still active is ended.
    if (!d.handle || d.startedOn != db) return;
    Transaction::EndAction a = d.autoStopSet ? d.autoStopAction : d.defaultAction;
    // Retaining forms would keep the transaction on an attachment that is going, so they become
    // their plain forms.
    if (a == Transaction::EndAction::CommitRetaining) a = Transaction::EndAction::Commit;
    if (a == Transaction::EndAction::RollbackRetaining) a = Transaction::EndAction::Rollback;
    try {
        endTransaction(d, a);
    } catch (...) {
        // After a failed end, a rollback is tried with its status ignored. The handle is then
        // zeroed and the error rethrown, so the object never stays marked active.
        if (d.handle) {
            ISC_STATUS_ARRAY st;
            isc_rollback_transaction(st, &d.handle);
        }
        d.handle = 0;
        throw;
    }
}

void Transaction::commit(Place where) {
    const detail::CallPlace place(where);
    endTransaction(*d, EndAction::Commit);
}

namespace {
// Counts live WorkAside objects. Atomic so any thread may read it through running.
std::atomic<int> g_workAside{0};
} // namespace

WorkAside::WorkAside() { ++g_workAside; }
WorkAside::~WorkAside() { --g_workAside; }
bool WorkAside::running() { return g_workAside.load() > 0; }

bool Database::ping() {
    if (!connected()) return false;
    ISC_STATUS_ARRAY st;
    fb_ping(st, &d->handle);
    // Returns false for any failure status, such as an unreachable server.
    return !(st[0] == 1 && st[1] != 0);
}

void Database::reconnect(Place where) {
    const detail::CallPlace place(where);
    // The new attachment first: while the server is still away nothing
    // changes (the datasets keep what they show).
    const isc_db_handle fresh = attachNew(*this);
    // Whatever the old attachment still holds goes without a commit.
    for (Transaction* t : d->transactions) {
        Transaction::Impl& td = *t->impl();
        if (td.handle && td.startedOn == this) {
            ISC_STATUS_ARRAY st;
            // Rolled back and zeroed, so the endOnDisconnect call inside close finds them inactive
            // and commits nothing.
            isc_rollback_transaction(st, &td.handle);
            td.handle = 0;
        }
    }
    // close fires beforeDisconnect, closes datasets and statements, and detaches the old handle.
    // Only then is the fresh handle stored.
    close();
    d->handle = fresh;
    emit afterConnect();
}

void shutdownClient() {
    if (!detail::g_clientOpened) return;
    // Waits at most 5000 ms for the library to finish its shutdown.
    detail::fbclient().fb_shutdown(5000, fb_shutrsn_app_stopped);
}
void Transaction::commitRetaining(Place where) {
    const detail::CallPlace place(where);
    endTransaction(*d, EndAction::CommitRetaining);
}
void Transaction::rollback(Place where) {
    const detail::CallPlace place(where);
    endTransaction(*d, EndAction::Rollback);
}
void Transaction::rollbackRetaining(Place where) {
    const detail::CallPlace place(where);
    endTransaction(*d, EndAction::RollbackRetaining);
}

namespace detail {

isc_tr_handle* trHandle(Transaction* tr, Database* db) {
    if (!tr) throw Error::programming(QStringLiteral("Transaction not assigned"));
    Transaction::Impl& d = *tr->impl();
    // An active transaction must have been started on the same database it is asked for.
    if (d.handle && d.startedOn != db)
        throw Error::programming(QStringLiteral("Transaction is active on another database"));
    if (!d.handle) {
        // A transaction with no database adopts the one asking for it.
        if (!d.db) d.db = db;
        if (d.db != db) {
            // A transaction serves the database it belongs to; a dataset of
            // another connection must not borrow it.
            throw Error::programming(QStringLiteral("Transaction belongs to another database"));
        }
        // Starts lazily, so datasets need not start their transaction explicitly.
        tr->startTransaction();
    }
    return &d.handle;
}

} // namespace detail

void bindAll(Query& q, const QVariantMap& params, Place where) {
    const detail::CallPlace place(where);
    // Names are applied in QVariantMap's order, sorted by key. An unknown name is handled by
    // paramByName.
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.paramByName(it.key()).setValue(it.value());
}

void bindAll(Statement& s, const QVariantMap& params, Place where) {
    const detail::CallPlace place(where);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        s.paramByName(it.key()).setValue(it.value());
}

int exec(Database& db, Transaction& tr, const QString& sql, const QVariantMap& params, Place where) {
    const detail::CallPlace place(where);
    // A temporary query that is destroyed at return. The count comes from rowsAffected.
    Query q(&db, &tr);
    q.setSQL(sql);
    bindAll(q, params);
    q.execSQL();
    return q.rowsAffected();
}

QVariant scalar(Database& db, Transaction& tr, const QString& sql, const QVariantMap& params, Place where) {
    const detail::CallPlace place(where);
    Query q(&db, &tr);
    q.setSQL(sql);
    bindAll(q, params);
    q.open();
    // No rows give a null QVariant; otherwise the first column of the first row.
    return q.isEmpty() ? QVariant() : q.field(0).value();
}

qint64 genId(Database& db, Transaction& tr, const QString& generator, int increment, Place where) {
    const detail::CallPlace place(where);
    static const QRegularExpression ident(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*$"));
    QString name = generator.trimmed();
    // A name that is not a plain identifier is double-quoted with inner quotes doubled; for
    // example, my-gen becomes "my-gen".
    if (!ident.match(name).hasMatch()) {
        QString q = name;
        q.replace('"', QStringLiteral("\"\""));
        name = '"' + q + '"';
    }
    // Prepared once per connection and generator: a key per inserted row
    // does not compile its select again.
    static std::map<std::pair<const Database*, QString>, std::unique_ptr<Statement>> prepared;
    const QString sql = QStringLiteral("SELECT GEN_ID(%1, %2) FROM RDB$DATABASE").arg(name).arg(increment);
    // The key holds the full SQL text, so each increment of a generator gets its own prepared
    // statement.
    std::unique_ptr<Statement>& s = prepared[{&db, sql}];
    if (!s) {
        s = std::make_unique<Statement>(&db, &tr);
        s->setSQL(sql);
        // Entries for a connection are erased when it is destroyed, so none outlive it.
        QObject::connect(&db, &QObject::destroyed, [key = std::make_pair(&db, sql)] { prepared.erase(key); });
    } else {
        // A reused statement runs in the caller's current transaction.
        s->setTransaction(&tr);
    }
    s->execQuery();
    const qint64 value = s->field(0).toLongLong();
    // Closing ends the cursor, but the statement stays prepared for the next call.
    s->close();
    return value;
}

} // namespace ib
