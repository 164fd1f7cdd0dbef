// Prepared statements: binding QVariant values, executing, reading rows.
#include "platform/ib/ib_internal.h"
#include "platform/ib/sqlparams.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>

namespace ib::detail {

namespace {

// Allocates a zeroed descriptor with room for n variables, at least one; calloc leaves sqld at 0.
// It is released with std::free.
XSQLDA* allocSqlda(int n) {
    if (n < 1) n = 1;
    auto* da = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(n)));
    da->version = SQLDA_VERSION1;
    da->sqln = short(n);
    return da;
}

// A negative scale on an integer type marks a scaled decimal. For example, SQL_LONG with scale -2
// is Numeric, while scale 0 stays Integer.
DataType typeOf(short sqltype, short scale) {
    switch (sqltype) {
    case SQL_TEXT:
    case SQL_VARYING:
        return DataType::String;
    case SQL_SHORT:
        return scale < 0 ? DataType::Numeric : DataType::SmallInt;
    case SQL_LONG:
        return scale < 0 ? DataType::Numeric : DataType::Integer;
    case SQL_INT64:
        return scale < 0 ? DataType::Numeric : DataType::BigInt;
    case SQL_FLOAT:
        return DataType::Float;
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return DataType::Double;
    case SQL_TYPE_DATE:
        return DataType::Date;
    case SQL_TYPE_TIME:
        return DataType::Time;
    case SQL_TIMESTAMP:
        return DataType::Timestamp;
    case SQL_BLOB:
        return DataType::Blob;
    case SQL_BOOLEAN:
        return DataType::Boolean;
    default:
        return DataType::Unknown;
    }
}

// Repeated multiplication; n of 0 or less returns 1. For example, pow10(3) is 1000.0.
double pow10(int n) {
    double r = 1;
    for (int i = 0; i < n; ++i)
        r *= 10;
    return r;
}

// The integer form: ipow10(4) is 10000, and n of 0 or less gives 1.
qint64 ipow10(int n) {
    qint64 r = 1;
    for (int i = 0; i < n; ++i)
        r *= 10;
    return r;
}

// Compared with the low byte of a text subtype. Columns in this character set are read as
// QByteArray and skip the character-length check.
constexpr short kCharsetOctets = 1;

// The refusals of a value its parameter cannot hold.
Error textTooLong(int room, int used) {
    return Error(QStringLiteral("Yazılan metin bu alana sığmıyor: en fazla %1 karakter yazılabilir "
                                "(%2 karakter yazıldı).")
                     .arg(room)
                     .arg(used),
                 -802, 335544914, Error::Origin::Layer);
}

Error notANumber(const QString& text) {
    return Error(QStringLiteral("Sayı yazılması gereken yere sayı olmayan bir değer yazıldı: \"%1\".")
                     .arg(text.left(40)),
                 -413, 335544334, Error::Origin::Layer);
}

Error numberTooLarge() {
    return Error(QStringLiteral("Yazılan sayı bu alan için çok büyük."), -802, 335544779,
                 Error::Origin::Layer);
}

// memcpy reads a value from a byte buffer without depending on the buffer's alignment.
template <typename T> T readAs(const char* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Decodes exactly len bytes with the connection's codec.
QString name(const Codec& c, const char* p, short len) {
    return c.decode(p, len);
}

} // namespace

Stmt::Stmt(Database* db) : db_(db) {
    // Registers in the database's statement set; the destructor removes it again.
    if (db) state(db).stmts.insert(this);
}

Stmt::~Stmt() {
    release();
    if (db_) db_->impl()->stmts.erase(this);
}

void Stmt::freeDescriptors() {
    std::free(in_);
    std::free(out_);
    in_ = out_ = nullptr;
}

void Stmt::release() {
    cursorOpen_ = false;
    pendingProcRow_ = false;
    // The server handle is dropped only while the connection is up; otherwise it is just
    // forgotten.
    if (handle_ && db_ && db_->connected()) {
        ISC_STATUS_ARRAY st;
        isc_dsql_free_statement(st, &handle_, DSQL_drop);
    }
    handle_ = 0;
    freeDescriptors();
}

