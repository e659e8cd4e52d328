// A field's type as Access SQL names it, with its size or precision: what the engine needs to
// know to store, convert and describe a field's values (access_types.hpp has the rest).
#pragma once

namespace brevicor::engine {

enum class AccessType {
    Counter,
    Byte,
    Short,
    Long,
    Single,
    Double,
    Currency,
    Decimal,
    Bit,
    DateTime,
    Text,
    Memo,
    Binary,
    LongBinary,
    Guid,
};

struct FieldType {
    AccessType type = AccessType::Memo;
    int size = 0;      // TEXT and BINARY: the most bytes a value holds
    int precision = 0; // CURRENCY and DECIMAL: digits in all
    int scale = 0;     // CURRENCY and DECIMAL: digits after the point
};

inline constexpr int kMaxTextSize = 255;
inline constexpr int kMaxBinarySize = 510;
inline constexpr int kMaxDecimalPrecision = 28;

} // namespace brevicor::engine
