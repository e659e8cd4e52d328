/*
 * Compiles a statement's Access SQL into one SQLite statement and runs it, leaving either a cursor
 * of fully read rows or a row count on the Statement. execute_statement drives the path:
 * compiled_statement compiles and describes on first use, parameters are bound, the statement is
 * stepped to its end under a StopWatch that enforces cancel and query timeout, and finish chooses
 * between cursor and count. Arrays of parameter sets run through run_array inside one savepoint.
 * All shared state lives on the Statement: its text, compiled handle, description, per-cursor
 * fields and attributes, and set_statement_text must change the text before a recompile happens.
 */
#include "execute.hpp"

#include "access_sql.hpp"
#include "access_types.hpp"
#include "library.hpp"
#include "parameters.hpp"
#include "transaction.hpp"

#include <cctype>
#include <chrono>
#include <climits>
#include <optional>
#include <string_view>

namespace brevicor::engine {

std::string leading_keyword(const std::string& sql) {
    std::size_t i = 0;
    while (i < sql.size()) {
        const unsigned char c = static_cast<unsigned char>(sql[i]);
        if (std::isspace(c) != 0 || c == '(') {
            ++i;
        } else if (sql.compare(i, 2, "--") == 0) {
            const auto nl = sql.find('\n', i);
            i = nl == std::string::npos ? sql.size() : nl + 1;
        } else if (sql.compare(i, 2, "/*") == 0) {
            const auto close = sql.find("*/", i + 2);
            i = close == std::string::npos ? sql.size() : close + 2;
        } else {
            break;
        }
    }
    std::string word;
    while (i < sql.size() && std::isalpha(static_cast<unsigned char>(sql[i])) != 0) {
        word += static_cast<char>(std::toupper(static_cast<unsigned char>(sql[i])));
        ++i;
    }
    return word;
}

namespace {

// Whether what follows the statement is only blanks, semicolons and comments.
bool only_blanks(const char* p, const char* end) {
    // NUL bytes count as blanks along with semicolons, so text padded with trailing NULs or ending
    // in "; -- note" is still one statement.
    const std::string_view rest(p, static_cast<std::size_t>(end - p));
    std::size_t i = 0;
    while (i < rest.size()) {
        const unsigned char c = static_cast<unsigned char>(rest[i]);
        if (std::isspace(c) != 0 || c == ';' || c == '\0') {
            ++i;
        } else if (rest.substr(i, 2) == "--") {
            const auto nl = rest.find('\n', i);
            i = nl == std::string_view::npos ? rest.size() : nl + 1;
        } else if (rest.substr(i, 2) == "/*") {
            // An unclosed comment runs to the end, as SQLite reads it.
            const auto close = rest.find("*/", i + 2);
            i = close == std::string_view::npos ? rest.size() : close + 2;
        } else {
            return false;
        }
    }
    return true;
}

// Table, base column and nullability are filled only when SQLite can trace the column to a table
// column; expressions keep ColumnInfo's defaults for them. An autoincrement column is reported as
// never Null. The type comes from the declared type first and, when that gives none, from the
// translation's column_types entry at the same index; typed stays false when neither knows, and
// callers then choose a type themselves.
ColumnInfo describe_column(const Statement& st, sqlite3_stmt* stmt, int i, bool& typed) {
    sqlite3* db = st.dbc->db.get();
    ColumnInfo col;
    const char* name = sqlite3_column_name(stmt, i);
    col.name = name != nullptr ? name : "";
    const char* table = sqlite3_column_table_name(stmt, i);
    const char* origin = sqlite3_column_origin_name(stmt, i);
    bool autoincrement = false;
    if (table != nullptr && origin != nullptr) {
        col.table = table;
        col.base_column = origin;
        const char* decl = nullptr;
        const char* collation = nullptr;
        int not_null = 0;
        int primary = 0;
        int autoinc = 0;
        if (sqlite3_table_column_metadata(db, sqlite3_column_database_name(stmt, i), table, origin,
                                          &decl, &collation, &not_null, &primary,
                                          &autoinc) == SQLITE_OK) {
            autoincrement = autoinc != 0;
            col.nullable = not_null != 0 || autoincrement ? SQL_NO_NULLS : SQL_NULLABLE;
        }
    }
    typed = describe_declared_type(sqlite3_column_decltype(stmt, i), autoincrement, col);
    const auto index = static_cast<std::size_t>(i);
    // column_types can be shorter than the column count or hold empty entries; both leave the
    // column untyped.
    if (!typed && index < st.column_types.size() && st.column_types[index]) {
        describe_field(*st.column_types[index], col); // #2027-01-31#, Now(), DateAdd(...)
        typed = true;
    }
    return col;
}

// Copies column i of the current row by SQLite's storage class; a NULL column falls to the default
// case and keeps the default-constructed Value.
Value read_value(sqlite3_stmt* stmt, int i) {
    Value v;
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER:
        v.kind = Value::Kind::Integer;
        v.integer = sqlite3_column_int64(stmt, i);
        break;
    case SQLITE_FLOAT:
        v.kind = Value::Kind::Real;
        v.real = sqlite3_column_double(stmt, i);
        break;
    case SQLITE_TEXT: {
        v.kind = Value::Kind::Text;
        // Raw bytes: the file holds Windows-1252 text and is never transcoded.
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
        // The byte count is read after the text pointer, so it measures that text form and keeps
        // embedded NULs; a null pointer for an empty value becomes an empty string.
        v.bytes.assign(p != nullptr ? p : "",
                       static_cast<std::size_t>(sqlite3_column_bytes(stmt, i)));
        break;
    }
    case SQLITE_BLOB: {
        v.kind = Value::Kind::Blob;
        const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt, i));
        v.bytes.assign(p != nullptr ? p : "",
                       static_cast<std::size_t>(sqlite3_column_bytes(stmt, i)));
        break;
    }
    default:
        break;
    }
    return v;
}

