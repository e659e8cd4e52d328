// Statement execution through the engine's SQL entry points, called directly as the driver
// manager calls them: the input chooses statements the program and the library tool send,
// their parameters (value bytes, C and SQL types, lengths and indicators), and how the
// results are read (bound columns or SQLGetData, with buffers too short on purpose).
//
// Statements an Access client writes are built from the input too: expressions with Access's
// operators, #dates#, ODBC escapes and functions, definitions with every field type, and
// writes into a table with a field of each type, sometimes with bytes of the input spliced in.
// Whatever they do, a refused one leaves that table as it was, and every value a write leaves
// there has its field's form.
//
// One library file per process, made by the engine's set-up tool from the schema. Each input
// runs in one manual-commit transaction that is rolled back at the end, so every input starts
// from the same rows and a crash input replays on its own.
#include "fuzz/scratch_library.h"

#include <fuzzer/FuzzedDataProvider.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using brevicor::fuzz::ScratchLibrary;

namespace {

// Prints the reason and traps, so the process stops on the spot and the running input is kept as a
// crash; callers need no code after it.
[[noreturn]] void fault(const char* what) {
    std::fprintf(stderr, "statement fuzzer: %s\n", what);
    __builtin_trap();
}

// One entry of kStatements. run_statement checks `parameters` against SQLNumParams for prepared
// statements, and literal_statement fills each %s of a literal one.
struct StatementText {
    const char* sql;
    int parameters; // markers, or for a literal statement the number of %s
    bool literal;   // values go into the text between quotes, as the program writes them
};

// What the program (tray menu, editor, delivery, history) and the library tool send.
constexpr StatementText kStatements[] = {
    {"SELECT DISTINCT category FROM phrase ORDER BY category ASC", 0, false},
    {"SELECT code, PhraseID FROM phrase WHERE category = ? ORDER BY code ASC", 1, false},
    {"SELECT code, content FROM phrase  WHERE category = ?", 1, false},
    {"SELECT content , PhraseID FROM phrase", 0, false},
    {"SELECT content FROM phrase WHERE code = ? AND category = ?", 2, false},
    {"SELECT content FROM phrase WHERE PhraseID = ?", 1, false},
    {"SELECT COUNT(PhraseID) FROM phrase WHERE category = ?", 1, false},
    {"SELECT PhraseID, category, code, content FROM phrase ORDER BY PhraseID", 0, false},
    {"INSERT INTO phrase (category, code, content) VALUES (?, ?, ?)", 3, false},
    {"UPDATE phrase SET content = ? WHERE PhraseID = ?", 2, false},
    {"UPDATE phrase SET content = ? WHERE code = ? AND category = ?", 3, false},
    {"UPDATE phrase SET category = ? WHERE category = ?", 2, false},
    {"DELETE FROM phrase WHERE code = ? AND category = ?", 2, false},
    {"SELECT content FROM phrase WHERE code = '%s' AND category = '%s'", 2, true},
    {"SELECT code, PhraseID FROM phrase WHERE category = '%s' ORDER BY code ASC", 1, true},
    {"INSERT INTO phrase (category, code, content) VALUES ('%s', '%s', '%s')", 3, true},
    {"UPDATE phrase SET content = '%s' WHERE code = '%s' AND category = '%s'", 3, true},
    {"DELETE FROM phrase WHERE code = '%s' AND category = '%s'", 2, true},
};

// C types drawn for bound parameters, bound columns and SQLGetData alike, so any of them may meet
// any SQL type or column, including pairs with no conversion.
constexpr SQLSMALLINT kCTypes[] = {
    SQL_C_DEFAULT,       SQL_C_CHAR,    SQL_C_WCHAR,     SQL_C_BINARY,    SQL_C_SLONG,
    SQL_C_ULONG,         SQL_C_SSHORT,  SQL_C_USHORT,    SQL_C_STINYINT,  SQL_C_UTINYINT,
    SQL_C_BIT,           SQL_C_SBIGINT, SQL_C_UBIGINT,   SQL_C_DOUBLE,    SQL_C_FLOAT,
    SQL_C_TYPE_DATE,     SQL_C_NUMERIC, SQL_C_TYPE_TIME, SQL_C_TIMESTAMP, SQL_C_GUID,
    SQL_C_TYPE_TIMESTAMP};

// Drawn independently of the C type.
constexpr SQLSMALLINT kSqlTypes[] = {
    SQL_VARCHAR,  SQL_LONGVARCHAR, SQL_CHAR,      SQL_WVARCHAR,       SQL_INTEGER,
    SQL_SMALLINT, SQL_BIGINT,      SQL_DOUBLE,    SQL_REAL,           SQL_BIT,
    SQL_BINARY,   SQL_DECIMAL,     SQL_TYPE_DATE, SQL_TYPE_TIMESTAMP, SQL_GUID};

// Bytes a value of a fixed-size C type takes; the application's buffer always has them.
// SQL_C_DEFAULT may stand for any type the SQL type chooses: a number, a date or timestamp
// structure, a GUID, at most the size of SQL_NUMERIC_STRUCT.
std::size_t fixed_size(SQLSMALLINT c_type) {
    // Zero means no fixed size: SQL_C_CHAR, SQL_C_WCHAR, SQL_C_BINARY and any value not listed.
    // Callers then size buffers from the data or the buffer length instead.
    switch (c_type) {
    case SQL_C_DEFAULT:
        return sizeof(SQL_NUMERIC_STRUCT);
    case SQL_C_SLONG:
    case SQL_C_ULONG:
        return 4;
    case SQL_C_SSHORT:
    case SQL_C_USHORT:
        return 2;
    case SQL_C_STINYINT:
    case SQL_C_UTINYINT:
    case SQL_C_BIT:
        return 1;
    case SQL_C_SBIGINT:
    case SQL_C_UBIGINT:
    case SQL_C_DOUBLE:
        return 8;
    case SQL_C_FLOAT:
        return 4;
    case SQL_C_TYPE_DATE:
        return sizeof(SQL_DATE_STRUCT);
    case SQL_C_TYPE_TIME:
        return sizeof(SQL_TIME_STRUCT);
    case SQL_C_TIMESTAMP:
    case SQL_C_TYPE_TIMESTAMP:
        return sizeof(SQL_TIMESTAMP_STRUCT);
    case SQL_C_NUMERIC:
        return sizeof(SQL_NUMERIC_STRUCT);
    case SQL_C_GUID:
        return sizeof(SQLGUID);
    default:
        return 0;
    }
}

// Frees the statement handle whatever happens to the statement.
struct StatementHandle {
    // Left SQL_NULL_HSTMT only if allocation failed, and in that case the constructor has already
    // trapped.
    SQLHSTMT handle = SQL_NULL_HSTMT;
    explicit StatementHandle(SQLHDBC dbc) {
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &handle))) {
            fault("cannot allocate a statement");
        }
    }
    // Runs on every return path of the owning function, so no input leaves a statement allocated
    // behind it.
    ~StatementHandle() { SQLFreeHandle(SQL_HANDLE_STMT, handle); }
    StatementHandle(const StatementHandle&) = delete;
    StatementHandle& operator=(const StatementHandle&) = delete;
};

