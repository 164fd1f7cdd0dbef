/*
 * take() walks the connection's datasets and records, for each open one not marked by
 * leaveToScreen, its record number, a key field with its value and, for an edit or insert under
 * way, the values typed. restore() first reopens those that are closed, then puts each cursor back
 * and begins the pending edit again. Kept holds a QPointer, so a dataset destroyed between the two
 * calls becomes null and is skipped. The marker is a dynamic property set on the query.
 */
#include "platform/data/kept_datasets.h"

#include "common/db_error.h"
#include "platform/ib/ib.h"

#include <QWidget>

namespace data {

namespace {
const char* const kLeftToScreen = "kvReopensItself";

QString windowTitleOf(const ib::Query& q) {
    // The title of the nearest widget ancestor's window; a query with no widget among its parents
    // falls back to its objectName.
    for (QObject* o = q.parent(); o; o = o->parent())
        if (auto* w = qobject_cast<QWidget*>(o)) return w->window()->windowTitle();
    return q.objectName();
}
} // namespace

void leaveToScreen(ib::Query& q) {
    q.setProperty(kLeftToScreen, true);
}

KeptDatasets KeptDatasets::take(ib::Database& db) {
    KeptDatasets kept;
    for (ib::Query* q : db.datasets()) {
        // Closed datasets are not kept, so restore() never opens one that was closed.
        if (!q->active() || q->property(kLeftToScreen).toBool()) continue;
        Kept k;
        k.q = q;
        k.recNo = q->recNo();
        k.keyField = q->generatorField();
        // The key field is the generator field when the dataset has it, otherwise the first field,
        // otherwise empty.
        if (k.keyField.isEmpty() || !q->findField(k.keyField))
            k.keyField = q->fieldCount() > 0 ? q->field(0).name() : QString();
        if (!k.keyField.isEmpty() && !q->isEmpty()) {
            // The key as read (an edit may have changed it); a new record has none yet.
            const ib::Field& f = q->fieldByName(k.keyField);
            // An insert keeps no key, since its row is not stored yet; an edit keeps oldValue so
            // the stored row is still found after the key field was edited.
            k.key = q->state() == ib::DataSetState::Insert ? QVariant()
                    : q->state() == ib::DataSetState::Edit ? f.oldValue()
                                                           : f.value();
        }
        if (q->state() == ib::DataSetState::Edit || q->state() == ib::DataSetState::Insert) {
            const bool inserting = q->state() == ib::DataSetState::Insert;
            k.edit = inserting ? Kept::Edit::Insert : Kept::Edit::Edit;
            for (int i = 0; i < q->fieldCount(); ++i) {
                const ib::Field& f = q->field(i);
                if (f.readOnly) continue;
                // For an insert every non-null field counts as typed; for an edit only the fields
                // that differ from their fetched value.
                if (inserting ? f.isNull() : f.value() == f.oldValue()) continue;
                // The generator field is not copied into the appended record.
                if (inserting && f.name().compare(q->generatorField(), Qt::CaseInsensitive) == 0) continue;
                k.typed.emplace_back(f.name(), f.value());
            }
        }
        kept.m_kept.push_back(std::move(k));
    }
    return kept;
}

KeptDatasets::Outcome KeptDatasets::restore() {
    Outcome out;
    // Open them all first: a master's handlers may open its details on the
    // way, the details keep their own row below.
    for (Kept& k : m_kept) {
        // A dataset already opened again (by a master's handler) is neither reopened nor counted.
        if (!k.q || k.q->active()) continue;
        try {
            k.q->open();
            ++out.reopened;
        } catch (const ib::Error& e) {
            ui::logDbError(e);
        }
    }
    for (Kept& k : m_kept) {
        ib::Query* q = k.q;
        if (!q) continue;
        const bool lostIfNot = k.edit != Kept::Edit::None && !k.typed.empty();
        if (!q->active()) {
            if (lostIfNot) out.lostEdits << windowTitleOf(*q);
            continue;
        }
        try {
            bool found = false;
            if (!k.keyField.isEmpty() && k.key.isValid() && !k.key.isNull() && q->findField(k.keyField)) {
                const ib::Field& f = q->fieldByName(k.keyField);
                // The current row is checked first, so locate() only runs when the cursor is
                // elsewhere.
                found = !q->isEmpty() && f.value() == k.key;
                if (!found) found = q->locate(k.keyField, {k.key});
            }
            // The old number, capped at the row count: recNo 12 with 10 rows now puts the cursor
            // on row 10.
            if (!found && k.recNo > 0 && !q->isEmpty()) q->setRecNo(std::min(k.recNo, q->recordCount()));
            if (k.edit == Kept::Edit::None || k.typed.empty()) continue;
            if (k.edit == Kept::Edit::Edit) {
                // The row the edit was made on, as it is stored now.
                if (!found) {
                    out.lostEdits << windowTitleOf(*q);
                    continue;
                }
                q->edit();
            } else {
                q->append();
            }
            for (const auto& [name, value] : k.typed)
                if (ib::Field* f = q->findField(name)) f->setValue(value);
        } catch (const ib::Error& e) {
            ui::logDbError(e);
            // The edit is listed as lost only when the error left the dataset in Browse, meaning
            // the edit or append never started.
            if (lostIfNot && q->state() == ib::DataSetState::Browse) out.lostEdits << windowTitleOf(*q);
        }
    }
    m_kept.clear();
    // Several datasets of one window would otherwise list its title more than once; clearing
    // m_kept above makes restore() good for one run only.
    out.lostEdits.removeDuplicates();
    return out;
}

} // namespace data