// Any Error raised while preparing gets the SQL text attached before it propagates.
void Stmt::prepare(Transaction* tr, const QString& sql) try {
    sqlText_ = sql;
    Database* db = db_.data();
    if (!db) throw Error::programming(QStringLiteral("Database not assigned"));
    // Releases any earlier handle and descriptors, so a Stmt can be prepared again with new SQL.
    release();
    isc_db_handle* dbh = dbHandle(db);
    isc_tr_handle* trh = trHandle(tr, db);
    const Codec& codec = state(db).codec;
    ISC_STATUS_ARRAY st;
    isc_stmt_handle h = 0;
    isc_dsql_allocate_statement(st, dbh, &h);
    check(st, "isc_dsql_allocate_statement");
    handle_ = h;
    // If any step below fails, release() frees the new handle and descriptors, so no half-prepared
    // state remains.
    try {
        out_ = allocSqlda(8);
        const QByteArray text = codec.encode(sql);
        isc_dsql_prepare(st, trh, &handle_, 0, text.constData(), SQL_DIALECT_V6, out_);
        check(st, "isc_dsql_prepare");
        // For example, a query with 12 columns reports sqld 12 against sqln 8, so a 12-slot
        // descriptor is allocated and described again.
        if (out_->sqld > out_->sqln) {
            const int n = out_->sqld;
            std::free(out_);
            out_ = allocSqlda(n);
            isc_dsql_describe(st, &handle_, SQL_DIALECT_V6, out_);
            check(st, "isc_dsql_describe");
        }
        in_ = allocSqlda(8);
        isc_dsql_describe_bind(st, &handle_, SQL_DIALECT_V6, in_);
        check(st, "isc_dsql_describe_bind");
        if (in_->sqld > in_->sqln) {
            const int n = in_->sqld;
            std::free(in_);
            in_ = allocSqlda(n);
            isc_dsql_describe_bind(st, &handle_, SQL_DIALECT_V6, in_);
            check(st, "isc_dsql_describe_bind");
        }
        char item = isc_info_sql_stmt_type;
        char buf[16] = {};
        isc_dsql_sql_info(st, &handle_, 1, &item, sizeof buf, buf);
        check(st, "isc_dsql_sql_info");
        stmtType_ = 0;
        // The reply is a tag, a two-byte length and an integer of that length. If another tag
        // comes back, stmtType_ stays 0.
        if (buf[0] == isc_info_sql_stmt_type) {
            const short len = short(isc_vax_integer(buf + 1, 2));
            stmtType_ = int(isc_vax_integer(buf + 3, len));
        }
    } catch (...) {
        release();
        throw;
    }
    // The described types are kept apart because bindInput rewrites sqltype, sqllen and scale of
    // each input for the value it binds. The & ~1 strips the nullable flag bit.
    inDescribed_.clear();
    for (int i = 0; i < in_->sqld; ++i) {
        const XSQLVAR& v = in_->sqlvar[i];
        inDescribed_.push_back({short(v.sqltype & ~1), v.sqllen, v.sqlscale, v.sqlsubtype});
    }
    inData_.assign(in_->sqld, QByteArray());
    inNull_.assign(in_->sqld, 0);
    allocOutput();
} catch (Error& e) {
    e.setSql(sql);
    throw;
}

