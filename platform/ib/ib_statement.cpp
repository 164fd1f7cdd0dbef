// The plain statement: run once, read the outputs by position or name.
#include "platform/ib/ib_internal.h"

namespace ib {

// State of one Statement: its parameters, the prepared Stmt, and every row of the last execution.
// Rows are fetched at once, so eof, next and field work on memory only.
struct Statement::Impl {
    // QPointer fields become null when the object is destroyed, which transaction() and execQuery
    // check for.
    QPointer<Database> db;
    QPointer<Transaction> tr;
    detail::ParamSet params;
    std::unique_ptr<detail::Stmt> stmt;
    // The parsed SQL the Stmt was last prepared with; a mismatch makes execQuery prepare again.
    QString preparedFor;
    std::vector<detail::Column> columns;
    std::vector<QVariantList> rows;
    // Index into rows; equal to rows.size() when past the last row.
    int cur = 0;
    bool executed = false;
    int affected = 0;
    bool affectedPending = false; // asked of the server when someone wants it

    // An explicit transaction wins; otherwise the database's default is used; with neither, it
    // throws a programming error.
    Transaction* transaction() const {
        if (tr) return tr.data();
        if (db && db->defaultTransaction()) return db->defaultTransaction();
        throw Error::programming(QStringLiteral("Transaction not assigned"));
    }
};

Statement::Statement(Database* db, Transaction* tr) : d(std::make_unique<Impl>()) {
    d->db = db;
    d->tr = tr;
}

Statement::~Statement() = default;

void Statement::setDatabase(Database* db) {
    // Setting the same database again keeps the prepared statement. Another database drops it,
    // because a Stmt is tied to the database it was made for.
    if (db == d->db) return;
    close();
    d->stmt.reset();
    d->db = db;
}

void Statement::setTransaction(Transaction* tr) {
    close();
    d->tr = tr;
}

void Statement::setSQL(const QString& sql) {
    close();
    // ParamSet::setSQL carries values over to parameters whose names survive the new text.
    d->params.setSQL(sql);
    // Cleared so the next execQuery prepares again rather than trusting an old preparation.
    d->preparedFor.clear();
}

QString Statement::sql() const {
    return d->params.original;
}
Param& Statement::paramByName(const QString& name, Place where) {
    const detail::CallPlace place(where);
    return d->params.byName(name);
}

void Statement::execQuery(Place where) {
    const detail::CallPlace place(where);
    // The order matters: earlier rows are dropped first, then the Stmt is rebuilt only if missing
    // or bound to another database. It is prepared only if the SQL changed, then executed with
    // values in marker order, and finally every row is read.
    close();
    if (!d->db) throw Error::programming(QStringLiteral("Database not assigned"));
    // Blank SQL is refused before anything reaches the server.
    if (d->params.parsedSql.trimmed().isEmpty()) throw Error(QStringLiteral("Çalıştırılacak SQL metni boş."));
    Transaction* tr = d->transaction();
    if (!d->stmt || d->stmt->database() != d->db) d->stmt = std::make_unique<detail::Stmt>(d->db.data());
    if (!d->stmt->isPrepared() || d->preparedFor != d->params.parsedSql) {
        d->stmt->prepare(tr, d->params.parsedSql);
        d->preparedFor = d->params.parsedSql;
    }
    d->stmt->execute(tr, d->params.values());
    d->columns = d->stmt->columns();
    // Fetches until fetch reports no more rows, which also closes the server cursor. After this
    // the statement holds no open cursor.
    detail::fetchAll(*d->stmt, d->rows);
    d->affected = 0;
    // The count is not asked for here; rowsAffected asks the server the first time it is wanted.
    d->affectedPending = true;
    d->executed = true;
}

// Keeps columns and the prepared statement, so fieldCount still answers after close; only rows and
// counters are reset.
void Statement::close() {
    if (d->stmt) d->stmt->closeCursor();
    d->rows.clear();
    d->cur = 0;
    d->executed = false;
    d->affected = 0;
    d->affectedPending = false;
}

bool Statement::eof() const {
    return size_t(d->cur) >= d->rows.size();
}
void Statement::next() {
    // Stops at eof, so repeated calls never move cur past rows.size().
    if (!eof()) ++d->cur;
}
int Statement::fieldCount() const {
    return int(d->columns.size());
}

QVariant Statement::field(int i) const {
    // The index is checked against the columns even when no row is current; at eof a valid index
    // gives a null QVariant.
    if (i < 0 || size_t(i) >= d->columns.size())
        throw Error::programming(QStringLiteral("Field index %1 out of range").arg(i));
    if (eof()) return QVariant();
    return d->rows[size_t(d->cur)][i];
}

QVariant Statement::fieldByName(const QString& name, Place where) const {
    const detail::CallPlace place(where);
    for (size_t i = 0; i < d->columns.size(); ++i)
        if (d->columns[i].name.compare(name, Qt::CaseInsensitive) == 0) return field(int(i));
    throw Error::programming(QStringLiteral("Field '%1' not found").arg(name));
}

int Statement::rowsAffected() const {
    // The server is asked at most once per execution; later calls return the stored count.
    if (d->affectedPending) {
        d->affectedPending = false;
        // If the Stmt no longer matches the current SQL, the count stays 0.
        if (d->stmt && d->stmt->isPrepared() && d->preparedFor == d->params.parsedSql)
            d->affected = d->stmt->rowsAffected();
    }
    return d->affected;
}

// Prepares the SQL in the given transaction without executing it. Known statement type codes map
// to a StatementKind, any other code becomes Other, and each column's name, relation and original
// name are copied.
StatementDescription describeStatement(Database& db, Transaction& tr, const QString& sql, Place where) {
    const detail::CallPlace place(where);
    detail::ParamSet params;
    params.setSQL(sql);
    if (params.parsedSql.trimmed().isEmpty()) throw Error(QStringLiteral("Çalıştırılacak SQL metni boş."));
    detail::Stmt stmt(&db);
    stmt.prepare(&tr, params.parsedSql);
    StatementDescription out;
    switch (stmt.statementType()) {
    case isc_info_sql_stmt_select: out.kind = StatementKind::Select; break;
    case isc_info_sql_stmt_select_for_upd: out.kind = StatementKind::SelectForUpdate; break;
    case isc_info_sql_stmt_insert: out.kind = StatementKind::Insert; break;
    case isc_info_sql_stmt_update: out.kind = StatementKind::Update; break;
    case isc_info_sql_stmt_delete: out.kind = StatementKind::Delete; break;
    case isc_info_sql_stmt_exec_procedure: out.kind = StatementKind::ExecProcedure; break;
    case isc_info_sql_stmt_ddl: out.kind = StatementKind::Ddl; break;
    default: out.kind = StatementKind::Other; break;
    }
    for (const detail::Column& c : stmt.columns()) out.columns.push_back({c.name, c.relation, c.origName});
    return out;
}

} // namespace ib