// Reads every diagnostic record, twice, as the driver manager does; returns whether one of
// them has `state`.
bool has_state(SQLSMALLINT type, SQLHANDLE handle, const char* state) {
    // `found` is kept across both passes. Many callers ignore the result and call only for the
    // malformed-record checks.
    bool found = false;
    for (int pass = 0; pass < 2; ++pass) {
        // Records are numbered from 1, and the first call that fails ends the pass; at most 19
        // records are read.
        for (SQLSMALLINT record = 1; record < 20; ++record) {
            SQLCHAR sqlstate[6] = {};
            // 64 bytes is shorter than many messages, so the check below sees a truncated message
            // still end in a NUL inside the buffer.
            SQLCHAR text[64];
            SQLINTEGER native = 0;
            SQLSMALLINT length = 0;
            const SQLRETURN rc =
                SQLGetDiagRec(type, handle, record, sqlstate, &native, text, sizeof text, &length);
            if (!SQL_SUCCEEDED(rc)) {
                break;
            }
            // A SQLSTATE must be exactly five characters, and the message must have its terminator
            // within the 64 bytes.
            if (std::strlen(reinterpret_cast<char*>(sqlstate)) != 5 ||
                std::memchr(text, '\0', sizeof text) == nullptr) {
                fault("a diagnostic record is malformed");
            }
            found = found || std::strcmp(reinterpret_cast<char*>(sqlstate), state) == 0;
        }
    }
    return found;
}

// One bound parameter: the application's buffers for every set of values (column-wise, one
// element per set), alive until the statement is gone.
struct Parameter {
    // `values` holds `sets` equal slots back to back plus three trailing zero bytes, and
    // `indicators` has one entry per set. run_statement keeps each Parameter behind a unique_ptr
    // so its buffers keep their addresses while bound.
    std::vector<char> values;
    std::vector<SQLLEN> indicators;
    bool use_indicator = true;
};

// The return code of SQLBindParameter is ignored, so a rejected binding shows only when the
// statement runs.
void bind_parameter(FuzzedDataProvider& in, SQLHSTMT st, SQLUSMALLINT number, Parameter& p,
                    std::size_t sets) {
    const SQLSMALLINT c_type = in.PickValueInArray(kCTypes);
    const SQLSMALLINT sql_type = in.PickValueInArray(kSqlTypes);
    std::vector<std::string> data(sets);
    std::size_t longest = 0;
    for (std::string& d : data) {
        // Each set gets at most 300/sets bytes: with 3 sets, up to 100 each.
        d = in.ConsumeRandomLengthString(300 / sets);
        longest = std::max(longest, d.size());
    }
    // A fixed-size type takes its own size per set; anything else the buffer length, which
    // leaves room for NUL bytes after the data: enough for a narrow or a wide terminator at
    // either alignment, as a NUL-terminated string has. How a value is measured then depends
    // only on the indicator and the buffer length.
    const std::size_t fixed = c_type == SQL_C_DEFAULT ? 0 : fixed_size(c_type);
    // Example: SQL_C_CHAR with longest data 10 gives 13-byte slots, and SQL_C_SLONG gives 4
    // whatever the data. SQL_C_DEFAULT gets at least sizeof(SQL_NUMERIC_STRUCT), so any structure
    // it may stand for fits.
    const std::size_t element =
        fixed != 0 ? fixed
                   : std::max(longest + 3, c_type == SQL_C_DEFAULT ? fixed_size(c_type) : 0);
    p.values.assign(sets * element + 3, '\0');
    for (std::size_t i = 0; i < sets; ++i) {
        // Only fixed-size types are shortened, to the type's size; for the others element - 3 is
        // at least the longest data.
        data[i].resize(std::min(data[i].size(), fixed != 0 ? fixed : element - 3));
        // Slot i starts at i * element, which equals the buffer length passed below unless mode 5
        // draws another.
        std::memcpy(p.values.data() + i * element, data[i].data(), data[i].size());
    }
    p.indicators.assign(sets, 0);
    SQLLEN buffer_length = static_cast<SQLLEN>(element);
    // Modes: 0 the exact length, 1 a shorter prefix, 2 SQL_NTS, 3 Null or the exact length per
    // set. Modes 4 and 5 pass no indicator pointer at all, 5 also drawing a random buffer length,
    // and 6 takes a value from `odd`.
    const int mode = in.ConsumeIntegralInRange(0, 6);
    // Negative values that are neither SQL_NTS nor SQL_NULL_DATA, plus the two forms that ask for
    // the value at execution time.
    constexpr SQLLEN odd[] = {-5, SQL_DATA_AT_EXEC, SQL_LEN_DATA_AT_EXEC(10), -1000};
    for (std::size_t i = 0; i < sets; ++i) {
        SQLLEN& indicator = p.indicators[i];
        const std::size_t size = fixed != 0 ? fixed : data[i].size();
        switch (mode) {
        case 0:
            indicator = static_cast<SQLLEN>(size);
            break;
        case 1:
            indicator = static_cast<SQLLEN>(in.ConsumeIntegralInRange<std::size_t>(0, size));
            break;
        case 2:
            indicator = SQL_NTS;
            break;
        case 3:
            indicator = in.ConsumeBool() ? SQL_NULL_DATA : static_cast<SQLLEN>(size);
            break;
        case 4:
        case 5:
            // The flag covers the whole binding: no indicator array is passed for any set.
            p.use_indicator = false;
            break;
        default:
            indicator = in.PickValueInArray(odd);
            break;
        }
    }
    if (mode == 5) {
        // Anywhere from 0 to the slot size, so the driver may see a buffer length shorter than the
        // value it holds.
        buffer_length = static_cast<SQLLEN>(in.ConsumeIntegralInRange<std::size_t>(0, element));
    }
    // Column size 255 and no decimal digits, whatever the types.
    SQLBindParameter(st, number, SQL_PARAM_INPUT, c_type, sql_type, 255, 0, p.values.data(),
                     buffer_length, p.use_indicator ? p.indicators.data() : nullptr);
}

// Only apostrophes are doubled. The surrounding quotes come from the statement template, so random
// bytes stay inside one literal.
std::string quoted(const std::string& value) {
    std::string out;
    for (char c : value) {
        out += c;
        if (c == '\'') {
            out += '\'';
        }
    }
    return out;
}

