/*
 * Registers with SQLite the scalar functions that give translated statements Access-style
 * expression behaviour: the arithmetic operators, conversion of a value into its declared field on
 * store, byte-based Windows-1252 text functions, and date functions. Each callback reads its
 * arguments into the library's Value with value_of, works only on Value, and returns through
 * result, or through refuse with the message of a Refusal. The arithmetic and text helpers all go
 * through operand and whole, so numeric text counts as a number and other text is refused with
 * 22018. Dates travel as stored date text; the date functions turn them into day numbers and
 * seconds and back. register_access_functions must run on a connection before any statement that
 * calls the brevicor_ names.
 */
#include "access_functions.hpp"

#include "access_types.hpp"
#include "field_values.hpp"
#include "store/text/case_fold.h"
#include "sql_tokens.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <ctime>
#include <limits>
#include <memory>

namespace brevicor::engine {

namespace {

// --- values in and out -----------------------------------------------------------------------

Value value_of(sqlite3_value* v) {
    // Any type not listed, which is SQLITE_NULL, leaves the default-constructed Value, which every
    // caller treats as Null.
    Value out;
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        out.kind = Value::Kind::Integer;
        out.integer = sqlite3_value_int64(v);
        break;
    case SQLITE_FLOAT:
        out.kind = Value::Kind::Real;
        out.real = sqlite3_value_double(v);
        break;
    case SQLITE_TEXT: {
        out.kind = Value::Kind::Text;
        // The text is fetched before its length because sqlite3_value_bytes reports the size of
        // the last conversion. If the pointer is null, "" is used so that assign never reads
        // through null.
        const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
        out.bytes.assign(p != nullptr ? p : "", static_cast<std::size_t>(sqlite3_value_bytes(v)));
        break;
    }
    case SQLITE_BLOB: {
        out.kind = Value::Kind::Blob;
        // A zero-length blob can come back as a null pointer; the "" fallback with size 0 gives
        // empty bytes.
        const auto* p = static_cast<const char*>(sqlite3_value_blob(v));
        out.bytes.assign(p != nullptr ? p : "", static_cast<std::size_t>(sqlite3_value_bytes(v)));
        break;
    }
    default:
        break;
    }
    return out;
}

void result(sqlite3_context* ctx, const Value& v) {
    // The reverse of value_of. SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed
    // because `v` is often a local that is gone once the callback returns.
    switch (v.kind) {
    case Value::Kind::Null:
        sqlite3_result_null(ctx);
        break;
    case Value::Kind::Integer:
        sqlite3_result_int64(ctx, v.integer);
        break;
    case Value::Kind::Real:
        sqlite3_result_double(ctx, v.real);
        break;
    case Value::Kind::Text:
        sqlite3_result_text64(ctx, v.bytes.data(), v.bytes.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        break;
    case Value::Kind::Blob:
        sqlite3_result_blob64(ctx, v.bytes.data(), v.bytes.size(), SQLITE_TRANSIENT);
        break;
    }
}

void refuse(sqlite3_context* ctx, const Refusal& why) {
    sqlite3_result_error(ctx, why.message.c_str(), static_cast<int>(why.message.size()));
}

Value real(double d) {
    Value v;
    v.kind = Value::Kind::Real;
    v.real = d;
    return v;
}

bool is_number(const Value& v) {
    return v.kind == Value::Kind::Integer || v.kind == Value::Kind::Real;
}
bool is_text(const Value& v) {
    return v.kind == Value::Kind::Text || v.kind == Value::Kind::Blob;
}
double as_double(const Value& v) {
    // Only Integer is tested; anything else is read as real, so callers pass only values that
    // operand has already made numeric.
    return v.kind == Value::Kind::Integer ? static_cast<double>(v.integer) : v.real;
}

// The text form `&` and Len give a value.
std::string text_of(const Value& v) {
    // Null gives empty text, which is what lets & treat a single Null side as nothing. Numbers
    // give their digits, so Len(125) is 3.
    switch (v.kind) {
    case Value::Kind::Integer:
        return std::to_string(v.integer);
    case Value::Kind::Real:
        return real_text(v.real);
    case Value::Kind::Text:
    case Value::Kind::Blob:
        return v.bytes;
    case Value::Kind::Null:
        break;
    }
    return {};
}

// The number an operand of arithmetic stands for; numeric text counts, other text is refused.
bool operand(const Value& v, const char* op, Value& out, Refusal& why) {
    // Numbers pass through unchanged. Text or bytes count only when number_from_text reads a
    // number from them. Anything else is refused with 22018, and `op` names the operator in the
    // message.
    if (is_number(v)) {
        out = v;
        return true;
    }
    if (is_text(v)) {
        if (auto n = number_from_text(v.bytes)) {
            out = *n;
            return true;
        }
    }
    why = refusal("22018", shown(v) + " is not a number, so it cannot take part in " +
                               std::string(op) + "; join text with & or +");
    return false;
}

Value sum(const Value& a, const Value& b) {
    // Integers add exactly while the result fits in 64 bits. On overflow, such as INT64_MAX + 1,
    // or when either side is Real, the sum is taken in double.
    if (a.kind == Value::Kind::Integer && b.kind == Value::Kind::Integer) {
        std::int64_t r = 0;
        if (!__builtin_add_overflow(a.integer, b.integer, &r)) {
            return Value::number(r);
        }
    }
    return real(as_double(a) + as_double(b));
}

Value difference(const Value& a, const Value& b) {
    // Follows the same rule as sum: exact integer subtraction unless __builtin_sub_overflow
    // reports overflow, and double otherwise.
    if (a.kind == Value::Kind::Integer && b.kind == Value::Kind::Integer) {
        std::int64_t r = 0;
        if (!__builtin_sub_overflow(a.integer, b.integer, &r)) {
            return Value::number(r);
        }
    }
    return real(as_double(a) - as_double(b));
}

// A date stored in a text value, as a day number (dates take part in + and - as Access's do).
std::optional<double> stored_date(const Value& v) {
    // Only Text that is_stored_date accepts counts as a date; everything else returns nullopt, and
    // callers fall back to plain arithmetic. The form has already been checked, so the parse's
    // refusal is not examined.
    if (v.kind != Value::Kind::Text || !is_stored_date(v.bytes)) {
        return std::nullopt;
    }
    DateTime d;
    Refusal ignored;
    parse_date(v.bytes, DateForm::OdbcTimestamp, d, ignored);
    return date_serial(d);
}

bool date_result(double serial, Value& out, Refusal& why) {
    // Turns a day number back into stored date text. date_from_serial's refusal is passed on when
    // the serial has no date.
    DateTime d;
    if (!date_from_serial(serial, d, why)) {
        return false;
    }
    out = Value::text(date_text(d));
    return true;
}

using Binary = bool (*)(const Value&, const Value&, Value&, Refusal&);

// Each operator becomes its own SQLite callback by taking the operation as a template argument.
// argv always has two entries, because every binary<...> entry in kFunctions is registered with
// two arguments.
template <Binary op> void binary(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const Value a = value_of(argv[0]);
    const Value b = value_of(argv[1]);
    Value out;
    Refusal why;
    if (op(a, b, out, why)) {
        result(ctx, out);
    } else {
        refuse(ctx, why);
    }
}

bool plus(const Value& a, const Value& b, Value& out, Refusal& why) {
    // The order of cases matters. Null wins over everything. Then two texts join, so '2' + '3'
    // gives '23'. Then a stored date plus a number moves that date's day number by the number.
    // Only after that are both sides read as numbers.
    if (a.kind == Value::Kind::Null || b.kind == Value::Kind::Null) {
        out = Value{};
        return true;
    }
    if (is_text(a) && is_text(b)) {
        out = Value::text(a.bytes + b.bytes);
        return true;
    }
    if (is_number(b)) {
        if (auto day = stored_date(a)) {
            return date_result(*day + as_double(b), out, why);
        }
    }
    if (is_number(a)) {
        if (auto day = stored_date(b)) {
            return date_result(as_double(a) + *day, out, why);
        }
    }
    Value x;
    Value y;
    if (!operand(a, "+ with a number", x, why) || !operand(b, "+ with a number", y, why)) {
        return false;
    }
    out = sum(x, y);
    return true;
}

bool concat(const Value& a, const Value& b, Value& out, Refusal&) {
    // Unlike the arithmetic operators, & yields Null only when both sides are Null. A single Null
    // side adds empty text, so Null & 'x' gives 'x', and numbers join in their text_of form.
    if (a.kind == Value::Kind::Null && b.kind == Value::Kind::Null) {
        out = Value{};
        return true;
    }
    out = Value::text(text_of(a) + text_of(b));
    return true;
}

bool minus(const Value& a, const Value& b, Value& out, Refusal& why) {
    // Two stored dates give the real number of days between them. A stored date minus a number
    // gives an earlier date. A number minus date text is not a date case here and goes on to
    // operand.
    if (a.kind == Value::Kind::Null || b.kind == Value::Kind::Null) {
        out = Value{};
        return true;
    }
    if (auto day = stored_date(a)) {
        if (auto other = stored_date(b)) {
            out = real(*day - *other);
            return true;
        }
        if (is_number(b)) {
            return date_result(*day - as_double(b), out, why);
        }
    }
    Value x;
    Value y;
    if (!operand(a, "-", x, why) || !operand(b, "-", y, why)) {
        return false;
    }
    out = difference(x, y);
    return true;
}

bool times(const Value& a, const Value& b, Value& out, Refusal& why) {
    if (a.kind == Value::Kind::Null || b.kind == Value::Kind::Null) {
        out = Value{};
        return true;
    }
    Value x;
    Value y;
    if (!operand(a, "*", x, why) || !operand(b, "*", y, why)) {
        return false;
    }
    std::int64_t r = 0;
    // The product stays an exact integer unless __builtin_mul_overflow reports overflow; then, or
    // when either side is Real, it is taken in double.
    if (x.kind == Value::Kind::Integer && y.kind == Value::Kind::Integer &&
        !__builtin_mul_overflow(x.integer, y.integer, &r)) {
        out = Value::number(r);
    } else {
        out = real(as_double(x) * as_double(y));
    }
    return true;
}

bool nonzero(const Value& y, Refusal& why) {
    // The comparison is done on the double value, so integer 0, 0.0 and -0.0 are all refused with
    // 22012 instead of giving an infinity.
    if (as_double(y) == 0) {
        why = refusal("22012", "a number was divided by zero");
        return false;
    }
    return true;
}

bool divide(const Value& a, const Value& b, Value& out, Refusal& why) {
    if (a.kind == Value::Kind::Null || b.kind == Value::Kind::Null) {
        out = Value{};
        return true;
    }
    Value x;
    Value y;
    // Both operands are converted before the divisor is checked, so a not-a-number refusal is
    // reported ahead of a division by zero. 7 / 2 gives 3.5 even with two integers.
    if (!operand(a, "/", x, why) || !operand(b, "/", y, why) || !nonzero(y, why)) {
        return false;
    }
    out = real(as_double(x) / as_double(y)); // Access's / always divides exactly; \ is whole
    return true;
}

// Access rounds the operands of \ and Mod to whole numbers, halves to the even one.
bool whole(const Value& v, std::int64_t& out, Refusal& why) {
    // Integers pass as they are. Reals go through std::nearbyint, which in the default rounding
    // mode gives 2.5 → 2, 3.5 → 4 and -2.5 → -2. The ±9.2e18 test keeps the cast inside int64 and
    // also rejects NaN, since every comparison with NaN is false.
    if (v.kind == Value::Kind::Integer) {
        out = v.integer;
        return true;
    }
    const double r = std::nearbyint(v.real);
    if (!(r > -9.2e18 && r < 9.2e18)) {
        why = refusal("22003", shown(v) + " is too large for a whole-number operation");
        return false;
    }
    out = static_cast<std::int64_t>(r);
    return true;
}

template <bool kRemainderOnly>
bool whole_division(const Value& a, const Value& b, Value& out, Refusal& why, const char* op) {
    if (a.kind == Value::Kind::Null || b.kind == Value::Kind::Null) {
        out = Value{};
        return true;
    }
    Value x;
    Value y;
    std::int64_t i = 0;
    std::int64_t j = 0;
    if (!operand(a, op, x, why) || !operand(b, op, y, why) || !whole(x, i, why) ||
        !whole(y, j, why)) {
        return false;
    }
    if (j == 0) {
        why = refusal("22012", "a number was divided by zero");
        return false;
    }
    // A divisor of -1 is handled apart because INT64_MIN / -1 overflows int64. The quotient is
    // then the negation, except that INT64_MIN, whose negation does not fit, is returned as it is;
    // the remainder is always 0.
    if (j == -1) {
        out = Value::number(kRemainderOnly ? 0 : (i == INT64_MIN ? i : -i));
        return true;
    }
    out = Value::number(kRemainderOnly ? i % j : i / j);
    return true;
}

bool int_divide(const Value& a, const Value& b, Value& out, Refusal& why) {
    return whole_division<false>(a, b, out, why, "\\");
}
bool mod(const Value& a, const Value& b, Value& out, Refusal& why) {
    return whole_division<true>(a, b, out, why, "Mod");
}

// SQLite's %: the remainder of the operands cut to whole numbers.
bool remainder(const Value& a, const Value& b, Value& out, Refusal& why) {
    // This differs from Mod only in how operands become whole: cut truncates toward zero after
    // clamping into int64 range. So 7.9 % 2 is 7 % 2 = 1, while 7.9 Mod 2 rounds to 8 and gives 0.
    if (a.kind == Value::Kind::Null || b.kind == Value::Kind::Null) {
        out = Value{};
        return true;
    }
    Value x;
    Value y;
    if (!operand(a, "%", x, why) || !operand(b, "%", y, why)) {
        return false;
    }
    const auto cut = [](const Value& v) {
        return v.kind == Value::Kind::Integer
                   ? v.integer
                   : static_cast<std::int64_t>(std::clamp(v.real, -9.2e18, 9.2e18));
    };
    const std::int64_t i = cut(x);
    const std::int64_t j = cut(y);
    if (j == 0) {
        why = refusal("22012", "a number was divided by zero");
        return false;
    }
    // j == -1 gives 0 directly, which avoids the INT64_MIN % -1 overflow.
    out = Value::number(j == -1 ? 0 : i % j);
    return true;
}

bool power(const Value& a, const Value& b, Value& out, Refusal& why) {
    if (a.kind == Value::Kind::Null || b.kind == Value::Kind::Null) {
        out = Value{};
        return true;
    }
    Value x;
    Value y;
    if (!operand(a, "^", x, why) || !operand(b, "^", y, why)) {
        return false;
    }
    // The power is always computed in double, so 2 ^ 3 gives the real 8.0. Infinite or NaN
    // results, such as 0 ^ -1 or (-8) ^ 0.5, are refused with 22003.
    const double r = std::pow(as_double(x), as_double(y));
    if (!std::isfinite(r)) {
        why = refusal("22003", shown(x) + " ^ " + shown(y) + " has no finite value");
        return false;
    }
    out = real(r);
    return true;
}

// The number an argument of SQLite's numeric functions stands for; text that is not a number
// is refused rather than read as 0.
void number(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // Null passes through as Null. Accepted numeric text comes back as its number, so the caller
    // receives a number instead of the text.
    const Value a = value_of(argv[0]);
    if (a.kind == Value::Kind::Null) {
        sqlite3_result_null(ctx);
        return;
    }
    Value x;
    Refusal why;
    if (!operand(a, "a numeric function", x, why)) {
        refuse(ctx, why);
        return;
    }
    result(ctx, x);
}

void negate(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const Value a = value_of(argv[0]);
    if (a.kind == Value::Kind::Null) {
        sqlite3_result_null(ctx);
        return;
    }
    Value x;
    Refusal why;
    if (!operand(a, "-", x, why)) {
        refuse(ctx, why);
        return;
    }
    // INT64_MIN has no int64 negation, so it and every Real are negated in double.
    if (x.kind == Value::Kind::Integer && x.integer != INT64_MIN) {
        sqlite3_result_int64(ctx, -x.integer);
    } else {
        sqlite3_result_double(ctx, -as_double(x));
    }
}

// --- storing into a field --------------------------------------------------------------------

void delete_field(void* p) {
    // This is the destructor handed to sqlite3_set_auxdata; SQLite calls it whenever it drops the
    // cached FieldType.
    delete static_cast<FieldType*>(p);
}

// brevicor_store(value, declaration, column)
void store(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // The parsed field type is cached as auxdata on argument 1, so a declaration that stays the
    // same across a statement's rows is parsed once. A declaration that field_from_declaration
    // cannot read returns the value unchanged.
    auto* field = static_cast<FieldType*>(sqlite3_get_auxdata(ctx, 1));
    if (field == nullptr) {
        const auto* decl = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
        const auto parsed = field_from_declaration(decl != nullptr ? decl : "", false);
        if (!parsed) {
            sqlite3_result_value(ctx, argv[0]);
            return;
        }
        field = new FieldType(*parsed);
        // sqlite3_set_auxdata takes ownership, and SQLite may run delete_field straight away.
        // Reading the slot back shows whether the object still exists; if it does not, only the
        // local `parsed` copy can be used.
        sqlite3_set_auxdata(ctx, 1, field, &delete_field);
        field = static_cast<FieldType*>(sqlite3_get_auxdata(ctx, 1));
        if (field == nullptr) {
            // SQLite may drop the cached value at once; work from the parsed one.
            Value out;
            Refusal why;
            const auto* column = reinterpret_cast<const char*>(sqlite3_value_text(argv[2]));
            if (store_value(value_of(argv[0]), *parsed, column != nullptr ? column : "", out,
                            why)) {
                result(ctx, out);
            } else {
                refuse(ctx, why);
            }
            return;
        }
    }
    Value out;
    Refusal why;
    const auto* column = reinterpret_cast<const char*>(sqlite3_value_text(argv[2]));
    // store_value converts the value to the field or refuses it. The column name from argument 2,
    // or empty text when that argument is Null, is passed along.
    if (store_value(value_of(argv[0]), *field, column != nullptr ? column : "", out, why)) {
        result(ctx, out);
    } else {
        refuse(ctx, why);
    }
}

// --- text functions --------------------------------------------------------------------------
// Library text is Windows-1252: one byte is one character. These are the functions that count
// or change characters.

constexpr std::array<unsigned char, 256> upper_table() {
    // The table starts as the identity. Then, for each byte whose fold differs, that byte is
    // recorded as the upper form of its folded byte. When two bytes fold to the same one, the
    // later, higher byte wins. Bytes with no fold keep mapping to themselves.
    std::array<unsigned char, 256> t{};
    for (int c = 0; c < 256; ++c) {
        t[static_cast<std::size_t>(c)] = static_cast<unsigned char>(c);
    }
    for (int c = 0; c < 256; ++c) {
        const unsigned char lower = text::FoldCase1252(static_cast<unsigned char>(c));
        if (lower != c) {
            t[lower] = static_cast<unsigned char>(c);
        }
    }
    return t;
}
// The table is built at compile time, which requires text::FoldCase1252 to be usable in a constant
// expression.
constexpr std::array<unsigned char, 256> kUpper = upper_table();

// A Null in any argument makes the whole result Null. This is checked before any argument is
// converted or validated, so Left(Null, -1) gives Null, not a refusal.
bool any_null(int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            return true;
        }
    }
    return false;
}

