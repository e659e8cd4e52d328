// The SQL an Access client writes, through the real driver manager: operators that never turn
// text into a number, date literals, Access's functions and ODBC's escapes, Access's forms of
// SELECT and DELETE, and statements the engine must refuse without changing the library.
#include "library_fixture.hpp"

#include <sqlucode.h>

#include <ctime>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace brevicor::test {
namespace {

// What a statement gave: its first diagnostic's SQLSTATE, or the first cell of its first row.
struct Outcome {
    // Holds only the first diagnostic's SQLSTATE, and stays empty when the statement left none.
    std::string state;
    Cell value;
    // The defaulted comparison checks both members. A case expecting a value therefore also
    // requires that no diagnostic was raised, and a refused case requires that no value was read.
    bool operator==(const Outcome&) const = default;
};

// Lets gtest print a failing outcome readably: text is shown in quotes, and a missing value is
// shown as the bare word Null.
std::ostream& operator<<(std::ostream& out, const Outcome& o) {
    return out << "{state '" << o.state << "', value "
               << (o.value ? "'" + *o.value + "'" : std::string("Null")) << "}";
}

Outcome gives(const char* value) {
    return {"", Cell{value}};
}
Outcome gives_null() {
    return {"", Cell{}};
}
// A refused statement yields no row, so its expected value is always empty.
Outcome refused(const char* state) {
    return {state, Cell{}};
}

class AccessSqlTest : public LibraryTest {
protected:
    // Every test starts connected, with one phrase row (category 'Greetings', code 'hi', content
    // 'Hello.'). Cases that say FROM phrase read that row.
    void SetUp() override {
        LibraryTest::SetUp();
        ASSERT_EQ(connect(), SQL_SUCCESS);
        ASSERT_EQ(run("INSERT INTO phrase (category, code, content) VALUES ('Greetings', 'hi', "
                      "'Hello.')"),
                  SQL_SUCCESS);
    }

    // Runs the text with its explicit byte length rather than SQL_NTS. The first cell is read only
    // when both execute and fetch return exactly SQL_SUCCESS, so an execute that returns
    // SQL_SUCCESS_WITH_INFO records no value.
    Outcome outcome(const std::string& sql) {
        Handle stmt(SQL_HANDLE_STMT, dbc_->get());
        auto* text = reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.data()));
        SQLRETURN rc = SQLExecDirect(stmt.get(), text, static_cast<SQLINTEGER>(sql.size()));
        Outcome out;
        if (rc == SQL_SUCCESS && SQLFetch(stmt.get()) == SQL_SUCCESS) {
            char buffer[512];
            SQLLEN indicator = 0;
            // A value of 512 bytes or more would be truncated, and SQLGetData would then return
            // SQL_SUCCESS_WITH_INFO, leaving out.value empty.
            rc = SQLGetData(stmt.get(), 1, SQL_C_CHAR, buffer, sizeof buffer, &indicator);
            if (rc == SQL_SUCCESS && indicator != SQL_NULL_DATA) {
                out.value = std::string(buffer, static_cast<std::size_t>(indicator));
            }
        }
        // Collected while the statement handle still lives, before Handle's destructor frees it.
        // The result also feeds state().
        last_diag = diagnostics(SQL_HANDLE_STMT, stmt.get());
        if (!last_diag.empty()) {
            out.state = last_diag[0].sqlstate;
        }
        return out;
    }

    // The expression may carry its own FROM clause, as in "category + ': ' + code FROM phrase".
    Outcome select(const std::string& expression) { return outcome("SELECT " + expression); }

    // Executes the statement, then describes result column 1. It returns the SQL type and, when
    // asked, the column label.
    SQLSMALLINT described_type(const std::string& sql, std::string* name = nullptr) {
        Handle stmt(SQL_HANDLE_STMT, dbc_->get());
        auto* text = reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.data()));
        EXPECT_EQ(SQLExecDirect(stmt.get(), text, SQL_NTS), SQL_SUCCESS) << sql;
        SQLCHAR label[256] = {};
        SQLSMALLINT length = 0;
        SQLSMALLINT type = 0;
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        SQLSMALLINT nullable = 0;
        EXPECT_EQ(SQLDescribeCol(stmt.get(), 1, label, sizeof label, &length, &type, &size, &digits,
                                 &nullable),
                  SQL_SUCCESS);
        if (name != nullptr) {
            *name = reinterpret_cast<char*>(label);
        }
        return type;
    }

    // Reads the whole library file as raw bytes, so a before-and-after comparison catches any
    // change to the file.
    std::string library_bytes() const {
        std::ifstream in(library_path(), std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }

    // Empty when the last recorded call left no diagnostic.
    std::string state() const { return last_diag.empty() ? "" : last_diag[0].sqlstate; }
};

