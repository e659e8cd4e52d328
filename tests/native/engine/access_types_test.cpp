// Every Access field type through the real driver manager: a table made with it stores values
// so that they read back as written, describes its fields as declared whatever the rows hold,
// converts by ODBC's rules, and refuses what a field cannot hold. Also values sent at execution
// time, and libraries made before the types were kept.
#include "library_fixture.hpp"

#include <sqlite3.h>
#include <sqlucode.h>

#include <cstring>

namespace fs = std::filesystem;

namespace brevicor::test {
namespace {

class AccessTypesTest : public LibraryTest {
protected:
    // Unlike the SQL tests, no row is inserted, because most cases create their own tables.
    void SetUp() override {
        LibraryTest::SetUp();
        ASSERT_EQ(connect(), SQL_SUCCESS);
    }

    std::string state() const { return last_diag.empty() ? "" : last_diag[0].sqlstate; }

    // What SQLDescribeCol reports, plus the driver's type name. The defaulted == compares all five
    // members at once.
    struct Description {
        SQLSMALLINT type = 0;
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        SQLSMALLINT nullable = 0;
        std::string type_name;
        bool operator==(const Description&) const = default;
    };

    // Only prepares the statement, so the description must come from the declared fields without
    // executing anything.
    Description describe(const std::string& sql, SQLUSMALLINT column = 1) {
        Handle stmt(SQL_HANDLE_STMT, dbc_->get());
        auto* text = reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.data()));
        EXPECT_EQ(SQLPrepare(stmt.get(), text, SQL_NTS), SQL_SUCCESS);
        Description d;
        SQLCHAR name[64];
        SQLSMALLINT length = 0;
        EXPECT_EQ(SQLDescribeCol(stmt.get(), column, name, sizeof name, &length, &d.type, &d.size,
                                 &d.digits, &d.nullable),
                  SQL_SUCCESS)
            << sql;
        char type_name[64] = {};
        SQLSMALLINT type_length = 0;
        // The return code is not checked. If the call writes nothing, the zero-filled buffer gives
        // an empty type name, and the comparison fails.
        SQLColAttribute(stmt.get(), column, SQL_DESC_TYPE_NAME, type_name, sizeof type_name,
                        &type_length, nullptr);
        d.type_name = type_name;
        return d;
    }

    // One column of the first row read as `c_type` into a buffer of `size` bytes.
    std::vector<char> read(const std::string& sql, SQLSMALLINT c_type, std::size_t size,
                           SQLRETURN& rc, SQLLEN& indicator) {
        Handle stmt(SQL_HANDLE_STMT, dbc_->get());
        auto* text = reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.data()));
        // One byte more than the size handed to SQLGetData is allocated, and every byte is
        // prefilled.
        std::vector<char> buffer(size + 1, '\x7f');
        rc = SQLExecDirect(stmt.get(), text, SQL_NTS);
        // SQLGetData runs only after a successful execute. rc keeps the last call's result, and
        // indicator is left untouched when execute fails.
        if (rc == SQL_SUCCESS) {
            EXPECT_EQ(SQLFetch(stmt.get()), SQL_SUCCESS) << sql;
            rc = SQLGetData(stmt.get(), 1, c_type, buffer.data(), static_cast<SQLLEN>(size),
                            &indicator);
        }
        last_diag = diagnostics(SQL_HANDLE_STMT, stmt.get());
        return buffer;
    }

    // Prepares the statement, binds one input parameter with column size 30 and the given digits,
    // and executes it. Despite its name, it also runs UPDATE and DELETE statements.
    SQLRETURN insert_one(const std::string& sql, SQLSMALLINT c_type, SQLSMALLINT sql_type,
                         const void* value, SQLLEN length, SQLSMALLINT digits = 0) {
        Handle stmt(SQL_HANDLE_STMT, dbc_->get());
        auto* text = reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.data()));
        SQLLEN indicator = length;
        EXPECT_EQ(SQLPrepare(stmt.get(), text, SQL_NTS), SQL_SUCCESS);
        // A negative length such as SQL_NTS becomes buffer length 0. The indicator still carries
        // SQL_NTS, marking the value as NUL-terminated text.
        EXPECT_EQ(SQLBindParameter(stmt.get(), 1, SQL_PARAM_INPUT, c_type, sql_type, 30, digits,
                                   const_cast<void*>(value), length < 0 ? 0 : length, &indicator),
                  SQL_SUCCESS);
        const SQLRETURN rc = SQLExecute(stmt.get());
        last_diag = diagnostics(SQL_HANDLE_STMT, stmt.get());
        return rc;
    }
};

