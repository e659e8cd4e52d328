#include "access_types.hpp"

#include "sql_tokens.hpp"

#include <cstdlib>

namespace brevicor::engine {

namespace {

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

// Reads "NAME(a)" or "NAME(a,b)": the number after the opening parenthesis, and after the
// comma when there is one.
bool read_arguments(std::string_view text, std::size_t open, int& first, int& second) {
    const std::string rest(text.substr(open + 1));
    char* end = nullptr;
    const long a = std::strtol(rest.c_str(), &end, 10);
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
    return std::string_view(end) == ")";
}

} // namespace

std::optional<AccessType> type_named(std::string_view upper_word) {
    for (const Synonym& s : kSynonyms) {
        if (s.word == upper_word) {
            return s.type;
        }
    }
    return std::nullopt;
}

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
    switch (field.type) {
    case AccessType::Counter:
    case AccessType::Long:
        return "INTEGER";
    case AccessType::Byte:
        return "BYTE";
    case AccessType::Short:
        return "SMALLINT";
    case AccessType::Single:
        return "REAL";
    case AccessType::Double:
        return "DOUBLE";
    case AccessType::Currency:
        return "CURRENCY";
    case AccessType::Decimal:
        return "DECIMAL(" + std::to_string(field.precision) + "," + std::to_string(field.scale) +
               ")";
    case AccessType::Bit:
        return "BIT";
    case AccessType::DateTime:
        return "DATETIME";
    case AccessType::Text:
        return "VARCHAR(" + std::to_string(field.size) + ")";
    case AccessType::Memo:
        return "LONGTEXT";
    case AccessType::Binary:
        return "VARBINARY(" + std::to_string(field.size) + ")";
    case AccessType::LongBinary:
        return "LONGBINARY";
    case AccessType::Guid:
        return "GUID";
    }
    return {};
}

std::optional<FieldType> field_from_declaration(std::string_view declared, bool autoincrement) {
    const std::string d = upper_ascii(declared);
    const auto open = d.find('(');
    const std::string head = d.substr(0, open);
    int first = 0;
    int second = 0;
    const bool sized = open != std::string::npos && read_arguments(d, open, first, second);
    if (open != std::string::npos && !sized) {
        return std::nullopt;
    }
    FieldType f;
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
        constexpr std::pair<std::string_view, AccessType> kPlain[] = {
            {"BYTE", AccessType::Byte},
            {"SMALLINT", AccessType::Short},
            {"REAL", AccessType::Single},
            {"DOUBLE", AccessType::Double},
            {"CURRENCY", AccessType::Currency},
            {"BIT", AccessType::Bit},
            {"DATETIME", AccessType::DateTime},
            {"LONGTEXT", AccessType::Memo},
            {"LONGBINARY", AccessType::LongBinary},
            {"GUID", AccessType::Guid},
        };
        bool known = false;
        for (const auto& [name, type] : kPlain) {
            if (head == name) {
                f = default_field(type);
                known = true;
                break;
            }
        }
        if (!known) {
            return std::nullopt;
        }
    } else {
        return std::nullopt;
    }
    return f;
}

void describe_field(const FieldType& field, ColumnInfo& col) {
    col.digits = 0;
    col.auto_unique = false;
    switch (field.type) {
    case AccessType::Counter:
        col.sql_type = SQL_INTEGER;
        col.size = 10;
        col.type_name = "COUNTER";
        col.auto_unique = true;
        break;
    case AccessType::Byte:
        col.sql_type = SQL_TINYINT;
        col.size = 3;
        col.type_name = "BYTE";
        break;
    case AccessType::Short:
        col.sql_type = SQL_SMALLINT;
        col.size = 5;
        col.type_name = "SMALLINT";
        break;
    case AccessType::Long:
        col.sql_type = SQL_INTEGER;
        col.size = 10;
        col.type_name = "INTEGER";
        break;
    case AccessType::Single:
        col.sql_type = SQL_REAL;
        col.size = 7;
        col.type_name = "REAL";
        break;
    case AccessType::Double:
        col.sql_type = SQL_DOUBLE;
        col.size = 15;
        col.type_name = "DOUBLE";
        break;
    case AccessType::Currency:
        col.sql_type = SQL_NUMERIC;
        col.size = 19;
        col.digits = 4;
        col.type_name = "CURRENCY";
        break;
    case AccessType::Decimal:
        col.sql_type = SQL_NUMERIC;
        col.size = static_cast<SQLULEN>(field.precision);
        col.digits = static_cast<SQLSMALLINT>(field.scale);
        col.type_name = "DECIMAL";
        break;
    case AccessType::Bit:
        col.sql_type = SQL_BIT;
        col.size = 1;
        col.type_name = "BIT";
        break;
    case AccessType::DateTime:
        col.sql_type = SQL_TYPE_TIMESTAMP;
        col.size = 19; // "YYYY-MM-DD HH:MM:SS": whole seconds
        col.type_name = "DATETIME";
        break;
    case AccessType::Text:
        col.sql_type = SQL_VARCHAR;
        col.size = static_cast<SQLULEN>(field.size);
        col.type_name = "VARCHAR";
        break;
    case AccessType::Memo:
        col.sql_type = SQL_LONGVARCHAR;
        col.size = kLongSize;
        col.type_name = "LONGCHAR";
        break;
    case AccessType::Binary:
        col.sql_type = SQL_VARBINARY;
        col.size = static_cast<SQLULEN>(field.size);
        col.type_name = "VARBINARY";
        break;
    case AccessType::LongBinary:
        col.sql_type = SQL_LONGVARBINARY;
        col.size = kLongSize;
        col.type_name = "LONGBINARY";
        break;
    case AccessType::Guid:
        col.sql_type = SQL_GUID;
        col.size = 36;
        col.type_name = "GUID";
        break;
    }
    col.field = field;
}

std::string type_label(const FieldType& field) {
    switch (field.type) {
    case AccessType::Counter:
        return "COUNTER";
    case AccessType::Byte:
        return "BYTE";
    case AccessType::Short:
        return "SHORT";
    case AccessType::Long:
        return "LONG";
    case AccessType::Single:
        return "SINGLE";
    case AccessType::Double:
        return "DOUBLE";
    case AccessType::Currency:
        return "CURRENCY";
    case AccessType::Decimal:
        return "DECIMAL(" + std::to_string(field.precision) + "," + std::to_string(field.scale) +
               ")";
    case AccessType::Bit:
        return "BIT";
    case AccessType::DateTime:
        return "DATETIME";
    case AccessType::Text:
        return "TEXT(" + std::to_string(field.size) + ")";
    case AccessType::Memo:
        return "MEMO";
    case AccessType::Binary:
        return "BINARY(" + std::to_string(field.size) + ")";
    case AccessType::LongBinary:
        return "LONGBINARY";
    case AccessType::Guid:
        return "GUID";
    }
    return {};
}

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
    return rows;
}

} // namespace brevicor::engine
