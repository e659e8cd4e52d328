/*
 * Translates Access-style CREATE TABLE and ALTER TABLE ... ADD statements into SQLite SQL, or
 * refuses them with a message and SQLSTATE. translate_access_ddl splits the text into tokens and
 * hands them to a Reader, a cursor that the reading functions advance. read_create and read_alter
 * read each field through read_column, which uses read_type_name for the type and read_default for
 * any DEFAULT. They then check the key rules and write each field back out with column_sql. Any
 * refusal deep in the reading throws Refused, and translate_access_ddl alone catches it.
 * Statements that are neither form, or that cannot be tokenized, return a default AccessDdl.
 */
#include "access_ddl.hpp"

#include "access_types.hpp"
#include "field_values.hpp"
#include "sql_tokens.hpp"

#include <cstdio>
#include <optional>
#include <vector>

namespace brevicor::engine {

namespace {

// Thrown while reading a definition: what to answer instead of a table.
struct Refused {
    std::string sqlstate;
    std::string message;
    // Set true only by sqlite_only, marking a refusal of a form that SQLite accepts but Access SQL
    // does not.
    bool sqlite_form = false;
};

[[noreturn]] void refuse(std::string message) {
    // Every refusal raised through refuse carries 42000. Only read_default passes on the SQLSTATE
    // of a date or value failure instead.
    throw Refused{"42000", std::move(message), false};
}

// A word only SQLite's own table form uses.
[[noreturn]] void sqlite_only(const std::string& word) {
    throw Refused{"42000",
                  "Syntax error in table definition: " + word +
                      " is not Access SQL; give each field an Access type (TEXT(n), LONG, "
                      "DATETIME...) and, for a key, PRIMARY KEY or COUNTER",
                  true};
}

bool plain_name(const std::string& name) {
    // An empty name, or one starting with a digit, is not plain and gets quoted. For example "2nd"
    // is quoted while "Phrase_1" stays bare.
    if (name.empty() || (name[0] >= '0' && name[0] <= '9')) {
        return false;
    }
    for (char ch : name) {
        // Taken as unsigned so that bytes above 127 fall outside every range below, and a name
        // with any non-ASCII byte is quoted.
        const auto c = static_cast<unsigned char>(ch);
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '_')) {
            return false;
        }
    }
    return true;
}

// A name as the library writes it: bare when it can be, otherwise in double quotes.
std::string sql_name(const std::string& name) {
    return plain_name(name) ? name : quote_name(name);
}

std::string literal_sql(const Value& v) {
    switch (v.kind) {
    case Value::Kind::Null:
        return "NULL";
    case Value::Kind::Integer:
        return std::to_string(v.integer);
    case Value::Kind::Real: {
        char buf[40];
        // 17 significant digits let the double be read back to the same value. For example 0.1 is
        // written as 0.10000000000000001.
        std::snprintf(buf, sizeof buf, "%.17g", v.real);
        return buf;
    }
    case Value::Kind::Text:
        return quote_string(v.bytes);
    case Value::Kind::Blob:
        return "X'" + hex_text(v.bytes) + "'";
    }
    // Reached only if kind holds a value outside the five listed cases.
    return "NULL";
}

struct Column {
    std::string name;
    FieldType field;
    bool primary_key = false;
    bool unique = false;
    bool not_null = false;
    std::optional<Value> default_value;
};

class Reader {
public:
    // Trailing semicolons are dropped so that at_end holds right after the last real token.
    // "CREATE TABLE t (a LONG);;" then reads as if it had none.
    explicit Reader(std::vector<Token> tokens) : tokens_(std::move(tokens)) {
        while (!tokens_.empty() && tokens_.back().is_symbol(";")) {
            tokens_.pop_back();
        }
    }

