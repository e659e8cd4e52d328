/*
 * Converts values between what clients send, what the file stores and what an Access field type
 * allows. store_value is the entry for writing: it picks a converter by field type and gives
 * either the stored Value or a Refusal whose message starts with the SQLSTATE's standard text.
 * Exact numbers are a decimal digit string, a scale and a sign, so Currency and Decimal round
 * without binary error; dates are day serials counted from 1899-12-30 and are stored as
 * "YYYY-MM-DD hh:mm:ss" text; GUIDs are upper-case hyphenated text. field_text works the other
 * way, giving the text a stored value should be read as.
 */
#include "field_values.hpp"

#include "access_types.hpp"
#include "sql_tokens.hpp"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace brevicor::engine {

namespace {

// One SQLSTATE with its standard text, as listed in kStandards for refusal and
// sqlstate_of_message.
struct Standard {
    std::string_view sqlstate;
    std::string_view text;
};

// The standard texts of the SQLSTATEs the engine's conversions give.
constexpr Standard kStandards[] = {
    {"22018", "Invalid character value for cast specification"},
    {"22003", "Numeric value out of range"},
    {"22007", "Invalid datetime format"},
    {"22008", "Datetime field overflow"},
    {"22012", "Division by zero"},
    {"22001", "String data, right truncated"},
    {"22023", "Invalid parameter value"},
    {"07006", "Restricted data type attribute violation"},
};

// Only spaces and tabs are trimmed; line breaks stay.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) {
        s.remove_suffix(1);
    }
    return s;
}

bool digit(char c) {
    return c >= '0' && c <= '9';
}

// Names the field for messages: "field 'Price' (...)" with the type label in parentheses, or
// "field (...)" when no column name is known.
std::string field_named(std::string_view column, const FieldType& field) {
    std::string out = "field";
    if (!column.empty()) {
        out += " '" + std::string(column) + "'";
    }
    return out + " (" + type_label(field) + ")";
}

} // namespace

// A known SQLSTATE gets its standard text, a colon and the detail, e.g. "22003" with "x" gives
// "Numeric value out of range: x"; an unknown one keeps the detail alone.
Refusal refusal(std::string_view sqlstate, std::string_view detail) {
    for (const Standard& s : kStandards) {
        if (s.sqlstate == sqlstate) {
            return {std::string(sqlstate), std::string(s.text) + ": " + std::string(detail)};
        }
    }
    return {std::string(sqlstate), std::string(detail)};
}

// Reverses refusal: a message starting with a standard text directly followed by ':' gives that
// text's SQLSTATE; anything else gives none.
std::optional<std::string> sqlstate_of_message(std::string_view message) {
    for (const Standard& s : kStandards) {
        if (message.substr(0, s.text.size()) == s.text && message.substr(s.text.size(), 1) == ":") {
            return std::string(s.sqlstate);
        }
    }
    return std::nullopt;
}

// Text and bytes are quoted and cut after 40 bytes, with "..." marking the cut, so a 50-byte value
// shows its first 40.
std::string shown(const Value& v) {
    switch (v.kind) {
    case Value::Kind::Null:
        return "Null";
    case Value::Kind::Integer:
        return std::to_string(v.integer);
    case Value::Kind::Real:
        return real_text(v.real);
    case Value::Kind::Text:
    case Value::Kind::Blob: {
        constexpr std::size_t kShown = 40;
        std::string out = "'";
        out.append(v.bytes, 0, kShown);
        out += v.bytes.size() > kShown ? "...'" : "'";
        return out;
    }
    }
    return {};
}

// --- numbers ---------------------------------------------------------------------------------

std::optional<Value> number_from_text(std::string_view text) {
    // Texts over 400 characters are refused outright. The accepted shape is an optional sign,
    // digits with an optional fraction (at least one digit in all, so ".5" and "5." pass and "."
    // fails), an optional exponent that must have digits, and nothing after. Integral text that
    // fits int64 becomes an Integer; larger text such as "9223372036854775808" becomes a Real, and
    // one that overflows to infinity, such as "1e400", is refused.
    const std::string s(trimmed(text));
    if (s.empty() || s.size() > 400) {
        return std::nullopt;
    }
    // Only decimal numbers: no hexadecimal, no "inf" or "nan", whatever strtod takes.
    std::size_t i = s[0] == '-' || s[0] == '+' ? 1 : 0;
    bool any = false;
    while (i < s.size() && digit(s[i])) {
        ++i;
        any = true;
    }
    bool integral = true;
    if (i < s.size() && s[i] == '.') {
        integral = false;
        ++i;
        while (i < s.size() && digit(s[i])) {
            ++i;
            any = true;
        }
    }
    if (!any) {
        return std::nullopt;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        integral = false;
        ++i;
        if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
            ++i;
        }
        if (i >= s.size() || !digit(s[i])) {
            return std::nullopt;
        }
        while (i < s.size() && digit(s[i])) {
            ++i;
        }
    }
    if (i != s.size()) {
        return std::nullopt;
    }
    Value v;
    if (integral) {
        errno = 0;
        const long long ll = std::strtoll(s.c_str(), nullptr, 10);
        // strtoll sets ERANGE when the value does not fit, and the text is then read as a real.
        if (errno == 0) {
            return Value::number(ll);
        }
    }
    v.kind = Value::Kind::Real;
    v.real = std::strtod(s.c_str(), nullptr);
    if (!std::isfinite(v.real)) {
        return std::nullopt;
    }
    return v;
}