// Each %s takes up to 300 input bytes, and `++p` steps over the 's'. Example: code = '%s' with the
// input it's becomes code = 'it''s'.
std::string literal_statement(FuzzedDataProvider& in, const StatementText& text) {
    std::string out;
    for (const char* p = text.sql; *p != '\0'; ++p) {
        if (p[0] == '%' && p[1] == 's') {
            out += quoted(in.ConsumeRandomLengthString(300));
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

// Reads one column of the current row piece by piece. For text and bytes, each piece's
// indicator is what was left before it, and a cut piece comes with 01004.
void get_data(FuzzedDataProvider& in, SQLHSTMT st, SQLUSMALLINT column) {
    // Buffer length runs from 0 to 40. The allocation is at least the C type's fixed size, so a
    // fixed-size conversion never writes past it whatever length is passed.
    const SQLSMALLINT c_type = in.PickValueInArray(kCTypes);
    const SQLLEN buffer_length = in.ConsumeIntegralInRange<SQLLEN>(0, 40);
    // Only character and binary C types come in pieces; the rest arrive whole in one call.
    const bool pieces = c_type == SQL_C_CHAR || c_type == SQL_C_WCHAR || c_type == SQL_C_BINARY;
    const SQLLEN unit = c_type == SQL_C_WCHAR ? 2 : 1;
    const bool terminated = c_type != SQL_C_BINARY;
    std::vector<char> buffer(
        std::max<std::size_t>(static_cast<std::size_t>(buffer_length), fixed_size(c_type)));
    // -1 until the first piece; after that, the bytes still owed.
    SQLLEN left = -1;
    // Capped at 500 calls, so a value that never ends cannot stall the input.
    for (int call = 0; call < 500; ++call) {
        SQLLEN indicator = 0;
        const SQLRETURN rc =
            SQLGetData(st, column, c_type, buffer.data(), buffer_length, &indicator);
        // Diagnostics are read only for their format checks. SQL_NO_DATA while `left` is still
        // positive means bytes went missing.
        if (rc == SQL_NO_DATA || !SQL_SUCCEEDED(rc)) {
            has_state(SQL_HANDLE_STMT, st, "01004");
            if (rc == SQL_NO_DATA && pieces && left > 0) {
                fault("SQLGetData said no data before the whole value was read");
            }
            return;
        }
        if (!pieces || indicator == SQL_NULL_DATA) {
            continue; // the next call answers SQL_NO_DATA
        }
        // Each indicator must equal what the earlier pieces left, must not be negative
        // (SQL_NO_TOTAL fails here too), and must be whole units for SQL_C_WCHAR.
        if ((left >= 0 && indicator != left) || indicator < 0 || indicator % unit != 0) {
            fault("SQLGetData's indicator is not what the earlier pieces left");
        }
        // The room for data once the terminator is set aside, in whole units. Example: SQL_C_WCHAR
        // with a 9-byte buffer holds 4 units, one of them kept for the terminator, leaving 6
        // bytes; SQL_C_BINARY with 9 bytes uses all 9.
        const SQLLEN room = (buffer_length / unit - (terminated ? 1 : 0)) * unit;
        const SQLLEN piece = room <= 0 ? 0 : std::min(indicator, room);
        const bool cut = piece < indicator;
        // The return code and the 01004 record must both agree with this arithmetic: a cut happens
        // exactly when the value exceeds the room.
        if (cut != (rc == SQL_SUCCESS_WITH_INFO) ||
            cut != has_state(SQL_HANDLE_STMT, st, "01004")) {
            fault("a cut value and SQL_SUCCESS_WITH_INFO with 01004 do not go together");
        }
        // The terminator is expected right after the piece, at byte `piece` (and the next byte for
        // wide text); a buffer shorter than one unit is not checked.
        if (terminated && buffer_length >= unit) {
            const auto at = static_cast<std::size_t>(piece);
            if (buffer[at] != 0 || (unit == 2 && buffer[at + 1] != 0)) {
                fault("SQLGetData left its text without a terminator");
            }
        }
        // Example: SQL_C_CHAR with a 1-byte buffer has room 0, so every call returns just the
        // terminator and the full remaining length.
        if (piece == 0 && cut) {
            return; // a buffer with no room never gets further
        }
        // Example: a 10-byte text read with room 4 leaves 6, then 2, and the last 2-byte piece
        // comes with SQL_SUCCESS.
        left = indicator - piece;
    }
}

// read_results holds each one through a unique_ptr, so the buffer and indicator keep the addresses
// given to SQLBindCol.
struct BoundColumn {
    SQLSMALLINT c_type = SQL_C_CHAR;
    SQLLEN buffer_length = 0;
    std::vector<char> buffer;
    SQLLEN indicator = 0;
};

void read_results(FuzzedDataProvider& in, SQLHSTMT st) {
    SQLSMALLINT columns = 0;
    // Statements with no result set, such as writes and failures, are not read.
    if (!SQL_SUCCEEDED(SQLNumResultCols(st, &columns)) || columns <= 0) {
        return;
    }
    std::vector<std::unique_ptr<BoundColumn>> bound(static_cast<std::size_t>(columns));
    for (SQLSMALLINT i = 1; i <= columns; ++i) {
        // An 8-byte name buffer is shorter than most column names here, so SQLDescribeCol
        // truncates; none of its outputs are checked.
        SQLCHAR name[8];
        SQLSMALLINT name_length = 0;
        SQLSMALLINT type = 0;
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        SQLSMALLINT nullable = 0;
        SQLDescribeCol(st, static_cast<SQLUSMALLINT>(i), name, sizeof name, &name_length, &type,
                       &size, &digits, &nullable);
        // About half the columns are bound, each with its own drawn C type and a 0 to 40 byte
        // buffer that is grown to the type's fixed size as in get_data.
        if (in.ConsumeBool()) {
            auto b = std::make_unique<BoundColumn>();
            b->c_type = in.PickValueInArray(kCTypes);
            b->buffer_length = in.ConsumeIntegralInRange<SQLLEN>(0, 40);
            b->buffer.resize(std::max<std::size_t>(static_cast<std::size_t>(b->buffer_length),
                                                   fixed_size(b->c_type)));
            SQLBindCol(st, static_cast<SQLUSMALLINT>(i), b->c_type, b->buffer.data(),
                       b->buffer_length, &b->indicator);
            bound[static_cast<std::size_t>(i - 1)] = std::move(b);
        }
    }
    // At most 20 rows per result set.
    for (int row = 0; row < 20; ++row) {
        const SQLRETURN rc = SQLFetch(st);
        if (rc == SQL_NO_DATA || !SQL_SUCCEEDED(rc)) {
            has_state(SQL_HANDLE_STMT, st, "01004");
            break;
        }
        // A bound text cut to its buffer makes the fetch say so, with 01004.
        bool cut = false;
        for (const auto& b : bound) {
            // Only SQL_C_CHAR columns are judged. Example: a 5-byte buffer holds 4 characters and
            // the terminator, so an indicator of 7 means cut; with a 0-byte buffer any non-empty
            // value counts as cut.
            if (b && b->c_type == SQL_C_CHAR && b->indicator != SQL_NULL_DATA &&
                b->indicator > std::max<SQLLEN>(0, b->buffer_length - 1)) {
                cut = true;
            }
        }
        if (cut && (rc != SQL_SUCCESS_WITH_INFO || !has_state(SQL_HANDLE_STMT, st, "01004"))) {
            fault("a cut column did not give SQL_SUCCESS_WITH_INFO with 01004");
        }
        for (SQLSMALLINT i = 1; i <= columns; ++i) {
            // Unbound columns may be read through SQLGetData, in ascending order, after the fetch
            // has filled the bound ones.
            if (!bound[static_cast<std::size_t>(i - 1)] && in.ConsumeBool()) {
                get_data(in, st, static_cast<SQLUSMALLINT>(i));
            }
        }
    }
    // Ends the cursor even when rows were left unread.
    SQLCloseCursor(st);
}

// UTF-16 text from the input, lone surrogates and all, as a Unicode client may send it.
std::vector<SQLWCHAR> wide_text(FuzzedDataProvider& in, const std::string& around) {
    const std::string raw = in.ConsumeRandomLengthString(200);
    std::vector<SQLWCHAR> out;
    const std::size_t cut = around.find("%s");
    for (std::size_t i = 0; i < around.size(); ++i) {
        if (i == cut) {
            // Input bytes become UTF-16 units two at a time, and an odd last byte is dropped.
            // Apostrophes and zero units become 'x', so the literal stays closed and no terminator
            // appears inside the text.
            for (std::size_t j = 0; j + 1 < raw.size(); j += 2) {
                SQLWCHAR unit = 0;
                std::memcpy(&unit, raw.data() + j, sizeof unit);
                out.push_back(unit == u'\'' || unit == 0 ? SQLWCHAR(u'x') : unit);
            }
            ++i;
            continue;
        }
        // Template bytes are ASCII and become one unit each.
        out.push_back(static_cast<unsigned char>(around[i]));
    }
    return out;
}

// The other entry points that take text from the application: catalog patterns, statement
// text in UTF-16, and SQLNativeSql with short buffers.
void other_entry_points(FuzzedDataProvider& in, SQLHDBC dbc) {
    StatementHandle st(dbc);
    // Five cases: SQLTables, SQLColumns, SQLGetTypeInfo, SQLExecDirectW and SQLNativeSql.
    switch (in.ConsumeIntegralInRange(0, 4)) {
    case 0: {
        std::string table = in.ConsumeRandomLengthString(40);
        std::string types = in.ConsumeRandomLengthString(40);
        // The table pattern goes with its explicit byte length, and the type list with SQL_NTS or
        // as a null pointer; catalog and schema are null.
        if (SQL_SUCCEEDED(SQLTables(
                st.handle, nullptr, 0, nullptr, 0, reinterpret_cast<SQLCHAR*>(table.data()),
                static_cast<SQLSMALLINT>(table.size()),
                in.ConsumeBool() ? reinterpret_cast<SQLCHAR*>(types.data()) : nullptr, SQL_NTS))) {
            read_results(in, st.handle);
        }
        break;
    }
    case 1: {
        std::string table = in.ConsumeRandomLengthString(40);
        std::string column = in.ConsumeRandomLengthString(40);
        // Here the lengths swap: the table pattern goes with SQL_NTS and the column pattern with
        // its explicit length.
        if (SQL_SUCCEEDED(SQLColumns(st.handle, nullptr, 0, nullptr, 0,
                                     reinterpret_cast<SQLCHAR*>(table.data()), SQL_NTS,
                                     reinterpret_cast<SQLCHAR*>(column.data()),
                                     static_cast<SQLSMALLINT>(column.size())))) {
            read_results(in, st.handle);
        }
        break;
    }
    case 2:
        // Any 16-bit value as the data type code, most of them no type at all.
        if (SQL_SUCCEEDED(SQLGetTypeInfo(st.handle, in.ConsumeIntegral<SQLSMALLINT>()))) {
            read_results(in, st.handle);
        }
        break;
    case 3: {
        std::vector<SQLWCHAR> sql = wide_text(
            in, in.ConsumeBool() ? "SELECT code, content FROM phrase WHERE category = '%s'"
                                 : "SELECT '%s' AS echo, PhraseID FROM phrase");
        // The length counts UTF-16 units, not bytes.
        if (SQL_SUCCEEDED(
                SQLExecDirectW(st.handle, sql.data(), static_cast<SQLINTEGER>(sql.size())))) {
            // Four units cannot hold "code" or "echo" with a terminator, so the first column's
            // name always comes back truncated.
            SQLWCHAR name[4];
            SQLSMALLINT length = 0;
            SQLSMALLINT type = 0;
            SQLULEN size = 0;
            SQLSMALLINT digits = 0;
            SQLSMALLINT nullable = 0;
            SQLDescribeColW(st.handle, 1, name, static_cast<SQLSMALLINT>(std::size(name)), &length,
                            &type, &size, &digits, &nullable);
            read_results(in, st.handle);
        } else {
            // For a refused statement, the first record is read into a 16-unit text buffer,
            // shorter than most messages.
            SQLWCHAR state[6];
            SQLWCHAR text[16];
            SQLINTEGER native = 0;
            SQLSMALLINT length = 0;
            SQLGetDiagRecW(SQL_HANDLE_STMT, st.handle, 1, state, &native, text,
                           static_cast<SQLSMALLINT>(std::size(text)), &length);
        }
        break;
    }
    default: {
        // What comes back is the text as given, cut to the buffer with 01004.
        std::string sql = in.ConsumeRandomLengthString(200);
        // The text is expected to end at its first NUL byte even though the full length is passed.
        const std::string expected = sql.substr(0, sql.find('\0'));
        const SQLINTEGER out_max = in.ConsumeIntegralInRange<SQLINTEGER>(0, 64);
        // At least one byte is allocated so `out.data()` is valid when out_max is 0.
        std::vector<SQLCHAR> out(static_cast<std::size_t>(std::max<SQLINTEGER>(out_max, 1)));
        SQLINTEGER out_length = -1;
        const SQLRETURN rc =
            SQLNativeSql(dbc, reinterpret_cast<SQLCHAR*>(sql.data()),
                         static_cast<SQLINTEGER>(sql.size()), out.data(), out_max, &out_length);
        // Example: out_max 5 with the text SELECT (6 bytes) is cut to SELE plus the terminator.
        // out_max 0 means no buffer, so nothing counts as cut.
        const bool cut = out_max > 0 && expected.size() >= static_cast<std::size_t>(out_max);
        // The returned length is always the full text length, even when cut. SQL_SUCCESS_WITH_INFO
        // and 01004 on the connection must appear exactly when the text is cut.
        if (!SQL_SUCCEEDED(rc) || out_length != static_cast<SQLINTEGER>(expected.size()) ||
            cut != (rc == SQL_SUCCESS_WITH_INFO) ||
            cut != has_state(SQL_HANDLE_DBC, dbc, "01004")) {
            fault("SQLNativeSql did not give the text back as it should");
        }
        if (out_max > 0) {
            // At most out_max - 1 bytes fit; the copied prefix must match and be followed by the
            // terminator.
            const std::size_t n = std::min(expected.size(), static_cast<std::size_t>(out_max - 1));
            if (std::memcmp(out.data(), expected.data(), n) != 0 || out[n] != 0) {
                fault("SQLNativeSql wrote something else than the text");
            }
        }
        break;
    }
    }
}

// Reads a text column of the current row through SQLGetData in pieces of `piece` bytes.
std::string read_text(SQLHSTMT st, SQLUSMALLINT column, SQLLEN piece) {
    std::string out;
    // Each call returns at most piece - 1 data bytes plus the terminator.
    std::vector<char> buffer(static_cast<std::size_t>(piece));
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN rc = SQLGetData(st, column, SQL_C_CHAR, buffer.data(), piece, &indicator);
        // A column already read to its end finishes with what was collected so far.
        if (rc == SQL_NO_DATA) {
            return out;
        }
        // A Null or an unknown total fails this check, and the row read here was written with
        // non-null values of known length.
        if (!SQL_SUCCEEDED(rc) || indicator < 0) {
            fault("a stored text could not be read back");
        }
        // Example: piece 4 and a 10-byte text give indicators 10, 7, 4 and 1, appending 3, 3, 3
        // and then 1 byte; the last call returns SQL_SUCCESS.
        const std::size_t got = std::min<std::size_t>(static_cast<std::size_t>(indicator),
                                                      static_cast<std::size_t>(piece - 1));
        out.append(buffer.data(), got);
        if (rc == SQL_SUCCESS) {
            return out;
        }
    }
}

// A phrase added the way the library tool adds one comes back byte for byte, read in short
// pieces; a category or shortcut over 255 bytes is refused, never cut.
void round_trip(FuzzedDataProvider& in, SQLHDBC dbc) {
    std::string values[3];
    for (std::string& v : values) {
        // Up to 400 bytes each, so category and code can cross the 255-byte limit.
        v = in.ConsumeRandomLengthString(400);
    }
    StatementHandle insert(dbc);
    // A writable array, because SQLPrepare takes a non-const SQLCHAR pointer.
    char sql[] = "INSERT INTO phrase (category, code, content) VALUES (?, ?, ?)";
    SQLPrepare(insert.handle, reinterpret_cast<SQLCHAR*>(sql), SQL_NTS);
    SQLLEN indicators[3];
    for (int i = 0; i < 3; ++i) {
        // Each value goes with its exact length as both buffer length and indicator, and with a
        // column size of that length but at least 1. content is bound as SQL_LONGVARCHAR, the
        // other two as SQL_VARCHAR.
        indicators[i] = static_cast<SQLLEN>(values[i].size());
        SQLBindParameter(insert.handle, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT,
                         SQL_C_CHAR, i == 2 ? SQL_LONGVARCHAR : SQL_VARCHAR,
                         std::max<SQLULEN>(values[i].size(), 1), 0, values[i].data(), indicators[i],
                         &indicators[i]);
    }
    const SQLRETURN rc = SQLExecute(insert.handle);
    // Only category and code are limited; content of any length must be accepted.
    const bool fits = values[0].size() <= 255 && values[1].size() <= 255;
    if (SQL_SUCCEEDED(rc) != fits) {
        fault(fits ? "a phrase that fits was refused"
                   : "a category or shortcut over 255 bytes "
                     "was stored");
    }
    if (!fits) {
        // A refused long value must report 22001, string data right-truncated.
        if (!has_state(SQL_HANDLE_STMT, insert.handle, "22001")) {
            fault("a value too long was refused without 22001");
        }
        return;
    }
    StatementHandle select(dbc);
    // The row just added is the one with the largest PhraseID.
    char query[] = "SELECT category, code, content FROM phrase WHERE PhraseID = "
                   "(SELECT MAX(PhraseID) FROM phrase)";
    if (!SQL_SUCCEEDED(SQLExecDirect(select.handle, reinterpret_cast<SQLCHAR*>(query), SQL_NTS)) ||
        !SQL_SUCCEEDED(SQLFetch(select.handle))) {
        fault("the phrase just added cannot be found");
    }
    // Pieces of 2 to 64 bytes; with 2, each call yields a single byte.
    const SQLLEN piece = in.ConsumeIntegralInRange<SQLLEN>(2, 64);
    for (int i = 0; i < 3; ++i) {
        // A NUL byte ends a C string wherever the text goes next; only the rest must survive.
        const std::string expected = values[i].substr(0, values[i].find('\0'));
        std::string got = read_text(select.handle, static_cast<SQLUSMALLINT>(i + 1), piece);
        // The value read back is cut at its first NUL too, so both sides compare the same prefix.
        got = got.substr(0, got.find('\0'));
        if (got != expected) {
            fault("a phrase did not come back byte for byte");
        }
    }
}

SQLLEN count_phrases(SQLHDBC dbc) {
    // Uses its own statement on the same connection, so it counts the transaction's uncommitted
    // rows too; the buffer length of 0 does not matter for a fixed-size C type.
    StatementHandle st(dbc);
    SQLBIGINT n = -1;
    SQLLEN ind = 0;
    char sql[] = "SELECT COUNT(*) FROM phrase";
    if (!SQL_SUCCEEDED(SQLExecDirect(st.handle, reinterpret_cast<SQLCHAR*>(sql), SQL_NTS)) ||
        !SQL_SUCCEEDED(SQLFetch(st.handle)) ||
        !SQL_SUCCEEDED(SQLGetData(st.handle, 1, SQL_C_SBIGINT, &n, 0, &ind))) {
        fault("cannot count the phrases");
    }
    return static_cast<SQLLEN>(n);
}

void run_statement(FuzzedDataProvider& in, SQLHDBC dbc) {
    const StatementText& text =
        kStatements[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kStatements) - 1)];
    // Several sets of values at once (as a client's executemany sends them), now and then.
    const std::size_t sets =
        in.ConsumeIntegralInRange(0, 5) == 0 ? in.ConsumeIntegralInRange(2, 4) : 1;
    // Filled with 0xFFFF so that a set never marked stays visibly unmarked.
    std::vector<SQLUSMALLINT> statuses(sets, 0xFFFF);
    SQLULEN processed = 0;
    // Declared before `st`, so the bound buffers are destroyed only after the statement handle is
    // freed.
    std::vector<std::unique_ptr<Parameter>> parameters;
    StatementHandle st(dbc);
    SQLRETURN rc = SQL_ERROR;
    // Literal statements carry their values in the text, so binding, arrays and preparation do not
    // apply.
    if (text.literal) {
        std::string sql = literal_statement(in, text);
        rc = SQLExecDirect(st.handle, reinterpret_cast<SQLCHAR*>(sql.data()),
                           static_cast<SQLINTEGER>(sql.size()));
    } else {
        const bool prepare = in.ConsumeBool();
        std::string sql = text.sql;
        if (prepare &&
            SQL_SUCCEEDED(SQLPrepare(st.handle, reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS))) {
            SQLSMALLINT markers = -1;
            // SQLNumParams must count exactly the markers listed in kStatements.
            if (!SQL_SUCCEEDED(SQLNumParams(st.handle, &markers)) || markers != text.parameters) {
                fault("SQLNumParams miscounted the markers");
            }
            // Also describes the marker one past the last; whether that is rejected is not
            // checked.
            for (SQLUSMALLINT i = 1; i <= markers + 1; ++i) {
                SQLSMALLINT type = 0;
                SQLULEN size = 0;
                SQLSMALLINT digits = 0;
                SQLSMALLINT nullable = 0;
                SQLDescribeParam(st.handle, i, &type, &size, &digits, &nullable);
            }
        }
        // Set after any preparation and before binding; status and processed counts come back
        // through these pointers.
        if (sets > 1) {
            SQLSetStmtAttr(st.handle, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(sets),
                           0);
            SQLSetStmtAttr(st.handle, SQL_ATTR_PARAM_STATUS_PTR, statuses.data(), 0);
            SQLSetStmtAttr(st.handle, SQL_ATTR_PARAMS_PROCESSED_PTR, &processed, 0);
        }
        // Sometimes one parameter too few: the statement must refuse to run.
        const int bind =
            text.parameters - (text.parameters > 0 && in.ConsumeIntegralInRange(0, 7) == 0 ? 1 : 0);
        for (int i = 1; i <= bind; ++i) {
            parameters.push_back(std::make_unique<Parameter>());
            bind_parameter(in, st.handle, static_cast<SQLUSMALLINT>(i), *parameters.back(), sets);
        }
        const bool insert = std::strncmp(text.sql, "INSERT", 6) == 0;
        // Counting before and after tells whether an array insert stored all its sets or none.
        const SQLLEN before = sets > 1 && insert ? count_phrases(dbc) : 0;
        rc = prepare ? SQLExecute(st.handle)
                     : SQLExecDirect(st.handle, reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS);
        if (bind < text.parameters && SQL_SUCCEEDED(rc)) {
            fault("a statement ran with a parameter unbound");
        }
        if (sets > 1 && insert) {
            // An array of values is saved whole or not at all.
            const SQLLEN added = count_phrases(dbc) - before;
            // SQL_NEED_DATA and SQL_NO_DATA do not count as succeeded here, so they must add
            // nothing.
            if (added != (SQL_SUCCEEDED(rc) ? static_cast<SQLLEN>(sets) : 0)) {
                fault("an array of values was saved in part");
            }
            if (SQL_SUCCEEDED(rc)) {
                // Every status must be SQL_PARAM_SUCCESS; an entry still at 0xFFFF fails here too.
                for (SQLUSMALLINT status : statuses) {
                    if (status != SQL_PARAM_SUCCESS) {
                        fault("a saved set of values is not marked as saved");
                    }
                }
                if (processed != sets) {
                    fault("not every set of values was counted as processed");
                }
            }
        }
    }
    // Values asked for at execution time go in pieces, or as Null, or the sequence is left
    // half done.
    for (int round = 0; rc == SQL_NEED_DATA && round < 10; ++round) {
        SQLPOINTER token = nullptr;
        rc = SQLParamData(st.handle, &token);
        // One time in ten the sequence is left here, with the statement still waiting for data.
        if (rc != SQL_NEED_DATA || in.ConsumeIntegralInRange(0, 9) == 0) {
            break;
        }
        // Zero to three pieces per parameter; with zero, SQLParamData is called again with nothing
        // sent.
        const int pieces = in.ConsumeIntegralInRange(0, 3);
        for (int piece = 0; piece < pieces; ++piece) {
            std::string bytes = in.ConsumeRandomLengthString(64);
            // The length is the data's own size or one of SQL_NTS, SQL_NULL_DATA and the invalid
            // -7.
            const SQLLEN length =
                in.ConsumeBool()
                    ? static_cast<SQLLEN>(bytes.size())
                    : in.PickValueInArray({SQLLEN{SQL_NTS}, SQLLEN{SQL_NULL_DATA}, SQLLEN{-7}});
            // The zeros are added after the length is chosen, so SQL_NTS finds a terminator and a
            // fixed-size C type reads only bytes the buffer owns.
            bytes.append(sizeof(SQL_NUMERIC_STRUCT) + 2, '\0'); // room for any fixed size
            SQLPutData(st.handle, bytes.data(), length);
        }
    }
    // Checks the records left by whichever call ran last.
    has_state(SQL_HANDLE_STMT, st.handle, "01004");
    if (SQL_SUCCEEDED(rc)) {
        SQLLEN count = 0;
        // The row count is read for any statement that ran, whether or not it has a result set;
        // its value is not checked.
        SQLRowCount(st.handle, &count);
        read_results(in, st.handle);
    }
}

