// Access table definitions (CREATE TABLE, ALTER TABLE ... ADD), as Windows' Access driver takes
// them, turned into the library's own table form: every field keeps its declared type (see
// access_types.hpp), text compares ignoring case, text and binary limits are byte limits the
// driver reports as 22001, an AutoNumber never hands out a deleted value again, and a Yes/No
// field is never Null. One schema text then serves both platforms.
#pragma once

#include <string>

namespace brevicor::engine {

struct AccessDdl {
    enum class Kind {
        NotDefinition, // not CREATE TABLE or ALTER TABLE ... ADD: none of this file's business
        Translated,    // `text` is the library's form of the definition
        Refused,       // `sqlstate` and `text` say why
    };
    Kind kind = Kind::NotDefinition;
    std::string text;
    std::string sqlstate;
    // Refused because the definition is written in SQLite's own form (CHECK, COLLATE,
    // AUTOINCREMENT after PRIMARY KEY, STRICT...) rather than Access's. The driver refuses it;
    // the library set-up tool runs such a script as it is.
    bool sqlite_form = false;
};

// Looks at one statement (comments and a final ';' allowed).
AccessDdl translate_access_ddl(const std::string& sql);

} // namespace brevicor::engine