std::string real_text(double d) {
    char buf[40];
    // 15 significant digits in %g form: 0.1 gives "0.1", 1e20 gives "1e+20".
    std::snprintf(buf, sizeof buf, "%.15g", d);
    return buf;
}

std::string hex_text(std::string_view bytes) {
    // Upper case, high nibble first: byte 0x1F gives "1F".
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
    return out;
}

// Text and bytes are read as decimal text; Null has no number.
std::optional<ExactNumber> exact_of_value(const Value& v) {
    switch (v.kind) {
    case Value::Kind::Integer:
        return exact_from_integer(v.integer);
    case Value::Kind::Real:
        return exact_from_real(v.real);
    case Value::Kind::Text:
    case Value::Kind::Blob:
        return exact_from_text(v.bytes);
    case Value::Kind::Null:
        break;
    }
    return std::nullopt;
}

// Digits are collected without the point, and the scale is the digits after the point minus the
// exponent: "-12.50e1" gives digits "1250", fraction 2, exponent 1, so scale 1 (-125.0). A
// negative scale becomes trailing zeros: "1.5e3" has scale -2, giving digits "1500" at scale 0.
// Leading zeros are dropped and zero is never negative.
std::optional<ExactNumber> exact_from_text(std::string_view text) {
    const std::string_view s = trimmed(text);
    std::size_t i = 0;
    ExactNumber x;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
        x.negative = s[i] == '-';
        ++i;
    }
    std::string digits;
    int fraction = 0;
    bool any = false;
    while (i < s.size() && digit(s[i])) {
        digits += s[i++];
        any = true;
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && digit(s[i])) {
            digits += s[i++];
            ++fraction;
            any = true;
        }
    }
    if (!any) {
        return std::nullopt;
    }
    long exponent = 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        const bool minus = i < s.size() && s[i] == '-';
        if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
            ++i;
        }
        if (i >= s.size() || !digit(s[i])) {
            return std::nullopt;
        }
        while (i < s.size() && digit(s[i])) {
            // Capped at 100000 so a long exponent cannot overflow; the scale check below refuses
            // it anyway.
            exponent = std::min(exponent * 10 + (s[i++] - '0'), 100000L);
        }
        exponent = minus ? -exponent : exponent;
    }
    // More than 200 digits are refused.
    if (i != s.size() || digits.size() > 200) {
        return std::nullopt;
    }
    // E.g. "1e300" gives scale -300, below -200, and is refused.
    long scale = fraction - exponent;
    if (scale < -200 || scale > 400) {
        return std::nullopt; // far beyond any field: refused as out of range by the caller
    }
    if (scale < 0) {
        digits.append(static_cast<std::size_t>(-scale), '0');
        scale = 0;
    }
    const auto first = digits.find_first_not_of('0');
    x.digits = first == std::string::npos ? "0" : digits.substr(first);
    x.scale = static_cast<int>(scale);
    if (x.digits == "0") {
        x.negative = false;
    }
    return x;
}

// The sign goes to negative and the decimal digits of the magnitude to digits; scale is not set
// here.
ExactNumber exact_from_integer(std::int64_t i) {
    ExactNumber x;
    x.negative = i < 0;
    // The magnitude of INT64_MIN does not fit an int64: go through its unsigned form.
    const std::uint64_t magnitude =
        i < 0 ? std::uint64_t(0) - static_cast<std::uint64_t>(i) : static_cast<std::uint64_t>(i);
    x.digits = std::to_string(magnitude);
    return x;
}

// Goes through real_text's 15-digit text, so 0.1 becomes digits "1" at scale 1 rather than its
// binary expansion; infinities and NaN give none.
std::optional<ExactNumber> exact_from_real(double d) {
    if (!std::isfinite(d)) {
        return std::nullopt;
    }
    return exact_from_text(real_text(d));
}

// Rounds the magnitude half up, which with the separate sign is half away from zero. A target
// scale at or above x's pads zeros (1.5 at scale 4 gives digits "15000"), except that zero stays
// "0". Otherwise digits are cut: 12.345 (digits "12345", scale 3) to scale 2 looks at '5', keeps
// "1234" and rounds it to "1235", i.e. 12.35.
ExactNumber exact_rounded(const ExactNumber& x, int scale) {
    ExactNumber out = x;
    if (x.scale <= scale) {
        if (out.digits != "0") {
            out.digits.append(static_cast<std::size_t>(scale - x.scale), '0');
        }
        out.scale = scale;
        return out;
    }
    const std::size_t cut = static_cast<std::size_t>(x.scale - scale);
    std::string digits = x.digits;
    if (digits.size() <= cut) {
        // Everything kept is zero; the first digit cut off decides.
        const bool up = digits.size() == cut && digits[0] >= '5';
        // E.g. 0.5 (digits "5", scale 1) to scale 0 rounds to 1, while 0.05 to scale 0 cuts more
        // digits than it holds and gives 0.
        out.digits.assign(1, up ? '1' : '0');
    } else {
        const bool up = digits[digits.size() - cut] >= '5';
        digits.resize(digits.size() - cut);
        if (up) {
            // Carrying: 99.9 (digits "999", scale 1) to scale 0 keeps "99", turns both nines to
            // zeros and prefixes a '1', giving "100".
            std::size_t k = digits.size();
            while (k > 0) {
                --k;
                if (digits[k] == '9') {
                    digits[k] = '0';
                } else {
                    ++digits[k];
                    break;
                }
                if (k == 0) {
                    digits.insert(digits.begin(), '1');
                }
            }
        }
        const auto first = digits.find_first_not_of('0');
        out.digits = first == std::string::npos ? "0" : digits.substr(first);
    }
    out.scale = scale;
    if (out.digits == "0") {
        out.negative = false;
    }
    return out;
}