    bool at_end() const { return pos_ >= tokens_.size(); }
    // Returns nullptr past the end, so every caller tests the pointer before looking at the token.
    const Token* peek(std::size_t ahead = 0) const {
        return pos_ + ahead < tokens_.size() ? &tokens_[pos_ + ahead] : nullptr;
    }
    bool word(const char* w) {
        if (const Token* t = peek(); t != nullptr && t->is(w)) {
            ++pos_;
            return true;
        }
        return false;
    }
    bool symbol(const char* s) {
        if (const Token* t = peek(); t != nullptr && t->is_symbol(s)) {
            ++pos_;
            return true;
        }
        return false;
    }
    void expect_symbol(const char* s, const char* where) {
        if (!symbol(s)) {
            refuse(std::string("Syntax error in ") + where + ": '" + s + "' expected " + near());
        }
    }
    std::optional<std::string> name() {
        if (const Token* t = peek();
            t != nullptr && (t->kind == Token::Kind::Word || t->kind == Token::Kind::Name)) {
            ++pos_;
            return t->text;
        }
        return std::nullopt;
    }
    std::string expect_name(const char* what) {
        auto n = name();
        if (!n) {
            refuse(std::string("Syntax error in table definition: ") + what + " expected " +
                   near());
        }
        return *n;
    }
    // Only a run of up to 9 decimal digits is taken, so std::stol cannot overflow. "1.5", "1e3" or
    // a 10-digit size give nullopt and leave the token for the caller's message.
    std::optional<long> number() {
        if (const Token* t = peek(); t != nullptr && t->kind == Token::Kind::Number &&
                                     t->text.size() <= 9 &&
                                     t->text.find_first_not_of("0123456789") == std::string::npos) {
            ++pos_;
            return std::stol(t->text);
        }
        return std::nullopt;
    }
    // "near 'X'": the token the reading stopped at.
    std::string near() const {
        // A string token is shown inside its own quotes, so a stop at 'abc' reads as near ''abc''.
        if (const Token* t = peek()) {
            return "near '" + (t->kind == Token::Kind::String ? "'" + t->text + "'" : t->text) +
                   "'";
        }
        return "at the end";
    }
    // No bounds check: callers take only after peek has returned a token.
    const Token& take() { return tokens_[pos_++]; }

private:
    std::vector<Token> tokens_;
    std::size_t pos_ = 0;
};

// Two-word type names: DOUBLE PRECISION, CHARACTER VARYING, NATIONAL CHAR[ACTER] [VARYING],
// BIT VARYING.
std::optional<AccessType> read_type_name(Reader& r, std::string& spelled) {
    // On success spelled receives the type as written, in upper case, for use in later error
    // messages. Anything that is not a type word leaves the cursor where it was.
    const Token* t = r.peek();
    if (t == nullptr || t->kind != Token::Kind::Word) {
        return std::nullopt;
    }
    std::string word = upper_ascii(t->text);
    // NATIONAL is not looked up as a type. NATIONAL CHAR VARYING, for example, becomes Text
    // spelled "NATIONAL CHARACTER".
    if (word == "NATIONAL") {
        r.take();
        if (!r.word("CHARACTER") && !r.word("CHAR")) {
            refuse("Syntax error in table definition: NATIONAL CHARACTER expected " + r.near());
        }
        r.word("VARYING");
        spelled = "NATIONAL CHARACTER";
        return AccessType::Text;
    }
    auto type = type_named(word);
    if (!type) {
        return std::nullopt;
    }
    r.take();
    spelled = word;
    if (word == "DOUBLE") {
        r.word("PRECISION");
    } else if (word == "CHARACTER" || word == "CHAR") {
        r.word("VARYING");
    } else if (word == "BIT" && r.word("VARYING")) {
        spelled = "BIT VARYING";
        return AccessType::Binary;
    }
    return type;
}

