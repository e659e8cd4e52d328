// The store's reads and writes against a real library file.
#include "store/phrase_queries.h"
#include "tests/native/support/fake_controls.h"
#include "tests/native/support/library_fixture.h"

namespace brevicor::testing {
namespace {

using PhraseQueriesTest = StoreTest;

// Builds a combo whose selected item, at index 1, is the given text, so AddPhrase takes that text
// as the category. The "other" item at index 0 makes the test depend on the selection rather than
// on the first entry.
FakeComboBox ComboSelecting(const std::string& text) {
    FakeComboBox combo;
    combo.AppendItem("other");
    combo.AppendItem(text);
    combo.SetCurSel(1);
    return combo;
}

// Each case pairs typed text with the bytes the row must hold. Every apostrophe becomes the marker
// pair from the table, including a lone trailing one and two in a row. Backquotes and empty
// content pass through unchanged.
TEST_F(PhraseQueriesTest, AddPhraseStoresApostrophesAsTheMarkerPair) {
    struct Case {
        std::string typed;
        std::string stored;
    } cases[] = {
        {"it's", "it\xAC\x60s"},
        {"''", "\xAC\x60\xAC\x60"},
        {"the end'", "the end\xAC\x60"},
        {"plain `text`", "plain `text`"},
        {"", ""},
    };
    FakeComboBox category = ComboSelecting("Greetings");
    int n = 0;
    for (const Case& c : cases) {
        // A distinct code per case, "code0" to "code4", so each SELECT finds exactly the one row
        // just added.
        std::string code = "code" + std::to_string(n++);
        WriteResult result = AddPhrase(category, code, c.typed);
        EXPECT_TRUE(result.stored) << result.message;
        auto rows = Query("SELECT category, content FROM phrase WHERE code = '" + code + "'");
        ASSERT_EQ(rows.size(), 1u) << c.typed;
        EXPECT_EQ(rows[0][0], "Greetings");
        EXPECT_EQ(rows[0][1], c.stored) << c.typed;
    }
}

// Each value serves at once as category, code and lookup key, so quotes and statement text are
// checked in every position. The "Keep" row inserted first must be the only row left when the loop
// ends.
TEST_F(PhraseQueriesTest, HostileValuesRoundTripExactlyAndLeaveTheTableAlone) {
    const std::string everyByte = EveryByte();
    const std::string values[] = {
        "O'Brien",
        "'",
        "x'); DELETE FROM phrase; --",
        "a' OR '1'='1",
        "\xAC\x60 and \xE9\x80",
        everyByte.substr(0, 255),
    };
    InsertRow("Keep", "keep", "must survive");
    for (const std::string& value : values) {
        // AddCategory stores one placeholder row, which is why the count is already 1 before any
        // phrase exists.
        ASSERT_TRUE(AddCategory(value).stored) << value;
        EXPECT_EQ(CountPhrasesInCategory(value), 1) << value;

        FakeComboBox category = ComboSelecting(value);
        ASSERT_TRUE(AddPhrase(category, value, "first").stored);
        WriteResult update = UpdatePhraseContentInCategory(value, value, everyByte);
        EXPECT_TRUE(update.stored) << update.message;
        EXPECT_EQ(GetContentByCategoryAndCode(value, value), everyByte) << value;
        // The placeholder plus the added phrase make 2, which shows the update replaced content in
        // place rather than adding a row.
        EXPECT_EQ(CountPhrasesInCategory(value), 2);

        EXPECT_TRUE(DeletePhrase(value, value).write.stored);
        // Deleting the category takes its placeholder with it, so the count is back to 0 before
        // the next value.
        EXPECT_TRUE(DeleteCategory(value).stored);
        EXPECT_EQ(CountPhrasesInCategory(value), 0);
    }
    auto rows = Query("SELECT category, code, content FROM phrase");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][2], "must survive");
}

// Codes of 255 bytes and content of 9215 bytes are the largest values this test uses; the next
// test shows a 256-byte code is refused.
TEST_F(PhraseQueriesTest, LongestValuesFitTheStatementWhole) {
    // Content of 9215 bytes, every one a quote: doubled, the statement is far past 8 KiB.
    std::string quotes(9215, '\'');
    std::string code(255, 'c');
    // InsertRow returns the PhraseID, so the keyed update can be checked by id, apart from
    // category and code.
    int id = InsertRow("Big", code, "old");
    WriteResult update = UpdatePhraseContentInCategory("Big", code, quotes);
    ASSERT_TRUE(update.stored) << update.message;
    EXPECT_EQ(GetContentByPhraseId(id), quotes);

    FakeComboBox category = ComboSelecting("Big");
    std::string apostrophes(9215, '\'');
    ASSERT_TRUE(AddPhrase(category, "twice", apostrophes).stored);
    auto rows = Query("SELECT content FROM phrase WHERE code = 'twice'");
    ASSERT_EQ(rows.size(), 1u);
    // Each of the 9215 apostrophes becomes the two-byte marker pair: 2 × 9215 = 18430 bytes
    // stored.
    EXPECT_EQ(rows[0][0].size(), 2u * 9215u) << "every apostrophe stored as the marker pair";
}

