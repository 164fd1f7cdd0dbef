// The buffered dataset: select, cursor, fields and the editable mode.
#include "platform/ib/ib_internal.h"
#include "platform/ib/select_runner.h"
#include "platform/ib/sqlparams.h"
#include "platform/os/number_value.h"

#include <QHash>

#include <cmath>

namespace ib {

namespace {

// The same value as a view shows it: of one type, both null or equal.
bool sameValue(const QVariant& a, const QVariant& b) {
    // Example: an int 0 and a double 0.0 differ by type, so a view repaints; two nulls of one type
    // match.
    if (a.typeId() != b.typeId() || a.isNull() != b.isNull()) return false;
    return a.isNull() || a == b;
}

// Upper-cases in the Turkish manner: dotted i becomes U+0130 and dotless U+0131 becomes I, so a
// case-insensitive locate matches those letters as Turkish text pairs them; every other character
// uses QChar::toUpper.
QString trUpper(const QString& s) {
    QString r = s;
    for (QChar& c : r) {
        if (c == u'i')
            c = QChar(0x0130);
        else if (c == QChar(0x0131))
            c = u'I';
        else
            c = c.toUpper();
    }
    return r;
}

// Plain digits, never an exponent: 1e8 reads "100000000".
QString numberText(double v) {
    return QString::number(v, 'f', QLocale::FloatingPointShortest);
}

bool isIntegral(DataType t) {
    return t == DataType::SmallInt || t == DataType::Integer || t == DataType::BigInt;
}
bool isReal(DataType t) {
    return t == DataType::Float || t == DataType::Double || t == DataType::Numeric;
}

// A comma decimal is tried only when the text has no dot: "3,5" reads 3.5, while "1.234,5" fails
// both tries.
bool parseDouble(QString s, double& out) {
    s = s.trimmed();
    bool ok = false;
    out = s.toDouble(&ok);
    if (!ok && s.contains(u',') && !s.contains(u'.')) out = QString(s).replace(u',', u'.').toDouble(&ok);
    return ok;
}

QDate parseDate(const QString& s) {
    const QString t = s.trimmed();
    // Formats are tried in order and the first valid result wins, so a day and month without
    // leading zeros still parse through d.M.yyyy.
    for (const char* f : {"dd.MM.yyyy", "d.M.yyyy", "yyyy-MM-dd"}) {
        QDate d = QDate::fromString(t, QLatin1String(f));
        if (d.isValid()) return d;
    }
    return {};
}

QTime parseTime(const QString& s) {
    const QString t = s.trimmed();
    for (const char* f : {"HH:mm:ss", "HH:mm", "HH:mm:ss.zzz", "H:mm"}) {
        QTime d = QTime::fromString(t, QLatin1String(f));
        if (d.isValid()) return d;
    }
    return {};
}

QDateTime parseDateTime(const QString& s) {
    const QString t = s.trimmed();
    for (const char* f : {"dd.MM.yyyy HH:mm:ss", "dd.MM.yyyy HH:mm", "yyyy-MM-dd HH:mm:ss",
                          "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm:ss.zzz", "dd.MM.yyyy HH:mm:ss.zzz"}) {
        QDateTime d = QDateTime::fromString(t, QLatin1String(f));
        if (d.isValid()) return d;
    }
    // A bare date is taken as midnight of that day.
    const QDate d = parseDate(t);
    if (d.isValid()) return QDateTime(d, QTime(0, 0));
    return {};
}

QString variantText(const QVariant& v) {
    // Null or invalid gives an empty string rather than a null one.
    if (!v.isValid() || v.isNull()) return QString("");
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return numberText(v.toDouble());
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDateTime: {
        const QDateTime t = v.toDateTime();
        // A timestamp at exactly midnight is shown as its date alone, as a Date column would read.
        if (t.time() == QTime(0, 0)) return t.date().toString(QStringLiteral("dd.MM.yyyy"));
        return t.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    }
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QByteArray:
        // Byte arrays are read as Latin-1, one character per byte.
        return QString::fromLatin1(v.toByteArray());
    default:
        return v.toString();
    }
}

// A value quoted back in a refusal: a long paste by its start, so the
// message stays one readable line.
QString quotedStart(const QString& s) {
    // More than 40 characters are cut to 40 plus an ellipsis.
    return s.size() > 40 ? s.left(40) + QStringLiteral("…") : s;
}

// Null reads 0 and blank text 0; text that does not parse throws ib::Error quoting its start; a
// date becomes its Julian day number.
double variantFloat(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return 0;
    switch (v.typeId()) {
    case QMetaType::QString: {
        const QString s = v.toString();
        if (s.trimmed().isEmpty()) return 0;
        double d = 0;
        if (!parseDouble(s, d))
            throw Error(QStringLiteral("'%1' geçerli bir sayı değil").arg(quotedStart(s)));
        return d;
    }
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    case QMetaType::QDate:
        return double(v.toDate().toJulianDay());
    default:
        return v.toDouble();
    }
}

// A double rounds to nearest through qRound64; text must be a whole number, so "12.0" or "abc"
// throws ib::Error.
qint64 variantInt(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return 0;
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return qRound64(v.toDouble());
    case QMetaType::QString: {
        const QString s = v.toString().trimmed();
        if (s.isEmpty()) return 0;
        bool ok = false;
        const qint64 n = s.toLongLong(&ok);
        if (!ok) throw Error(QStringLiteral("'%1' geçerli bir tam sayı değil").arg(quotedStart(s)));
        return n;
    }
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    default:
        return v.toLongLong();
    }
}

} // namespace

namespace detail {

// These forward the file's private readers to the rest of the layer, such as Row and the kit's
// readers.
QString variantText(const QVariant& v) {
    return ib::variantText(v);
}
double variantFloat(const QVariant& v) {
    return ib::variantFloat(v);
}
qint64 variantInt(const QVariant& v) {
    return ib::variantInt(v);
}
// Unlike variantFloat and variantInt, text that is no date gives a null date instead of an error;
// a timestamp keeps only its date.
QDate variantDate(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return {};
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date();
    if (v.typeId() == QMetaType::QString) return parseDate(v.toString());
    return v.toDate();
}

} // namespace detail

struct Query::Impl {
    // Back pointer used to emit the Query's signals and call its callbacks.
    Query* q = nullptr;
    QPointer<Database> db;
    QPointer<Transaction> tr;
    detail::ParamSet params;
    std::unique_ptr<detail::Stmt> stmt;
    // The parsed text the main statement was last prepared for; compared with params.parsedSql to
    // decide whether to prepare again.
    QString preparedFor;
    std::vector<std::unique_ptr<Field>> fields;
    QHash<QString, Field*> fieldsByName; // as the fields are named
    // Fields of an earlier column shape, kept alive so a Field pointer a screen still holds stays
    // valid; their index is -1.
    std::vector<std::unique_ptr<Field>> retired;
    // The buffered result, one list of values per row in column order; cur indexes it and is -1
    // when there is no current row.
    std::vector<QVariantList> rows;
    int cur = -1;
    bool bof = true;
    bool eof = true;
    DataSetState state = DataSetState::Inactive;
    // buf is the record being edited or inserted and old its values when the edit began (nulls for
    // an insert); both are empty in Browse.
    QVariantList buf;
    QVariantList old;
    bool modified = false;
    int affected = 0;
    // The count of the last execSQL is asked of the server only when someone
    // wants it (one round trip less for every statement nobody counts).
    bool affectedPending = false;
    QString affectedSql;
    // Depth of disableControls; while above 0 most view signals are withheld, and enableControls
    // makes up for them with one reset.
    int disableCount = 0;
    int rowHold = 0;         // holdRowSignals() depth
    bool rowPending = false; // a value changed while held
    int packet = 0;         // rows per fetch step; 0: everything at open
    bool pending = false;   // the select's cursor still holds rows
    SelectRunner selectRunner;