// DEFAULT's value: a number, text, a date, True, False or Null.
Value read_default(Reader& r, const Column& col) {
    const Token* t = r.peek();
    if (t == nullptr) {
        refuse("Syntax error in table definition: a value expected after DEFAULT");
    }
    Value v;
    bool negative = false;
    // A sign arrives as a separate symbol token and must be followed by a number. "DEFAULT -5" is
    // read as number_from_text("-5"), while "DEFAULT -x" is refused.
    if (t->is_symbol("-") || t->is_symbol("+")) {
        negative = t->is_symbol("-");
        r.take();
        t = r.peek();
        if (t == nullptr || t->kind != Token::Kind::Number) {
            refuse("Syntax error in table definition: a number expected after DEFAULT " +
                   std::string(negative ? "-" : "+") + " " + r.near());
        }
    }
    DateTime date;
    Refusal why;
    switch (t->kind) {
    case Token::Kind::Number:
        if (auto n = number_from_text((negative ? "-" : "") + t->text)) {
            v = *n;
        } else {
            refuse("Syntax error in table definition: DEFAULT " + t->text +
                   " is not a number the library can hold");
        }
        break;
    case Token::Kind::String:
        v = Value::text(t->text);
        break;
    case Token::Kind::Date:
        if (!parse_date(t->text, DateForm::Access, date, why)) {
            throw Refused{why.sqlstate, why.message, false};
        }
        // A #date# default is parsed in Access form and stored as the text date_text writes for
        // it.
        v = Value::text(date_text(date));
        break;
    case Token::Kind::Word:
        // A NULL default leaves v as Value() made it.
        if (t->is("NULL")) {
            break;
        }
        if (t->is("TRUE") || t->is("YES") || t->is("ON")) {
            v = Value::number(1);
            break;
        }
        if (t->is("FALSE") || t->is("NO") || t->is("OFF")) {
            v = Value::number(0);
            break;
        }
        // Any other word falls through to the refusal below.
        [[fallthrough]];
    default:
        refuse("Syntax error in table definition: DEFAULT takes a number, a text in quotes, a "
               "#date#, True, False or Null, not '" +
               t->text + "'");
    }
    // The value token is consumed only once it has been accepted; a sign before it was already
    // taken above.
    r.take();
    Value stored;
    // The default goes through store_value for this field, so it must fit the column as a row
    // value would. A failure passes on that call's SQLSTATE and message.
    if (!store_value(v, col.field, col.name, stored, why)) {
        throw Refused{why.sqlstate, why.message, false};
    }
    return stored;
}

