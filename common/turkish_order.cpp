/*
 * Sorts names stably with one case-insensitive Turkish QCollator built on first use, so names that
 * compare equal keep their given order.
 */
#include "common/turkish_order.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

void sortTr(QStringList& names) {
    static const QCollator collator = [] {
        QCollator c{QLocale(QLocale::Turkish, QLocale::Turkey)};
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    std::stable_sort(names.begin(), names.end(),
                     [](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
}