    // Each edit statement keeps its text, the names and markers parsed from it and its own Stmt,
    // prepared on first use and again whenever the parsed text changes.
    struct EditSql {
        QString text;
        ParsedSql parsed;
        std::unique_ptr<detail::Stmt> stmt;
        QString preparedFor;
    };
    EditSql insertSql, modifySql, deleteSql, refreshSql;
    // The written table of an update of the changed columns only
    // (setChangedColumnsUpdate), its statement made anew for every set of
    // columns an edit changed.
    struct WrittenTable {
        QString name, key;
        QStringList columns;
    } written;
    EditSql changedSql;
    // Where each field was read from: its table and its column there (empty
    // for an expression), as the select described it.
    std::vector<std::pair<QString, QString>> origins;
    // The key field an insert fills from the generator, the generator's name and the step passed
    // to genId.
    QString genField, genName;
    int genIncrement = 1;

    // The dataset's own transaction, else the database's default one; throws a programming error
    // when neither is set.
    Transaction* transaction() const {
        if (tr) return tr.data();
        if (db && db->defaultTransaction()) return db->defaultTransaction();
        throw Error::programming(QStringLiteral("Transaction not assigned"));
    }

    bool editing() const { return state == DataSetState::Edit || state == DataSetState::Insert; }
    bool quiet() const { return disableCount > 0; }

    void checkActive() const {
        if (state == DataSetState::Inactive)
            throw Error(QStringLiteral("Liste açık değil; bu işlem yapılamaz."));
    }

    // Emits stateChanged only on a real change, and does so even while controls are disabled.
    void setState(DataSetState s) {
        if (state == s) return;
        state = s;
        emit q->stateChanged(s);
    }

    void emitCurrent() {
        if (!quiet()) emit q->currentChanged(cur);
    }

    // Keeps the database's set of datasets in step with db, so the database can reach every
    // dataset using it.
    void attach(Database* d) {
        if (db) db->impl()->queries.erase(q);
        db = d;
        if (d) d->impl()->queries.insert(q);
    }

    // While editing every read sees the edit buffer, not the stored row; an inactive dataset, no
    // current row or an index past the row's end gives an invalid value.
    QVariant value(int i) const {
        if (editing()) return buf.value(i);
        if (state == DataSetState::Inactive || cur < 0 || size_t(cur) >= rows.size()) return {};
        return rows[size_t(cur)].value(i);
    }

    // Outside an edit the old value is simply the current one.
    QVariant oldValue(int i) const {
        if (editing()) return size_t(i) < size_t(old.size()) ? old[i] : QVariant();
        return value(i);
    }

    Field* find(const QString& name) const {
        // Names are unique without regard to case: the name as written
        // finds its field at once, another spelling by comparing.
        if (Field* f = fieldsByName.value(name)) return f;
        for (const auto& f : fields)
            if (f->name().compare(name, Qt::CaseInsensitive) == 0) return f.get();
        return nullptr;
    }

    // Makes a new Stmt only when there is none or it belongs to another database, and prepares
    // only when the parsed text differs from what was last prepared, so reopening the same select
    // reuses the server handle.
    detail::Stmt& prepareMain() {
        if (!db) throw Error::programming(QStringLiteral("Database not assigned"));
        if (params.parsedSql.trimmed().isEmpty())
            throw Error(QStringLiteral("Çalıştırılacak SQL metni boş."));
        Transaction* t = transaction();
        if (!stmt || stmt->database() != db) stmt = std::make_unique<detail::Stmt>(db.data());
        if (!stmt->isPrepared() || preparedFor != params.parsedSql) {
            // Cleared before prepare, so a prepare that throws leaves no claim that the handle
            // matches the text, and the next call prepares again.
            preparedFor.clear();
            stmt->prepare(t, params.parsedSql);
            preparedFor = params.parsedSql;
        }
        return *stmt;
    }

    // Runs the select and returns its first rows (all of them unless
    // fetching on demand); the dataset's state is untouched.
    int takeAffected() {
        // The server is asked once per execSQL, and only while the statement is still prepared for
        // that same text; otherwise the stored count, 0, is returned.
        if (affectedPending) {
            affectedPending = false;
            if (stmt && stmt->isPrepared() && preparedFor == affectedSql) affected = stmt->rowsAffected();
        }
        return affected;
    }

    std::vector<QVariantList> runSelect() {
        takeAffected(); // a select runs the same statement handle
        pending = false;
        detail::Stmt& st = prepareMain();
        // Checked after preparing and before executing, so a command without a result set is
        // refused without being run.
        if (!st.hasResultSet())
            throw Error(QStringLiteral(
                "Bu SQL komutu kayıt döndürmüyor; sorgu olarak açılamaz, komut olarak çalıştırılmalı."));
        st.execute(transaction(), params.values());
        std::vector<QVariantList> out;
        if (packet <= 0) {
            detail::fetchAll(st, out);
            return out;
        }
        QVariantList row;
        // Example: packet 50 on a 120-row result reads 50 rows and leaves the cursor open; on a
        // 30-row result it reads 30, and the cursor is closed.
        while (int(out.size()) < packet && st.fetch(row))
            out.push_back(row);
        // Exactly a full packet is taken to mean more rows may follow; a later fetch that finds
        // none clears pending.
        pending = int(out.size()) == packet;
        if (!pending) st.closeCursor();
        return out;
    }

    // Reads up to n more rows from the open cursor onto the end of the
    // buffer (0: all of them); the views hear of them through rowsFetched.
    int fetchRows(int n) {
        if (!pending || !stmt) return 0;
        const int first = int(rows.size());
        QVariantList row;
        try {
            // n counts rows added by this call; pending takes each fetch's result, so the result's
            // end both clears it and stops the loop.
            while ((n <= 0 || int(rows.size()) - first < n) && (pending = stmt->fetch(row)))
                rows.push_back(row);
        } catch (...) {
            // A failing fetch clears pending so later calls do not read from that cursor again,
            // and the error goes on.
            pending = false;
            throw;
        }
        const int got = int(rows.size()) - first;
        if (got > 0) {
            // A dataset on its last buffered row was at eof only because the buffer ended; with
            // rows added it can move on.
            if (cur >= 0 && cur == first - 1) eof = false;
            if (!quiet()) emit q->rowsFetched(first, got);
        }
        return got;
    }

    // Makes sure the buffer holds at least `count` rows when the result has them.
    void ensureRows(int count) {
        // Each step asks for at least one packet: with packet 50 and 50 rows buffered,
        // ensureRows(60) fetches up to 50 more, not 10. The loop ends when the result runs out,
        // since the fetch clears pending.
        while (pending && int(rows.size()) < count)
            fetchRows(std::max(packet, count - int(rows.size())));
    }