// --- Access SQL ------------------------------------------------------------------------------

// The table with a field of each type, and how each field must hold its values.
constexpr const char* kKindsTable =
    "CREATE TABLE kinds (id COUNTER, b BYTE, s SHORT, n LONG, f SINGLE, d DOUBLE, c CURRENCY, "
    "x DECIMAL(19,4), y YESNO, at DATETIME, t TEXT(20), m MEMO, bin BINARY(8), img LONGBINARY, "
    "g GUID)";
// Every field of kinds except the counter id, which the built statements never name.
constexpr const char* kKindsColumns[] = {"b", "s",  "n", "f", "d",   "c",   "x",
                                         "y", "at", "t", "m", "bin", "img", "g"};
// Counts rows whose value breaks its field's form, by SQLite storage class or range. BYTE must be
// an integer from 0 to 255, YESNO the integer 0 or 1 and never Null, DATETIME text in the
// 'YYYY-MM-DD HH:MM:SS' pattern. CURRENCY and DECIMAL may be anything but text, and the binary
// fields only blobs. Null passes every field except y.
constexpr const char* kKindsMisfits =
    "SELECT COUNT(*) FROM kinds WHERE typeof(b) NOT IN ('integer', 'null') "
    "OR b NOT BETWEEN 0 AND 255 OR typeof(s) NOT IN ('integer', 'null') "
    "OR typeof(n) NOT IN ('integer', 'null') OR typeof(f) NOT IN ('real', 'null') "
    "OR typeof(d) NOT IN ('real', 'null') OR typeof(c) = 'text' OR typeof(x) = 'text' "
    "OR typeof(y) <> 'integer' OR y NOT IN (0, 1) "
    "OR (at IS NOT NULL AND (typeof(at) <> 'text' OR at NOT GLOB "
    "'[0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-5][0-9]')) "
    "OR typeof(t) NOT IN ('text', 'null') OR typeof(m) NOT IN ('text', 'null') "
    "OR typeof(bin) NOT IN ('blob', 'null') OR typeof(img) NOT IN ('blob', 'null') "
    "OR typeof(g) NOT IN ('text', 'null')";
