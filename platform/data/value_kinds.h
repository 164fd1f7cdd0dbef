// Which field types the data controls treat as numbers (right alignment,
// Turkish number text, numeric sort); values are numbers by os::isNumberValue.
#pragma once

#include "platform/ib/ib.h"
#include "platform/os/number_value.h"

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

} // namespace data
