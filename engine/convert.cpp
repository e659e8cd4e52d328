/*
 * Converts a column's Value into the C type an application asks for, following ODBC's conversion
 * rules and SQLSTATEs. deliver_value is the entry point. It handles NULL and resolves
 * SQL_C_DEFAULT from the column's SQL type. It hands structure types and SQL_C_BIT to
 * deliver_struct and routes the rest to put_pieces for character and binary data or to put_integer
 * and put_real for numbers. A GetDataProgress carries the offset across repeated calls on one
 * column, so long data can be read in pieces and a fully read column returns SQL_NO_DATA. Text is
 * held as Windows-1252 bytes; widen_1252 and narrow_1252 convert it to and from UTF-16.
 */
#include "convert.hpp"

#include "c_structs.hpp"
#include "field_values.hpp"
#include "store/text/utf8.h"
#include "store/text/windows_1252.h"

#include <sqlucode.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace brevicor::engine {

// Integers are shown in decimal and reals with 15 significant digits, so 1.0/3 gives
// "0.333333333333333". Text is returned unchanged, blobs as hex, and Null as an empty string.
std::string character_form(const Value& value) {
    switch (value.kind) {
    case Value::Kind::Integer:
        return std::to_string(value.integer);
    case Value::Kind::Real: {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.15g", value.real);
        return buf;
    }
    case Value::Kind::Text:
        return value.bytes;
    case Value::Kind::Blob:
        return hex_text(value.bytes);
    case Value::Kind::Null:
        break;
    }
    return {};
}