Column read_column(Reader& r, const std::string& name) {
    Column col;
    col.name = name;
    std::string spelled;
    const auto type = read_type_name(r, spelled);
    // With no type, BLOB is named as SQLite's form. Any other word is refused with the list of
    // Access types, and a missing word says the field has no type.
    if (!type) {
        const Token* t = r.peek();
        if (t == nullptr || !(t->kind == Token::Kind::Word || t->kind == Token::Kind::Name)) {
            refuse("Syntax error in table definition: field '" + name + "' has no type");
        }
        if (t->is("BLOB")) {
            sqlite_only("BLOB");
        }
        refuse("Syntax error in table definition: '" + t->text + "' (field '" + name +
               "') is not a field type; the types are COUNTER, BYTE, SHORT, LONG, SINGLE, "
               "DOUBLE, CURRENCY, DECIMAL(p,s), YESNO, DATETIME, TEXT(n), MEMO, BINARY(n), "
               "LONGBINARY and GUID");
    }
    col.field = default_field(*type);
    // The type decides what the parentheses may hold. TEXT(50) sets size 50, DECIMAL(10,2) sets
    // precision 10 and scale 2, and LONG(4) is refused.
    if (r.symbol("(")) {
        const TypeArguments args = arguments_of(*type);
        if (args == TypeArguments::None) {
            refuse("Syntax error in table definition: " + spelled + " takes no size (field '" +
                   name + "')");
        }
        const auto first = r.number();
        if (!first) {
            refuse("Syntax error in table definition: a size expected after " + spelled + "( " +
                   r.near());
        }
        long second = -1;
        if (r.symbol(",")) {
            const auto n = r.number();
            // A second number is accepted only for a precision-and-scale type; TEXT(10,2) is
            // refused.
            if (!n || args != TypeArguments::PrecisionAndScale) {
                refuse("Syntax error in table definition: " + spelled + " takes one size (field '" +
                       name + "')");
            }
            second = *n;
        }
        r.expect_symbol(")", "table definition");
        if (args == TypeArguments::Size) {
            const long most = *type == AccessType::Text ? kMaxTextSize : kMaxBinarySize;
            if (*first < 1 || *first > most) {
                refuse("Syntax error in table definition: " + spelled + "(" +
                       std::to_string(*first) + "): a " +
                       (*type == AccessType::Text ? "text" : "binary") + " field holds 1 to " +
                       std::to_string(most) + " bytes (field '" + name + "')");
            }
            col.field.size = static_cast<int>(*first);
        } else {
            // A scale above the precision is refused, as in DECIMAL(5,6). DECIMAL(5) gets scale 0
            // from the code below.
            if (*first < 1 || *first > kMaxDecimalPrecision || second > *first) {
                refuse("Syntax error in table definition: " + spelled + "(" +
                       std::to_string(*first) + (second >= 0 ? "," + std::to_string(second) : "") +
                       "): a decimal field has 1 to 28 digits, of which 0 to all after the "
                       "point (field '" +
                       name + "')");
            }
            col.field.precision = static_cast<int>(*first);
            col.field.scale = second >= 0 ? static_cast<int>(second) : 0;
        }
    }
    if (r.word("WITH")) { // WITH COMPRESSION: how Access stores Unicode text; nothing to do
        if (!r.word("COMPRESSION") && !r.word("COMP")) {
            refuse("Syntax error in table definition: COMPRESSION expected after WITH " + r.near());
        }
    }
    // Reads one column clause per pass until a comma, a closing parenthesis or the end. Later
    // clauses override earlier ones, so "NOT NULL NULL" leaves not_null false.
    for (;;) {
        const Token* t = r.peek();
        if (t == nullptr || t->is_symbol(",") || t->is_symbol(")")) {
            return col;
        }
        if (r.word("CONSTRAINT")) {
            // The constraint's name is read and dropped; only the clause after it is kept.
            r.expect_name("a constraint name");
            // Re-peeked so that the tests below look at the clause word after the name, not at the
            // name itself.
            t = r.peek();
            if (t == nullptr) {
                refuse("Syntax error in table definition: a constraint expected");
            }
        }
        if (r.word("PRIMARY")) {
            if (!r.word("KEY")) {
                refuse("Syntax error in table definition: KEY expected after PRIMARY " + r.near());
            }
            if (r.word("AUTOINCREMENT")) {
                sqlite_only("PRIMARY KEY AUTOINCREMENT");
            }
            col.primary_key = true;
        } else if (r.word("UNIQUE")) {
            col.unique = true;
        } else if (r.word("NOT")) {
            if (!r.word("NULL")) {
                refuse("Syntax error in table definition: NULL expected after NOT " + r.near());
            }
            col.not_null = true;
        } else if (r.word("NULL")) {
            col.not_null = false;
        } else if (r.word("DEFAULT")) {
            col.default_value = read_default(r, col);
        } else if (t->is("COLLATE") || t->is("CHECK") || t->is("GENERATED") || t->is("AS") ||
                   t->is("ON")) {
            sqlite_only(upper_ascii(t->text));
        } else if (t->is("REFERENCES")) {
            refuse("Syntax error in table definition: REFERENCES: the library keeps no "
                   "relationships between tables (field '" +
                   name + "')");
        } else {
            refuse("Syntax error in table definition: '" + t->text + "' after field '" + name +
                   "' is not understood");
        }
    }
}

// The four whole-number types that check_key accepts for a key.
bool whole_number(const FieldType& f) {
    return f.type == AccessType::Counter || f.type == AccessType::Long ||
           f.type == AccessType::Short || f.type == AccessType::Byte;
}

void check_key(const Column& col, const char* what) {
    if (!whole_number(col.field)) {
        // A key needs an index, and an index on text follows whichever comparison rule wrote
        // it; keys are whole numbers.
        refuse(std::string("A ") + what +
               " field must hold whole numbers (COUNTER, LONG, "
               "SHORT or BYTE): '" +
               col.name + "' is " + type_label(col.field) + ".");
    }
}