    // False when the fields were made anew (another shape of columns).
    bool buildFields(const std::vector<detail::Column>& cols) {
        // Duplicate labels get numbered suffixes, compared without case: columns ID, id, ID are
        // named ID, id_1, ID_2.
        origins.clear();
        for (const auto& c : cols)
            origins.emplace_back(c.relation, c.origName);
        QStringList names;
        for (const auto& c : cols) {
            QString n = c.name;
            for (int k = 1; names.contains(n, Qt::CaseInsensitive); ++k)
                n = c.name + '_' + QString::number(k);
            names << n;
        }
        // The old fields are kept when count, names, types and scales all match, so Field pointers
        // screens hold stay attached after reopening the same select.
        bool same = fields.size() == cols.size();
        for (size_t i = 0; same && i < cols.size(); ++i)
            same = fields[i]->name() == names[int(i)] && fields[i]->type() == cols[i].type &&
                   fields[i]->scale() == cols[i].scale;
        if (same) return true;
        // Fields of the old shape stay alive (a screen may still hold one)
        // but belong to no column any more.
        for (auto& f : fields) {
            // Index -1 makes reads of a retired field give an invalid value and writes throw.
            f->index_ = -1;
            retired.push_back(std::move(f));
        }
        fields.clear();
        fieldsByName.clear();
        for (size_t i = 0; i < cols.size(); ++i) {
            fields.push_back(
                std::make_unique<Field>(q, int(i), names[int(i)], cols[i].type, cols[i].size, cols[i].scale));
            fieldsByName.insert(names[int(i)], fields.back().get());
        }
        return false;
    }

    // On a non-empty result the first row is current; an empty one leaves cur at -1 with both bof
    // and eof true.
    void loadRows(std::vector<QVariantList>&& r) {
        rows = std::move(r);
        cur = rows.empty() ? -1 : 0;
        bof = true;
        eof = rows.empty();
    }

    // The dataset open on its columns and first rows.
    void opened(const std::vector<detail::Column>& cols, std::vector<QVariantList>&& r) {
        // buildFields' answer is not used here: a reset is emitted whatever the shape. AfterOpen
        // and AfterScroll run even while controls are disabled.
        buildFields(cols);
        loadRows(std::move(r));
        buf.clear();
        old.clear();
        modified = false;
        setState(DataSetState::Browse);
        if (!quiet()) {
            emit q->reset();
            emit q->currentChanged(cur);
        }
        if (q->AfterOpen) q->AfterOpen(*q);
        if (q->AfterScroll) q->AfterScroll(*q);
    }

    // Ends an edit before the dataset moves: a modified record is posted, which may throw and so
    // stop the move, and an untouched one is cancelled.
    void checkBrowseMode() {
        if (!editing()) return;
        if (modified)
            q->post();
        else
            q->cancel();
    }

    QVariantList nulls() const { return QVariantList(qsizetype(fields.size())); }

    // Values for an editing statement: :NAME is the record's value, :OLD_NAME
    // its value as fetched; other names fall back to the dataset's own
    // parameters, else NULL.
    std::vector<QVariant> editValues(const ParsedSql& p, const QVariantList& now,
                                     const QVariantList& was) const {
        // Values are worked out once per distinct name, then spread over the markers, since one
        // name may appear several times in the text. Example: names ID and NAME with markers 1, 0,
        // 0 give NAME, ID, ID.
        std::vector<QVariant> names;
        for (const QString& n : p.names) {
            QVariant v;
            // A field's own name comes before the OLD_ and NEW_ prefixes, so a field really named
            // OLD_X gives its current value.
            if (Field* f = find(n)) {
                v = now.value(f->index());
            } else if (n.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive) && find(n.mid(4))) {
                v = was.value(find(n.mid(4))->index());
            } else if (n.startsWith(QLatin1String("NEW_"), Qt::CaseInsensitive) && find(n.mid(4))) {
                v = now.value(find(n.mid(4))->index());
            } else if (Param* prm = params.find(n)) {
                v = prm->value();
            }
            names.push_back(v);
        }
        std::vector<QVariant> out;
        for (int m : p.markers)
            out.push_back(names[size_t(m)]);
        return out;
    }

    // Prepares on demand as prepareMain does, runs the statement with the record's values, then
    // either reads every returned row into result or closes the cursor.
    void runEdit(EditSql& e, const QVariantList& now, const QVariantList& was,
                 std::vector<QVariantList>* result = nullptr) {
        if (!db) throw Error::programming(QStringLiteral("Database not assigned"));
        Transaction* t = transaction();
        if (!e.stmt || e.stmt->database() != db) e.stmt = std::make_unique<detail::Stmt>(db.data());
        if (!e.stmt->isPrepared() || e.preparedFor != e.parsed.sql) {
            e.preparedFor.clear();
            e.stmt->prepare(t, e.parsed.sql);
            e.preparedFor = e.parsed.sql;
        }
        e.stmt->execute(t, editValues(e.parsed, now, was));
        if (result)
            detail::fetchAll(*e.stmt, *result);
        else
            e.stmt->closeCursor();
    }

    // Clearing preparedFor makes the next runEdit prepare the new text; the Stmt itself is kept.
    void setEditSql(EditSql& e, const QString& sql) {
        e.text = sql;
        e.parsed = parseSqlParams(sql);
        e.preparedFor.clear();
    }

    // Converts a value to the field's type as it will be stored in the buffer. Null stays null;
    // blank text for a number, date, time or boolean field becomes null; text that does not parse
    // throws ib::Error quoting its start.
    QVariant coerce(const Field& f, const QVariant& v) const {
        if (!v.isValid() || v.isNull()) return QVariant();
        const DataType t = f.type();
        const bool isStr = v.typeId() == QMetaType::QString;
        if (t == DataType::String) {
            // A String field keeps a byte array as it is; any other value is stored as its text.
            if (v.typeId() == QMetaType::QByteArray) return v;
            return variantText(v);
        }
        if (isIntegral(t)) {
            if (isStr && v.toString().trimmed().isEmpty()) return QVariant();
            const qint64 n = variantInt(v);
            // BigInt keeps 64 bits; SmallInt and Integer values are stored as int.
            if (t == DataType::BigInt) return qlonglong(n);
            return int(n);
        }
        if (isReal(t)) {
            if (isStr && v.toString().trimmed().isEmpty()) return QVariant();
            double d = variantFloat(v);
            // Example: scale -2 rounds to hundredths, so 2.718 becomes 2.72.
            if (t == DataType::Numeric && f.scale() < 0) {
                const double m = std::pow(10.0, -f.scale());
                d = std::round(d * m) / m;
            }
            return d;
        }
        if (t == DataType::Date) {
            if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date();
            if (isStr) {
                if (v.toString().trimmed().isEmpty()) return QVariant();
                const QDate d = parseDate(v.toString());
                if (!d.isValid())
                    throw Error(
                        QStringLiteral("'%1' geçerli bir tarih değil").arg(quotedStart(v.toString())));
                return d;
            }
            return v.toDate();
        }
        if (t == DataType::Timestamp) {
            if (v.typeId() == QMetaType::QDate) return QDateTime(v.toDate(), QTime(0, 0));
            if (isStr) {
                if (v.toString().trimmed().isEmpty()) return QVariant();
                const QDateTime d = parseDateTime(v.toString());
                if (!d.isValid())
                    throw Error(QStringLiteral("'%1' geçerli bir tarih ve saat değil")
                                    .arg(quotedStart(v.toString())));
                return d;
            }
            return v.toDateTime();
        }
        if (t == DataType::Time) {
            if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().time();
            if (isStr) {
                if (v.toString().trimmed().isEmpty()) return QVariant();
                const QTime d = parseTime(v.toString());
                if (!d.isValid())
                    throw Error(QStringLiteral("'%1' geçerli bir saat değil").arg(quotedStart(v.toString())));
                return d;
            }
            return v.toTime();
        }
        if (t == DataType::Boolean) {
            if (isStr) {
                const QString s = v.toString().trimmed().toUpper();
                if (s.isEmpty()) return QVariant();
                // TRUE, T, 1, E or Y in any case is true and any other non-blank text false,
                // stricter than Field::asBoolean, which takes any text starting with T, Y or E.
                return s == "TRUE" || s == "T" || s == "1" || s == "E" || s == "Y";
            }
            return v.toBool();
        }
        // Other field types store the value as given.
        return v;
    }

    // Refuses a retired field, a dataset not editing and a read-only field, in that order; the
    // converted value goes into buf and the record counts as modified. While row signals are held,
    // one rowChanged waits for releaseRowSignals; OnFieldChange runs on every call.
    void setFieldValue(Field& f, const QVariant& v) {
        if (f.index() < 0)
            throw Error::programming(QStringLiteral("Field '%1' is not in the dataset").arg(f.name()));
        if (!editing()) throw Error(QStringLiteral("Kayıt düzenlemeye açık değil; değişiklik yazılamaz."));
        if (f.readOnly) throw Error(QStringLiteral("'%1' alanı değiştirilemez.").arg(f.name()));
        buf[f.index()] = coerce(f, v);
        modified = true;
        if (rowHold > 0)
            rowPending = true;
        else if (!quiet())
            emit q->rowChanged(cur);
        if (q->OnFieldChange) q->OnFieldChange(f);
    }

    void moveTo(int target, bool forward) {
        // Caller has fired BeforeScroll.
        cur = target;
        (void)forward;
        emitCurrent();
    }

    void beginInsert(bool atEnd);

    // The update of the changed columns only (post() of an edit when the
    // dataset names its written table).
    bool writesChangedColumns() const { return !written.name.isEmpty() && state == DataSetState::Edit; }
    void postChangedColumns();
    void takeRead(EditSql& read, const QVariantList& row);
    bool readFromTable(int i) const;
    std::vector<QVariantList> readStoredRow(const QStringList& columns);
    void showStoredRow(const std::vector<int>& fieldsRead, const QVariantList& stored);
};

