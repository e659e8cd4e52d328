// The wide (W) entry points, for Unicode clients such as pyodbc. The driver manager calls
// them only on connections opened with SQLConnectW or SQLDriverConnectW; the program's ANSI
// connections never reach them, so its bytes pass through unchanged.
//
// SQL text and names arrive as UTF-16 and are turned into the library's Windows-1252 bytes;
// a character Windows-1252 cannot hold is refused with 22018, never replaced. Connection
// strings and data source names are file system text instead, so they become UTF-8. Text
// columns are described to these clients as wide types (SQL_WVARCHAR, SQL_WLONGVARCHAR), so
// they fetch text as UTF-16 and read accented letters correctly.
#include "api_support.hpp"
#include "convert.hpp"

#include "store/text/utf8.h"
#include "store/text/windows_1252.h"

#include <sqlucode.h>

#include <vector>

using namespace brevicor::engine;
namespace text = brevicor::text;

namespace {

// Counts characters up to `length` or the first NUL, whichever comes first; SQL_NTS or any
// negative length means the text is NUL-terminated. A null pointer gives an empty string. For
// example, a length of 5 on a buffer holding a, b, NUL, c, d yields the two characters before the
// NUL. Each SQLWCHAR unit is then copied to a char16_t unchanged.
std::u16string wide_argument(const SQLWCHAR* text, SQLINTEGER length) {
    if (text == nullptr) {
        return {};
    }
    std::size_t n = 0;
    if (length == SQL_NTS || length < 0) {
        while (text[n] != 0) {
            ++n;
        }
    } else {
        while (n < static_cast<std::size_t>(length) && text[n] != 0) {
            ++n;
        }
    }
    std::u16string out(n, u'\0');
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = static_cast<char16_t>(text[i]);
    }
    return out;
}

// UTF-8 to UTF-16; bytes that are not UTF-8 are taken as Windows-1252 (the driver's own
// messages mix library text and file names).
std::u16string from_utf8_or_1252(std::string_view text) {
    std::u16string out;
    std::size_t at = 0;
    // A failed decode consumes only one byte, widened through Windows-1252, so decoding as UTF-8
    // resumes at the very next byte.
    while (at < text.size()) {
        const auto c = text::DecodeUtf8(text, at);
        if (c) {
            text::AppendUtf16(out, *c);
        } else {
            text::AppendUtf16(out,
                              text::Windows1252ToUnicode(static_cast<unsigned char>(text[at])));
            ++at;
        }
    }
    return out;
}

// Copies UTF-16 text into an application buffer, NUL-terminated. `capacity` and `*length`
// count bytes when `in_bytes`, characters otherwise. Truncation is recorded as 01004 in
// `diag` when one is given.
template <typename Length>
SQLRETURN write_wide(std::u16string_view text, SQLPOINTER buffer, SQLLEN capacity, Length* length,
                     bool in_bytes, Diagnostics* diag) {
    // In byte mode each character costs sizeof(SQLWCHAR) bytes. The length written below is always
    // the full text, even when the buffer turns out to be too small.
    const std::size_t unit = in_bytes ? sizeof(SQLWCHAR) : 1;
    if (length != nullptr) {
        *length = static_cast<Length>(text.size() * unit);
    }
    // Integer division drops a trailing odd byte. For example, 9 bytes with a 2-byte SQLWCHAR give
    // room for 4 characters: 3 of text plus the NUL. A capacity of zero or less means only the
    // length was asked for.
    const std::size_t room = capacity > 0 ? static_cast<std::size_t>(capacity) / unit : 0;
    // `room` counts characters from here on.
    if (buffer == nullptr || room == 0) {
        return SQL_SUCCESS;
    }
    // One character of `room` is reserved for the terminating NUL.
    const std::size_t n = std::min(text.size(), room - 1);
    auto* out = static_cast<SQLWCHAR*>(buffer);
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = static_cast<SQLWCHAR>(text[i]);
    }
    out[n] = 0;
    if (n < text.size()) {
        if (diag != nullptr) {
            diag->add("01004", "String data, right truncated.");
        }
        return SQL_SUCCESS_WITH_INFO;
    }
    return SQL_SUCCESS;
}

