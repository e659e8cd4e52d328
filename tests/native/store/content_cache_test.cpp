// The content cache the hover preview reads: loaded from a real library, and kept current by
// every write the store makes.
#include "store/content_cache.h"
#include "store/odbc_session.h"
#include "store/phrase_queries.h"
#include "tests/native/support/fake_controls.h"
#include "tests/native/support/library_fixture.h"

#include <functional>
#include <string>

namespace brevicor::testing {
namespace {

// LoadContentCache returns the number of rows read. Loading the fresh, empty library gives 0 and
// replaces any texts from the previous test.
class ContentCacheTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        // The cache is process-wide: start every test from the fresh, empty library's.
        ASSERT_EQ(LoadContentCache(), 0);
    }

    // A box with one item selected; AddPhrase reads its category from the selection.
    static FakeComboBox Selecting(const std::string& text) {
        FakeComboBox combo;
        combo.AppendItem(text);
        combo.SetCurSel(0);
        return combo;
    }
};

TEST_F(ContentCacheTest, CachesEveryStoredTextByPhraseIdAndCountsEveryRow) {
    // Stored with the apostrophe marker, to show the cache holds the library's bytes without
    // decoding them.
    int marked = InsertRow("A", "m", "it\xAC\x60s mine");
    int empty = InsertRow("A", "e", "");
    // The placeholder row has empty content and still counts toward the 8 rows.
    ASSERT_TRUE(AddCategory("Placeholder").stored);
    // PhraseIDs are never reused, so a library that has lived long hands out large ones.
    Exec("INSERT INTO phrase (PhraseID, category, code, content) VALUES "
         "(4095, 'A', 'a', 'at 4095'), (4096, 'A', 'b', 'at 4096'), "
         "(5001, 'A', 'c', 'at 5001'), (12000, 'A', 'd', 'at 12000'), "
         "(2000000000, 'A', 'f', 'far out')");

    EXPECT_EQ(LoadContentCache(), 8) << "rows with empty content count too";
    EXPECT_EQ(LookupCachedContent(marked), "it\xAC\x60s mine") << "kept exactly as stored";
    const struct {
        int phraseId;
        std::string text;
    } cases[] = {
        {4095, "at 4095"},       {4096, "at 4096"}, {5001, "at 5001"}, {12000, "at 12000"},
        {2000000000, "far out"}, {empty, ""},       {-1, ""},          {4097, ""}, // no such phrase
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LookupCachedContent(c.phraseId), c.text) << c.phraseId;
    }
}

// Each load reflects the library's current state: changed texts, emptied texts and deleted rows.
TEST_F(ContentCacheTest, ReloadHoldsTheLibraryAsItIsNow) {
    int id = InsertRow("A", "code", "first text");
    int other = InsertRow("A", "other", "other text");
    ASSERT_EQ(LoadContentCache(), 2);
    ASSERT_EQ(LookupCachedContent(id), "first text");

    Exec("UPDATE phrase SET content = 'second text' WHERE code = 'code'");
    LoadContentCache();
    EXPECT_EQ(LookupCachedContent(id), "second text");

    Exec("UPDATE phrase SET content = '' WHERE code = 'code'");
    EXPECT_EQ(LoadContentCache(), 2);
    EXPECT_EQ(LookupCachedContent(id), "") << "an emptied text has no preview";

    Exec("DELETE FROM phrase WHERE code = 'other'");
    EXPECT_EQ(LoadContentCache(), 1);
    EXPECT_EQ(LookupCachedContent(other), "") << "a deleted phrase is gone";
}

// 9217 bytes stored; the cache keeps only the first 9215.
TEST_F(ContentCacheTest, ReadsAtMost9215BytesOfAText) {
    std::string whole(9215, 'w');
    std::string tooLong = std::string(9215, 'x') + "yz";
    int fits = InsertRow("A", "fits", whole);
    int cut = InsertRow("A", "cut", tooLong);
    EXPECT_EQ(LoadContentCache(), 2);
    EXPECT_EQ(LookupCachedContent(fits), whole);
    EXPECT_EQ(LookupCachedContent(cut), tooLong.substr(0, 9215));
}

// A failed load returns 0 but keeps the texts already cached.
TEST_F(ContentCacheTest, ALibraryThatCannotBeReadKeepsTheCachedTexts) {
    int id = InsertRow("A", "code", "cached before");
    ASSERT_EQ(LoadContentCache(), 1);
    Exec("DROP TABLE phrase");
    EXPECT_EQ(LoadContentCache(), 0);
    EXPECT_EQ(LookupCachedContent(id), "cached before");
    // TakeTrace reports what the store traced, here the driver's failure.
    EXPECT_NE(TakeTrace(), "") << "the driver's reason is traced";
}

// Each write is made through the store with no explicit reload: the cache must already hold
// what the library holds afterwards.
TEST_F(ContentCacheTest, EveryWriteOfTheStoreLeavesTheCacheCurrent) {
    // The cases run in order against one library and one cache, so each check sees the state left
    // by the writes before it.
    int kept = InsertRow("Letters", "kept", "kept text");
    int saved = InsertRow("Letters", "saved", "old text");
    int gone = InsertRow("Letters", "gone", "deleted text");
    int inDropped = InsertRow("Dropped", "x", "in a dropped category");
    FakeComboBox letters = Selecting("Letters");

    const struct {
        std::string write;
        std::function<bool()> run;
        std::function<void()> expect;
    } cases[] = {
        {"add phrase", [&] { return AddPhrase(letters, "new", "C'est l\xE0").stored; },
         [&] {
             // AddPhrase reports only whether the row was stored, so the new PhraseID is read back
             // from the library.
             int added = std::stoi(Query("SELECT PhraseID FROM phrase WHERE code = 'new'")[0][0]);
             // Split into two literals so the hex escape ends at 60. The "e" of "est" is itself a
             // hex digit and would otherwise join the escape.
             EXPECT_EQ(LookupCachedContent(added), "C\xAC\x60"
                                                   "est l\xE0")
                 << "as stored";
         }},
        {"save in the editor",
         [&] { return UpdatePhraseContentInCategory("Letters", "saved", "new text").stored; },
         [&] { EXPECT_EQ(LookupCachedContent(saved), "new text"); }},
        {"delete phrase", [&] { return DeletePhrase("Letters", "gone").write.stored; },
         [&] { EXPECT_EQ(LookupCachedContent(gone), ""); }},
        {"delete category", [&] { return DeleteCategory("Dropped").stored; },
         [&] { EXPECT_EQ(LookupCachedContent(inDropped), ""); }},
        // Adding a category writes only an empty row; the reload still picks up a text that
        // another program changed meanwhile.
        {"add category",
         [&] {
             // Written directly, without the store, just before AddCategory, so only a full reload
             // by AddCategory could bring this text into the cache.
             Exec("UPDATE phrase SET content = 'changed elsewhere' WHERE code = 'kept'");
             return AddCategory("Fresh").stored;
         },
         [&] { EXPECT_EQ(LookupCachedContent(kept), "changed elsewhere"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.write);
        // If a write is not stored, the store's last failure text is shown.
        ASSERT_TRUE(c.run()) << LastFailure().Text();
        c.expect();
    }
}

} // namespace
} // namespace brevicor::testing