// ------------------------------------------------------------------ Field

bool Field::isNull() const {
    const QVariant v = value();
    return !v.isValid() || v.isNull();
}
QVariant Field::value() const {
    // Reads through the dataset, so the value follows the current row and shows unposted values
    // while editing.
    return ds_->d->value(index_);
}
QVariant Field::oldValue() const {
    return ds_->d->oldValue(index_);
}
QString Field::asString() const {
    return variantText(value());
}
double Field::asFloat() const {
    return variantFloat(value());
}
qint64 Field::asLargeInt() const {
    return variantInt(value());
}
int Field::asInteger() const {
    return int(variantInt(value()));
}

// Null is false; text starting with T, Y or E, or exactly "1", is true.
bool Field::asBoolean() const {
    const QVariant v = value();
    if (!v.isValid() || v.isNull()) return false;
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toUpper();
        return s.startsWith(u'T') || s.startsWith(u'Y') || s.startsWith(u'E') || s == "1";
    }
    return v.toBool();
}

QDate Field::asDate() const {
    return detail::variantDate(value());
}

QTime Field::asTime() const {
    const QVariant v = value();
    if (!v.isValid() || v.isNull()) return {};
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().time();
    if (v.typeId() == QMetaType::QString) return parseTime(v.toString());
    return v.toTime();
}

QDateTime Field::asDateTime() const {
    const QVariant v = value();
    if (!v.isValid() || v.isNull()) return {};
    if (v.typeId() == QMetaType::QDate) return QDateTime(v.toDate(), QTime(0, 0));
    if (v.typeId() == QMetaType::QString) return parseDateTime(v.toString());
    return v.toDateTime();
}

void Field::setValue(const QVariant& v, Place where) {
    const detail::CallPlace place(where);
    ds_->d->setFieldValue(*this, v);
}
void Field::setAsString(const QString& s, Place where) {
    const detail::CallPlace place(where);
    // A null string is stored as an empty one; coerce still turns blank text into NULL for a
    // non-text field.
    ds_->d->setFieldValue(*this, s.isNull() ? QString("") : s);
}
void Field::setAsFloat(double v, Place where) {
    const detail::CallPlace place(where);
    ds_->d->setFieldValue(*this, v);
}
void Field::setAsInteger(qint64 v, Place where) {
    const detail::CallPlace place(where);
    ds_->d->setFieldValue(*this, qlonglong(v));
}
void Field::setAsDate(const QDate& v, Place where) {
    const detail::CallPlace place(where);
    ds_->d->setFieldValue(*this, v);
}
void Field::setAsDateTime(const QDateTime& v, Place where) {
    const detail::CallPlace place(where);
    ds_->d->setFieldValue(*this, v);
}
void Field::clear() {
    ds_->d->setFieldValue(*this, QVariant());
}

// ------------------------------------------------------------------ Query

Query::Query(Database* db, Transaction* tr, QObject* parent) : QObject(parent), d(std::make_unique<Impl>()) {
    d->q = this;
    // Registers the dataset in the database's set; the destructor and setDatabase take it out
    // again.
    d->attach(db);
    d->tr = tr;
}

Query::~Query() {
    // Every statement is freed before the dataset leaves the database's set.
    d->stmt.reset();
    d->insertSql.stmt.reset();
    d->modifySql.stmt.reset();
    d->deleteSql.stmt.reset();
    d->refreshSql.stmt.reset();
    d->changedSql.stmt.reset();
    if (d->db) d->db->impl()->queries.erase(this);
}

// Another database closes the dataset and drops every prepared statement, since each belongs to
// one attachment.
void Query::setDatabase(Database* db) {
    if (db == d->db) return;
    close();
    d->stmt.reset();
    d->insertSql.stmt.reset();
    d->modifySql.stmt.reset();
    d->deleteSql.stmt.reset();
    d->refreshSql.stmt.reset();
    d->changedSql.stmt.reset();
    d->attach(db);
}
Database* Query::database() const {
    return d->db.data();
}
// Another transaction closes the dataset but keeps the prepared statements.
void Query::setTransaction(Transaction* tr) {
    if (tr == d->tr) return;
    close();
    d->tr = tr;
}
Transaction* Query::transaction() const {
    // Unlike Impl::transaction this gives null, not an exception, when neither is set.
    return d->tr ? d->tr.data() : (d->db ? d->db->defaultTransaction() : nullptr);
}

void Query::setSQL(const QString& sql) {
    close();
    d->params.setSQL(sql);
    // Cleared so the next open or execSQL prepares again, even when the parsed text is unchanged.
    d->preparedFor.clear();
}
QString Query::sql() const {
    return d->params.original;
}

Param& Query::paramByName(const QString& name, Place where) {
    const detail::CallPlace place(where);
    return d->params.byName(name);
}
Param* Query::findParam(const QString& name) {
    return d->params.find(name);
}
int Query::paramCount() const {
    return int(d->params.params.size());
}
Param& Query::param(int i) {
    if (i < 0 || i >= paramCount())
        throw Error::programming(QStringLiteral("Parameter index %1 out of range").arg(i));
    return *d->params.params[size_t(i)];
}

