// Every entry point of PostgreSQL's ODBC driver, passed on to it: the driver manager looks
// each one up in this library by name. SQLDriverConnect, which adds the team folder's
// settings, is in team_driver.cpp.
//
// While psqlODBC could not be loaded, the handles the driver manager needs to reach the
// connection are our own (postgres_driver.h), and every call fails; SQLGetDiagRec says why.
#include "postgres_driver.h"

#include <sql.h>
#include <sqlext.h>

using brevicor::team::PostgresDriver;
namespace unloaded = brevicor::team::unloaded;

// Defines the exported `name` with the parameters sql.h declares for it (a C function of the
// same name with others would not compile), calling psqlODBC's own, or giving `fallback`.
#define FORWARD_OR(name, parameters, arguments, fallback)                                          \
    extern "C" __attribute__((visibility("default"))) SQLRETURN SQL_API name parameters {          \
        static const auto real = PostgresDriver::Get().Find<decltype(&name)>(#name);               \
        return real != nullptr ? real arguments : fallback;                                        \
    }
// FORWARD is for calls that cannot work without psqlODBC: they return SQL_ERROR when it is not
// loaded. In FORWARD_OR, the static lookup runs once, on the first call of each entry point, and
// its result, found or null, stays for the life of the process. decltype(&name) gives the lookup
// the exact pointer type that sql.h declares.
#define FORWARD(name, parameters, arguments) FORWARD_OR(name, parameters, arguments, SQL_ERROR)

// Only these three have fallbacks, because the driver manager needs them to make and free handles
// and to read why a call failed while psqlODBC is missing. Each fallback takes only some of the
// arguments. AllocHandle takes the handle type and output pointer, and FreeHandle takes the
// handle. GetDiagRec takes everything from the record number on and ignores which handle is asked
// about.
FORWARD_OR(SQLAllocHandle, (SQLSMALLINT a, SQLHANDLE b, SQLHANDLE* c), (a, b, c),
           unloaded::AllocHandle(a, c))
FORWARD_OR(SQLFreeHandle, (SQLSMALLINT a, SQLHANDLE b), (a, b), unloaded::FreeHandle(b))
FORWARD_OR(SQLGetDiagRec,
           (SQLSMALLINT a, SQLHANDLE b, SQLSMALLINT c, SQLCHAR* d, SQLINTEGER* e, SQLCHAR* f,
            SQLSMALLINT g, SQLSMALLINT* h),
           (a, b, c, d, e, f, g, h), unloaded::GetDiagRec(c, d, e, f, g, h))

FORWARD(SQLBindCol, (SQLHSTMT a, SQLUSMALLINT b, SQLSMALLINT c, SQLPOINTER d, SQLLEN e, SQLLEN* f),
        (a, b, c, d, e, f))
FORWARD(SQLBindParam,
        (SQLHSTMT a, SQLUSMALLINT b, SQLSMALLINT c, SQLSMALLINT d, SQLULEN e, SQLSMALLINT f,
         SQLPOINTER g, SQLLEN* h),
        (a, b, c, d, e, f, g, h))
FORWARD(SQLBindParameter,
        (SQLHSTMT a, SQLUSMALLINT b, SQLSMALLINT c, SQLSMALLINT d, SQLSMALLINT e, SQLULEN f,
         SQLSMALLINT g, SQLPOINTER h, SQLLEN i, SQLLEN* j),
        (a, b, c, d, e, f, g, h, i, j))
FORWARD(SQLBrowseConnect,
        (SQLHDBC a, SQLCHAR* b, SQLSMALLINT c, SQLCHAR* d, SQLSMALLINT e, SQLSMALLINT* f),
        (a, b, c, d, e, f))
FORWARD(SQLBulkOperations, (SQLHSTMT a, SQLSMALLINT b), (a, b))
FORWARD(SQLCancel, (SQLHSTMT a), (a))
FORWARD(SQLCloseCursor, (SQLHSTMT a), (a))
FORWARD(SQLColAttribute,
        (SQLHSTMT a, SQLUSMALLINT b, SQLUSMALLINT c, SQLPOINTER d, SQLSMALLINT e, SQLSMALLINT* f,
         SQLLEN* g),
        (a, b, c, d, e, f, g))
FORWARD(SQLColumnPrivileges,
        (SQLHSTMT a, SQLCHAR* b, SQLSMALLINT c, SQLCHAR* d, SQLSMALLINT e, SQLCHAR* f,
         SQLSMALLINT g, SQLCHAR* h, SQLSMALLINT i),
        (a, b, c, d, e, f, g, h, i))
FORWARD(SQLColumns,
        (SQLHSTMT a, SQLCHAR* b, SQLSMALLINT c, SQLCHAR* d, SQLSMALLINT e, SQLCHAR* f,
         SQLSMALLINT g, SQLCHAR* h, SQLSMALLINT i),
        (a, b, c, d, e, f, g, h, i))
FORWARD(SQLConnect,
        (SQLHDBC a, SQLCHAR* b, SQLSMALLINT c, SQLCHAR* d, SQLSMALLINT e, SQLCHAR* f,
         SQLSMALLINT g),
        (a, b, c, d, e, f, g))
FORWARD(SQLCopyDesc, (SQLHDESC a, SQLHDESC b), (a, b))
FORWARD(SQLDataSources,
        (SQLHENV a, SQLUSMALLINT b, SQLCHAR* c, SQLSMALLINT d, SQLSMALLINT* e, SQLCHAR* f,
         SQLSMALLINT g, SQLSMALLINT* h),
        (a, b, c, d, e, f, g, h))
FORWARD(SQLDescribeCol,
        (SQLHSTMT a, SQLUSMALLINT b, SQLCHAR* c, SQLSMALLINT d, SQLSMALLINT* e, SQLSMALLINT* f,
         SQLULEN* g, SQLSMALLINT* h, SQLSMALLINT* i),
        (a, b, c, d, e, f, g, h, i))
FORWARD(SQLDescribeParam,
        (SQLHSTMT a, SQLUSMALLINT b, SQLSMALLINT* c, SQLULEN* d, SQLSMALLINT* e, SQLSMALLINT* f),
        (a, b, c, d, e, f))
FORWARD(SQLDisconnect, (SQLHDBC a), (a))
FORWARD(SQLEndTran, (SQLSMALLINT a, SQLHANDLE b, SQLSMALLINT c), (a, b, c))
FORWARD(SQLExecDirect, (SQLHSTMT a, SQLCHAR* b, SQLINTEGER c), (a, b, c))
FORWARD(SQLExecute, (SQLHSTMT a), (a))
FORWARD(SQLExtendedFetch, (SQLHSTMT a, SQLUSMALLINT b, SQLLEN c, SQLULEN* d, SQLUSMALLINT* e),
        (a, b, c, d, e))
FORWARD(SQLFetch, (SQLHSTMT a), (a))
FORWARD(SQLFetchScroll, (SQLHSTMT a, SQLSMALLINT b, SQLLEN c), (a, b, c))
FORWARD(SQLForeignKeys,
        (SQLHSTMT a, SQLCHAR* b, SQLSMALLINT c, SQLCHAR* d, SQLSMALLINT e, SQLCHAR* f,
         SQLSMALLINT g, SQLCHAR* h, SQLSMALLINT i, SQLCHAR* j, SQLSMALLINT k, SQLCHAR* l,
         SQLSMALLINT m),
        (a, b, c, d, e, f, g, h, i, j, k, l, m))
FORWARD(SQLFreeStmt, (SQLHSTMT a, SQLUSMALLINT b), (a, b))
FORWARD(SQLGetConnectAttr, (SQLHDBC a, SQLINTEGER b, SQLPOINTER c, SQLINTEGER d, SQLINTEGER* e),
        (a, b, c, d, e))
FORWARD(SQLGetCursorName, (SQLHSTMT a, SQLCHAR* b, SQLSMALLINT c, SQLSMALLINT* d), (a, b, c, d))
FORWARD(SQLGetData, (SQLHSTMT a, SQLUSMALLINT b, SQLSMALLINT c, SQLPOINTER d, SQLLEN e, SQLLEN* f),
        (a, b, c, d, e, f))
FORWARD(SQLGetDescField,
        (SQLHDESC a, SQLSMALLINT b, SQLSMALLINT c, SQLPOINTER d, SQLINTEGER e, SQLINTEGER* f),
        (a, b, c, d, e, f))
FORWARD(SQLGetDescRec,
        (SQLHDESC a, SQLSMALLINT b, SQLCHAR* c, SQLSMALLINT d, SQLSMALLINT* e, SQLSMALLINT* f,
         SQLSMALLINT* g, SQLLEN* h, SQLSMALLINT* i, SQLSMALLINT* j, SQLSMALLINT* k),
        (a, b, c, d, e, f, g, h, i, j, k))
FORWARD(SQLGetDiagField,
        (SQLSMALLINT a, SQLHANDLE b, SQLSMALLINT c, SQLSMALLINT d, SQLPOINTER e, SQLSMALLINT f,
         SQLSMALLINT* g),
        (a, b, c, d, e, f, g))
FORWARD(SQLGetEnvAttr, (SQLHENV a, SQLINTEGER b, SQLPOINTER c, SQLINTEGER d, SQLINTEGER* e),
        (a, b, c, d, e))
FORWARD(SQLGetFunctions, (SQLHDBC a, SQLUSMALLINT b, SQLUSMALLINT* c), (a, b, c))
FORWARD(SQLGetInfo, (SQLHDBC a, SQLUSMALLINT b, SQLPOINTER c, SQLSMALLINT d, SQLSMALLINT* e),
        (a, b, c, d, e))
FORWARD(SQLGetStmtAttr, (SQLHSTMT a, SQLINTEGER b, SQLPOINTER c, SQLINTEGER d, SQLINTEGER* e),
        (a, b, c, d, e))
FORWARD(SQLGetTypeInfo, (SQLHSTMT a, SQLSMALLINT b), (a, b))
FORWARD(SQLMoreResults, (SQLHSTMT a), (a))
FORWARD(SQLNativeSql,
        (SQLHDBC a, SQLCHAR* b, SQLINTEGER c, SQLCHAR* d, SQLINTEGER e, SQLINTEGER* f),
        (a, b, c, d, e, f))
FORWARD(SQLNumParams, (SQLHSTMT a, SQLSMALLINT* b), (a, b))
FORWARD(SQLNumResultCols, (SQLHSTMT a, SQLSMALLINT* b), (a, b))
FORWARD(SQLParamData, (SQLHSTMT a, SQLPOINTER* b), (a, b))
FORWARD(SQLPrepare, (SQLHSTMT a, SQLCHAR* b, SQLINTEGER c), (a, b, c))
FORWARD(SQLPrimaryKeys,
        (SQLHSTMT a, SQLCHAR* b, SQLSMALLINT c, SQLCHAR* d, SQLSMALLINT e, SQLCHAR* f,
         SQLSMALLINT g),
        (a, b, c, d, e, f, g))
FORWARD(SQLProcedureColumns,
        (SQLHSTMT a, SQLCHAR* b, SQLSMALLINT c, SQLCHAR* d, SQLSMALLINT e, SQLCHAR* f,
         SQLSMALLINT g, SQLCHAR* h, SQLSMALLINT i),
        (a, b, c, d, e, f, g, h, i))
FORWARD(SQLProcedures,
        (SQLHSTMT a, SQLCHAR* b, SQLSMALLINT c, SQLCHAR* d, SQLSMALLINT e, SQLCHAR* f,
         SQLSMALLINT g),
        (a, b, c, d, e, f, g))
FORWARD(SQLPutData, (SQLHSTMT a, SQLPOINTER b, SQLLEN c), (a, b, c))
FORWARD(SQLRowCount, (SQLHSTMT a, SQLLEN* b), (a, b))
FORWARD(SQLSetConnectAttr, (SQLHDBC a, SQLINTEGER b, SQLPOINTER c, SQLINTEGER d), (a, b, c, d))
FORWARD(SQLSetCursorName, (SQLHSTMT a, SQLCHAR* b, SQLSMALLINT c), (a, b, c))
FORWARD(SQLSetDescField, (SQLHDESC a, SQLSMALLINT b, SQLSMALLINT c, SQLPOINTER d, SQLINTEGER e),
        (a, b, c, d, e))
FORWARD(SQLSetDescRec,
        (SQLHDESC a, SQLSMALLINT b, SQLSMALLINT c, SQLSMALLINT d, SQLLEN e, SQLSMALLINT f,
         SQLSMALLINT g, SQLPOINTER h, SQLLEN* i, SQLLEN* j),
        (a, b, c, d, e, f, g, h, i, j))
FORWARD(SQLSetEnvAttr, (SQLHENV a, SQLINTEGER b, SQLPOINTER c, SQLINTEGER d), (a, b, c, d))
FORWARD(SQLSetParam,
        (SQLHSTMT a, SQLUSMALLINT b, SQLSMALLINT c, SQLSMALLINT d, SQLULEN e, SQLSMALLINT f,
         SQLPOINTER g, SQLLEN* h),
        (a, b, c, d, e, f, g, h))
FORWARD(SQLSetPos, (SQLHSTMT a, SQLSETPOSIROW b, SQLUSMALLINT c, SQLUSMALLINT d), (a, b, c, d))
FORWARD(SQLSetStmtAttr, (SQLHSTMT a, SQLINTEGER b, SQLPOINTER c, SQLINTEGER d), (a, b, c, d))
FORWARD(SQLSpecialColumns,
        (SQLHSTMT a, SQLUSMALLINT b, SQLCHAR* c, SQLSMALLINT d, SQLCHAR* e, SQLSMALLINT f,
         SQLCHAR* g, SQLSMALLINT h, SQLUSMALLINT i, SQLUSMALLINT j),
        (a, b, c, d, e, f, g, h, i, j))
FORWARD(SQLStatistics,
        (SQLHSTMT a, SQLCHAR* b, SQLSMALLINT c, SQLCHAR* d, SQLSMALLINT e, SQLCHAR* f,
         SQLSMALLINT g, SQLUSMALLINT h, SQLUSMALLINT i),
        (a, b, c, d, e, f, g, h, i))
FORWARD(SQLTablePrivileges,
        (SQLHSTMT a, SQLCHAR* b, SQLSMALLINT c, SQLCHAR* d, SQLSMALLINT e, SQLCHAR* f,
         SQLSMALLINT g),
        (a, b, c, d, e, f, g))
FORWARD(SQLTables,
        (SQLHSTMT a, SQLCHAR* b, SQLSMALLINT c, SQLCHAR* d, SQLSMALLINT e, SQLCHAR* f,
         SQLSMALLINT g, SQLCHAR* h, SQLSMALLINT i),
        (a, b, c, d, e, f, g, h, i))