TEST_F(AccessSqlTest, OperatorsHaveAccessMeaningAndNeverTurnTextIntoNumbers) {
    // SQLSTATE 22018 means an invalid character value for a cast, and 22012 means division by
    // zero. The case "-2 ^ 2" giving -4 shows that ^ binds tighter than unary minus. The case "'n'
    // & 1 + 2" first adds 1 + 2 to get 3, then joins that to 'n', giving "n3". A date difference
    // counts days: January's 31 plus a non-leap February's 28 give 59.
    const struct {
        const char* expression;
        Outcome expected;
    } cases[] = {
        // + joins text, adds numbers, adds numeric text to numbers; Null gives Null.
        {"'Hello' + ' Bye.'", gives("Hello Bye.")},
        {"category + ': ' + code FROM phrase", gives("Greetings: hi")},
        {"1 + 2", gives("3")},
        {"'2' + 3", gives("5")},
        {"'a' + 1", refused("22018")},
        {"Null + 'a'", gives_null()},
        // & joins anything as text, Null as nothing; SQLite's || still joins.
        {"'a' & 3 & Null", gives("a3")},
        {"3 & 4", gives("34")},
        {"Null & Null", gives_null()},
        {"'x' || 2", gives("x2")},
        // Arithmetic: Access's division, whole division, Mod and ^; text is refused.
        {"5 / 2", gives("2.5")},
        {"7 \\ 2", gives("3")},
        {"7 Mod 3", gives("1")},
        {"2 ^ 10", gives("1024")},
        {"-2 ^ 2", gives("-4")},
        {"'10' * 2", gives("20")},
        {"'abc' * 2", refused("22018")},
        {"'abc' - 1", refused("22018")},
        {"-code FROM phrase", refused("22018")},
        {"1 / 0", refused("22012")},
        // SQLite's numeric functions and casts take numbers, and text that is a number, only.
        {"Abs('-3') + Round(2.567, 1)", gives("5.6")},
        {"CAST('12' AS INTEGER) + 1", gives("13")},
        {"CAST('12abc' AS INTEGER)", refused("22018")},
        {"SUM(content) FROM phrase", refused("22018")},
        {"CAST(12 AS TEXT) || 'x'", gives("12x")},
        {"7 Mod 0", refused("22012")},
        // Dates take days with + and -, and give days between them.
        {"#2027-01-31# + 1", gives("2027-02-01 00:00:00")},
        {"#2027-03-01# - #2027-01-01#", gives("59")},
        {"#2027-01-01# - 0.5", gives("2026-12-31 12:00:00")},
        // Precedence: & below + and above comparison, as Access has it.
        {"'n' & 1 + 2", gives("n3")},
        {"IIf('a' & 'b' = 'ab', 'yes', 'no')", gives("yes")},
    };
    // Each case runs as its own SELECT, and SCOPED_TRACE names the expression in any failure.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(select(c.expression), c.expected);
    }
}

