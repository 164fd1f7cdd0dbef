// The room a name of the shop's account fields takes on screen: a supplier's
// or customer's name (CARI.CFIRMAADI and its copies, 30 characters) as such
// names run, 24 capitals of the Turkish alphabet's average width and 6
// spaces. An edit or a column that shows such names whole is at least this
// wide, plus its own frame and margins.
#pragma once

#include <QFontMetrics>
#include <QString>

namespace backoffice {

inline int accountNameWidth(const QFontMetrics& fm) {
    const int alphabet = fm.horizontalAdvance(QStringLiteral("ABCÇDEFGĞHIİJKLMNOÖPRSŞTUÜVYZ"));
    return alphabet * 24 / 29 + 6 * fm.horizontalAdvance(QLatin1Char(' '));
}

} // namespace backoffice
