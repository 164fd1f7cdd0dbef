// Which field types and values the data controls treat as numbers (right
// alignment, Turkish number text, numeric sort).
#pragma once

#include "platform/ib/ib.h"

#include <QVariant>

namespace data {

inline bool isNumericType(ib::DataType t) {
    switch (t) {
    case ib::DataType::SmallInt:
    case ib::DataType::Integer:
    case ib::DataType::BigInt:
    case ib::DataType::Float:
    case ib::DataType::Double:
    case ib::DataType::Numeric:
        return true;
    default:
        return false;
    }
}

inline bool isNumericVariant(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

} // namespace data
