#include "catalog.hpp"

#include "access_types.hpp"
#include "collation.hpp"
#include "execute.hpp"
#include "library.hpp"

#include <cctype>

namespace brevicor::engine {

// Catalog name patterns follow LIKE's rules with backslash as the escape, so "a\_b" matches only a
// literal underscore; the match ignores case by the Windows-1252 folding.
bool matches_pattern(const std::string& text, const std::string& pattern) {
    return like_match(text, pattern, '\\');
}

namespace {

// Every text column of the catalog result sets is a nullable VARCHAR of size 128.
ColumnInfo text_column(const char* name) {
    ColumnInfo c;
    c.name = name;
    c.sql_type = SQL_VARCHAR;
    c.size = 128;
    c.type_name = "VARCHAR";
    c.nullable = SQL_NULLABLE;
    return c;
}
// Column size is 5 for SMALLINT and 10 for any other type; the callers here pass only SQL_SMALLINT
// or SQL_INTEGER.
ColumnInfo number_column(const char* name, SQLSMALLINT type = SQL_SMALLINT) {
    ColumnInfo c;
    c.name = name;
    c.sql_type = type;
    c.size = type == SQL_SMALLINT ? 5 : 10;
    c.type_name = type == SQL_SMALLINT ? "SMALLINT" : "INTEGER";
    c.nullable = SQL_NULLABLE;
    return c;
}

Value text(const std::string& s) {
    return Value::text(s);
}
Value number(std::int64_t i) {
    return Value::number(i);
}
// A default-constructed Value stands for SQL NULL in a result row.
Value null() {
    return Value{};
}

struct TableEntry {
    std::string name;
    std::string type; // TABLE, VIEW or SYSTEM TABLE
};

// Appends to `out` rather than clearing it; on success the entries are in name order. A step
// failure returns the mapped SQLSTATE and leaves the entries already read in `out`.
SQLRETURN read_tables(Statement& st, std::vector<TableEntry>& out) {
    sqlite3* db = st.dbc->db.get();
    if (db == nullptr) {
        // 08003 when the connection has no open database handle.
        return st.diag.error("08003", "Connection not open.");
    }
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(
        db, "SELECT name, type FROM sqlite_master WHERE type IN ('table','view') ORDER BY name", -1,
        &raw, nullptr);
    SqliteStmt stmt(raw);
    // If preparation fails, rc is not SQLITE_ROW, so the loop is skipped and the failure is
    // reported after it.
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(stmt.get());
    }
    for (; rc == SQLITE_ROW; rc = sqlite3_step(stmt.get())) {
        const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0));
        const std::string type = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 1));
        // Names beginning "sqlite_" are SQLite's own tables and are typed SYSTEM TABLE, whatever
        // sqlite_master says.
        const bool system = name.rfind("sqlite_", 0) == 0;
        out.push_back({name, system ? "SYSTEM TABLE" : (type == "view" ? "VIEW" : "TABLE")});
    }
    if (rc != SQLITE_DONE) {
        const SqlFailure f = describe_sqlite_failure(db, rc, false);
        return st.diag.error(f.sqlstate, f.message, f.native);
    }
    return SQL_SUCCESS;
}