// Calls an ANSI entry point that writes text, with a buffer large enough for all of it.
template <typename Length, typename Fn> SQLRETURN whole_text(std::string& out, Fn&& call) {
    // Makes a first attempt with 1024 bytes. If the ANSI call reports a length at least as large
    // as the buffer, its copy was cut. The call is then repeated with exactly length + 1 bytes, so
    // a reported 1500 gives a buffer of 1501. The ANSI entry point therefore runs twice for long
    // text.
    std::vector<char> buffer(1024);
    Length length = 0;
    SQLRETURN rc = call(buffer.data(), static_cast<Length>(buffer.size()), &length);
    if (SQL_SUCCEEDED(rc) && length >= 0 && static_cast<std::size_t>(length) >= buffer.size()) {
        buffer.assign(static_cast<std::size_t>(length) + 1, '\0');
        rc = call(buffer.data(), static_cast<Length>(buffer.size()), &length);
    }
    out.clear();
    // The min keeps the copy inside the buffer even if the second call still reports more than
    // fits. A failed call or a zero length leaves `out` empty.
    if (SQL_SUCCEEDED(rc) && length > 0) {
        out.assign(buffer.data(), std::min(static_cast<std::size_t>(length), buffer.size() - 1));
    }
    return rc;
}

// The return code of a call whose text was copied afterwards: a truncation downgrades success.
SQLRETURN combine(SQLRETURN call, SQLRETURN copy) {
    // Only a truncation in the copy can change the result, and only from SQL_SUCCESS to
    // SQL_SUCCESS_WITH_INFO. The call's own SQL_SUCCESS_WITH_INFO or an error is kept as it is.
    if (call == SQL_SUCCESS && copy == SQL_SUCCESS_WITH_INFO) {
        return SQL_SUCCESS_WITH_INFO;
    }
    return call;
}

// Has no null check; each caller tests the handle for null before using it.
template <typename Handle> Diagnostics& diag_of(SQLHANDLE handle) {
    return static_cast<Handle*>(handle)->diag;
}

// Text meant for the library (SQL, patterns) in Windows-1252, or 22018 on the handle.
template <typename Handle>
bool library_text(SQLHANDLE handle, const SQLWCHAR* text, SQLINTEGER length, std::string& out,
                  SQLRETURN& rc) {
    // A refusal is recorded through `enter`, so the handle's earlier records are cleared and the
    // 22018 becomes its SQL_DIAG_RETURNCODE. On a null handle `rc` becomes SQL_INVALID_HANDLE. On
    // success `rc` is left untouched and the caller goes on to the ANSI entry point.
    char32_t refused = 0;
    const auto narrow = narrow_1252(wide_argument(text, length), refused);
    if (narrow) {
        out = *narrow;
        return true;
    }
    rc = enter<Handle>(handle, [&](Handle& h) -> SQLRETURN {
        return h.diag.error("22018", "Invalid character value: the "
                                     "statement holds the character " +
                                         code_point_name(refused) +
                                         ", which Windows-1252 library text cannot hold.");
    });
    return false;
}

// Points into the string's own NUL-terminated storage, which is why callers can pass SQL_NTS. It
// stays valid only while `s` is alive and unchanged.
SQLCHAR* bytes(std::string& s) {
    return reinterpret_cast<SQLCHAR*>(s.data());
}

// Maps the three narrow character types to their wide counterparts and returns every other type
// unchanged. Text columns are therefore described as wide to W clients.
SQLSMALLINT wide_type(SQLSMALLINT type) {
    switch (type) {
    case SQL_CHAR:
        return SQL_WCHAR;
    case SQL_VARCHAR:
        return SQL_WVARCHAR;
    case SQL_LONGVARCHAR:
        return SQL_WLONGVARCHAR;
    default:
        return type;
    }
}

// These are the SQLColAttribute fields that return strings; only they take the wide text path in
// SQLColAttributeW.
bool text_field(SQLUSMALLINT field) {
    switch (field) {
    case SQL_DESC_NAME:
    case SQL_COLUMN_NAME:
    case SQL_DESC_LABEL:
    case SQL_DESC_BASE_COLUMN_NAME:
    case SQL_DESC_TABLE_NAME:
    case SQL_DESC_BASE_TABLE_NAME:
    case SQL_DESC_TYPE_NAME:
    case SQL_DESC_LOCAL_TYPE_NAME:
    case SQL_DESC_SCHEMA_NAME:
    case SQL_DESC_CATALOG_NAME:
    case SQL_DESC_LITERAL_PREFIX:
    case SQL_DESC_LITERAL_SUFFIX:
        return true;
    default:
        return false;
    }
}