// Writes one field's SQLite definition; each Access type takes its own path below.
std::string column_sql(const Column& col) {
    const std::string name = sql_name(col.name);
    std::string out = name + " ";
    const std::string def =
        col.default_value ? " DEFAULT " + literal_sql(*col.default_value) : std::string();
    switch (col.field.type) {
    case AccessType::Counter:
        // A COUNTER is written only as SQLite's autoincrement key, so any NOT NULL, UNIQUE or
        // DEFAULT given for it is not written.
        return out + "INTEGER PRIMARY KEY AUTOINCREMENT";
    case AccessType::Text:
    case AccessType::Binary: {
        // n is used both in the constraint's name and in the byte limit. TEXT(50) on Name gives
        // CONSTRAINT Name_max_50_bytes CHECK (length(CAST(Name AS BLOB)) <= 50).
        const std::string n = std::to_string(col.field.size);
        out += declaration(col.field) + (col.not_null ? " NOT NULL" : "") + def;
        if (col.field.type == AccessType::Text) {
            out += " COLLATE NOCASE";
        }
        // The constraint's name carries the limit: the driver reads it back to report 22001.
        return out + " CONSTRAINT " + sql_name(col.name + "_max_" + n + "_bytes") +
               " CHECK (length(CAST(" + name + " AS BLOB)) <= " + n + ")";
    }
    case AccessType::Memo:
        // Memo is written with no length check, only NOT NULL, the default and case-insensitive
        // comparison.
        return out + "LONGTEXT" + (col.not_null ? " NOT NULL" : "") + def + " COLLATE NOCASE";
    case AccessType::Bit:
        // Never Null: a Yes/No field is No until set.
        return out + "BIT NOT NULL DEFAULT " +
               (col.default_value ? literal_sql(*col.default_value) : "0");
    // Only this branch writes PRIMARY KEY and UNIQUE. check_key admits those flags only on
    // whole-number fields, and COUNTER never reaches here.
    default:
        return out + declaration(col.field) + (col.primary_key ? " PRIMARY KEY" : "") +
               (col.unique ? " UNIQUE" : "") + (col.not_null ? " NOT NULL" : "") + def;
    }
}