// Compiles the statement text; on failure records the engine's own message.
SQLRETURN compile(Statement& st, SqliteStmt& out) {
    // Refuses when the connection is closed or the text is too long for sqlite3_prepare_v2's int
    // length. A refused translation reports its own SQLSTATE, and column_types is replaced on
    // every compile so types from earlier text never survive.
    sqlite3* db = st.dbc->db.get();
    if (db == nullptr) {
        return st.diag.error("08003", "Connection not open.");
    }
    if (st.sql.size() > static_cast<std::size_t>(INT_MAX)) {
        return st.diag.error("HY090", "Statement text too long.");
    }
    // Access SQL becomes the SQLite statement that does what Access does (access_sql.hpp).
    Translation translation = translate_statement(db, st.sql);
    if (translation.kind == Translation::Kind::Refused) {
        return st.diag.error(translation.sqlstate, translation.text);
    }
    st.column_types = std::move(translation.column_types);
    const std::string& sql =
        translation.kind == Translation::Kind::Translated ? translation.text : st.sql;
    const char* tail = nullptr;
    sqlite3_stmt* raw = nullptr;
    // The translated text is prepared when there is one, otherwise the original; tail marks where
    // the first statement ends.
    const int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, &tail);
    // out takes the handle before rc is checked, so any statement SQLite returned is finalized on
    // every path.
    out.reset(raw);
    if (rc != SQLITE_OK) {
        const SqlFailure f = describe_sqlite_failure(db, rc, true);
        return st.diag.error(f.sqlstate, f.message, f.native);
    }
    // SQLite returns success with no statement for text holding only blanks or comments.
    if (!out) {
        return st.diag.error("42000", "Syntax error: the statement is empty.");
    }
    // E.g. "SELECT 1; SELECT 2" leaves " SELECT 2" as tail and is refused.
    if (!only_blanks(tail, sql.data() + sql.size())) {
        return st.diag.error("42000", "Syntax error: only one statement can run at a time.");
    }
    return SQL_SUCCESS;
}

} // namespace

// Drops every per-cursor state, including a pending data-at-execution exchange and partial
// SQLGetData progress; row_count is left as it was.
void close_cursor(Statement& st) {
    st.data_at_execution = {};
    st.has_cursor = false;
    st.result = ResultSet{};
    st.next_row = 0;
    st.on_row = false;
    st.getdata.clear();
}

void open_cursor(Statement& st, ResultSet rows) {
    close_cursor(st);
    st.result = std::move(rows);
    st.has_cursor = true;
    // A query's result has no count of changed rows, so -1 is reported.
    st.row_count = -1;
}

// Changing the text drops the compiled handle and the description, so the next compiled_statement
// compiles the new text; parameter bindings are not touched here.
void set_statement_text(Statement& st, std::string sql, bool prepared) {
    st.sql = std::move(sql);
    st.prepared = prepared;
    st.compiled.reset();
    st.described.clear();
    st.described_parameters = 0;
    st.described_valid = false;
    st.column_types.clear();
}

