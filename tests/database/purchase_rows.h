// A purchase invoice's header and line as the purchases' close books them to
// the ledger (backoffice::purchases::addStockRow), for the tests of the sums
// the ledger's triggers keep. Product uid is "ÜRÜN uid", code 86900000000uid.
#pragma once

#include "backoffice/purchase_queries.h"

#include <QDate>
#include <QString>

inline backoffice::purchases::InvoiceHeader invoice(qint64 alid, const QDate& day = QDate::currentDate()) {
    backoffice::purchases::InvoiceHeader h;
    h.alid = alid;
    h.number = QString::number(alid);
    h.date = h.stockDate = day;
    h.supplier = QStringLiteral("TEDARİKÇİ");
    return h;
}

inline backoffice::purchases::InvoiceLine purchaseLine(int uid, int quantity) {
    backoffice::purchases::InvoiceLine l;
    l.uid = QString::number(uid);
    l.name = QStringLiteral("ÜRÜN %1").arg(uid);
    l.barcode = QStringLiteral("86900000000%1").arg(uid);
    l.quantity = quantity;
    return l;
}