// An active dataset is left as it is, the select not rerun. BeforeOpen runs first; if the select
// throws, the dataset stays Inactive and no after-callback runs.
void Query::open(Place where) {
    const detail::CallPlace place(where);
    if (active()) return;
    if (BeforeOpen) BeforeOpen(*this);
    std::vector<QVariantList> rows;
    // With a runner set, the select runs inside it and hands its rows back through the captured
    // reference.
    if (d->selectRunner)
        d->selectRunner([this, &rows]() { rows = d->runSelect(); });
    else
        rows = d->runSelect();
    d->opened(d->stmt->columns(), std::move(rows));
}

// Shows a copy of another open dataset's rows without running the select: the source's edit is
// ended, all its rows fetched, and its text and parameter values copied. The statement is left
// unprepared, so a later refresh here runs the select anew.
void Query::openFrom(Query& source) {
    if (&source == this) return;
    source.d->checkActive();
    source.d->checkBrowseMode();
    source.fetchAll();
    const QString sql = source.sql();
    setSQL(sql);
    for (int i = 0; i < source.paramCount(); ++i)
        if (Param* p = findParam(source.param(i).name())) p->setValue(source.param(i).value());
    if (BeforeOpen) BeforeOpen(*this);
    d->opened(source.d->stmt->columns(), std::vector<QVariantList>(source.d->rows));
}

// The cursor is closed but the prepared statement stays for the next open; an edit in progress is
// dropped without posting.
void Query::close() {
    if (!active()) return;
    if (BeforeClose) BeforeClose(*this);
    d->rows.clear();
    d->buf.clear();
    d->old.clear();
    d->modified = false;
    d->cur = -1;
    d->bof = d->eof = true;
    d->pending = false;
    if (d->stmt) d->stmt->closeCursor();
    d->setState(DataSetState::Inactive);
    if (!d->quiet()) {
        emit reset();
        emit currentChanged(-1);
    }
    if (AfterClose) AfterClose(*this);
}

void setSelectRunner(Query& query, SelectRunner runner) {
    query.impl()->selectRunner = std::move(runner);
}

bool Query::active() const {
    return d->state != DataSetState::Inactive;
}

void Query::setFetchPacket(int rows) {
    // A negative size is stored as 0, which reads every row at open.
    d->packet = std::max(0, rows);
}
int Query::fetchPacket() const {
    return d->packet;
}
bool Query::allFetched() const {
    return !d->pending;
}
int Query::fetchMore(int rows, Place where) {
    const detail::CallPlace place(where);
    if (!active()) return 0;
    // Zero or less asks for one packet, and at least one row when no packet is set.
    return d->fetchRows(rows > 0 ? rows : std::max(d->packet, 1));
}
void Query::fetchAll(Place where) {
    const detail::CallPlace place(where);
    if (active()) d->fetchRows(0);
}

// Runs the text as a command. A procedure call with outputs turns the dataset into a one-row
// Browse dataset of them, closing whatever was open and running no open callbacks; any other
// statement has its cursor closed and the dataset's state left alone.
void Query::execSQL(Place where) {
    const detail::CallPlace place(where);
    // The main statement handle is reused, so rows still pending from an earlier select can no
    // longer be fetched.
    d->pending = false;
    detail::Stmt& st = d->prepareMain();
    st.execute(d->transaction(), d->params.values());
    if (st.statementType() == isc_info_sql_stmt_exec_procedure && st.hasResultSet()) {
        // A procedure's outputs are read as the fields of a one-row dataset.
        std::vector<QVariantList> rows;
        detail::fetchAll(st, rows);
        d->affected = 0;
        d->affectedPending = true;
        d->affectedSql = d->preparedFor;
        // close clears the old rows and sends its own reset and AfterClose before the outputs
        // replace them.
        if (active()) close();
        d->buildFields(st.columns());
        d->loadRows(std::move(rows));
        d->setState(DataSetState::Browse);
        if (!d->quiet()) {
            emit reset();
            emit currentChanged(d->cur);
        }
        return;
    }
    st.closeCursor();
    d->affected = 0;
    d->affectedPending = true;
    d->affectedSql = d->preparedFor;
}

int Query::rowsAffected() const {
    // Const, yet may make a server round trip for a count still pending from execSQL.
    return d->takeAffected();
}

void Query::first() {
    d->checkActive();
    d->checkBrowseMode();
    if (BeforeScroll) BeforeScroll(*this);
    // Unlike last, fetches nothing: the first row is always in the buffer.
    d->cur = d->rows.empty() ? -1 : 0;
    d->bof = true;
    d->eof = d->rows.empty();
    d->emitCurrent();
    if (AfterScroll) AfterScroll(*this);
}

void Query::last() {
    d->checkActive();
    d->checkBrowseMode();
    // Every remaining row is fetched first so the current row is the result's true last.
    d->fetchRows(0);
    if (BeforeScroll) BeforeScroll(*this);
    d->cur = int(d->rows.size()) - 1;
    d->eof = true;
    d->bof = d->rows.empty();
    d->emitCurrent();
    if (AfterScroll) AfterScroll(*this);
}

void Query::next() {
    moveBy(1);
}
void Query::prior() {
    moveBy(-1);
}

// Fetches enough rows for the target, then moves as far as the buffer allows. Example: 10 rows at
// cur 8, moveBy(5) moves 1 to cur 9 with eof true. Moving forward at eof, or back at bof, does
// nothing and runs no scroll callbacks.
void Query::moveBy(int n) {
    d->checkActive();
    d->checkBrowseMode();
    if (n == 0) return;
    // Target index cur + n needs cur + n + 1 rows in the buffer.
    if (n > 0) d->ensureRows(d->cur + n + 1);
    if ((n > 0 && d->eof) || (n < 0 && d->bof)) return;
    if (BeforeScroll) BeforeScroll(*this);
    const int size = int(d->rows.size());
    if (size == 0) {
        d->bof = d->eof = true;
    } else if (n > 0) {
        const int moved = std::min(n, size - 1 - d->cur);
        d->cur += moved;
        d->eof = moved < n;
        if (moved > 0) d->bof = false;
    } else {
        const int moved = std::min(-n, d->cur);
        d->cur -= moved;
        d->bof = moved < -n;
        if (moved > 0) d->eof = false;
    }
    d->emitCurrent();
    if (AfterScroll) AfterScroll(*this);
}

bool Query::eof() const {
    return !active() || d->eof;
}
bool Query::bof() const {
    return !active() || d->bof;
}
int Query::recNo() const {
    return active() && d->cur >= 0 ? d->cur + 1 : 0;
}

// n is one-based and clamped: 0 or less goes to row 1, past the end to the last row; the current
// row again does nothing.
void Query::setRecNo(int n, Place where) {
    const detail::CallPlace place(where);
    d->checkActive();
    d->checkBrowseMode();
    d->ensureRows(n);
    const int size = int(d->rows.size());
    if (size == 0) return;
    n = std::clamp(n, 1, size);
    if (n == recNo()) return;
    if (BeforeScroll) BeforeScroll(*this);
    d->cur = n - 1;
    d->bof = d->eof = false;
    d->emitCurrent();
    if (AfterScroll) AfterScroll(*this);
}

