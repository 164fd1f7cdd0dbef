// Statements with their parameters given as a map, name to value (names as
// paramByName finds them; a name the text lacks throws ib::Error). Every
// value is bound as Param::setValue binds it, so a text too long for its
// parameter or a number it cannot hold is refused in the user's words.
//
//   ib::exec(db, tr, "update URUNLER set UAD = :AD where UID = :UID", {{"AD", name}, {"UID", uid}});
//   const QVariant n = ib::scalar(db, tr, "select CNOT from CARI where CID = :CID", {{"CID", cid}});
#pragma once

#include "platform/ib/ib.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace ib {

void bindAll(Query& q, const QVariantMap& params, Place where = Place::here());
void bindAll(Statement& s, const QVariantMap& params, Place where = Place::here());
// Runs a statement without a result set in tr; returns the rows it changed.
int exec(Database& db, Transaction& tr, const QString& sql, const QVariantMap& params = {},
         Place where = Place::here());
// The first column of the first row of a select; an invalid QVariant when
// the select finds no row (as for a NULL value).
QVariant scalar(Database& db, Transaction& tr, const QString& sql, const QVariantMap& params = {},
                Place where = Place::here());

} // namespace ib