// With no list, an empty list or "%", every type except SYSTEM TABLE is wanted. Otherwise the list
// is upper-cased, its quotes are dropped, it is split on commas and each item is trimmed of
// spaces. For example, "'table', 'VIEW'" becomes the items TABLE and VIEW.
bool type_wanted(const std::string& type, const std::optional<std::string>& types) {
    if (!types || types->empty() || *types == "%") {
        return type != "SYSTEM TABLE";
    }
    std::string list;
    for (char c : *types) {
        if (c != '\'') {
            list += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
    }
    std::size_t start = 0;
    // `<=` lets the last item, after the final comma or the whole list when there is no comma, be
    // checked; an empty trailing item never equals a type.
    while (start <= list.size()) {
        std::size_t comma = list.find(',', start);
        if (comma == std::string::npos) {
            comma = list.size();
        }
        std::string item = list.substr(start, comma - start);
        const auto first = item.find_first_not_of(' ');
        // An item made only of spaces becomes empty.
        item = first == std::string::npos
                   ? ""
                   : item.substr(first, item.find_last_not_of(' ') - first + 1);
        if (item == type) {
            return true;
        }
        start = comma + 1;
    }
    return false;
}

// What SQLColumns says of a column beyond its type: DECIMAL_DIGITS, NUM_PREC_RADIX,
// SQL_DATA_TYPE, SQL_DATETIME_SUB and CHAR_OCTET_LENGTH.
struct Facts {
    // Each Value member is Null where the fact does not apply to the type; verbose_type always has
    // a value.
    Value digits;
    Value radix;
    std::int64_t verbose_type;
    Value datetime_code;
    Value char_octet_length;
};

// Starts from all-null facts with SQL_DATA_TYPE equal to the column's type. Only the timestamp
// case changes it, to the verbose SQL_DATETIME with the subcode SQL_CODE_TIMESTAMP.
Facts facts_of(const ColumnInfo& col) {
    Facts f{null(), null(), col.sql_type, null(), null()};
    switch (col.sql_type) {
    case SQL_INTEGER:
    case SQL_SMALLINT:
    case SQL_TINYINT:
    case SQL_BIGINT:
    case SQL_BIT:
    case SQL_NUMERIC:
    case SQL_DECIMAL:
        // Exact numeric types report their scale from col.digits with radix 10. Approximate types
        // report radix 10 but no digits.
        f.digits = number(col.digits);
        f.radix = number(10);
        break;
    case SQL_REAL:
    case SQL_DOUBLE:
        f.radix = number(10);
        break;
    case SQL_TYPE_TIMESTAMP:
        f.digits = number(0); // whole seconds
        f.verbose_type = SQL_DATETIME;
        f.datetime_code = number(SQL_CODE_TIMESTAMP);
        break;
    case SQL_VARCHAR:
    case SQL_LONGVARCHAR:
    case SQL_CHAR:
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
        // Character and binary columns report their column size as their octet length.
        f.char_octet_length = number(static_cast<std::int64_t>(col.size));
        break;
    default:
        break;
    }
    return f;
}

} // namespace

// An absent table pattern matches every name. The catalog and schema columns are always NULL.
SQLRETURN list_tables(Statement& st, const std::optional<std::string>& table_pattern,
                      const std::optional<std::string>& table_types) {
    std::vector<TableEntry> tables;
    if (const SQLRETURN rc = read_tables(st, tables); rc != SQL_SUCCESS) {
        return rc;
    }
    ResultSet rs;
    for (const char* n : {"TABLE_CAT", "TABLE_SCHEM", "TABLE_NAME", "TABLE_TYPE", "REMARKS"}) {
        rs.columns.push_back(text_column(n));
    }
    for (const TableEntry& t : tables) {
        // A table is skipped when its name fails the pattern or its type is not in the requested
        // list.
        if ((table_pattern && !matches_pattern(t.name, *table_pattern)) ||
            !type_wanted(t.type, table_types)) {
            continue;
        }
        rs.rows.push_back({null(), null(), text(t.name), text(t.type), null()});
    }
    // The result set is moved into the statement's cursor, so `rs` must not be used afterwards.
    open_cursor(st, std::move(rs));
    return SQL_SUCCESS;
}

