// The tray menu's category items and phrase submenus, built from a real library, and the
// identifiers its phrase items carry.
#include "store/category_list.h"
#include "store/odbc_session.h"
#include "store/phrase_menu_ids.h"
#include "store/phrase_queries.h"
#include "tests/native/support/fake_menu.h"
#include "tests/native/support/library_fixture.h"

#include <set>

namespace brevicor::testing {
namespace {

// The tray menu's fixed commands.
const std::set<unsigned> kFixedCommands = {50001, 50002, 50003, 50004, 50005, 50019, 50020};

// The text and command identifier one menu item is expected to carry.
struct Item {
    std::string text;
    unsigned id;
};

// The item count is checked with ASSERT, which returns only from this helper on a mismatch. This
// keeps the loop from indexing past the menu's items. Each text and id is then compared, labelled
// with the context and position.
void ExpectItems(const FakePopupMenu& menu, const std::vector<Item>& expected,
                 const std::string& context) {
    ASSERT_EQ(menu.items.size(), expected.size()) << context;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(menu.items[i].text, expected[i].text) << context << " item " << i;
        EXPECT_EQ(menu.items[i].id, expected[i].id) << context << " item " << i;
    }
}

// The tray popup as loaded, before the categories go in ahead of its own items.
class MenuFillingTest : public StoreTest {
protected:
    // The popup starts with the separator and Toolbox, both with id 0. Every test can then check
    // that category items are inserted ahead of them rather than appended.
    void SetUp() override {
        StoreTest::SetUp();
        m_popup.AppendItem("", 0); // the separator
        m_popup.AppendItem("Toolbox", 0);
    }
    FakePopupMenu m_popup;
};

// Category items are sorted by name without case and get ids 0, 1, 2, ... in that order. A
// category gets a submenu only if one of its phrases has a non-empty code. A phrase with empty
// content, such as "mute", is still listed.
TEST_F(MenuFillingTest, OneItemPerCategoryAheadOfTheToolbox) {
    ASSERT_TRUE(AddCategory("Alpha").stored); // placeholder only, at index 0
    int zeta = InsertRow("beta", "zeta", "z");
    int alpha2 = InsertRow("beta", "Alpha2", "a2");
    InsertRow("beta", "", "a phrase without a code is not listed");
    int alpha1 = InsertRow("beta", "alpha1", "a1");
    int noContent = InsertRow("beta", "mute", "");
    InsertRow("Delta", "", "only a codeless phrase");
    // The PhraseIDs are set by hand. 5000 lies in the directly mapped band; 12000 lies outside it
    // and must get its identifier from the table.
    Exec("INSERT INTO phrase (PhraseID, category, code, content) VALUES "
         "(5000, 'Gamma', 'five', 'x'), (12000, 'Gamma', 'twelve', 'y')");
    // BuildCategoryMenus works from the loaded category list, so the list is read after the rows
    // are in place.
    LoadCategoryList();
    // The count of live popups is taken here so that any submenu popups created and then dropped
    // for being empty can be seen below.
    int aliveBefore = FakePopupMenu::Alive();

    BuildCategoryMenus(m_popup);

    ExpectItems(m_popup,
                {{"Alpha", 0}, {"beta", 1}, {"Delta", 2}, {"Gamma", 3}, {"", 0}, {"Toolbox", 0}},
                "tray popup");
    EXPECT_EQ(m_popup.items[0].submenu, nullptr) << "no phrases: a plain item";
    EXPECT_EQ(m_popup.items[2].submenu, nullptr) << "only a codeless phrase: a plain item";
    ASSERT_NE(m_popup.items[1].submenu, nullptr);
    ExpectItems(*m_popup.items[1].submenu,
                {{"alpha1", 40000u + alpha1},
                 {"Alpha2", 40000u + alpha2},
                 {"mute", 40000u + noContent},
                 {"zeta", 40000u + zeta}},
                "beta, ascending by code without case");

    ASSERT_NE(m_popup.items[3].submenu, nullptr);
    const FakePopupMenu& gamma = *m_popup.items[3].submenu;
    ASSERT_EQ(gamma.items.size(), 2u);
    // A PhraseID below 10000 maps straight to 40000 plus the ID: 5000 gives 45000.
    EXPECT_EQ(gamma.items[0].id, 45000u);
    unsigned twelve = gamma.items[1].id;
    EXPECT_EQ(gamma.items[1].text, "twelve");
    EXPECT_EQ(TrayMenuPhraseIds().PhraseIdFor(twelve), 12000)
        << "the large PhraseID is reachable through its identifier";
    EXPECT_EQ(TrayMenuPhraseIds().PhraseIdFor(45000), 5000);
    // The table-assigned identifier must clash with none of these: the fixed commands, the
    // category item ids 0 to size-1, and the 40000–49999 band of direct identifiers.
    EXPECT_FALSE(kFixedCommands.contains(twelve));
    EXPECT_GE(twelve, static_cast<unsigned>(CategoryList().size()));
    EXPECT_TRUE(twelve < 40000 || twelve > 49999);

    // The two survivors are the submenus of beta and Gamma. The popups tried for Alpha and Delta
    // were destroyed, leaving the count unchanged.
    EXPECT_EQ(FakePopupMenu::Alive(), aliveBefore + 2)
        << "only the two attached submenus survive; empty popups went at once";
}

// No categories means no items are inserted and no popup is left alive.
TEST_F(MenuFillingTest, EmptyLibraryAddsNoCategoryItems) {
    LoadCategoryList();
    int aliveBefore = FakePopupMenu::Alive();
    BuildCategoryMenus(m_popup);
    ExpectItems(m_popup, {{"", 0}, {"Toolbox", 0}}, "tray popup");
    EXPECT_EQ(FakePopupMenu::Alive(), aliveBefore);
}

// FillCategorySubmenu returns the number of items it added. An unknown name adds none and leaves
// the submenu empty.
TEST_F(MenuFillingTest, SubmenuOfAnUnknownCategoryIsEmpty) {
    InsertRow("Known", "k", "x");
    FakePopupMenu submenu;
    EXPECT_EQ(FillCategorySubmenu(submenu, "Unknown"), 0);
    EXPECT_TRUE(submenu.items.empty());
    EXPECT_EQ(FillCategorySubmenu(submenu, "O'Known"), 0) << "a quote in the name is a value";
}

// The category list is read while the library still exists. The removed file and reset store then
// make every submenu query fail, so each category remains a plain item.
TEST_F(MenuFillingTest, WithoutALibraryEveryCategoryIsAPlainItem) {
    SKIP_FOR_TEAM_LIBRARY("it removes the library file");
    InsertRow("One", "a", "x");
    InsertRow("Two", "b", "y");
    LoadCategoryList();
    RemoveLibrary();
    ResetStore();
    BuildCategoryMenus(m_popup);
    ExpectItems(m_popup, {{"One", 0}, {"Two", 1}, {"", 0}, {"Toolbox", 0}}, "tray popup");
    EXPECT_EQ(m_popup.items[0].submenu, nullptr);
    EXPECT_EQ(m_popup.items[1].submenu, nullptr);
}

// Dropping the table makes each submenu query fail after the list was loaded. The category item is
// still inserted, without a submenu.
TEST_F(MenuFillingTest, RejectedSubmenuQueryLeavesAPlainItem) {
    InsertRow("One", "a", "x");
    LoadCategoryList();
    Exec("DROP TABLE phrase");
    BuildCategoryMenus(m_popup);
    ExpectItems(m_popup, {{"One", 0}, {"", 0}, {"Toolbox", 0}}, "tray popup");
    EXPECT_EQ(m_popup.items[0].submenu, nullptr);
}

// Both PhraseIDs are outside the direct band, so they go through the table. Code "a" (20000) sorts
// before "b" (30000). Building the same menu again gives the same identifiers, and they still
// resolve to the right PhraseIDs.
TEST_F(MenuFillingTest, IdentifiersAreHandedOutAfreshForEachMenu) {
    Exec("INSERT INTO phrase (PhraseID, category, code, content) VALUES "
         "(30000, 'Big', 'b', 'x'), (20000, 'Big', 'a', 'y')");
    LoadCategoryList();
    FakePopupMenu first;
    BuildCategoryMenus(first);
    ASSERT_EQ(first.items.size(), 1u);
    ASSERT_NE(first.items[0].submenu, nullptr);
    unsigned idOfA = first.items[0].submenu->items[0].id;
    unsigned idOfB = first.items[0].submenu->items[1].id;
    EXPECT_NE(idOfA, idOfB);

    FakePopupMenu second;
    BuildCategoryMenus(second);
    EXPECT_EQ(second.items[0].submenu->items[0].id, idOfA) << "the same menu, the same ids";
    EXPECT_EQ(TrayMenuPhraseIds().PhraseIdFor(idOfA), 20000);
    EXPECT_EQ(TrayMenuPhraseIds().PhraseIdFor(idOfB), 30000);
}

// Every case, including negative and maximal PhraseIDs, gets an identifier. The cases check that
// identifiers are unique across all cases, stable when asked again, and reversible through
// PhraseIdFor. Only 0 to 9999 have a fixed value; the rest need only fall inside the mapped range.
TEST(PhraseMenuIdsTest, MapsEveryPhraseIdAwayFromFixedCommandsAndCategoryItems) {
    PhraseMenuIds ids;
    struct Case {
        int phraseId;
        std::optional<unsigned> id; // nothing: any identifier of the mapped range
    } cases[] = {
        {0, 40000u}, {1, 40001u}, {4095, 44095u}, {9999, 49999u},   {10000, {}}, {10001, {}},
        {10005, {}}, {10019, {}}, {12000, {}},    {2147483647, {}}, {-1, {}},    {-39999, {}},
    };
    // This collects every identifier handed out, so a second phrase given the same one fails the
    // insert check.
    std::set<unsigned> seen;
    for (const Case& c : cases) {
        std::optional<unsigned> id = ids.IdForPhrase(c.phraseId);
        ASSERT_TRUE(id.has_value()) << c.phraseId;
        if (c.id) {
            EXPECT_EQ(*id, *c.id) << c.phraseId;
        } else {
            EXPECT_GE(*id, kFirstMappedPhraseId) << c.phraseId;
            EXPECT_LE(*id, kLastMappedPhraseId) << c.phraseId;
        }
        EXPECT_FALSE(kFixedCommands.contains(*id)) << c.phraseId;
        EXPECT_TRUE(seen.insert(*id).second) << "identifier " << *id << " given twice";
        EXPECT_EQ(ids.IdForPhrase(c.phraseId), id) << "asked again, the same identifier";
        EXPECT_EQ(ids.PhraseIdFor(*id), c.phraseId);
    }
    // These identifiers were never handed out, including category item ids and fixed commands, so
    // none resolves to a phrase.
    for (unsigned notAPhrase : {0u, 5u, 19999u, 39999u, 50000u, 50001u, 50020u}) {
        EXPECT_EQ(ids.PhraseIdFor(notAPhrase), std::nullopt) << notAPhrase;
    }

    // Clear drops the table mappings, such as the one for 10000. Direct identifiers still resolve
    // with nothing stored: 40007 gives 7.
    unsigned mapped = *ids.IdForPhrase(10000);
    ids.Clear();
    EXPECT_EQ(ids.PhraseIdFor(mapped), std::nullopt) << "a new menu forgets the old mapping";
    EXPECT_EQ(ids.PhraseIdFor(40007), 7);
}

// The table holds one entry per identifier in the mapped range. Once all are used, a new large
// PhraseID gets nothing. Phrases already mapped keep their identifiers, and small PhraseIDs never
// use the table.
TEST(PhraseMenuIdsTest, AFullRangeGivesNoMoreIdentifiers) {
    PhraseMenuIds ids;
    const int capacity = static_cast<int>(kLastMappedPhraseId - kFirstMappedPhraseId + 1);
    for (int i = 0; i < capacity; ++i) {
        ASSERT_TRUE(ids.IdForPhrase(10000 + i).has_value()) << i;
    }
    EXPECT_EQ(ids.IdForPhrase(10000 + capacity), std::nullopt);
    EXPECT_EQ(ids.IdForPhrase(10000), kFirstMappedPhraseId) << "known phrases keep theirs";
    EXPECT_EQ(ids.IdForPhrase(42), 40042u) << "small PhraseIDs need no table";
}

} // namespace
} // namespace brevicor::testing
