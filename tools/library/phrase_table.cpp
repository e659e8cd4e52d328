/*
 * Runs the phrase table's statements over an odbc::Connection: a row count, and a full read
 * ordered by category, code and PhraseID. It also provides an import writer whose insert and
 * update are each prepared once, then executed on every call with newly bound values.
 */
#include "tools/library/phrase_table.h"

namespace brevicor::library {

std::size_t CountRows(const odbc::Connection& connection) {
    odbc::Statement count(connection, "SELECT COUNT(*) FROM phrase");
    count.Execute();
    if (!count.Fetch()) {
        return 0;
    }
    const SQLINTEGER rows = count.Integer(1);
    // No row, or a count that is not positive, gives 0.
    return rows > 0 ? static_cast<std::size_t>(rows) : 0;
}

void ForEachRow(const odbc::Connection& connection,
                const std::function<void(const LibraryRow&)>& visit) {
    odbc::Statement select(connection, "SELECT PhraseID, category, code, content FROM phrase "
                                       "ORDER BY category, code, PhraseID");
    select.Execute();
    // One LibraryRow is reused for every row, so visit must copy anything it keeps, as ReadRows
    // does.
    LibraryRow row;
    while (select.Fetch()) {
        row.id = select.Integer(1);
        // A NULL value, which the program never writes, reads as empty text, as in the program.
        row.phrase.category = select.Text(2).value_or("");
        row.phrase.code = select.Text(3).value_or("");
        row.phrase.content = select.Text(4).value_or("");
        visit(row);
    }
}

std::vector<LibraryRow> ReadRows(const odbc::Connection& connection) {
    std::vector<LibraryRow> rows;
    ForEachRow(connection, [&](const LibraryRow& row) { rows.push_back(row); });
    return rows;
}

PhraseWriter::PhraseWriter(const odbc::Connection& connection)
    : m_insert(connection, "INSERT INTO phrase (category, code, content) VALUES (?, ?, ?)"),
      m_replace(connection, "UPDATE phrase SET content = ? WHERE PhraseID = ?") {}

void PhraseWriter::Insert(const StoredPhrase& phrase) {
    m_insert.BindText(1, phrase.category);
    m_insert.BindText(2, phrase.code);
    m_insert.BindText(3, phrase.content, true);
    m_insert.Execute();
}

void PhraseWriter::ReplaceContent(std::int32_t id, const std::string& content) {
    const SQLINTEGER key = id;
    // Values are bound in placeholder order: the new content first, then the PhraseID in the WHERE
    // clause.
    m_replace.BindText(1, content, true);
    m_replace.BindInteger(2, key);
    m_replace.Execute();
}

} // namespace brevicor::library
