// Names in the Turkish alphabet's order, without regard to case:
// ... GIDA, IŞIK, İÇECEK ... ŞEKERLEME, TEMİZLİK (Ç after C, İ after I,
// Ş after S), not by character codes. For drop-downs of names (groups,
// suppliers).
#pragma once

#include <QStringList>

void sortTr(QStringList& names);
