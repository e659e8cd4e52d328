// Statement entry points: prepare/execute, result description, fetching, catalogs.
#include "api_support.hpp"
#include "catalog.hpp"
#include "connection_string.hpp"
#include "convert.hpp"
#include "execute.hpp"

using namespace brevicor::engine;

namespace {

// Running a statement again while its rows are still open would silently drop them.
constexpr const char* kCursorStillOpen =
    "Invalid cursor state: the statement's result set is still open; close it with "
    "SQLCloseCursor or SQLFreeStmt(SQL_CLOSE) first.";

// Columns of the open cursor, or of the prepared statement before it runs.
const std::vector<ColumnInfo>* columns_of(Statement& st, SQLRETURN& rc) {
    // Starts at success so that the two non-failing paths below return a usable pointer without
    // touching rc; only a failed description changes it.
    rc = SQL_SUCCESS;
    // An open cursor takes precedence over the prepared text, so after execution the columns come
    // from the actual result rather than from a fresh description.
    if (st.has_cursor) {
        return &st.result.columns;
    }
    if (st.prepared) {
        // Compiling the prepared text here is what lets SQLNumResultCols and SQLDescribeCol answer
        // before SQLExecute; on failure rc holds the engine's error and the caller gets nullptr.
        rc = describe_prepared(st);
        return rc == SQL_SUCCESS ? &st.described : nullptr;
    }
    // With neither a cursor nor prepared text, the answer is zero columns rather than an error;
    // the static vector outlives the call, so the returned pointer stays valid.
    static const std::vector<ColumnInfo> none;
    return &none;
}

// Columns count from 1, so number 0 and anything past the end fail with 07009. Example: with 3
// columns, number 3 maps to index 2 and number 4 is rejected.
const ColumnInfo* column_at(Statement& st, SQLUSMALLINT number, SQLRETURN& rc) {
    // A nullptr here means the description itself failed, and rc already carries that error for
    // the caller to return.
    const auto* cols = columns_of(st, rc);
    if (cols == nullptr) {
        return nullptr;
    }
    if (number < 1 || number > cols->size()) {
        rc = st.diag.error("07009", "Invalid descriptor index " + std::to_string(number) + ".");
        return nullptr;
    }
    return &(*cols)[number - 1U];
}

// A null pointer yields nullopt, which keeps "no pattern given" apart from an empty pattern; only
// a non-null text goes through the length handling of text_argument.
std::optional<std::string> pattern_argument(SQLCHAR* text, SQLSMALLINT length) {
    if (text == nullptr) {
        return std::nullopt;
    }
    return text_argument(text, length);
}

// Fetches one row into the bound columns. `fetched` and `status` are where the row count and
// row status go: the statement attributes for SQLFetch and SQLFetchScroll, the arguments for
// SQLExtendedFetch.
SQLRETURN fetch_next(Statement& st, SQLULEN* fetched, SQLUSMALLINT* status) {
    // Only the first row status is written because each call moves exactly one row.
    if (!st.has_cursor) {
        return st.diag.error("24000", "Invalid cursor state: no result set is open.");
    }
    // At the end the cursor stays open but no row is current, so SQLGetData fails with 24000 until
    // the cursor is closed.
    if (st.next_row >= st.result.rows.size()) {
        st.on_row = false;
        if (fetched != nullptr) {
            *fetched = 0;
        }
        return SQL_NO_DATA;
    }
    // next_row is post-incremented, so after this it is one past the current row; SQLGetData and
    // SQL_ATTR_ROW_NUMBER both rely on that.
    const Row& row = st.result.rows[st.next_row++];
    st.on_row = true;
    // Each column's piecewise SQLGetData progress restarts for every new row.
    st.getdata.assign(row.size(), GetDataProgress{});
    // The row-bind offset is added in bytes to every bound buffer and indicator. Example: an
    // offset of 40 moves a target bound at buffer+0 to buffer+40 for this fetch.
    const auto* offset_ptr =
        reinterpret_cast<const SQLLEN*>(st.attrs[SQL_ATTR_ROW_BIND_OFFSET_PTR]);
    const SQLLEN offset = offset_ptr != nullptr ? *offset_ptr : 0;
    SQLRETURN rc = SQL_SUCCESS;
    for (const auto& [number, binding] : st.bindings) {
        // Bindings for columns this result does not have are skipped silently instead of failing
        // the fetch.
        if (number < 1 || number > row.size()) {
            continue;
        }
        // A null target or indicator stays null after the offset, so deliver_value can tell an
        // indicator-only or target-only binding apart.
        char* target =
            binding.target != nullptr ? static_cast<char*>(binding.target) + offset : nullptr;
        SQLLEN* indicator =
            binding.indicator != nullptr
                ? reinterpret_cast<SQLLEN*>(reinterpret_cast<char*>(binding.indicator) + offset)
                : nullptr;
        const SQLRETURN one =
            deliver_value(row[number - 1U], st.result.columns[number - 1U], binding.c_type, target,
                          binding.buffer_length, indicator, nullptr, st.diag);
        // The results of the columns are merged: any error makes the whole fetch SQL_ERROR, and
        // info only upgrades a plain success, so an error is never downgraded back to info.
        if (one == SQL_ERROR) {
            rc = SQL_ERROR;
        } else if (one == SQL_SUCCESS_WITH_INFO && rc == SQL_SUCCESS) {
            rc = SQL_SUCCESS_WITH_INFO;
        }
    }
    // The row still counts as fetched even when a column failed; its failure shows only in rc and
    // the row status.
    if (fetched != nullptr) {
        *fetched = 1;
    }
    if (status != nullptr) {
        status[0] = rc == SQL_SUCCESS             ? SQL_ROW_SUCCESS
                    : rc == SQL_SUCCESS_WITH_INFO ? SQL_ROW_SUCCESS_WITH_INFO
                                                  : SQL_ROW_ERROR;
    }
    return rc;
}

// The attrs map doubles as the list of known attributes: only keys already present in it can be
// set, and anything else is rejected with HY092.
SQLRETURN set_statement_attribute(Statement& st, SQLINTEGER attribute, SQLULEN value) {
    const auto it = st.attrs.find(attribute);
    if (it == st.attrs.end()) {
        return st.diag.error("HY092", "Invalid attribute/option identifier.");
    }
    // Values the driver cannot honour are replaced by the nearest it can (01S02).
    SQLULEN accepted = value;
    switch (attribute) {
    // Whatever size is requested is stored as 1. Example: asking for 10 rows stores 1 and returns
    // SQL_SUCCESS_WITH_INFO with 01S02, while asking for 1 returns plain success.
    case SQL_ATTR_ROW_ARRAY_SIZE:
    case SQL_ROWSET_SIZE: // one row per fetch
        accepted = 1;
        break;
    case SQL_ATTR_PARAMSET_SIZE:
        // Zero is refused outright rather than adjusted, and the stored value is left unchanged.
        if (value == 0) {
            return st.diag.error("HY024", "Invalid attribute value: at least one set of "
                                          "parameter values is needed.");
        }
        break;
    // Cursor type, concurrency and scrollability are forced to forward-only, read-only and
    // non-scrollable, which matches the fetch functions only accepting SQL_FETCH_NEXT.
    case SQL_ATTR_CURSOR_TYPE:
        accepted = SQL_CURSOR_FORWARD_ONLY;
        break;
    case SQL_ATTR_CONCURRENCY:
        accepted = SQL_CONCUR_READ_ONLY;
        break;
    case SQL_ATTR_CURSOR_SCROLLABLE:
        accepted = SQL_NONSCROLLABLE;
        break;
    case SQL_ATTR_ASYNC_ENABLE:
    case SQL_ATTR_USE_BOOKMARKS:
        // Any nonzero request fails with HYC00 and keeps the stored value; zero is stored as
        // given.
        if (value != 0) {
            return st.diag.error("HYC00", "Optional feature not implemented.");
        }
        break;
    default:
        break;
    }
    // The adjusted value is stored even when it differs, so SQLGetStmtAttr afterwards reports what
    // the driver actually uses.
    it->second = accepted;
    if (accepted != value) {
        st.diag.add("01S02", "Option value changed.");
        return SQL_SUCCESS_WITH_INFO;
    }
    return SQL_SUCCESS;
}

} // namespace

