/*
 * Turns a statement written in Access's dialect into text SQLite runs, or refuses it with an
 * SQLSTATE. translate_statement splits the text into tokens, sends definitions to
 * translate_access_ddl, lets a query through untouched when nothing in it reads differently in
 * Access, and otherwise runs a Translator. The Translator is a recursive-descent reader over the
 * tokens: each method reads one construct and returns a Piece, the source stretch it covers and
 * the text it becomes, and Splice stitches pieces together with the untouched source between them.
 * Readers throw Stop to refuse, Unreadable to give up, and NeedsRows to make an INSERT ... SELECT
 * be read again through a common table expression. Date columns of the outermost query are
 * reported back through the hints vector, looked up in the FROM clause's tables only when a column
 * needs it.
 */
#include "access_sql.hpp"

#include "access_ddl.hpp"
#include "access_types.hpp"
#include "field_values.hpp"
#include "library.hpp"
#include "sql_tokens.hpp"
#include "sqlite_handle.hpp"

#include <algorithm>
#include <map>
#include <string_view>

namespace brevicor::engine {

namespace {

// How deep expressions and subqueries may nest. Far beyond what people write; it keeps a
// hostile statement from exhausting the stack.
constexpr int kMaxDepth = 100;

// Thrown to refuse the statement with an SQLSTATE.
struct Stop {
    // The SQLSTATE reported with the refusal, such as 42000 for a syntax error or 22018 for a
    // value that cannot be cast.
    std::string sqlstate;
    std::string message;
};

// Thrown when the statement is not one the translation can read; `at` is where.
struct Unreadable {
    // Offset into the statement text; run quotes up to 30 characters from here, or says the
    // statement ends too early when this is the end of the text.
    std::size_t at;
};

// Thrown in a first reading of INSERT ... SELECT when the values cannot be wrapped where they
// are written (SELECT *): the statement is then read again another way.
struct NeedsRows {};

// A stretch of the statement and what it becomes.
struct Piece {
    Piece() = default;
    Piece(std::size_t b, std::size_t e, std::string t, bool c,
          std::optional<FieldType> kind = std::nullopt)
        : begin(b), end(e), text(std::move(t)), changed(c), type(kind) {}
    // begin and end are byte offsets into the source, a half-open range: the piece stands for
    // source[begin, end).
    std::size_t begin = 0;
    std::size_t end = 0;
    // The piece's new text when changed is set, otherwise a copy of the source stretch.
    std::string text;
    // Whether text differs from the source; Splice passes this up, and run returns no translation
    // when the outermost piece is unchanged.
    bool changed = false;
    std::optional<FieldType> type;   // a date, when the expression says so
    // Filled only by name_path and carried through a single parenthesized expression. For
    // o.Shipped it is {"o", "Shipped"}; type_of uses it to look the field up in the query's
    // tables.
    std::vector<std::string> column; // the name, when the expression is a column
};

// Builds the new text of a stretch from the source and the pieces inside it, copying the
// source between them.
class Splice {
public:
    // Pieces and replacements must come in source order, each starting at or after the end of the
    // last. cursor_ marks how far the source has been copied or replaced so far.
    Splice(std::string_view source, std::size_t begin)
        : source_(source), begin_(begin), cursor_(begin) {}
    void add(const Piece& p) {
        // The gap between the last piece and this one is copied verbatim, so operators, keywords
        // and spacing the translation leaves alone keep their exact text.
        out_.append(source_.substr(cursor_, p.begin - cursor_));
        out_ += p.text;
        cursor_ = p.end;
        changed_ = changed_ || p.changed;
    }
    // Marks the stretch changed even when the new text is empty, as when DISTINCTROW or TOP n is
    // dropped.
    void replace(std::size_t begin, std::size_t end, const std::string& text) {
        out_.append(source_.substr(cursor_, begin - cursor_));
        out_ += text;
        cursor_ = end;
        changed_ = true;
    }
    void insert(std::size_t at, const std::string& text) { replace(at, at, text); }
    // When nothing inside changed, the result is a fresh copy of the source stretch, not the built
    // text, so an unchanged stretch is exactly what the client wrote.
    Piece done(std::size_t end) {
        out_.append(source_.substr(cursor_, end - cursor_));
        Piece p;
        p.begin = begin_;
        p.end = end;
        p.changed = changed_;
        p.text = changed_ ? std::move(out_) : std::string(source_.substr(begin_, end - begin_));
        return p;
    }

private:
    std::string_view source_;
    std::size_t begin_;
    std::size_t cursor_;
    std::string out_;
    bool changed_ = false;
};

// The type used to tag expressions that give a date; callers test only whether a type is present,
// never which one, since only dates are ever tagged.
FieldType date_type() {
    return default_field(AccessType::DateTime);
}

// Words that end an expression or a list, and so are never an alias or an operand.
bool clause_word(const Token& t) {
    static constexpr std::string_view kWords[] = {
        "FROM",    "WHERE",     "GROUP",     "HAVING", "WINDOW",  "ORDER", "LIMIT",  "OFFSET",
        "UNION",   "INTERSECT", "EXCEPT",    "ON",     "USING",   "JOIN",  "INNER",  "LEFT",
        "RIGHT",   "FULL",      "OUTER",     "CROSS",  "NATURAL", "AS",    "SELECT", "VALUES",
        "SET",     "INTO",      "RETURNING", "WHEN",   "THEN",    "ELSE",  "END",    "AND",
        "OR",      "NOT",       "IS",        "IN",     "LIKE",    "GLOB",  "MATCH",  "REGEXP",
        "BETWEEN", "ESCAPE",    "COLLATE",   "ASC",    "DESC",    "NULLS", "FILTER", "OVER",
        "DO",      "ISNULL",    "NOTNULL",   "MOD",    "INDEXED", "BY",    "XOR",    "EQV",
        "IMP",     "CONFLICT",
    };
    if (t.kind != Token::Kind::Word) {
        return false;
    }
    for (std::string_view w : kWords) {
        if (t.is(w)) {
            return true;
        }
    }
    return false;
}

// A call the translation writes differently: Access's functions, and ODBC's inside {fn }.
struct FunctionMapping {
    std::string_view name; // as written, upper case
    int args;              // -1: any count
    bool odbc_only;        // only inside {fn ...}
    std::string_view to;   // SQLite function to call
    bool date;             // returns a date
};

// Searched in order by function_call; the first entry whose name matches, whose argument count
// fits, and which is allowed outside {fn} when the call is outside, is used. DATE maps only with
// no arguments, so DATE(x) is left as written. names_access_words also scans these names, so a new
// entry makes any statement naming it go through translation.
constexpr FunctionMapping kFunctions[] = {
    {"LEN", 1, false, "brevicor_len", false},
    {"LEFT", 2, false, "brevicor_left", false},
    {"RIGHT", 2, false, "brevicor_right", false},
    {"MID", -1, false, "brevicor_mid", false},
    {"UCASE", 1, false, "brevicor_ucase", false},
    {"LCASE", 1, false, "brevicor_lcase", false},
    {"INSTR", -1, false, "brevicor_instr", false},
    {"NOW", 0, false, "brevicor_now", true},
    {"DATE", 0, false, "brevicor_today", true},
    {"TIME", 0, false, "brevicor_time", true},
    {"YEAR", 1, false, "brevicor_year", false},
    {"MONTH", 1, false, "brevicor_month", false},
    {"DAY", 1, false, "brevicor_day", false},
    {"HOUR", 1, false, "brevicor_hour", false},
    {"MINUTE", 1, false, "brevicor_minute", false},
    {"SECOND", 1, false, "brevicor_second", false},
    {"WEEKDAY", 1, false, "brevicor_weekday", false},
    {"DATEADD", 3, false, "brevicor_dateadd", true},
    {"DATEDIFF", 3, false, "brevicor_datediff", false},
    {"DATESERIAL", 3, false, "brevicor_dateserial", true},
    {"CDATE", 1, false, "brevicor_cdate", true},
    {"DATEVALUE", 1, false, "brevicor_cdate", true},
    {"IIF", 3, false, "iif", false},
    {"CHAR_LENGTH", 1, true, "brevicor_len", false},
    {"CHARACTER_LENGTH", 1, true, "brevicor_len", false},
    {"SUBSTRING", -1, true, "brevicor_mid", false},
    {"LOCATE", -1, true, "brevicor_locate", false},
    {"ASCII", 1, true, "brevicor_ascii", false},
    {"CHAR", 1, true, "brevicor_char", false},
    {"CURDATE", 0, true, "brevicor_today", true},
    {"CURTIME", 0, true, "brevicor_time", true},
    {"DAYOFMONTH", 1, true, "brevicor_day", false},
    {"DAYOFWEEK", 1, true, "brevicor_weekday", false},
    {"DAYOFYEAR", 1, true, "brevicor_dayofyear", false},
    {"QUARTER", 1, true, "brevicor_quarter", false},
};

// ODBC's SQL_TSI_ intervals as the interval names of DateAdd and DateDiff.
std::optional<std::string_view> odbc_interval(const Token& t) {
    constexpr std::pair<std::string_view, std::string_view> kIntervals[] = {
        {"SQL_TSI_SECOND", "s"},  {"SQL_TSI_MINUTE", "n"},  {"SQL_TSI_HOUR", "h"},
        {"SQL_TSI_DAY", "d"},     {"SQL_TSI_WEEK", "ww"},   {"SQL_TSI_MONTH", "m"},
        {"SQL_TSI_QUARTER", "q"}, {"SQL_TSI_YEAR", "yyyy"},
    };
    for (const auto& [name, code] : kIntervals) {
        if (t.is(name)) {
            return code;
        }
    }
    return std::nullopt;
}

// A column of a table as the compiled schema reports it: its name, its declared type text, and the
// field type when field_from_declaration recognizes the declaration. With no field type, stored
// leaves values written to it as they are.
struct TargetField {
    std::string name;
    std::string declaration;
    std::optional<FieldType> field;
};

// One Translator reads one statement. pos_ indexes the next token of t_; every reader advances it
// and returns a Piece for what it consumed.
class Translator {
public:
    Translator(sqlite3* db, std::string_view sql, std::vector<Token> tokens)
        : db_(db), sql_(sql), t_(std::move(tokens)) {}