TEST_F(AccessSqlTest, UpdatesJoinTextAndRefuseToWriteNumbersMadeFromText) {
    ASSERT_EQ(run("UPDATE phrase SET content = content + ' Bye.'"), SQL_SUCCESS);
    EXPECT_EQ(scalar("SELECT content FROM phrase"), "Hello. Bye.");
    ASSERT_EQ(run("UPDATE phrase SET content = content & ' Ciao.'"), SQL_SUCCESS);
    EXPECT_EQ(scalar("SELECT content FROM phrase"), "Hello. Bye. Ciao.");

    // Each update would store a number made from text, or text where a number belongs. Each must
    // fail with 22018.
    for (const char* sql :
         {"UPDATE phrase SET content = 'a' + 1", "UPDATE phrase SET content = content * 1",
          "UPDATE phrase SET code = -code", "UPDATE phrase SET content = abs(content)",
          "UPDATE phrase SET PhraseID = 'seven'"}) {
        SCOPED_TRACE(sql);
        // state() reads last_diag, which this check expects run to have filled.
        EXPECT_EQ(run(sql), SQL_ERROR);
        EXPECT_EQ(state(), "22018");
    }
    // The row is unchanged after all five refusals, so a refused UPDATE writes nothing.
    EXPECT_EQ(query("SELECT PhraseID, code, content FROM phrase"),
              (Rows{{Cell{"1"}, Cell{"hi"}, Cell{"Hello. Bye. Ciao."}}}));
}

TEST_F(AccessSqlTest, DateLiteralsInEveryFormAccessAndOdbcTake) {
    // Every accepted form reads back as the same 'YYYY-MM-DD hh:mm:ss' text. A bare time lands on
    // one fixed base day. An impossible day or month is refused with 22007 (invalid datetime
    // format). A fractional second that cannot be kept is refused with 22008 (datetime field
    // overflow), while a fraction of .000 is accepted.
    const struct {
        const char* literal;
        Outcome expected;
    } cases[] = {
        {"#2027-01-31#", gives("2027-01-31 00:00:00")},
        {"#1/31/2027#", gives("2027-01-31 00:00:00")},
        {"#1/31/27#", gives("2027-01-31 00:00:00")},
        {"#1/31/2027 10:30:15 PM#", gives("2027-01-31 22:30:15")},
        {"#12:05 AM#", gives("1899-12-30 00:05:00")},
        {"#2027-01-31 10:30#", gives("2027-01-31 10:30:00")},
        {"#31-Jan-2027#", gives("2027-01-31 00:00:00")},
        {"#January 31, 2027#", gives("2027-01-31 00:00:00")},
        {"{d '2027-01-31'}", gives("2027-01-31 00:00:00")},
        {"{t '10:30:00'}", gives("1899-12-30 10:30:00")},
        {"{ts '2027-01-31 10:30:00'}", gives("2027-01-31 10:30:00")},
        {"{ts '2027-01-31 10:30:00.000'}", gives("2027-01-31 10:30:00")},
        {"DATE '2027-01-31'", gives("2027-01-31 00:00:00")},
        {"TIMESTAMP '2027-01-31 10:30:00'", gives("2027-01-31 10:30:00")},
        // Days that do not exist, and what the library cannot keep.
        {"#31/31/2027#", refused("22007")},
        {"#13/1/2027#", refused("22007")},
        {"#2027-02-29#", refused("22007")},
        {"#0099-12-31#", refused("22007")},
        {"{d '2027-1-31 10:00:00'}", refused("22007")},
        {"{ts '2027-01-31 10:30:00.5'}", refused("22008")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.literal);
        EXPECT_EQ(select(c.literal), c.expected);
        // Only literals that were accepted are described, and each must come out as
        // SQL_TYPE_TIMESTAMP whatever form it was written in.
        if (c.expected.state.empty()) {
            EXPECT_EQ(described_type(std::string("SELECT ") + c.literal), SQL_TYPE_TIMESTAMP);
        }
    }
}