// Counts the buffered rows only, so it grows as more rows are fetched.
int Query::recordCount() const {
    return active() ? int(d->rows.size()) : 0;
}
bool Query::isEmpty() const {
    return recordCount() == 0;
}

// Field names are separated by ';' and matched in order against values; every remaining row is
// fetched, then the first matching row in buffer order becomes current. An unknown name throws; no
// match leaves the position and returns false.
bool Query::locate(const QString& fieldNames, const QVariantList& values, LocateOptions opt, Place where) {
    const detail::CallPlace place(where);
    d->checkActive();
    d->checkBrowseMode();
    const QStringList names = fieldNames.split(u';', Qt::SkipEmptyParts);
    if (names.size() != values.size())
        throw Error::programming(
            QStringLiteral("Locate: %1 fields but %2 values").arg(names.size()).arg(values.size()));
    std::vector<Field*> fs;
    for (const QString& n : names)
        fs.push_back(&fieldByName(n.trimmed()));
    d->fetchRows(0);

    // NULL matches only NULL. Text compares as variantText shows it, Turkish-upper-cased when
    // case-insensitive and as a prefix with partialKey; numbers compare as doubles, so 5 matches
    // 5.0; a timestamp matches a date at midnight.
    auto matches = [&](const QVariant& have, const QVariant& want, DataType t) {
        const bool wantNull = !want.isValid() || want.isNull();
        const bool haveNull = !have.isValid() || have.isNull();
        if (wantNull || haveNull) return wantNull && haveNull;
        if (t == DataType::String || want.typeId() == QMetaType::QString) {
            QString a = variantText(have), b = variantText(want);
            if (opt.caseInsensitive) {
                a = trUpper(a);
                b = trUpper(b);
            }
            return opt.partialKey ? a.startsWith(b) : a == b;
        }
        if (os::isNumberValue(have) && os::isNumberValue(want)) return have.toDouble() == want.toDouble();
        if (have.typeId() == QMetaType::QDateTime && want.typeId() == QMetaType::QDate)
            return have.toDateTime() == QDateTime(want.toDate(), QTime(0, 0));
        return QVariant::compare(have, want) == QPartialOrdering::Equivalent;
    };

    for (size_t r = 0; r < d->rows.size(); ++r) {
        bool ok = true;
        for (size_t k = 0; ok && k < fs.size(); ++k)
            ok = matches(d->rows[r][fs[k]->index()], values[qsizetype(k)], fs[k]->type());
        if (!ok) continue;
        if (BeforeScroll) BeforeScroll(*this);
        d->cur = int(r);
        d->bof = d->eof = false;
        d->emitCurrent();
        if (AfterScroll) AfterScroll(*this);
        return true;
    }
    return false;
}

Field& Query::fieldByName(const QString& name, Place where) {
    const detail::CallPlace place(where);
    // Throws a programming error for a name not in the dataset.
    if (Field* f = d->find(name)) return *f;
    throw Error::programming(QStringLiteral("Field '%1' not found").arg(name));
}
Field* Query::findField(const QString& name) {
    return d->find(name);
}
int Query::fieldCount() const {
    return int(d->fields.size());
}
Field& Query::field(int i) {
    if (i < 0 || i >= fieldCount())
        throw Error::programming(QStringLiteral("Field index %1 out of range").arg(i));
    return *d->fields[size_t(i)];
}
QStringList Query::fieldNames() const {
    QStringList r;
    for (const auto& f : d->fields)
        r << f->name();
    return r;
}

QVariant Query::rowValue(int row0, int fieldIndex) const {
    if (!active() || row0 < 0 || size_t(row0) >= d->rows.size() || fieldIndex < 0 ||
        fieldIndex >= fieldCount())
        return {};
    // The current row reads from the edit buffer while editing, so views show unposted values.
    if (row0 == d->cur && d->editing()) return d->buf.value(fieldIndex);
    return d->rows[size_t(row0)][fieldIndex];
}

void Query::setInsertSQL(const QString& sql) {
    d->setEditSql(d->insertSql, sql);
}
void Query::setModifySQL(const QString& sql) {
    d->setEditSql(d->modifySql, sql);
}
void Query::setDeleteSQL(const QString& sql) {
    d->setEditSql(d->deleteSql, sql);
}
void Query::setRefreshSQL(const QString& sql) {
    d->setEditSql(d->refreshSql, sql);
}

// While a table name is set, post of an edit uses the changed-columns update; the cached statement
// goes because its text depends on the columns.
void Query::setChangedColumnsUpdate(const QString& table, const QString& key, const QStringList& columns) {
    d->written = {table, key, columns};
    d->changedSql.stmt.reset();
    d->changedSql.preparedFor.clear();
}

void Query::setGeneratorField(const QString& field, const QString& generator, int increment) {
    // beginInsert fills this field from genId with the generator and step.
    d->genField = field;
    d->genName = generator;
    d->genIncrement = increment;
}

QString Query::generatorField() const {
    return d->genField;
}

bool Query::canModify() const {
    return !d->insertSql.text.trimmed().isEmpty() || !d->modifySql.text.trimmed().isEmpty() ||
           !d->deleteSql.text.trimmed().isEmpty();
}

DataSetState Query::state() const {
    return d->state;
}

// Adds a row of nulls at the current row, or after every row for append or when there is no
// current row, and makes it current in Insert state; the generator key and OnNewRecord follow. A
// throw from those removes the row, restores the position and returns to Browse.
void Query::Impl::beginInsert(bool atEnd) {
    checkActive();
    checkBrowseMode();
    if (insertSql.text.trimmed().isEmpty())
        throw Error(QStringLiteral("Bu liste yalnızca okunur; kayıt eklenemez, değiştirilemez, silinemez."));
    if (atEnd) fetchRows(0); // a row appended lands after every row of the result
    if (q->BeforeInsert) q->BeforeInsert(*q);
    if (q->BeforeScroll) q->BeforeScroll(*q);
    const int prevCur = cur;
    const bool prevBof = bof, prevEof = eof;
    // Example: with 5 rows and cur 2, insert puts the new row at 2 and moves the old one down;
    // append puts it at 5.
    const int pos = atEnd || cur < 0 ? int(rows.size()) : cur;
    buf = nulls();
    old = nulls();
    rows.insert(rows.begin() + pos, buf);
    cur = pos;
    bof = eof = false;
    if (!quiet()) emit q->rowInserted(pos);
    setState(DataSetState::Insert);
    emitCurrent();
    try {
        if (!genField.isEmpty()) {
            Field& f = q->fieldByName(genField);
            // The generated number is converted to the key field's type, and rowChanged lets views
            // show it.
            buf[f.index()] = coerce(f, qlonglong(genId(*db, *transaction(), genName, genIncrement)));
            if (!quiet()) emit q->rowChanged(cur);
        }
        if (q->OnNewRecord) q->OnNewRecord(*q);
    } catch (...) {
        rows.erase(rows.begin() + pos);
        if (!quiet()) emit q->rowRemoved(pos);
        cur = prevCur;
        bof = prevBof;
        eof = prevEof;
        buf.clear();
        old.clear();
        setState(DataSetState::Browse);
        emitCurrent();
        throw;
    }
    // Reset after OnNewRecord, so values set by it or the generator alone leave the record
    // unmodified, and a move away cancels it.
    modified = false;
    if (q->AfterInsert) q->AfterInsert(*q);
    if (q->AfterScroll) q->AfterScroll(*q);
}