    Translation run();

private:
    // Counts nesting on entry and throws Stop past kMaxDepth; the destructor gives the count back
    // as each reader returns or unwinds. Placed in the readers that recurse, so a long chain of
    // parentheses, NOTs or subqueries is refused rather than overflowing the stack.
    struct Guard {
        explicit Guard(Translator& t) : t_(t) {
            if (++t_.depth_ > kMaxDepth) {
                throw Stop{"42000", "Syntax error: the statement nests expressions or queries "
                                    "more than " +
                                        std::to_string(kMaxDepth) + " deep"};
            }
        }
        ~Guard() { --t_.depth_; }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        Translator& t_;
    };

    // --- tokens ---
    const Token* peek(std::size_t ahead = 0) const {
        return pos_ + ahead < t_.size() ? &t_[pos_ + ahead] : nullptr;
    }
    bool at_word(std::string_view w, std::size_t ahead = 0) const {
        const Token* t = peek(ahead);
        return t != nullptr && t->is(w);
    }
    bool at_symbol(std::string_view s, std::size_t ahead = 0) const {
        const Token* t = peek(ahead);
        return t != nullptr && t->is_symbol(s);
    }
    // Running out of tokens throws Unreadable at the end of the text, which run reports as a
    // statement that ends too early.
    const Token& take() {
        if (pos_ >= t_.size()) {
            throw Unreadable{sql_.size()};
        }
        return t_[pos_++];
    }
    void expect_word(std::string_view w) {
        if (!at_word(w)) {
            throw Unreadable{here()};
        }
        ++pos_;
    }
    const Token& expect_symbol(std::string_view s) {
        if (!at_symbol(s)) {
            throw Unreadable{here()};
        }
        return t_[pos_++];
    }
    // The offset where the next token starts, or the text length when all are taken; pieces begin
    // here.
    std::size_t here() const { return pos_ < t_.size() ? t_[pos_].begin : sql_.size(); }
    // The end of the most recently taken token, or 0 before any; readers end their pieces here.
    std::size_t last_end() const { return pos_ > 0 ? t_[pos_ - 1].end : 0; }
    Piece raw(const Token& t) const {
        return {t.begin, t.end, std::string(sql_.substr(t.begin, t.end - t.begin)), false, {}};
    }
    // A token usable as a name: a Name token, or a Word that clause_word does not claim.
    bool name_token(const Token* t) const {
        return t != nullptr &&
               (t->kind == Token::Kind::Name || (t->kind == Token::Kind::Word && !clause_word(*t)));
    }
    bool starts_query(std::size_t ahead) const {
        return at_word("SELECT", ahead) || at_word("WITH", ahead) || at_word("VALUES", ahead);
    }

    // Builds function(arg, arg, ...) from the arguments' texts; for brevicor_plus with a and b it
    // gives brevicor_plus(a, b). The piece is marked changed and has no type, so callers tag it
    // themselves when it gives a date.
    Piece call(const char* function, std::initializer_list<const Piece*> args, std::size_t begin,
               std::size_t end) const {
        std::string text = std::string(function) + "(";
        bool first = true;
        for (const Piece* a : args) {
            text += (first ? "" : ", ") + a->text;
            first = false;
        }
        return {begin, end, text + ")", true, {}};
    }

    // --- expressions ---
    Piece expression();
    Piece or_level();
    Piece and_level();
    // Operands of `operand`'s level joined by OR or AND.
    Piece joined(std::string_view word, Piece (Translator::*operand)());
    Piece not_level();
    Piece equality_level();
    Piece binary_level(int level);
    Piece unary();
    Piece power();
    Piece postfix();
    Piece primary();
    Piece parenthesized();
    Piece escape_sequence();
    Piece case_expression();
    Piece cast_expression();
    Piece function_call(bool odbc);
    Piece name_path();
    Piece balanced_raw(); // a parenthesized stretch copied as it is
    Piece date_literal(const Token& t, DateForm form, std::size_t begin, std::size_t end);

    // --- statements ---
    Piece statement(std::vector<std::optional<FieldType>>* hints);
    Piece compound_select(std::vector<std::optional<FieldType>>* hints,
                          const std::vector<TargetField>* wrap);
    void select_core(Splice& s, std::vector<std::optional<FieldType>>* hints,
                     const std::vector<TargetField>* wrap, std::optional<std::string>& top);
    void result_columns(Splice& s, std::vector<std::optional<FieldType>>* hints,
                        const std::vector<TargetField>* wrap);
    void from_clause(Splice& s, bool inside_braces);
    void order_and_limit(Splice& s);
    struct Insert {
        Piece piece;
        std::string rows; // a common table expression the statement needs, or empty
    };
    Insert insert_statement();
    Piece update_statement();
    Piece delete_statement();
    void assignments(Splice& s, const std::vector<TargetField>& fields);
    void returning(Splice& s);
    // What follows the table of an UPDATE or DELETE: WHERE, RETURNING, ORDER BY, LIMIT.
    void rows_changed(Splice& s);
    Piece view_statement();

    std::string table_name(std::string& schema);
    // The table an UPDATE or DELETE changes, with its alias and INDEXED BY clause.
    std::string target_table(std::string& schema);
    // The tables of the outermost query's FROM clause, by the names its columns use for them:
    // a column read from a date field is a date wherever the query passes it on.
    // Looked up only when a query's column passes a field through a function (MAX, Nz...):
    // the tray menu's plain queries never pay for it.
    void scope_of_query();
    std::optional<FieldType> field_in_scope(const std::vector<std::string>& parts);
    std::optional<FieldType> type_of(const Piece& p);
    std::vector<TargetField> table_fields(const std::string& schema, const std::string& table);
    Piece stored(const Piece& value, const TargetField& target) const;

