// The code lists and the editor's content box, filled from a real library.
#include "store/category_list.h"
#include "store/odbc_session.h"
#include "store/phrase_queries.h"
#include "tests/native/support/fake_controls.h"
#include "tests/native/support/library_fixture.h"

namespace brevicor::testing {
namespace {

using Codes = std::vector<std::string>;

// The fixture inherits a library from StoreTest and adds one helper that lays out a category whose
// rows the fill functions must filter and keep in stored order.
class ListFillingTest : public StoreTest {
protected:
    // A category with its placeholder row first, then phrases out of alphabetical order, and
    // a phrase of another category between them.
    void AddMixedCategory() {
        // AddCategory stores the category's placeholder row, which has an empty code. Here it is
        // the first Mail row, so the editor fill must show it as the leading empty entry.
        ASSERT_TRUE(AddCategory("Mail").stored);
        InsertRow("Mail", "zulu", "text z");
        // This row of another category sits between the Mail rows. A fill that took a run of
        // adjacent rows instead of matching the category would pick it up.
        InsertRow("Other", "alpha", "other text");
        InsertRow("Mail", "Bravo", "text B");
        InsertRow("Mail", "alpha", "text a");
    }
};

// The code combo is emptied first: the "stale" entry is gone. It then gets the non-empty codes in
// the order the rows were stored, not sorted, and selects the first one.
TEST_F(ListFillingTest, CodeComboListsNonEmptyCodesInRowOrder) {
    AddMixedCategory();
    FakeComboBox combo;
    combo.AppendItem("stale");
    FillCodeCombo(combo, "mail"); // categories compare without case, as in the library
    EXPECT_EQ(combo.items, (Codes{"zulu", "Bravo", "alpha"}));
    EXPECT_EQ(combo.GetCurSel(), 0);
}

// The editor fill keeps every row, including the placeholder's empty code. It writes each row's
// content into the box, so the box ends with the text of the last matching row.
TEST_F(ListFillingTest, EditorListsEveryCodeAndLeavesTheLastRowsContent) {
    AddMixedCategory();
    FakeComboBox combo;
    FakeTextBox content;
    FillCodeComboAndContent(combo, content, "Mail");
    EXPECT_EQ(combo.items, (Codes{"", "zulu", "Bravo", "alpha"}))
        << "the placeholder row shows as an empty entry";
    EXPECT_EQ(combo.GetCurSel(), 0);
    EXPECT_EQ(content.text, "text a");
    // Four writes: the placeholder plus the three Mail phrases. The Other row is never written.
    EXPECT_EQ(content.setCount, 4) << "each row's content goes into the box in turn";
}

// A category holding only its placeholder behaves differently in each fill. The code combo ends
// empty with no selection (-1). The editor combo holds one empty entry, selected, and the
// placeholder's empty content replaces "previous".
TEST_F(ListFillingTest, PlaceholderOnlyCategory) {
    ASSERT_TRUE(AddCategory("Empty").stored);
    FakeComboBox codes;
    FillCodeCombo(codes, "Empty");
    EXPECT_TRUE(codes.items.empty());
    EXPECT_EQ(codes.GetCurSel(), -1);

    FakeComboBox editorCodes;
    FakeTextBox content;
    content.SetText("previous");
    FillCodeComboAndContent(editorCodes, content, "Empty");
    EXPECT_EQ(editorCodes.items, Codes{""});
    EXPECT_EQ(editorCodes.GetCurSel(), 0);
    EXPECT_EQ(content.text, "");
}

// For a category with no rows, both fills clear the combo. The text box keeps "previous" because
// no row ever reaches SetText.
TEST_F(ListFillingTest, UnknownCategoryEmptiesTheBoxesAndKeepsTheText) {
    InsertRow("Known", "k", "known text");
    FakeComboBox combo;
    combo.AppendItem("stale");
    FakeTextBox content;
    content.SetText("previous");
    FillCodeComboAndContent(combo, content, "Unknown");
    EXPECT_TRUE(combo.items.empty());
    EXPECT_EQ(content.text, "previous");
    FillCodeCombo(combo, "Unknown");
    EXPECT_TRUE(combo.items.empty());
}

TEST_F(ListFillingTest, NamesWithQuotesAndLongValues) {
    // 9213 plain bytes plus two high bytes make 9215. The high bytes show the content is returned
    // byte for byte.
    std::string longContent = std::string(9213, 'c') + "\xAC\x60"; // 9215 bytes
    // This is one byte more than a read returns. As the category's last row, its cut form is what
    // the box keeps.
    std::string tooLong(9216, 'd');
    std::string code255(255, 'k');
    // The apostrophes in the category name have to be matched as a value, both in the editor fill
    // and in the code fill below.
    InsertRow("O'Brien's", code255, longContent);
    InsertRow("O'Brien's", "second", tooLong);
    FakeComboBox combo;
    FakeTextBox content;
    FillCodeComboAndContent(combo, content, "O'Brien's");
    EXPECT_EQ(combo.items, (Codes{code255, "second"}));
    EXPECT_EQ(content.text, tooLong.substr(0, 9215)) << "cut to the 9216-byte buffer";

    // This gets a category of its own so that the 9215-byte text is the last, and only, row
    // written to the box.
    InsertRow("Single", "only", longContent);
    FillCodeComboAndContent(combo, content, "Single");
    EXPECT_EQ(content.text, longContent) << "9215 bytes arrive whole, stored bytes unchanged";

    FillCodeCombo(combo, "O'Brien's");
    EXPECT_EQ(combo.items, (Codes{code255, "second"}));
}

TEST_F(ListFillingTest, WithoutALibraryTheBoxesEndEmpty) {
    SKIP_FOR_TEAM_LIBRARY("it removes the library file");
    InsertRow("Mail", "code", "text");
    // The file is removed and the store reset, so the next fill connects afresh and finds no
    // library.
    RemoveLibrary();
    ResetStore();
    FakeComboBox combo;
    combo.AppendItem("stale");
    combo.SetCurSel(0);
    FakeTextBox content;
    content.SetText("previous");
    // With no library, the combo is still cleared and its selection drops to -1. The text box
    // keeps its old text.
    FillCodeComboAndContent(combo, content, "Mail");
    EXPECT_TRUE(combo.items.empty());
    EXPECT_EQ(combo.GetCurSel(), -1);
    EXPECT_EQ(content.text, "previous");

    combo.AppendItem("stale");
    FillCodeCombo(combo, "Mail");
    EXPECT_TRUE(combo.items.empty());
}

} // namespace
} // namespace brevicor::testing