AccessDdl read_create(Reader& r) {
    bool if_not_exists = false;
    if (r.word("IF")) {
        if (!r.word("NOT") || !r.word("EXISTS")) {
            refuse("Syntax error in CREATE TABLE: IF NOT EXISTS expected " + r.near());
        }
        if_not_exists = true;
    }
    const std::string table = r.expect_name("a table name");
    if (r.symbol(".")) {
        refuse("Syntax error in CREATE TABLE: '" + table + ".': tables have plain names");
    }
    if (r.word("AS")) {
        sqlite_only("CREATE TABLE ... AS");
    }
    r.expect_symbol("(", "CREATE TABLE");
    std::vector<Column> columns;
    std::vector<std::string> key_columns;
    std::vector<std::vector<std::string>> unique_sets;
    // One pass per comma-separated item; each item is either a table constraint or a field.
    do {
        const Token* t = r.peek();
        const bool constraint =
            t != nullptr && (t->is("CONSTRAINT") || t->is("PRIMARY") || t->is("UNIQUE") ||
                             t->is("FOREIGN") || t->is("CHECK"));
        // Only a Word token starts a table constraint, so a Name token with the same spelling is
        // read as a field.
        if (constraint && (t->kind == Token::Kind::Word)) {
            if (r.word("CONSTRAINT")) {
                r.expect_name("a constraint name");
            }
            // into points at key_columns for PRIMARY KEY, or at the local unique list for UNIQUE.
            // Every other path throws, so into is set past this chain.
            std::vector<std::string>* into = nullptr;
            std::vector<std::string> unique;
            if (r.word("PRIMARY")) {
                if (!r.word("KEY")) {
                    refuse("Syntax error in CREATE TABLE: KEY expected after PRIMARY " + r.near());
                }
                // A second table-level PRIMARY KEY clause is refused here. A key given on a field
                // is caught by the count further down.
                if (!key_columns.empty()) {
                    refuse("A table can have only one primary key.");
                }
                into = &key_columns;
            } else if (r.word("UNIQUE")) {
                into = &unique;
            } else if (r.word("FOREIGN")) {
                refuse("Syntax error in CREATE TABLE: FOREIGN KEY: the library keeps no "
                       "relationships between tables");
            } else if (const Token* w = r.peek(); w != nullptr && w->is("CHECK")) {
                sqlite_only("CHECK");
            } else {
                refuse("Syntax error in CREATE TABLE: PRIMARY KEY or UNIQUE expected " + r.near());
            }
            r.expect_symbol("(", "CREATE TABLE");
            do {
                into->push_back(r.expect_name("a field name"));
                // ASC and DESC are each optional and dropped, so "Code DESC" reads as "Code".
                r.word("ASC");
                r.word("DESC");
            } while (r.symbol(","));
            r.expect_symbol(")", "CREATE TABLE");
            // unique holds names only for a UNIQUE clause, because a key clause filled key_columns
            // instead.
            if (!unique.empty()) {
                unique_sets.push_back(std::move(unique));
            }
            continue;
        }
        const std::string name = r.expect_name("a field name");
        columns.push_back(read_column(r, name));
    } while (r.symbol(","));
    r.expect_symbol(")", "CREATE TABLE");
    // Nothing may follow the field list. STRICT and WITHOUT ROWID are named as SQLite's table
    // options.
    if (!r.at_end()) {
        const Token* t = r.peek();
        if (t->is("STRICT") || t->is("WITHOUT")) {
            sqlite_only(upper_ascii(t->text));
        }
        refuse("Syntax error in CREATE TABLE: '" + t->text + "' after the field list");
    }

    // Matches names ignoring ASCII case. An unknown name throws, so every caller gets a real
    // column.
    const auto find = [&columns](const std::string& name) -> Column* {
        for (Column& c : columns) {
            if (upper_ascii(c.name) == upper_ascii(name)) {
                return &c;
            }
        }
        refuse("Syntax error in CREATE TABLE: the key names '" + name +
               "', which is not a field of the table.");
    };
    // keys adds one for a table-level clause, and one for each field marked PRIMARY KEY or typed
    // COUNTER. For example "ID COUNTER, PRIMARY KEY (Code)" counts 2 and is refused. A COUNTER
    // that is also marked PRIMARY KEY counts once.
    int counters = 0;
    int keys = key_columns.empty() ? 0 : 1;
    for (const Column& col : columns) {
        counters += col.field.type == AccessType::Counter ? 1 : 0;
        keys += col.primary_key || col.field.type == AccessType::Counter ? 1 : 0;
        if (col.primary_key) {
            check_key(col, "primary key");
        }
        if (col.unique) {
            check_key(col, "unique");
        }
    }
    if (counters > 1) {
        refuse("A table can have only one AutoNumber (COUNTER) field.");
    }
    if (keys > 1) {
        refuse("A table can have only one primary key.");
    }
    // Fields named in table-level clauses face the same whole-number rule as those marked on the
    // field itself.
    for (const std::string& k : key_columns) {
        check_key(*find(k), "primary key");
    }
    for (const auto& set : unique_sets) {
        for (const std::string& k : set) {
            check_key(*find(k), "unique");
        }
    }
    // A key of one LONG field is written as a column constraint: the field is then the
    // table's row number, as the library's own tables have it.
    if (key_columns.size() == 1 && find(key_columns[0])->field.type == AccessType::Long) {
        // For example PRIMARY KEY (ID) with ID LONG comes out as ID ... PRIMARY KEY and no table
        // clause. A key of two fields, or of one SHORT field, stays a table clause.
        find(key_columns[0])->primary_key = true;
        key_columns.clear();
    }

    std::string out = "CREATE TABLE " + std::string(if_not_exists ? "IF NOT EXISTS " : "") +
                      sql_name(table) + " (";
    for (std::size_t i = 0; i < columns.size(); ++i) {
        out += (i == 0 ? "" : ", ") + column_sql(columns[i]);
    }
    // Joins names with ", ", each written bare or quoted by sql_name.
    const auto list = [](const std::vector<std::string>& names) {
        std::string s;
        for (std::size_t i = 0; i < names.size(); ++i) {
            s += (i == 0 ? "" : ", ") + sql_name(names[i]);
        }
        return s;
    };
    if (!key_columns.empty()) {
        out += ", PRIMARY KEY (" + list(key_columns) + ")";
    }
    for (const auto& set : unique_sets) {
        out += ", UNIQUE (" + list(set) + ")";
    }
    out += ")";
    // A Translated result carrying the rebuilt statement, with no SQLSTATE.
    return {AccessDdl::Kind::Translated, out, {}, false};
}

