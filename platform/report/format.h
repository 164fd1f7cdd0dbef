// Memo texts: [NAME] references and display formats.
#pragma once

#include <QString>
#include <QVariant>

#include <functional>

namespace report {

// A value as the report shows it: TrFormat::display (common/trformat.h), so
// "%2.2n" gives 1.234,50, "%2.2m" and "#,##0.00₺" give 1.234,50₺, dates
// dd.mm.yyyy, times hh:mm, null "".
QString displayValue(const QString& format, const QVariant& value);

// Expands the [..] references of a memo text. resolve(name, &found) gives a
// reference's value; a reference it does not know, or brackets that hold no
// reference, fail with a Turkish message in *error. "[[" writes "[".
using Resolver = std::function<QVariant(const QString& name, bool* found)>;
bool expandText(const QString& text, const QString& format, const Resolver& resolve, QString* out,
                QString* error);

// True when the text holds the reference (case ignored), e.g. "TotalPages".
bool textReferences(const QString& text, const QString& name);

} // namespace report