// Gives each output column its own buffer and builds the Column list. It has to run after every
// prepare, because the buffers belong to the new descriptor.
void Stmt::allocOutput() {
    const Codec& codec = state(db_.data()).codec;
    const int bytesPerChar = state(db_.data()).charsetBytes;
    columns_.clear();
    outData_.assign(out_->sqld, QByteArray());
    outNull_.assign(out_->sqld, 0);
    for (int i = 0; i < out_->sqld; ++i) {
        XSQLVAR& v = out_->sqlvar[i];
        const short type = short(v.sqltype & ~1);
        int len = v.sqllen;
        // VARYING values carry a two-byte length before the text, so the buffer needs two more
        // bytes. Eight spare bytes follow on every column.
        if (type == SQL_VARYING) len += 2;
        outData_[i].fill('\0', len + 8);
        // The descriptor points into outData_ and outNull_, so these must not be reassigned until
        // the next allocOutput.
        v.sqldata = outData_[i].data();
        v.sqlind = &outNull_[i];
        // Setting the nullable bit makes the server always write the null indicator.
        v.sqltype = short(type | 1);
        Column c;
        c.name = name(codec, v.aliasname, v.aliasname_length);
        // The alias wins as the column name; a column without one uses its field name.
        if (c.name.isEmpty()) c.name = name(codec, v.sqlname, v.sqlname_length);
        c.origName = name(codec, v.sqlname, v.sqlname_length);
        c.relation = name(codec, v.relname, v.relname_length);
        c.sqltype = type;
        c.subtype = v.sqlsubtype;
        c.scale = v.sqlscale;
        c.type = typeOf(type, v.sqlscale);
        c.size = v.sqllen;
        if ((type == SQL_TEXT || type == SQL_VARYING) && (v.sqlsubtype & 0xff) != kCharsetOctets)
            c.size = v.sqllen / (bytesPerChar > 0 ? bytesPerChar : 1);
        columns_.push_back(c);
    }
}

bool Stmt::hasResultSet() const {
    // An executed procedure counts as a result set only when it has output columns.
    return stmtType_ == isc_info_sql_stmt_select || stmtType_ == isc_info_sql_stmt_select_for_upd ||
           (stmtType_ == isc_info_sql_stmt_exec_procedure && out_ && out_->sqld > 0);
}

int Stmt::inputCount() const {
    return in_ ? in_->sqld : 0;
}

