// The Windows build of the phrase store under Wine: odbc32 hands its calls to the host's
// driver manager and engine, with the program's own relative connection string.
#include "store/odbc_session.h"
#include "store/phrase_queries.h"
#include "tests/wine/support/chosen_category.h"
#include "tests/wine/support/store_test.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace brevicor {
namespace {

class StoreWineTest : public testing::StoreTest {};

TEST_F(StoreWineTest, ReachesTheEngineThroughOdbc32) {
    // TakeTrace on the next line also empties the collected trace, so the later checks see only
    // what the later calls write.
    ASSERT_TRUE(AddCategory("Caf\xE9").stored) << LastFailure().Text();
    EXPECT_EQ(TakeTrace(), "SQL_SUCCESS\nSQL_SUCCESS\n") << "the insert's line, then the cache's";

    // Bytes above 127, CR LF, a control byte and an apostrophe together check that content makes
    // the round trip through the driver byte for byte, apart from the apostrophe.
    std::string content = "Price: 5 \x80\r\nit's \x01\xFF";
    WriteResult add = AddPhrase(testing::ChosenCategory("Caf\xE9"), "menu", content);
    ASSERT_TRUE(add.stored) << add.message;
    EXPECT_EQ(GetContentByCategoryAndCode("CAF\xC9", "MENU"),
              "Price: 5 \x80\r\nit\xAC\x60s \x01\xFF")
        << "bytes unchanged, apostrophe stored as the marker, names compared without case";
    // Two rows: the one AddCategory made and the phrase, found through a lower-case spelling of
    // the name.
    EXPECT_EQ(CountPhrasesInCategory("caf\xE9"), 2);
    EXPECT_EQ(NextShortcutName(), "Shortcut 3");
}

TEST_F(StoreWineTest, RefusalsAndNoMatchesAreToldApart) {
    // A 256-byte name is more than the driver takes, so the write is refused.
    WriteResult refused = AddCategory(std::string(256, 'x'));
    EXPECT_FALSE(refused.stored);
    EXPECT_FALSE(refused.message.empty());
    EXPECT_EQ(TakeTrace(), refused.message) << "only the driver's message, no name line";

    DeleteResult none = DeletePhrase("nobody", "nothing");
    // Deleting a row that does not exist still counts as stored; only the trace tells it apart,
    // with SQL_NO_DATA.
    EXPECT_TRUE(none.write.stored);
    const std::string trace = TakeTrace();
    EXPECT_NE(trace.find("SQL_NO_DATA\n"), std::string::npos) << trace;
}

TEST_F(StoreWineTest, MissingLibraryIsNeverCreated) {
    // With the library gone, reads give zero and writes fail, and the last check shows no write
    // made the file again.
    ASSERT_TRUE(DeleteFileA("database\\phrases.mdb"));
    EXPECT_EQ(CountPhrases(), 0);
    WriteResult write = AddCategory("Work");
    EXPECT_FALSE(write.stored);
    EXPECT_FALSE(write.message.empty());
    EXPECT_EQ(GetFileAttributesA("database\\phrases.mdb"), INVALID_FILE_ATTRIBUTES);
}

} // namespace
} // namespace brevicor