namespace {

enum class Numeric { Ok, NotNumber, OutOfRange };

// Text is tried first as a whole decimal integer, then as a floating number truncated toward zero:
// "12" gives 12, "12.9" gives 12, "1e3" gives 1000, and "12x" is NotNumber.
Numeric as_integer(const Value& v, std::int64_t& out) {
    if (v.kind == Value::Kind::Integer) {
        out = v.integer;
        return Numeric::Ok;
    }
    double d = 0;
    if (v.kind == Value::Kind::Real) {
        d = v.real;
    } else {
        const std::string s = v.bytes;
        char* end = nullptr;
        errno = 0;
        const long long ll = std::strtoll(s.c_str(), &end, 10);
        // Accepted only when the whole string was consumed and there was no overflow; a text too
        // large for long long falls through to strtod and the range check.
        if (end != s.c_str() && *end == '\0' && errno == 0) {
            out = ll;
            return Numeric::Ok;
        }
        d = std::strtod(s.c_str(), &end);
        if (s.empty() || *end != '\0') {
            return Numeric::NotNumber;
        }
    }
    // The negated test also catches NaN, which fails both bounds, as OutOfRange; the bounds lie
    // just inside the int64 range.
    if (!(d >= -9.2e18 && d <= 9.2e18)) {
        return Numeric::OutOfRange;
    }
    out = static_cast<std::int64_t>(d);
    return Numeric::Ok;
}

// Text or blob bytes must parse entirely as a number, and empty bytes are NotNumber.
Numeric as_real(const Value& v, double& out) {
    if (v.kind == Value::Kind::Integer) {
        out = static_cast<double>(v.integer);
        return Numeric::Ok;
    }
    if (v.kind == Value::Kind::Real) {
        out = v.real;
        return Numeric::Ok;
    }
    char* end = nullptr;
    out = std::strtod(v.bytes.c_str(), &end);
    return v.bytes.empty() || *end != '\0' ? Numeric::NotNumber : Numeric::Ok;
}

// The value is first brought to int64 and then checked against T's range, so 300 into unsigned
// char, or -1 into any unsigned type, gives 22003. The indicator is set to sizeof(T) even when
// target is null.
template <typename T>
SQLRETURN put_integer(const Value& v, SQLPOINTER target, SQLLEN* indicator, Diagnostics& diag) {
    std::int64_t i = 0;
    switch (as_integer(v, i)) {
    case Numeric::NotNumber:
        return diag.error("22018", "Invalid character value for the requested type.");
    case Numeric::OutOfRange:
        return diag.error("22003", "Numeric value out of range.");
    case Numeric::Ok:
        break;
    }
    if constexpr (std::is_signed_v<T>) {
        if (i < std::numeric_limits<T>::min() || i > std::numeric_limits<T>::max()) {
            return diag.error("22003", "Numeric value out of range.");
        }
    } else {
        if (i < 0 || static_cast<std::uint64_t>(i) > std::numeric_limits<T>::max()) {
            return diag.error("22003", "Numeric value out of range.");
        }
    }
    if (target != nullptr) {
        const T t = static_cast<T>(i);
        std::memcpy(target, &t, sizeof t);
    }
    if (indicator != nullptr) {
        *indicator = sizeof(T);
    }
    return SQL_SUCCESS;
}

// Any value that parses as a number is accepted, and anything else gives 22018.
template <typename T>
SQLRETURN put_real(const Value& v, SQLPOINTER target, SQLLEN* indicator, Diagnostics& diag) {
    double d = 0;
    if (as_real(v, d) != Numeric::Ok) {
        return diag.error("22018", "Invalid character value for the requested type.");
    }
    if (target != nullptr) {
        const T t = static_cast<T>(d);
        std::memcpy(target, &t, sizeof t);
    }
    if (indicator != nullptr) {
        *indicator = sizeof(T);
    }
    return SQL_SUCCESS;
}

// Gives the C type that SQL_C_DEFAULT stands for with each SQL type. Any type not listed is read
// as characters.
SQLSMALLINT default_c_type(const ColumnInfo& column) {
    switch (column.sql_type) {
    case SQL_INTEGER:
        return SQL_C_SLONG;
    case SQL_BIGINT:
        return SQL_C_SBIGINT;
    case SQL_SMALLINT:
        return SQL_C_SSHORT;
    case SQL_DOUBLE:
        return SQL_C_DOUBLE;
    case SQL_TINYINT:
        return SQL_C_UTINYINT;
    case SQL_REAL:
        return SQL_C_FLOAT;
    case SQL_BIT:
        return SQL_C_BIT;
    case SQL_TYPE_TIMESTAMP:
        return SQL_C_TYPE_TIMESTAMP;
    case SQL_GUID:
        return SQL_C_GUID;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
        return SQL_C_BINARY;
    default:
        return SQL_C_CHAR; // text, and exact numbers as their digits
    }
}

// Fields whose values are not numbers: ODBC has no conversion from them to a number.
bool not_a_number(const ColumnInfo& column) {
    // Only columns tied to a library field can be refused; a column without a field is treated as
    // convertible.
    if (!column.field) {
        return false;
    }
    switch (column.field->type) {
    case AccessType::DateTime:
    case AccessType::Guid:
    case AccessType::Binary:
    case AccessType::LongBinary:
        return true;
    default:
        return false;
    }
}

// What SQL_C_CHAR gives for a value of the column: the field's own form when it has one.
std::string column_text(const Value& value, const ColumnInfo& column) {
    if (column.field) {
        // field_text may decline by returning an empty optional, and the generic character form is
        // used instead.
        if (auto text = field_text(value, *column.field)) {
            return *text;
        }
    }
    return character_form(value);
}

// Variable-length delivery shared by SQL_C_CHAR, SQL_C_WCHAR and SQL_C_BINARY.
// `unit` is the size of one character in the buffer, `terminator` whether a NUL is appended.
SQLRETURN put_pieces(const std::u16string* wide, const std::string* narrow, std::size_t unit,
                     bool terminator, SQLPOINTER target, SQLLEN buffer_length, SQLLEN* indicator,
                     GetDataProgress* progress, Diagnostics& diag) {
    // Exactly one of `wide` and `narrow` is non-null. The indicator reports the bytes left from
    // the current offset, not the total, so a later piece reports only what remains.
    if (buffer_length < 0) {
        return diag.error("HY090", "Invalid string or buffer length.");
    }
    const std::size_t total = wide != nullptr ? wide->size() : narrow->size();
    const std::size_t offset = progress != nullptr ? progress->offset : 0;
    const std::size_t remaining = total - offset;
    if (indicator != nullptr) {
        *indicator = static_cast<SQLLEN>(remaining * unit);
    }
    // room counts whole characters and keeps one for the terminator: buffer_length 10 with unit 2
    // and a terminator gives room 4.
    std::size_t room = static_cast<std::size_t>(buffer_length) / unit;
    if (terminator && room > 0) {
        --room;
    }
    std::size_t n = 0;
    if (target != nullptr) {
        n = std::min(remaining, room);
        if (wide != nullptr) {
            std::memcpy(target, wide->data() + offset, n * unit);
            // The terminator goes right after the n characters copied; a buffer smaller than one
            // unit gets none.
            if (terminator && buffer_length >= static_cast<SQLLEN>(unit)) {
                static_cast<char16_t*>(target)[n] = 0;
            }
        } else {
            std::memcpy(target, narrow->data() + offset, n);
            if (terminator && buffer_length > 0) {
                static_cast<char*>(target)[n] = '\0';
            }
        }
    }
    // On truncation the offset advances by what was copied, so the next call continues from there.
    // Without a progress record, the rest cannot be read.
    if (n < remaining) {
        if (progress != nullptr) {
            progress->offset += n;
        }
        diag.add("01004", "String data, right truncated.");
        return SQL_SUCCESS_WITH_INFO;
    }
    // Marking the column finished makes any further call return SQL_NO_DATA.
    if (progress != nullptr) {
        progress->offset = total;
        progress->finished = true;
    }
    return SQL_SUCCESS;
}

} // namespace

std::u16string widen_1252(std::string_view bytes) {
    return text::Utf16FromWindows1252(bytes);
}

std::string code_point_name(char32_t c) {
    return text::CodePointName(c);
}