// Every call starts again from the described type, then chooses how to send the value from its
// QVariant type and that described type.
void Stmt::bindInput(int i, const QVariant& value, Transaction* tr) {
    XSQLVAR& x = in_->sqlvar[i];
    const Described& desc = inDescribed_[size_t(i)];
    const short base = desc.type;
    x.sqltype = short(base | 1);
    x.sqllen = desc.len;
    x.sqlscale = desc.scale;
    x.sqlsubtype = desc.subtype;
    QByteArray& data = inData_[size_t(i)];
    x.sqlind = &inNull_[size_t(i)];

    // Copies the bytes, adds eight zero bytes of slack, and points sqldata at the copy kept in
    // inData_.
    auto setRaw = [&](short type, const void* p, int len, short scale = 0) {
        x.sqltype = short(type | 1);
        x.sqllen = short(len);
        x.sqlscale = scale;
        data = QByteArray(static_cast<const char*>(p), len);
        data.append(QByteArray(8, '\0'));
        x.sqldata = data.data();
    };
    // Text is always sent as VARYING with its length first in the machine's byte order. For
    // example, "abc" becomes a length of 3 followed by a, b, c. Without keepCharset the subtype is
    // 0.
    auto setText = [&](const QByteArray& bytes, bool keepCharset) {
        if (bytes.size() > 32765) throw textTooLong(32765, int(bytes.size()));
        QByteArray buf(2 + bytes.size(), '\0');
        const short len = short(bytes.size());
        std::memcpy(buf.data(), &len, 2);
        std::memcpy(buf.data() + 2, bytes.constData(), size_t(bytes.size()));
        setRaw(SQL_VARYING, buf.constData(), int(buf.size()));
        x.sqllen = len;
        x.sqlsubtype = keepCharset ? desc.subtype : short(0);
    };
    auto setInt64 = [&](qint64 n, short scale) { setRaw(SQL_INT64, &n, 8, scale); };
    auto setDouble = [&](double d) { setRaw(SQL_DOUBLE, &d, 8); };
    // Creates a blob in the given transaction and writes it in segments of at most 32768 bytes.
    // For example, 70000 bytes go as 32768, 32768 and 4464. A failed write cancels the blob before
    // throwing; only the blob id is bound.
    auto setBlob = [&](const QByteArray& bytes) {
        isc_db_handle* dbh = dbHandle(db_.data());
        isc_tr_handle* trh = trHandle(tr, db_.data());
        ISC_STATUS_ARRAY st;
        isc_blob_handle bh = 0;
        ISC_QUAD id{};
        isc_create_blob2(st, dbh, trh, &bh, &id, 0, nullptr);
        check(st, "isc_create_blob2");
        qsizetype pos = 0;
        while (pos < bytes.size()) {
            const unsigned short chunk =
                static_cast<unsigned short>(std::min<qsizetype>(32768, bytes.size() - pos));
            isc_put_segment(st, &bh, chunk, bytes.constData() + pos);
            if (st[0] == 1 && st[1]) {
                ISC_STATUS_ARRAY st2;
                isc_cancel_blob(st2, &bh);
                throwStatus(st, "isc_put_segment");
            }
            pos += chunk;
        }
        isc_close_blob(st, &bh);
        check(st, "isc_close_blob");
        setRaw(SQL_BLOB, &id, sizeof id);
    };
    const bool isText = base == SQL_TEXT || base == SQL_VARYING;
    const bool isExact = base == SQL_SHORT || base == SQL_LONG || base == SQL_INT64;
    // A value the parameter cannot hold is refused here, in words the user
    // reads, before the server would refuse it with its own ("string right
    // truncation", "numeric overflow"); nothing is sent.
    auto checkTextLength = [&](const QString& s) {
        // Non-text parameters and kCharsetOctets text are not checked. Room is the described byte
        // length divided by bytes per character: a length of 20 at 2 bytes gives 10 characters.
        if (!isText || (desc.subtype & 0xff) == kCharsetOctets) return;
        const int bytesPerChar = std::max(1, state(db_.data()).charsetBytes);
        const int room = desc.len / bytesPerChar;
        qsizetype used = s.size();
        // Trailing blanks are not counted, so "abc  " against room 3 passes.
        while (used > 0 && s.at(used - 1) == QLatin1Char(' '))
            --used; // the server drops trailing blanks
        if (used > room) throw textTooLong(room, int(used));
    };
    auto checkExactRange = [&](qint64 n) {
        // Only SQL_LONG and SQL_SHORT need checking; any qint64 reaching here fits SQL_INT64.
        if (base == SQL_LONG &&
            (n > std::numeric_limits<qint32>::max() || n < std::numeric_limits<qint32>::min()))
            throw numberTooLarge();
        if (base == SQL_SHORT &&
            (n > std::numeric_limits<qint16>::max() || n < std::numeric_limits<qint16>::min()))
            throw numberTooLarge();
    };
    const bool isFloat = base == SQL_FLOAT || base == SQL_DOUBLE || base == SQL_D_FLOAT;
    auto scaledFromDouble = [&](double d, short scale) {
        // Scales by 10 to the power of -scale and rounds. For example, 12.34 with scale -2 gives
        // 1234, sent as INT64 with scale -2. The 9.2e18 bound keeps the qint64 cast within range.
        const double scaled = std::round(d * pow10(-scale));
        if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.2e18) throw numberTooLarge();
        checkExactRange(qint64(scaled));
        setInt64(qint64(scaled), scale);
    };
    const Codec& codec = state(db_.data()).codec;

    if (!value.isValid() || value.isNull()) {
        // A null sets the indicator to -1 but still supplies a zeroed buffer of the described
        // length, so sqldata is never left dangling.
        inNull_[size_t(i)] = -1;
        data = QByteArray(desc.len + 10, '\0');
        x.sqldata = data.data();
        return;
    }
    inNull_[size_t(i)] = 0;

    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::QChar: {
        const QString s = value.toString();
        checkTextLength(s);
        // A string bound to a number must parse as one. It is still sent as text with subtype 0,
        // for the server to convert.
        if (isExact || isFloat) {
            bool ok = false;
            s.trimmed().toDouble(&ok);
            if (!ok) throw notANumber(s);
        }
        if (base == SQL_BLOB)
            setBlob(codec.encode(s));
        else
            setText(codec.encode(s), isText);
        return;
    }
    case QMetaType::QByteArray: {
        const QByteArray b = value.toByteArray();
        if (base == SQL_BLOB)
            setBlob(b);
        else
            setText(b, isText);
        return;
    }
    case QMetaType::Bool: {
        const bool b = value.toBool();
        if (base == SQL_BOOLEAN) {
            const FB_BOOLEAN v = b ? FB_TRUE : FB_FALSE;
            setRaw(SQL_BOOLEAN, &v, 1);
        } else if (isText) {
            // A bool bound to text becomes "TRUE" or "FALSE"; to any other non-boolean type it
            // becomes 1 or 0.
            setText(b ? "TRUE" : "FALSE", true);
        } else {
            setInt64(b ? 1 : 0, 0);
        }
        return;
    }
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar: {
        const qint64 n = value.toLongLong();
        // For example, 5 into a column with scale -2 is sent as 500. Overflow is tested by
        // dividing the limits before multiplying.
        if (isExact && desc.scale < 0) {
            const qint64 f = ipow10(-desc.scale);
            if (n > std::numeric_limits<qint64>::max() / f || n < std::numeric_limits<qint64>::min() / f)
                throw numberTooLarge();
            checkExactRange(n * f);
            setInt64(n * f, desc.scale);
        } else if (isFloat) {
            setDouble(double(n));
        } else if (isText) {
            setText(QByteArray::number(n), true);
        } else if (base == SQL_BLOB) {
            setBlob(QByteArray::number(n));
        } else if (base == SQL_BOOLEAN) {
            const FB_BOOLEAN v = n ? FB_TRUE : FB_FALSE;
            setRaw(SQL_BOOLEAN, &v, 1);
        } else {
            checkExactRange(n);
            setInt64(n, 0);
        }
        return;
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double dv = value.toDouble();
        // A double bound to an exact type goes through scaledFromDouble. Bound to text, it is
        // written in the shortest decimal form that reads back equal.
        if (isExact)
            scaledFromDouble(dv, desc.scale);
        else if (isText)
            setText(QByteArray::number(dv, 'f', QLocale::FloatingPointShortest), true);
        else
            setDouble(dv);
        return;
    }
    case QMetaType::QDate: {
        const QDate dt = value.toDate();
        if (isText) {
            setText(dt.toString(Qt::ISODate).toLatin1(), true);
        } else if (base == SQL_TIMESTAMP) {
            // A date bound to a timestamp gets a time of 0.
            ISC_TIMESTAMP ts{encodeDate(dt), 0};
            setRaw(SQL_TIMESTAMP, &ts, sizeof ts);
        } else {
            const ISC_DATE v = encodeDate(dt);
            setRaw(SQL_TYPE_DATE, &v, sizeof v);
        }
        return;
    }
    case QMetaType::QTime: {
        const QTime t = value.toTime();
        if (isText) {
            setText(t.toString(QStringLiteral("HH:mm:ss.zzz")).toLatin1(), true);
        } else {
            const ISC_TIME v = encodeTime(t);
            setRaw(SQL_TYPE_TIME, &v, sizeof v);
        }
        return;
    }
    case QMetaType::QDateTime: {
        const QDateTime t = value.toDateTime();
        if (isText) {
            setText(t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toLatin1(), true);
        } else if (base == SQL_TYPE_DATE) {
            const ISC_DATE v = encodeDate(t.date());
            setRaw(SQL_TYPE_DATE, &v, sizeof v);
        } else if (base == SQL_TYPE_TIME) {
            const ISC_TIME v = encodeTime(t.time());
            setRaw(SQL_TYPE_TIME, &v, sizeof v);
        } else {
            ISC_TIMESTAMP ts{encodeDate(t.date()), encodeTime(t.time())};
            setRaw(SQL_TIMESTAMP, &ts, sizeof ts);
        }
        return;
    }
    default:
        // Any other type that converts to QString is sent as text, or as a blob for blob
        // parameters; otherwise it is a programming error.
        if (value.canConvert<QString>()) {
            const QString s = value.toString();
            if (base == SQL_BLOB)
                setBlob(codec.encode(s));
            else
                setText(codec.encode(s), isText);
            return;
        }
        throw Error::programming(
            QStringLiteral("Unsupported parameter value type: %1").arg(value.typeName()));
    }
}

