// What the datasets of a connection show, kept over a new attachment: a
// connection made anew after its server came back closes every dataset of
// the old attachment, and the screens over them would stand empty. Taken
// just before the new attachment, restored right after it:
//
//   data::KeptDatasets kept = data::KeptDatasets::take(*dm1->ib1);
//   dm1->ib1->reconnect();
//   const data::KeptDatasets::Outcome o = kept.restore();
//
// Each dataset that was open is opened again with its statement and
// parameter values, its cursor on the row it stood on (found by the key, the
// generator's field or else the first column; the same row number when the
// row is gone), and an edit under way is begun again with what had been
// typed (only the fields changed, on the row as it is stored now; a new
// record appended anew with its values), so the user can save it again. A
// dataset whose screen opens it again itself is left out (leaveToScreen).
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace ib {
class Database;
class Error;
class Query;
} // namespace ib

namespace data {

// The screen opens this dataset again after a new attachment itself.
void leaveToScreen(ib::Query& q);

class KeptDatasets {
public:
    static KeptDatasets take(ib::Database& db);

    struct Outcome {
        int reopened = 0;
        // Edits that could not be begun again (their row is gone, or the
        // dataset did not open): the titles of the windows they were made in.
        QStringList lostEdits;
    };
    // A dataset that does not open again is left closed (its error goes to
    // the program log); the others are restored all the same.
    Outcome restore();

private:
    struct Kept {
        QPointer<ib::Query> q;
        int recNo = 0;
        QString keyField;
        QVariant key;
        enum class Edit { None, Edit, Insert } edit = Edit::None;
        std::vector<std::pair<QString, QVariant>> typed; // the fields the edit set
    };
    std::vector<Kept> m_kept;
};

} // namespace data