void Query::insert(Place where) {
    const detail::CallPlace place(where);
    d->beginInsert(false);
}
void Query::append(Place where) {
    const detail::CallPlace place(where);
    d->beginInsert(true);
}

void Query::edit(Place where) {
    const detail::CallPlace place(where);
    d->checkActive();
    if (d->editing()) return;
    // On an empty dataset edit starts an insert instead.
    if (d->rows.empty()) {
        insert();
        return;
    }
    if (d->modifySql.text.trimmed().isEmpty())
        throw Error(QStringLiteral("Bu liste yalnızca okunur; kayıt eklenemez, değiştirilemez, silinemez."));
    if (BeforeEdit) BeforeEdit(*this);
    d->buf = d->rows[size_t(d->cur)];
    d->old = d->buf;
    d->modified = false;
    d->setState(DataSetState::Edit);
    if (AfterEdit) AfterEdit(*this);
}

// Writes the record: through the changed-columns update in Edit state when a written table is set,
// otherwise through the insert or modify text. If the write throws, the dataset stays in its edit
// state with buf intact.
void Query::post(Place where) {
    const detail::CallPlace place(where);
    d->checkActive();
    if (!d->editing()) return;
    if (BeforePost) BeforePost(*this);
    if (d->writesChangedColumns()) {
        d->postChangedColumns();
    } else {
        Impl::EditSql& write = d->state == DataSetState::Insert ? d->insertSql : d->modifySql;
        std::vector<QVariantList> got;
        d->runEdit(write, d->buf, d->old, &got);
        // A write that returns the row as stored (RETURNING) is its own refresh.
        Impl::EditSql* read = &write;
        if (got.empty() && !d->refreshSql.text.trimmed().isEmpty()) {
            read = &d->refreshSql;
            // The refresh runs with the record's values, so its :KEY finds the row just written.
            d->runEdit(d->refreshSql, d->buf, d->old, &got);
        }
        // Only the first returned row is taken, copied into buf by column name.
        if (!got.empty()) d->takeRead(*read, got.front());
    }
    // The buffer, refreshed or not, becomes the stored row.
    d->rows[size_t(d->cur)] = d->buf;
    d->buf.clear();
    d->old.clear();
    d->modified = false;
    d->setState(DataSetState::Browse);
    if (!d->quiet()) emit rowChanged(d->cur);
    if (AfterPost) AfterPost(*this);
}

// ------------------------------------------------ the changed columns only
//
// An edit of a dataset that names its written table writes the columns the
// edit changed and nothing else, on the row as it was read: the update finds
// the row by its key and by the value each written column held when the
// edit began (or already holds the value written). Another user's change to other columns of the row stays; a
// change to one of the same columns leaves the update without a row, and the
// edit is refused with the row as it is stored now.

void Query::Impl::takeRead(EditSql& read, const QVariantList& row) {
    // Columns are matched to fields by name in any case; returned columns with no field are
    // ignored.
    const auto& cols = read.stmt->columns();
    for (size_t c = 0; c < cols.size(); ++c)
        if (Field* f = find(cols[c].name)) buf[f->index()] = row.value(qsizetype(c));
}

// True only when the select described field i as the same-named column of the written table; a
// column shown under an alias reads false.
bool Query::Impl::readFromTable(int i) const {
    if (i < 0 || size_t(i) >= origins.size() || size_t(i) >= fields.size()) return false;
    const auto& [relation, column] = origins[size_t(i)];
    return relation.compare(written.name, Qt::CaseInsensitive) == 0 &&
           column.compare(fields[size_t(i)]->name(), Qt::CaseInsensitive) == 0;
}

// Reads the columns as stored now, finding the row by the key's value from when the edit began.
std::vector<QVariantList> Query::Impl::readStoredRow(const QStringList& columns) {
    EditSql read;
    setEditSql(read, QStringLiteral("select %1 from %2 where %3 = :OLD_%3")
                         .arg(columns.join(QStringLiteral(", ")), written.name, written.key));
    std::vector<QVariantList> got;
    runEdit(read, buf, old, &got);
    return got;
}

// stored[0] is the key and stored[k + 1] belongs to fieldsRead[k], the order returning was built
// in. It goes into the stored row, not buf, so it outlasts the cancel that follows.
void Query::Impl::showStoredRow(const std::vector<int>& fieldsRead, const QVariantList& stored) {
    QVariantList& row = rows[size_t(cur)];
    for (size_t k = 0; k < fieldsRead.size(); ++k)
        row[fieldsRead[k]] = stored.value(qsizetype(k + 1));
}

// Builds an update for this edit alone. Example: table ORDERS, key ID, written columns NAME and
// QTY, all three fields read from ORDERS, only QTY changed: update ORDERS set QTY = :QTY where ID
// = :OLD_ID and (QTY is not distinct from :OLD_QTY or QTY is not distinct from :QTY) returning ID,
// ID, NAME, QTY.
void Query::Impl::postChangedColumns() {
    // The key field must be shown, since :OLD_ plus the key finds the row.
    if (!find(written.key))
        throw Error::programming(QStringLiteral("Key field '%1' is not in the dataset").arg(written.key));
    QStringList sets, checks;
    for (const auto& f : fields) {
        const int i = f->index();
        // Skips the key, columns not listed as written and values the edit left as they were.
        if (f->name().compare(written.key, Qt::CaseInsensitive) == 0 ||
            !written.columns.contains(f->name(), Qt::CaseInsensitive) ||
            sameValue(buf.value(i), old.value(i)))
            continue;
        sets << f->name() + QStringLiteral(" = :") + f->name();
        // Only a value read straight from the column can be looked for there
        // (an expression of the select, under the column's name, is not).
        // A column that already holds the value written (written so meanwhile
        // by the same action, or by another user alike) loses nothing.
        if (readFromTable(i))
            checks << QStringLiteral("(%1 is not distinct from :OLD_%1 or %1 is not distinct from :%1)").arg(f->name());
    }
    // Nothing of the table changed: the row is still written to (its
    // triggers run, the row is held for the transaction, a deleted one is
    // noticed) with no column of it changed.
    if (sets.isEmpty()) sets << written.key + QStringLiteral(" = ") + written.key;
    // The key first, then every column of the table the dataset shows, as stored.
    QStringList returning{written.key};
    std::vector<int> shown;
    for (size_t i = 0; i < fields.size() && i < origins.size(); ++i)
        if (origins[i].first.compare(written.name, Qt::CaseInsensitive) == 0 &&
            !origins[i].second.isEmpty()) {
            returning << origins[i].second;
            shown.push_back(int(i));
        }
    QString sql = QStringLiteral("update %1 set %2 where %3 = :OLD_%3")
                      .arg(written.name, sets.join(QStringLiteral(", ")), written.key);
    for (const QString& c : checks)
        sql += QStringLiteral(" and ") + c;
    sql += QStringLiteral(" returning ") + returning.join(QStringLiteral(", "));
    // Parsed again only when the text differs, so repeated edits of the same columns reuse the
    // prepared statement.
    if (changedSql.text != sql) setEditSql(changedSql, sql);
    std::vector<QVariantList> got;
    runEdit(changedSql, buf, old, &got);
    // A searched update that found no row returns one of nulls.
    if (got.empty() || got.front().value(0).isNull()) {
        // No stored row means it was deleted; otherwise a checked column changed meanwhile. The
        // view shows the stored values and the edit is cancelled before the error is thrown,
        // leaving the dataset in Browse.
        const std::vector<QVariantList> stored = readStoredRow(returning);
        if (!stored.empty()) showStoredRow(shown, stored.front());
        q->cancel();
        throw Error(stored.empty() ? kRowGoneText : kRowChangedText);
    }
    // The returned values replace the buffer's, so the stored row becomes what the server now
    // holds, including other users' changes to other columns.
    for (size_t k = 0; k < shown.size(); ++k)
        buf[shown[k]] = got.front().value(qsizetype(k + 1));
    if (!refreshSql.text.trimmed().isEmpty()) {
        got.clear();
        runEdit(refreshSql, buf, old, &got);
        if (!got.empty()) takeRead(refreshSql, got.front());
    }
}

