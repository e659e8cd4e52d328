// The field types of Access SQL, as the library holds them. One table says, for every type,
// the words a definition may use for it, the declaration written into the library file (which
// keeps the type, and gives SQLite the storage rule that suits it), and how ODBC describes it.
//
// How each type's values lie in the file (field_values.cpp makes and reads them):
//   COUNTER, BYTE, SHORT, LONG    integers
//   SINGLE, DOUBLE                reals (SINGLE rounded to single precision)
//   CURRENCY, DECIMAL(p,s)        exact numbers: an integer or a real when its at most 15
//                                 significant digits come back exactly, otherwise its decimal
//                                 digits as bytes, so that no digit is ever lost
//   BIT                           0 or 1
//   DATETIME                      text 'YYYY-MM-DD HH:MM:SS' (a time alone on 1899-12-30, as
//                                 Access keeps it); it sorts and compares as dates do
//   TEXT(n), MEMO                 text, Windows-1252 bytes
//   BINARY(n), LONGBINARY         bytes
//   GUID                          text 'XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX'
// Libraries from before this table have INTEGER, VARCHAR(n), LONGTEXT and DATETIME fields,
// which are these types already.
#pragma once

#include "field_type.hpp"
#include "result_set.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brevicor::engine {

// The type a definition names with `upper_word` (COUNTER, TEXT, MONEY, YESNO...).
std::optional<AccessType> type_named(std::string_view upper_word);

// What a type takes in parentheses after its name.
enum class TypeArguments { None, Size, PrecisionAndScale };
TypeArguments arguments_of(AccessType type);

// A type with the size or precision it has when the definition gives none.
FieldType default_field(AccessType type);

// The declaration the library file keeps ("VARCHAR(255)", "DECIMAL(19,4)", "BIT"...).
// COUNTER's is "INTEGER", made an AutoNumber by PRIMARY KEY AUTOINCREMENT.
std::string declaration(const FieldType& field);

// The type of a field read back from its declaration; nothing for a declaration this table
// did not write (a field made by another SQLite tool), whose values the engine takes as they
// are.
std::optional<FieldType> field_from_declaration(std::string_view declared, bool autoincrement);

// The ODBC description of a field of this type: type, size, digits, type name.
void describe_field(const FieldType& field, ColumnInfo& col);

// How messages name a type: "TEXT(20)", "DECIMAL(19,4)", "DATETIME"...
std::string type_label(const FieldType& field);

// One row of SQLGetTypeInfo.
struct TypeInfoRow {
    const char* name;
    SQLSMALLINT data_type;
    std::int64_t column_size;
    const char* prefix; // literal prefix and suffix, or null
    const char* suffix;
    const char* create_params;
    bool nullable;
    bool searchable_text; // SQL_SEARCHABLE rather than SQL_PRED_BASIC
    std::optional<bool> is_unsigned;
    bool fixed_scale;
    std::optional<bool> auto_unique;
    std::optional<int> minimum_scale;
    std::optional<int> maximum_scale;
    std::optional<int> radix;
};

// Every type a definition can use, ordered by DATA_TYPE as ODBC requires.
const std::vector<TypeInfoRow>& type_catalog();

} // namespace brevicor::engine