TEST_F(AccessSqlTest, AccessFunctionsAndOdbcEscapes) {
    // Mid counts from 1, so Mid('abcdef', 2, 3) is "bcd". InStr with compare mode 0 matches
    // exactly, so 'L' is not found and the result is 0. DateAdd by a month clamps to the end of a
    // shorter month. DateDiff counts boundaries crossed, so 23:00 to 01:00 the next day is 1 day.
    // "322" is DAYOFYEAR 32 joined with QUARTER 2. SQLSTATE 22023 marks an argument a function
    // cannot take.
    const struct {
        const char* expression;
        Outcome expected;
    } cases[] = {
        {"Len('caf\xE9')", gives("4")},
        {"Left('abcdef', 2)", gives("ab")},
        {"Right('abcdef', 2)", gives("ef")},
        {"Mid('abcdef', 2, 3)", gives("bcd")},
        {"Mid('abcdef', 5)", gives("ef")},
        {"UCase('caf\xE9 \xFF')", gives("CAF\xC9 \x9F")},
        {"LCase('\xC9T\xC9')", gives("\xE9t\xE9")},
        {"Trim('  a b  ')", gives("a b")},
        {"InStr('Hello', 'L')", gives("3")},
        {"InStr(4, 'Hello', 'l')", gives("4")},
        {"InStr(1, 'Hello', 'L', 0)", gives("0")},
        {"IIf(1 = 2, 'y', 'n')", gives("n")},
        {"Nz(Null)", gives("")},
        {"Nz(Null, 7)", gives("7")},
        {"Year(#2027-05-06#) & '-' & Month(#2027-05-06#) & '-' & Day(#2027-05-06#)",
         gives("2027-5-6")},
        {"DateAdd('m', 1, #2027-01-31#)", gives("2027-02-28 00:00:00")},
        {"DateAdd('yyyy', 1, #2028-02-29#)", gives("2029-02-28 00:00:00")},
        {"DateAdd('d', -1, #2027-03-01#)", gives("2027-02-28 00:00:00")},
        {"DateAdd('h', 25, #2027-01-01#)", gives("2027-01-02 01:00:00")},
        {"DateDiff('d', #2027-01-01 23:00#, #2027-01-02 01:00#)", gives("1")},
        {"DateDiff('m', #2027-01-31#, #2027-02-01#)", gives("1")},
        {"DateDiff('yyyy', #2027-12-31#, #2029-01-01#)", gives("2")},
        {"DateSerial(2027, 14, 1)", gives("2028-02-01 00:00:00")},
        {"CDate('1/31/2027')", gives("2027-01-31 00:00:00")},
        {"{fn LENGTH('ab  ')}", gives("2")},
        {"{fn UCASE('ab')} & {fn LCASE('CD')}", gives("ABcd")},
        {"{fn CONCAT('a', 'b')}", gives("ab")},
        {"{fn LOCATE('c', 'abcabc', 4)}", gives("6")},
        {"{fn SUBSTRING('abcdef', 2, 2)}", gives("bc")},
        {"{fn LEFT('abc', 1)} & {fn RIGHT('abc', 1)} & {fn LTRIM('  x')} & {fn RTRIM('y ')}",
         gives("acxy")},
        {"{fn ASCII('A')} & {fn CHAR(66)}", gives("65B")},
        {"{fn REPLACE('aXa', 'X', 'b')}", gives("aba")},
        {"{fn TIMESTAMPADD(SQL_TSI_DAY, 1, {d '2027-01-31'})}", gives("2027-02-01 00:00:00")},
        {"{fn TIMESTAMPDIFF(SQL_TSI_MONTH, {d '2027-01-31'}, {d '2027-03-01'})}", gives("2")},
        {"{fn DAYOFWEEK({d '2027-01-31'})}", gives("1")},
        {"{fn DAYOFYEAR({d '2027-02-01'})} & {fn QUARTER({d '2027-05-01'})}", gives("322")},
        {"{fn IFNULL(Null, 'x')}", gives("x")},
        {"{fn YEAR({fn CURDATE()})} = Year(Date())", gives("1")},
        // Arguments a function cannot take.
        {"Left('abc', -1)", refused("22023")},
        {"Mid('abc', 0)", refused("22023")},
        {"DateAdd('fortnight', 1, #2027-01-01#)", refused("22023")},
        {"Year('soon')", refused("22007")},
        {"DateAdd('yyyy', 8000, #2027-01-01#)", refused("22008")},
    };
    // Each expression runs as its own SELECT, traced by its text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(select(c.expression), c.expected);
    }

    // Now() is the local time of day, as Access gives it.
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char local[32];
    // Builds the local time in the same text form the engine gives for dates.
    std::strftime(local, sizeof local, "%Y-%m-%d %H:%M:%S", &tm);
    // Allows two minutes between the client's clock reading and Now(), so a slow run or a minute
    // boundary does not fail the check.
    EXPECT_EQ(select("Abs(DateDiff('n', Now(), '" + std::string(local) + "')) <= 2"), gives("1"));
    // Function results that are dates must also describe themselves as timestamps, not as text.
    EXPECT_EQ(described_type("SELECT Now()"), SQL_TYPE_TIMESTAMP);
    EXPECT_EQ(described_type("SELECT DateAdd('d', 1, Date())"), SQL_TYPE_TIMESTAMP);
}