// Everything the table holds, as one text.
constexpr const char* kKindsContent =
    "SELECT COUNT(*) || ':' || IFNULL(group_concat(quote(id) || quote(b) || quote(s) || "
    "quote(n) || quote(f) || quote(d) || quote(c) || quote(x) || quote(y) || quote(at) || "
    "quote(t) || quote(m) || quote(bin) || quote(img) || quote(g), ','), '') FROM kinds";

// Runs a query with one value and returns it as text, copied up to its first NUL; a Null gives an
// empty string.
std::string single_text(SQLHDBC dbc, const char* sql) {
    StatementHandle st(dbc);
    char buffer[65536];
    SQLLEN indicator = 0;
    if (!SQL_SUCCEEDED(SQLExecDirect(st.handle, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql)),
                                     SQL_NTS)) ||
        !SQL_SUCCEEDED(SQLFetch(st.handle)) ||
        !SQL_SUCCEEDED(SQLGetData(st.handle, 1, SQL_C_CHAR, buffer, sizeof buffer, &indicator))) {
        fault("cannot read the table of every type");
    }
    return indicator == SQL_NULL_DATA ? std::string() : std::string(buffer);
}

// Builds statements in Access SQL from the input.
class AccessText {
public:
    // Keeps a reference to the provider, which must outlive this object; every choice consumes
    // input bytes, so the same input builds the same statement.
    explicit AccessText(FuzzedDataProvider& in) : in_(in) {}

