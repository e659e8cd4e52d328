/*
 * Translates between the words an Access definition uses for a field type, the FieldType values
 * the engine works with, the declarations stored in the library file, and the descriptions ODBC
 * reports. Two constant tables drive everything: kSynonyms maps each definition word to an
 * AccessType, and kNames maps each AccessType to its stored declaration, its label for messages
 * and its ODBC description. A definition word is resolved by type_named, filled out by
 * default_field and written by declaration; field_from_declaration reverses that when a file is
 * read back. describe_field and type_catalog answer ODBC metadata, and with_arguments adds the
 * parenthesised size or precision and scale that arguments_of says a type takes.
 */
#include "access_types.hpp"

#include "sql_tokens.hpp"

#include <algorithm>
#include <cstdlib>

namespace brevicor::engine {

namespace {

// One spelling of a type; several words may name the same type, and lookup compares them exactly,
// so each word here must be upper case.
struct Synonym {
    std::string_view word;
    AccessType type;
};

// Every word Access SQL takes for a field type.
constexpr Synonym kSynonyms[] = {
    {"COUNTER", AccessType::Counter},
    {"AUTOINCREMENT", AccessType::Counter},
    {"IDENTITY", AccessType::Counter},
    {"BYTE", AccessType::Byte},
    {"TINYINT", AccessType::Byte},
    {"INTEGER1", AccessType::Byte},
    {"SHORT", AccessType::Short},
    {"SMALLINT", AccessType::Short},
    {"INTEGER2", AccessType::Short},
    {"LONG", AccessType::Long},
    {"INTEGER", AccessType::Long},
    {"INT", AccessType::Long},
    {"INTEGER4", AccessType::Long},
    {"SINGLE", AccessType::Single},
    {"REAL", AccessType::Single},
    {"FLOAT4", AccessType::Single},
    {"IEEESINGLE", AccessType::Single},
    {"DOUBLE", AccessType::Double},
    {"FLOAT", AccessType::Double},
    {"FLOAT8", AccessType::Double},
    {"IEEEDOUBLE", AccessType::Double},
    {"NUMBER", AccessType::Double},
    {"CURRENCY", AccessType::Currency},
    {"MONEY", AccessType::Currency},
    {"DECIMAL", AccessType::Decimal},
    {"NUMERIC", AccessType::Decimal},
    {"DEC", AccessType::Decimal},
    {"BIT", AccessType::Bit},
    {"YESNO", AccessType::Bit},
    {"LOGICAL", AccessType::Bit},
    {"LOGICAL1", AccessType::Bit},
    {"BOOLEAN", AccessType::Bit},
    {"DATETIME", AccessType::DateTime},
    {"DATE", AccessType::DateTime},
    {"TIME", AccessType::DateTime},
    {"TIMESTAMP", AccessType::DateTime},
    {"TEXT", AccessType::Text},
    {"VARCHAR", AccessType::Text},
    {"CHAR", AccessType::Text},
    {"CHARACTER", AccessType::Text},
    {"STRING", AccessType::Text},
    {"ALPHANUMERIC", AccessType::Text},
    {"NCHAR", AccessType::Text},
    {"NVARCHAR", AccessType::Text},
    {"MEMO", AccessType::Memo},
    {"LONGCHAR", AccessType::Memo},
    {"LONGTEXT", AccessType::Memo},
    {"NOTE", AccessType::Memo},
    {"NTEXT", AccessType::Memo},
    {"BINARY", AccessType::Binary},
    {"VARBINARY", AccessType::Binary},
    {"LONGBINARY", AccessType::LongBinary},
    {"OLEOBJECT", AccessType::LongBinary},
    {"IMAGE", AccessType::LongBinary},
    {"GENERAL", AccessType::LongBinary},
    {"GUID", AccessType::Guid},
    {"UNIQUEIDENTIFIER", AccessType::Guid},
};

// Size of the long types as ODBC reports it: the largest value the file format takes.
constexpr SQLULEN kLongSize = 1073741823;

// Each type: its declaration in the library file, its name in messages, and how ODBC
// describes it (TEXT, BINARY and DECIMAL take their size and digits from the field).
struct Names {
    AccessType type;
    std::string_view declared;
    std::string_view label;
    // sql_type, size and digits are the fixed ODBC description; a size of 0 (TEXT, BINARY,
    // DECIMAL) is always replaced by the field's own size or precision in describe_field.
    SQLSMALLINT sql_type;
    SQLULEN size;
    SQLSMALLINT digits;
    const char* odbc_name;
};
// Counter and Long both declare "INTEGER", so a declaration alone cannot tell them apart;
// field_from_declaration uses the autoincrement flag for that. Each type has one row, looked up by
// type.
constexpr Names kNames[] = {
    {AccessType::Counter, "INTEGER", "COUNTER", SQL_INTEGER, 10, 0, "COUNTER"},
    {AccessType::Byte, "BYTE", "BYTE", SQL_TINYINT, 3, 0, "BYTE"},
    {AccessType::Short, "SMALLINT", "SHORT", SQL_SMALLINT, 5, 0, "SMALLINT"},
    {AccessType::Long, "INTEGER", "LONG", SQL_INTEGER, 10, 0, "INTEGER"},
    {AccessType::Single, "REAL", "SINGLE", SQL_REAL, 7, 0, "REAL"},
    {AccessType::Double, "DOUBLE", "DOUBLE", SQL_DOUBLE, 15, 0, "DOUBLE"},
    {AccessType::Currency, "CURRENCY", "CURRENCY", SQL_NUMERIC, 19, 4, "CURRENCY"},
    {AccessType::Decimal, "DECIMAL", "DECIMAL", SQL_NUMERIC, 0, 0, "DECIMAL"},
    {AccessType::Bit, "BIT", "BIT", SQL_BIT, 1, 0, "BIT"},
    // "YYYY-MM-DD HH:MM:SS": whole seconds
    {AccessType::DateTime, "DATETIME", "DATETIME", SQL_TYPE_TIMESTAMP, 19, 0, "DATETIME"},
    {AccessType::Text, "VARCHAR", "TEXT", SQL_VARCHAR, 0, 0, "VARCHAR"},
    {AccessType::Memo, "LONGTEXT", "MEMO", SQL_LONGVARCHAR, kLongSize, 0, "LONGCHAR"},
    {AccessType::Binary, "VARBINARY", "BINARY", SQL_VARBINARY, 0, 0, "VARBINARY"},
    {AccessType::LongBinary, "LONGBINARY", "LONGBINARY", SQL_LONGVARBINARY, kLongSize, 0,
     "LONGBINARY"},
    {AccessType::Guid, "GUID", "GUID", SQL_GUID, 36, 0, "GUID"},
};

// Linear scan by type; a type with no row falls back to the first row, the COUNTER one.
const Names& names_of(AccessType type) {
    for (const Names& n : kNames) {
        if (n.type == type) {
            return n;
        }
    }
    return kNames[0];
}

// Reads "NAME(a)" or "NAME(a,b)": the number after the opening parenthesis, and after the
// comma when there is one.
bool read_arguments(std::string_view text, std::size_t open, int& first, int& second) {
    // The rest is copied into a std::string so strtol has a terminator. Example "DECIMAL(19,4)"
    // with open 7: rest is "19,4)", a is 19 and end stops at the comma; b is 4 and end stops at
    // ")", so the call gives true with 19 and 4.
    const std::string rest(text.substr(open + 1));
    char* end = nullptr;
    const long a = std::strtol(rest.c_str(), &end, 10);
    // No digits, a negative number or one above 100000 is refused; strtol does skip leading
    // spaces, so "( 20)" is read as 20.
    if (end == rest.c_str() || a < 0 || a > 100000) {
        return false;
    }
    first = static_cast<int>(a);
    second = 0;
    if (*end == ',') {
        const char* start = end + 1;
        const long b = std::strtol(start, &end, 10);
        if (end == start || b < 0 || b > 100000) {
            return false;
        }
        second = static_cast<int>(b);
    }
    // The closing parenthesis must be the last character: "VARCHAR(20)x" and "VARCHAR(20" both
    // give false.
    return std::string_view(end) == ")";
}

} // namespace

// The caller must pass the word already upper-cased; an unknown word gives nothing.
std::optional<AccessType> type_named(std::string_view upper_word) {
    for (const Synonym& s : kSynonyms) {
        if (s.word == upper_word) {
            return s.type;
        }
    }
    return std::nullopt;
}

// Only TEXT and BINARY take a size and only DECIMAL takes precision and scale; CURRENCY's fixed 19
// and 4 are never written in parentheses.
TypeArguments arguments_of(AccessType type) {
    switch (type) {
    case AccessType::Text:
    case AccessType::Binary:
        return TypeArguments::Size;
    case AccessType::Decimal:
        return TypeArguments::PrecisionAndScale;
    default:
        return TypeArguments::None;
    }
}

namespace {

// A type's name with its size, or its precision and scale, in parentheses.
std::string with_arguments(std::string_view name, const FieldType& field) {
    // Example: TEXT with size 20 and the declared name gives "VARCHAR(20)"; DECIMAL with precision
    // 19 and scale 4 gives "DECIMAL(19,4)"; a type taking no arguments keeps its bare name.
    switch (arguments_of(field.type)) {
    case TypeArguments::Size:
        return std::string(name) + "(" + std::to_string(field.size) + ")";
    case TypeArguments::PrecisionAndScale:
        return std::string(name) + "(" + std::to_string(field.precision) + "," +
               std::to_string(field.scale) + ")";
    case TypeArguments::None:
        break;
    }
    return std::string(name);
}

} // namespace

// Only TEXT, BINARY, CURRENCY and DECIMAL get values here; every other type keeps FieldType's own
// defaults for size, precision and scale.
FieldType default_field(AccessType type) {
    FieldType f;
    f.type = type;
    switch (type) {
    case AccessType::Text:
        f.size = kMaxTextSize; // a text field without a size holds 255
        break;
    case AccessType::Binary:
        f.size = kMaxBinarySize;
        break;
    case AccessType::Currency:
        f.precision = 19;
        f.scale = 4;
        break;
    case AccessType::Decimal:
        f.precision = 18;
        f.scale = 0;
        break;
    default:
        break;
    }
    return f;
}

std::string declaration(const FieldType& field) {
    return with_arguments(names_of(field.type).declared, field);
}

// The declaration is upper-cased first, so "varchar(20)" matches like "VARCHAR(20)"; head is the
// whole text when there is no parenthesis.
std::optional<FieldType> field_from_declaration(std::string_view declared, bool autoincrement) {
    const std::string d = upper_ascii(declared);
    const auto open = d.find('(');
    const std::string head = d.substr(0, open);
    int first = 0;
    int second = 0;
    const bool sized = open != std::string::npos && read_arguments(d, open, first, second);
    // A parenthesis whose contents read_arguments refuses makes the whole declaration unknown.
    if (open != std::string::npos && !sized) {
        return std::nullopt;
    }
    FieldType f;
    // Since COUNTER and LONG share "INTEGER", the autoincrement flag decides which one it is;
    // "INTEGER(5)" reaches none of these branches and is refused.
    if (head == "INTEGER" && !sized) {
        f.type = autoincrement ? AccessType::Counter : AccessType::Long;
    } else if (head == "VARCHAR" && sized && first >= 1) {
        f.type = AccessType::Text;
        f.size = first;
    } else if (head == "VARBINARY" && sized && first >= 1) {
        f.type = AccessType::Binary;
        f.size = first;
    } else if (head == "DECIMAL" && sized && first >= 1 && second <= first) {
        f.type = AccessType::Decimal;
        f.precision = first;
        f.scale = second;
    } else if (!sized) {
        // Matches an unsized declaration such as "LONGTEXT" (MEMO) or "CURRENCY", whose FieldType
        // then comes from default_field (CURRENCY gets 19 and 4). INTEGER rows are skipped because
        // the branch above owns that word.
        const auto named = std::find_if(std::begin(kNames), std::end(kNames), [&](const Names& n) {
            return n.declared == head && arguments_of(n.type) == TypeArguments::None &&
                   n.type != AccessType::Counter && n.type != AccessType::Long;
        });
        if (named == std::end(kNames)) {
            return std::nullopt;
        }
        f = default_field(named->type);
    } else {
        return std::nullopt;
    }
    return f;
}

// Copies the table's ODBC description, then replaces size and digits from the field itself:
// TEXT(50) gives SQL_VARCHAR with size 50, DECIMAL(12,2) gives size 12 and digits 2. Only COUNTER
// is marked auto-unique.
void describe_field(const FieldType& field, ColumnInfo& col) {
    const Names& n = names_of(field.type);
    col.sql_type = n.sql_type;
    col.size = n.size;
    col.digits = n.digits;
    col.type_name = n.odbc_name;
    col.auto_unique = field.type == AccessType::Counter;
    if (arguments_of(field.type) == TypeArguments::Size) {
        col.size = static_cast<SQLULEN>(field.size);
    } else if (arguments_of(field.type) == TypeArguments::PrecisionAndScale) {
        col.size = static_cast<SQLULEN>(field.precision);
        col.digits = static_cast<SQLSMALLINT>(field.scale);
    }
    col.field = field;
}

// Uses the label column, so a LONG field reads "LONG" rather than its declaration "INTEGER", and
// TEXT(20) reads "TEXT(20)".
std::string type_label(const FieldType& field) {
    return with_arguments(names_of(field.type).label, field);
}

// Built once on the first call. Rows follow ascending ODBC type code, GUID first and
// TYPE_TIMESTAMP last, and each initialiser follows TypeInfoRow's field order; a new row must go
// where its code falls. COUNTER and INTEGER share SQL_INTEGER, COUNTER being the non-nullable
// auto-unique one.
const std::vector<TypeInfoRow>& type_catalog() {
    static const std::vector<TypeInfoRow> rows = {
        {"GUID", SQL_GUID, 36, "'", "'", nullptr, true, false, std::nullopt, false, std::nullopt,
         std::nullopt, std::nullopt, std::nullopt},
        {"BIT", SQL_BIT, 1, nullptr, nullptr, nullptr, false, false, true, false, std::nullopt, 0,
         0, 10},
        {"BYTE", SQL_TINYINT, 3, nullptr, nullptr, nullptr, true, false, true, false, false, 0, 0,
         10},
        {"LONGBINARY", SQL_LONGVARBINARY, static_cast<std::int64_t>(kLongSize), "0x", nullptr,
         nullptr, true, false, std::nullopt, false, std::nullopt, std::nullopt, std::nullopt,
         std::nullopt},
        {"VARBINARY", SQL_VARBINARY, kMaxBinarySize, "0x", nullptr, "max length", true, false,
         std::nullopt, false, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"LONGCHAR", SQL_LONGVARCHAR, static_cast<std::int64_t>(kLongSize), "'", "'", nullptr, true,
         true, std::nullopt, false, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"CURRENCY", SQL_NUMERIC, 19, nullptr, nullptr, nullptr, true, false, false, true, false, 4,
         4, 10},
        {"DECIMAL", SQL_NUMERIC, kMaxDecimalPrecision, nullptr, nullptr, "precision,scale", true,
         false, false, false, false, 0, kMaxDecimalPrecision, 10},
        {"COUNTER", SQL_INTEGER, 10, nullptr, nullptr, nullptr, false, false, false, false, true, 0,
         0, 10},
        {"INTEGER", SQL_INTEGER, 10, nullptr, nullptr, nullptr, true, false, false, false, false, 0,
         0, 10},
        {"SMALLINT", SQL_SMALLINT, 5, nullptr, nullptr, nullptr, true, false, false, false, false,
         0, 0, 10},
        {"REAL", SQL_REAL, 7, nullptr, nullptr, nullptr, true, false, false, false, false,
         std::nullopt, std::nullopt, 10},
        {"DOUBLE", SQL_DOUBLE, 15, nullptr, nullptr, nullptr, true, false, false, false, false,
         std::nullopt, std::nullopt, 10},
        {"VARCHAR", SQL_VARCHAR, kMaxTextSize, "'", "'", "max length", true, true, std::nullopt,
         false, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"DATETIME", SQL_TYPE_TIMESTAMP, 19, "#", "#", nullptr, true, false, std::nullopt, false,
         std::nullopt, 0, 0, std::nullopt},
    };
    // A reference to the function-local static, valid for the rest of the program.
    return rows;
}

} // namespace brevicor::engine