// Zeros are prefixed until a digit stands before the point: digits "5" at scale 3 becomes "0005",
// then "0.005"; a negative scale is treated as 0.
std::string exact_text(const ExactNumber& x) {
    std::string digits = x.digits;
    const std::size_t scale = static_cast<std::size_t>(std::max(x.scale, 0));
    if (digits.size() < scale + 1) {
        digits.insert(0, scale + 1 - digits.size(), '0');
    }
    if (scale > 0) {
        digits.insert(digits.size() - scale, 1, '.');
    }
    if (x.negative) {
        digits.insert(0, 1, '-');
    }
    return digits;
}

// Digits before the point, with zero counting none: "12345" at scale 3 has 2, "5" at scale 3 has
// 0.
int whole_digits(const ExactNumber& x) {
    if (x.digits == "0") {
        return 0;
    }
    return std::max(0, static_cast<int>(x.digits.size()) - x.scale);
}

namespace {

// Significant digits once trailing zeros are dropped.
int significant_digits(const ExactNumber& x) {
    // Counts from the first digit to the last non-zero one, whatever the scale: 1200.05 (digits
    // "120005") has 6, 12000 has 2.
    if (x.digits == "0") {
        return 0;
    }
    const auto last = x.digits.find_last_not_of('0');
    return static_cast<int>(last + 1);
}

bool all_zero(std::string_view s) {
    return s.find_first_not_of('0') == std::string_view::npos;
}

// The stored form of an exact number: an integer or a real whenever that brings back every
// digit, so that SQLite's own comparisons, sorting and sums work on it; otherwise its text as
// bytes, which no storage rule of SQLite turns into a rounded real.
Value exact_storage(const ExactNumber& x) {
    // Up to 15 significant decimal digits survive a double. 100.00 (all-zero fraction, at most 18
    // whole digits) becomes the Integer 100; 12.50 becomes the Real 12.5; 1234567890.1234567 (17
    // significant digits) is stored as the bytes "1234567890.1234567".
    if (significant_digits(x) <= 15) {
        const std::string text = exact_text(x);
        const auto point = text.find('.');
        const bool integral =
            point == std::string::npos || all_zero(std::string_view(text).substr(point + 1));
        if (integral && whole_digits(x) <= 18) {
            // point may be npos, and substr then takes the whole text.
            return Value::number(std::strtoll(text.substr(0, point).c_str(), nullptr, 10));
        }
        Value v;
        v.kind = Value::Kind::Real;
        v.real = std::strtod(text.c_str(), nullptr);
        return v;
    }
    Value v;
    v.kind = Value::Kind::Blob;
    v.bytes = exact_text(x);
    return v;
}

} // namespace

// Divides the 16-byte little-endian magnitude by ten from its most significant byte down; each
// pass's remainder is the next digit from the right, and the loop stops after the pass that leaves
// zero. Example: val bytes 0x39 0x30 (12345) with scale 2 give 123.45. A sign of 0 means negative,
// zero is never negative, and a negative scale becomes trailing zeros.
ExactNumber exact_from_numeric(const SQL_NUMERIC_STRUCT& n) {
    // The 128-bit little-endian magnitude, divided by ten until nothing is left.
    unsigned char value[SQL_MAX_NUMERIC_LEN];
    std::memcpy(value, n.val, sizeof value);
    std::string reversed;
    for (;;) {
        bool zero = true;
        unsigned remainder = 0;
        for (int k = SQL_MAX_NUMERIC_LEN - 1; k >= 0; --k) {
            const unsigned current = remainder * 256 + value[k];
            value[k] = static_cast<unsigned char>(current / 10);
            remainder = current % 10;
            zero = zero && value[k] == 0;
        }
        reversed += static_cast<char>('0' + remainder);
        if (zero) {
            break;
        }
    }
    ExactNumber x;
    std::string digits(reversed.rbegin(), reversed.rend());
    const auto first = digits.find_first_not_of('0');
    x.digits = first == std::string::npos ? "0" : digits.substr(first);
    x.negative = n.sign == 0 && x.digits != "0";
    x.scale = n.scale;
    if (x.scale < 0) {
        if (x.digits != "0") {
            x.digits.append(static_cast<std::size_t>(-x.scale), '0');
        }
        x.scale = 0;
    }
    return x;
}

// Multiplies the little-endian bytes by ten and adds each digit, carrying upward; a carry out of
// the last byte means more than 128 bits and gives false. Digits "12345" give bytes 0x39 0x30.
// precision is the digit count capped at 38, and sign 1 means positive as ODBC defines it.
bool numeric_from_exact(const ExactNumber& x, SQL_NUMERIC_STRUCT& out) {
    std::memset(&out, 0, sizeof out);
    for (char c : x.digits) {
        unsigned carry = static_cast<unsigned>(c - '0');
        for (int k = 0; k < SQL_MAX_NUMERIC_LEN; ++k) {
            const unsigned current = out.val[k] * 10U + carry;
            out.val[k] = static_cast<SQLCHAR>(current & 0xFF);
            carry = current >> 8;
        }
        if (carry != 0) {
            return false; // more than 128 bits
        }
    }
    out.precision = static_cast<SQLCHAR>(std::min<std::size_t>(x.digits.size(), 38));
    out.scale = static_cast<SQLSCHAR>(x.scale);
    out.sign = x.negative ? 0 : 1;
    return true;
}