// Drops the edit. An inserted row is removed and the position clamped: cancelling an insert at the
// end of 6 buffered rows, cur 5, leaves cur 4.
void Query::cancel() {
    if (!d->editing()) return;
    if (BeforeCancel) BeforeCancel(*this);
    // Leave the edit state before any view hears of the removed row: a view
    // reacting to rowRemoved must never post the record being thrown away.
    const bool wasInsert = d->state == DataSetState::Insert;
    d->buf.clear();
    d->old.clear();
    d->modified = false;
    d->setState(DataSetState::Browse);
    if (wasInsert) {
        const int pos = d->cur;
        d->rows.erase(d->rows.begin() + pos);
        const int size = int(d->rows.size());
        if (d->cur >= size) d->cur = size - 1;
        d->bof = d->cur <= 0;
        d->eof = size == 0;
        if (!d->quiet()) emit rowRemoved(pos);
    }
    // Lets views redraw the current row as stored, in place of the discarded edit values.
    if (!d->quiet() && d->cur >= 0) emit rowChanged(d->cur);
    d->emitCurrent();
    if (AfterCancel) AfterCancel(*this);
}

// In Insert state this only cancels. Otherwise the delete text runs with the row as fetched, old
// while editing, so unposted values do not change which row is found.
void Query::deleteRecord(Place where) {
    const detail::CallPlace place(where);
    d->checkActive();
    if (d->state == DataSetState::Insert) {
        cancel();
        return;
    }
    if (d->rows.empty()) throw Error(QStringLiteral("Liste boş; bu işlem yapılamaz."));
    if (d->deleteSql.text.trimmed().isEmpty())
        throw Error(QStringLiteral("Bu liste yalnızca okunur; kayıt eklenemez, değiştirilemez, silinemez."));
    if (BeforeDelete) BeforeDelete(*this);
    if (BeforeScroll) BeforeScroll(*this);
    const QVariantList was = d->state == DataSetState::Edit ? d->old : d->rows[size_t(d->cur)];
    d->runEdit(d->deleteSql, was, was);
    const int pos = d->cur;
    d->rows.erase(d->rows.begin() + pos);
    d->buf.clear();
    d->old.clear();
    d->modified = false;
    if (!d->quiet()) emit rowRemoved(pos);
    const int size = int(d->rows.size());
    // Example: deleting row 4 of 5 leaves cur 4 on what was row 5; deleting the last of 5 moves
    // cur to 3 with eof true.
    if (pos >= size) {
        d->cur = size - 1;
        d->eof = true;
    } else {
        d->eof = false;
    }
    d->bof = size == 0;
    d->setState(DataSetState::Browse);
    d->emitCurrent();
    if (AfterDelete) AfterDelete(*this);
    if (AfterScroll) AfterScroll(*this);
}

// Reruns the select and tries to stay on the same record: by the generator key's value when one is
// set, else the same row number. Views get rowRefreshed for changed cells when shape, count and
// position are unchanged, a reset otherwise.
void Query::refresh(Place where) {
    const detail::CallPlace place(where);
    d->checkActive();
    d->checkBrowseMode();
    const Field* key = d->genField.isEmpty() ? nullptr : d->find(d->genField);
    const QVariant keyValue = key ? d->value(key->index()) : QVariant();
    const int oldCur = d->cur;
    // With a fetch packet set only the first packet is read, so the key is looked for among those
    // rows.
    std::vector<QVariantList> rows = d->runSelect();
    const bool sameFields = d->buildFields(d->stmt->columns());
    std::swap(d->rows, rows); // rows: what the views show until now
    const int size = int(d->rows.size());
    int pos = -1;
    if (key && keyValue.isValid()) {
        const Field* k = d->find(d->genField);
        for (int r = 0; k && r < size; ++r)
            if (d->rows[size_t(r)][k->index()] == keyValue) {
                pos = r;
                break;
            }
    }
    // Example: old cur 9 with 4 new rows gives cur 3.
    if (pos < 0) pos = size == 0 ? -1 : std::clamp(oldCur, 0, size - 1);
    d->cur = pos;
    d->bof = pos <= 0;
    d->eof = size == 0;
    if (!d->quiet()) {
        if (sameFields && rows.size() == d->rows.size() && pos == oldCur) {
            // The same rows read again: the views repaint what differs.
            for (int r = 0; r < size; ++r) {
                const QVariantList& was = rows[size_t(r)];
                const QVariantList& now = d->rows[size_t(r)];
                QList<int> changed;
                for (qsizetype c = 0; c < now.size(); ++c)
                    if (c >= was.size() || !sameValue(was[c], now[c])) changed << int(c);
                if (!changed.isEmpty()) emit rowRefreshed(r, changed);
            }
        } else {
            emit reset();
        }
        emit currentChanged(d->cur);
    }
    if (AfterRefresh) AfterRefresh(*this);
}

bool Query::modified() const {
    return d->modified;
}

void Query::holdRowSignals() {
    // Counted, so nested holds release only at the outermost.
    ++d->rowHold;
}

void Query::releaseRowSignals() {
    // One rowChanged goes out only when the outermost hold ends and a value changed meanwhile.
    if (d->rowHold == 0 || --d->rowHold > 0 || !d->rowPending) return;
    d->rowPending = false;
    if (!d->quiet() && d->cur >= 0) emit rowChanged(d->cur);
}

void Query::disableControls() {
    ++d->disableCount;
}

void Query::enableControls() {
    if (d->disableCount == 0) return;
    // Views missed the signals while disabled, so they are told once to rebuild everything.
    if (--d->disableCount == 0) {
        emit reset();
        emit currentChanged(d->cur);
    }
}

bool Query::controlsDisabled() const {
    return d->disableCount > 0;
}

// Starts the requested mode (Current keeps the dataset's state), runs fill with row signals held,
// then posts. Any exception cancels the edit and goes on; with Current on a browsing dataset, post
// and cancel do nothing.
void writeRecord(Query& q, RecordWrite how, const std::function<void(Query&)>& fill, Place where) {
    const detail::CallPlace place(where);
    try {
        switch (how) {
        case RecordWrite::Edit:
            q.edit();
            break;
        case RecordWrite::Append:
            q.append();
            break;
        case RecordWrite::Insert:
            q.insert();
            break;
        case RecordWrite::Current:
            break;
        }
        if (fill) {
            // The views hear of the new values once, not field by field.
            q.holdRowSignals();
            try {
                fill(q);
            } catch (...) {
                // Released before rethrowing so the hold count stays balanced.
                q.releaseRowSignals();
                throw;
            }
            q.releaseRowSignals();
        }
        q.post();
    } catch (...) {
        q.cancel();
        throw;
    }
}

} // namespace ib