// Exported entry points; everything else in the driver is hidden.
#pragma GCC visibility push(default)
extern "C" {

SQLRETURN SQL_API SQLFreeStmt(SQLHSTMT stmt, SQLUSMALLINT option) {
    // SQL_DROP goes to SQLFreeHandle before enter runs, so the handle is freed through the handle
    // path and not from inside the lambda.
    if (option == SQL_DROP) {
        return SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    }
    return enter<Statement>(stmt, [&](Statement& st) -> SQLRETURN {
        switch (option) {
        case SQL_CLOSE:
            // Unlike SQLCloseCursor, SQL_CLOSE succeeds even when no cursor is open.
            close_cursor(st);
            return SQL_SUCCESS;
        case SQL_UNBIND:
            st.bindings.clear();
            return SQL_SUCCESS;
        case SQL_RESET_PARAMS:
            // Clears the bindings that SQLBindParameter stores in st.parameters.
            st.parameters.clear();
            return SQL_SUCCESS;
        default:
            return st.diag.error("HY092", "Invalid attribute/option identifier.");
        }
    });
}

SQLRETURN SQL_API SQLCloseCursor(SQLHSTMT stmt) {
    return enter<Statement>(stmt, [](Statement& st) -> SQLRETURN {
        if (!st.has_cursor) {
            return st.diag.error("24000", "Invalid cursor state: no result set is open.");
        }
        close_cursor(st);
        return SQL_SUCCESS;
    });
}

// Any non-null handle gets SQL_SUCCESS; the only effect is a flag for the running call or for the
// next one to act on.
SQLRETURN SQL_API SQLCancel(SQLHSTMT stmt) {
    // Called from another thread while the statement runs: no lock (the running call holds
    // it) and no diagnostics (they belong to the running call). With nothing running, the
    // driver manager takes the cursor for closed, and so does the driver.
    if (stmt == nullptr) {
        return SQL_INVALID_HANDLE;
    }
    auto* st = static_cast<Statement*>(stmt);
    if (st->running) {
        st->cancel = true;
    } else {
        st->close_requested = true;
    }
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLPrepare(SQLHSTMT stmt, SQLCHAR* text, SQLINTEGER length) {
    // Only stored here: SQLExecute reports what the engine thinks of the text.
    return enter<Statement>(stmt, [&](Statement& st) -> SQLRETURN {
        if (text == nullptr) {
            return st.diag.error("HY009", "Invalid use of null pointer.");
        }
        // Preparing new text closes any open result set instead of refusing, unlike SQLExecute and
        // SQLExecDirect.
        close_cursor(st);
        // The true flag marks the text as prepared, which SQLExecute, SQLNumParams and the column
        // description functions all require.
        set_statement_text(st, text_argument(text, length), true);
        return SQL_SUCCESS;
    });
}

SQLRETURN SQL_API SQLExecute(SQLHSTMT stmt) {
    return enter<Statement>(stmt, [](Statement& st) -> SQLRETURN {
        if (!st.prepared) {
            return st.diag.error("HY010", "Function sequence error: no prepared statement.");
        }
        // A second execution is refused while rows are open rather than discarding them; the
        // application must close the cursor first.
        if (st.has_cursor) {
            return st.diag.error("24000", kCursorStillOpen);
        }
        return execute_statement(st);
    });
}

SQLRETURN SQL_API SQLExecDirect(SQLHSTMT stmt, SQLCHAR* text, SQLINTEGER length) {
    return enter<Statement>(stmt, [&](Statement& st) -> SQLRETURN {
        if (text == nullptr) {
            return st.diag.error("HY009", "Invalid use of null pointer.");
        }
        if (st.has_cursor) {
            return st.diag.error("24000", kCursorStillOpen);
        }
        // The false flag stores the text without marking it prepared, so a later SQLExecute fails
        // with HY010 unless SQLPrepare is called again.
        set_statement_text(st, text_argument(text, length), false);
        return execute_statement(st);
    });
}

SQLRETURN SQL_API SQLNativeSql(SQLHDBC dbc, SQLCHAR* in, SQLINTEGER in_length, SQLCHAR* out,
                               SQLINTEGER out_max, SQLINTEGER* out_length) {
    return enter<Connection>(dbc, [&](Connection& c) -> SQLRETURN {
        // The input is handed back unchanged: no native translation is done, and write_text
        // handles truncation and the length output.
        return write_text(text_argument(in, in_length), out, out_max, out_length, c.diag);
    });
}

SQLRETURN SQL_API SQLNumResultCols(SQLHSTMT stmt, SQLSMALLINT* count) {
    return enter<Statement>(stmt, [&](Statement& st) -> SQLRETURN {
        SQLRETURN rc = SQL_SUCCESS;
        const auto* cols = columns_of(st, rc);
        if (cols != nullptr && count != nullptr) {
            *count = static_cast<SQLSMALLINT>(cols->size());
        }
        return rc;
    });
}

SQLRETURN SQL_API SQLDescribeCol(SQLHSTMT stmt, SQLUSMALLINT number, SQLCHAR* name,
                                 SQLSMALLINT name_max, SQLSMALLINT* name_length,
                                 SQLSMALLINT* data_type, SQLULEN* size, SQLSMALLINT* digits,
                                 SQLSMALLINT* nullable) {
    return enter<Statement>(stmt, [&](Statement& st) -> SQLRETURN {
        SQLRETURN rc = SQL_SUCCESS;
        const ColumnInfo* col = column_at(st, number, rc);
        if (col == nullptr) {
            return rc;
        }
        // The numeric outputs are written before the name, so they are set whatever write_text
        // reports about the name buffer.
        if (data_type != nullptr) {
            *data_type = col->sql_type;
        }
        if (size != nullptr) {
            *size = col->size;
        }
        if (digits != nullptr) {
            *digits = col->digits;
        }
        if (nullable != nullptr) {
            *nullable = col->nullable;
        }
        return write_text(col->name, name, name_max, name_length, st.diag);
    });
}

SQLRETURN SQL_API SQLColAttribute(SQLHSTMT stmt, SQLUSMALLINT number, SQLUSMALLINT field,
                                  SQLPOINTER text, SQLSMALLINT text_max, SQLSMALLINT* text_length,
                                  SQLLEN* numeric) {
    return enter<Statement>(stmt, [&](Statement& st) -> SQLRETURN {
        SQLRETURN rc = SQL_SUCCESS;
        // The count fields are answered before column_at runs, so number is ignored for them and 0
        // is accepted.
        if (field == SQL_DESC_COUNT || field == SQL_COLUMN_COUNT) {
            const auto* cols = columns_of(st, rc);
            if (cols != nullptr && numeric != nullptr) {
                *numeric = static_cast<SQLLEN>(cols->size());
            }
            return rc;
        }
        const ColumnInfo* col = column_at(st, number, rc);
        if (col == nullptr) {
            return rc;
        }
        auto number_answer = [&](SQLLEN v) -> SQLRETURN {
            if (numeric != nullptr) {
                *numeric = v;
            }
            return SQL_SUCCESS;
        };
        // These flags classify sql_type once for the literal, signedness, searchable and radix
        // answers below.
        const bool is_text = col->sql_type == SQL_VARCHAR || col->sql_type == SQL_LONGVARCHAR ||
                             col->sql_type == SQL_CHAR;
        const bool is_date = col->sql_type == SQL_TYPE_TIMESTAMP;
        const bool is_binary = col->sql_type == SQL_BINARY || col->sql_type == SQL_VARBINARY ||
                               col->sql_type == SQL_LONGVARBINARY;
        const bool is_exact = col->sql_type == SQL_NUMERIC || col->sql_type == SQL_DECIMAL;
        const bool is_number = is_exact || col->sql_type == SQL_INTEGER ||
                               col->sql_type == SQL_SMALLINT || col->sql_type == SQL_TINYINT ||
                               col->sql_type == SQL_BIGINT || col->sql_type == SQL_REAL ||
                               col->sql_type == SQL_DOUBLE || col->sql_type == SQL_BIT;
        // TINYINT and BIT count as unsigned, and non-numeric types also answer SQL_TRUE to
        // SQL_DESC_UNSIGNED because is_signed is false for them.
        const bool is_signed =
            is_number && col->sql_type != SQL_TINYINT && col->sql_type != SQL_BIT;
        switch (field) {
        case SQL_DESC_NAME:
        case SQL_COLUMN_NAME:
        case SQL_DESC_LABEL:
            return write_text(col->name, text, text_max, text_length, st.diag);
        case SQL_DESC_BASE_COLUMN_NAME:
            return write_text(col->base_column, text, text_max, text_length, st.diag);
        case SQL_DESC_TABLE_NAME:
        case SQL_DESC_BASE_TABLE_NAME:
            return write_text(col->table, text, text_max, text_length, st.diag);
        case SQL_DESC_TYPE_NAME:
        case SQL_DESC_LOCAL_TYPE_NAME:
            return write_text(col->type_name, text, text_max, text_length, st.diag);
        case SQL_DESC_SCHEMA_NAME:
        case SQL_DESC_CATALOG_NAME:
            // The driver has no catalogs or schemas, so both names are always empty strings.
            return write_text("", text, text_max, text_length, st.diag);
        case SQL_DESC_LITERAL_PREFIX:
            // Text and GUID literals are quoted, timestamps are wrapped in '#', and binary gets a
            // 0x prefix with no suffix; other types have neither.
            return write_text(is_text || col->sql_type == SQL_GUID ? "'"
                              : is_date                            ? "#"
                              : is_binary                          ? "0x"
                                                                   : "",
                              text, text_max, text_length, st.diag);
        case SQL_DESC_LITERAL_SUFFIX:
            return write_text(is_text || col->sql_type == SQL_GUID ? "'"
                              : is_date                            ? "#"
                                                                   : "",
                              text, text_max, text_length, st.diag);
        case SQL_DESC_TYPE:
            // A timestamp reports the verbose SQL_DATETIME type here and the concise type
            // separately, with SQL_CODE_TIMESTAMP as its interval code.
            return number_answer(is_date ? SQL_DATETIME : col->sql_type);
        case SQL_DESC_CONCISE_TYPE:
            return number_answer(col->sql_type);
        case SQL_DESC_DATETIME_INTERVAL_CODE:
            return number_answer(is_date ? SQL_CODE_TIMESTAMP : 0);
        case SQL_DESC_OCTET_LENGTH:
        case SQL_COLUMN_LENGTH:
            return number_answer(octet_length(*col));
        case SQL_DESC_LENGTH:
        case SQL_COLUMN_PRECISION:
            return number_answer(static_cast<SQLLEN>(col->size));
        case SQL_DESC_PRECISION:
            // Digits for numbers; for a timestamp, the digits of its fraction of a second.
            return number_answer(is_date ? 0 : static_cast<SQLLEN>(col->size));
        case SQL_DESC_SCALE:
        case SQL_COLUMN_SCALE:
            return number_answer(col->digits);
        case SQL_DESC_DISPLAY_SIZE:
            return number_answer(display_size(*col));
        case SQL_DESC_NULLABLE:
        case SQL_COLUMN_NULLABLE:
            return number_answer(col->nullable);
        case SQL_DESC_UNSIGNED:
            return number_answer(is_signed ? SQL_FALSE : SQL_TRUE);
        case SQL_DESC_AUTO_UNIQUE_VALUE:
            return number_answer(col->auto_unique ? SQL_TRUE : SQL_FALSE);
        case SQL_DESC_CASE_SENSITIVE:
            return number_answer(SQL_FALSE);
        case SQL_DESC_FIXED_PREC_SCALE: // CURRENCY: always four decimals
            return number_answer(col->type_name == "CURRENCY" ? SQL_TRUE : SQL_FALSE);
        case SQL_DESC_SEARCHABLE:
            // Only text columns report full searchability; every other type is limited to the
            // basic comparison predicates.
            return number_answer(is_text ? SQL_PRED_SEARCHABLE : SQL_PRED_BASIC);
        case SQL_DESC_UPDATABLE:
            // A column with no source table, such as a computed expression, is reported read-only;
            // otherwise updatability is unknown.
            return number_answer(col->table.empty() ? SQL_ATTR_READONLY
                                                    : SQL_ATTR_READWRITE_UNKNOWN);
        case SQL_DESC_UNNAMED:
            return number_answer(col->name.empty() ? SQL_UNNAMED : SQL_NAMED);
        case SQL_DESC_NUM_PREC_RADIX:
            return number_answer(is_number ? 10 : 0);
        default:
            return st.diag.error("HY091", "Invalid descriptor field identifier.");
        }
    });
}

// Bookmark column 0 is refused, and a negative buffer length fails with HY090; c_type is not
// validated here but later, when deliver_value converts each row.
SQLRETURN SQL_API SQLBindCol(SQLHSTMT stmt, SQLUSMALLINT number, SQLSMALLINT c_type,
                             SQLPOINTER target, SQLLEN buffer_length, SQLLEN* indicator) {
    return enter<Statement>(stmt, [&](Statement& st) -> SQLRETURN {
        if (number == 0) {
            return st.diag.error("07009", "Bookmark columns are not supported.");
        }
        if (buffer_length < 0) {
            return st.diag.error("HY090", "Invalid string or buffer length.");
        }
        // Passing both pointers null unbinds the column; binding the same number again replaces
        // the earlier binding.
        if (target == nullptr && indicator == nullptr) {
            st.bindings.erase(number);
            return SQL_SUCCESS;
        }
        st.bindings[number] = ColumnBinding{c_type, target, buffer_length, indicator};
        return SQL_SUCCESS;
    });
}

SQLRETURN SQL_API SQLFetch(SQLHSTMT stmt) {
    return enter<Statement>(stmt, [](Statement& st) -> SQLRETURN {
        // The row count and row status pointers are stored in attrs as integers and cast back
        // here; a null pointer means that output is skipped.
        return fetch_next(st, reinterpret_cast<SQLULEN*>(st.attrs[SQL_ATTR_ROWS_FETCHED_PTR]),
                          reinterpret_cast<SQLUSMALLINT*>(st.attrs[SQL_ATTR_ROW_STATUS_PTR]));
    });
}

SQLRETURN SQL_API SQLFetchScroll(SQLHSTMT stmt, SQLSMALLINT orientation, SQLLEN) {
    return enter<Statement>(stmt, [&](Statement& st) -> SQLRETURN {
        // Only SQL_FETCH_NEXT is accepted and the offset argument is ignored, since the cursor is
        // forward-only.
        if (orientation != SQL_FETCH_NEXT) {
            return st.diag.error("HY106", "Fetch type out of range: the cursor is forward-only.");
        }
        return fetch_next(st, reinterpret_cast<SQLULEN*>(st.attrs[SQL_ATTR_ROWS_FETCHED_PTR]),
                          reinterpret_cast<SQLUSMALLINT*>(st.attrs[SQL_ATTR_ROW_STATUS_PTR]));
    });
}

// The ODBC 2 fetch: a rowset of SQL_ROWSET_SIZE rows (always one here), its count and status
// in the arguments.
SQLRETURN SQL_API SQLExtendedFetch(SQLHSTMT stmt, SQLUSMALLINT orientation, SQLLEN,
                                   SQLULEN* row_count, SQLUSMALLINT* row_status) {
    return enter<Statement>(stmt, [&](Statement& st) -> SQLRETURN {
        if (orientation != SQL_FETCH_NEXT) {
            return st.diag.error("HY106", "Fetch type out of range: the cursor is forward-only.");
        }
        // The count and status go to the caller's own arguments here rather than to the statement
        // attributes.
        const SQLRETURN rc = fetch_next(st, row_count, row_status);
        if (rc == SQL_NO_DATA && row_count != nullptr) {
            *row_count = 0;
        }
        return rc;
    });
}

SQLRETURN SQL_API SQLGetData(SQLHSTMT stmt, SQLUSMALLINT number, SQLSMALLINT c_type,
                             SQLPOINTER target, SQLLEN buffer_length, SQLLEN* indicator) {
    return enter<Statement>(stmt, [&](Statement& st) -> SQLRETURN {
        // on_row is false before the first fetch and after SQL_NO_DATA, so both cases fail with
        // 24000.
        if (!st.has_cursor || !st.on_row) {
            return st.diag.error("24000", "Invalid cursor state: no current row.");
        }
        // The range check uses the result's columns, not the bindings, so unbound columns can be
        // read as well.
        if (number < 1 || number > st.result.columns.size()) {
            return st.diag.error("07009",
                                 "Invalid descriptor index " + std::to_string(number) + ".");
        }
        const std::size_t i = number - 1U;
        // next_row - 1 is the current row because fetch_next post-increments; getdata[i] lets
        // repeated calls on a long value continue where the last one stopped.
        return deliver_value(st.result.rows[st.next_row - 1][i], st.result.columns[i], c_type,
                             target, buffer_length, indicator, &st.getdata[i], st.diag);
    });
}

SQLRETURN SQL_API SQLRowCount(SQLHSTMT stmt, SQLLEN* count) {
    return enter<Statement>(stmt, [&](Statement& st) -> SQLRETURN {
        // Whatever the last execution left in row_count is returned without checking whether a
        // statement has run.
        if (count != nullptr) {
            *count = st.row_count;
        }
        return SQL_SUCCESS;
    });
}

SQLRETURN SQL_API SQLMoreResults(SQLHSTMT stmt) {
    // One statement gives at most one result set.
    return enter<Statement>(stmt, [](Statement& st) -> SQLRETURN {
        // Any open cursor is closed and SQL_NO_DATA returned, since there is never a second result
        // to move to.
        close_cursor(st);
        return SQL_NO_DATA;
    });
}

SQLRETURN SQL_API SQLSetStmtAttr(SQLHSTMT stmt, SQLINTEGER attribute, SQLPOINTER value,
                                 SQLINTEGER) {
    return enter<Statement>(stmt, [&](Statement& st) -> SQLRETURN {
        // The pointer argument carries integer attributes by value, so it is reinterpreted as
        // SQLULEN; the length argument is not used.
        return set_statement_attribute(st, attribute, reinterpret_cast<SQLULEN>(value));
    });
}

SQLRETURN SQL_API SQLGetStmtAttr(SQLHSTMT stmt, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER,
                                 SQLINTEGER* length) {
    return enter<Statement>(stmt, [&](Statement& st) -> SQLRETURN {
        SQLULEN answer = 0;
        if (attribute == SQL_ATTR_ROW_NUMBER) {
            // Because next_row is one past the current row, it is already the 1-based row number.
            // Example: after the first successful fetch next_row is 1, so the answer is 1; with no
            // current row the answer is 0.
            answer = st.on_row ? st.next_row : 0;
        } else {
            const auto it = st.attrs.find(attribute);
            if (it == st.attrs.end()) {
                // Includes the descriptor handles: the driver keeps none of its own.
                return st.diag.error("HY092", "Invalid attribute/option identifier.");
            }
            answer = it->second;
        }
        if (value != nullptr) {
            // Every attribute is answered as a full SQLULEN, and length always reports that size.
            std::memcpy(value, &answer, sizeof answer);
        }
        if (length != nullptr) {
            *length = sizeof answer;
        }
        return SQL_SUCCESS;
    });
}

SQLRETURN SQL_API SQLTables(SQLHSTMT stmt, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT,
                            SQLCHAR* table, SQLSMALLINT table_length, SQLCHAR* types,
                            SQLSMALLINT types_length) {
    return enter<Statement>(stmt, [&](Statement& st) -> SQLRETURN {
        // The empty, unprepared text clears any previous statement before the catalog result
        // replaces it, so a later SQLExecute fails with HY010; the catalog and schema arguments
        // are ignored.
        set_statement_text(st, {}, false);
        return list_tables(st, pattern_argument(table, table_length),
                           pattern_argument(types, types_length));
    });
}

SQLRETURN SQL_API SQLColumns(SQLHSTMT stmt, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT,
                             SQLCHAR* table, SQLSMALLINT table_length, SQLCHAR* column,
                             SQLSMALLINT column_length) {
    return enter<Statement>(stmt, [&](Statement& st) -> SQLRETURN {
        set_statement_text(st, {}, false);
        // A null table or column argument reaches list_columns as nullopt, kept apart from an
        // empty pattern.
        return list_columns(st, pattern_argument(table, table_length),
                            pattern_argument(column, column_length));
    });
}

SQLRETURN SQL_API SQLGetTypeInfo(SQLHSTMT stmt, SQLSMALLINT data_type) {
    return enter<Statement>(stmt, [&](Statement& st) -> SQLRETURN {
        set_statement_text(st, {}, false);
        // data_type is passed through unchecked; list_types decides what it matches.
        return list_types(st, data_type);
    });
}

} // extern "C"
#pragma GCC visibility pop
