// The functions behind Access SQL's operators and built-in functions, given to SQLite on every
// engine connection. The statement translation (access_sql.cpp) writes calls to them:
//
//   a + b        brevicor_plus      joins text, adds numbers, a date plus days; text that is
//                                   not a number added to a number is refused (22018)
//   a & b        brevicor_concat    joins anything as text; Null counts as ""
//   a - b, a * b, a / b, a \ b, a Mod b, a % b, a ^ b, -a
//                brevicor_minus, _times, _divide, _int_divide, _mod, _remainder, _power,
//                _negate: numbers only, numeric text as its number, never text turned to 0
//   the argument of Abs, Round, Sum, Avg, Total, Sign, and of CAST(... AS a number)
//                brevicor_number: the same rule
//   a value written into a field
//                brevicor_store(value, declaration, column): the field's form of the value
//   Len, Left, Right, Mid, UCase, LCase, InStr, Now, Date, Time, Year, Month, Day, Hour,
//   Minute, Second, Weekday, DateAdd, DateDiff, DateSerial, CDate, and the ODBC functions
//   {fn ...} that have no SQLite twin: brevicor_<name>
//
// A refusal is raised with its standard message, which describe_sqlite_failure turns back
// into the SQLSTATE.
#pragma once

#include <sqlite3.h>

namespace brevicor::engine {

// Registers every function on `db`. Returns an SQLite result code.
int register_access_functions(sqlite3* db);

} // namespace brevicor::engine