namespace {

// The compiled form of `st.sql`, compiled on first use and described at the same time.
SQLRETURN compiled_statement(Statement& st, sqlite3_stmt*& out) {
    // Compiles only when no handle is kept. Columns whose type neither the declared type nor the
    // translation gives are described as VARCHAR of 255; finish describes such columns again from
    // the values read.
    if (!st.compiled) {
        SqliteStmt stmt;
        const SQLRETURN rc = compile(st, stmt);
        if (rc != SQL_SUCCESS) {
            return rc;
        }
        st.compiled = std::move(stmt);
        st.described.clear();
        st.described_parameters = sqlite3_bind_parameter_count(st.compiled.get());
        const int n = sqlite3_column_count(st.compiled.get());
        for (int i = 0; i < n; ++i) {
            bool typed = false;
            ColumnInfo col = describe_column(st, st.compiled.get(), i, typed);
            if (!typed) {
                col.sql_type = SQL_VARCHAR;
                col.size = 255;
                col.type_name = "VARCHAR";
            }
            st.described.push_back(std::move(col));
        }
        st.described_valid = true;
    }
    out = st.compiled.get();
    return SQL_SUCCESS;
}

// While it lives, the statement can be stopped: by SQLCancel from another thread, or when it
// runs longer than SQL_ATTR_QUERY_TIMEOUT. SQLite calls the check every few hundred steps of
// its virtual machine; answering non-zero interrupts the statement with SQLITE_INTERRUPT.
class StopWatch {
public:
    // A timeout of 0 means no deadline. stopped and cancel are reset before running is set, so a
    // cancel left from an earlier run does not stop this one; close_requested is taken by exchange
    // so one request is used only once.
    explicit StopWatch(Statement& st) : st_(st), db_(st.dbc->db.get()) {
        const SQLULEN seconds = st.attrs[SQL_ATTR_QUERY_TIMEOUT];
        if (seconds != 0) {
            deadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        }
        st_.stopped = Statement::Stop::None;
        st_.cancel = false;
        st_.running = true;
        // A cancel that came after this call began, before the statement ran, is for it.
        if (st_.close_requested.exchange(false)) {
            st_.cancel = true;
        }
        // A connection has one progress handler, so the destructor removes it; it must not outlive
        // this object, whose address it holds.
        sqlite3_progress_handler(db_, kSteps, &StopWatch::check, this);
    }
    ~StopWatch() {
        sqlite3_progress_handler(db_, 0, nullptr, nullptr);
        st_.running = false;
        st_.cancel = false;
    }
    StopWatch(const StopWatch&) = delete;
    StopWatch& operator=(const StopWatch&) = delete;

private:
    // Steps between checks: a stop is noticed within about this many virtual-machine steps, not at
    // once.
    static constexpr int kSteps = 1000;
    // Cancel is checked before the deadline, so when both apply the statement is reported as
    // cancelled.
    static int check(void* self) {
        auto& w = *static_cast<StopWatch*>(self);
        if (w.st_.cancel) {
            w.st_.stopped = Statement::Stop::Cancelled;
            return 1;
        }
        if (w.deadline_ && std::chrono::steady_clock::now() >= *w.deadline_) {
            w.st_.stopped = Statement::Stop::TimedOut;
            return 1;
        }
        return 0;
    }
    Statement& st_;
    sqlite3* db_;
    std::optional<std::chrono::steady_clock::time_point> deadline_;
};

// A failure while running, with the reason an interrupted statement was stopped.
SqlFailure run_failure(Statement& st, int step) {
    // Masking with 0xff reduces an extended result code to its primary one. An interrupt while
    // stopped is still None is reported as a cancel, HY008.
    if ((step & 0xff) == SQLITE_INTERRUPT) {
        if (st.stopped == Statement::Stop::TimedOut) {
            return {"HYT00",
                    "Timeout expired: the statement ran longer than its query timeout of " +
                        std::to_string(st.attrs[SQL_ATTR_QUERY_TIMEOUT]) + " s and was stopped.",
                    step};
        }
        return {"HY008", "Operation canceled: the statement was stopped.", step};
    }
    return describe_sqlite_failure(st.dbc->db.get(), step, false);
}

// Steps `stmt` to its end, collecting rows into `rs` (when it has columns). A query stops
// once SQL_ATTR_MAX_ROWS rows are read; a writing statement always runs to completion.
int step_all(Statement& st, sqlite3_stmt* stmt, ResultSet& rs) {
    // SQL_ATTR_MAX_ROWS of 0 means no limit. Rows past the limit are not kept: a read-only
    // statement then stops with SQLITE_DONE, while a writing one keeps stepping so all its changes
    // are made. The result is SQLITE_DONE or the failing code, never SQLITE_ROW.
    const int ncols = sqlite3_column_count(stmt);
    const SQLULEN max_rows = st.attrs[SQL_ATTR_MAX_ROWS];
    const bool read_only = sqlite3_stmt_readonly(stmt) != 0;
    for (;;) {
        const int step = sqlite3_step(stmt);
        if (step != SQLITE_ROW) {
            return step;
        }
        if (max_rows != 0 && rs.rows.size() >= max_rows) {
            if (read_only) {
                return SQLITE_DONE;
            }
            continue;
        }
        Row row;
        row.reserve(static_cast<std::size_t>(ncols));
        for (int i = 0; i < ncols; ++i) {
            row.push_back(read_value(stmt, i));
        }
        rs.rows.push_back(std::move(row));
    }
}

// Prefixes the failure with where, resets the compiled statement so it can run again, passes
// note_lost_transaction whether a transaction was open before the run, and always returns
// SQL_ERROR.
SQLRETURN step_failure(Statement& st, int step, bool in_transaction, const std::string& where) {
    const SqlFailure f = run_failure(st, step);
    st.diag.add(f.sqlstate, where + f.message, f.native);
    sqlite3_reset(st.compiled.get());
    note_lost_transaction(st, in_transaction);
    return SQL_ERROR;
}

// Writes SQL_ATTR_PARAMS_PROCESSED_PTR and one entry of SQL_ATTR_PARAM_STATUS_PTR.
void report_processed(Statement& st, SQLULEN processed) {
    // A null attribute means the application asked for no count, so nothing is written.
    if (auto* p = reinterpret_cast<SQLULEN*>(st.attrs[SQL_ATTR_PARAMS_PROCESSED_PTR])) {
        *p = processed;
    }
}
void report_status(Statement& st, std::size_t set, SQLUSMALLINT status) {
    // set indexes the application's status array, which must hold at least SQL_ATTR_PARAMSET_SIZE
    // entries.
    if (auto* p = reinterpret_cast<SQLUSMALLINT*>(st.attrs[SQL_ATTR_PARAM_STATUS_PTR])) {
        p[set] = status;
    }
}
bool ignored(Statement& st, std::size_t set) {
    // Without an operation array every set is used.
    const auto* p = reinterpret_cast<const SQLUSMALLINT*>(st.attrs[SQL_ATTR_PARAM_OPERATION_PTR]);
    return p != nullptr && p[set] == SQL_PARAM_IGNORE;
}

SQLRETURN savepoint(Statement& st, const char* sql) {
    sqlite3* db = st.dbc->db.get();
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        const SqlFailure f = describe_sqlite_failure(db, rc, false);
        return st.diag.error(f.sqlstate, f.message, f.native);
    }
    return SQL_SUCCESS;
}

