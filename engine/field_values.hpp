// Values of the library's field types: turning any value into the form a field stores (and
// refusing, with ODBC's SQLSTATE, what cannot be turned), and reading dates, exact numbers
// and GUIDs from text and back. Shared by the statement functions the engine gives SQLite,
// the parameter conversions and the table definitions' defaults.
//
// Text here is the library's text: bytes, one character each. Only the few functions that
// count or change characters (field_text aside) depend on that.
#pragma once

#include "field_type.hpp"
#include "result_set.hpp"

#include <sqlext.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brevicor::engine {

// A conversion that cannot be made: its SQLSTATE and a message that starts with the
// SQLSTATE's standard text ("Numeric value out of range: ...").
struct Refusal {
    std::string sqlstate;
    std::string message;
};

// A refusal whose message is the SQLSTATE's standard text, then ": " and `detail`.
Refusal refusal(std::string_view sqlstate, std::string_view detail);

// The SQLSTATE of a message that begins with one of the standard texts refusal() writes; the
// engine's functions raise their refusals through SQLite that way.
std::optional<std::string> sqlstate_of_message(std::string_view message);

// How messages show a value: text in quotes, cut to a readable length.
std::string shown(const Value& v);

// --- numbers ---------------------------------------------------------------------------------

// A number written as text ("42", " -1.5 ", "1e3"): an integer or a real value; nothing for
// anything else.
std::optional<Value> number_from_text(std::string_view text);

// "%.15g": how a real reads as text, as the library has always shown it.
std::string real_text(double d);

// Bytes as upper-case hexadecimal digits, two a byte.
std::string hex_text(std::string_view bytes);

// An exact decimal number: ±digits × 10^-scale. `digits` has no leading zeros ("0" for zero).
struct ExactNumber {
    bool negative = false;
    std::string digits = "0";
    int scale = 0;
};

std::optional<ExactNumber> exact_from_text(std::string_view text);
// The exact number a stored value stands for: integers and reals as they are, text and bytes
// as the digits they hold.
std::optional<ExactNumber> exact_of_value(const Value& v);
ExactNumber exact_from_integer(std::int64_t i);
std::optional<ExactNumber> exact_from_real(double d); // its 15 significant digits
// The value rounded (half away from zero) to exactly `scale` digits after the point.
ExactNumber exact_rounded(const ExactNumber& x, int scale);
// "-12.3400": every digit, with `x.scale` digits after the point.
std::string exact_text(const ExactNumber& x);
int whole_digits(const ExactNumber& x);

// SQL_NUMERIC_STRUCT, as applications bind it (its own scale and sign).
ExactNumber exact_from_numeric(const SQL_NUMERIC_STRUCT& n);
bool numeric_from_exact(const ExactNumber& x, SQL_NUMERIC_STRUCT& out);

// --- dates -----------------------------------------------------------------------------------

// A moment to the second, as the library keeps dates. Access's dates run from the year 100
// to 9999; a time alone lies on 1899-12-30, day 0 of Access's day numbers.
struct DateTime {
    int year = 1899;
    int month = 12;
    int day = 30;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

enum class DateForm {
    Access,        // what Access reads as a date: 2027-01-31, 1/31/2027, 31-Jan-2027, with a
                   // time after it ("10:30", "10:30:15 PM") or a time alone
    OdbcDate,      // yyyy-mm-dd
    OdbcTime,      // hh:mm:ss
    OdbcTimestamp, // yyyy-mm-dd hh:mm:ss[.fff]
};

// Reads a date in the given form; 22007 for text that is not one (or names a day that does
// not exist), 22008 for a fraction of a second (the library keeps whole seconds).
bool parse_date(std::string_view text, DateForm form, DateTime& out, Refusal& why);
bool valid_date(const DateTime& d);
// "YYYY-MM-DD HH:MM:SS"
std::string date_text(const DateTime& d);
// Access's day number: days since 1899-12-30, the time as the fraction.
double date_serial(const DateTime& d);
bool date_from_serial(double serial, DateTime& out, Refusal& why);
// Days since 1899-12-30 of a calendar day (no time).
std::int64_t day_number(int year, int month, int day);
DateTime date_of_day_number(std::int64_t days);
int days_in_month(int year, int month);

// The date a value stands for: text in any form Access reads, or a day number.
bool date_of_value(const Value& v, DateTime& out, Refusal& why);

// Whether text is a date exactly as the library stores one.
bool is_stored_date(std::string_view text);

// --- GUIDs -----------------------------------------------------------------------------------

// "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" from that form, in any case, braces or not.
std::optional<std::string> guid_from_text(std::string_view text);
std::string guid_text(const SQLGUID& g);
bool guid_struct(std::string_view text, SQLGUID& out);

// --- fields ----------------------------------------------------------------------------------

// `in` as field `field` of column `column` stores it, or the refusal: 22018 for a value that
// is not of the field's kind, 22003 for a number out of its range, 22007 and 22008 for dates.
// Length limits are the table's own (checked by SQLite with their 22001).
bool store_value(const Value& in, const FieldType& field, std::string_view column, Value& out,
                 Refusal& why);

// What a stored value of the field reads as in SQL_C_CHAR: a date as YYYY-MM-DD HH:MM:SS,
// an exact number with all its decimals, a bit as 0 or 1, bytes of a text field as text.
// Nothing when the field's own form does not apply (the value is then read as it is).
std::optional<std::string> field_text(const Value& v, const FieldType& field);

} // namespace brevicor::engine
