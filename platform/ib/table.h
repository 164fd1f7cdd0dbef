// A written table, said once: its name, its key, the generator that gives
// the key of a new row, and the columns a dataset writes. A dataset bound to
// it (bindTable) gets its insert, update and delete statements (and, when
// asked, the refresh) made from it, so no screen writes those texts by hand:
//
//   const ib::Table& expenses() {
//       static const ib::Table t{"GIDER", "GID", "GEN_GIDER_ID", {"GTAR", "GACIKLAMA", "GTUTAR"}};
//       return t;
//   }
//   ib::bindTable(*ib1, expenses());
//
// An update writes only the columns its edit changed, and only while each of
// them still holds the value the edit read (bindUpdate): two screens editing
// one row never write back what the other changed.
//
// The key is written on insert (from the generator, when one is named, as
// the dataset fills it before the post) and finds the row on update and
// delete through its value as fetched (:OLD_<key>). Columns the dataset
// reads but the table does not hold (a join's, a computed one) are simply
// not named here.
#pragma once

#include <QString>
#include <QStringList>

namespace ib {

class Query;

struct Table {
    QString name;        // the table
    QString key;         // its one key column
    QString generator;   // gives a new row's key; empty when the row brings its own
    QStringList columns; // the columns written (the key is written whether named here or not)
    // The columns an update writes, when not all of them (a column set once,
    // on insert); empty: every column but the key.
    QStringList updated;

    // The statements, with :COLUMN for the record's values and :OLD_<key>
    // for the key as fetched. `returning`: columns the insert reads back.
    QString insertSql(const QStringList& returning = {}) const;
    QString updateSql() const;
    QString deleteSql() const;
    // Reads the columns of the posted row again (":<key>", its key now); "*" for all.
    QString refreshSql(const QStringList& columns) const;
};

// What a bound dataset reads back of the rows it writes (the values the
// database completed by default or in a trigger): the insert's RETURNING
// columns, or the columns read again after every post.
struct ReadBack {
    QStringList returning;
    QStringList refreshed;
};

// Makes q write its records to the table: the insert, update and delete
// statements, the key's generator and what is read back. An edited record
// writes the columns its edit changed only, on the row as it was read
// (bindUpdate).
void bindTable(Query& q, const Table& table, const ReadBack& readBack = {});

// Makes q's edits update the table, nothing else (a list whose rows are
// made elsewhere): each post writes the columns of the table the edit
// changed, and only while they still hold in the table the values the edit
// began with; a row changed there by another user in the meantime is
// refused with ib::kRowChangedText and shown as stored
// (Query::setChangedColumnsUpdate).
void bindUpdate(Query& q, const Table& table);

} // namespace ib
