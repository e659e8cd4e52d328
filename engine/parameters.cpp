/*
 * Binds an application's parameter buffers to a compiled SQLite statement, one set of a parameter
 * array at a time, and collects values sent in pieces with SQLPutData. bind_parameters walks the
 * statement's markers from 1 upward and hands each ParameterBinding to bind_one. bind_one resolves
 * the C type, with SQL_C_DEFAULT taken from the SQL type, and finds the set's value and indicator
 * through offsets_of. A value held in st.supplied replaces the buffer. The value is then bound as
 * NULL, text, blob, integer, real or the library's form of a structure. put_data fills
 * st.data_at_execution.values for the parameter SQLParamData has made current, and every failure
 * is recorded in the statement's diagnostics with an SQLSTATE.
 */
#include "parameters.hpp"

#include "c_structs.hpp"
#include "convert.hpp"
#include "library.hpp"

#include <sqlucode.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

namespace brevicor::engine {

namespace {

// The C type ODBC pairs with each SQL type when the application says SQL_C_DEFAULT.
SQLSMALLINT default_c_type(SQLSMALLINT sql_type) {
    switch (sql_type) {
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_WLONGVARCHAR:
        return SQL_C_WCHAR;
    case SQL_INTEGER:
        return SQL_C_SLONG;
    case SQL_SMALLINT:
        return SQL_C_SSHORT;
    case SQL_TINYINT:
        return SQL_C_STINYINT;
    case SQL_BIT:
        return SQL_C_BIT;
    case SQL_DOUBLE:
    case SQL_FLOAT:
        return SQL_C_DOUBLE;
    case SQL_REAL:
        return SQL_C_FLOAT;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
        return SQL_C_BINARY;
    // The ODBC 2 and ODBC 3 codes of dates, times and timestamps map to the same ODBC 3 C type.
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
        return SQL_C_TYPE_TIMESTAMP;
    case SQL_TYPE_DATE:
    case SQL_DATE:
        return SQL_C_TYPE_DATE;
    case SQL_TYPE_TIME:
    case SQL_TIME:
        return SQL_C_TYPE_TIME;
    case SQL_GUID:
        return SQL_C_GUID;
    default:
        return SQL_C_CHAR; // character types, and BIGINT/DECIMAL/NUMERIC as ODBC defines
    }
}

// Used only for SQL_C_BINARY buffers: bytes declared as a narrow or wide character type are bound
// as text, not as a blob.
bool character_sql_type(SQLSMALLINT sql_type) {
    switch (sql_type) {
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_LONGVARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_WLONGVARCHAR:
        return true;
    default:
        return false;
    }
}

// Byte length of a character or binary value: the indicator when it gives one, otherwise up
// to the first NUL of `unit` bytes, never reading past a positive buffer length.
std::size_t value_length(const char* value, const SQLLEN* indicator, SQLLEN buffer_length,
                         std::size_t unit) {
    // By the time bind_one calls this, the indicator is null, SQL_NTS or a non-negative length,
    // because other negatives are refused first; SQL_NTS falls through to the terminator scan.
    if (indicator != nullptr && *indicator >= 0) {
        return static_cast<std::size_t>(*indicator);
    }
    // A buffer length of zero or less leaves the scan unbounded, so put_data's call relies on a
    // terminator being there; with unit 2 and buffer length 6, "A\0B\0C\0" with no terminator
    // stops at 6 bytes.
    const std::size_t limit = buffer_length > 0 ? static_cast<std::size_t>(buffer_length)
                                                : std::numeric_limits<std::size_t>::max();
    static constexpr char zeros[2] = {0, 0};
    std::size_t n = 0;
    // A whole unit must be zero to end the text, so the UTF-16 'A' (bytes 41 00) does not stop the
    // scan, while two zero bytes do.
    while (n + unit <= limit && std::memcmp(value + n, zeros, unit) != 0) {
        n += unit;
    }
    return n;
}

template <typename T> T read_number(const char* value) {
    T t{};
    std::memcpy(&t, value, sizeof t); // the buffer need not be aligned
    return t;
}

// Size of one value of a fixed-size C type; 0 for character and binary data.
std::size_t fixed_size(SQLSMALLINT c_type) {
    // Serves as the column-wise stride in offsets_of and as the exact byte count put_data keeps
    // and bind_one requires of a value sent at execution time.
    switch (c_type) {
    case SQL_C_SLONG:
    case SQL_C_LONG:
    case SQL_C_ULONG:
        return sizeof(SQLINTEGER);
    case SQL_C_SSHORT:
    case SQL_C_SHORT:
    case SQL_C_USHORT:
        return sizeof(SQLSMALLINT);
    case SQL_C_STINYINT:
    case SQL_C_TINYINT:
    case SQL_C_UTINYINT:
        return 1;
    case SQL_C_SBIGINT:
    case SQL_C_UBIGINT:
        return sizeof(std::int64_t);
    case SQL_C_DOUBLE:
        return sizeof(double);
    case SQL_C_FLOAT:
        return sizeof(float);
    default:
        return struct_size(c_type); // dates, numerics, GUIDs, bits; 0 for text and bytes
    }
}

// Where one set of an array of parameter values lies, following SQL_ATTR_PARAM_BIND_TYPE
// (column-wise: each value one element further, or row-wise: one structure further) and
// SQL_ATTR_PARAM_BIND_OFFSET_PTR.
struct SetOffsets {
    // Bytes to add to the binding's value pointer for this set.
    SQLLEN value = 0;
    // Bytes to add to the binding's indicator pointer for this set.
    SQLLEN indicator = 0;
};

SetOffsets offsets_of(const Statement& st, const ParameterBinding& binding, SQLSMALLINT c_type,
                      std::size_t set) {
    // at() needs both attributes present in st.attrs; a missing one throws std::out_of_range.
    const auto attr = [&st](SQLINTEGER a) { return st.attrs.at(a); };
    SQLLEN base = 0;
    // The bind offset is copied rather than read in place, and the same offset is added to both
    // value and indicator addresses of every set.
    if (const auto* p = reinterpret_cast<const char*>(attr(SQL_ATTR_PARAM_BIND_OFFSET_PTR))) {
        std::memcpy(&base, p, sizeof base);
    }
    const auto row_size = static_cast<SQLLEN>(attr(SQL_ATTR_PARAM_BIND_TYPE));
    const auto i = static_cast<SQLLEN>(set);
    // Row-wise, both pointers advance by the structure size: with a 24-byte row, set 2 lies 48
    // bytes past each pointer.
    if (row_size != SQL_PARAM_BIND_BY_COLUMN) {
        return {base + i * row_size, base + i * row_size};
    }
    // Column-wise, a fixed type steps by its size and anything else by the buffer length, while
    // the indicator always steps by one SQLLEN; with a 32-byte SQL_C_CHAR buffer and an 8-byte
    // SQLLEN, set 3 is at value offset 96 and indicator offset 24.
    const std::size_t fixed = fixed_size(c_type);
    const SQLLEN element = fixed != 0 ? static_cast<SQLLEN>(fixed) : binding.buffer_length;
    return {base + i * element, base + i * static_cast<SQLLEN>(sizeof(SQLLEN))};
}

SQLSMALLINT c_type_of(const ParameterBinding& binding) {
    return binding.c_type == SQL_C_DEFAULT ? default_c_type(binding.sql_type) : binding.c_type;
}

// The indicator of one set, copied: applications pack their buffers as they like (pyodbc's
// rows are not aligned), so it is never read in place.
std::optional<SQLLEN> indicator_of(const Statement& st, const ParameterBinding& binding,
                                   std::size_t set) {
    // With no indicator pointer the value counts as present, and character data is then measured
    // up to its terminator.
    if (binding.indicator == nullptr) {
        return std::nullopt;
    }
    const SetOffsets offsets = offsets_of(st, binding, c_type_of(binding), set);
    SQLLEN value = 0;
    std::memcpy(&value, reinterpret_cast<const char*>(binding.indicator) + offsets.indicator,
                sizeof value);
    return value;
}

// Covers SQL_DATA_AT_EXEC and every length produced by the SQL_LEN_DATA_AT_EXEC macro, which all
// lie at or below its offset.
bool at_execution(SQLLEN indicator) {
    return indicator == SQL_DATA_AT_EXEC || indicator <= SQL_LEN_DATA_AT_EXEC_OFFSET;
}

// The checks run in this order: NULL first, then at-execution, then bad lengths, and only then a
// missing value pointer. A NULL indicator therefore binds NULL even when no value buffer was
// given.
SQLRETURN bind_one(const Statement& st, Diagnostics& diag, sqlite3_stmt* stmt, int index,
                   const ParameterBinding& binding, std::size_t set) {
    const std::string which = "parameter " + std::to_string(index);
    const SQLSMALLINT c_type = c_type_of(binding);
    const SetOffsets offsets = offsets_of(st, binding, c_type, set);
    const char* value = binding.value != nullptr
                            ? static_cast<const char*>(binding.value) + offsets.value
                            : nullptr;
    SQLLEN indicator_value = 0;
    const SQLLEN* indicator = nullptr;
    // The indicator is held in a local so that a value sent at execution time can replace it
    // without writing into the application's memory.
    if (const auto copied = indicator_of(st, binding, set)) {
        indicator_value = *copied;
        indicator = &indicator_value;
    }
    // A value sent at execution time: what SQLPutData delivered stands in for the buffer.
    if (const auto sent = st.supplied.find(static_cast<SQLUSMALLINT>(index));
        sent != st.supplied.end()) {
        // A parameter sent as SQL_NULL_DATA binds NULL whatever the application's own indicator
        // says.
        if (!sent->second) {
            indicator_value = SQL_NULL_DATA;
        } else {
            // The string's length becomes the indicator, so the data is never scanned for a
            // terminator; SQLITE_TRANSIENT makes SQLite copy it while binding.
            value = sent->second->data();
            indicator_value = static_cast<SQLLEN>(sent->second->size());
            const std::size_t fixed = fixed_size(c_type);
            // A fixed type read from fewer bytes than its size would run past the end of the sent
            // string.
            if (fixed != 0 && sent->second->size() < fixed) {
                return diag.error("HY090", "Invalid string or buffer length for " + which + ": " +
                                               std::to_string(sent->second->size()) +
                                               " bytes were sent for a value of " +
                                               std::to_string(fixed) + ".");
            }
        }
        indicator = &indicator_value;
    }
    int rc = SQLITE_OK;
    if (indicator != nullptr && *indicator == SQL_NULL_DATA) {
        rc = sqlite3_bind_null(stmt, index);
    } else if (indicator != nullptr && at_execution(*indicator)) {
        // Only the first set of values can be sent at execution time.
        return diag.error("HYC00", "Optional feature not implemented: " + which +
                                       " asks to send its value at execution time in an array "
                                       "of parameter values.");
    } else if (indicator != nullptr && *indicator < 0 && *indicator != SQL_NTS) {
        // Any negative length other than SQL_NTS and the special values handled above.
        return diag.error("HY090", "Invalid string or buffer length for " + which + ".");
    } else if (value == nullptr) {
        return diag.error("HY009", "Invalid use of null pointer: " + which + " has no value.");
    } else {
        switch (c_type) {
        case SQL_C_CHAR:
            // Windows-1252 bytes go in unchanged; SQLite never checks text encoding.
            rc = sqlite3_bind_text64(stmt, index, value,
                                     value_length(value, indicator, binding.buffer_length, 1),
                                     SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        case SQL_C_WCHAR: {
            const std::size_t bytes = value_length(value, indicator, binding.buffer_length, 2);
            // Only an odd length from the indicator can reach this, because the terminator scan
            // advances two bytes at a time.
            if (bytes % 2 != 0) {
                return diag.error("HY090", "Invalid string or buffer length for " + which +
                                               ": odd byte count for UTF-16 text.");
            }
            // The bytes are copied into a u16string because the application's buffer need not be
            // aligned for char16_t.
            std::u16string wide(bytes / 2, u'\0');
            std::memcpy(wide.data(), value, bytes);
            char32_t refused = 0;
            // When narrowing gives nothing, the code reports 22018 and names the character left in
            // `refused`.
            const auto narrow = narrow_1252(wide, refused);
            if (!narrow) {
                return diag.error("22018",
                                  "Invalid character value for the requested type: " + which +
                                      " holds the character " + code_point_name(refused) +
                                      ", which Windows-1252 library text cannot hold.");
            }
            rc = sqlite3_bind_text64(stmt, index, narrow->data(), narrow->size(), SQLITE_TRANSIENT,
                                     SQLITE_UTF8);
            break;
        }
        case SQL_C_BINARY:
            if (indicator != nullptr && *indicator == SQL_NTS) {
                return diag.error("HY090", "Invalid string or buffer length for " + which +
                                               ": binary data has no terminator.");
            }
            // Binary length comes from the indicator or, without one, the whole buffer length;
            // there is no terminator scan.
            if (character_sql_type(binding.sql_type)) {
                // Bytes the application declares as character data are text: stored as
                // such, they compare and read back as the text they are.
                rc = sqlite3_bind_text64(stmt, index, value,
                                         indicator != nullptr
                                             ? static_cast<sqlite3_uint64>(*indicator)
                                             : static_cast<sqlite3_uint64>(binding.buffer_length),
                                         SQLITE_TRANSIENT, SQLITE_UTF8);
                break;
            }
            rc = sqlite3_bind_blob64(stmt, index, value,
                                     indicator != nullptr
                                         ? static_cast<sqlite3_uint64>(*indicator)
                                         : static_cast<sqlite3_uint64>(binding.buffer_length),
                                     SQLITE_TRANSIENT);
            break;
        case SQL_C_SLONG:
        case SQL_C_LONG:
            // Every integer C type widens to int64: SQL_C_ULONG's largest value still fits, and
            // signed types keep their sign.
            rc = sqlite3_bind_int64(stmt, index, read_number<SQLINTEGER>(value));
            break;
        case SQL_C_ULONG:
            rc = sqlite3_bind_int64(stmt, index, read_number<SQLUINTEGER>(value));
            break;
        case SQL_C_SSHORT:
        case SQL_C_SHORT:
            rc = sqlite3_bind_int64(stmt, index, read_number<SQLSMALLINT>(value));
            break;
        case SQL_C_USHORT:
            rc = sqlite3_bind_int64(stmt, index, read_number<SQLUSMALLINT>(value));
            break;
        case SQL_C_STINYINT:
        case SQL_C_TINYINT:
            rc = sqlite3_bind_int64(stmt, index, read_number<signed char>(value));
            break;
        case SQL_C_UTINYINT:
            rc = sqlite3_bind_int64(stmt, index, read_number<unsigned char>(value));
            break;
        case SQL_C_SBIGINT:
            rc = sqlite3_bind_int64(stmt, index, read_number<std::int64_t>(value));
            break;
        // SQLite integers are signed 64-bit, so an unsigned value of 2^63 or more is refused with
        // 22003 rather than wrapping negative.
        case SQL_C_UBIGINT: {
            const auto u = read_number<std::uint64_t>(value);
            if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
                return diag.error("22003", "Numeric value out of range in " + which + ".");
            }
            rc = sqlite3_bind_int64(stmt, index, static_cast<std::int64_t>(u));
            break;
        }
        case SQL_C_DOUBLE:
            rc = sqlite3_bind_double(stmt, index, read_number<double>(value));
            break;
        case SQL_C_FLOAT:
            // The float widens to double exactly, so 0.1f binds as the double nearest to that
            // float, not as 0.1.
            rc = sqlite3_bind_double(stmt, index, read_number<float>(value));
            break;
        default: {
            if (!struct_c_type(c_type)) {
                return diag.error("HYC00", "Optional feature not implemented: C type " +
                                               std::to_string(c_type) + " for " + which + ".");
            }
            // Dates, times, timestamps, numerics, GUIDs and bits: bound as the library holds
            // them, so that a field or a comparison takes them as it takes its own values.
            Value v;
            Refusal why;
            if (!parameter_value(c_type, value, v, why)) {
                return diag.error(why.sqlstate, why.message + " (" + which + ")");
            }
            // Only an Integer value binds as int64; every other kind is bound as text holding
            // v.bytes.
            rc = v.kind == Value::Kind::Integer
                     ? sqlite3_bind_int64(stmt, index, v.integer)
                     : sqlite3_bind_text64(stmt, index, v.bytes.data(), v.bytes.size(),
                                           SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        }
    }
    // Bind failures use describe_sqlite_failure with preparing set to false, so a plain
    // SQLITE_ERROR becomes HY000 and SQLITE_TOOBIG becomes 22001.
    if (rc != SQLITE_OK) {
        const SqlFailure f = describe_sqlite_failure(sqlite3_db_handle(stmt), rc, false);
        return diag.error(f.sqlstate, f.message + " (" + which + ")", f.native);
    }
    return SQL_SUCCESS;
}

} // namespace

// Accepts SQL_C_DEFAULT, the scalar types bind_one handles itself, and whatever struct_c_type
// accepts, which bind_one's default branch passes to parameter_value.
bool supported_parameter_type(SQLSMALLINT c_type) {
    switch (c_type) {
    case SQL_C_DEFAULT:
    case SQL_C_CHAR:
    case SQL_C_WCHAR:
    case SQL_C_BINARY:
    case SQL_C_SLONG:
    case SQL_C_LONG:
    case SQL_C_ULONG:
    case SQL_C_SSHORT:
    case SQL_C_SHORT:
    case SQL_C_USHORT:
    case SQL_C_STINYINT:
    case SQL_C_TINYINT:
    case SQL_C_UTINYINT:
    case SQL_C_SBIGINT:
    case SQL_C_UBIGINT:
    case SQL_C_DOUBLE:
    case SQL_C_FLOAT:
        return true;
    default:
        return struct_c_type(c_type);
    }
}

// Binding stops at the first failing parameter and leaves the earlier ones bound. A marker with no
// binding gives 07002, and so does a marker numbered beyond what SQLUSMALLINT can name.
SQLRETURN bind_parameters(Statement& st, sqlite3_stmt* stmt, std::size_t set) {
    const int count = sqlite3_bind_parameter_count(stmt);
    for (int i = 1; i <= count; ++i) {
        const auto it = st.parameters.find(static_cast<SQLUSMALLINT>(i));
        if (i > std::numeric_limits<SQLUSMALLINT>::max() || it == st.parameters.end()) {
            return st.diag.error("07002", "COUNT field incorrect: the statement has " +
                                              std::to_string(count) +
                                              " parameter(s), but no value is bound to parameter " +
                                              std::to_string(i) + ".");
        }
        const SQLRETURN rc = bind_one(st, st.diag, stmt, i, it->second, set);
        if (rc != SQL_SUCCESS) {
            return rc;
        }
    }
    return SQL_SUCCESS;
}

// Only set 0's indicator is examined, because bind_one refuses values sent at execution time in
// any other way.
bool sends_at_execution(const Statement& st, const ParameterBinding& binding) {
    const auto indicator = indicator_of(st, binding, 0);
    return indicator && at_execution(*indicator);
}

// This needs SQLParamData to have answered first (`asking` and `started`). The piece is stored for
// the parameter `order[current]` names.
SQLRETURN put_data(Statement& st, SQLPOINTER data, SQLLEN length) {
    DataAtExecution& dae = st.data_at_execution;
    if (!dae.asking || !dae.started) {
        return st.diag.error("HY010", "Function sequence error: no parameter is waiting for its "
                                      "value; call SQLParamData first.");
    }
    const SQLUSMALLINT number = dae.order[dae.current];
    const ParameterBinding& binding = st.parameters.at(number);
    const SQLSMALLINT c_type = c_type_of(binding);
    if (length == SQL_NULL_DATA) {
        dae.values[number] = std::nullopt;
        return SQL_SUCCESS;
    }
    std::size_t bytes = 0;
    const std::size_t fixed = fixed_size(c_type);
    // A fixed type is taken whole at its own size, and assign replaces any earlier piece, so a
    // repeated send keeps only the last value.
    if (fixed != 0) {
        bytes = fixed; // a number or a structure comes whole, whatever the length says
    } else if (length == SQL_NTS) {
        if (data == nullptr) {
            return st.diag.error("HY009", "Invalid use of null pointer.");
        }
        bytes =
            value_length(static_cast<const char*>(data), nullptr, 0, c_type == SQL_C_WCHAR ? 2 : 1);
    } else if (length < 0) {
        return st.diag.error("HY090", "Invalid string or buffer length.");
    } else {
        bytes = static_cast<std::size_t>(length);
    }
    // A null pointer is accepted only with zero bytes, which records an empty value rather than
    // NULL.
    if (data == nullptr && bytes > 0) {
        return st.diag.error("HY009", "Invalid use of null pointer.");
    }
    // The first piece creates the string and later pieces append to it: "ab" then "cd" gives
    // "abcd". A piece after SQL_NULL_DATA starts a new string.
    auto& value = dae.values[number];
    if (!value) {
        value.emplace();
    }
    if (fixed != 0) {
        value->assign(static_cast<const char*>(data), bytes);
    } else if (bytes > 0) {
        value->append(static_cast<const char*>(data), bytes);
    }
    return SQL_SUCCESS;
}

} // namespace brevicor::engine