// --- dates -----------------------------------------------------------------------------------

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2 ? 1 : 0;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The inverse of days_from_civil: year, month and day for a count of days from 1970-01-01.
void civil_from_days(std::int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2 ? 1 : 0));
}

// Day 0 of Access date serials; day_number and date_of_day_number shift by it.
const std::int64_t kAccessEpoch = days_from_civil(1899, 12, 30);

constexpr const char* kMonths[] = {"JANUARY",   "FEBRUARY", "MARCH",    "APRIL",
                                   "MAY",       "JUNE",     "JULY",     "AUGUST",
                                   "SEPTEMBER", "OCTOBER",  "NOVEMBER", "DECEMBER"};

// 1..12 for an English month name or its first three letters or more.
int month_named(std::string_view upper) {
    // At least three letters, matched as a prefix of one full name in calendar order: "SEPT" gives
    // 9, "JUL" 7, "JU" 0 as too short, "MARCHX" 0 as longer than the name.
    if (upper.size() < 3) {
        return 0;
    }
    for (int i = 0; i < 12; ++i) {
        const std::string_view full = kMonths[i];
        if (upper.size() <= full.size() && full.substr(0, upper.size()) == upper) {
            return i + 1;
        }
    }
    return 0;
}

// One piece of a date: a number with its written width, or a word.
struct Part {
    bool number = false;
    int value = 0;
    std::size_t width = 0; // digits written
    std::string word;      // upper-case letters
};

// Splits the date part into numbers and words; separators ('-', '/', ',', '.', blanks) only
// part them.
bool date_parts(std::string_view s, std::vector<Part>& out) {
    // A number of more than 6 digits or any other character refuses the whole text; repeated
    // separators merge, so "31-Jan-2027" gives 31 (width 2), JAN, 2027 (width 4).
    std::size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (digit(c)) {
            Part p;
            p.number = true;
            while (i < s.size() && digit(s[i])) {
                if (p.width >= 6) {
                    return false;
                }
                p.value = p.value * 10 + (s[i] - '0');
                ++p.width;
                ++i;
            }
            out.push_back(p);
        } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            Part p;
            while (i < s.size() && ((s[i] >= 'a' && s[i] <= 'z') || (s[i] >= 'A' && s[i] <= 'Z'))) {
                p.word += static_cast<char>(s[i] >= 'a' ? s[i] - 'a' + 'A' : s[i]);
                ++i;
            }
            out.push_back(p);
        } else if (c == '-' || c == '/' || c == ',' || c == '.' || c == ' ') {
            ++i;
        } else {
            return false;
        }
    }
    return true;
}

// Two-digit years as Windows reads them: 00-29 are 2000-2029, 30-99 are 1930-1999.
int full_year(const Part& p) {
    // Three or more written digits are taken as they are; valid_date later refuses years below
    // 100.
    if (p.width <= 2) {
        return p.value < 30 ? 2000 + p.value : 1900 + p.value;
    }
    return p.value;
}

// Exactly three parts in one of four orders; a four-digit first number means year-month-day. Month
// and day ranges are left to valid_date, so "31/1/2027" reads month 31 and fails there, while
// "1/31/27" gives 2027-01-31.
bool read_calendar_day(std::string_view s, DateTime& out) {
    std::vector<Part> parts;
    if (!date_parts(s, parts) || parts.size() != 3) {
        return false;
    }
    const Part& a = parts[0];
    const Part& b = parts[1];
    const Part& c = parts[2];
    if (a.number && b.number && c.number) {
        if (a.width == 4) { // 2027-01-31
            out.year = a.value;
            out.month = b.value;
            out.day = c.value;
            return b.width <= 2 && c.width <= 2;
        }
        // For month/day/year both leading numbers have at most two digits and the year two or
        // four.
        if (a.width > 2 || b.width > 2 || (c.width != 2 && c.width != 4)) {
            return false;
        }
        out.month = a.value; // 1/31/2027, as Access reads it in SQL
        out.day = b.value;
        out.year = full_year(c);
        return true;
    }
    if (a.number && !b.number && c.number) { // 31-Jan-2027, 31 January 2027
        out.day = a.value;
        out.month = month_named(b.word);
        out.year = full_year(c);
        return a.width <= 2 && out.month != 0 && (c.width == 2 || c.width == 4);
    }
    if (!a.number && b.number && c.number) { // Jan 31, 2027
        out.month = month_named(a.word);
        out.day = b.value;
        out.year = full_year(c);
        return b.width <= 2 && out.month != 0 && (c.width == 2 || c.width == 4);
    }
    return false;
}

// Fraction means the seconds had a non-zero fraction.
enum class TimeRead { Ok, Bad, Fraction };

