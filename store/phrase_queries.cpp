/*
 * Builds every one-value read and every row write on the phrase table as quoted statement text and
 * runs each as one StoreOperation. Reads go through ReadFirstValue, which shares one column
 * buffer, and turn any failure into 0 or an empty text. Plain inserts go through RunWrite. Updates
 * and deletes go through RunRecordedWrite, which copies the affected rows into the history first.
 * Every write that ran reloads the content cache.
 */
#include "store/phrase_queries.h"

#include "store/content_cache.h"
#include "store/odbc_session.h"
#include "store/phrase_history.h"
#include "store/sql_text.h"
#include "store/store_buffers.h"

namespace brevicor {

namespace {

constexpr char kTable[] = "phrase";

// Runs a statement that returns no rows and reports whether it ran. A searched update or
// delete that matches nothing ran too. After a write that ran, the content cache is reloaded,
// so that the next preview shows the texts as they are now stored.
WriteResult RunWrite(const std::string& statement) {
    {
        // The inner scope destroys op, freeing its statement, before the cache reload starts.
        StoreOperation op(statement);
        if (!op.Executed()) {
            return WriteResult::Refused(op.Failure());
        }
    }
    LoadContentCache();
    return WriteResult::Stored();
}

// The row count as the driver wrote it; empty when it could not be read.
std::string ReadRowCountText() {
    return ReadFirstValue(FormatStatement("SELECT COUNT(PhraseID) FROM %s", kTable));
}

} // namespace

// With no diagnostic at all, the failure is reported as an unreachable library rather than as an
// empty message.
WriteResult WriteResult::Refused(const odbc::Diagnostic& failure) {
    if (failure.Empty()) {
        return WriteResult{false, "The phrase library could not be reached.", {}};
    }
    return WriteResult{false, failure.Message(), failure.SqlState()};
}

// For example, lead "L", message "M" and sqlstate "S" give "L\n\nM\n\n(SQLSTATE S)"; the last
// paragraph is dropped when there is no SQLSTATE.
std::string WriteFailureText(const std::string& lead, const WriteResult& result) {
    std::string text = lead + "\n\n" + result.message;
    if (!result.sqlstate.empty()) {
        text += "\n\n(SQLSTATE " + result.sqlstate + ")";
    }
    return text;
}

// Runs a statement, fetches its first row and returns column 1 when the row came and the text
// is not empty. Further rows are not fetched.
std::string ReadFirstValue(const std::string& statement) {
    StoreOperation op(statement);
    // Only a missing statement is checked here: a statement that failed to execute yields no row
    // at FetchRow and also reads as empty.
    if (!op.HasStatement()) {
        return {};
    }
    // The buffer is shared with other readers, so its text is copied into a std::string before any
    // further store call can overwrite it.
    op.BindColumn(1, g_columnBuffer1, &g_columnIndicator1);
    if (!op.FetchRow()) {
        return {};
    }
    return ColumnText(g_columnBuffer1, g_columnIndicator1);
}

// Only content is passed through EncodeApostrophes; category and code are only quoted. The insert
// is not recorded in the history.
WriteResult AddPhrase(const ComboBoxControl& categoryCombo, const std::string& code,
                      const std::string& content) {
    std::string category = categoryCombo.SelectedText();
    return RunWrite(
        FormatStatement("INSERT INTO %s (category, code, content) VALUES ('%s', '%s', '%s')",
                        kTable, QuoteLiteral(category).c_str(), QuoteLiteral(code).c_str(),
                        QuoteLiteral(EncodeApostrophes(content)).c_str()));
}

WriteResult UpdatePhraseContentInCategory(const std::string& category, const std::string& code,
                                          const std::string& content) {
    // The same condition selects both the rows copied into the history and the rows updated, so
    // the record matches what was overwritten.
    std::string where = FormatStatement("code = '%s' AND category = '%s'",
                                        QuoteLiteral(code).c_str(), QuoteLiteral(category).c_str());
    return RunRecordedWrite(HistoryChange::TextChanged, where,
                            FormatStatement("UPDATE %s SET content = '%s' WHERE %s", kTable,
                                            QuoteLiteral(content).c_str(), where.c_str()));
}

DeleteResult DeletePhrase(const std::string& category, const std::string& code) {
    DeleteResult result;
    std::string where = FormatStatement("category = '%s' AND code = '%s'",
                                        QuoteLiteral(category).c_str(), QuoteLiteral(code).c_str());
    result.write =
        RunRecordedWrite(HistoryChange::PhraseDeleted, where,
                         FormatStatement("DELETE FROM %s WHERE %s", kTable, where.c_str()));
    // Counted even when the delete was refused; an unreadable count comes back as 0.
    result.rowsLeft = CountPhrases();
    return result;
}

WriteResult AddCategory(const std::string& name) {
    // The empty literals make code and content empty, which is the placeholder-row shape.
    return RunWrite(
        FormatStatement("INSERT INTO %s (category, code, content) VALUES ('%s', '%s', '%s')",
                        kTable, QuoteLiteral(name).c_str(), "", ""));
}

WriteResult DeleteCategory(const std::string& name) {
    // Every row of the category, placeholder included, is recorded under one change number before
    // the delete.
    std::string where = FormatStatement("category = '%s'", QuoteLiteral(name).c_str());
    return RunRecordedWrite(HistoryChange::CategoryDeleted, where,
                            FormatStatement("DELETE FROM %s WHERE %s", kTable, where.c_str()));
}

int CountPhrases() {
    return ParseDecimal(ReadRowCountText());
}

int CountPhrasesInCategory(const std::string& category) {
    return ParseDecimal(
        ReadFirstValue(FormatStatement("SELECT COUNT(PhraseID) FROM %s WHERE category = '%s'",
                                       kTable, QuoteLiteral(category).c_str())));
}

std::string GetContentByCategoryAndCode(const std::string& category, const std::string& code) {
    return ReadFirstValue(
        FormatStatement("SELECT content FROM %s WHERE code = '%s' AND category = '%s'", kTable,
                        QuoteLiteral(code).c_str(), QuoteLiteral(category).c_str()));
}

std::string GetContentByPhraseId(int phraseId) {
    return ReadFirstValue(
        FormatStatement("SELECT content FROM %s WHERE PhraseID = %d", kTable, phraseId));
}

std::string NextShortcutName() {
    std::string count = ReadRowCountText();
    // An unreadable count gives no name, rather than "Shortcut 1", which would suggest an empty
    // library. A count of "7" gives "Shortcut 8".
    if (count.empty()) {
        return {};
    }
    return FormatStatement("%s%d", "Shortcut ", ParseDecimal(count) + 1);
}

} // namespace brevicor