// A whole-number argument of a text function; `least` is the smallest it may be.
bool count_argument(sqlite3_context* ctx, sqlite3_value* v, std::int64_t least, const char* what,
                    std::int64_t& out) {
    // Numeric text is accepted and reals are rounded half to even by whole, so Left('abc', '1.5')
    // takes 2 bytes. Values under `least` are refused with 22023, with `what` in the message.
    Value n;
    Refusal why;
    if (!operand(value_of(v), what, n, why) || !whole(n, out, why)) {
        refuse(ctx, why);
        return false;
    }
    if (out < least) {
        refuse(ctx, refusal("22023", std::string(what) + " must be " + std::to_string(least) +
                                         " or more, not " + std::to_string(out)));
        return false;
    }
    return true;
}

void text_result(sqlite3_context* ctx, const std::string& s) {
    sqlite3_result_text64(ctx, s.data(), s.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

void len(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (any_null(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    // Counts the bytes of the text form, which under Windows-1252 equals characters. Numbers are
    // measured through text_of.
    sqlite3_result_int64(ctx, static_cast<std::int64_t>(text_of(value_of(argv[0])).size()));
}

void left(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    std::int64_t n = 0;
    if (any_null(argc, argv)) {
        sqlite3_result_null(ctx);
    } else if (count_argument(ctx, argv[1], 0, "the length Left takes", n)) {
        const std::string s = text_of(value_of(argv[0]));
        // A length past the end is cut to the text's size, so Left('abc', 10) gives 'abc' and
        // Left('abc', 0) gives ''.
        text_result(ctx, s.substr(0, static_cast<std::size_t>(std::min<std::int64_t>(
                                         n, static_cast<std::int64_t>(s.size())))));
    }
}

void right(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    std::int64_t n = 0;
    if (any_null(argc, argv)) {
        sqlite3_result_null(ctx);
    } else if (count_argument(ctx, argv[1], 0, "the length Right takes", n)) {
        const std::string s = text_of(value_of(argv[0]));
        // keep is at most the size, so the substr start never underflows: Right('hello', 2) starts
        // at 3 and gives 'lo'.
        const auto keep = static_cast<std::size_t>(
            std::min<std::int64_t>(n, static_cast<std::int64_t>(s.size())));
        text_result(ctx, s.substr(s.size() - keep));
    }
}

// Mid(text, start[, length]); start counts from 1.
void mid(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    std::int64_t start = 0;
    // Without a third argument, length is the int64 maximum, so the rest of the text is taken.
    std::int64_t length = std::numeric_limits<std::int64_t>::max();
    if (any_null(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    if (!count_argument(ctx, argv[1], 1, "the start Mid takes", start) ||
        (argc == 3 && !count_argument(ctx, argv[2], 0, "the length Mid takes", length))) {
        return;
    }
    const std::string s = text_of(value_of(argv[0]));
    // A start past the last byte gives empty text: Mid('abc', 4) is ''. Mid('abc', 3) gives 'c',
    // since from is 2 and one byte remains. start is at least 1 here, so start - 1 never goes
    // negative.
    if (static_cast<std::uint64_t>(start) > s.size()) {
        text_result(ctx, "");
        return;
    }
    const auto from = static_cast<std::size_t>(start - 1);
    const auto n = static_cast<std::size_t>(
        std::min<std::int64_t>(length, static_cast<std::int64_t>(s.size() - from)));
    text_result(ctx, s.substr(from, n));
}

template <bool kUpperCase> void change_case(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    std::string s = text_of(value_of(argv[0]));
    for (char& c : s) {
        const auto b = static_cast<unsigned char>(c);
        // Case changes byte by byte: upper case goes through kUpper, and lower case goes through
        // the fold itself.
        c = static_cast<char>(kUpperCase ? kUpper[b] : text::FoldCase1252(b));
    }
    text_result(ctx, s);
}

// Where `needle` first lies in `hay` at or after `from` (0-based); 1-based, 0 when nowhere.
std::int64_t find_from(const std::string& hay, const std::string& needle, std::size_t from,
                       bool blind) {
    // A start past the end finds nothing, and an empty needle is found at the start itself. So
    // InStr(4, 'abc', '') gives 4 and InStr(5, 'abc', '') gives 0.
    if (from > hay.size()) {
        return 0;
    }
    if (needle.empty()) {
        return static_cast<std::int64_t>(from + 1);
    }
    for (std::size_t i = from; i + needle.size() <= hay.size(); ++i) {
        bool same = true;
        for (std::size_t k = 0; k < needle.size() && same; ++k) {
            const auto a = static_cast<unsigned char>(hay[i + k]);
            const auto b = static_cast<unsigned char>(needle[k]);
            // With `blind`, both bytes are folded before they are compared, so 'A' matches 'a'.
            same = blind ? text::FoldCase1252(a) == text::FoldCase1252(b) : a == b;
        }
        if (same) {
            return static_cast<std::int64_t>(i + 1);
        }
    }
    return 0;
}

// InStr([start,] text, sought[, compare]): case-blind as = is, unless compare is 0.
void instr(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (any_null(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    std::int64_t start = 1;
    // With three or four arguments the start comes first, and text and sought move one place
    // right; `first` marks where the text is.
    int first = 0;
    if (argc >= 3) {
        if (!count_argument(ctx, argv[0], 1, "the start InStr takes", start)) {
            return;
        }
        first = 1;
    }
    bool blind = true;
    if (argc == 4) {
        std::int64_t compare = 0;
        if (!count_argument(ctx, argv[3], 0, "InStr's comparison", compare)) {
            return;
        }
        // Any compare other than 0 keeps the search case-blind, and 0 makes it byte-exact. A
        // negative compare has already been refused, since least is 0.
        blind = compare != 0;
    }
    const std::string hay = text_of(value_of(argv[first]));
    const std::string needle = text_of(value_of(argv[first + 1]));
    sqlite3_result_int64(ctx, find_from(hay, needle, static_cast<std::size_t>(start - 1), blind));
}

// {fn LOCATE(sought, text[, start])}
void locate(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (any_null(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    std::int64_t start = 1;
    if (argc == 3 && !count_argument(ctx, argv[2], 1, "the start LOCATE takes", start)) {
        return;
    }
    // The argument order is the reverse of InStr's, sought first, and this search is always
    // byte-exact.
    sqlite3_result_int64(ctx, find_from(text_of(value_of(argv[1])), text_of(value_of(argv[0])),
                                        static_cast<std::size_t>(start - 1), false));
}

void ascii(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const Value v = value_of(argv[0]);
    const std::string s = text_of(v);
    // Empty text has no first byte, so it gives Null just as a Null argument does. Otherwise the
    // result is the byte's value, 0 to 255.
    if (v.kind == Value::Kind::Null || s.empty()) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_int(ctx, static_cast<unsigned char>(s[0]));
}

void character(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    std::int64_t code = 0;
    if (any_null(argc, argv)) {
        sqlite3_result_null(ctx);
    } else if (count_argument(ctx, argv[0], 0, "a character code", code)) {
        // count_argument has already refused codes below 0; codes above 255 would not fit in one
        // Windows-1252 byte.
        if (code > 255) {
            refuse(ctx,
                   refusal("22023", "a character code is 0 to 255, not " + std::to_string(code)));
            return;
        }
        text_result(ctx, std::string(1, static_cast<char>(code)));
    }
}

// --- dates -----------------------------------------------------------------------------------

bool date_argument(sqlite3_context* ctx, sqlite3_value* v, DateTime& out) {
    Refusal why;
    const Value value = value_of(v);
    // Blobs are refused with 22018 here, before date_of_value sees them.
    if (value.kind == Value::Kind::Blob) {
        refuse(ctx, refusal("22018", "bytes are not a date"));
        return false;
    }
    if (!date_of_value(value, out, why)) {
        refuse(ctx, why);
        return false;
    }
    return true;
}

void date_out(sqlite3_context* ctx, const DateTime& d) {
    // Every date result is written through here, so a date that fails valid_date, whether from
    // DateAdd, DateSerial or CDate, is refused with 22008 instead of returned.
    if (!valid_date(d)) {
        refuse(ctx, refusal("22008", "the date falls outside the years 100 to 9999"));
        return;
    }
    text_result(ctx, date_text(d));
}

DateTime local_now() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    // localtime_r gives local wall-clock time. tm_sec can be 60 during a leap second, so it is
    // clamped to 59.
    localtime_r(&t, &tm);
    DateTime d;
    d.year = tm.tm_year + 1900;
    d.month = tm.tm_mon + 1;
    d.day = tm.tm_mday;
    d.hour = tm.tm_hour;
    d.minute = tm.tm_min;
    d.second = std::min(tm.tm_sec, 59);
    return d;
}

void now(sqlite3_context* ctx, int, sqlite3_value**) {
    date_out(ctx, local_now());
}
void today(sqlite3_context* ctx, int, sqlite3_value**) {
    DateTime d = local_now();
    d.hour = d.minute = d.second = 0;
    date_out(ctx, d);
}
void time_now(sqlite3_context* ctx, int, sqlite3_value**) {
    const DateTime n = local_now();
    // Only the clock fields are set; the date fields keep DateTime's defaults.
    DateTime d;
    d.hour = n.hour;
    d.minute = n.minute;
    d.second = n.second;
    date_out(ctx, d);
}

// 1 = Sunday ... 7 = Saturday.
int weekday_of(const DateTime& d) {
    // Adding 6 gives day 0 a remainder of 6, so day 0 maps to 7 and day 1 to 1. The + 7 and second
    // % 7 keep negative day numbers in range, because C++ % keeps the sign: day -1 gives 5 + 1 =
    // 6.
    const std::int64_t days = day_number(d.year, d.month, d.day);
    // 1899-12-30 was a Saturday.
    return static_cast<int>(((days + 6) % 7 + 7) % 7) + 1;
}

// These parts are shared by date_part, DateAdd and DateDiff; in date_part, Week and Weekday both
// give weekday_of.
enum class Part { Year, Quarter, Month, DayOfYear, Day, Weekday, Week, Hour, Minute, Second };

// One callback is made for each Part, always called with one argument. Quarter for July gives (7 -
// 1) / 3 + 1 = 3. DayOfYear counts from 1 January, so 1 March 2000 gives 60 + 1 = 61.
template <Part part> void date_part(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (any_null(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    DateTime d;
    if (!date_argument(ctx, argv[0], d)) {
        return;
    }
    int r = 0;
    switch (part) {
    case Part::Year:
        r = d.year;
        break;
    case Part::Quarter:
        r = (d.month - 1) / 3 + 1;
        break;
    case Part::Month:
        r = d.month;
        break;
    case Part::DayOfYear:
        r = static_cast<int>(day_number(d.year, d.month, d.day) - day_number(d.year, 1, 1)) + 1;
        break;
    case Part::Day:
        r = d.day;
        break;
    case Part::Weekday:
    case Part::Week:
        r = weekday_of(d);
        break;
    case Part::Hour:
        r = d.hour;
        break;
    case Part::Minute:
        r = d.minute;
        break;
    case Part::Second:
        r = d.second;
        break;
    }
    sqlite3_result_int(ctx, r);
}

// The intervals of DateAdd and DateDiff, and of TIMESTAMPADD and TIMESTAMPDIFF (which the
// translation passes as these names).
std::optional<Part> interval_named(std::string name) {
    // Case is ignored through upper_ascii, so 'yyyy' and 'YYYY' both name Year; an unknown name
    // returns nullopt.
    name = upper_ascii(name);
    if (name == "YYYY") {
        return Part::Year;
    }
    if (name == "Q") {
        return Part::Quarter;
    }
    if (name == "M") {
        return Part::Month;
    }
    if (name == "Y") {
        return Part::DayOfYear;
    }
    if (name == "D") {
        return Part::Day;
    }
    if (name == "W") {
        return Part::Weekday;
    }
    if (name == "WW") {
        return Part::Week;
    }
    if (name == "H") {
        return Part::Hour;
    }
    if (name == "N") {
        return Part::Minute;
    }
    if (name == "S") {
        return Part::Second;
    }
    return std::nullopt;
}

bool interval_argument(sqlite3_context* ctx, sqlite3_value* v, Part& out) {
    const std::string name = text_of(value_of(v));
    const auto part = interval_named(name);
    if (!part) {
        std::string detail = "'";
        // Only the first 20 bytes of a bad name go into the message.
        detail.append(name, 0, 20);
        detail += "' is not an interval: use yyyy, q, m, y, d, w, ww, h, n or s";
        refuse(ctx, refusal("22023", detail));
        return false;
    }
    out = *part;
    return true;
}

DateTime add_months(DateTime d, std::int64_t months, bool& ok) {
    // Months are counted from year 0 as one integer. 31 January 2000 plus 1 gives 24001, which is
    // year 2000, month 2, with the day cut from 31 to 29. Totals before January of year 100 or
    // after December 9999 set ok to false and return `d` unchanged.
    const std::int64_t total = static_cast<std::int64_t>(d.year) * 12 + (d.month - 1) + months;
    if (total < 100 * 12 || total > 9999 * 12 + 11) {
        ok = false;
        return d;
    }
    d.year = static_cast<int>(total / 12);
    d.month = static_cast<int>(total % 12) + 1;
    d.day = std::min(d.day, days_in_month(d.year, d.month)); // Jan 31 + 1 month: Feb 28/29
    ok = true;
    return d;
}

// DateAdd(interval, number, date)
void date_add(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (any_null(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    Part part = Part::Day;
    DateTime d;
    Value n;
    Refusal why;
    std::int64_t count = 0;
    if (!interval_argument(ctx, argv[0], part)) {
        return;
    }
    if (!operand(value_of(argv[1]), "DateAdd", n, why) || !whole(n, count, why)) {
        refuse(ctx, why);
        return;
    }
    if (!date_argument(ctx, argv[2], d)) {
        return;
    }
    // Beyond these counts every interval leaves the years 100 to 9999.
    if (count < -400000000000LL || count > 400000000000LL) {
        refuse(ctx, refusal("22008", "the date falls outside the years 100 to 9999"));
        return;
    }
    bool ok = true;
    switch (part) {
    case Part::Year:
        d = add_months(d, count * 12, ok);
        break;
    case Part::Quarter:
        d = add_months(d, count * 3, ok);
        break;
    case Part::Month:
        d = add_months(d, count, ok);
        break;
    case Part::DayOfYear:
    case Part::Day:
    case Part::Weekday:
    case Part::Week:
    case Part::Hour:
    case Part::Minute:
    case Part::Second: {
        // Day, DayOfYear and Weekday all move by whole days, and Week moves by 7 days. The date
        // and time become one count of seconds, the interval is added, and the sum is split back
        // into a date and a time.
        const std::int64_t unit = part == Part::Week     ? 7 * 86400
                                  : part == Part::Hour   ? 3600
                                  : part == Part::Minute ? 60
                                  : part == Part::Second ? 1
                                                         : 86400;
        // With count within ±4e11, even count * 604800 for weeks stays near 2.4e17, well inside
        // int64.
        const std::int64_t seconds = day_number(d.year, d.month, d.day) * 86400 + d.hour * 3600 +
                                     d.minute * 60 + d.second + count * unit;
        // This is floor division for negative totals. seconds = -1 gives days = -1 and rest =
        // 86399, which is 23:59:59 the day before day 0; plain / would give day 0 and a negative
        // rest.
        const std::int64_t days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
        const std::int64_t rest = seconds - days * 86400;
        DateTime r = date_of_day_number(days);
        r.hour = static_cast<int>(rest / 3600);
        r.minute = static_cast<int>(rest / 60 % 60);
        r.second = static_cast<int>(rest % 60);
        d = r;
        break;
    }
    }
    if (!ok) {
        refuse(ctx, refusal("22008", "the date falls outside the years 100 to 9999"));
        return;
    }
    date_out(ctx, d);
}

// Rounds toward minus infinity for positive b: floor_div(-1, 7) is -1 and floor_div(-7, 7) is -1,
// where C++ / would give 0 and -1.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// DateDiff(interval, date1, date2): how many interval boundaries lie between them, as Access
// counts them (days by calendar day, months by calendar month...).
void date_diff(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (any_null(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    Part part = Part::Day;
    DateTime a;
    DateTime b;
    if (!interval_argument(ctx, argv[0], part) || !date_argument(ctx, argv[1], a) ||
        !date_argument(ctx, argv[2], b)) {
        return;
    }
    const std::int64_t day_a = day_number(a.year, a.month, a.day);
    const std::int64_t day_b = day_number(b.year, b.month, b.day);
    // Each date and time becomes one second count, which the hour, minute and second cases use.
    const std::int64_t sec_a = day_a * 86400 + a.hour * 3600 + a.minute * 60 + a.second;
    const std::int64_t sec_b = day_b * 86400 + b.hour * 3600 + b.minute * 60 + b.second;
    std::int64_t r = 0;
    switch (part) {
    // Years, quarters and months compare calendar fields only, so 31 December 2000 to 1 January
    // 2001 counts 1 year, 1 quarter and 1 month. A date1 later than date2 gives a negative count.
    case Part::Year:
        r = b.year - a.year;
        break;
    case Part::Quarter:
        r = (b.year * 4 + (b.month - 1) / 3) - (a.year * 4 + (a.month - 1) / 3);
        break;
    case Part::Month:
        r = (b.year * 12 + b.month) - (a.year * 12 + a.month);
        break;
    case Part::DayOfYear:
    case Part::Day:
        r = day_b - day_a;
        break;
    case Part::Weekday:
        // C++ division truncates toward zero, so a span of 13 days backwards gives -1, not -2.
        r = (day_b - day_a) / 7; // whole weeks
        break;
    case Part::Week:
        // Sundays crossed: weeks counted from the Sunday on or before day 0's week.
        r = floor_div(day_b + 6, 7) - floor_div(day_a + 6, 7);
        break;
    case Part::Hour:
        // These count boundaries crossed, not time elapsed: 10:59:59 to 11:00:00 is 1 hour, while
        // 11:00:00 to 11:59:59 is 0.
        r = floor_div(sec_b, 3600) - floor_div(sec_a, 3600);
        break;
    case Part::Minute:
        r = floor_div(sec_b, 60) - floor_div(sec_a, 60);
        break;
    case Part::Second:
        r = sec_b - sec_a;
        break;
    }
    sqlite3_result_int64(ctx, r);
}

// DateSerial(year, month, day): months and days beyond their range carry over, as in Access.
void date_serial_function(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (any_null(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    std::int64_t parts[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        Value n;
        Refusal why;
        if (!operand(value_of(argv[i]), "DateSerial", n, why) || !whole(n, parts[i], why)) {
            refuse(ctx, why);
            return;
        }
        // Each part is held to ±1,000,000 so that the month and day arithmetic that follows stays
        // far from overflow; larger values are refused as out of range.
        if (parts[i] < -1000000 || parts[i] > 1000000) {
            refuse(ctx, refusal("22008", "the date falls outside the years 100 to 9999"));
            return;
        }
    }
    std::int64_t year = parts[0];
    // Two-digit years are widened: 0 to 29 become 2000 to 2029, and 30 to 99 become 1930 to 1999.
    // Any other year, negative ones included, stays as given.
    if (year >= 0 && year < 30) {
        year += 2000;
    } else if (year >= 30 && year < 100) {
        year += 1900;
    }
    DateTime start;
    start.year = 2000; // any valid year: only its months are counted from
    start.month = 1;
    start.day = 1;
    bool ok = true;
    // Year and month become one month offset from January 2000, then the day is counted from the
    // first of that month, so overflow carries. DateSerial(99, 14, 0) gives offset -12 + 13 = 1,
    // which is February 2000, and day 0 of it is 31 January 2000.
    DateTime first = add_months(start, (year - 2000) * 12 + (parts[1] - 1), ok);
    if (!ok) {
        refuse(ctx, refusal("22008", "the date falls outside the years 100 to 9999"));
        return;
    }
    // The day count can still carry the result outside the valid years, and date_out refuses that.
    DateTime d = date_of_day_number(day_number(first.year, first.month, 1) + parts[2] - 1);
    date_out(ctx, d);
}

// Reads any date date_of_value accepts and writes it back as stored date text, refusing dates
// outside the valid range.
void cdate(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (any_null(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    DateTime d;
    if (date_argument(ctx, argv[0], d)) {
        date_out(ctx, d);
    }
}

struct Function {
    const char* name;
    int args; // -1: any count
    void (*call)(sqlite3_context*, int, sqlite3_value**);
    // This flag tells SQLite whether equal arguments always give equal results. The clock
    // functions set it false so that each call reads the time.
    bool deterministic;
};

// A name listed more than once is registered for each of its argument counts. SQLite picks the
// entry whose count matches the call, so Mid with two or three arguments both reach mid.
constexpr Function kFunctions[] = {
    {"brevicor_plus", 2, &binary<plus>, true},
    {"brevicor_concat", 2, &binary<concat>, true},
    {"brevicor_minus", 2, &binary<minus>, true},
    {"brevicor_times", 2, &binary<times>, true},
    {"brevicor_divide", 2, &binary<divide>, true},
    {"brevicor_int_divide", 2, &binary<int_divide>, true},
    {"brevicor_mod", 2, &binary<mod>, true},
    {"brevicor_remainder", 2, &binary<remainder>, true},
    {"brevicor_power", 2, &binary<power>, true},
    {"brevicor_negate", 1, &negate, true},
    {"brevicor_number", 1, &number, true},
    {"brevicor_store", 3, &store, true},
    {"brevicor_len", 1, &len, true},
    {"brevicor_left", 2, &left, true},
    {"brevicor_right", 2, &right, true},
    {"brevicor_mid", 2, &mid, true},
    {"brevicor_mid", 3, &mid, true},
    {"brevicor_ucase", 1, &change_case<true>, true},
    {"brevicor_lcase", 1, &change_case<false>, true},
    {"brevicor_instr", 2, &instr, true},
    {"brevicor_instr", 3, &instr, true},
    {"brevicor_instr", 4, &instr, true},
    {"brevicor_locate", 2, &locate, true},
    {"brevicor_locate", 3, &locate, true},
    {"brevicor_ascii", 1, &ascii, true},
    {"brevicor_char", 1, &character, true},
    {"brevicor_now", 0, &now, false},
    {"brevicor_today", 0, &today, false},
    {"brevicor_time", 0, &time_now, false},
    {"brevicor_year", 1, &date_part<Part::Year>, true},
    {"brevicor_quarter", 1, &date_part<Part::Quarter>, true},
    {"brevicor_month", 1, &date_part<Part::Month>, true},
    {"brevicor_dayofyear", 1, &date_part<Part::DayOfYear>, true},
    {"brevicor_day", 1, &date_part<Part::Day>, true},
    {"brevicor_weekday", 1, &date_part<Part::Weekday>, true},
    {"brevicor_hour", 1, &date_part<Part::Hour>, true},
    {"brevicor_minute", 1, &date_part<Part::Minute>, true},
    {"brevicor_second", 1, &date_part<Part::Second>, true},
    {"brevicor_dateadd", 3, &date_add, true},
    {"brevicor_datediff", 3, &date_diff, true},
    {"brevicor_dateserial", 3, &date_serial_function, true},
    {"brevicor_cdate", 1, &cdate, true},
};

} // namespace

int register_access_functions(sqlite3* db) {
    // Registration stops at the first failure and returns SQLite's code, leaving the functions
    // before it registered. No user data or aggregate callbacks are passed.
    for (const Function& f : kFunctions) {
        const int flags = SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
        const int rc =
            sqlite3_create_function(db, f.name, f.args, flags, nullptr, f.call, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            return rc;
        }
    }
    return SQLITE_OK;
}

} // namespace brevicor::engine