TEST_F(AccessSqlTest, SqlGetInfoClaimsExactlyTheEscapesThatWork) {
    // One statement for each function and literal claimed; every claimed one must have one.
    const struct {
        SQLUSMALLINT info;
        SQLUINTEGER bit;
        const char* statement;
    } uses[] = {
        {SQL_STRING_FUNCTIONS, SQL_FN_STR_CONCAT, "SELECT {fn CONCAT('a', 'b')}"},
        {SQL_STRING_FUNCTIONS, SQL_FN_STR_LENGTH, "SELECT {fn LENGTH('a')}"},
        {SQL_STRING_FUNCTIONS, SQL_FN_STR_CHAR_LENGTH, "SELECT {fn CHAR_LENGTH('a')}"},
        {SQL_STRING_FUNCTIONS, SQL_FN_STR_CHARACTER_LENGTH, "SELECT {fn CHARACTER_LENGTH('a')}"},
        {SQL_STRING_FUNCTIONS, SQL_FN_STR_LCASE, "SELECT {fn LCASE('A')}"},
        {SQL_STRING_FUNCTIONS, SQL_FN_STR_UCASE, "SELECT {fn UCASE('a')}"},
        {SQL_STRING_FUNCTIONS, SQL_FN_STR_LEFT, "SELECT {fn LEFT('ab', 1)}"},
        {SQL_STRING_FUNCTIONS, SQL_FN_STR_RIGHT, "SELECT {fn RIGHT('ab', 1)}"},
        {SQL_STRING_FUNCTIONS, SQL_FN_STR_SUBSTRING, "SELECT {fn SUBSTRING('ab', 1, 1)}"},
        {SQL_STRING_FUNCTIONS, SQL_FN_STR_LTRIM, "SELECT {fn LTRIM(' a')}"},
        {SQL_STRING_FUNCTIONS, SQL_FN_STR_RTRIM, "SELECT {fn RTRIM('a ')}"},
        {SQL_STRING_FUNCTIONS, SQL_FN_STR_LOCATE, "SELECT {fn LOCATE('b', 'ab', 1)}"},
        {SQL_STRING_FUNCTIONS, SQL_FN_STR_LOCATE_2, "SELECT {fn LOCATE('b', 'ab')}"},
        {SQL_STRING_FUNCTIONS, SQL_FN_STR_REPLACE, "SELECT {fn REPLACE('ab', 'b', 'c')}"},
        {SQL_STRING_FUNCTIONS, SQL_FN_STR_ASCII, "SELECT {fn ASCII('a')}"},
        {SQL_STRING_FUNCTIONS, SQL_FN_STR_CHAR, "SELECT {fn CHAR(97)}"},
        {SQL_TIMEDATE_FUNCTIONS, SQL_FN_TD_NOW, "SELECT {fn NOW()}"},
        {SQL_TIMEDATE_FUNCTIONS, SQL_FN_TD_CURDATE, "SELECT {fn CURDATE()}"},
        {SQL_TIMEDATE_FUNCTIONS, SQL_FN_TD_CURTIME, "SELECT {fn CURTIME()}"},
        {SQL_TIMEDATE_FUNCTIONS, SQL_FN_TD_YEAR, "SELECT {fn YEAR({d '2027-01-01'})}"},
        {SQL_TIMEDATE_FUNCTIONS, SQL_FN_TD_MONTH, "SELECT {fn MONTH({d '2027-01-01'})}"},
        {SQL_TIMEDATE_FUNCTIONS, SQL_FN_TD_QUARTER, "SELECT {fn QUARTER({d '2027-01-01'})}"},
        {SQL_TIMEDATE_FUNCTIONS, SQL_FN_TD_DAYOFMONTH, "SELECT {fn DAYOFMONTH({d '2027-01-01'})}"},
        {SQL_TIMEDATE_FUNCTIONS, SQL_FN_TD_DAYOFWEEK, "SELECT {fn DAYOFWEEK({d '2027-01-01'})}"},
        {SQL_TIMEDATE_FUNCTIONS, SQL_FN_TD_DAYOFYEAR, "SELECT {fn DAYOFYEAR({d '2027-01-01'})}"},
        {SQL_TIMEDATE_FUNCTIONS, SQL_FN_TD_HOUR, "SELECT {fn HOUR({t '10:00:00'})}"},
        {SQL_TIMEDATE_FUNCTIONS, SQL_FN_TD_MINUTE, "SELECT {fn MINUTE({t '10:00:00'})}"},
        {SQL_TIMEDATE_FUNCTIONS, SQL_FN_TD_SECOND, "SELECT {fn SECOND({t '10:00:00'})}"},
        {SQL_TIMEDATE_FUNCTIONS, SQL_FN_TD_TIMESTAMPADD,
         "SELECT {fn TIMESTAMPADD(SQL_TSI_YEAR, 1, {d '2027-01-01'})}"},
        {SQL_TIMEDATE_FUNCTIONS, SQL_FN_TD_TIMESTAMPDIFF,
         "SELECT {fn TIMESTAMPDIFF(SQL_TSI_DAY, {d '2027-01-01'}, {d '2027-01-02'})}"},
        {SQL_SYSTEM_FUNCTIONS, SQL_FN_SYS_IFNULL, "SELECT {fn IFNULL(Null, 1)}"},
        {SQL_DATETIME_LITERALS, SQL_DL_SQL92_DATE, "SELECT DATE '2027-01-01'"},
        {SQL_DATETIME_LITERALS, SQL_DL_SQL92_TIME, "SELECT TIME '10:00:00'"},
        {SQL_DATETIME_LITERALS, SQL_DL_SQL92_TIMESTAMP, "SELECT TIMESTAMP '2027-01-01 10:00:00'"},
    };
    // For each of these four masks, every bit the driver claims must match an entry in `uses`
    // whose statement succeeds and returns a value. An unclaimed bit is never checked.
    for (const SQLUSMALLINT info : {SQL_STRING_FUNCTIONS, SQL_TIMEDATE_FUNCTIONS,
                                    SQL_SYSTEM_FUNCTIONS, SQL_DATETIME_LITERALS}) {
        SQLUINTEGER mask = 0;
        ASSERT_EQ(SQLGetInfo(dbc_->get(), info, &mask, sizeof mask, nullptr), SQL_SUCCESS);
        // Walks all 32 bits of the mask, so a claimed bit with no entry in the table still fails.
        for (int bit = 0; bit < 32; ++bit) {
            const SQLUINTEGER one = 1U << bit;
            if ((mask & one) == 0) {
                continue;
            }
            SCOPED_TRACE("information type " + std::to_string(info) + ", bit " +
                         std::to_string(bit));
            bool found = false;
            for (const auto& u : uses) {
                // Every entry that matches both the information type and the bit is run, not just
                // the first one.
                if (u.info == info && u.bit == one) {
                    found = true;
                    const Outcome o = outcome(u.statement);
                    EXPECT_EQ(o.state, "") << u.statement;
                    EXPECT_TRUE(o.value.has_value()) << u.statement;
                }
            }
            EXPECT_TRUE(found) << "claimed, but not shown to work";
        }
    }
    // The interval masks are checked in both directions. Each named interval is tried, and the
    // claimed mask must equal exactly the set of intervals that worked.
    for (const SQLUSMALLINT interval : {SQL_TIMEDATE_ADD_INTERVALS, SQL_TIMEDATE_DIFF_INTERVALS}) {
        SQLUINTEGER mask = 0;
        ASSERT_EQ(SQLGetInfo(dbc_->get(), interval, &mask, sizeof mask, nullptr), SQL_SUCCESS);
        const struct {
            SQLUINTEGER bit;
            const char* name;
        } names[] = {{SQL_FN_TSI_SECOND, "SECOND"},   {SQL_FN_TSI_MINUTE, "MINUTE"},
                     {SQL_FN_TSI_HOUR, "HOUR"},       {SQL_FN_TSI_DAY, "DAY"},
                     {SQL_FN_TSI_WEEK, "WEEK"},       {SQL_FN_TSI_MONTH, "MONTH"},
                     {SQL_FN_TSI_QUARTER, "QUARTER"}, {SQL_FN_TSI_YEAR, "YEAR"}};
        SQLUINTEGER shown = 0;
        for (const auto& n : names) {
            const std::string f =
                interval == SQL_TIMEDATE_ADD_INTERVALS
                    ? std::string("{fn TIMESTAMPADD(SQL_TSI_") + n.name + ", 1, {d '2027-01-01'})}"
                    : std::string("{fn TIMESTAMPDIFF(SQL_TSI_") + n.name +
                          ", {d '2027-01-01'}, {d '2028-01-01'})}";
            const Outcome o = select(f);
            EXPECT_EQ(o.state, "") << f;
            // A bit is counted only when its statement raised no diagnostic. An interval missing
            // from `names` can therefore never be counted, and a mask that claims one fails the
            // equality check.
            shown |= o.state.empty() ? n.bit : 0;
        }
        EXPECT_EQ(mask, shown);
    }
}

