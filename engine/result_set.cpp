/*
 * Derives the ODBC description of result columns (SQL type, size and type name) either from a
 * column's declared SQLite type or, for expressions, from the values the materialised rows hold.
 * It also computes the octet length and display size reported for a described column.
 * describe_declared_type first asks field_from_declaration and lets describe_field fill the column
 * when that yields a field; otherwise it falls back to substring rules on the upper-cased
 * declaration. widen_integer_column runs once the rows are known and can turn an INTEGER
 * description into BIGINT.
 */
#include "result_set.hpp"

#include "access_types.hpp"

#include <algorithm>
#include <cstdint>
#include <cctype>
#include <cstdlib>
#include <string>

namespace brevicor::engine {

namespace {
// Size of a long text (memo) column as ODBC reports it: the largest text the file format takes.
constexpr SQLULEN kLongTextSize = 1073741823;
// Up to this size a text is VARCHAR with its own size; anything larger is described as long text.
constexpr SQLULEN kShortTextSize = 255;

// Example: size 100 gives VARCHAR of size 100, while size 256 gives LONGVARCHAR with size
// kLongTextSize, whatever the declared length was.
void set_text(ColumnInfo& col, SQLULEN size) {
    if (size <= kShortTextSize) {
        col.sql_type = SQL_VARCHAR;
        col.size = size;
        col.type_name = "VARCHAR";
    } else {
        col.sql_type = SQL_LONGVARCHAR;
        col.size = kLongTextSize;
        col.type_name = "LONGCHAR";
    }
}
// Size 10 is the digit count of a 32-bit integer; an autoincrement field is named COUNTER and
// marked auto-unique.
void set_integer(ColumnInfo& col, bool autoincrement) {
    col.sql_type = SQL_INTEGER;
    col.size = 10;
    col.type_name = autoincrement ? "COUNTER" : "INTEGER";
    col.auto_unique = autoincrement;
}
void set_bigint(ColumnInfo& col) {
    col.sql_type = SQL_BIGINT;
    col.size = 19;
    col.type_name = "BIGINT";
}
void set_real(ColumnInfo& col) {
    col.sql_type = SQL_DOUBLE;
    col.size = 15;
    col.type_name = "DOUBLE";
}
} // namespace

bool describe_declared_type(const char* decltype_text, bool autoincrement, ColumnInfo& col) {
    // A null or empty declaration leaves `col` untouched and returns false.
    if (decltype_text == nullptr || *decltype_text == '\0') {
        return false;
    }
    if (const auto field = field_from_declaration(decltype_text, autoincrement)) {
        describe_field(*field, col);
        return true;
    }
    // A field another SQLite tool made: described by SQLite's own affinity rules.
    std::string t(decltype_text);
    std::transform(t.begin(), t.end(), t.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    // Same precedence as SQLite's own affinity rules.
    if (t.find("INT") != std::string::npos) {
        set_integer(col, autoincrement);
    } else if (t.find("CHAR") != std::string::npos || t.find("CLOB") != std::string::npos ||
               t.find("TEXT") != std::string::npos) {
        // Example: "VARCHAR(40)" gives size 40, while "TEXT(0)" or an unreadable length gives 255.
        // A text type with no parenthesis at all is long text.
        const auto open = t.find('(');
        if (open != std::string::npos) {
            const unsigned long n = std::strtoul(t.c_str() + open + 1, nullptr, 10);
            set_text(col, n > 0 ? n : kShortTextSize);
        } else {
            set_text(col, kLongTextSize);
        }
    } else if (t.find("BLOB") != std::string::npos) {
        col.sql_type = SQL_LONGVARBINARY;
        col.size = kLongTextSize;
        col.type_name = "LONGBINARY";
    } else if (t.find("REAL") != std::string::npos || t.find("FLOA") != std::string::npos ||
               t.find("DOUB") != std::string::npos) {
        set_real(col);
    } else {
        // Declarations such as "NUMERIC" or "DATE" match none of the substrings; `col` is left as
        // it was.
        return false;
    }
    return true;
}

// Bounds are inclusive: 2147483647 fits, while 2147483648 is beyond.
bool beyond_32_bits(std::int64_t i) {
    return i < INT32_MIN || i > INT32_MAX;
}

void widen_integer_column(const std::vector<Row>& rows, std::size_t index, ColumnInfo& col) {
    // Only columns already described as SQL_INTEGER can widen; the first value that does not fit
    // decides it, and the scan stops there.
    if (col.sql_type != SQL_INTEGER) {
        return;
    }
    for (const Row& row : rows) {
        // Nulls, reals and texts in the column are skipped.
        if (row[index].kind == Value::Kind::Integer && beyond_32_bits(row[index].integer)) {
            set_bigint(col);
            return;
        }
    }
}

void describe_from_values(const std::vector<Row>& rows, std::size_t index, ColumnInfo& col) {
    bool any_text = false;
    bool any_real = false;
    bool any_integer = false;
    bool any_wide = false;
    std::size_t longest = 0;
    for (const Row& row : rows) {
        const Value& v = row[index];
        switch (v.kind) {
        case Value::Kind::Integer:
            any_integer = true;
            any_wide = any_wide || beyond_32_bits(v.integer);
            break;
        case Value::Kind::Real:
            any_real = true;
            break;
        case Value::Kind::Text:
        case Value::Kind::Blob:
            any_text = true;
            longest = std::max(longest, v.bytes.size());
            break;
        case Value::Kind::Null:
            break;
        }
    }
    // Any text or blob value makes the column text, and so does a column of only Nulls or no rows
    // at all, which gets 255.
    if (any_text || (!any_integer && !any_real)) {
        // Example: a longest value of 300 bytes calls set_text(300), which describes long text.
        set_text(col, longest <= kShortTextSize ? kShortTextSize : longest);
    } else if (any_real) {
        set_real(col);
    } else if (any_wide) {
        set_bigint(col);
    } else {
        set_integer(col, false);
    }
}

SQLLEN octet_length(const ColumnInfo& col) {
    switch (col.sql_type) {
    case SQL_INTEGER:
    case SQL_REAL:
        return 4;
    case SQL_SMALLINT:
        return 2;
    case SQL_TINYINT:
    case SQL_BIT:
        return 1;
    case SQL_BIGINT:
    case SQL_DOUBLE:
        return 8;
    case SQL_TYPE_TIMESTAMP:
        return sizeof(SQL_TIMESTAMP_STRUCT);
    case SQL_GUID:
        return sizeof(SQLGUID);
    case SQL_NUMERIC:
    case SQL_DECIMAL:
        // Example: a DECIMAL of size 19 takes 21 bytes.
        return static_cast<SQLLEN>(col.size) + 2; // sign and point, read as characters
    default:
        return static_cast<SQLLEN>(col.size);
    }
}

SQLLEN display_size(const ColumnInfo& col) {
    switch (col.sql_type) {
    case SQL_INTEGER:
        // INTEGER's 11 is its 10 digits plus a sign.
        return 11;
    case SQL_SMALLINT:
        return 6;
    case SQL_TINYINT:
        return 3;
    case SQL_BIT:
        return 1;
    case SQL_BIGINT:
        return 20;
    case SQL_REAL:
        return 14;
    case SQL_DOUBLE:
        return 24;
    case SQL_NUMERIC:
    case SQL_DECIMAL:
        return static_cast<SQLLEN>(col.size) + 2;
    case SQL_TYPE_TIMESTAMP:
        return 19;
    case SQL_GUID:
        return 36;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
        // Binary values show as two hex digits per byte: size 8 displays as 16. A size at or above
        // the long-text size is reported unchanged.
        return col.size >= 1073741823 ? static_cast<SQLLEN>(col.size)
                                      : static_cast<SQLLEN>(col.size) * 2; // hexadecimal
    default:
        return static_cast<SQLLEN>(col.size);
    }
}

} // namespace brevicor::engine