    std::string expression(int depth) {
        // A leaf ends the branch one time in four, or when depth runs out, so depth 4 nests at
        // most four levels.
        if (depth <= 0 || in_.ConsumeIntegralInRange(0, 3) == 0) {
            return leaf();
        }
        switch (in_.ConsumeIntegralInRange(0, 6)) {
        case 0: {
            static constexpr const char* kOperators[] = {
                "+", "-",  "*", "/",  "\\",    " Mod ", "^",      "&", "||",
                "=", "<>", "<", ">=", " AND ", " OR ",  " LIKE ", "%"};
            // Operators are joined with no parentheses added, so precedence decides the grouping;
            // the list mixes Access's \, Mod, ^ and & with ||, % and comparisons.
            return expression(depth - 1) + in_.PickValueInArray(kOperators) + expression(depth - 1);
        }
        case 1:
            return (in_.ConsumeBool() ? "-" : "NOT ") + expression(depth - 1);
        case 2:
            return "(" + expression(depth - 1) + ")";
        case 3: {
            static constexpr const char* kOne[] = {
                "Len",       "UCase",           "LCase",       "Trim",
                "Year",      "Month",           "Day",         "Hour",
                "Weekday",   "CDate",           "Nz",          "{fn LENGTH",
                "{fn UCASE", "{fn DAYOFYEAR",   "{fn QUARTER", "{fn ASCII",
                "{fn CHAR",  "{fn CHAR_LENGTH", "DateValue",   "MAX"};
            const std::string f = in_.PickValueInArray(kOne);
            const std::string call = f + "(" + expression(depth - 1) + ")";
            // ODBC escape functions open with '{' in the tables and get their closing brace here:
            // "{fn UCASE" becomes "{fn UCASE(x)}".
            return f[0] == '{' ? call + "}" : call;
        }
        case 4: {
            static constexpr const char* kTwo[] = {"Left",       "Right",      "Mid",
                                                   "InStr",      "Nz",         "{fn LOCATE",
                                                   "{fn CONCAT", "{fn IFNULL", "{fn LEFT"};
            const std::string f = in_.PickValueInArray(kTwo);
            const std::string call =
                f + "(" + expression(depth - 1) + ", " + expression(depth - 1) + ")";
            return f[0] == '{' ? call + "}" : call;
        }
        case 5: {
            static constexpr const char* kDates[] = {"DateAdd", "DateDiff", "IIf", "Mid",
                                                     "DateSerial"};
            static constexpr const char* kIntervals[] = {"'d'", "'m'", "'yyyy'", "'h'", "'ww'",
                                                         "'q'", "'s'", "'n'",    "'w'", "'x'"};
            const std::string f = in_.PickValueInArray(kDates);
            // DateAdd and DateDiff take a quoted interval first, while IIf, Mid and DateSerial
            // take an expression; every call here gets three arguments.
            const std::string first = f == "DateAdd" || f == "DateDiff"
                                          ? std::string(in_.PickValueInArray(kIntervals))
                                          : expression(depth - 1);
            return f + "(" + first + ", " + expression(depth - 1) + ", " + expression(depth - 1) +
                   ")";
        }
        default: {
            static constexpr const char* kAdd[] = {"SQL_TSI_DAY",  "SQL_TSI_MONTH",  "SQL_TSI_YEAR",
                                                   "SQL_TSI_WEEK", "SQL_TSI_SECOND", "DAY"};
            // TIMESTAMPADD and TIMESTAMPDIFF as ODBC escapes, each with an interval name and two
            // expressions.
            return std::string(in_.ConsumeBool() ? "{fn TIMESTAMPADD(" : "{fn TIMESTAMPDIFF(") +
                   in_.PickValueInArray(kAdd) + ", " + expression(depth - 1) + ", " +
                   expression(depth - 1) + ")}";
        }
        }
    }

