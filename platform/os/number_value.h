// The one definition of "this value is a number" for the whole program:
// every integer width Qt knows and both floating-point types. Text is never
// a number here, whatever it holds, and neither are Booleans.
// Header only, so the libraries that link nothing but Qt use it too.
#pragma once

#include <QVariant>

namespace os {

inline bool isNumberValue(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Float:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

} // namespace os