// The columns follow SQLColumns' 18 result columns, and the row built below must match them
// position for position.
SQLRETURN list_columns(Statement& st, const std::optional<std::string>& table_pattern,
                       const std::optional<std::string>& column_pattern) {
    std::vector<TableEntry> tables;
    if (const SQLRETURN rc = read_tables(st, tables); rc != SQL_SUCCESS) {
        return rc;
    }
    ResultSet rs;
    for (const char* n : {"TABLE_CAT", "TABLE_SCHEM", "TABLE_NAME", "COLUMN_NAME"}) {
        rs.columns.push_back(text_column(n));
    }
    rs.columns.push_back(number_column("DATA_TYPE"));
    rs.columns.push_back(text_column("TYPE_NAME"));
    rs.columns.push_back(number_column("COLUMN_SIZE", SQL_INTEGER));
    rs.columns.push_back(number_column("BUFFER_LENGTH", SQL_INTEGER));
    rs.columns.push_back(number_column("DECIMAL_DIGITS"));
    rs.columns.push_back(number_column("NUM_PREC_RADIX"));
    rs.columns.push_back(number_column("NULLABLE"));
    rs.columns.push_back(text_column("REMARKS"));
    rs.columns.push_back(text_column("COLUMN_DEF"));
    rs.columns.push_back(number_column("SQL_DATA_TYPE"));
    rs.columns.push_back(number_column("SQL_DATETIME_SUB"));
    rs.columns.push_back(number_column("CHAR_OCTET_LENGTH", SQL_INTEGER));
    rs.columns.push_back(number_column("ORDINAL_POSITION", SQL_INTEGER));
    rs.columns.push_back(text_column("IS_NULLABLE"));

    sqlite3* db = st.dbc->db.get();
    for (const TableEntry& t : tables) {
        // System tables are never described, even when the pattern would match them.
        if (t.type == "SYSTEM TABLE" ||
            (table_pattern && !matches_pattern(t.name, *table_pattern))) {
            continue;
        }
        sqlite3_stmt* raw = nullptr;
        // Binding the table name as ?1 keeps it out of the SQL text, so it needs no quoting. A
        // failed prepare surfaces as a non-DONE rc after the loop.
        int rc = sqlite3_prepare_v2(
            db, "SELECT name, type, \"notnull\", dflt_value, cid FROM pragma_table_info(?1)", -1,
            &raw, nullptr);
        SqliteStmt stmt(raw);
        if (rc == SQLITE_OK) {
            sqlite3_bind_text(stmt.get(), 1, t.name.c_str(), -1, SQLITE_TRANSIENT);
            rc = sqlite3_step(stmt.get());
        }
        for (; rc == SQLITE_ROW; rc = sqlite3_step(stmt.get())) {
            const std::string name =
                reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0));
            if (column_pattern && !matches_pattern(name, *column_pattern)) {
                continue;
            }
            const auto* decl = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 1));
            int not_null = sqlite3_column_int(stmt.get(), 2);
            int autoinc = 0;
            // Only the autoincrement flag is taken from this call; its return code is not checked,
            // so autoinc stays 0 when the lookup fails.
            sqlite3_table_column_metadata(db, nullptr, t.name.c_str(), name.c_str(), nullptr,
                                          nullptr, nullptr, nullptr, &autoinc);
            ColumnInfo col;
            // A declared type that describe_declared_type does not recognise is reported as
            // VARCHAR(255).
            if (!describe_declared_type(decl, autoinc != 0, col)) {
                col.sql_type = SQL_VARCHAR;
                col.size = 255;
                col.type_name = "VARCHAR";
            }
            // An autoincrement column is reported as non-nullable even without NOT NULL.
            const bool nullable = not_null == 0 && autoinc == 0;
            Value def;
            // dflt_value holds the default's SQL text as written in the schema, or NULL when the
            // column has none.
            if (sqlite3_column_type(stmt.get(), 3) != SQLITE_NULL) {
                def = text(reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 3)));
            }
            const Facts f = facts_of(col);
            // ORDINAL_POSITION is 1-based, so the 0-based cid is raised by one: the third column,
            // cid 2, reports 3.
            rs.rows.push_back({null(), null(), text(t.name), text(name), number(col.sql_type),
                               text(col.type_name), number(static_cast<std::int64_t>(col.size)),
                               number(octet_length(col)), f.digits, f.radix,
                               number(nullable ? SQL_NULLABLE : SQL_NO_NULLS), null(), def,
                               number(f.verbose_type), f.datetime_code, f.char_octet_length,
                               number(sqlite3_column_int(stmt.get(), 4) + 1),
                               text(nullable ? "YES" : "NO")});
        }
        if (rc != SQLITE_DONE) {
            const SqlFailure f = describe_sqlite_failure(db, rc, false);
            // An error while reading one table's columns ends the whole call, and rows already
            // built are discarded with `rs`.
            return st.diag.error(f.sqlstate, f.message, f.native);
        }
    }
    open_cursor(st, std::move(rs));
    return SQL_SUCCESS;
}