    sqlite3* db_;
    std::string_view sql_;
    std::vector<Token> t_;
    std::size_t pos_ = 0;
    int depth_ = 0;
    std::map<std::string, std::vector<TargetField>> scope_;
    std::size_t scope_start_ = std::string::npos; // the SELECT whose result columns look up
    bool scope_read_ = false;
};

// --- expressions -------------------------------------------------------------------------------

Piece Translator::expression() {
    // Each full expression counts one level, so nested subexpressions and subqueries each add to
    // depth_.
    const Guard guard(*this);
    return or_level();
}

Piece Translator::or_level() {
    return joined("OR", &Translator::and_level);
}

Piece Translator::and_level() {
    return joined("AND", &Translator::not_level);
}

// Reads operands of the given level separated by the word. With no separator the operand is
// returned as it is, keeping its type and column; once joined the piece carries neither, since a
// and b is never a date.
Piece Translator::joined(std::string_view word, Piece (Translator::*operand)()) {
    const std::size_t begin = here();
    Piece left = (this->*operand)();
    if (!at_word(word)) {
        return left;
    }
    Splice s(sql_, begin);
    s.add(left);
    while (at_word(word)) {
        take();
        s.add((this->*operand)());
    }
    return s.done(last_end());
}

Piece Translator::not_level() {
    // NOT directly before NULL is not read here but left to the levels below, so NOT NULL stays
    // one unit.
    if (at_word("NOT") && !at_word("NULL", 1)) {
        // Guarded because NOT NOT NOT ... recurses once per NOT.
        const Guard guard(*this);
        const std::size_t begin = here();
        take();
        Splice s(sql_, begin);
        s.add(not_level());
        return s.done(last_end());
    }
    return equality_level();
}

// Reads one operand at level 5 and then any number of comparison tails. The comparison operators
// are copied as written; only their operands are translated, and they are read at level 5 so that
// an AND is never swallowed by an operand. With no tail the operand's own piece, type and column
// are returned; with one, the result has no type.
Piece Translator::equality_level() {
    const std::size_t begin = here();
    Piece left = binary_level(5);
    Splice s(sql_, begin);
    s.add(left);
    bool any = false;
    for (;;) {
        const Token* t = peek();
        if (t == nullptr) {
            break;
        }
        if (t->is_symbol("=") || t->is_symbol("==") || t->is_symbol("!=") || t->is_symbol("<>")) {
            take();
            s.add(binary_level(5));
            any = true;
            continue;
        }
        // IS, IS NOT, IS DISTINCT FROM and IS NOT DISTINCT FROM, all followed by one operand.
        if (t->is("IS")) {
            take();
            if (at_word("NOT")) {
                take();
            }
            if (at_word("DISTINCT")) {
                take();
                expect_word("FROM");
            }
            s.add(binary_level(5));
            any = true;
            continue;
        }
        // SQLite's postfix ISNULL and NOTNULL take no operand.
        if (t->is("ISNULL") || t->is("NOTNULL")) {
            take();
            any = true;
            continue;
        }
        // ahead lets the checks below look past a NOT for NOT BETWEEN, NOT IN, NOT LIKE and the
        // like. A NOT followed by none of them ends the loop untaken, for the caller to see.
        const bool negated = t->is("NOT");
        const std::size_t ahead = negated ? 1 : 0;
        if (negated && at_word("NULL", 1)) {
            take();
            take();
            any = true;
            continue;
        }
        // The AND of BETWEEN is consumed here by expect_word, which works because the bounds are
        // read at level 5, beneath and_level.
        if (at_word("BETWEEN", ahead)) {
            pos_ += ahead + 1;
            s.add(binary_level(5));
            expect_word("AND");
            s.add(binary_level(5));
            any = true;
            continue;
        }
        // IN takes a parenthesized list or subquery, or a bare table name read as a name path.
        if (at_word("IN", ahead)) {
            pos_ += ahead + 1;
            if (at_symbol("(")) {
                s.add(parenthesized());
            } else {
                s.add(name_path());
            }
            any = true;
            continue;
        }
        if (at_word("LIKE", ahead) || at_word("GLOB", ahead) || at_word("MATCH", ahead) ||
            at_word("REGEXP", ahead)) {
            pos_ += ahead + 1;
            s.add(binary_level(5));
            if (at_word("ESCAPE")) {
                take();
                s.add(binary_level(5));
            } else if (at_symbol("{") && at_word("ESCAPE", 1)) {
                // ODBC's {escape 'c'} after a LIKE pattern.
                const Token& open = take();
                take();
                const Token& escape = take();
                if (escape.kind != Token::Kind::String) {
                    throw Unreadable{escape.begin};
                }
                const Token& close = expect_symbol("}");
                s.replace(open.begin, close.end, "ESCAPE " + quote_string(escape.text));
            }
            any = true;
            continue;
        }
        break;
    }
    if (!any) {
        return left;
    }
    return s.done(last_end());
}

namespace {

// The level of a binary operator (higher binds tighter), or 0. 5: < <= > >=; 6: & | << >>;
// 7: + -; 8: Mod; 9: \; 10: * / %; 11: || -> ->>.
int operator_level(const Token* t) {
    if (t == nullptr) {
        return 0;
    }
    if (t->kind == Token::Kind::Word) {
        return t->is("MOD") ? 8 : 0;
    }
    if (t->kind != Token::Kind::Symbol) {
        return 0;
    }
    const std::string& s = t->text;
    if (s == "<" || s == "<=" || s == ">" || s == ">=") {
        return 5;
    }
    if (s == "&" || s == "|" || s == "<<" || s == ">>") {
        return 6;
    }
    if (s == "+" || s == "-") {
        return 7;
    }
    if (s == "\\") {
        return 9;
    }
    if (s == "*" || s == "/" || s == "%") {
        return 10;
    }
    if (s == "||" || s == "->" || s == "->>") {
        return 11;
    }
    return 0;
}

// The function that gives an operator Access's meaning, or null for one SQLite has right.
const char* operator_function(const Token& t) {
    if (t.is("MOD")) {
        return "brevicor_mod";
    }
    const std::string& s = t.text;
    if (s == "+") {
        return "brevicor_plus";
    }
    if (s == "&") {
        return "brevicor_concat";
    }
    if (s == "-") {
        return "brevicor_minus";
    }
    if (s == "*") {
        return "brevicor_times";
    }
    if (s == "/") {
        return "brevicor_divide";
    }
    if (s == "\\") {
        return "brevicor_int_divide";
    }
    if (s == "%") {
        return "brevicor_remainder";
    }
    return nullptr;
}

} // namespace

// One call per level from 5 up to 11, then unary, so an operand at level 5 descends through seven
// calls. Operators of one level are read left to right: a - b - c becomes
// brevicor_minus(brevicor_minus(a, b), c). Each result begins at the start of the leftmost
// operand, so the call replaces the whole stretch.
Piece Translator::binary_level(int level) {
    if (level > 11) {
        return unary();
    }
    const std::size_t begin = here();
    Piece left = binary_level(level + 1);
    while (operator_level(peek()) == level) {
        const Token& op = take();
        Piece right = binary_level(level + 1);
        if (const char* f = operator_function(op)) {
            left = call(f, {&left, &right}, begin, right.end);
        } else {
            // An operator SQLite keeps is copied between its operands as source text.
            Splice s(sql_, begin);
            s.add(left);
            s.add(right);
            left = s.done(right.end);
        }
    }
    return left;
}

// Signs, ~ and NOT before an operand. The Guard bounds chains such as - - - x.
Piece Translator::unary() {
    const Token* t = peek();
    if (t != nullptr &&
        (t->is_symbol("-") || t->is_symbol("+") || t->is_symbol("~") || t->is("NOT"))) {
        const Guard guard(*this);
        const Token& op = take();
        // A negative number stays as it is written.
        if (op.is_symbol("-") && peek() != nullptr && peek()->kind == Token::Kind::Number &&
            !at_symbol("^", 1)) {
            take();
            return {op.begin,
                    last_end(),
                    std::string(sql_.substr(op.begin, last_end() - op.begin)),
                    false,
                    {}};
        }
        // A NOT reached here reads its operand at not_level; + and ~ are copied in front of their
        // operand.
        Piece inner = op.is("NOT") ? not_level() : unary();
        if (op.is_symbol("-")) {
            return call("brevicor_negate", {&inner}, op.begin, inner.end);
        }
        Splice s(sql_, op.begin);
        s.add(inner);
        return s.done(inner.end);
    }
    return power();
}

// Read left to right: 2^3^2 becomes brevicor_power(brevicor_power(2, 3), 2). A signed exponent
// goes through unary, so 2^-1 becomes brevicor_power(2, -1); the base is a postfix, so a sign
// before it belongs to unary.
Piece Translator::power() {
    const std::size_t begin = here();
    Piece base = postfix();
    while (at_symbol("^")) {
        take();
        Piece exponent = at_symbol("-") || at_symbol("+") ? unary() : postfix();
        base = call("brevicor_power", {&base, &exponent}, begin, exponent.end);
    }
    return base;
}

// Each COLLATE and its name are copied as written. The result keeps the operand's date type, so
// t.Shipped COLLATE NOCASE still counts as a date.
Piece Translator::postfix() {
    const std::size_t begin = here();
    Piece p = primary();
    if (!at_word("COLLATE")) {
        return p;
    }
    Splice s(sql_, begin);
    s.add(p);
    while (at_word("COLLATE")) {
        take();
        const Token* name = peek();
        if (name == nullptr ||
            (name->kind != Token::Kind::Word && name->kind != Token::Kind::Name)) {
            throw Unreadable{here()};
        }
        take();
    }
    Piece out = s.done(last_end());
    out.type = p.type;
    return out;
}

// parse_date reads the token's text in the given form; on failure the statement is refused with
// parse_date's own SQLSTATE and message. On success the literal becomes a quoted string in
// date_text's form, tagged as a date, and covers begin to end, which may include a leading word or
// braces.
Piece Translator::date_literal(const Token& t, DateForm form, std::size_t begin, std::size_t end) {
    DateTime d;
    Refusal why;
    if (!parse_date(t.text, form, d, why)) {
        throw Stop{why.sqlstate, why.message};
    }
    Piece p{begin, end, quote_string(date_text(d)), true, date_type()};
    return p;
}

Piece Translator::primary() {
    const Token* t = peek();
    if (t == nullptr) {
        throw Unreadable{sql_.size()};
    }
    switch (t->kind) {
    // Literals and parameters pass through unchanged.
    case Token::Kind::Number:
    case Token::Kind::String:
    case Token::Kind::Blob:
    case Token::Kind::Parameter:
        return raw(take());
    // A Date token is read in Access's date form and rewritten as a date string.
    case Token::Kind::Date: {
        const Token& d = take();
        return date_literal(d, DateForm::Access, d.begin, d.end);
    }
    case Token::Kind::Name:
        return name_path();
    case Token::Kind::Symbol:
        if (t->is_symbol("(")) {
            return parenthesized();
        }
        if (t->is_symbol("{")) {
            return escape_sequence();
        }
        if (t->is_symbol("*")) {
            return raw(take()); // SELECT *, COUNT(*)
        }
        throw Unreadable{t->begin};
    case Token::Kind::Word:
        break;
    }
    if (t->is("CASE")) {
        return case_expression();
    }
    if (t->is("CAST") && at_symbol("(", 1)) {
        return cast_expression();
    }
    if (t->is("EXISTS") && at_symbol("(", 1)) {
        const std::size_t begin = here();
        take();
        Splice s(sql_, begin);
        s.add(parenthesized());
        return s.done(last_end());
    }
    // A date word followed by a string is a literal; followed by a parenthesis it is a call,
    // reached further down.
    if ((t->is("DATE") || t->is("TIME") || t->is("TIMESTAMP")) && peek(1) != nullptr &&
        peek(1)->kind == Token::Kind::String) {
        // SQL-92 datetime literals: DATE '2027-01-31', TIME '10:30:00', TIMESTAMP '...'.
        const DateForm form = t->is("DATE")   ? DateForm::OdbcDate
                              : t->is("TIME") ? DateForm::OdbcTime
                                              : DateForm::OdbcTimestamp;
        const Token& word = take();
        const Token& text = take();
        return date_literal(text, form, word.begin, text.end);
    }
    // RAISE(...) is copied as it is, since its first argument is a keyword, not an expression.
    if (t->is("RAISE") && at_symbol("(", 1)) {
        const std::size_t begin = here();
        take();
        Splice s(sql_, begin);
        s.add(balanced_raw());
        return s.done(last_end());
    }
    // Any word followed by an opening parenthesis is a call; this comes before the clause-word
    // test so that LEFT(a, 2) and RIGHT(a, 2) reach function_call.
    if (at_symbol("(", 1)) {
        return function_call(false);
    }
    // LEFT and RIGHT without a parenthesis fall through as names.
    if (clause_word(*t) && !t->is("LEFT") && !t->is("RIGHT")) {
        throw Unreadable{t->begin};
    }
    return name_path();
}

// Reads a.b.c: words, names, or * after a dot. The text is copied unchanged and the parts are kept
// as tokenized, so Orders.Shipped gives parts {"Orders", "Shipped"}.
Piece Translator::name_path() {
    const std::size_t begin = here();
    const Token* t = peek();
    if (t == nullptr || (t->kind != Token::Kind::Word && t->kind != Token::Kind::Name)) {
        throw Unreadable{here()};
    }
    std::vector<std::string> parts{take().text};
    while (at_symbol(".")) {
        take();
        const Token* next = peek();
        if (next != nullptr && (next->kind == Token::Kind::Word ||
                                next->kind == Token::Kind::Name || next->is_symbol("*"))) {
            parts.push_back(take().text);
        } else {
            throw Unreadable{here()};
        }
    }
    if (at_symbol("(")) { // schema.function(...) is not SQL; a table function in FROM is
        throw Unreadable{here()};
    }
    Piece p{begin, last_end(), std::string(sql_.substr(begin, last_end() - begin)), false, {}};
    p.column = std::move(parts);
    return p;
}

// A piece's own type wins; a bare column path is looked up in the query's tables; any other piece
// has no type.
std::optional<FieldType> Translator::type_of(const Piece& p) {
    if (p.type || p.column.empty()) {
        return p.type;
    }
    return field_in_scope(p.column);
}

// Looks up only one- or two-part names, and only while the result columns of a hinted SELECT are
// being read, which is when scope_start_ is set. The FROM clause is read at most once per such
// SELECT.
std::optional<FieldType> Translator::field_in_scope(const std::vector<std::string>& parts) {
    if (parts.empty() || parts.size() > 2 || scope_start_ == std::string::npos) {
        return std::nullopt;
    }
    if (!scope_read_) {
        scope_read_ = true;
        scope_of_query();
    }
    // Names are compared after upper_ascii, so the match ignores ASCII case.
    const std::string column = upper_ascii(parts.back());
    std::optional<FieldType> found;
    int matches = 0;
    // An unqualified name is searched in every table; a qualified one only in the table whose
    // alias matches.
    for (const auto& [alias, fields] : scope_) {
        if (parts.size() == 2 && alias != upper_ascii(parts[0])) {
            continue;
        }
        for (const TargetField& f : fields) {
            if (upper_ascii(f.name) == column) {
                found = f.field;
                ++matches;
            }
        }
    }
    // Only dates matter here: the other types are described by SQLite's declared types.
    if (matches == 1 && found && found->type == AccessType::DateTime) {
        return found;
    }
    return std::nullopt;
}

// Scans tokens from just after SELECT without moving pos_. Parenthesized stretches are stepped
// over by depth; a closing parenthesis at depth 0 means the SELECT ended inside parentheses
// without a FROM, and UNION, INTERSECT or EXCEPT means the same.
void Translator::scope_of_query() {
    scope_.clear();
    // The FROM clause of this SELECT, at its own depth.
    std::size_t k = scope_start_;
    int depth = 0;
    for (; k < t_.size(); ++k) {
        const Token& t = t_[k];
        if (t.is_symbol("(")) {
            ++depth;
        } else if (t.is_symbol(")")) {
            if (depth == 0) {
                return;
            }
            --depth;
        } else if (depth == 0 &&
                   (t.is("FROM") || t.is("UNION") || t.is("INTERSECT") || t.is("EXCEPT"))) {
            break;
        }
    }
    if (k >= t_.size() || !t_[k].is("FROM")) {
        return;
    }
    // Its tables: "name [[AS] alias]", separated by commas and joins.
    bool expect_table = true;
    for (++k; k < t_.size(); ++k) {
        const Token& t = t_[k];
        if (t.is_symbol("(")) {
            ++depth;
            continue;
        }
        if (t.is_symbol(")")) {
            if (depth == 0) {
                return;
            }
            --depth;
            continue;
        }
        if (depth > 0) {
            continue;
        }
        if (t.is("WHERE") || t.is("GROUP") || t.is("HAVING") || t.is("ORDER") || t.is("LIMIT") ||
            t.is("UNION") || t.is("INTERSECT") || t.is("EXCEPT") || t.is("WINDOW") ||
            t.is_symbol(";")) {
            return;
        }
        if (t.is_symbol(",") || t.is("JOIN")) {
            expect_table = true;
            continue;
        }
        if (!expect_table || !name_token(&t)) {
            continue;
        }
        expect_table = false;
        std::string schema;
        std::string table = t.text;
        if (k + 2 < t_.size() && t_[k + 1].is_symbol(".") && name_token(&t_[k + 2])) {
            schema = table;
            table = t_[k + 2].text;
            k += 2;
        }
        // A table that does not compile gives no fields, so its alias names nothing in the
        // look-up.
        auto fields = table_fields(schema, table);
        std::string alias = table;
        if (k + 1 < t_.size() && t_[k + 1].is("AS") && k + 2 < t_.size()) {
            alias = t_[k + 2].text;
            k += 2;
        } else if (k + 1 < t_.size() && name_token(&t_[k + 1])) {
            alias = t_[k + 1].text;
            k += 1;
        }
        // A later table with the same alias replaces the earlier one.
        scope_[upper_ascii(alias)] = std::move(fields);
    }
}

// Copies from an opening parenthesis to its match without translating anything inside, so Access
// operators inside an OVER or WINDOW definition reach SQLite as written. An unbalanced stretch
// runs off the end and take throws Unreadable.
Piece Translator::balanced_raw() {
    const std::size_t begin = here();
    expect_symbol("(");
    int depth = 1;
    while (depth > 0) {
        const Token& t = take();
        if (t.is_symbol("(")) {
            ++depth;
        } else if (t.is_symbol(")")) {
            --depth;
        }
    }
    return {begin, last_end(), std::string(sql_.substr(begin, last_end() - begin)), false, {}};
}

// Reads a subquery, a list of expressions, or nothing, between parentheses. A subquery is read
// with no hints, so it reports no column types.
Piece Translator::parenthesized() {
    const Guard guard(*this);
    const std::size_t begin = here();
    expect_symbol("(");
    Splice s(sql_, begin);
    Piece last;
    int count = 0;
    if (starts_query(0)) {
        s.add(statement(nullptr));
    } else if (!at_symbol(")")) {
        do {
            last = expression();
            s.add(last);
            ++count;
        } while (at_symbol(",") && (take(), true));
    }
    expect_symbol(")");
    Piece out = s.done(last_end());
    // A single expression keeps its type and column, so (o.Shipped) is still a date; a list or
    // subquery carries neither.
    if (count == 1) {
        out.type = last.type;
        out.column = std::move(last.column);
    }
    return out;
}

// ODBC escapes in braces: {d ...}, {t ...} and {ts ...} literals, {guid ...}, and {fn ...} calls.
// Any other word after the brace makes the statement unreadable.
Piece Translator::escape_sequence() {
    const Guard guard(*this);
    const Token& open = take();
    const Token* kind = peek();
    if (kind == nullptr || kind->kind != Token::Kind::Word) {
        throw Unreadable{open.begin};
    }
    if (kind->is("D") || kind->is("T") || kind->is("TS")) {
        const DateForm form = kind->is("D")   ? DateForm::OdbcDate
                              : kind->is("T") ? DateForm::OdbcTime
                                              : DateForm::OdbcTimestamp;
        take();
        const Token& text = take();
        if (text.kind != Token::Kind::String) {
            throw Unreadable{text.begin};
        }
        const Token& close = expect_symbol("}");
        return date_literal(text, form, open.begin, close.end);
    }
    if (kind->is("GUID")) {
        take();
        const Token& text = take();
        // guid_from_text gives the form written in place of the escape; anything it rejects is
        // refused with 22018, quoting at most the first 40 characters of the text.
        const auto guid = text.kind == Token::Kind::String ? guid_from_text(text.text)
                                                           : std::optional<std::string>();
        if (!guid) {
            throw Stop{"22018", "Invalid character value for cast specification: {guid '" +
                                    text.text.substr(0, 40) + "'} is not a GUID"};
        }
        const Token& close = expect_symbol("}");
        return {open.begin, close.end, quote_string(*guid), true, {}};
    }
    if (kind->is("FN")) {
        take();
        // {fn must be followed directly by a function name and its opening parenthesis.
        if (peek() == nullptr || peek()->kind != Token::Kind::Word || !at_symbol("(", 1)) {
            throw Unreadable{here()};
        }
        Piece inner = function_call(true);
        const Token& close = expect_symbol("}");
        // The braces are dropped and the call's date type passes on.
        Piece out{open.begin, close.end, inner.text, true, inner.type};
        return out;
    }
    throw Unreadable{open.begin};
}

// The piece is tagged as a date when every THEN and ELSE result is one; a CASE without ELSE is
// judged by its THEN results alone.
Piece Translator::case_expression() {
    const Guard guard(*this);
    const std::size_t begin = here();
    expect_word("CASE");
    Splice s(sql_, begin);
    if (!at_word("WHEN")) {
        s.add(expression());
    }
    bool all_dates = true;
    while (at_word("WHEN")) {
        take();
        s.add(expression());
        expect_word("THEN");
        Piece then = expression();
        all_dates = all_dates && type_of(then).has_value();
        s.add(then);
    }
    if (at_word("ELSE")) {
        take();
        Piece otherwise = expression();
        all_dates = all_dates && type_of(otherwise).has_value();
        s.add(otherwise);
    }
    expect_word("END");
    Piece out = s.done(last_end());
    if (all_dates) {
        out.type = date_type();
    }
    return out;
}

// The type's words are upper-cased and run together, numbers left out: AS VARCHAR(10) collects
// VARCHAR, AS INTEGER collects INTEGER. A type naming CHAR, TEXT, CLOB or BLOB, or no word at all,
// is a text cast and is left alone; any other cast reads its value through brevicor_number, so
// CAST(x AS INTEGER) becomes CAST(brevicor_number(x) AS INTEGER).
Piece Translator::cast_expression() {
    const Guard guard(*this);
    const std::size_t begin = here();
    take();
    expect_symbol("(");
    Splice s(sql_, begin);
    Piece value = expression();
    expect_word("AS");
    std::string type;
    int depth = 1;
    while (depth > 0) {
        const Token& t = take();
        if (t.is_symbol("(")) {
            ++depth;
        } else if (t.is_symbol(")")) {
            --depth;
        } else if (t.kind == Token::Kind::Word) {
            type += upper_ascii(t.text);
        }
    }
    // A cast to a number refuses text that is not one, where SQLite would make it 0.
    const bool to_text = type.find("CHAR") != std::string::npos ||
                         type.find("TEXT") != std::string::npos ||
                         type.find("CLOB") != std::string::npos ||
                         type.find("BLOB") != std::string::npos || type.empty();
    if (!to_text) {
        value = Piece{value.begin, value.end, "brevicor_number(" + value.text + ")", true, {}};
    }
    s.add(value);
    return s.done(last_end());
}

// Reads name(args) and rewrites the call as the mapping table or one of the special cases below
// says. odbc is true inside {fn }, where ODBC-only names and the TIMESTAMPADD and TIMESTAMPDIFF
// forms are allowed.
Piece Translator::function_call(bool odbc) {
    const Guard guard(*this);
    const Token& name = take();
    const std::string upper = upper_ascii(name.text);
    expect_symbol("(");
    std::vector<Piece> args;
    bool star = false;
    // TIMESTAMPADD(SQL_TSI_DAY, n, ts) and TIMESTAMPDIFF: the interval is a word.
    std::optional<std::string_view> interval;
    std::size_t interval_begin = 0;
    std::size_t interval_end = 0;
    // TIMESTAMPADD(SQL_TSI_DAY, 3, d) becomes brevicor_dateadd('d', 3, d): the name and the
    // interval word are replaced and the other arguments are read as expressions.
    if (odbc && (upper == "TIMESTAMPADD" || upper == "TIMESTAMPDIFF")) {
        const Token* t = peek();
        interval = t != nullptr ? odbc_interval(*t) : std::nullopt;
        if (!interval) {
            throw Stop{"42000", "Syntax error: " + upper +
                                    " takes an interval SQL_TSI_SECOND, _MINUTE, _HOUR, _DAY, "
                                    "_WEEK, _MONTH, _QUARTER or _YEAR first"};
        }
        interval_begin = t->begin;
        interval_end = t->end;
        take();
        expect_symbol(",");
    }
    if (at_symbol("*")) {
        args.push_back(raw(take()));
        star = true;
    } else if (!at_symbol(")")) {
        // DISTINCT or ALL is taken from the tokens but stays in the text, since Splice copies the
        // source between the name and the first argument.
        if (at_word("DISTINCT") || at_word("ALL")) {
            take();
        }
        do {
            args.push_back(expression());
        } while (at_symbol(",") && (take(), true));
    }
    const Token& close = expect_symbol(")");
    // The interval counts as an argument, so TIMESTAMPADD has three, like DateAdd.
    const std::size_t count = args.size() + (interval ? 1 : 0);

    // What the call becomes.
    std::string to;
    bool date = false;
    // A name whose count does not fit leaves to empty and the call goes to SQLite under its own
    // name: LEFT(a) with one argument is not mapped. A call with * is never mapped.
    for (const FunctionMapping& f : kFunctions) {
        if (f.name == upper && (f.args < 0 || static_cast<std::size_t>(f.args) == count) &&
            (odbc || !f.odbc_only) && !star) {
            to = f.to;
            date = f.date;
            break;
        }
    }
    Splice s(sql_, name.begin);
    Piece out;
    if (interval) {
        s.replace(name.begin, name.end,
                  upper == "TIMESTAMPADD" ? "brevicor_dateadd" : "brevicor_datediff");
        s.replace(interval_begin, interval_end, quote_string(*interval));
        for (const Piece& a : args) {
            s.add(a);
        }
        out = s.done(close.end);
        // Only TIMESTAMPADD gives a date; TIMESTAMPDIFF gives a count.
        date = upper == "TIMESTAMPADD";
    } else if (upper == "NZ" && !odbc && (count == 1 || count == 2)) {
        // Nz(value[, instead]): Null becomes the second value, or "" without one.
        s.replace(name.begin, name.end, "ifnull");
        for (const Piece& a : args) {
            s.add(a);
        }
        if (count == 1) {
            s.insert(args[0].end, ", ''");
        }
        out = s.done(close.end);
        out.type = type_of(args[0]);
        return out;
    } else if (!interval && !star && !args.empty() &&
               (upper == "ABS" || upper == "ROUND" || upper == "SUM" || upper == "AVG" ||
                upper == "TOTAL" || upper == "SIGN")) {
        // SQLite reads text as 0 in these; Access refuses text that is not a number.
        s.add(Piece{args[0].begin, args[0].end, "brevicor_number(" + args[0].text + ")", true, {}});
        for (std::size_t i = 1; i < args.size(); ++i) {
            s.add(args[i]);
        }
        out = s.done(close.end);
    } else if (odbc && upper == "LENGTH" && count == 1) {
        // ODBC's LENGTH leaves trailing blanks out.
        out = Piece{name.begin, close.end, "brevicor_len(rtrim(" + args[0].text + "))", true, {}};
    } else if (odbc && upper == "CONCAT" && count == 2) {
        // The two-argument form becomes SQLite's || in parentheses.
        out = Piece{
            name.begin, close.end, "(" + args[0].text + " || " + args[1].text + ")", true, {}};
    } else {
        // A mapped call is renamed; any other keeps its name, with its arguments translated.
        if (!to.empty()) {
            s.replace(name.begin, name.end, to);
        }
        for (const Piece& a : args) {
            s.add(a);
        }
        out = s.done(close.end);
    }
    if (date) {
        out.type = date_type();
    } else if (upper == "IIF" && count == 3 && type_of(args[1]) && type_of(args[2])) {
        out.type = date_type();
    } else if ((upper == "MIN" || upper == "MAX") && count == 1) {
        out.type = type_of(args[0]);
    }
    // Aggregate and window clauses after the call: FILTER (WHERE ...), OVER (...) or OVER name.
    if (at_word("FILTER") || at_word("OVER")) {
        Splice more(sql_, out.begin);
        more.add(out);
        while (at_word("FILTER") || at_word("OVER")) {
            take();
            if (at_symbol("(")) {
                more.add(balanced_raw());
            } else {
                take();
            }
        }
        Piece whole = more.done(last_end());
        whole.type = out.type;
        return whole;
    }
    return out;
}

// --- statements --------------------------------------------------------------------------------

Piece Translator::statement(std::vector<std::optional<FieldType>>* hints) {
    const Guard guard(*this);
    const std::size_t begin = here();
    Splice s(sql_, begin);
    bool with = false;
    std::size_t with_end = 0;
    if (at_word("WITH")) {
        with = true;
        take();
        if (at_word("RECURSIVE")) {
            take();
        }
        do {
            if (!name_token(peek())) {
                throw Unreadable{here()};
            }
            take();
            if (at_symbol("(")) {
                balanced_raw();
            }
            expect_word("AS");
            if (at_word("NOT")) {
                take();
            }
            if (at_word("MATERIALIZED")) {
                take();
            }
            s.add(parenthesized());
        } while (at_symbol(",") && (take(), true));
        // The end of the last common table expression, where an INSERT's own one is joined on
        // after a comma.
        with_end = last_end();
    }
    if (at_word("SELECT") || at_word("VALUES")) {
        s.add(compound_select(hints, nullptr));
    } else if (at_word("INSERT") || at_word("REPLACE")) {
        Insert insert = insert_statement();
        if (!insert.rows.empty()) {
            // The rows table an INSERT needs joins the statement's WITH list, or gets a WITH of
            // its own placed in front of the INSERT.
            if (with) {
                s.insert(with_end, ", " + insert.rows);
            } else {
                s.insert(insert.piece.begin, "WITH " + insert.rows + " ");
            }
        }
        s.add(insert.piece);
    } else if (at_word("UPDATE")) {
        s.add(update_statement());
    } else if (at_word("DELETE")) {
        s.add(delete_statement());
    } else {
        throw Unreadable{here()};
    }
    return s.done(last_end());
}

// Only the first core gives hints. A TOP in any core is remembered, the last one seen winning, and
// is turned into a LIMIT after the whole query: SELECT TOP 5 * FROM t ORDER BY a ends with LIMIT
// 5. With several cores or a LIMIT of its own, TOP is refused.
Piece Translator::compound_select(std::vector<std::optional<FieldType>>* hints,
                                  const std::vector<TargetField>* wrap) {
    const std::size_t begin = here();
    Splice s(sql_, begin);
    std::optional<std::string> top;
    select_core(s, hints, wrap, top);
    int cores = 1;
    while (at_word("UNION") || at_word("INTERSECT") || at_word("EXCEPT")) {
        take();
        if (at_word("ALL")) {
            take();
        }
        std::optional<std::string> other_top;
        select_core(s, nullptr, wrap, other_top);
        if (other_top) {
            top = other_top;
        }
        ++cores;
    }
    const std::size_t before_order = pos_;
    order_and_limit(s);
    bool limited = false;
    // Any LIMIT token among those order_and_limit read counts.
    for (std::size_t k = before_order; k < pos_; ++k) {
        limited = limited || t_[k].is("LIMIT");
    }
    if (top) {
        if (cores > 1 || limited) {
            throw Stop{"42000", "Syntax error: TOP works on a single SELECT without LIMIT; use "
                                "LIMIT for a query made of several"};
        }
        s.insert(last_end(), " LIMIT " + *top);
    }
    return s.done(last_end());
}

void Translator::select_core(Splice& s, std::vector<std::optional<FieldType>>* hints,
                             const std::vector<TargetField>* wrap,
                             std::optional<std::string>& top) {
    // Each VALUES row is read on its own. Hints come from the first row only, because hints is
    // cleared after it. Value i is wrapped for target i; values past the last target are left as
    // written.
    if (at_word("VALUES")) {
        take();
        do {
            const std::size_t row_begin = here();
            expect_symbol("(");
            std::size_t i = 0;
            Splice row(sql_, row_begin);
            do {
                Piece value = expression();
                if (hints != nullptr) {
                    hints->push_back(value.type); // the first row's
                }
                if (wrap != nullptr && i < wrap->size()) {
                    value = stored(value, (*wrap)[i]);
                }
                row.add(value);
                ++i;
            } while (at_symbol(",") && (take(), true));
            expect_symbol(")");
            s.add(row.done(last_end()));
            hints = nullptr;
        } while (at_symbol(",") && (take(), true));
        return;
    }
    expect_word("SELECT");
    // Only a hinted SELECT, the outermost, opens a scope: its result columns may look up field
    // types, and scope_read_ being false makes the next look-up read this SELECT's FROM clause.
    if (hints != nullptr) {
        scope_start_ = pos_;
        scope_read_ = false;
    }
    if (at_word("DISTINCT") || at_word("ALL")) {
        take();
    } else if (at_word("DISTINCTROW")) {
        // Access's DISTINCTROW drops rows that repeat whole source rows: rows of one table
        // never do.
        const Token& w = take();
        // DISTINCTROW is removed, leaving the rest of the statement as it was.
        s.replace(w.begin, w.end, "");
    }
    // TOP is read only when a number token follows. TOP n PERCENT is refused, and so is a number
    // with anything but digits, such as 2.5.
    if (at_word("TOP") && peek(1) != nullptr && peek(1)->kind == Token::Kind::Number) {
        const Token& word = take();
        const Token& count = take();
        if (at_word("PERCENT")) {
            throw Stop{"42000", "Syntax error: TOP ... PERCENT is not supported; give a number "
                                "of rows"};
        }
        if (count.text.find_first_not_of("0123456789") != std::string::npos) {
            throw Stop{"42000",
                       "Syntax error: TOP takes a whole number of rows, not " + count.text};
        }
        s.replace(word.begin, count.end, "");
        top = count.text;
    }
    result_columns(s, hints, wrap);
    // The scope closes once the result columns are read, so WHERE, GROUP BY and the rest do not
    // look up field types.
    scope_start_ = std::string::npos;
    scope_.clear();
    if (at_word("FROM")) {
        take();
        from_clause(s, false);
    }
    if (at_word("WHERE")) {
        take();
        s.add(expression());
    }
    if (at_word("GROUP") && at_word("BY", 1)) {
        take();
        take();
        do {
            s.add(expression());
        } while (at_symbol(",") && (take(), true));
    }
    if (at_word("HAVING")) {
        take();
        s.add(expression());
    }
    if (at_word("WINDOW")) {
        take();
        do {
            // The window's name is taken whatever token it is; its definition is copied as
            // written.
            take(); // name
            expect_word("AS");
            s.add(balanced_raw());
        } while (at_symbol(",") && (take(), true));
    }
}

// Reads the result columns, wrapping column i for target i when an INSERT passes targets. A * or
// t.* cannot be matched to targets by position, so with targets it throws NeedsRows. Once a star
// is seen, later columns give no hints, since their positions no longer line up.
void Translator::result_columns(Splice& s, std::vector<std::optional<FieldType>>* hints,
                                const std::vector<TargetField>* wrap) {
    std::size_t i = 0;
    bool star = false;
    do {
        const Token* t = peek();
        if (t != nullptr && t->is_symbol("*")) {
            take();
            star = true;
        } else if (name_token(t) && at_symbol(".", 1) && at_symbol("*", 2)) {
            take();
            take();
            take();
            star = true;
        } else {
            Piece e = expression();
            // The text as the client wrote it, before any rewriting or wrapping.
            const std::string original(sql_.substr(e.begin, e.end - e.begin));
            // The hint is the type before wrapping, since stored drops it.
            const std::optional<FieldType> type = e.type;
            if (wrap != nullptr && i < wrap->size()) {
                e = stored(e, (*wrap)[i]);
            }
            bool alias = false;
            // AS takes the next token, whatever it is; without AS a name, a string or a word
            // clause_word does not claim is an alias.
            if (at_word("AS")) {
                take();
                take();
                alias = true;
            } else if (const Token* a = peek();
                       a != nullptr &&
                       (a->kind == Token::Kind::Name || a->kind == Token::Kind::String ||
                        (a->kind == Token::Kind::Word && !clause_word(*a)))) {
                take();
                alias = true;
            }
            s.add(e);
            // SELECT a + b FROM t becomes SELECT brevicor_plus(a, b) AS followed by the quoted
            // original text, so the client still sees a column named a + b.
            if (e.changed && !alias) {
                // The column keeps the name SQLite gives the text the client wrote.
                s.insert(e.end, " AS " + quote_name(original));
            }
            if (hints != nullptr && !star) {
                hints->push_back(type);
            }
        }
        if (star && wrap != nullptr) {
            throw NeedsRows{};
        }
        ++i;
    } while (at_symbol(",") && (take(), true));
}

// Copies the table list token by token, translating only subqueries, ON conditions, {oj} escapes
// and table-valued functions. It stops at a clause word, a closing parenthesis, a semicolon, the
// end of the text, or the closing brace of an {oj} escape.
void Translator::from_clause(Splice& s, bool inside_braces) {
    for (;;) {
        const Token* t = peek();
        if (t == nullptr || t->is_symbol(")") || t->is_symbol(";") ||
            (inside_braces && t->is_symbol("}"))) {
            return;
        }
        if (t->is("WHERE") || t->is("GROUP") || t->is("HAVING") || t->is("WINDOW") ||
            t->is("ORDER") || t->is("LIMIT") || t->is("UNION") || t->is("INTERSECT") ||
            t->is("EXCEPT") || t->is("RETURNING")) {
            return;
        }
        if (t->is_symbol("(")) {
            if (starts_query(1)) {
                s.add(parenthesized());
            } else {
                const Guard guard(*this);
                take();
                from_clause(s, false);
                expect_symbol(")");
            }
        } else if (t->is("ON")) {
            take();
            s.add(expression());
        } else if (t->is_symbol("{") && at_word("OJ", 1)) {
            // ODBC's outer join escape: {oj a LEFT OUTER JOIN b ON ...} is the join itself.
            const Guard guard(*this);
            const Token& open = take();
            const Token& oj = take();
            s.replace(open.begin, oj.end, "");
            from_clause(s, true);
            const Token& close = expect_symbol("}");
            s.replace(close.begin, close.end, "");
        } else if (t->kind == Token::Kind::Word && !clause_word(*t) && at_symbol("(", 1)) {
            s.add(function_call(false)); // a table-valued function
        } else {
            take();
        }
    }
}

// Order terms may carry ASC or DESC and NULLS FIRST or NULLS LAST, which are copied. Both LIMIT x
// OFFSET y and LIMIT y, x are read, the two numbers as expressions.
void Translator::order_and_limit(Splice& s) {
    if (at_word("ORDER") && at_word("BY", 1)) {
        take();
        take();
        do {
            s.add(expression());
            if (at_word("ASC") || at_word("DESC")) {
                take();
            }
            if (at_word("NULLS")) {
                take();
                take();
            }
        } while (at_symbol(",") && (take(), true));
    }
    if (at_word("LIMIT")) {
        take();
        s.add(expression());
        if (at_word("OFFSET") || at_symbol(",")) {
            take();
            s.add(expression());
        }
    }
}

// Reads name or schema.name; the schema goes into the out parameter and stays as it was when there
// is none.
std::string Translator::table_name(std::string& schema) {
    const Token* t = peek();
    if (!name_token(t)) {
        throw Unreadable{here()};
    }
    std::string name = take().text;
    if (at_symbol(".")) {
        take();
        if (!name_token(peek())) {
            throw Unreadable{here()};
        }
        schema = name;
        name = take().text;
    }
    return name;
}

std::string Translator::target_table(std::string& schema) {
    const std::string table = table_name(schema);
    // AS takes the next token as the alias. INDEXED BY name and NOT INDEXED are taken and copied
    // as written.
    if (at_word("AS")) {
        take();
        take();
    } else if (name_token(peek()) && !at_word("INDEXED")) {
        take(); // an alias (SET and WHERE are clause words, never one)
    }
    if (at_word("INDEXED")) {
        take();
        expect_word("BY");
        take();
    } else if (at_word("NOT") && at_word("INDEXED", 1)) {
        take();
        take();
    }
    return table;
}

std::vector<TargetField> Translator::table_fields(const std::string& schema,
                                                  const std::string& table) {
    // Read from the schema the connection already holds, by compiling a query of the table
    // without running it: running a look-up (pragma_table_info) would wait for another
    // program's lock once more before the statement itself waits for it.
    std::vector<TargetField> out;
    const std::string query =
        "SELECT * FROM " + (schema.empty() ? "" : quote_name(schema) + ".") + quote_name(table);
    sqlite3_stmt* raw_stmt = nullptr;
    const int rc = sqlite3_prepare_v2(db_, query.c_str(), -1, &raw_stmt, nullptr);
    const SqliteStmt stmt(raw_stmt);
    // The low byte is the primary result code, so extended busy and locked codes are caught as
    // well.
    if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED) {
        // The schema had to be read again and another program holds the file: that wait was
        // the statement's one wait.
        const SqlFailure f = describe_sqlite_failure(db_, rc, false);
        throw Stop{f.sqlstate, f.message};
    }
    // Any other failure gives an empty list, so no value for this table is wrapped.
    if (rc != SQLITE_OK) {
        return out; // no such table: the statement itself says so
    }
    // The compiled statement's columns give each field's name and declared type, in table order.
    for (int i = 0; i < sqlite3_column_count(raw_stmt); ++i) {
        TargetField f;
        const char* name = sqlite3_column_name(raw_stmt, i);
        const char* type = sqlite3_column_decltype(raw_stmt, i);
        f.name = name != nullptr ? name : "";
        f.declaration = type != nullptr ? type : "";
        f.field = field_from_declaration(f.declaration, false);
        out.push_back(std::move(f));
    }
    return out;
}

// A value written to a field of a recognized type becomes brevicor_store(value, 'declaration',
// 'name'); for a field Shipped declared DATETIME that is brevicor_store(v, 'DATETIME', 'Shipped').
// The wrapped piece has no type.
Piece Translator::stored(const Piece& value, const TargetField& target) const {
    if (!target.field) {
        return value; // a field another tool made: SQLite's own rule applies
    }
    return {value.begin,
            value.end,
            "brevicor_store(" + value.text + ", " + quote_string(target.declaration) + ", " +
                quote_string(target.name) + ")",
            true,
            {}};
}

// Reads INSERT or REPLACE, an optional OR action, INTO table with an optional alias, an optional
// column list, the source, an optional upsert and RETURNING. The column names are matched to the
// table's fields ignoring ASCII case; a name with no match gets a target with no field type, so
// its values are left as written. Without a list the targets are all the table's fields in order.
Translator::Insert Translator::insert_statement() {
    const std::size_t begin = here();
    Splice s(sql_, begin);
    take(); // INSERT or REPLACE
    if (at_word("OR")) {
        take();
        take();
    }
    expect_word("INTO");
    std::string schema;
    const std::string table = table_name(schema);
    if (at_word("AS")) {
        take();
        take();
    }
    const std::vector<TargetField> fields = table_fields(schema, table);
    std::vector<TargetField> targets;
    if (at_symbol("(")) {
        take();
        do {
            const Token* t = peek();
            if (!name_token(t)) {
                throw Unreadable{here()};
            }
            const std::string name = take().text;
            TargetField target{name, {}, {}};
            for (const TargetField& f : fields) {
                if (upper_ascii(f.name) == upper_ascii(name)) {
                    target = f;
                    break;
                }
            }
            targets.push_back(std::move(target));
        } while (at_symbol(",") && (take(), true));
        expect_symbol(")");
    } else {
        targets = fields;
    }
    Insert out;
    if (at_word("DEFAULT") && at_word("VALUES", 1)) {
        take();
        take();
    } else if (at_word("VALUES")) {
        // VALUES rows are wrapped value by value for the targets.
        s.add(compound_select(nullptr, &targets));
    } else if (starts_query(0)) {
        const std::size_t source = pos_;
        const int depth = depth_;
        // A SELECT is first read in place with each result column wrapped for its target. Nothing
        // has been added to s when NeedsRows is thrown, since compound_select adds its piece only
        // when it returns.
        try {
            if (at_word("WITH")) {
                throw NeedsRows{}; // its own common table expressions: read as rows below
            }
            s.add(compound_select(nullptr, &targets));
        } catch (const NeedsRows&) {
            // SELECT *, or a WITH inside: the values are taken from the query's rows by
            // position, through a common table expression.
            pos_ = source;
            depth_ = depth;
            const std::size_t query_begin = here();
            Piece query = statement(nullptr);
            std::string columns;
            std::string values;
            for (std::size_t i = 0; i < targets.size(); ++i) {
                const std::string column = "brevicor_value_" + std::to_string(i + 1);
                columns += (i == 0 ? "" : ", ") + column;
                const Piece p{0, 0, column, false, {}};
                values += (i == 0 ? "" : ", ") + stored(p, targets[i]).text;
            }
            out.rows = "brevicor_rows(" + columns + ") AS (" + query.text + ")";
            s.replace(query_begin, query.end, "SELECT " + values + " FROM brevicor_rows");
        }
    } else {
        throw Unreadable{here()};
    }
    // In an upsert, the conflict target expressions and WHERE are translated, and DO UPDATE SET
    // values are wrapped against the table's fields.
    if (at_word("ON") && at_word("CONFLICT", 1)) {
        take();
        take();
        if (at_symbol("(")) {
            take();
            do {
                s.add(expression());
            } while (at_symbol(",") && (take(), true));
            expect_symbol(")");
            if (at_word("WHERE")) {
                take();
                s.add(expression());
            }
        }
        expect_word("DO");
        if (at_word("NOTHING")) {
            take();
        } else {
            expect_word("UPDATE");
            expect_word("SET");
            assignments(s, fields);
            if (at_word("WHERE")) {
                take();
                s.add(expression());
            }
        }
    }
    returning(s);
    out.piece = s.done(last_end());
    return out;
}

// A name = value assignment wraps its value when the name matches a field, ignoring ASCII case; an
// unknown name keeps the value as written. A row assignment (a, b) = value copies its names and
// leaves the value unwrapped. The continue jumps to the loop's comma test, so the list goes on.
void Translator::assignments(Splice& s, const std::vector<TargetField>& fields) {
    do {
        if (at_symbol("(")) {
            balanced_raw();
            expect_symbol("=");
            s.add(expression());
            continue;
        }
        const Token* t = peek();
        if (!name_token(t)) {
            throw Unreadable{here()};
        }
        const std::string name = take().text;
        expect_symbol("=");
        Piece value = expression();
        for (const TargetField& f : fields) {
            if (upper_ascii(f.name) == upper_ascii(name)) {
                value = stored(value, f);
                break;
            }
        }
        s.add(value);
    } while (at_symbol(",") && (take(), true));
}

// WHERE first, then RETURNING, then ORDER BY and LIMIT, each optional.
void Translator::rows_changed(Splice& s) {
    if (at_word("WHERE")) {
        take();
        s.add(expression());
    }
    returning(s);
    order_and_limit(s);
}

// RETURNING columns are read with no hints or targets; a rewritten one still gets its written text
// as a name.
void Translator::returning(Splice& s) {
    if (at_word("RETURNING")) {
        take();
        result_columns(s, nullptr, nullptr);
    }
}

// UPDATE with an optional OR action, the target table, SET assignments wrapped against that
// table's fields, an optional FROM, and the rest through rows_changed.
Piece Translator::update_statement() {
    const std::size_t begin = here();
    Splice s(sql_, begin);
    take();
    if (at_word("OR")) {
        take();
        take();
    }
    std::string schema;
    const std::string table = target_table(schema);
    expect_word("SET");
    assignments(s, table_fields(schema, table));
    if (at_word("FROM")) {
        take();
        from_clause(s, false);
    }
    rows_changed(s);
    return s.done(last_end());
}

Piece Translator::delete_statement() {
    const std::size_t begin = here();
    Splice s(sql_, begin);
    take();
    // Access's DELETE * FROM t and DELETE t.* FROM t: the rows are the table's either way.
    if (at_symbol("*")) {
        const Token& star = take();
        s.replace(star.begin, star.end, "");
    } else if (name_token(peek()) && at_symbol(".", 1) && at_symbol("*", 2)) {
        const Token& first = take();
        take();
        const Token& star = take();
        s.replace(first.begin, star.end, "");
    }
    expect_word("FROM");
    std::string schema;
    target_table(schema);
    rows_changed(s);
    return s.done(last_end());
}

// Everything before AS, the view's name and any column list, is copied as it is; only the query
// after AS is translated. With no AS, take runs off the end and the statement is unreadable.
Piece Translator::view_statement() {
    const std::size_t begin = here();
    Splice s(sql_, begin);
    take(); // CREATE
    while (!at_word("AS")) {
        if (at_symbol("(")) {
            balanced_raw();
        } else {
            take();
        }
    }
    take();
    s.add(statement(nullptr));
    return s.done(last_end());
}

// Statements SQLite reads its own way that an Access client may send with its own meaning:
// those with one of these tokens are refused when they cannot be read, rather than run with
// SQLite's meaning.
bool has_access_meaning(const std::vector<Token>& tokens) {
    for (const Token& t : tokens) {
        if (t.kind == Token::Kind::Date || t.is("MOD")) {
            return true;
        }
        if (t.kind == Token::Kind::Symbol &&
            (t.text == "+" || t.text == "-" || t.text == "*" || t.text == "/" || t.text == "%" ||
             t.text == "&" || t.text == "\\" || t.text == "^" || t.text == "{")) {
            return true;
        }
    }
    return false;
}

// Words after which a query reads differently, or describes its columns differently, in the
// translation: the functions it rewrites or guards, those that pass a date through, and
// Access's own words.
bool names_access_words(const std::vector<Token>& tokens) {
    static constexpr std::string_view kWords[] = {
        "NZ",  "TOP", "DISTINCTROW", "DATE", "TIME", "TIMESTAMP", "ABS", "ROUND",
        "SUM", "AVG", "TOTAL",       "SIGN", "CAST", "MIN",       "MAX", "CASE"};
    for (const Token& t : tokens) {
        if (t.kind != Token::Kind::Word) {
            continue;
        }
        for (std::string_view w : kWords) {
            if (t.is(w)) {
                return true;
            }
        }
        for (const FunctionMapping& f : kFunctions) {
            if (t.is(f.name)) {
                return true;
            }
        }
    }
    return false;
}

Translation Translator::run() {
    Translation out;
    try {
        // translate_statement builds a Translator only from a nonempty token list, so front is
        // valid; a CREATE reaching here is a view.
        const Token& first = t_.front();
        Piece p;
        if (first.is("CREATE")) {
            p = view_statement();
        } else {
            p = statement(&out.column_types);
        }
        // An unchanged statement gives no new text, yet column_types, filled while reading, is
        // still returned, so a plain query reports its date columns.
        if (!p.changed) {
            return out;
        }
        out.kind = Translation::Kind::Translated;
        // Text before and after the statement's piece is kept, such as leading blanks or a
        // trailing semicolon.
        out.text = std::string(sql_.substr(0, p.begin)) + p.text + std::string(sql_.substr(p.end));
    } catch (const Stop& stop) {
        // The result is cleared first, dropping any column types gathered before the refusal.
        out = {};
        out.kind = Translation::Kind::Refused;
        out.sqlstate = stop.sqlstate;
        out.text = stop.message;
    } catch (const Unreadable& u) {
        out = {};
        if (has_access_meaning(t_)) {
            out.kind = Translation::Kind::Refused;
            out.sqlstate = "42000";
            // std::min keeps the offset within the text; an empty stretch means reading failed at
            // the end.
            const std::string_view near = sql_.substr(std::min(u.at, sql_.size()), 30);
            out.text = near.empty() ? "Syntax error: the statement ends too early"
                                    : "Syntax error near '" + std::string(near) + "'";
        }
    } catch (const NeedsRows&) {
        // NeedsRows reaches here when no INSERT ... SELECT branch catches it, as when an INSERT
        // ... VALUES is compounded with a SELECT *; the statement then comes back untranslated.
        out = {};
    }
    return out;
}

} // namespace