void Stmt::execute(Transaction* tr, const std::vector<QVariant>& inputs) try {
    Database* db = db_.data();
    if (!db) throw Error::programming(QStringLiteral("Database not assigned"));
    if (!handle_) throw Error::programming(QStringLiteral("Statement not prepared"));
    isc_tr_handle* trh = trHandle(tr, db);
    closeCursor();
    pendingProcRow_ = false;
    // Every described input is bound. If fewer values are given, the missing ones are bound as
    // null.
    for (int i = 0; i < in_->sqld; ++i)
        bindInput(i, size_t(i) < inputs.size() ? inputs[size_t(i)] : QVariant(), tr);
    // The watcher sees each execution before it reaches the server, with the values as given.
    if (Watcher* w = watcher()) w->executed(db, this, sqlText_, inputs);
    ISC_STATUS_ARRAY st;
    // Kept for fetch, which reads blob columns in the transaction the statement ran in.
    execTr_ = tr;
    // A statement without parameters is executed with no input descriptor.
    XSQLDA* in = in_->sqld > 0 ? in_ : nullptr;
    // A procedure with outputs returns its single row directly into out_. That row is left pending
    // for fetch instead of opening a cursor.
    if (stmtType_ == isc_info_sql_stmt_exec_procedure && out_->sqld > 0) {
        isc_dsql_execute2(st, trh, &handle_, SQL_DIALECT_V6, in, out_);
        check(st, "isc_dsql_execute2");
        pendingProcRow_ = true;
    } else {
        isc_dsql_execute(st, trh, &handle_, SQL_DIALECT_V6, in);
        check(st, "isc_dsql_execute");
        // Only selects open a cursor; other statements leave nothing to fetch.
        if (stmtType_ == isc_info_sql_stmt_select || stmtType_ == isc_info_sql_stmt_select_for_upd)
            cursorOpen_ = true;
    }
} catch (Error& e) {
    e.setSql(sqlText_);
    throw;
}