    std::string statement() {
        // One depth for the whole statement; the single-value INSERT and UPDATE use half of it.
        const int depth = in_.ConsumeIntegralInRange(0, 4);
        // Eleven cases; 8 falls to the default, a SELECT with no FROM.
        switch (in_.ConsumeIntegralInRange(0, 10)) {
        case 9:
            return "INSERT INTO kinds (" + column() + ") VALUES (" + expression(depth / 2) + ")";
        case 10:
            return "UPDATE kinds SET " + column() + " = " + expression(depth / 2);
        case 0:
            return "SELECT " + expression(depth) + ", " + expression(depth) + " FROM kinds" +
                   where(depth);
        case 1:
            return "SELECT TOP " + std::to_string(in_.ConsumeIntegralInRange(0, 3)) + " " +
                   column() + " FROM kinds ORDER BY " + column();
        case 2:
            return "UPDATE kinds SET " + column() + " = " + expression(depth) + ", " + column() +
                   " = " + expression(depth) + where(depth);
        case 3:
            return "INSERT INTO kinds (" + column() + ", " + column() + ") VALUES (" +
                   expression(depth) + ", " + expression(depth) + ")";
        case 4:
            return "INSERT INTO kinds (" + column() + ") SELECT " + expression(depth) +
                   " FROM kinds" + where(depth);
        case 5:
            return std::string(in_.ConsumeBool() ? "DELETE * FROM kinds" : "DELETE FROM kinds") +
                   where(depth);
        case 6:
            // Copies the rows of kinds, id included, back into kinds.
            return "INSERT INTO kinds SELECT * FROM kinds" + where(depth);
        case 7:
            return definition();
        default:
            return "SELECT " + expression(depth);
        }
    }

    // A statement with bytes of the input spliced in somewhere: the lexer and the reader
    // meet every kind of broken text.
    std::string spliced(std::string text) {
        // Example: in a 10-byte text with at = 4, up to 6 bytes from there are replaced by up to
        // 12 input bytes; at = 10 only appends.
        const std::size_t at = in_.ConsumeIntegralInRange<std::size_t>(0, text.size());
        const std::size_t cut = in_.ConsumeIntegralInRange<std::size_t>(0, text.size() - at);
        text.replace(at, cut, in_.ConsumeRandomLengthString(12));
        return text;
    }

private:
    std::string column() { return in_.PickValueInArray(kKindsColumns); }

    std::string where(int depth) {
        // Half the time there is no WHERE, so a write touches every row.
        return in_.ConsumeBool() ? " WHERE " + expression(depth) : std::string();
    }

    // Leaf cases: 0 a field, 1 a quoted random text, 2 a hex literal of random bytes, 3 random
    // bytes between #s, 4 a random 64-bit integer, 5 one of kLeaves.
    std::string leaf() {
        // 2027 is not a leap year, so #2027-02-29# names no real day.
        static constexpr const char* kLeaves[] = {"Null",
                                                  "True",
                                                  "0",
                                                  "-1",
                                                  "255",
                                                  "2147483648",
                                                  "1e308",
                                                  "0.00005",
                                                  "'12.5'",
                                                  "'abc'",
                                                  "''",
                                                  "#1/31/2027#",
                                                  "#2027-02-29#",
                                                  "#10:30 PM#",
                                                  "#31-Jan-27#",
                                                  "{d '2027-01-31'}",
                                                  "{t '23:59:59'}",
                                                  "{ts '2027-01-31 10:30:00.5'}",
                                                  "DATE '2027-01-31'",
                                                  "X'00FF'",
                                                  "{guid '{DE2AC9C6-8676-4B0B-B8A6-217A8580CBEE}'}",
                                                  "Now()",
                                                  "Date()",
                                                  "'922337203685477.5808'",
                                                  "'1/31/2027'",
                                                  "'yes'"};
        switch (in_.ConsumeIntegralInRange(0, 5)) {
        case 0:
            return column();
        case 1: {
            std::string out = "'";
            for (char c : in_.ConsumeRandomLengthString(24)) {
                out += c;
                if (c == '\'') {
                    out += '\'';
                }
            }
            return out + "'";
        }
        case 2: {
            static constexpr char kHex[] = "0123456789ABCDEF";
            std::string out = "X'";
            // Each byte gives two hex digits, high half first, so the literal always has an even
            // digit count.
            for (unsigned char c : in_.ConsumeRandomLengthString(12)) {
                out += kHex[c >> 4];
                out += kHex[c & 15];
            }
            return out + "'";
        }
        case 3:
            // The bytes between the #s are random, so the lexer may read a Date token or a lone
            // '#' symbol.
            return "#" + in_.ConsumeRandomLengthString(12) + "#";
        case 4:
            return std::to_string(in_.ConsumeIntegral<std::int64_t>());
        default:
            return in_.PickValueInArray(kLeaves);
        }
    }

    std::string definition() {
        // Type names for new fields, each followed by a suffix drawn from kExtras.
        static constexpr const char* kTypes[] = {"COUNTER",
                                                 "BYTE",
                                                 "SHORT",
                                                 "LONG",
                                                 "SINGLE",
                                                 "DOUBLE",
                                                 "CURRENCY",
                                                 "MONEY",
                                                 "DECIMAL(19,4)",
                                                 "DECIMAL(40,2)",
                                                 "NUMERIC(5)",
                                                 "YESNO",
                                                 "BIT",
                                                 "DATETIME",
                                                 "TEXT(0)",
                                                 "TEXT(255)",
                                                 "VARCHAR",
                                                 "CHAR(3)",
                                                 "MEMO",
                                                 "LONGCHAR",
                                                 "BINARY(8)",
                                                 "VARBINARY(511)",
                                                 "LONGBINARY",
                                                 "IMAGE",
                                                 "GUID",
                                                 "INTEGER(4)",
                                                 "WIDGET",
                                                 "DOUBLE PRECISION",
                                                 "TEXT(5) WITH COMPRESSION"};
        static constexpr const char* kExtras[] = {
            "",           " NOT NULL",      " PRIMARY KEY",         " UNIQUE",
            " DEFAULT 7", " DEFAULT 'x'",   " DEFAULT #1/31/2027#", " CONSTRAINT k PRIMARY KEY",
            " CHECK (1)", " COLLATE NOCASE"};
        // Half the time a field is added to kinds itself, inside the input's transaction like
        // every other write.
        if (in_.ConsumeBool()) {
            return std::string("ALTER TABLE kinds ADD COLUMN extra ") +
                   in_.PickValueInArray(kTypes) + in_.PickValueInArray(kExtras);
        }
        std::string out = "CREATE TABLE scratch (";
        // One to four fields, named f0, f1 and so on.
        const int fields = in_.ConsumeIntegralInRange(1, 4);
        for (int i = 0; i < fields; ++i) {
            out += (i == 0 ? "" : ", ") + std::string("f") + std::to_string(i) + " " +
                   in_.PickValueInArray(kTypes) + in_.PickValueInArray(kExtras);
        }
        return out + ")";
    }