// "10:30", "10:30:15", "10:30:15.000", each with AM or PM after it or not.
TimeRead read_time(std::string_view s, DateTime& out, bool twelve_hour_allowed) {
    // One to three colon-separated fields of one or two digits, at least hours and minutes;
    // seconds default to 0. A fraction is allowed only after seconds and counts only when a digit
    // is non-zero, so "10:30:15.000" is Ok. With A, AM, P or PM, when allowed, the hour must be at
    // most 12: 12 AM gives 0, 12 PM 12, 1 PM 13.
    std::size_t i = 0;
    int fields[3] = {0, 0, 0};
    int count = 0;
    while (count < 3) {
        std::size_t width = 0;
        int value = 0;
        // Stops at three digits, so a three-digit field has width 3 and is refused.
        while (i < s.size() && digit(s[i]) && width < 3) {
            value = value * 10 + (s[i] - '0');
            ++width;
            ++i;
        }
        if (width == 0 || width > 2) {
            return TimeRead::Bad;
        }
        fields[count++] = value;
        if (i < s.size() && s[i] == ':') {
            ++i;
            continue;
        }
        break;
    }
    if (count < 2) {
        return TimeRead::Bad;
    }
    bool fraction = false;
    if (i < s.size() && s[i] == '.' && count == 3) {
        ++i;
        const std::size_t start = i;
        while (i < s.size() && digit(s[i])) {
            fraction = fraction || s[i] != '0';
            ++i;
        }
        if (i == start) {
            return TimeRead::Bad;
        }
    }
    std::string_view rest = trimmed(s.substr(i));
    int hour = fields[0];
    if (!rest.empty()) {
        const std::string mark = upper_ascii(rest);
        const bool pm = mark == "PM" || mark == "P";
        const bool am = mark == "AM" || mark == "A";
        if (!twelve_hour_allowed || (!pm && !am) || hour > 12) {
            return TimeRead::Bad;
        }
        hour = hour % 12 + (pm ? 12 : 0);
    }
    out.hour = hour;
    out.minute = fields[1];
    out.second = fields[2];
    // Checked after the AM/PM change, so "24:00" is refused.
    if (out.hour > 23 || out.minute > 59 || out.second > 59) {
        return TimeRead::Bad;
    }
    return fraction ? TimeRead::Fraction : TimeRead::Ok;
}

} // namespace

// A month outside 1 to 12 gives 0 days, so valid_date refuses any day in it.
int days_in_month(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) {
        return 0;
    }
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

// Only years 100 to 9999 and a real day of that month pass: 2027-02-29 fails, 2028-02-29 passes.
bool valid_date(const DateTime& d) {
    return d.year >= 100 && d.year <= 9999 && d.month >= 1 && d.month <= 12 && d.day >= 1 &&
           d.day <= days_in_month(d.year, d.month) && d.hour >= 0 && d.hour <= 23 &&
           d.minute >= 0 && d.minute <= 59 && d.second >= 0 && d.second <= 59;
}

// Splits at the digits just before the first colon: "Jan 31, 2027 10:30 PM" gives the day part
// "Jan 31, 2027" and the time "10:30 PM", which is 22:30. The ODBC forms want only a day, only a
// time, or both, with the day strictly as yyyy-mm-dd and no AM/PM; the Access form takes either
// part and every form read_calendar_day reads.
bool parse_date(std::string_view text, DateForm form, DateTime& out, Refusal& why) {
    const std::string_view s = trimmed(text);
    // Every refusal quotes at most the first 40 characters of the trimmed text.
    const auto bad = [&why, s]() {
        std::string detail = "'";
        detail.append(s.substr(0, 40));
        detail += "' is not a date";
        why = refusal("22007", detail);
        return false;
    };
    DateTime d;
    // Where the time starts: at the number before the first ':'.
    const auto colon = s.find(':');
    std::string_view day_part = s;
    std::string_view time_part;
    if (colon != std::string_view::npos) {
        std::size_t start = colon;
        while (start > 0 && digit(s[start - 1])) {
            --start;
        }
        day_part = trimmed(s.substr(0, start));
        time_part = s.substr(start);
        // Only the Access form drops a 'T' between day and time.
        if (!day_part.empty() && (day_part.back() == 'T' || day_part.back() == 't') &&
            form == DateForm::Access) {
            day_part.remove_suffix(1); // 2027-01-31T10:30:00
        }
        day_part = trimmed(day_part);
    }
    switch (form) {
    case DateForm::OdbcDate:
        if (!time_part.empty()) {
            return bad();
        }
        break;
    case DateForm::OdbcTime:
        if (!day_part.empty() || time_part.empty()) {
            return bad();
        }
        break;
    case DateForm::OdbcTimestamp:
        if (day_part.empty() || time_part.empty()) {
            return bad();
        }
        break;
    case DateForm::Access:
        if (day_part.empty() && time_part.empty()) {
            return bad();
        }
        break;
    }
    if (!day_part.empty()) {
        if (form == DateForm::Access) {
            if (!read_calendar_day(day_part, d)) {
                return bad();
            }
        } else {
            // yyyy-mm-dd, strictly.
            std::vector<Part> parts;
            if (day_part.find_first_not_of("0123456789-") != std::string_view::npos ||
                !date_parts(day_part, parts) || parts.size() != 3 || parts[0].width != 4 ||
                parts[1].width > 2 || parts[2].width > 2) {
                return bad();
            }
            d.year = parts[0].value;
            d.month = parts[1].value;
            d.day = parts[2].value;
        }
    }
    if (!time_part.empty()) {
        // A non-zero fraction gets its own refusal, 22008, rather than 22007.
        switch (read_time(time_part, d, form == DateForm::Access)) {
        case TimeRead::Bad:
            return bad();
        case TimeRead::Fraction: {
            std::string detail = "'";
            detail.append(s.substr(0, 40));
            detail += "' has a fraction of a second; the library keeps whole seconds";
            why = refusal("22008", detail);
            return false;
        }
        case TimeRead::Ok:
            break;
        }
    }
    // Checked last so the day and time parts, month lengths and leap years are tested together.
    if (!valid_date(d)) {
        return bad();
    }
    out = d;
    return true;
}

// The stored date form, fixed width, which is_stored_date recognizes.
std::string date_text(const DateTime& d) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", d.year, d.month, d.day, d.hour,
                  d.minute, d.second);
    return buf;
}