QVariant Stmt::readColumn(int i, Transaction* tr) {
    const XSQLVAR& v = out_->sqlvar[i];
    // A negative indicator means null, whatever the buffer holds.
    if (*v.sqlind < 0) return QVariant();
    const Codec& codec = state(db_.data()).codec;
    const char* p = v.sqldata;
    const short type = short(v.sqltype & ~1);
    const int scale = v.sqlscale;
    auto scaled = [&](qint64 n) -> QVariant {
        // A negative scale divides: 12345 with scale -2 reads as 123.45. A positive scale
        // multiplies.
        if (scale < 0) return double(n) / pow10(-scale);
        if (scale > 0) return double(n) * pow10(scale);
        return QVariant();
    };
    switch (type) {
    case SQL_TEXT: {
        if ((v.sqlsubtype & 0xff) == kCharsetOctets) return QByteArray(p, v.sqllen);
        // CHAR columns come padded to their length; the padding is not data.
        qsizetype len = v.sqllen;
        while (len > 0 && p[len - 1] == ' ')
            --len;
        return codec.decode(p, len);
    }
    case SQL_VARYING: {
        // The first two bytes hold the length. Unlike CHAR, trailing blanks here are kept.
        const short len = readAs<short>(p);
        if ((v.sqlsubtype & 0xff) == kCharsetOctets) return QByteArray(p + 2, len);
        return codec.decode(p + 2, len);
    }
    case SQL_SHORT: {
        const short n = readAs<short>(p);
        return scale ? scaled(n) : QVariant(int(n));
    }
    case SQL_LONG: {
        const qint32 n = readAs<qint32>(p);
        return scale ? scaled(n) : QVariant(int(n));
    }
    case SQL_INT64: {
        const qint64 n = readAs<qint64>(p);
        return scale ? scaled(n) : QVariant(qlonglong(n));
    }
    case SQL_FLOAT:
        return double(readAs<float>(p));
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return readAs<double>(p);
    case SQL_TYPE_DATE:
        return decodeDate(readAs<ISC_DATE>(p));
    case SQL_TYPE_TIME:
        return decodeTime(readAs<ISC_TIME>(p));
    case SQL_TIMESTAMP: {
        const ISC_TIMESTAMP ts = readAs<ISC_TIMESTAMP>(p);
        return QDateTime(decodeDate(ts.timestamp_date), decodeTime(ts.timestamp_time));
    }
    case SQL_BOOLEAN:
        return bool(readAs<FB_BOOLEAN>(p));
    case SQL_NULL:
        return QVariant();
    // The blob is opened in the execution transaction and read whole into memory, one segment at a
    // time.
    case SQL_BLOB: {
        ISC_QUAD id = readAs<ISC_QUAD>(p);
        isc_db_handle* dbh = dbHandle(db_.data());
        isc_tr_handle* trh = trHandle(tr, db_.data());
        ISC_STATUS_ARRAY st;
        isc_blob_handle bh = 0;
        isc_open_blob2(st, dbh, trh, &bh, &id, 0, nullptr);
        check(st, "isc_open_blob2");
        QByteArray bytes;
        char buf[32768];
        for (;;) {
            unsigned short got = 0;
            const ISC_STATUS r = isc_get_segment(st, &bh, &got, sizeof buf, buf);
            // isc_segment means a partial segment, so its bytes are kept and reading goes on;
            // isc_segstr_eof ends the blob.
            if (r == 0 || r == isc_segment) {
                bytes.append(buf, got);
                continue;
            }
            if (r == isc_segstr_eof) break;
            ISC_STATUS_ARRAY st2;
            isc_close_blob(st2, &bh);
            throwStatus(st, "isc_get_segment");
        }
        isc_close_blob(st, &bh);
        check(st, "isc_close_blob");
        // Subtype 1 blobs are decoded into a QString; all others are returned as bytes.
        if (v.sqlsubtype == 1) return codec.decode(bytes);
        return bytes;
    }
    default:
        throw Error(QStringLiteral("Bu sütunun türü (%1) okunamıyor.").arg(type));
    }
}

