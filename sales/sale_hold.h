// One till per sale: an open sale is worked on at one till only. The till
// takes its sale (SATIS_TUT, committed on its own in the database) and this
// program remembers, per connection, which sale it took last; a new
// attachment holds nothing.
#pragma once

#include <QString>

class QDate;

namespace ib {
class Database;
class Query;
class Transaction;
} // namespace ib

namespace sales {
// Takes the open sale for this connection's till (SATIS_TUT): true when no
// other live till holds it. Taking one lets go of the others this till held.
bool takeSale(ib::Database* db, ib::Transaction* tr, qint64 satId);
bool takeSale(ib::Query& header);
// This connection took that sale last (takeSale) and has let go of it since
// neither by taking another nor by releaseSales: the hold is still its own.
bool holdsSale(const ib::Database* db, qint64 satId);
// Lets go of every sale this connection's till holds (the till closes).
void releaseSales(ib::Database* db, ib::Transaction* tr);
// A sale whose fiscal receipt went to a device (its mark in SFISISARET names
// the device) belongs to the till of that device: only that till can learn
// from the device what became of the receipt, and it settles the sale at its
// start. Another till does not hold such a sale. The serial of the mark's
// device when it is not thisDevice (this till's device; empty: none), empty
// when the sale has no mark or the mark is this device's (or names none).
QString markedOnOtherDevice(ib::Database* db, ib::Transaction* tr, qint64 satId, const QString& thisDevice);
// What a till says of such a sale, having let go of it.
QString otherDeviceText(const QString& device);
// An empty open sale of the user on that day (of that account when firma is
// not empty) that this till could take, taken; 0 when there is none.
qint64 takeReusableSale(ib::Database* db, ib::Transaction* tr, const QString& user, const QDate& day,
                        const QString& firma);
} // namespace sales