// Runs every set of an array of parameter values (SQL_ATTR_PARAMSET_SIZE > 1) as one unit:
// either every set is saved, or, when one fails, none is. The failing set is marked
// SQL_PARAM_ERROR, the others SQL_PARAM_UNUSED, and the diagnostic names the set.
SQLRETURN run_array(Statement& st, sqlite3_stmt* stmt, std::size_t sets, bool in_transaction,
                    SQLLEN& changes) {
    // Every set is marked unused first, so the status array is complete even when a set fails
    // early.
    for (std::size_t i = 0; i < sets; ++i) {
        report_status(st, i, SQL_PARAM_UNUSED);
    }
    // A named savepoint works whether or not a transaction is already open, so the sets can be
    // undone together either way.
    SQLRETURN rc = savepoint(st, "SAVEPOINT brevicor_parameter_array");
    if (rc != SQL_SUCCESS) {
        return rc;
    }
    sqlite3* db = st.dbc->db.get();
    for (std::size_t i = 0; i < sets; ++i) {
        if (ignored(st, i)) {
            continue;
        }
        // The processed count is the number of the set being run, so after a failure it points at
        // that set.
        report_processed(st, i + 1);
        const std::string where = "Parameter set " + std::to_string(i + 1) + " of " +
                                  std::to_string(sets) + ", so no set was saved: ";
        // Reset before each set because the previous set left the statement done.
        sqlite3_reset(stmt);
        rc = bind_parameters(st, stmt, i);
        ResultSet ignored_rows;
        // Rows are discarded, since execute_statement refuses arrays for statements with result
        // columns; a binding failure skips running.
        const int step = rc == SQL_SUCCESS ? step_all(st, stmt, ignored_rows) : SQLITE_DONE;
        if (rc != SQL_SUCCESS || step != SQLITE_DONE) {
            if (rc == SQL_SUCCESS) {
                const SqlFailure f = run_failure(st, step);
                st.diag.add(f.sqlstate, where + f.message, f.native);
            } else {
                // The binding failure has its own diagnostic; this adds the set number with the
                // trailing ": " turned into a full stop, e.g. "Parameter set 2 of 4, so no set was
                // saved.".
                st.diag.add("01000", where.substr(0, where.size() - 2) + ".");
            }
            report_status(st, i, SQL_PARAM_ERROR);
            sqlite3_reset(stmt);
            // Undo the sets before; a transaction SQLite already ended has nothing to undo.
            sqlite3_exec(db, "ROLLBACK TO brevicor_parameter_array", nullptr, nullptr, nullptr);
            // ROLLBACK TO keeps the savepoint on the stack, so RELEASE removes it; both results
            // are ignored.
            sqlite3_exec(db, "RELEASE brevicor_parameter_array", nullptr, nullptr, nullptr);
            note_lost_transaction(st, in_transaction);
            return SQL_ERROR;
        }
        // Summed per set, since sqlite3_changes counts only the last statement run.
        changes += sqlite3_changes(db);
    }
    sqlite3_reset(stmt);
    // Releasing merges the sets into the enclosing transaction or, with none open, saves them; if
    // it fails they are undone.
    rc = savepoint(st, "RELEASE brevicor_parameter_array");
    if (rc != SQL_SUCCESS) {
        sqlite3_exec(db, "ROLLBACK TO brevicor_parameter_array", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "RELEASE brevicor_parameter_array", nullptr, nullptr, nullptr);
        return rc;
    }
    // Success is marked only after the release, so no set is reported saved before all are.
    for (std::size_t i = 0; i < sets; ++i) {
        if (!ignored(st, i)) {
            report_status(st, i, SQL_PARAM_SUCCESS);
        }
    }
    return SQL_SUCCESS;
}

