/*
 * Converts between the ODBC C structure types (timestamp, date, time, numeric, GUID, bit) and the
 * engine's Value in both directions. parameter_value reads a structure from an application
 * parameter buffer into a Value: dates, numerics and GUIDs become text, and bits become numbers,
 * with problems reported as a Refusal. deliver_struct goes the other way, writing a column's Value
 * into a structure and reporting problems as diagnostics. For the date structures it first passes
 * through value_date, which refuses unsuitable column types and then parses the value.
 * struct_c_type and struct_size tell callers which C types take this path and how many bytes each
 * one needs.
 */
#include "c_structs.hpp"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace brevicor::engine {

namespace {

template <typename T> T read(const char* buffer) {
    T t{};
    // Reads exactly sizeof(T) bytes, so the caller must supply at least struct_size bytes.
    std::memcpy(&t, buffer, sizeof t); // application buffers need not be aligned
    return t;
}

bool date_fields(int year, int month, int day, int hour, int minute, int second, Value& out,
                 Refusal& why) {
    // All six fields are checked together through valid_date; any invalid combination is refused
    // with 22007.
    DateTime d{year, month, day, hour, minute, second};
    if (!valid_date(d)) {
        // 64 bytes leave room for six int fields even when they are far out of range; snprintf
        // cuts the text rather than overflow the buffer.
        char shown_date[64];
        std::snprintf(shown_date, sizeof shown_date, "%04d-%02d-%02d %02d:%02d:%02d", year, month,
                      day, hour, minute, second);
        why = refusal("22007", std::string(shown_date) +
                                   " is not a date of the years 100 to 9999 that exists");
        return false;
    }
    out = Value::text(date_text(d));
    return true;
}

bool is_date_column(const ColumnInfo& column) {
    // A column without a field is never a date column, whatever its values hold.
    return column.field && column.field->type == AccessType::DateTime;
}

// The date a column's value stands for. Numbers are dates only in a date field (where Access
// keeps day numbers); elsewhere ODBC has no conversion from a number to a date.
bool value_date(const Value& value, const ColumnInfo& column, DateTime& d, Diagnostics& diag,
                SQLRETURN& rc) {
    // Refuses with 07006 in three cases: numbers outside a date field, any blob, and any field
    // that is neither a date, Text nor Memo. Text in a column without a field is allowed through
    // to parsing.
    const bool number = value.kind == Value::Kind::Integer || value.kind == Value::Kind::Real;
    if ((number && !is_date_column(column)) || value.kind == Value::Kind::Blob ||
        (column.field && !is_date_column(column) && column.field->type != AccessType::Text &&
         column.field->type != AccessType::Memo)) {
        rc = diag.error("07006", "Restricted data type attribute violation: a " + column.type_name +
                                     " value cannot be read as a date.");
        return false;
    }
    Refusal why;
    if (!date_of_value(value, d, why)) {
        // A 22007 from parsing is reported as 22018; any other refusal keeps its own state.
        rc = diag.error(why.sqlstate == "22007" ? "22018" : why.sqlstate, why.message);
        return false;
    }
    return true;
}

} // namespace

// Covers exactly the C types for which struct_size returns a nonzero size.
bool struct_c_type(SQLSMALLINT c_type) {
    switch (c_type) {
    case SQL_C_TYPE_TIMESTAMP:
    case SQL_C_TIMESTAMP:
    case SQL_C_TYPE_DATE:
    case SQL_C_DATE:
    case SQL_C_TYPE_TIME:
    case SQL_C_TIME:
    case SQL_C_NUMERIC:
    case SQL_C_GUID:
    case SQL_C_BIT:
        return true;
    default:
        return false;
    }
}

std::size_t struct_size(SQLSMALLINT c_type) {
    switch (c_type) {
    case SQL_C_TYPE_TIMESTAMP:
    case SQL_C_TIMESTAMP:
        return sizeof(SQL_TIMESTAMP_STRUCT);
    case SQL_C_TYPE_DATE:
    case SQL_C_DATE:
        return sizeof(SQL_DATE_STRUCT);
    case SQL_C_TYPE_TIME:
    case SQL_C_TIME:
        return sizeof(SQL_TIME_STRUCT);
    case SQL_C_NUMERIC:
        return sizeof(SQL_NUMERIC_STRUCT);
    case SQL_C_GUID:
        return sizeof(SQLGUID);
    case SQL_C_BIT:
        // A bit is read and written as a single unsigned byte.
        return 1;
    default:
        return 0;
    }
}

