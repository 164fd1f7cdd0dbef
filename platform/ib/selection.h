// A select with its parameters, for a dataset to open: a query file's
// answer to "which rows does this list show" (opened with ib::open,
// rows.h). Light on purpose, so a query file's header names it without the
// whole layer.
#pragma once

#include <QString>
#include <QVariantMap>

namespace ib {

struct Selection {
    QString sql;
    QVariantMap params;
    bool operator==(const Selection& o) const { return sql == o.sql && params == o.params; }
};

} // namespace ib
