// Turning ":NAME" parameters into the positional "?" markers Firebird wants.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace ib {

struct ParsedSql {
    QString sql;              // the text with every parameter replaced by '?'
    QStringList names;        // distinct names in order of first use, as written
    std::vector<int> markers; // for each '?' in order: index into names
};

// Names are matched without regard to case (the first spelling is kept).
// A ':' inside '...' literals, "..." identifiers, -- and /* */ comments is
// plain text; so is "::". Definitions of stored code (CREATE/ALTER
// PROCEDURE, TRIGGER, ...) have no parameters: their :NAME are variables.
// EXECUTE BLOCK takes parameters only in its header, before AS.
ParsedSql parseSqlParams(const QString& sql);

} // namespace ib