// Only ALTER TABLE t ADD [COLUMN] field is translated, one field per statement.
AccessDdl read_alter(Reader& r) {
    const std::string table = r.expect_name("a table name");
    if (!r.word("ADD")) {
        return {}; // RENAME, DROP COLUMN: SQLite's own, with nothing to translate
    }
    if (const Token* t = r.peek(); t != nullptr && (t->is("CONSTRAINT") || t->is("PRIMARY") ||
                                                    t->is("UNIQUE") || t->is("FOREIGN"))) {
        refuse("ALTER TABLE ... ADD " + upper_ascii(t->text) +
               ": keys and constraints are made with their table");
    }
    r.word("COLUMN");
    const std::string name = r.expect_name("a field name");
    Column col = read_column(r, name);
    if (!r.at_end()) {
        refuse("Syntax error in ALTER TABLE: one field at a time; '" + r.peek()->text +
               "' after field '" + name + "'");
    }
    // A COUNTER, key or unique field is refused, since keys are made only with their table.
    if (col.field.type == AccessType::Counter || col.primary_key || col.unique) {
        refuse("ALTER TABLE ... ADD: field '" + name +
               "' would need a key, and keys are made with their table.");
    }
    // Bit is exempt because column_sql always writes it NOT NULL with a default, 0 when none is
    // given.
    if (col.not_null && !col.default_value && col.field.type != AccessType::Bit) {
        refuse("ALTER TABLE ... ADD: field '" + name +
               "' is NOT NULL, so the rows already there need a DEFAULT for it.");
    }
    return {AccessDdl::Kind::Translated,
            "ALTER TABLE " + sql_name(table) + " ADD COLUMN " + column_sql(col),
            {},
            false};
}

} // namespace

AccessDdl translate_access_ddl(const std::string& sql) {
    Tokens tokens = split_tokens(sql);
    // Text the tokenizer cannot split gets the default result, not a refusal.
    if (tokens.error) {
        return {};
    }
    Reader r(std::move(tokens.list));
    try {
        if (r.word("CREATE")) {
            // CREATE TEMP, TEMPORARY or VIRTUAL TABLE is refused as SQLite's form. The same word
            // before anything else, or CREATE INDEX and the like, gets the default result.
            if (const Token* t = r.peek();
                t != nullptr && (t->is("TEMP") || t->is("TEMPORARY") || t->is("VIRTUAL"))) {
                const Token* next = r.peek(1);
                if (next != nullptr && next->is("TABLE")) {
                    sqlite_only("CREATE " + upper_ascii(t->text) + " TABLE");
                }
                return {};
            }
            if (!r.word("TABLE")) {
                return {};
            }
            return read_create(r);
        }
        if (r.word("ALTER")) {
            if (!r.word("TABLE")) {
                return {};
            }
            return read_alter(r);
        }
    } catch (const Refused& why) {
        // Every throw from the readers ends here as a Refused result with its message, SQLSTATE
        // and SQLite-form flag.
        return {AccessDdl::Kind::Refused, why.message, why.sqlstate, why.sqlite_form};
    }
    return {};
}

} // namespace brevicor::engine