// Every code point must have a Windows-1252 byte. At the first one that does not, `refused` is set
// and nullopt is returned with no partial string. DecodeUtf16 advances `at`.
std::optional<std::string> narrow_1252(std::u16string_view wide, char32_t& refused) {
    std::string out;
    out.reserve(wide.size());
    std::size_t at = 0;
    while (at < wide.size()) {
        // A surrogate pair is refused as the character it makes, a lone surrogate as itself.
        const char32_t c = text::DecodeUtf16(wide, at);
        const auto byte = text::UnicodeToWindows1252(c);
        if (!byte) {
            refused = c;
            return std::nullopt;
        }
        out += static_cast<char>(*byte);
    }
    return out;
}

SQLRETURN deliver_value(const Value& value, const ColumnInfo& column, SQLSMALLINT c_type,
                        SQLPOINTER target, SQLLEN buffer_length, SQLLEN* indicator,
                        GetDataProgress* progress, Diagnostics& diag) {
    // A column already fully read answers SQL_NO_DATA before any other check.
    if (progress != nullptr && progress->finished) {
        return SQL_NO_DATA;
    }
    if (value.kind == Value::Kind::Null) {
        // A NULL cannot be reported without an indicator, so the call fails with 22002.
        if (indicator == nullptr) {
            return diag.error("22002", "Indicator variable required but not supplied.");
        }
        *indicator = SQL_NULL_DATA;
        if (progress != nullptr) {
            progress->finished = true;
        }
        return SQL_SUCCESS;
    }
    if (c_type == SQL_C_DEFAULT) {
        c_type = default_c_type(column);
    }
    SQLRETURN rc = SQL_SUCCESS;
    // Structures are delivered in one piece. Progress is marked finished only on success, so after
    // a failure a further call does not get SQL_NO_DATA.
    if (struct_c_type(c_type)) {
        rc = deliver_struct(value, column, c_type, target, indicator, diag);
        if (progress != nullptr && SQL_SUCCEEDED(rc)) {
            progress->finished = true;
        }
        return rc;
    }
    // Every C type other than the three variable-length ones counts as numeric here, so an
    // unsupported C type on a date, GUID or binary field gets this 07006 first.
    const bool numeric_c_type =
        c_type != SQL_C_CHAR && c_type != SQL_C_WCHAR && c_type != SQL_C_BINARY;
    if (numeric_c_type && not_a_number(column)) {
        return diag.error("07006", "Restricted data type attribute violation: a " +
                                       column.type_name + " value cannot be read as a number.");
    }
    switch (c_type) {
    case SQL_C_CHAR: {
        const std::string text = column_text(value, column);
        return put_pieces(nullptr, &text, 1, true, target, buffer_length, indicator, progress,
                          diag);
    }
    case SQL_C_WCHAR: {
        std::u16string wide;
        // The column's Windows-1252 text is widened to UTF-16. With a unit of 2 bytes, buffer
        // lengths and the indicator stay in bytes.
        wide = widen_1252(column_text(value, column));
        return put_pieces(&wide, nullptr, sizeof(char16_t), true, target, buffer_length, indicator,
                          progress, diag);
    }
    case SQL_C_BINARY: {
        // Text and blob values give their raw bytes and numbers their character form; no
        // terminator is added.
        const std::string bytes = value.kind == Value::Kind::Text || value.kind == Value::Kind::Blob
                                      ? value.bytes
                                      : character_form(value);
        return put_pieces(nullptr, &bytes, 1, false, target, buffer_length, indicator, progress,
                          diag);
    }
    case SQL_C_SLONG:
    case SQL_C_LONG:
        rc = put_integer<SQLINTEGER>(value, target, indicator, diag);
        break;
    case SQL_C_ULONG:
        rc = put_integer<SQLUINTEGER>(value, target, indicator, diag);
        break;
    case SQL_C_SSHORT:
    case SQL_C_SHORT:
        rc = put_integer<SQLSMALLINT>(value, target, indicator, diag);
        break;
    case SQL_C_USHORT:
        rc = put_integer<SQLUSMALLINT>(value, target, indicator, diag);
        break;
    case SQL_C_STINYINT:
    case SQL_C_TINYINT:
        rc = put_integer<signed char>(value, target, indicator, diag);
        break;
    case SQL_C_UTINYINT:
        rc = put_integer<unsigned char>(value, target, indicator, diag);
        break;
    case SQL_C_SBIGINT:
        rc = put_integer<std::int64_t>(value, target, indicator, diag);
        break;
    case SQL_C_UBIGINT:
        rc = put_integer<std::uint64_t>(value, target, indicator, diag);
        break;
    case SQL_C_DOUBLE:
        rc = put_real<double>(value, target, indicator, diag);
        break;
    case SQL_C_FLOAT:
        rc = put_real<float>(value, target, indicator, diag);
        break;
    default:
        // An unsupported C type gives 07006 with its numeric code in the message.
        return diag.error("07006", "Restricted data type attribute violation: C type " +
                                       std::to_string(c_type) + " is not supported.");
    }
    // Numbers are delivered whole, so a second SQLGetData on the column gets SQL_NO_DATA.
    if (progress != nullptr && SQL_SUCCEEDED(rc)) {
        progress->finished = true;
    }
    return rc;
}

} // namespace brevicor::engine