// One byte past the 255 that fit. The refusal must carry a nonempty driver message, and neither
// attempt may leave any row behind, not even a placeholder.
TEST_F(PhraseQueriesTest, OverlongValuesAreRefusedWithTheDriversReason) {
    FakeComboBox category = ComboSelecting("Work");
    WriteResult longCode = AddPhrase(category, std::string(256, 'c'), "text");
    EXPECT_FALSE(longCode.stored);
    EXPECT_FALSE(longCode.message.empty());
    WriteResult longCategory = AddCategory(std::string(256, 'n'));
    EXPECT_FALSE(longCategory.stored);
    EXPECT_TRUE(Query("SELECT * FROM phrase").empty());
}

// Both rows share the code "sig" in different categories, so a lookup or update that ignored the
// category would reach the wrong row.
TEST_F(PhraseQueriesTest, KeyedFormsReachOnlyTheirOwnCategory) {
    int work = InsertRow("Work", "sig", "work text");
    int home = InsertRow("Home", "sig", "home text");

    EXPECT_EQ(GetContentByCategoryAndCode("Home", "sig"), "home text");
    // A category with no such phrase reads back as the empty string rather than as a failure.
    EXPECT_EQ(GetContentByCategoryAndCode("Elsewhere", "sig"), "");

    ASSERT_TRUE(UpdatePhraseContentInCategory("Home", "sig", "new home").stored);
    EXPECT_EQ(GetContentByPhraseId(work), "work text");
    EXPECT_EQ(GetContentByPhraseId(home), "new home");

    // The keyed update of a phrase that is not there changes nothing and still ran.
    WriteResult none = UpdatePhraseContentInCategory("Elsewhere", "sig", "x");
    EXPECT_TRUE(none.stored);
    EXPECT_EQ(GetContentByPhraseId(work), "work text");
}

// rowsLeft counts rows in the whole table, not in the category: 3 rows less one gives 2, then 1,
// then 0.
TEST_F(PhraseQueriesTest, DeletePhraseRemovesOnlyItsCategorysRowAndCountsWhatIsLeft) {
    InsertRow("Work", "sig", "w");
    InsertRow("Home", "sig", "h");
    InsertRow("Home", "other", "o");

    DeleteResult first = DeletePhrase("Home", "sig");
    EXPECT_TRUE(first.write.stored);
    EXPECT_EQ(first.rowsLeft, 2);
    EXPECT_EQ(GetContentByCategoryAndCode("Work", "sig"), "w");

    EXPECT_EQ(DeletePhrase("Work", "sig").rowsLeft, 1);
    EXPECT_EQ(DeletePhrase("Home", "other").rowsLeft, 0);
    EXPECT_EQ(CountPhrases(), 0);
}

// A category alone is a row with empty code and content, and category counts include that row.
TEST_F(PhraseQueriesTest, CategoriesExistThroughPlaceholderRows) {
    ASSERT_TRUE(AddCategory("Letters").stored);
    auto rows = Query("SELECT category, code, content FROM phrase");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"Letters", "", ""}));
    EXPECT_EQ(CountPhrasesInCategory("Letters"), 1);
    EXPECT_EQ(CountPhrasesInCategory("letters"), 1) << "names compare without regard to case";

    InsertRow("Letters", "dear", "Dear Sir");
    EXPECT_TRUE(DeleteCategory("Letters").stored);
    EXPECT_EQ(CountPhrases(), 0) << "the phrases go with their category";
}

// The name is one past the total row count, placeholders included: 11 phrases plus one placeholder
// make 12 rows, hence "Shortcut 13".
TEST_F(PhraseQueriesTest, NextShortcutNameCountsEveryRow) {
    EXPECT_EQ(NextShortcutName(), "Shortcut 1");
    for (int i = 0; i < 11; ++i) {
        InsertRow("C", "code" + std::to_string(i), "text");
    }
    AddCategory("Placeholder");
    EXPECT_EQ(CountPhrases(), 12);
    EXPECT_EQ(NextShortcutName(), "Shortcut 13");
}

} // namespace
} // namespace brevicor::testing