TEST_F(AccessSqlTest, AccessFormsOfSelectAndDelete) {
    for (const char* code : {"b", "c", "d"}) {
        ASSERT_EQ(run(std::string("INSERT INTO phrase (category, code, content) VALUES ('G', '") +
                      code + "', 'x')"),
                  SQL_SUCCESS);
    }
    // The order is text descending, so 'hi' sorts above 'd', and TOP 2 stops after two rows.
    EXPECT_EQ(query("SELECT TOP 2 code FROM phrase ORDER BY code DESC"),
              (Rows{{Cell{"hi"}}, {Cell{"d"}}}));
    // TOP with PERCENT is refused with 42000 rather than read as plain TOP.
    EXPECT_EQ(outcome("SELECT TOP 10 PERCENT code FROM phrase").state, "42000");
    EXPECT_EQ(query("SELECT DISTINCTROW category FROM phrase WHERE code = 'b'"),
              (Rows{{Cell{"G"}}}));
    // A result column keeps the name of the text the client wrote.
    std::string name;
    // With no alias, the label is the expression exactly as the client wrote it.
    described_type("SELECT category + ': ' + code FROM phrase", &name);
    EXPECT_EQ(name, "category + ': ' + code");
    described_type("SELECT category & code AS both FROM phrase", &name);
    EXPECT_EQ(name, "both");

    ASSERT_EQ(run("DELETE * FROM phrase WHERE code = 'b'"), SQL_SUCCESS);
    ASSERT_EQ(run("DELETE phrase.* FROM phrase WHERE code = 'c'"), SQL_SUCCESS);
    // The fixture row plus three inserted rows make four. Each of the two DELETE forms removes
    // one, which leaves 2.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM phrase"), "2");
}