// Days since 1899-12-30: 1899-12-31 gives 1, 1900-01-01 gives 2.
std::int64_t day_number(int year, int month, int day) {
    return days_from_civil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) -
           kAccessEpoch;
}

DateTime date_of_day_number(std::int64_t days) {
    DateTime d;
    civil_from_days(days + kAccessEpoch, d.year, d.month, d.day);
    return d;
}

// The whole part counts days and the fraction the time of day, away from day 0 in both directions:
// 1900-01-01 06:00 gives 2.25, 1899-12-29 12:00 gives -1.5.
double date_serial(const DateTime& d) {
    const double days = static_cast<double>(day_number(d.year, d.month, d.day));
    const double time = (d.hour * 3600.0 + d.minute * 60.0 + d.second) / 86400.0;
    // Before day 0 the whole part counts back and the fraction still counts forward.
    return days < 0 ? days - time : days + time;
}

bool date_from_serial(double serial, DateTime& out, Refusal& why) {
    // Day numbers of 0100-01-01 and 9999-12-31.
    if (!std::isfinite(serial) || serial <= -657435.0 || serial >= 2958466.0) {
        why = refusal("22008", real_text(serial) + " is not a day of the years 100 to 9999");
        return false;
    }
    // The reverse of date_serial: truncation toward zero and the fraction's magnitude rounded to
    // seconds turn -1.5 into 1899-12-29 12:00. Rounding up to 86400 seconds carries into the next
    // day: 2.9999999 gives day 3 at 00:00:00.
    const double whole = std::trunc(serial);
    auto days = static_cast<std::int64_t>(whole);
    auto seconds = static_cast<std::int64_t>(std::llround(std::fabs(serial - whole) * 86400.0));
    if (seconds >= 86400) {
        ++days;
        seconds = 0;
    }
    DateTime d = date_of_day_number(days);
    d.hour = static_cast<int>(seconds / 3600);
    d.minute = static_cast<int>(seconds / 60 % 60);
    d.second = static_cast<int>(seconds % 60);
    if (!valid_date(d)) {
        why = refusal("22008", real_text(serial) + " is not a day of the years 100 to 9999");
        return false;
    }
    out = d;
    return true;
}

// Numbers are day serials; text and bytes are read in the Access form; Null is refused with 22018.
bool date_of_value(const Value& v, DateTime& out, Refusal& why) {
    switch (v.kind) {
    case Value::Kind::Integer:
        return date_from_serial(static_cast<double>(v.integer), out, why);
    case Value::Kind::Real:
        return date_from_serial(v.real, out, why);
    case Value::Kind::Text:
    case Value::Kind::Blob:
        return parse_date(v.bytes, DateForm::Access, out, why);
    case Value::Kind::Null:
        break;
    }
    why = refusal("22018", "Null is not a date");
    return false;
}

// Exactly 19 characters in the stored shape, then a strict parse so impossible days such as
// "2027-02-30 00:00:00" fail.
bool is_stored_date(std::string_view text) {
    if (text.size() != 19) {
        return false;
    }
    static constexpr std::string_view kShape = "0000-00-00 00:00:00";
    for (std::size_t i = 0; i < kShape.size(); ++i) {
        if (kShape[i] == '0' ? !digit(text[i]) : text[i] != kShape[i]) {
            return false;
        }
    }
    DateTime d;
    Refusal ignored;
    return parse_date(text, DateForm::OdbcTimestamp, d, ignored);
}

// --- GUIDs -----------------------------------------------------------------------------------

std::optional<std::string> guid_from_text(std::string_view text) {
    // Braces are stripped only as a pair around 36 characters; the result has hyphens at 8, 13, 18
    // and 23, hex digits elsewhere with lower case made upper, and no braces.
    std::string_view s = trimmed(text);
    if (s.size() == 38 && s.front() == '{' && s.back() == '}') {
        s = s.substr(1, 36);
    }
    if (s.size() != 36) {
        return std::nullopt;
    }
    std::string out(s);
    for (std::size_t i = 0; i < out.size(); ++i) {
        char& c = out[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-') {
                return std::nullopt;
            }
            continue;
        }
        if (c >= 'a' && c <= 'f') {
            c = static_cast<char>(c - 'a' + 'A');
        } else if (!digit(c) && !(c >= 'A' && c <= 'F')) {
            return std::nullopt;
        }
    }
    return out;
}

// Data1 to Data3 are printed as numbers and Data4 byte by byte, upper case without braces, the
// form guid_from_text gives.
std::string guid_text(const SQLGUID& g) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                  static_cast<unsigned>(g.Data1), static_cast<unsigned>(g.Data2),
                  static_cast<unsigned>(g.Data3), g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3],
                  g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return buf;
}

// The inverse of guid_text: in the canonical text Data4's first two bytes sit at 19 and 21 and the
// other six from 24 on, after the last hyphen.
bool guid_struct(std::string_view text, SQLGUID& out) {
    const auto canonical = guid_from_text(text);
    if (!canonical) {
        return false;
    }
    const auto hex = [&canonical](std::size_t at, std::size_t n) {
        return std::strtoul(canonical->substr(at, n).c_str(), nullptr, 16);
    };
    out.Data1 = static_cast<decltype(out.Data1)>(hex(0, 8));
    out.Data2 = static_cast<decltype(out.Data2)>(hex(9, 4));
    out.Data3 = static_cast<decltype(out.Data3)>(hex(14, 4));
    out.Data4[0] = static_cast<unsigned char>(hex(19, 2));
    out.Data4[1] = static_cast<unsigned char>(hex(21, 2));
    for (int k = 0; k < 6; ++k) {
        out.Data4[2 + k] = static_cast<unsigned char>(hex(24 + 2 * static_cast<std::size_t>(k), 2));
    }
    return true;
}