// The statement's result once it ran: a cursor, or a row count (SQL_NO_DATA for a searched
// UPDATE or DELETE that changed nothing, under ODBC 3).
SQLRETURN finish(Statement& st, ResultSet rs, const std::vector<bool>& typed, SQLLEN changes) {
    // With no result columns, INSERT, UPDATE, DELETE and REPLACE set row_count from changes; other
    // statements keep the -1 from execute_statement. Under ODBC 3 an UPDATE or DELETE that changed
    // 0 rows returns SQL_NO_DATA; under ODBC 2 it returns success with a count of 0.
    if (rs.columns.empty()) {
        const std::string keyword = leading_keyword(st.sql);
        if (keyword == "INSERT" || keyword == "UPDATE" || keyword == "DELETE" ||
            keyword == "REPLACE") {
            st.row_count = changes;
            if ((keyword == "UPDATE" || keyword == "DELETE") && st.row_count == 0 &&
                st.dbc->env->odbc_version != SQL_OV_ODBC2) {
                return SQL_NO_DATA;
            }
        }
        return SQL_SUCCESS;
    }
    // typed has one entry per column; untyped columns are described from the values read, typed
    // ones go to widen_integer_column.
    for (std::size_t i = 0; i < rs.columns.size(); ++i) {
        if (!typed[i]) {
            describe_from_values(rs.rows, i, rs.columns[i]);
        } else {
            widen_integer_column(rs.rows, i, rs.columns[i]);
        }
    }
    open_cursor(st, std::move(rs));
    return SQL_SUCCESS;
}

} // namespace

// Uses the cached description when valid; otherwise compiling describes it.
SQLRETURN describe_prepared(Statement& st) {
    if (st.described_valid) {
        return SQL_SUCCESS;
    }
    sqlite3_stmt* stmt = nullptr;
    return compiled_statement(st, stmt);
}