TEST_F(AccessSqlTest, EveryValueWrittenTakesItsFieldsForm) {
    // Each field type decides how a written value is stored. '12' and 12.4 both become the integer
    // 12, 5 becomes the text '5', and 'yes', -1, 7 and True all become 1.
    ASSERT_EQ(run("CREATE TABLE log (id COUNTER, n LONG, at DATETIME, note TEXT(20), done BIT)"),
              SQL_SUCCESS)
        << state();
    // VALUES, INSERT ... SELECT with and without *, WITH ... INSERT, UPDATE: each converts.
    for (const char* sql : {
             "INSERT INTO log (n, at, note, done) VALUES ('12', '1/31/2027', 5, 'yes')",
             "INSERT INTO log (n, at, note, done) SELECT 12.4, #1/31/2027#, 5, -1",
             "INSERT INTO log SELECT * FROM (SELECT Null, '12', '2027-01-31', 5, 7)",
             "WITH x AS (SELECT 12 AS n) INSERT INTO log (n, at, note, done) "
             "SELECT n, {d '2027-01-31'}, 5, True FROM x",
         }) {
        SCOPED_TRACE(sql);
        ASSERT_EQ(run(sql), SQL_SUCCESS) << state();
        // Checks only the newest row, using MAX(id), and typeof confirms the storage class, not
        // just the text.
        EXPECT_EQ(query("SELECT n, typeof(n), at, note, typeof(note), done FROM log "
                        "WHERE id = (SELECT MAX(id) FROM log)"),
                  (Rows{{Cell{"12"}, Cell{"integer"}, Cell{"2027-01-31 00:00:00"}, Cell{"5"},
                         Cell{"text"}, Cell{"1"}}}));
    }
    // at + 1 adds one day. Writing Null to a Yes/No field stores 0.
    ASSERT_EQ(run("UPDATE log SET at = at + 1, done = Null"), SQL_SUCCESS) << state();
    // DISTINCT returning a single row shows that all four rows ended identical.
    EXPECT_EQ(query("SELECT DISTINCT at, done FROM log"),
              (Rows{{Cell{"2027-02-01 00:00:00"}, Cell{"0"}}}));
    EXPECT_EQ(run("INSERT INTO log (n) VALUES ('twelve')"), SQL_ERROR);
    EXPECT_EQ(state(), "22018");
    // The message must name the field that refused the value.
    EXPECT_NE(last_diag[0].message.find("'n'"), std::string::npos) << last_diag[0].message;
    EXPECT_EQ(run("INSERT INTO log (at) VALUES ('someday')"), SQL_ERROR);
    EXPECT_EQ(state(), "22007");
    // Four rows remain from the loop, so the two refused inserts added nothing.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM log"), "4");
}