// --- fields ----------------------------------------------------------------------------------

namespace {

// The number a value stands for in a number field: numbers as they are, numeric text (and
// bytes holding numeric text) as its number.
bool number_of(const Value& in, std::string_view column, const FieldType& field, Value& out,
               Refusal& why) {
    // Null is refused here; numbers pass unchanged and text or bytes must match number_from_text.
    switch (in.kind) {
    case Value::Kind::Integer:
    case Value::Kind::Real:
        out = in;
        return true;
    case Value::Kind::Text:
    case Value::Kind::Blob:
        if (auto n = number_from_text(in.bytes)) {
            out = *n;
            return true;
        }
        break;
    case Value::Kind::Null:
        break;
    }
    why = refusal("22018", shown(in) + " is not a number, and " + field_named(column, field) +
                               " holds numbers");
    return false;
}

// Ranges: Byte 0 to 255, Short the int16 range, Long and Counter the int32 range. A real is
// rounded by std::nearbyint first, so 2.5 gives 2 and 3.5 gives 4; 300 into a Byte field is
// refused with 22003.
bool store_integer(const Value& in, const FieldType& field, std::string_view column, Value& out,
                   Refusal& why) {
    Value n;
    if (!number_of(in, column, field, n, why)) {
        return false;
    }
    std::int64_t low = INT32_MIN;
    std::int64_t high = INT32_MAX;
    if (field.type == AccessType::Byte) {
        low = 0;
        high = 255;
    } else if (field.type == AccessType::Short) {
        low = INT16_MIN;
        high = INT16_MAX;
    }
    std::int64_t i = n.integer;
    if (n.kind == Value::Kind::Real) {
        // Access rounds a fraction to the nearest whole number, halves to the even one.
        const double r = std::nearbyint(n.real);
        // A negated range test, so NaN, which fails every comparison, is refused too.
        if (!(r >= static_cast<double>(low) && r <= static_cast<double>(high))) {
            why = refusal("22003", shown(n) + " does not fit " + field_named(column, field) +
                                       ", which holds " + std::to_string(low) + " to " +
                                       std::to_string(high));
            return false;
        }
        i = static_cast<std::int64_t>(r);
    }
    if (i < low || i > high) {
        why = refusal("22003", shown(n) + " does not fit " + field_named(column, field) +
                                   ", which holds " + std::to_string(low) + " to " +
                                   std::to_string(high));
        return false;
    }
    out = Value::number(i);
    return true;
}

// Integers become doubles. For Single, a magnitude beyond FLT_MAX is refused and the rest is
// rounded to float precision but kept as a double, so 0.1 is stored as the float nearest 0.1.
bool store_real(const Value& in, const FieldType& field, std::string_view column, Value& out,
                Refusal& why) {
    Value n;
    if (!number_of(in, column, field, n, why)) {
        return false;
    }
    double d = n.kind == Value::Kind::Integer ? static_cast<double>(n.integer) : n.real;
    if (field.type == AccessType::Single) {
        if (std::fabs(d) > FLT_MAX) {
            why = refusal("22003", shown(n) + " does not fit " + field_named(column, field));
            return false;
        }
        d = static_cast<double>(static_cast<float>(d));
    }
    out.kind = Value::Kind::Real;
    out.real = d;
    return true;
}

bool store_exact(const Value& in, const FieldType& field, std::string_view column, Value& out,
                 Refusal& why) {
    const std::optional<ExactNumber> x = exact_of_value(in);
    if (!x && (in.kind == Value::Kind::Text || in.kind == Value::Kind::Blob) &&
        number_from_text(in.bytes)) {
        why = refusal("22003", shown(in) + " does not fit " + field_named(column, field));
        return false;
    }
    if (!x) {
        why = refusal("22018", shown(in) + " is not a number, and " + field_named(column, field) +
                                   " holds numbers");
        return false;
    }
    const ExactNumber rounded = exact_rounded(*x, field.scale);
    bool fits = whole_digits(rounded) <= field.precision - field.scale;
    if (field.type == AccessType::Currency && fits) {
        // A currency value is a 64-bit count of ten-thousandths.
        const std::string text = exact_text(rounded);
        const std::string limit =
            rounded.negative ? "-922337203685477.5808" : "922337203685477.5807";
        const std::string a = text.substr(rounded.negative ? 1 : 0);
        const std::string b = limit.substr(rounded.negative ? 1 : 0);
        // The unsigned texts are compared by length, then digit by digit, which orders them as
        // numbers when both have the same count of decimal places.
        fits = a.size() < b.size() || (a.size() == b.size() && a <= b);
    }
    if (!fits) {
        why = refusal("22003", shown(in) + " does not fit " + field_named(column, field));
        return false;
    }
    out = exact_storage(rounded);
    return true;
}

// Numbers give 1 for non-zero and 0 for zero; numeric text goes through the number path, so "-1"
// gives 1 and "0.0" gives 0; otherwise the trimmed word, compared in upper case, must be TRUE,
// YES, ON, FALSE, NO or OFF.
bool store_bit(const Value& in, const FieldType& field, std::string_view column, Value& out,
               Refusal& why) {
    switch (in.kind) {
    case Value::Kind::Null:
        out = Value::number(0); // a Yes/No field is never Null: it is No
        return true;
    case Value::Kind::Integer:
        out = Value::number(in.integer != 0 ? 1 : 0);
        return true;
    case Value::Kind::Real:
        out = Value::number(in.real != 0 ? 1 : 0);
        return true;
    case Value::Kind::Text:
    case Value::Kind::Blob: {
        if (auto n = number_from_text(in.bytes)) {
            return store_bit(*n, field, column, out, why);
        }
        const std::string word = upper_ascii(trimmed(in.bytes));
        if (word == "TRUE" || word == "YES" || word == "ON") {
            out = Value::number(1);
            return true;
        }
        if (word == "FALSE" || word == "NO" || word == "OFF") {
            out = Value::number(0);
            return true;
        }
        break;
    }
    }
    why = refusal("22018", shown(in) + " is not Yes or No, and " + field_named(column, field) +
                               " holds Yes or No");
    return false;
}

} // namespace

