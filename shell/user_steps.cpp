/*
 * The users screen's steps on a given connection, transaction and query. openList fills missing
 * keys before opening the list. saveRow checks the typed row, then writes it in stored form and
 * posts it inside ib::inAction. mayDelete guards "ADMIN", and deleteRow drops any pending edit
 * before deleting.
 */
#include "shell/user_steps.h"

#include "common/password_hash.h"
#include "common/upper_tr.h"
#include "platform/ib/action.h"
#include "platform/ib/ib.h"
#include "platform/ib/rows.h"
#include "shell/user_queries.h"

namespace shell::users {

namespace {
const QString kAdmin = QStringLiteral("ADMIN");
} // namespace

void openList(ib::Database& db, ib::Transaction& tr, ib::Query& q) {
    q.close();
    ib::Action keys(db, tr);
    // The Action commits only when the update changed rows.
    if (giveMissingKeys(db, tr) > 0) keys.commit(); // nothing to commit otherwise
    openAll(q);
}


std::optional<Refusal> saveRow(ib::Database& db, ib::Transaction& tr, ib::Query& q, const QString& typedPassword,
                               const QStringList& rightColumns) {
    ib::Field& name = q.fieldByName(QStringLiteral("KULAD"));
    // Trimmed before the check, so a name of only spaces becomes empty and is refused.
    const QString typed = UpperCaseTr(name.asString().trimmed());
    if (typed.isEmpty()) return Refusal{QStringLiteral("Kullanıcı adı boş olamaz..")};
    // The stored name before this edit; the check applies only in Edit, since an inserted row has
    // nothing stored.
    const QString before = name.oldValue().toString();
    if (q.state() == ib::DataSetState::Edit && before == kAdmin && typed != kAdmin)
        return Refusal{QStringLiteral("Bu kullanıcının adı değiştirilemez..")};
    // The true flag sends the focus to the password field; on an edited row an empty password
    // keeps the stored hash.
    if (typedPassword.isEmpty() && q.state() == ib::DataSetState::Insert)
        return Refusal{QStringLiteral("Yeni kullanıcı için şifre giriniz.."), true};

    ib::inAction(db, tr, [&] {
        // Written only when different, so an unchanged name is not touched.
        if (typed != name.asString()) name.setAsString(typed);
        if (!typedPassword.isEmpty())
            q.fieldByName(QStringLiteral("KULSIFRE")).setAsString(hashPassword(typedPassword));
        // The right columns take capitals; whatever else a cell holds refuses the right.
        for (const QString& column : rightColumns) {
            ib::Field& f = q.fieldByName(column);
            const QString v = UpperCaseTr(f.asString());
            // Null cells stay null; others are written only when capitals change them, e.g. "e"
            // becomes "E".
            if (!f.isNull() && v != f.asString()) f.setAsString(v);
        }
        if (ib::editing(q)) q.post();
    });
    return std::nullopt;
}

bool mayDelete(ib::Query& q) {
    // An inserted row is not stored yet, so it can not be deleted.
    if (!q.active() || q.isEmpty() || q.state() == ib::DataSetState::Insert) return false;
    ib::Field& name = q.fieldByName(QStringLiteral("KULAD"));
    // Refused both for a stored "ADMIN" and for a row whose name was typed over with "ADMIN".
    return name.oldValue().toString() != kAdmin && name.asString() != kAdmin;
}

void deleteRow(ib::Database& db, ib::Transaction& tr, ib::Query& q) {
    ib::inAction(db, tr, [&] {
        // The cancel drops an unposted edit before the delete.
        q.cancel(); // a pending edit goes; nothing when browsing
        q.deleteRecord();
    });
}

} // namespace shell::users