SQLRETURN execute_statement(Statement& st) {
    // Taken before close_cursor, which would clear it.
    DataAtExecution sent = std::move(st.data_at_execution);
    close_cursor(st);
    st.row_count = -1;
    sqlite3_stmt* stmt = nullptr;
    SQLRETURN rc = compiled_statement(st, stmt);
    if (rc != SQL_SUCCESS) {
        return rc;
    }
    // Reset and cleared so no value bound for an earlier run reaches this one.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    sqlite3* db = st.dbc->db.get();
    const int ncols = sqlite3_column_count(stmt);
    // A paramset size of 0 counts as 1.
    const std::size_t sets = std::max<SQLULEN>(st.attrs[SQL_ATTR_PARAMSET_SIZE], 1);
    report_processed(st, 0);
    if (sets > 1 && ncols > 0) {
        return st.diag.error("HYC00", "Optional feature not implemented: an array of parameter "
                                      "values can only be used with a statement that returns "
                                      "no rows.");
    }
    // When the values sent at execution are not complete, the parameters that take data at
    // execution and exist in the statement are listed in st.parameters' order and SQL_NEED_DATA is
    // returned; with more than one set nothing is asked and execution goes on.
    if (!sent.complete) {
        // Values the application sends at execution time are asked for first.
        DataAtExecution asking;
        for (const auto& [number, binding] : st.parameters) {
            if (number <= sqlite3_bind_parameter_count(stmt) && sends_at_execution(st, binding)) {
                asking.order.push_back(number);
            }
        }
        if (!asking.order.empty() && sets == 1) {
            asking.asking = true;
            st.data_at_execution = std::move(asking);
            return SQL_NEED_DATA;
        }
    }
    // The supplied values are held for this run only; forget clears them on every return path
    // below.
    st.supplied = std::move(sent.values);
    struct ForgetSupplied {
        Statement& st;
        ~ForgetSupplied() { st.supplied.clear(); }
    } forget{st};
    rc = begin_for_statement(st, stmt);
    if (rc != SQL_SUCCESS) {
        return rc;
    }
    // Read before running, so failure handling knows whether the statement ran inside a
    // transaction.
    const bool in_transaction = transaction_open(*st.dbc);
    ResultSet rs;
    std::vector<bool> typed(static_cast<std::size_t>(ncols));
    for (int i = 0; i < ncols; ++i) {
        bool t = false;
        rs.columns.push_back(describe_column(st, stmt, i, t));
        typed[static_cast<std::size_t>(i)] = t;
    }
    SQLLEN changes = 0;
    // Lives to the end of the function, covering the run and the reset below.
    const StopWatch watch(st);
    if (sets > 1) {
        rc = run_array(st, stmt, sets, in_transaction, changes);
    } else if (ignored(st, 0)) {
        // A single ignored set runs nothing; rc stays SQL_SUCCESS and changes stays 0.
        report_status(st, 0, SQL_PARAM_UNUSED);
    } else {
        report_processed(st, 1);
        rc = bind_parameters(st, stmt, 0);
        if (rc == SQL_SUCCESS) {
            const int step = step_all(st, stmt, rs);
            if (step != SQLITE_DONE) {
                rc = step_failure(st, step, in_transaction, "");
            }
            // Read even after a failure, where it is not used.
            changes = sqlite3_changes(db);
        }
        report_status(st, 0, rc == SQL_SUCCESS ? SQL_PARAM_SUCCESS : SQL_PARAM_ERROR);
    }
    // Resetting now releases every lock outside a transaction: each statement is complete and
    // durable on return.
    sqlite3_reset(stmt);
    // An unprepared statement's handle is dropped, so the next execution compiles st.sql again.
    if (!st.prepared) {
        st.compiled.reset();
    }
    if (rc != SQL_SUCCESS) {
        return rc;
    }
    // The phrase index upkeep runs only after a successful run, chosen by the original text's
    // first word.
    const std::string keyword = leading_keyword(st.sql);
    if (keyword == "CREATE") {
        guard_phrase_ids(db); // the phrase table may be new
        keep_phrase_index(db);
    } else if (keyword == "INSERT" || keyword == "UPDATE") {
        keep_phrase_index_after_write(db);
    }
    return finish(st, std::move(rs), typed, changes);
}

} // namespace brevicor::engine