    FuzzedDataProvider& in_;
};

void access_statement(FuzzedDataProvider& in, SQLHDBC dbc) {
    AccessText text(in);
    std::string sql = text.statement();
    // One statement in five is spliced.
    if (in.ConsumeIntegralInRange(0, 4) == 0) {
        sql = text.spliced(sql);
    }
    // A snapshot of every value in kinds, compared after a refusal.
    const std::string before = single_text(dbc, kKindsContent);
    StatementHandle st(dbc);
    // The comma operator discards SQLPrepare's result, so on the prepared path rc is SQLExecute's.
    const SQLRETURN rc = in.ConsumeBool()
                             ? SQLExecDirect(st.handle, reinterpret_cast<SQLCHAR*>(sql.data()),
                                             static_cast<SQLINTEGER>(sql.size()))
                             : (SQLPrepare(st.handle, reinterpret_cast<SQLCHAR*>(sql.data()),
                                           static_cast<SQLINTEGER>(sql.size())),
                                SQLExecute(st.handle));
    // SQL_NO_DATA, a write that matched no row, counts as run, not refused.
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
        has_state(SQL_HANDLE_STMT, st.handle, "42000"); // well-formed records, whatever they say
        if (single_text(dbc, kKindsContent) != before) {
            fault("a refused statement changed the table of every type");
        }
        return;
    }
    // SQL_NO_DATA has no rows to read.
    if (rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO) {
        read_results(in, st.handle);
    }
    // Checked after every statement that ran, over all rows of kinds, the seeded one included.
    if (single_text(dbc, kKindsMisfits) != "0") {
        fault("a value was written into a field in another form than the field's own");
    }
    // A definition that ran made its table; the next one needs the name free again.
    StatementHandle drop(dbc);
    char sql_drop[] = "DROP TABLE IF EXISTS scratch";
    // IF EXISTS lets it run when no table was made, and its result is ignored.
    SQLExecDirect(drop.handle, reinterpret_cast<SQLCHAR*>(sql_drop), SQL_NTS);
}

// Built once per process, through the static in LLVMFuzzerTestOneInput; every input shares its
// connection.
struct Library {
    // Member initialisers run before the constructor body, so the file exists when the connection
    // string is built from file.path().
    ScratchLibrary file{BREVICOR_NEWLIB, BREVICOR_SCHEMA_SQL};
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLLEN rows = 0; // phrases every input starts from

    Library() {
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)) ||
            !SQL_SUCCEEDED(SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION,
                                         reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0)) ||
            !SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc))) {
            fault("cannot allocate the handles");
        }
        // The connection string holds the file path and the driver name.
        std::string in = "DBQ=" + file.path() + ";DRIVER={Microsoft Access Driver (*.mdb)}";
        if (!SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(in.data()),
                                            SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT))) {
            fault("cannot connect to the scratch library");
        }
        // A few phrases for the reads to find: accented and high bytes, an apostrophe
        // marker, a long text, numbers held as text.
        const char* seed[] = {
            "INSERT INTO phrase (category, code, content) VALUES ('Greetings', 'hi', 'Hello "
            "there')",
            "INSERT INTO phrase (category, code, content) VALUES ('\xC9tudes', 'caf\xE9', "
            "'Caf\xE9 \x80 \xAC\x60s')",
            "INSERT INTO phrase (category, code, content) VALUES ('greetings', 'sig', "
            "'Kind regards,\r\n-- \r\nA long signature line that no short buffer holds')",
            "INSERT INTO phrase (category, code, content) VALUES ('Numbers', '42', '1e300')",
            "INSERT INTO phrase (category, code, content) VALUES ('Numbers', '-7', NULL)",
        };
        // These run before manual commit is switched on, so they stay committed and every rollback
        // returns to them.
        for (const char* sql : seed) {
            exec(sql);
        }
        // The table with a field of each type, and a row of values in it.
        exec(kKindsTable);
        // One row with a value in each field, written with Access literals such as True, #...# and
        // X'...'.
        exec("INSERT INTO kinds (b, s, n, f, d, c, x, y, at, t, m, bin, img, g) VALUES (7, -7, "
             "70000, 1.5, 0.1, '1234.5678', '123456789012345.6789', True, #1/31/2027 10:30 PM#, "
             "'caf\xE9', 'long text', X'0001', X'FF', '{de2ac9c6-8676-4b0b-b8a6-217a8580cbee}')");
        // Counted after the seeding and before manual commit: the figure every input's rollback
        // must restore.
        rows = count();
        // From here on, each input's statements all fall into one transaction.
        if (!SQL_SUCCEEDED(SQLSetConnectAttr(
                dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0))) {
            fault("cannot switch to manual commit");
        }
    }

    ~Library() {
        // Discards whatever the last input left uncommitted before disconnecting.
        SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_ROLLBACK);
        SQLDisconnect(dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, env);
    }

    void exec(const char* sql) {
        SQLHSTMT st = SQL_NULL_HSTMT;
        SQLAllocHandle(SQL_HANDLE_STMT, dbc, &st);
        // A failed set-up statement traps, so the handle is freed only after success.
        if (!SQL_SUCCEEDED(
                SQLExecDirect(st, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql)), SQL_NTS))) {
            fault("a set-up statement failed");
        }
        SQLFreeHandle(SQL_HANDLE_STMT, st);
    }

    SQLLEN count() const { return count_phrases(dbc); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Constructed on the first input and kept for the life of the process; its destructor runs at
    // exit.
    static Library library;
    FuzzedDataProvider in(data, size);
    // One to six actions, fewer if the input runs out first.
    const int statements = in.ConsumeIntegralInRange(1, 6);
    for (int i = 0; i < statements && in.remaining_bytes() > 0; ++i) {
        // Weights out of ten: round_trip 2, other_entry_points 1, access_statement 3,
        // run_statement 4.
        switch (in.ConsumeIntegralInRange(0, 9)) {
        case 0:
        case 1:
            round_trip(in, library.dbc);
            break;
        case 2:
            other_entry_points(in, library.dbc);
            break;
        case 3:
        case 4:
        case 5:
            access_statement(in, library.dbc);
            break;
        default:
            run_statement(in, library.dbc);
            break;
        }
    }
    // Every input ends in a rollback, so the next one starts from the seeded rows.
    if (!SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, library.dbc, SQL_ROLLBACK))) {
        fault("the rollback failed");
    }
    // Only the phrase count is compared here; kinds is not checked after the rollback.
    if (library.count() != library.rows) {
        fault("the rollback did not restore the phrases");
    }
    return 0;
}