// data_type picks one type, or SQL_ALL_TYPES for all of them; a type missing from the catalog
// gives an empty result rather than an error.
SQLRETURN list_types(Statement& st, SQLSMALLINT data_type) {
    ResultSet rs;
    const std::pair<const char*, SQLSMALLINT> layout[] = {
        {"TYPE_NAME", SQL_VARCHAR},          {"DATA_TYPE", SQL_SMALLINT},
        {"COLUMN_SIZE", SQL_INTEGER},        {"LITERAL_PREFIX", SQL_VARCHAR},
        {"LITERAL_SUFFIX", SQL_VARCHAR},     {"CREATE_PARAMS", SQL_VARCHAR},
        {"NULLABLE", SQL_SMALLINT},          {"CASE_SENSITIVE", SQL_SMALLINT},
        {"SEARCHABLE", SQL_SMALLINT},        {"UNSIGNED_ATTRIBUTE", SQL_SMALLINT},
        {"FIXED_PREC_SCALE", SQL_SMALLINT},  {"AUTO_UNIQUE_VALUE", SQL_SMALLINT},
        {"LOCAL_TYPE_NAME", SQL_VARCHAR},    {"MINIMUM_SCALE", SQL_SMALLINT},
        {"MAXIMUM_SCALE", SQL_SMALLINT},     {"SQL_DATA_TYPE", SQL_SMALLINT},
        {"SQL_DATETIME_SUB", SQL_SMALLINT},  {"NUM_PREC_RADIX", SQL_INTEGER},
        {"INTERVAL_PRECISION", SQL_SMALLINT}};
    for (const auto& [name, type] : layout) {
        // Entries listed as VARCHAR become text columns; the others become SMALLINT or INTEGER
        // number columns as listed.
        rs.columns.push_back(type == SQL_VARCHAR ? text_column(name) : number_column(name, type));
    }
    // ODBC 2 applications ask for dates by their old number.
    const SQLSMALLINT wanted = data_type == SQL_TIMESTAMP ? SQL_TYPE_TIMESTAMP : data_type;
    // Turns an optional catalog field into a number, or into NULL when it is absent.
    const auto optional_number = [](const auto& v) {
        return v ? number(static_cast<std::int64_t>(*v)) : null();
    };
    for (const TypeInfoRow& t : type_catalog()) {
        if (wanted != SQL_ALL_TYPES && wanted != t.data_type) {
            continue;
        }
        // Only the timestamp type takes the verbose SQL_DATETIME and a subcode; every other type
        // repeats DATA_TYPE as SQL_DATA_TYPE.
        const bool date = t.data_type == SQL_TYPE_TIMESTAMP;
        // CASE_SENSITIVE is always SQL_FALSE and INTERVAL_PRECISION is always NULL. SEARCHABLE is
        // full for types marked searchable_text and basic predicates only for the rest.
        rs.rows.push_back(
            {text(t.name), number(t.data_type), number(t.column_size),
             t.prefix != nullptr ? text(t.prefix) : null(),
             t.suffix != nullptr ? text(t.suffix) : null(),
             t.create_params != nullptr ? text(t.create_params) : null(),
             number(t.nullable ? SQL_NULLABLE : SQL_NO_NULLS), number(SQL_FALSE),
             number(t.searchable_text ? SQL_SEARCHABLE : SQL_PRED_BASIC),
             t.is_unsigned ? number(*t.is_unsigned ? SQL_TRUE : SQL_FALSE) : null(),
             number(t.fixed_scale ? SQL_TRUE : SQL_FALSE),
             t.auto_unique ? number(*t.auto_unique ? SQL_TRUE : SQL_FALSE) : null(), text(t.name),
             optional_number(t.minimum_scale), optional_number(t.maximum_scale),
             number(date ? SQL_DATETIME : t.data_type), date ? number(SQL_CODE_TIMESTAMP) : null(),
             optional_number(t.radix), null()});
    }
    open_cursor(st, std::move(rs));
    return SQL_SUCCESS;
}

} // namespace brevicor::engine