// Null passes unchanged into every field but a Yes/No one. Otherwise the field type decides: dates
// become the stored text form with the field named in any refusal, numbers written to a text field
// become their text (reals with 15 significant digits), Binary takes only text or bytes, and a
// GUID comes from bytes of SQLGUID's exact size or from its text form.
bool store_value(const Value& in, const FieldType& field, std::string_view column, Value& out,
                 Refusal& why) {
    if (in.kind == Value::Kind::Null && field.type != AccessType::Bit) {
        out = in;
        return true;
    }
    switch (field.type) {
    case AccessType::Counter:
    case AccessType::Byte:
    case AccessType::Short:
    case AccessType::Long:
        return store_integer(in, field, column, out, why);
    case AccessType::Single:
    case AccessType::Double:
        return store_real(in, field, column, out, why);
    case AccessType::Currency:
    case AccessType::Decimal:
        return store_exact(in, field, column, out, why);
    case AccessType::Bit:
        return store_bit(in, field, column, out, why);
    case AccessType::DateTime: {
        DateTime d;
        if (in.kind == Value::Kind::Blob) {
            why = refusal("22018", "bytes are not a date, and " + field_named(column, field) +
                                       " holds dates");
            return false;
        }
        if (!date_of_value(in, d, why)) {
            why.message += " (" + field_named(column, field) + ")";
            return false;
        }
        out = Value::text(date_text(d));
        return true;
    }
    case AccessType::Text:
    case AccessType::Memo:
        switch (in.kind) {
        case Value::Kind::Integer:
            out = Value::text(std::to_string(in.integer));
            return true;
        case Value::Kind::Real:
            out = Value::text(real_text(in.real));
            return true;
        default:
            // Bytes a client sent for a text field are its characters.
            out = Value::text(in.bytes);
            return true;
        }
    case AccessType::Binary:
    case AccessType::LongBinary:
        if (in.kind == Value::Kind::Text || in.kind == Value::Kind::Blob) {
            out.kind = Value::Kind::Blob;
            out.bytes = in.bytes;
            return true;
        }
        why = refusal("22018", shown(in) + " is not bytes, and " + field_named(column, field) +
                                   " holds bytes");
        return false;
    case AccessType::Guid:
        // Bytes of exactly SQLGUID's size are read as the structure first; other text or bytes
        // must be the written form.
        if (in.kind == Value::Kind::Blob && in.bytes.size() == sizeof(SQLGUID)) {
            SQLGUID g;
            std::memcpy(&g, in.bytes.data(), sizeof g);
            out = Value::text(guid_text(g));
            return true;
        }
        if (in.kind == Value::Kind::Text || in.kind == Value::Kind::Blob) {
            if (auto g = guid_from_text(in.bytes)) {
                out = Value::text(*g);
                return true;
            }
        }
        why = refusal("22018", shown(in) + " is not a GUID, and " + field_named(column, field) +
                                   " holds GUIDs");
        return false;
    }
    // Reached only by a type value outside the enumeration.
    return false;
}

// Gives the text a stored value should be read as, or none when no such text applies. Currency and
// Decimal are rounded to the field's scale, so a stored 12.5 in a scale-2 field reads "12.50".
// Single prints 7 significant digits, so a float-rounded 0.1 reads "0.1". Dates held as numbers or
// as text in another form are rewritten to the stored form; text already in that form gives none.
// Bytes in a text field are returned as they are.
std::optional<std::string> field_text(const Value& v, const FieldType& field) {
    if (v.kind == Value::Kind::Null) {
        return std::nullopt;
    }
    switch (field.type) {
    case AccessType::Currency:
    case AccessType::Decimal: {
        const std::optional<ExactNumber> x = exact_of_value(v);
        if (!x) {
            return std::nullopt;
        }
        return exact_text(exact_rounded(*x, field.scale));
    }
    case AccessType::Single:
        if (v.kind == Value::Kind::Real) {
            char buf[40];
            std::snprintf(buf, sizeof buf, "%.7g", v.real);
            return std::string(buf);
        }
        return std::nullopt;
    case AccessType::DateTime: {
        // A date written by another tool in another form still reads as a date.
        DateTime d;
        Refusal ignored;
        if ((v.kind == Value::Kind::Text && !is_stored_date(v.bytes)) ||
            v.kind == Value::Kind::Integer || v.kind == Value::Kind::Real) {
            if (date_of_value(v, d, ignored)) {
                return date_text(d);
            }
        }
        return std::nullopt;
    }
    case AccessType::Text:
    case AccessType::Memo:
        if (v.kind == Value::Kind::Blob) {
            return v.bytes; // bytes stored in a text field before the engine turned them to text
        }
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

} // namespace brevicor::engine
