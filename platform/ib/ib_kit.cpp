// The query kit: rows of a select, typed fields, actions and table bindings.
#include "platform/ib/action.h"
#include "platform/ib/ib_internal.h"
#include "platform/ib/rows.h"
#include "platform/ib/statements.h"
#include "platform/ib/table.h"

#include <QDebug>
#include <QHash>
#include <QPointer>

#include <memory>

namespace ib {

// ------------------------------------------------------------ rows

Row::Row(const QVariantMap& values) {
    // Keys are stored upper-cased so has, value and the typed readers find a column in any case;
    // two keys differing only in case leave one entry.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        values_.insert(it.key().toUpper(), it.value());
}

bool Row::has(const QString& column) const {
    return values_.contains(column.toUpper());
}

// An absent column gives an invalid QVariant, which the typed readers below turn into their empty
// value: empty text, 0 or a null date.
QVariant Row::value(const QString& column) const {
    return values_.value(column.toUpper());
}

QString Row::text(const QString& column) const {
    return detail::variantText(value(column));
}

// Blank text reads 0; text that is not a number throws ib::Error, though a comma decimal such as
// 3,5 is accepted.
double Row::number(const QString& column) const {
    return detail::variantFloat(value(column));
}

// A double is rounded to nearest, 2.5 giving 3; text must be a whole number, so "12.0" throws
// ib::Error.
qint64 Row::integer(const QString& column) const {
    return detail::variantInt(value(column));
}

QDate Row::date(const QString& column) const {
    return detail::variantDate(value(column));
}

namespace {

// Opens q, walks it from its first row and hands each row to `each` as a Row keyed by upper-cased
// field names; `each` returning false ends the walk, and the query is then closed.
template <class Each> void eachRow(Query& q, Each&& each) {
    q.open();
    const int n = q.fieldCount();
    QStringList names;
    for (int i = 0; i < n; ++i)
        names << q.field(i).name().toUpper();
    for (q.first(); !q.eof(); q.next()) {
        QVariantMap values;
        for (int i = 0; i < n; ++i)
            values.insert(names[i], q.field(i).value());
        if (!each(Row(values))) break;
    }
    q.close();
}

} // namespace

// Collects every row of the select; the Query lives only for this call, so its prepared statement
// goes when it returns.
QList<Row> rows(Database& db, Transaction& tr, const QString& sql, const QVariantMap& params, Place where) {
    // Held for the whole call, so an error the layer raises inside tells the caller's place given
    // as `where`.
    const detail::CallPlace place(where);
    Query q(&db, &tr);
    q.setSQL(sql);
    bindAll(q, params);
    QList<Row> out;
    eachRow(q, [&](Row r) {
        out << std::move(r);
        return true;
    });
    return out;
}

// Like rows, but the walk stops after the first row; an empty result gives nullopt.
std::optional<Row> firstRow(Database& db, Transaction& tr, const QString& sql, const QVariantMap& params,
                            Place where) {
    const detail::CallPlace place(where);
    Query q(&db, &tr);
    q.setSQL(sql);
    bindAll(q, params);
    std::optional<Row> out;
    eachRow(q, [&](Row r) {
        out = std::move(r);
        return false;
    });
    return out;
}

// Reopens q: a changed text is parsed anew, while the same text has every parameter cleared first,
// so a value bound by an earlier call does not carry into this one unless params names it again.
void open(Query& q, const QString& sql, const QVariantMap& params, Place where) {
    const detail::CallPlace place(where);
    // Closed first because Query::open does nothing on an active dataset, so the new values would
    // otherwise never be read.
    q.close();
    if (q.sql() != sql)
        q.setSQL(sql);
    else
        for (int i = 0; i < q.paramCount(); ++i)
            q.param(i).clear();
    bindAll(q, params);
    q.open();
}

void open(Query& q, const Selection& selection, Place where) {
    open(q, selection.sql, selection.params, where);
}

namespace {
// findField is a non-const member; the cast lets the const readers below look a field up, which
// changes nothing in the dataset.
const Field* fieldOf(const Query& q, const QString& name) {
    return const_cast<Query&>(q).findField(name);
}
} // namespace

// These readers give an empty value for a field the dataset lacks, where fieldByName would throw.
QString text(const Query& q, const QString& field) {
    const Field* f = fieldOf(q, field);
    return f ? f->asString() : QString();
}

double number(const Query& q, const QString& field) {
    const Field* f = fieldOf(q, field);
    return f ? f->asFloat() : 0.0;
}

qint64 integer(const Query& q, const QString& field) {
    const Field* f = fieldOf(q, field);
    return f ? f->asLargeInt() : 0;
}

QDate date(const Query& q, const QString& field) {
    const Field* f = fieldOf(q, field);
    return f ? f->asDate() : QDate();
}

QVariant value(const Query& q, const QString& field) {
    const Field* f = fieldOf(q, field);
    return f ? f->value() : QVariant();
}

bool hasField(const Query& q, const QString& field) {
    return fieldOf(q, field) != nullptr;
}

QString text(const QVariant& v) {
    return detail::variantText(v);
}

void set(Query& q, const QString& field, const QVariant& v, Place where) {
    const detail::CallPlace place(where);
    q.fieldByName(field).setValue(v);
}

// ------------------------------------------------------------ actions

namespace {

// How many actions run on each transaction (the main thread's).
QHash<const Transaction*, int>& depths() {
    // Keyed by the transaction's address; an entry exists only while at least one action on it is
    // open, since leave erases it at zero.
    static QHash<const Transaction*, int> d;
    return d;
}

// The outermost action's savepoint, marked at the start of every action:
// prepared once for the connection and transaction it last ran in.
struct Marks {
    QPointer<Database> db;
    QPointer<Transaction> tr;
    std::unique_ptr<Statement> mark;
};

Marks& marksFor(Database& db, Transaction& tr) {
    // A single cache: alternating between two database and transaction pairs prepares the
    // statement again at each switch.
    static Marks m;
    if (m.db != &db || m.tr != &tr || !m.mark) {
        m.db = &db;
        m.tr = &tr;
        m.mark = std::make_unique<Statement>(&db, &tr);
        m.mark->setSQL(QStringLiteral("SAVEPOINT KV_ACTION"));
    }
    return m;
}

QString savepointName(int depth) {
    return depth <= 1 ? QStringLiteral("KV_ACTION") : QStringLiteral("KV_ACTION_%1").arg(depth);
}

std::function<void(const Error&)>& undoFailureHandler() {
    static std::function<void(const Error&)> h;
    return h;
}

// With no handler set the failure goes to qWarning, with the error's message and its file:line
// place.
void reportUndoFailure(const Error& e) {
    if (undoFailureHandler()) {
        undoFailureHandler()(e);
        return;
    }
    qWarning("%s", qUtf8Printable(QStringLiteral("Geri alma yapılamadı: ") + e.message() +
                                  QStringLiteral(" | Yer: ") + QString::fromUtf8(e.where().file) +
                                  QLatin1Char(':') + QString::number(e.where().line)));
}

// Lowers the transaction's count and removes it at zero, so inAction turns false; a transaction
// with no entry is left alone.
void leave(const Transaction* tr) {
    auto& d = depths();
    auto it = d.find(tr);
    if (it == d.end()) return;
    if (--it.value() <= 0) d.erase(it);
}

} // namespace

// Each action is one level deeper than those already open on tr: the outermost sets its savepoint
// through the cached prepared statement, nested ones run their own numbered SAVEPOINT. The depth
// is stored only after the savepoint is set, so a constructor that throws leaves the count as it
// was.
Action::Action(Database& db, Transaction& tr, Place where)
    : db_(db), tr_(tr), depth_(depths().value(&tr) + 1) {
    const detail::CallPlace place(where);
    if (depth_ == 1) {
        Marks& m = marksFor(db, tr);
        m.mark->execQuery();
        m.mark->close();
    } else {
        exec(db, tr, QStringLiteral("SAVEPOINT ") + savepointName(depth_));
    }
    depths()[&tr] = depth_;
}

// An action left without commit, by an exception or an early return, is undone: its depth is
// dropped first, then the work since its savepoint is rolled back and the savepoint released.
// Errors are reported, not thrown, since this may run while an exception unwinds.
Action::~Action() {
    if (done_) return;
    leave(&tr_);
    // Undoes what the action did; when even that fails (the connection is
    // gone) the transaction is of no further use and the error the action
    // ended with says so.
    try {
        const QString name = savepointName(depth_);
        exec(db_, tr_, QStringLiteral("ROLLBACK TO SAVEPOINT ") + name);
        exec(db_, tr_, QStringLiteral("RELEASE SAVEPOINT ") + name);
    } catch (const Error& e) {
        reportUndoFailure(e);
    } catch (const std::exception& e) {
        reportUndoFailure(Error::programming(QString::fromUtf8(e.what())));
    }
}

void setUndoFailureHandler(std::function<void(const Error&)> handler) {
    undoFailureHandler() = std::move(handler);
}

void Action::commit(Place where) {
    // A second commit does nothing, and a committed action's destructor skips its rollback.
    if (done_) return;
    const detail::CallPlace place(where);
    if (depth_ == 1) {
        // Committed while the savepoint stands (the commit ends it): a commit
        // the server refuses (a commit trigger's exception) leaves the
        // savepoint, and the action ends as one that failed, undone to it,
        // instead of leaving its changes in the transaction for the next
        // commit made on it.
        tr_.commitRetaining();
        done_ = true;
        leave(&tr_);
    } else {
        // A nested action only releases its savepoint; its changes stay in the transaction, kept
        // or undone with the enclosing action.
        exec(db_, tr_, QStringLiteral("RELEASE SAVEPOINT ") + savepointName(depth_));
        done_ = true;
        leave(&tr_);
    }
}

// If steps throws, commit is skipped and the Action's destructor rolls back to its savepoint as
// the exception passes on.
void inAction(Database& db, Transaction& tr, const std::function<void()>& steps, Place where) {
    Action action(db, tr, where);
    steps();
    action.commit(where);
}

bool inAction(const Transaction& tr) {
    return depths().value(&tr) > 0;
}

void commitUnlessInAction(Transaction& tr) {
    if (!inAction(tr)) tr.commitRetaining();
}

// ------------------------------------------------------------ tables

QString Table::insertSql(const QStringList& returning) const {
    // The key is added in front when columns lacks it, in any case. Example: table ORDERS, key ID,
    // columns NAME and QTY give insert into ORDERS (ID, NAME, QTY) values (:ID, :NAME, :QTY).
    QStringList cols = columns;
    if (!cols.contains(key, Qt::CaseInsensitive)) cols.prepend(key);
    QStringList marks;
    for (const QString& c : cols)
        marks << QLatin1Char(':') + c;
    QString sql = QStringLiteral("insert into %1 (%2) values (%3)")
                      .arg(name, cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    if (!returning.isEmpty()) sql += QStringLiteral(" returning ") + returning.join(QStringLiteral(", "));
    return sql;
}

// The key column is never set and the row is found by the key's value as fetched; updated, when
// not empty, replaces columns. Example: update ORDERS set NAME = :NAME, QTY = :QTY where ID =
// :OLD_ID.
QString Table::updateSql() const {
    QStringList sets;
    for (const QString& c : updated.isEmpty() ? columns : updated)
        if (c.compare(key, Qt::CaseInsensitive) != 0) sets << c + QStringLiteral(" = :") + c;
    return QStringLiteral("update %1 set %2 where %3 = :OLD_%3")
        .arg(name, sets.join(QStringLiteral(", ")), key);
}

QString Table::deleteSql() const {
    return QStringLiteral("delete from %1 where %2 = :OLD_%2").arg(name, key);
}

// Found by the key's current value (:ID, not :OLD_ID), so a row just inserted is read back by the
// key it was given.
QString Table::refreshSql(const QStringList& cols) const {
    return QStringLiteral("select %1 from %2 where %3 = :%3").arg(cols.join(QStringLiteral(", ")), name, key);
}

// The modify text is still set because edit refuses a dataset without one, though post of an edit
// then writes through the changed-columns update built from these columns, the key excluded.
void bindUpdate(Query& q, const Table& table) {
    q.setModifySQL(table.updateSql());
    QStringList written;
    for (const QString& c : table.updated.isEmpty() ? table.columns : table.updated)
        if (c.compare(table.key, Qt::CaseInsensitive) != 0) written << c;
    q.setChangedColumnsUpdate(table.name, table.key, written);
}

void bindTable(Query& q, const Table& table, const ReadBack& readBack) {
    q.setInsertSQL(table.insertSql(readBack.returning));
    bindUpdate(q, table);
    q.setDeleteSQL(table.deleteSql());
    q.setRefreshSQL(readBack.refreshed.isEmpty() ? QString() : table.refreshSql(readBack.refreshed));
    if (!table.generator.isEmpty()) q.setGeneratorField(table.key, table.generator);
}

} // namespace ib