// Definitions go to translate_access_ddl first; a CREATE VIEW or CREATE TEMP VIEW it does not
// handle is translated here, and other CREATE and ALTER statements are left alone. SELECT, WITH,
// VALUES and DELETE are read only when they contain something Access reads its own way. INSERT,
// REPLACE and UPDATE are always read, since every value they write may need wrapping. Anything
// else is returned untranslated.
Translation translate_statement(sqlite3* db, const std::string& sql) {
    Tokens tokens = split_tokens(sql);
    if (tokens.error || tokens.list.empty()) {
        return {}; // SQLite names what is wrong with the text
    }
    const Token& first = tokens.list.front();
    if (first.is("CREATE") || first.is("ALTER")) {
        const AccessDdl ddl = translate_access_ddl(sql);
        switch (ddl.kind) {
        case AccessDdl::Kind::Translated:
            return {Translation::Kind::Translated, ddl.text, {}, {}};
        case AccessDdl::Kind::Refused:
            return {Translation::Kind::Refused, ddl.text, ddl.sqlstate, {}};
        case AccessDdl::Kind::NotDefinition:
            break;
        }
        const bool view = tokens.list.size() > 1 &&
                          (tokens.list[1].is("VIEW") ||
                           ((tokens.list[1].is("TEMP") || tokens.list[1].is("TEMPORARY")) &&
                            tokens.list.size() > 2 && tokens.list[2].is("VIEW")));
        if (!view) {
            return {}; // indexes, triggers: SQLite's own
        }
    } else if (first.is("SELECT") || first.is("WITH") || first.is("VALUES") || first.is("DELETE")) {
        // A query with nothing Access reads its own way is already what SQLite runs: the tray
        // menu's queries, one a category, go straight on.
        if (!has_access_meaning(tokens.list) && !names_access_words(tokens.list)) {
            return {};
        }
    } else if (!(first.is("INSERT") || first.is("REPLACE") || first.is("UPDATE"))) {
        return {};
    }
    Translator t(db, sql, std::move(tokens.list));
    return t.run();
}

} // namespace brevicor::engine