bool parameter_value(SQLSMALLINT c_type, const char* buffer, Value& out, Refusal& why) {
    switch (c_type) {
    case SQL_C_TYPE_TIMESTAMP:
    case SQL_C_TIMESTAMP: {
        const auto ts = read<SQL_TIMESTAMP_STRUCT>(buffer);
        // Any fraction is refused rather than rounded; for example, 500 ns gives 22008.
        if (ts.fraction != 0) {
            why = refusal("22008", "the timestamp has a fraction of a second (" +
                                       std::to_string(ts.fraction) +
                                       " ns); the library keeps whole seconds");
            return false;
        }
        return date_fields(ts.year, ts.month, ts.day, ts.hour, ts.minute, ts.second, out, why);
    }
    case SQL_C_TYPE_DATE:
    case SQL_C_DATE: {
        const auto d = read<SQL_DATE_STRUCT>(buffer);
        return date_fields(d.year, d.month, d.day, 0, 0, 0, out, why);
    }
    case SQL_C_TYPE_TIME:
    case SQL_C_TIME: {
        // A time alone is a time on day 0, 1899-12-30, as Access keeps it.
        const auto t = read<SQL_TIME_STRUCT>(buffer);
        return date_fields(1899, 12, 30, t.hour, t.minute, t.second, out, why);
    }
    case SQL_C_NUMERIC: {
        const auto n = read<SQL_NUMERIC_STRUCT>(buffer);
        out = Value::text(exact_text(exact_from_numeric(n)));
        return true;
    }
    case SQL_C_GUID:
        out = Value::text(guid_text(read<SQLGUID>(buffer)));
        return true;
    case SQL_C_BIT: {
        const auto b = static_cast<unsigned char>(buffer[0]);
        // Any byte other than 0 or 1 is refused; for example, 2 gives "a bit is 0 or 1, not 2".
        if (b > 1) {
            why = refusal("22003", "a bit is 0 or 1, not " + std::to_string(b));
            return false;
        }
        out = Value::number(b);
        return true;
    }
    default:
        why = refusal("07006", "C type " + std::to_string(c_type) + " is not a structure");
        return false;
    }
}