// Each type: the definition, a value written as a literal, what it reads back as in
// SQL_C_CHAR, and the description of the field.
TEST_F(AccessTypesTest, EveryTypeStoresWhatWasWrittenAndDescribesItselfAsDeclared) {
    // Worked cases: DECIMAL(10,2) rounds 2.005 to 2.01, and CURRENCY pads 1234.45 to four places
    // as 1234.4500. The text 'ab' written to IMAGE is stored as bytes, which SQL_C_CHAR shows as
    // the hex digits 6162. BYTE takes up to 255, and SHORT takes down to -32768.
    const struct {
        const char* type;
        const char* literal;
        const char* reads;
        SQLSMALLINT sql_type;
        SQLULEN size;
        SQLSMALLINT digits;
        const char* type_name;
    } cases[] = {
        {"BYTE", "255", "255", SQL_TINYINT, 3, 0, "BYTE"},
        {"SHORT", "-32768", "-32768", SQL_SMALLINT, 5, 0, "SMALLINT"},
        {"SMALLINT", "32767", "32767", SQL_SMALLINT, 5, 0, "SMALLINT"},
        {"LONG", "-2147483648", "-2147483648", SQL_INTEGER, 10, 0, "INTEGER"},
        {"INT", "'7'", "7", SQL_INTEGER, 10, 0, "INTEGER"},
        {"SINGLE", "1234.567", "1234.567", SQL_REAL, 7, 0, "REAL"},
        {"REAL", "0.5", "0.5", SQL_REAL, 7, 0, "REAL"},
        {"DOUBLE", "0.1", "0.1", SQL_DOUBLE, 15, 0, "DOUBLE"},
        {"FLOAT", "'1e300'", "1e+300", SQL_DOUBLE, 15, 0, "DOUBLE"},
        {"CURRENCY", "1234.45", "1234.4500", SQL_NUMERIC, 19, 4, "CURRENCY"},
        {"MONEY", "'123456789012345.6789'", "123456789012345.6789", SQL_NUMERIC, 19, 4, "CURRENCY"},
        {"DECIMAL(19,4)", "'123456789012345.6789'", "123456789012345.6789", SQL_NUMERIC, 19, 4,
         "DECIMAL"},
        {"NUMERIC(28,10)", "'-123456789012345678.0123456789'", "-123456789012345678.0123456789",
         SQL_NUMERIC, 28, 10, "DECIMAL"},
        {"DECIMAL(10,2)", "2.005", "2.01", SQL_NUMERIC, 10, 2, "DECIMAL"},
        {"DECIMAL", "42", "42", SQL_NUMERIC, 18, 0, "DECIMAL"},
        {"BIT", "True", "1", SQL_BIT, 1, 0, "BIT"},
        {"YESNO", "-1", "1", SQL_BIT, 1, 0, "BIT"},
        {"LOGICAL", "'no'", "0", SQL_BIT, 1, 0, "BIT"},
        {"DATETIME", "'1/31/2027 10:30 PM'", "2027-01-31 22:30:00", SQL_TYPE_TIMESTAMP, 19, 0,
         "DATETIME"},
        {"DATE", "#2027-01-31#", "2027-01-31 00:00:00", SQL_TYPE_TIMESTAMP, 19, 0, "DATETIME"},
        {"TIME", "{t '10:30:00'}", "1899-12-30 10:30:00", SQL_TYPE_TIMESTAMP, 19, 0, "DATETIME"},
        {"TEXT(5)", "'caf\xE9'", "caf\xE9", SQL_VARCHAR, 5, 0, "VARCHAR"},
        {"CHAR(2)", "12", "12", SQL_VARCHAR, 2, 0, "VARCHAR"},
        {"MEMO", "'long'", "long", SQL_LONGVARCHAR, 1073741823, 0, "LONGCHAR"},
        {"LONGCHAR", "'x'", "x", SQL_LONGVARCHAR, 1073741823, 0, "LONGCHAR"},
        {"BINARY(4)", "X'00FF'", "00FF", SQL_VARBINARY, 4, 0, "VARBINARY"},
        {"LONGBINARY", "X'0A0B'", "0A0B", SQL_LONGVARBINARY, 1073741823, 0, "LONGBINARY"},
        {"IMAGE", "'ab'", "6162", SQL_LONGVARBINARY, 1073741823, 0, "LONGBINARY"},
        {"GUID", "'{de2ac9c6-8676-4b0b-b8a6-217a8580cbee}'", "DE2AC9C6-8676-4B0B-B8A6-217A8580CBEE",
         SQL_GUID, 36, 0, "GUID"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // Each case gets a fresh table, which is dropped at the end of the case. A failed ASSERT
        // stops the remaining cases.
        ASSERT_EQ(run(std::string("CREATE TABLE t (id COUNTER, v ") + c.type + ")"), SQL_SUCCESS)
            << (last_diag.empty() ? "" : last_diag[0].message);
        // Described as declared before any row exists, and after.
        // A Yes/No field is never Null.
        const Description declared{
            c.sql_type, c.size, c.digits,
            static_cast<SQLSMALLINT>(c.sql_type == SQL_BIT ? SQL_NO_NULLS : SQL_NULLABLE),
            c.type_name};
        // Described before any row exists and again after two rows, so the description comes from
        // the declaration, not from stored values.
        EXPECT_EQ(describe("SELECT v FROM t"), declared);
        ASSERT_EQ(run(std::string("INSERT INTO t (v) VALUES (") + c.literal + ")"), SQL_SUCCESS)
            << (last_diag.empty() ? "" : last_diag[0].message);
        // Inserted twice, so the counter must give ids 1 and 2.
        ASSERT_EQ(run(std::string("INSERT INTO t (v) VALUES (") + c.literal + ")"), SQL_SUCCESS);
        EXPECT_EQ(query("SELECT id, v FROM t"),
                  (Rows{{Cell{"1"}, Cell{c.reads}}, {Cell{"2"}, Cell{c.reads}}}));
        EXPECT_EQ(describe("SELECT v FROM t"), declared);
        // Column 1 of SELECT * is the id field, which keeps COUNTER as its type name.
        EXPECT_EQ(describe("SELECT * FROM t", 1).type_name, "COUNTER");
        ASSERT_EQ(run("DROP TABLE t"), SQL_SUCCESS);
    }
}

TEST_F(AccessTypesTest, ValuesAFieldCannotHoldAreRefused) {
    ASSERT_EQ(run("CREATE TABLE t (b BYTE, s SHORT, n LONG, f SINGLE, c CURRENCY, "
                  "d DECIMAL(5,2), x TEXT(3), y BINARY(2), at DATETIME, g GUID, ok BIT)"),
              SQL_SUCCESS);
    // SQLSTATE 22003 means numeric value out of range. BYTE spans 0 to 255, SHORT tops out at
    // 32767, and LONG at 2147483647. SINGLE cannot reach 1e39, and CURRENCY's largest magnitude
    // ends in .5807. DECIMAL(5,2) holds at most 999.99. TEXT(3) and BINARY(2) refuse longer values
    // with 22001.
    const struct {
        const char* assignment;
        const char* state;
    } cases[] = {
        {"b = 256", "22003"},
        {"b = -1", "22003"},
        {"s = 32768", "22003"},
        {"n = 2147483648", "22003"},
        {"n = 'many'", "22018"},
        {"f = 1e39", "22003"},
        {"c = '922337203685477.5808'", "22003"},
        {"d = 1000", "22003"},
        {"d = 'a lot'", "22018"},
        {"x = 'abcd'", "22001"},
        {"y = X'000102'", "22001"},
        {"y = 5", "22018"},
        {"at = 'yesterday'", "22007"},
        {"at = 3000000", "22008"},
        {"g = 'not-a-guid'", "22018"},
        {"ok = 'maybe'", "22018"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.assignment);
        // Gives the UPDATE a row whose value must be converted. The DELETE afterwards keeps one
        // row per case.
        EXPECT_EQ(run(std::string("INSERT INTO t (b) VALUES (1)")), SQL_SUCCESS);
        EXPECT_EQ(run(std::string("UPDATE t SET ") + c.assignment), SQL_ERROR);
        EXPECT_EQ(state(), c.state) << last_diag[0].message;
        EXPECT_EQ(run("DELETE FROM t"), SQL_SUCCESS);
    }
    // The edges that fit.
    EXPECT_EQ(run("INSERT INTO t (b, s, c, d) VALUES (0, -32768, '-922337203685477.5808', "
                  "'-999.99')"),
              SQL_SUCCESS)
        << state();
    EXPECT_EQ(query("SELECT b, s, c, d FROM t"),
              (Rows{{Cell{"0"}, Cell{"-32768"}, Cell{"-922337203685477.5808"}, Cell{"-999.99"}}}));
}

TEST_F(AccessTypesTest, ExactNumbersKeepEveryDigitAndStillCompareAsNumbers) {
    ASSERT_EQ(run("CREATE TABLE t (m MONEY, d DECIMAL(28,6))"), SQL_SUCCESS);
    for (const char* v : {"'123456789012345.6789'", "'0.0001'", "'-5'", "'10'", "'9.5'"}) {
        ASSERT_EQ(run(std::string("INSERT INTO t (m, d) VALUES (") + v + ", " + v + ")"),
                  SQL_SUCCESS);
    }
    // The comparison and the ordering are numeric. As text, '10' would sort before '9.5', and the
    // 15-digit value would fall between 9 and 100.
    EXPECT_EQ(query("SELECT m FROM t WHERE m > 9 AND m < 100 ORDER BY m"),
              (Rows{{Cell{"9.5000"}}, {Cell{"10.0000"}}}));
    // DECIMAL(28,6) pads the value to six decimals without losing any digit.
    EXPECT_EQ(scalar("SELECT d FROM t WHERE m > 1000"), "123456789012345.678900");
    // As SQL_C_NUMERIC, every digit with the field's scale.
    SQLRETURN rc = SQL_ERROR;
    SQLLEN indicator = 0;
    const auto bytes = read("SELECT m FROM t WHERE m > 1000", SQL_C_NUMERIC,
                            sizeof(SQL_NUMERIC_STRUCT), rc, indicator);
    ASSERT_EQ(rc, SQL_SUCCESS) << state();
    SQL_NUMERIC_STRUCT n;
    std::memcpy(&n, bytes.data(), sizeof n);
    EXPECT_EQ(n.scale, 4);
    // In SQL_NUMERIC_STRUCT, sign 1 means positive.
    EXPECT_EQ(n.sign, 1);
    unsigned long long magnitude = 0;
    // val is little-endian, lowest byte first. Eight bytes hold the magnitude 1234567890123456789,
    // which is 123456789012345.6789 scaled by 10^4.
    for (int k = 7; k >= 0; --k) {
        magnitude = magnitude * 256 + n.val[k];
    }
    EXPECT_EQ(magnitude, 1234567890123456789ULL);
    // And in: SQL_C_NUMERIC with its own scale.
    SQL_NUMERIC_STRUCT in{};
    in.precision = 10;
    in.scale = 3;
    // Sign 0 means negative. 0x3039 is 12345, and scale 3 makes it -12.345, stored with the
    // field's own scale as -12.3450.
    in.sign = 0;
    in.val[0] = 0x39; // 12345
    in.val[1] = 0x30;
    ASSERT_EQ(
        insert_one("INSERT INTO t (m) VALUES (?)", SQL_C_NUMERIC, SQL_NUMERIC, &in, sizeof in, 3),
        SQL_SUCCESS)
        << state();
    EXPECT_EQ(scalar("SELECT m FROM t WHERE m < -10"), "-12.3450");
}

TEST_F(AccessTypesTest, DatesConvertByOdbcRules) {
    ASSERT_EQ(run("CREATE TABLE t (at DATETIME, note TEXT(30))"), SQL_SUCCESS);
    SQL_TIMESTAMP_STRUCT ts{2027, 1, 31, 22, 30, 15, 0};
    SQL_DATE_STRUCT date{2027, 2, 28};
    SQL_TIME_STRUCT time{7, 5, 0};
    const struct {
        const char* what;
        SQLSMALLINT c_type;
        SQLSMALLINT sql_type;
        const void* value;
        SQLLEN length;
        const char* stored; // or the SQLSTATE when it starts with a digit and is 5 long
    } cases[] = {
        {"timestamp", SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, &ts, sizeof ts,
         "2027-01-31 22:30:15"},
        {"ODBC 2 timestamp", SQL_C_TIMESTAMP, SQL_TIMESTAMP, &ts, sizeof ts, "2027-01-31 22:30:15"},
        {"date", SQL_C_TYPE_DATE, SQL_TYPE_DATE, &date, sizeof date, "2027-02-28 00:00:00"},
        {"ODBC 2 date", SQL_C_DATE, SQL_DATE, &date, sizeof date, "2027-02-28 00:00:00"},
        {"time", SQL_C_TYPE_TIME, SQL_TYPE_TIME, &time, sizeof time, "1899-12-30 07:05:00"},
        {"ODBC 2 time", SQL_C_TIME, SQL_TIME, &time, sizeof time, "1899-12-30 07:05:00"},
        {"text", SQL_C_CHAR, SQL_VARCHAR, "2027-01-31 08:00:00", SQL_NTS, "2027-01-31 08:00:00"},
        {"default C type", SQL_C_DEFAULT, SQL_TYPE_TIMESTAMP, &ts, sizeof ts,
         "2027-01-31 22:30:15"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(
            insert_one("INSERT INTO t (at) VALUES (?)", c.c_type, c.sql_type, c.value, c.length),
            SQL_SUCCESS)
            << state();
        // The table is emptied at the end of each case, so scalar sees only this row.
        EXPECT_EQ(scalar("SELECT at FROM t"), c.stored);
        // The same value compares with a date parameter as a date.
        ASSERT_EQ(insert_one("DELETE FROM t WHERE at = ?", c.c_type, c.sql_type, c.value, c.length),
                  SQL_SUCCESS);
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM t"), "0");
    }

    // What a timestamp cannot be: a fraction of a second, a day that does not exist.
    SQL_TIMESTAMP_STRUCT fraction{2027, 1, 31, 0, 0, 0, 500000000};
    SQL_TIMESTAMP_STRUCT february_30{2027, 2, 30, 0, 0, 0, 0};
    EXPECT_EQ(insert_one("INSERT INTO t (at) VALUES (?)", SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP,
                         &fraction, sizeof fraction),
              SQL_ERROR);
    EXPECT_EQ(state(), "22008");
    EXPECT_EQ(insert_one("INSERT INTO t (at) VALUES (?)", SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP,
                         &february_30, sizeof february_30),
              SQL_ERROR);
    EXPECT_EQ(state(), "22007");

    // Out: the structures, a date without its time with 01S07, no number from a date.
    ASSERT_EQ(run("INSERT INTO t (at, note) VALUES (#2027-01-31 22:30:15#, '2027-01-31')"),
              SQL_SUCCESS);
    SQLRETURN rc = SQL_ERROR;
    SQLLEN indicator = 0;
    auto bytes = read("SELECT at FROM t", SQL_C_TYPE_TIMESTAMP, sizeof ts, rc, indicator);
    ASSERT_EQ(rc, SQL_SUCCESS);
    SQL_TIMESTAMP_STRUCT got{};
    std::memcpy(&got, bytes.data(), sizeof got);
    EXPECT_EQ(got.year, 2027);
    EXPECT_EQ(got.second, 15);
    EXPECT_EQ(got.fraction, 0U);
    // The indicator reports the full structure size.
    EXPECT_EQ(indicator, static_cast<SQLLEN>(sizeof ts));
    bytes = read("SELECT at FROM t", SQL_C_TYPE_DATE, sizeof date, rc, indicator);
    // Dropping the time part to fit a date is fractional truncation: 01S07 with
    // SQL_SUCCESS_WITH_INFO.
    EXPECT_EQ(rc, SQL_SUCCESS_WITH_INFO);
    EXPECT_EQ(state(), "01S07");
    SQL_DATE_STRUCT got_date{};
    std::memcpy(&got_date, bytes.data(), sizeof got_date);
    EXPECT_EQ(got_date.day, 31);
    bytes = read("SELECT at FROM t", SQL_C_TIME, sizeof time, rc, indicator);
    SQL_TIME_STRUCT got_time{};
    std::memcpy(&got_time, bytes.data(), sizeof got_time);
    // Reading the same value as a time gives its hour with plain SQL_SUCCESS.
    EXPECT_EQ(rc, SQL_SUCCESS);
    EXPECT_EQ(got_time.hour, 22);
    read("SELECT at FROM t", SQL_C_DOUBLE, sizeof(double), rc, indicator);
    EXPECT_EQ(rc, SQL_ERROR);
    // A date cannot be read as a number: 07006 (restricted data type attribute violation).
    EXPECT_EQ(state(), "07006");
    // Text that is a date reads as one; other text does not.
    bytes = read("SELECT note FROM t", SQL_C_TYPE_DATE, sizeof date, rc, indicator);
    EXPECT_EQ(rc, SQL_SUCCESS);
    read("SELECT 'soon'", SQL_C_TYPE_DATE, sizeof date, rc, indicator);
    EXPECT_EQ(rc, SQL_ERROR);
    EXPECT_EQ(state(), "22018");
}

TEST_F(AccessTypesTest, GuidsAndBitsThroughTheirCTypes) {
    ASSERT_EQ(run("CREATE TABLE t (g GUID, ok BIT)"), SQL_SUCCESS);
    SQLGUID guid{0xDE2AC9C6, 0x8676, 0x4B0B, {0xB8, 0xA6, 0x21, 0x7A, 0x85, 0x80, 0xCB, 0xEE}};
    ASSERT_EQ(insert_one("INSERT INTO t (g) VALUES (?)", SQL_C_GUID, SQL_GUID, &guid, sizeof guid),
              SQL_SUCCESS)
        << state();
    // ok was never set, so it reads 0: a Yes/No field is No until set.
    EXPECT_EQ(query("SELECT g, ok FROM t"),
              (Rows{{Cell{"DE2AC9C6-8676-4B0B-B8A6-217A8580CBEE"}, Cell{"0"}}}));
    SQLRETURN rc = SQL_ERROR;
    SQLLEN indicator = 0;
    auto bytes = read("SELECT g FROM t", SQL_C_GUID, sizeof guid, rc, indicator);
    ASSERT_EQ(rc, SQL_SUCCESS);
    // Reading back as SQL_C_GUID must give the exact bytes that were bound.
    EXPECT_EQ(std::memcmp(bytes.data(), &guid, sizeof guid), 0);

    unsigned char bit = 1;
    ASSERT_EQ(insert_one("UPDATE t SET ok = ?", SQL_C_BIT, SQL_BIT, &bit, 1), SQL_SUCCESS);
    bit = 2;
    // SQL_C_BIT takes only 0 or 1, so 2 is out of range.
    EXPECT_EQ(insert_one("UPDATE t SET ok = ?", SQL_C_BIT, SQL_BIT, &bit, 1), SQL_ERROR);
    EXPECT_EQ(state(), "22003");
    const struct {
        const char* expression;
        SQLRETURN rc;
        const char* state;
        unsigned char bit;
    } reads[] = {{"ok", SQL_SUCCESS, "", 1},
                 {"0.5", SQL_SUCCESS_WITH_INFO, "01S07", 0},
                 {"2", SQL_ERROR, "22003", 0},
                 {"'x'", SQL_ERROR, "22018", 0}};
    for (const auto& r : reads) {
        SCOPED_TRACE(r.expression);
        bytes =
            read(std::string("SELECT ") + r.expression + " FROM t", SQL_C_BIT, 1, rc, indicator);
        EXPECT_EQ(rc, r.rc);
        EXPECT_EQ(state(), r.state);
        // The bit byte is checked only when the read succeeded.
        if (SQL_SUCCEEDED(rc)) {
            EXPECT_EQ(static_cast<unsigned char>(bytes[0]), r.bit);
        }
    }
}

TEST_F(AccessTypesTest, CatalogListsExactlyTheTypesThatWorkAndDescribesFieldsAsDeclared) {
    Handle stmt(SQL_HANDLE_STMT, dbc_->get());
    ASSERT_EQ(SQLGetTypeInfo(stmt.get(), SQL_ALL_TYPES), SQL_SUCCESS);
    std::vector<std::pair<std::string, SQLSMALLINT>> types;
    // Starts at the smallest SQLSMALLINT, so the first row always passes the ordering check.
    SQLSMALLINT previous = -32768;
    while (SQLFetch(stmt.get()) == SQL_SUCCESS) {
        char name[64] = {};
        SQLSMALLINT type = 0;
        SQLLEN indicator = 0;
        ASSERT_EQ(SQLGetData(stmt.get(), 1, SQL_C_CHAR, name, sizeof name, &indicator),
                  SQL_SUCCESS);
        // For a fixed-size C type, a buffer length of 0 is ignored.
        ASSERT_EQ(SQLGetData(stmt.get(), 2, SQL_C_SSHORT, &type, 0, &indicator), SQL_SUCCESS);
        EXPECT_LE(previous, type) << "ordered by DATA_TYPE";
        previous = type;
        types.emplace_back(name, type);
    }
    ASSERT_FALSE(types.empty());
    // Every type listed makes a field that describes itself as that type, through
    // SQLDescribeCol and SQLColumns alike.
    for (const auto& [name, type] : types) {
        // Every listed type must create a field that reports the same type code and name through
        // both SQLDescribeCol and SQLColumns.
        SCOPED_TRACE(name);
        ASSERT_EQ(run("CREATE TABLE t (f " + name + ")"), SQL_SUCCESS)
            << (last_diag.empty() ? "" : last_diag[0].message);
        EXPECT_EQ(describe("SELECT f FROM t").type, type);
        EXPECT_EQ(describe("SELECT f FROM t").type_name, name);
        Handle columns(SQL_HANDLE_STMT, dbc_->get());
        ASSERT_EQ(SQLColumns(columns.get(), nullptr, 0, nullptr, 0,
                             reinterpret_cast<SQLCHAR*>(const_cast<char*>("t")), SQL_NTS, nullptr,
                             0),
                  SQL_SUCCESS);
        ASSERT_EQ(SQLFetch(columns.get()), SQL_SUCCESS);
        SQLSMALLINT listed = 0;
        char listed_name[64] = {};
        SQLLEN indicator = 0;
        // In SQLColumns' result set, column 5 is DATA_TYPE and column 6 is TYPE_NAME.
        SQLGetData(columns.get(), 5, SQL_C_SSHORT, &listed, 0, &indicator);
        SQLGetData(columns.get(), 6, SQL_C_CHAR, listed_name, sizeof listed_name, &indicator);
        EXPECT_EQ(listed, type);
        EXPECT_EQ(std::string(listed_name), name);
        ASSERT_EQ(run("DROP TABLE t"), SQL_SUCCESS);
    }
    // The timestamp's size tells clients to send whole seconds.
    Handle timestamp(SQL_HANDLE_STMT, dbc_->get());
    ASSERT_EQ(SQLGetTypeInfo(timestamp.get(), SQL_TYPE_TIMESTAMP), SQL_SUCCESS);
    ASSERT_EQ(SQLFetch(timestamp.get()), SQL_SUCCESS);
    SQLINTEGER size = 0;
    SQLLEN indicator = 0;
    ASSERT_EQ(SQLGetData(timestamp.get(), 3, SQL_C_SLONG, &size, 0, &indicator), SQL_SUCCESS);
    // 19 is the length of 'yyyy-mm-dd hh:mm:ss', leaving no room for fractional seconds.
    EXPECT_EQ(size, 19);
}

TEST_F(AccessTypesTest, DefinitionsInAccessFormsAndTheirLimits) {
    // The limits shown: TEXT up to 255, BINARY up to 510, DECIMAL precision up to 28 with scale no
    // larger than precision, and one COUNTER per table. SQLite's own table forms are refused with
    // 42000.
    const struct {
        const char* ddl;
        const char* refused; // the SQLSTATE, or empty when the definition is taken
    } cases[] = {
        {"CREATE TABLE t (a DOUBLE PRECISION, b CHARACTER VARYING(9), c NATIONAL CHAR(3))", ""},
        {"CREATE TABLE t (a TEXT(10) WITH COMPRESSION NOT NULL, b LONG UNIQUE)", ""},
        {"CREATE TABLE t (a LONG, b SHORT, CONSTRAINT pk PRIMARY KEY (a, b))", ""},
        {"CREATE TABLE IF NOT EXISTS t (a BIT DEFAULT True, b DATETIME DEFAULT #1/31/2027#)", ""},
        {"CREATE TABLE t (a TEXT(255), b BINARY(510), c DECIMAL(28,28))", ""},
        {"CREATE TABLE t (a TEXT(256))", "42000"},
        {"CREATE TABLE t (a BINARY(511))", "42000"},
        {"CREATE TABLE t (a DECIMAL(29))", "42000"},
        {"CREATE TABLE t (a DECIMAL(5,6))", "42000"},
        {"CREATE TABLE t (a LONG(4))", "42000"},
        {"CREATE TABLE t (a COUNTER, b COUNTER)", "42000"},
        {"CREATE TABLE t (a DATETIME PRIMARY KEY)", "42000"},
        {"CREATE TABLE t (a LONG REFERENCES u (b))", "42000"},
        {"CREATE TABLE t (a LONG DEFAULT 'many')", "22018"},
        {"CREATE TABLE t (a DATETIME DEFAULT #2/30/2027#)", "22007"},
        // SQLite's own table form.
        {"CREATE TABLE t (a INTEGER PRIMARY KEY AUTOINCREMENT)", "42000"},
        {"CREATE TABLE t (a VARCHAR(9) COLLATE NOCASE)", "42000"},
        {"CREATE TABLE t (a LONG) STRICT", "42000"},
        {"CREATE TEMP TABLE t (a LONG)", "42000"},
        {"CREATE TABLE t (a BLOB)", "42000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ddl);
        // An empty refused string marks a definition that must be accepted.
        const bool accepted = *c.refused == '\0';
        EXPECT_EQ(run(c.ddl), accepted ? SQL_SUCCESS : SQL_ERROR)
            << (last_diag.empty() ? "" : last_diag[0].message);
        if (!accepted) {
            EXPECT_EQ(last_diag.size(), 1U);
            EXPECT_EQ(state(), c.refused);
        }
        // The catalog check proves that a refused definition left no table behind and an accepted
        // one made exactly one.
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM sqlite_master WHERE name = 't'"),
                  accepted ? "1" : "0");
        // IF EXISTS lets this cleanup pass whether or not the table was made.
        run("DROP TABLE IF EXISTS t");
    }
    // Defaults take their field's form; a Yes/No field is No until set.
    ASSERT_EQ(run("CREATE TABLE t (n LONG, a BIT, b DATETIME DEFAULT '1/31/2027', "
                  "c TEXT(5) DEFAULT 42)"),
              SQL_SUCCESS);
    ASSERT_EQ(run("INSERT INTO t (n) VALUES (1)"), SQL_SUCCESS);
    // Defaults take their field's form: the date text becomes a timestamp, 42 becomes '42', and
    // the BIT field with no default reads 0.
    EXPECT_EQ(query("SELECT a, b, c FROM t"),
              (Rows{{Cell{"0"}, Cell{"2027-01-31 00:00:00"}, Cell{"42"}}}));
}

TEST_F(AccessTypesTest, FieldsAddedToATableTakeTheirTypes) {
    ASSERT_EQ(run("INSERT INTO phrase (category, code, content) VALUES ('c', 'k', 'v')"),
              SQL_SUCCESS);
    for (const char* add :
         {"ALTER TABLE phrase ADD COLUMN seen DATETIME", "ALTER TABLE phrase ADD starred YESNO",
          "ALTER TABLE phrase ADD COLUMN price MONEY",
          "ALTER TABLE phrase ADD COLUMN tag TEXT(3)"}) {
        SCOPED_TRACE(add);
        ASSERT_EQ(run(add), SQL_SUCCESS) << (last_diag.empty() ? "" : last_diag[0].message);
    }
    EXPECT_EQ(describe("SELECT seen FROM phrase").type, SQL_TYPE_TIMESTAMP);
    EXPECT_EQ(describe("SELECT price FROM phrase").type_name, "CURRENCY");
    // The existing row gets No for the new Yes/No field and Null for the new date.
    EXPECT_EQ(query("SELECT starred, seen FROM phrase"), (Rows{{Cell{"0"}, Cell{}}}));
    // The added TEXT(3) enforces its length on later writes.
    EXPECT_EQ(run("UPDATE phrase SET tag = 'long'"), SQL_ERROR);
    EXPECT_EQ(state(), "22001");
    for (const char* refused : {"ALTER TABLE phrase ADD COLUMN id2 COUNTER",
                                "ALTER TABLE phrase ADD COLUMN must LONG NOT NULL",
                                "ALTER TABLE phrase ADD CONSTRAINT pk PRIMARY KEY (code)",
                                "ALTER TABLE phrase ADD COLUMN odd WIDGET"}) {
        SCOPED_TRACE(refused);
        EXPECT_EQ(run(refused), SQL_ERROR);
        EXPECT_EQ(state(), "42000");
    }
}

// pyodbc and ADO send long values piece by piece: SQLExecute asks for them with
// SQL_NEED_DATA, SQLParamData names each parameter, SQLPutData sends it.
TEST_F(AccessTypesTest, ValuesSentAtExecutionTime) {
    ASSERT_EQ(run("CREATE TABLE files (name TEXT(20), body MEMO, data LONGBINARY)"), SQL_SUCCESS);
    Handle stmt(SQL_HANDLE_STMT, dbc_->get());
    char sql[] = "INSERT INTO files (name, body, data) VALUES (?, ?, ?)";
    ASSERT_EQ(SQLPrepare(stmt.get(), reinterpret_cast<SQLCHAR*>(sql), SQL_NTS), SQL_SUCCESS);
    char name[] = "notes";
    SQLLEN name_length = SQL_NTS;
    // This indicator marks the parameter as sent at execution time. The bound value pointer then
    // becomes the token SQLParamData hands back, which is why each token's address is bound.
    SQLLEN at_execution = SQL_LEN_DATA_AT_EXEC(0);
    int body_token = 2;
    int data_token = 3;
    ASSERT_EQ(SQLBindParameter(stmt.get(), 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 20, 0, name,
                               0, &name_length),
              SQL_SUCCESS);
    ASSERT_EQ(SQLBindParameter(stmt.get(), 2, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WLONGVARCHAR, 0, 0,
                               &body_token, 0, &at_execution),
              SQL_SUCCESS);
    ASSERT_EQ(SQLBindParameter(stmt.get(), 3, SQL_PARAM_INPUT, SQL_C_BINARY, SQL_LONGVARBINARY, 0,
                               0, &data_token, 0, &at_execution),
              SQL_SUCCESS);
    // Sending before being asked is out of sequence.
    EXPECT_EQ(SQLPutData(stmt.get(), name, 1), SQL_ERROR);
    EXPECT_EQ(diagnostics(SQL_HANDLE_STMT, stmt.get()).at(0).sqlstate, "HY010");

    ASSERT_EQ(SQLExecute(stmt.get()), SQL_NEED_DATA);
    SQLPOINTER token = nullptr;
    // The first SQLParamData names parameter 2 by returning its token. Parameter 1 was bound
    // normally.
    ASSERT_EQ(SQLParamData(stmt.get(), &token), SQL_NEED_DATA);
    EXPECT_EQ(token, &body_token);
    const std::u16string part = u"Caf\u00E9 \u20AC ";
    for (int i = 0; i < 1000; ++i) {
        // Lengths for SQLPutData are in bytes, so each UTF-16 piece sends two bytes per unit.
        ASSERT_EQ(SQLPutData(stmt.get(), const_cast<char16_t*>(part.data()),
                             static_cast<SQLLEN>(part.size() * 2)),
                  SQL_SUCCESS);
    }
    ASSERT_EQ(SQLParamData(stmt.get(), &token), SQL_NEED_DATA);
    EXPECT_EQ(token, &data_token);
    std::string bytes;
    for (int b = 0; b < 256; ++b) {
        bytes += static_cast<char>(b);
    }
    // All 256 byte values go in two pieces of 100 and 156 bytes, which the driver must join.
    ASSERT_EQ(SQLPutData(stmt.get(), bytes.data(), 100), SQL_SUCCESS);
    ASSERT_EQ(SQLPutData(stmt.get(), bytes.data() + 100, 156), SQL_SUCCESS);
    // The last SQLParamData runs the insert and returns SQL_SUCCESS.
    ASSERT_EQ(SQLParamData(stmt.get(), &token), SQL_SUCCESS);

    std::string expected_body;
    for (int i = 0; i < 1000; ++i) {
        // The text expected back for each UTF-16 piece.
        expected_body += "Caf\xE9 \x80 ";
    }
    // The blob is compared as hex on both sides, against an X'' literal built from the same bytes.
    EXPECT_EQ(query("SELECT name, body, hex(data) = hex(X'" +
                    [&] {
                        static constexpr char hex[] = "0123456789ABCDEF";
                        std::string h;
                        for (unsigned char c : bytes) {
                            // High nibble first, then low.
                            h += hex[c >> 4];
                            h += hex[c & 15];
                        }
                        return h;
                    }() +
                    "') FROM files"),
              (Rows{{Cell{"notes"}, Cell{expected_body}, Cell{"1"}}}));

    // Null sent at execution time, and the statement run again asks again.
    ASSERT_EQ(SQLExecute(stmt.get()), SQL_NEED_DATA);
    ASSERT_EQ(SQLParamData(stmt.get(), &token), SQL_NEED_DATA);
    // SQL_NULL_DATA stores Null for the body, while the zero-length put gives data an empty value,
    // length 0.
    ASSERT_EQ(SQLPutData(stmt.get(), nullptr, SQL_NULL_DATA), SQL_SUCCESS);
    ASSERT_EQ(SQLParamData(stmt.get(), &token), SQL_NEED_DATA);
    ASSERT_EQ(SQLPutData(stmt.get(), bytes.data(), 0), SQL_SUCCESS);
    ASSERT_EQ(SQLParamData(stmt.get(), &token), SQL_SUCCESS);
    // The second execution made row 2.
    EXPECT_EQ(query("SELECT body IS NULL, length(data) FROM files WHERE rowid = 2"),
              (Rows{{Cell{"1"}, Cell{"0"}}}));
    // A cancel in the middle ends the sequence; nothing is stored.
    ASSERT_EQ(SQLExecute(stmt.get()), SQL_NEED_DATA);
    ASSERT_EQ(SQLParamData(stmt.get(), &token), SQL_NEED_DATA);
    ASSERT_EQ(SQLCancel(stmt.get()), SQL_SUCCESS);
    // After the cancel, the sequence is over, so SQLParamData fails and the count stays at 2.
    EXPECT_EQ(SQLParamData(stmt.get(), &token), SQL_ERROR);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM files"), "2");
}

// A library made before the engine kept the Access types: its phrase history's happened_at,
// text in the file, reads as a date and, for the program, as the same text as before.
TEST_F(AccessTypesTest, LibrariesFromBeforeReadTheirDatesAsDates) {
    // The file is written directly with SQLite while no ODBC connection is open, and the
    // connection is reopened afterwards.
    disconnect();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(library_path().c_str(), &db), SQLITE_OK);
    // SQLite's own table form: AUTOINCREMENT and COLLATE NOCASE, which the driver refuses in its
    // DDL. Only a file written this way can hold such a table.
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE phrase_history (HistoryID INTEGER PRIMARY KEY "
                           "AUTOINCREMENT, change_no INTEGER NOT NULL, happened_at DATETIME, "
                           "what_happened VARCHAR(32) COLLATE NOCASE); INSERT INTO "
                           "phrase_history (change_no, happened_at, what_happened) VALUES (1, "
                           "'2026-05-01 10:00:00', 'text changed')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    ASSERT_EQ(connect(), SQL_SUCCESS);
    // The field is declared DATETIME but holds text, and must still describe itself as a
    // timestamp.
    EXPECT_EQ(describe("SELECT happened_at FROM phrase_history").type, SQL_TYPE_TIMESTAMP);
    // A report over the history: the dates its expressions pass on are dates too.
    EXPECT_EQ(describe("SELECT MAX(happened_at) AS latest FROM phrase_history").type,
              SQL_TYPE_TIMESTAMP);
    // Column 2 is described by passing 2, because column 1 is the grouped text.
    EXPECT_EQ(describe("SELECT what_happened, Nz(h.happened_at, Now()) FROM phrase_history h "
                       "GROUP BY what_happened",
                       2)
                  .type,
              SQL_TYPE_TIMESTAMP);
    // Compared with a text literal, the value comes back as the same text as before.
    EXPECT_EQ(scalar("SELECT happened_at FROM phrase_history WHERE happened_at < "
                     "'2026-06-01 00:00:00'"),
              "2026-05-01 10:00:00");
    // Compared with a date literal, the text compares as a date.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM phrase_history WHERE happened_at < #6/1/2026#"), "1");
    SQLRETURN rc = SQL_ERROR;
    SQLLEN indicator = 0;
    const auto bytes = read("SELECT happened_at FROM phrase_history", SQL_C_TYPE_TIMESTAMP,
                            sizeof(SQL_TIMESTAMP_STRUCT), rc, indicator);
    ASSERT_EQ(rc, SQL_SUCCESS);
    SQL_TIMESTAMP_STRUCT ts{};
    std::memcpy(&ts, bytes.data(), sizeof ts);
    EXPECT_EQ(ts.month, 5);
    EXPECT_EQ(ts.hour, 10);
}

} // namespace
} // namespace brevicor::test