// Statements a careless or hostile client sends: each gets one SQLSTATE and a message naming
// what was refused, and the library file stays as it was.
TEST_F(AccessSqlTest, HostileStatementsAreRefusedWithoutChangingTheLibrary) {
    // Wraps the expression 500 times in IIf. The engine must refuse nesting that deep with a
    // message containing "deep".
    std::string nested = "1";
    for (int i = 0; i < 500; ++i) {
        nested = "IIf(1 = 1, " + nested + ", 0)";
    }
    // 100000 bytes: too long for the code field (22001, string data right truncation, naming the
    // field), yet the memo-like content field takes it at the end of the test.
    const std::string long_literal(100000, 'x');
    const struct {
        std::string sql;
        const char* state;
        const char* named; // a piece of text the message must hold
    } cases[] = {
        {"CREATE TABLE t (a VARCHARS(20))", "42000", "VARCHARS"},
        {"CREATE TABLE t (a TEXT(0))", "42000", "TEXT(0)"},
        {"CREATE TABLE t (a DECIMAL(40,2))", "42000", "DECIMAL(40"},
        {"CREATE TABLE t (a LONG CHECK (a > 0))", "42000", "CHECK"},
        {"CREATE TABLE t (a MEMO, b TEXT(10) PRIMARY KEY)", "42000", "'b'"},
        {"ALTER TABLE phrase ADD COLUMN extra BLOBBY", "42000", "BLOBBY"},
        {"SELECT #31/31/2027#", "22007", "31/31/2027"},
        {"UPDATE phrase SET content = 'a' + 1", "22018", "'a'"},
        {"UPDATE phrase SET code = '" + long_literal + "'", "22001", "code"},
        {"SELECT " + nested, "42000", "deep"},
    };
    // A snapshot of the file's bytes, compared after all the refusals.
    const std::string before = library_bytes();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql.substr(0, 60));
        EXPECT_EQ(run(c.sql), SQL_ERROR);
        // Exactly one diagnostic per refusal, not a chain of records.
        ASSERT_EQ(last_diag.size(), 1U);
        EXPECT_EQ(state(), c.state);
        EXPECT_NE(last_diag[0].message.find(c.named), std::string::npos) << last_diag[0].message;
    }
    EXPECT_EQ(library_bytes(), before);
    // A long literal the library can hold is no trouble.
    ASSERT_EQ(run("UPDATE phrase SET content = '" + long_literal + "'"), SQL_SUCCESS);
    // Len counts the whole stored literal, so nothing was cut.
    EXPECT_EQ(scalar("SELECT Len(content) FROM phrase"), "100000");
}

} // namespace
} // namespace brevicor::test