bool Stmt::fetch(QVariantList& row) try {
    auto readRow = [&] {
        row.clear();
        row.reserve(out_->sqld);
        for (int i = 0; i < out_->sqld; ++i)
            row.push_back(readColumn(i, execTr_.data()));
        if (Watcher* w = watcher()) w->fetched(db_.data(), this, row);
    };
    // A pending procedure row is returned exactly once without asking the server; the next call
    // returns false unless a cursor is open.
    if (pendingProcRow_) {
        pendingProcRow_ = false;
        readRow();
        return true;
    }
    if (!cursorOpen_) return false;
    ISC_STATUS_ARRAY st;
    const ISC_STATUS r = isc_dsql_fetch(st, &handle_, SQL_DIALECT_V6, out_);
    // A return of 100 is treated as the end of the rows, and the cursor is closed.
    if (r == 100) {
        closeCursor();
        return false;
    }
    // On any other failure the cursor is closed on the server before the error is thrown, so the
    // statement can be executed again.
    if (r != 0) {
        cursorOpen_ = false;
        ISC_STATUS_ARRAY st2;
        isc_dsql_free_statement(st2, &handle_, DSQL_close);
        throwStatus(st, "isc_dsql_fetch");
    }
    readRow();
    return true;
} catch (Error& e) {
    e.setSql(sqlText_);
    throw;
}

