// Access SQL, as clients write it, turned into the SQLite statement that does what Access does.
//
// Queries and changes (SELECT, INSERT, UPDATE, DELETE, VALUES, WITH, CREATE VIEW): operators
// with Access's meaning (& and + join text, arithmetic never turns text into 0), date literals
// (#1/31/2027#, {d '...'}, {ts '...'}, DATE '...'), Access's functions and ODBC's {fn ...},
// Access's DELETE * FROM and SELECT TOP n; every value written into a field passes through
// that field's type. Table definitions (CREATE TABLE, ALTER TABLE ... ADD) go through the
// Access type translation (access_ddl.hpp). Everything else runs as it is.
//
// Parts of a statement that need no change are copied byte for byte, so a statement without
// Access forms (the program's own) reaches SQLite exactly as written; a result column whose
// expression was rewritten keeps the name SQLite would have given the client's text.
#pragma once

#include "field_type.hpp"

#include <sqlite3.h>

#include <optional>
#include <string>
#include <vector>

namespace brevicor::engine {

struct Translation {
    enum class Kind {
        Unchanged,  // run the text as it is
        Translated, // run `text`
        Refused,    // `sqlstate` and `text` say why
    };
    Kind kind = Kind::Unchanged;
    std::string text;
    std::string sqlstate;
    // For each result column of the statement, the field type its expression has when the
    // statement says it (a date literal or a date function): empty, or shorter than the
    // columns, where it does not.
    std::vector<std::optional<FieldType>> column_types;
};

// `db` tells the types of the fields that values are written into.
Translation translate_statement(sqlite3* db, const std::string& sql);

} // namespace brevicor::engine