// These are the diagnostic fields that return strings; any other field is passed straight to
// SQLGetDiagField.
bool diag_text_field(SQLSMALLINT field) {
    switch (field) {
    case SQL_DIAG_SQLSTATE:
    case SQL_DIAG_MESSAGE_TEXT:
    case SQL_DIAG_CLASS_ORIGIN:
    case SQL_DIAG_SUBCLASS_ORIGIN:
    case SQL_DIAG_CONNECTION_NAME:
    case SQL_DIAG_SERVER_NAME:
    case SQL_DIAG_DYNAMIC_FUNCTION:
        return true;
    default:
        return false;
    }
}

} // namespace

#pragma GCC visibility push(default)
extern "C" {

// Null arguments become empty strings rather than null pointers. Because each string is converted
// to UTF-8, the ANSI call receives file-system text.
SQLRETURN SQL_API SQLConnectW(SQLHDBC dbc, SQLWCHAR* dsn, SQLSMALLINT dsn_length, SQLWCHAR* user,
                              SQLSMALLINT user_length, SQLWCHAR* password,
                              SQLSMALLINT password_length) {
    std::string name = text::Utf8FromUtf16(wide_argument(dsn, dsn_length));
    std::string who = text::Utf8FromUtf16(wide_argument(user, user_length));
    std::string secret = text::Utf8FromUtf16(wide_argument(password, password_length));
    return SQLConnect(dbc, bytes(name), SQL_NTS, bytes(who), SQL_NTS, bytes(secret), SQL_NTS);
}

SQLRETURN SQL_API SQLDriverConnectW(SQLHDBC dbc, SQLHWND window, SQLWCHAR* in,
                                    SQLSMALLINT in_length, SQLWCHAR* out, SQLSMALLINT out_max,
                                    SQLSMALLINT* out_length, SQLUSMALLINT completion) {
    // The null test comes first because lock_handle takes no lock for a null handle.
    if (dbc == nullptr) {
        return SQL_INVALID_HANDLE;
    }
    // The connection's recursive mutex is held across both ANSI calls and the copy. The ANSI entry
    // point's own `enter` therefore locks it again, and no other thread can touch the diagnostics
    // between the two steps.
    const auto lock = lock_handle(SQL_HANDLE_DBC, dbc);
    std::string text = text::Utf8FromUtf16(wide_argument(in, in_length));
    std::string result;
    const SQLRETURN rc =
        whole_text<SQLSMALLINT>(result, [&](char* b, SQLSMALLINT n, SQLSMALLINT* l) {
            return SQLDriverConnect(dbc, window, bytes(text), SQL_NTS,
                                    reinterpret_cast<SQLCHAR*>(b), n, l, completion);
        });
    if (!SQL_SUCCEEDED(rc)) {
        return rc;
    }
    // `out_max` counts characters here. A truncation adds 01004 after the ANSI call's `enter` has
    // already cleared old records, so the new record survives for the client to read.
    return combine(rc, write_wide(from_utf8_or_1252(result), out, out_max, out_length, false,
                                  &diag_of<Connection>(dbc)));
}

SQLRETURN SQL_API SQLPrepareW(SQLHSTMT stmt, SQLWCHAR* text, SQLINTEGER length) {
    if (text == nullptr) {
        // A null text is passed through so that the ANSI entry point reports its own error for it.
        return SQLPrepare(stmt, nullptr, 0);
    }
    std::string sql;
    SQLRETURN rc = SQL_ERROR;
    if (!library_text<Statement>(stmt, text, length, sql, rc)) {
        return rc;
    }
    // The explicit length matches the converted bytes, which already stop at the first NUL of the
    // wide text.
    return SQLPrepare(stmt, bytes(sql), static_cast<SQLINTEGER>(sql.size()));
}

SQLRETURN SQL_API SQLExecDirectW(SQLHSTMT stmt, SQLWCHAR* text, SQLINTEGER length) {
    if (text == nullptr) {
        return SQLExecDirect(stmt, nullptr, 0);
    }
    std::string sql;
    SQLRETURN rc = SQL_ERROR;
    if (!library_text<Statement>(stmt, text, length, sql, rc)) {
        return rc;
    }
    return SQLExecDirect(stmt, bytes(sql), static_cast<SQLINTEGER>(sql.size()));
}

SQLRETURN SQL_API SQLNativeSqlW(SQLHDBC dbc, SQLWCHAR* in, SQLINTEGER in_length, SQLWCHAR* out,
                                SQLINTEGER out_max, SQLINTEGER* out_length) {
    if (dbc == nullptr) {
        return SQL_INVALID_HANDLE;
    }
    // Both the possible refusal in library_text and the `enter` below run under this one lock.
    const auto lock = lock_handle(SQL_HANDLE_DBC, dbc);
    std::string sql;
    SQLRETURN rc = SQL_ERROR;
    if (!library_text<Connection>(dbc, in, in_length, sql, rc)) {
        return rc;
    }
    return enter<Connection>(dbc, [&](Connection& c) -> SQLRETURN {
        // The SQL is returned unchanged, only converted to Windows-1252 and back; `out_max` counts
        // characters.
        return write_wide(widen_1252(sql), out, out_max, out_length, false, &c.diag);
    });
}

SQLRETURN SQL_API SQLDescribeColW(SQLHSTMT stmt, SQLUSMALLINT number, SQLWCHAR* name,
                                  SQLSMALLINT name_max, SQLSMALLINT* name_length,
                                  SQLSMALLINT* data_type, SQLULEN* size, SQLSMALLINT* digits,
                                  SQLSMALLINT* nullable) {
    if (stmt == nullptr) {
        return SQL_INVALID_HANDLE;
    }
    // Holds the statement's lock across the ANSI call, which may run twice, and across the copy of
    // the name.
    const auto lock = lock_handle(SQL_HANDLE_STMT, stmt);
    std::string narrow;
    const SQLRETURN rc =
        whole_text<SQLSMALLINT>(narrow, [&](char* b, SQLSMALLINT n, SQLSMALLINT* l) {
            return SQLDescribeCol(stmt, number, reinterpret_cast<SQLCHAR*>(b), n, l, data_type,
                                  size, digits, nullable);
        });
    if (!SQL_SUCCEEDED(rc)) {
        return rc;
    }
    // The ANSI call reports narrow character types, which are turned into the wide ones described
    // to these clients.
    if (data_type != nullptr) {
        *data_type = wide_type(*data_type);
    }
    // The column name is Windows-1252 library text; `name_max` counts characters.
    return combine(rc, write_wide(widen_1252(narrow), name, name_max, name_length, false,
                                  &diag_of<Statement>(stmt)));
}

SQLRETURN SQL_API SQLColAttributeW(SQLHSTMT stmt, SQLUSMALLINT number, SQLUSMALLINT field,
                                   SQLPOINTER text, SQLSMALLINT text_max, SQLSMALLINT* text_length,
                                   SQLLEN* numeric) {
    if (stmt == nullptr) {
        return SQL_INVALID_HANDLE;
    }
    const auto lock = lock_handle(SQL_HANDLE_STMT, stmt);
    if (!text_field(field)) {
        // For numeric fields the ANSI result is kept as it is, except that the three type fields
        // are mapped to wide types.
        SQLRETURN rc = SQLColAttribute(stmt, number, field, text, text_max, text_length, numeric);
        if (SQL_SUCCEEDED(rc) && numeric != nullptr &&
            (field == SQL_DESC_TYPE || field == SQL_DESC_CONCISE_TYPE ||
             field == SQL_COLUMN_TYPE)) {
            *numeric = wide_type(static_cast<SQLSMALLINT>(*numeric));
        }
        return rc;
    }
    std::string narrow;
    const SQLRETURN rc =
        whole_text<SQLSMALLINT>(narrow, [&](char* b, SQLSMALLINT n, SQLSMALLINT* l) {
            return SQLColAttribute(stmt, number, field, b, n, l, numeric);
        });
    if (!SQL_SUCCEEDED(rc)) {
        return rc;
    }
    // For string fields `text_max` counts bytes. For example, 20 bytes hold 9 characters plus the
    // NUL when SQLWCHAR is 2 bytes.
    return combine(rc, write_wide(widen_1252(narrow), text, text_max, text_length, true,
                                  &diag_of<Statement>(stmt)));
}

SQLRETURN SQL_API SQLGetDiagRecW(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT record,
                                 SQLWCHAR* state, SQLINTEGER* native, SQLWCHAR* text,
                                 SQLSMALLINT text_max, SQLSMALLINT* text_length) {
    // A negative buffer size is refused before any lock is taken or any diagnostic is read.
    if (text_max < 0) {
        return SQL_ERROR;
    }
    const auto lock = lock_handle(type, handle);
    // This holds a five-character SQLSTATE plus its NUL; all six units are widened into `state`.
    SQLCHAR narrow_state[6] = {};
    std::string message;
    const SQLRETURN rc =
        whole_text<SQLSMALLINT>(message, [&](char* b, SQLSMALLINT n, SQLSMALLINT* l) {
            return SQLGetDiagRec(type, handle, record, narrow_state, native,
                                 reinterpret_cast<SQLCHAR*>(b), n, l);
        });
    if (!SQL_SUCCEEDED(rc)) {
        return rc;
    }
    if (state != nullptr) {
        for (int i = 0; i < 6; ++i) {
            state[i] = narrow_state[i];
        }
    }
    // No diagnostics object is passed, so a cut message is reported only through the return code.
    // No 01004 record is added to the records being read.
    return combine(
        rc, write_wide(from_utf8_or_1252(message), text, text_max, text_length, false, nullptr));
}

SQLRETURN SQL_API SQLGetDiagFieldW(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT record,
                                   SQLSMALLINT field, SQLPOINTER value, SQLSMALLINT value_max,
                                   SQLSMALLINT* length) {
    if (!diag_text_field(field)) {
        // Non-text fields are returned exactly as the ANSI entry point gives them.
        return SQLGetDiagField(type, handle, record, field, value, value_max, length);
    }
    const auto lock = lock_handle(type, handle);
    std::string narrow;
    const SQLRETURN rc =
        whole_text<SQLSMALLINT>(narrow, [&](char* b, SQLSMALLINT n, SQLSMALLINT* l) {
            return SQLGetDiagField(type, handle, record, field, b, n, l);
        });
    if (!SQL_SUCCEEDED(rc)) {
        return rc;
    }
    // `value_max` counts bytes for these fields.
    return combine(rc,
                   write_wide(from_utf8_or_1252(narrow), value, value_max, length, true, nullptr));
}

SQLRETURN SQL_API SQLErrorW(SQLHENV env, SQLHDBC dbc, SQLHSTMT stmt, SQLWCHAR* state,
                            SQLINTEGER* native, SQLWCHAR* text, SQLSMALLINT text_max,
                            SQLSMALLINT* text_length) {
    // One call only: SQLError hands each record out once.
    SQLCHAR narrow_state[6] = {};
    // A message longer than 4095 bytes is cut here, before it is converted to UTF-16.
    std::vector<char> message(4096);
    SQLSMALLINT length = 0;
    const SQLRETURN rc =
        SQLError(env, dbc, stmt, narrow_state, native, reinterpret_cast<SQLCHAR*>(message.data()),
                 static_cast<SQLSMALLINT>(message.size()), &length);
    if (!SQL_SUCCEEDED(rc)) {
        return rc;
    }
    if (state != nullptr) {
        for (int i = 0; i < 6; ++i) {
            state[i] = narrow_state[i];
        }
    }
    // A negative reported length counts as zero, and the view never reaches past the buffer's last
    // usable byte.
    const std::string_view got(
        message.data(),
        std::min<std::size_t>(static_cast<std::size_t>(std::max<SQLSMALLINT>(length, 0)),
                              message.size() - 1));
    return combine(rc,
                   write_wide(from_utf8_or_1252(got), text, text_max, text_length, false, nullptr));
}

SQLRETURN SQL_API SQLGetConnectAttrW(SQLHDBC dbc, SQLINTEGER attribute, SQLPOINTER value,
                                     SQLINTEGER buffer_length, SQLINTEGER* length) {
    // Every attribute except the current catalog goes to the ANSI entry point unchanged.
    if (attribute != SQL_ATTR_CURRENT_CATALOG) {
        return SQLGetConnectAttr(dbc, attribute, value, buffer_length, length);
    }
    return enter<Connection>(dbc, [&](Connection& c) -> SQLRETURN {
        // The catalog is always reported as empty: a length of 0 and, given room for one
        // character, just the NUL.
        return write_wide(u"", value, buffer_length, length, true, &c.diag);
    });
}

SQLRETURN SQL_API SQLSetConnectAttrW(SQLHDBC dbc, SQLINTEGER attribute, SQLPOINTER value,
                                     SQLINTEGER length) {
    // No string attribute changes anything (the only one, the catalog, is ignored).
    return SQLSetConnectAttr(dbc, attribute, value, length);
}

SQLRETURN SQL_API SQLGetStmtAttrW(SQLHSTMT stmt, SQLINTEGER attribute, SQLPOINTER value,
                                  SQLINTEGER buffer_length, SQLINTEGER* length) {
    // Passed through unchanged.
    return SQLGetStmtAttr(stmt, attribute, value, buffer_length, length);
}

SQLRETURN SQL_API SQLSetStmtAttrW(SQLHSTMT stmt, SQLINTEGER attribute, SQLPOINTER value,
                                  SQLINTEGER length) {
    // Passed through unchanged.
    return SQLSetStmtAttr(stmt, attribute, value, length);
}

SQLRETURN SQL_API SQLGetTypeInfoW(SQLHSTMT stmt, SQLSMALLINT data_type) {
    // Has no text arguments, so the call is passed through.
    return SQLGetTypeInfo(stmt, data_type);
}

SQLRETURN SQL_API SQLTablesW(SQLHSTMT stmt, SQLWCHAR* catalog, SQLSMALLINT catalog_length,
                             SQLWCHAR* schema, SQLSMALLINT schema_length, SQLWCHAR* table,
                             SQLSMALLINT table_length, SQLWCHAR* types, SQLSMALLINT types_length) {
    std::string t;
    std::string y;
    SQLRETURN rc = SQL_ERROR;
    // A refused character in the table pattern returns at once, before the type list is converted.
    // A null argument stays null rather than becoming empty.
    if ((table != nullptr && !library_text<Statement>(stmt, table, table_length, t, rc)) ||
        (types != nullptr && !library_text<Statement>(stmt, types, types_length, y, rc))) {
        return rc;
    }
    (void)catalog;
    (void)catalog_length;
    (void)schema;
    (void)schema_length;
    // The catalog and schema are never forwarded; the ANSI call always receives null for both.
    return SQLTables(stmt, nullptr, 0, nullptr, 0, table != nullptr ? bytes(t) : nullptr, SQL_NTS,
                     types != nullptr ? bytes(y) : nullptr, SQL_NTS);
}

SQLRETURN SQL_API SQLColumnsW(SQLHSTMT stmt, SQLWCHAR* catalog, SQLSMALLINT catalog_length,
                              SQLWCHAR* schema, SQLSMALLINT schema_length, SQLWCHAR* table,
                              SQLSMALLINT table_length, SQLWCHAR* column,
                              SQLSMALLINT column_length) {
    std::string t;
    std::string c;
    SQLRETURN rc = SQL_ERROR;
    // Follows the same order as SQLTablesW: the table is converted first, then the column, and the
    // first refusal ends the call.
    if ((table != nullptr && !library_text<Statement>(stmt, table, table_length, t, rc)) ||
        (column != nullptr && !library_text<Statement>(stmt, column, column_length, c, rc))) {
        return rc;
    }
    (void)catalog;
    (void)catalog_length;
    (void)schema;
    (void)schema_length;
    return SQLColumns(stmt, nullptr, 0, nullptr, 0, table != nullptr ? bytes(t) : nullptr, SQL_NTS,
                      column != nullptr ? bytes(c) : nullptr, SQL_NTS);
}

} // extern "C"
#pragma GCC visibility pop