SQLRETURN deliver_struct(const Value& value, const ColumnInfo& column, SQLSMALLINT c_type,
                         SQLPOINTER target, SQLLEN* indicator, Diagnostics& diag) {
    SQLRETURN rc = SQL_SUCCESS;
    // The target is written only when it is non-null. The indicator always receives the full size
    // of the structure.
    const auto put = [&](const auto& s) {
        if (target != nullptr) {
            std::memcpy(target, &s, sizeof s);
        }
        if (indicator != nullptr) {
            *indicator = static_cast<SQLLEN>(sizeof s);
        }
    };
    const bool date = c_type == SQL_C_TYPE_TIMESTAMP || c_type == SQL_C_TIMESTAMP ||
                      c_type == SQL_C_TYPE_DATE || c_type == SQL_C_DATE ||
                      c_type == SQL_C_TYPE_TIME || c_type == SQL_C_TIME;
    DateTime d;
    // `d` is filled only for the date types; the casts below it are used only by those cases.
    if (date && !value_date(value, column, d, diag, rc)) {
        return rc;
    }
    const auto year = static_cast<SQLSMALLINT>(d.year);
    const auto month = static_cast<SQLUSMALLINT>(d.month);
    const auto day = static_cast<SQLUSMALLINT>(d.day);
    const auto hour = static_cast<SQLUSMALLINT>(d.hour);
    const auto minute = static_cast<SQLUSMALLINT>(d.minute);
    const auto second = static_cast<SQLUSMALLINT>(d.second);
    switch (c_type) {
    case SQL_C_TYPE_TIMESTAMP:
    case SQL_C_TIMESTAMP:
        // The fraction is always 0, since values carry whole seconds.
        put(SQL_TIMESTAMP_STRUCT{year, month, day, hour, minute, second, 0});
        return SQL_SUCCESS;
    case SQL_C_TYPE_DATE:
    case SQL_C_DATE:
        put(SQL_DATE_STRUCT{year, month, day});
        // The date is still written; only the time of day is dropped, with a warning instead of an
        // error.
        if (hour != 0 || minute != 0 || second != 0) {
            diag.add("01S07", "Fractional truncation: the time of day was left out.");
            return SQL_SUCCESS_WITH_INFO;
        }
        return SQL_SUCCESS;
    case SQL_C_TYPE_TIME:
    case SQL_C_TIME:
        put(SQL_TIME_STRUCT{hour, minute, second});
        return SQL_SUCCESS;
    case SQL_C_NUMERIC: {
        // Refuses date columns and null values with 07006. A value that exact_of_value cannot read
        // gives 22018.
        if (is_date_column(column) || value.kind == Value::Kind::Null) {
            return diag.error("07006", "Restricted data type attribute violation: a " +
                                           column.type_name +
                                           " value cannot be read as a "
                                           "number.");
        }
        std::optional<ExactNumber> x = exact_of_value(value);
        if (!x) {
            return diag.error("22018", "Invalid character value for cast specification: " +
                                           shown(value) + " is not a number.");
        }
        // Only NUMERIC and DECIMAL columns are rounded to the column's digits; other columns keep
        // every digit they have.
        if (column.sql_type == SQL_NUMERIC || column.sql_type == SQL_DECIMAL) {
            *x = exact_rounded(*x, column.digits);
        }
        SQL_NUMERIC_STRUCT n{};
        if (!numeric_from_exact(*x, n)) {
            return diag.error("22003", "Numeric value out of range: " + shown(value) +
                                           " has more digits than SQL_NUMERIC_STRUCT holds.");
        }
        put(n);
        return SQL_SUCCESS;
    }
    case SQL_C_GUID: {
        SQLGUID g{};
        // Accepts text or a blob whose bytes guid_struct can parse. Text that fails gives 22018,
        // and every other kind gives 07006.
        if ((value.kind != Value::Kind::Text && value.kind != Value::Kind::Blob) ||
            !guid_struct(value.bytes, g)) {
            if (value.kind == Value::Kind::Text) {
                return diag.error("22018", "Invalid character value for cast specification: " +
                                               shown(value) + " is not a GUID.");
            }
            return diag.error("07006", "Restricted data type attribute violation: a " +
                                           column.type_name +
                                           " value cannot be read as a "
                                           "GUID.");
        }
        put(g);
        return SQL_SUCCESS;
    }
    case SQL_C_BIT: {
        if (is_date_column(column) || value.kind == Value::Kind::Blob) {
            return diag.error("07006", "Restricted data type attribute violation: a " +
                                           column.type_name + " value cannot be read as a bit.");
        }
        std::optional<Value> n = value;
        // Text is parsed into a number first; text that does not parse gives 22018.
        if (value.kind == Value::Kind::Text) {
            n = number_from_text(value.bytes);
        }
        if (!n) {
            return diag.error("22018", "Invalid character value for cast specification: " +
                                           shown(value) + " is not a number.");
        }
        const double number =
            n->kind == Value::Kind::Integer ? static_cast<double>(n->integer) : n->real;
        // Accepts values from 0 up to but not including 2; for example, -0.1 and 2 both give
        // 22003.
        if (number < 0 || number >= 2) {
            return diag.error("22003",
                              "Numeric value out of range: " + shown(*n) + " is not 0 or 1.");
        }
        // Values at or above 1 become 1 and those below become 0. For example, 1.7 is written as 1
        // and 0.5 as 0, each with an 01S07 warning.
        const unsigned char bit = number >= 1 ? 1 : 0;
        put(bit);
        if (number != 0 && number != 1) {
            diag.add("01S07", "Fractional truncation: " + shown(*n) + " was read as " +
                                  std::to_string(bit) + ".");
            return SQL_SUCCESS_WITH_INFO;
        }
        return SQL_SUCCESS;
    }
    default:
        return diag.error("07006", "Restricted data type attribute violation: C type " +
                                       std::to_string(c_type) + " is not supported.");
    }
}

} // namespace brevicor::engine