void Stmt::closeCursor() {
    // Does nothing if no cursor is open, so close() can call it freely.
    if (!cursorOpen_) return;
    cursorOpen_ = false;
    if (handle_ && db_ && db_->connected()) {
        ISC_STATUS_ARRAY st;
        isc_dsql_free_statement(st, &handle_, DSQL_close); // fails harmlessly when a commit closed it
    }
}

// Sums the insert, update and delete counts from the records info; other counts in the reply are
// ignored. For example, an update of three rows returns 3.
int Stmt::rowsAffected() {
    if (!handle_ || !db_ || !db_->connected()) return 0;
    char item = isc_info_sql_records;
    char buf[64] = {};
    ISC_STATUS_ARRAY st;
    isc_dsql_sql_info(st, &handle_, 1, &item, sizeof buf, buf);
    check(st, "isc_dsql_sql_info");
    if (buf[0] != isc_info_sql_records) return 0;
    const int total = int(isc_vax_integer(buf + 1, 2));
    int count = 0;
    const char* p = buf + 3;
    // Parsing stays inside the 64-byte buffer even if the reported total is larger.
    const char* end = p + std::min<int>(total, int(sizeof buf) - 3);
    while (p < end && *p != isc_info_end) {
        const char tag = *p++;
        const short len = short(isc_vax_integer(p, 2));
        p += 2;
        const int n = int(isc_vax_integer(p, len));
        p += len;
        if (tag == isc_info_req_insert_count || tag == isc_info_req_update_count ||
            tag == isc_info_req_delete_count)
            count += n;
    }
    return count;
}

// Appends to rows without clearing them; Statement::close empties them before each execution.
void fetchAll(Stmt& st, std::vector<QVariantList>& rows) {
    QVariantList row;
    while (st.fetch(row))
        rows.push_back(row);
}

// ----------------------------------------------------------------- Params

void ParamSet::setSQL(const QString& sql) {
    // Parameters are rebuilt from the names in the new text. A value is kept when a parameter of
    // the same name existed, compared without case, and all others are dropped.
    original = sql;
    ParsedSql p = parseSqlParams(sql);
    parsedSql = p.sql;
    markers = p.markers;
    std::vector<std::unique_ptr<Param>> next;
    for (const QString& n : p.names) {
        auto np = std::make_unique<Param>(n);
        if (Param* old = find(n)) np->setValue(old->value());
        next.push_back(std::move(np));
    }
    params = std::move(next);
}

Param* ParamSet::find(const QString& name) const {
    for (const auto& p : params)
        if (p->name().compare(name, Qt::CaseInsensitive) == 0) return p.get();
    return nullptr;
}

Param& ParamSet::byName(const QString& name) const {
    if (Param* p = find(name)) return *p;
    throw Error::programming(QStringLiteral("Parameter '%1' not found").arg(name));
}

std::vector<QVariant> ParamSet::values() const {
    std::vector<QVariant> v;
    v.reserve(markers.size());
    // One value per marker, in marker order. Markers holding the same index all receive that
    // Param's value.
    for (int m : markers)
        v.push_back(params[size_t(m)]->value());
    return v;
}

} // namespace ib::detail

namespace ib {

namespace {
// An atomic pointer, so setWatcher and detail::watcher can run on different threads; null means no
// watcher is told.
std::atomic<Watcher*> g_watcher{nullptr};
}

void setWatcher(Watcher* watcher) { g_watcher = watcher; }
Watcher* detail::watcher() { return g_watcher.load(std::memory_order_relaxed); }

// Owns one Stmt tied to db; each method forwards to it.
RawStatement::RawStatement(Database& db) : d(std::make_unique<detail::Stmt>(&db)) {}
RawStatement::~RawStatement() = default;
void RawStatement::prepare(Transaction& tr, const QString& sql) { d->prepare(&tr, sql); }
void RawStatement::execute(Transaction& tr, const std::vector<QVariant>& values) { d->execute(&tr, values); }
bool RawStatement::fetch(QVariantList& row) { return d->fetch(row); }
// Closes only the cursor; the prepared statement stays for another execute.
void RawStatement::close() { d->closeCursor(); }

} // namespace ib
