#include "tests/wine/support/library_sql.h"

#include "store/odbc/checked.h"
#include "store/text/library_facts.h"

#include <gtest/gtest.h>

namespace brevicor::testing {

void ExecLibrarySql(const std::string& sql) {
    try {
        odbc::Connection connection(text::kConnectionString);
        odbc::Statement(connection, sql).Execute();
    } catch (const odbc::Error& error) {
        ADD_FAILURE() << sql.substr(0, 200) << ": " << error.what();
    }
}

} // namespace brevicor::testing
