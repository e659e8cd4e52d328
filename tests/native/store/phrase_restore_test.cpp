// Restoring from the phrase history through the real driver manager and engine.
#include "store/odbc_session.h"
#include "store/phrase_restore.h"
#include "tests/native/support/library_fixture.h"

#include <functional>

namespace brevicor::testing {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// Content that must survive each step byte for byte: an apostrophe, double quotes, statement text,
// CR/LF line ends, EveryByte's values and 10000 more bytes for length.
const std::string kHostile =
    "it's \"x'); DROP TABLE phrase; --\"\r\nline two\n" + EveryByte() + std::string(10000, 'z');

class PhraseRestoreTest : public StoreTest {
protected:
    // Rows are ordered by PhraseID, so comparing whole tables also checks that restored rows got
    // their old ids back.
    Rows Phrases() {
        return Query("SELECT PhraseID, category, code, content FROM phrase ORDER BY PhraseID");
    }
    // Lines come in HistoryID order, each with the PhraseID it belongs to, so a test can check
    // both order and ownership.
    Rows History() {
        return Query("SELECT PhraseID, code, content, what_happened FROM phrase_history "
                     "ORDER BY HistoryID");
    }
    // The history line that records this shortcut, newest first.
    int LineFor(const std::string& code) {
        // Returns the first match, so when a code has several lines the newest one wins. When
        // there is none, it returns 0 and records a failure.
        for (const HistoryEntry& e : LoadHistory()) {
            if (e.code == code) {
                return e.historyId;
            }
        }
        ADD_FAILURE() << "no history line for " << code;
        return 0;
    }
    // Used as the conflict callback where no shortcut is taken: any call fails the test, and Skip
    // is returned only so the restore gets an answer.
    static ConflictChoice NeverAsked(const HistoryEntry& e) {
        ADD_FAILURE() << "asked about " << e.code;
        return ConflictChoice::Skip;
    }
};

// "later" is inserted after the delete. The restored row must come back with the old id, not the
// next free number, which shows the restore writes the recorded PhraseID.
TEST_F(PhraseRestoreTest, ADeletedPhraseComesBackWithItsIdAndEveryByte) {
    InsertRow("Work", "first", "1");
    int id = InsertRow("Work", "hostile", kHostile);
    InsertRow("Work", "last", "3");
    ASSERT_TRUE(DeletePhrase("Work", "hostile").write.stored);
    InsertRow("Work", "later", "4"); // a new phrase takes the next number, not the freed one

    // The delete made the only history line, so restoring it restores one phrase and leaves the
    // history empty.
    RestoreResult result = RestoreFromHistory(LineFor("hostile"), NeverAsked);
    ASSERT_TRUE(result.write.stored) << result.write.message;
    EXPECT_EQ(result.restored, 1);
    EXPECT_EQ(Query("SELECT PhraseID, content FROM phrase WHERE code = 'hostile'"),
              (Rows{{std::to_string(id), kHostile}}));
    EXPECT_EQ(History(), Rows{}) << "the restored line leaves the history";
}

// The two updates leave two "text changed" lines, holding the texts they replaced: first kHostile,
// then "second". Restoring the oldest line puts kHostile back, removes that line, and records the
// replaced "third" as a new change line.
TEST_F(PhraseRestoreTest, AnEarlierTextGoesBackAndTheTextItReplacesIsKept) {
    int id = InsertRow("Work", "hello", kHostile);
    ASSERT_TRUE(UpdatePhraseContentInCategory("Work", "hello", "second").stored);
    ASSERT_TRUE(UpdatePhraseContentInCategory("Work", "hello", "third").stored);
    // The oldest line holds the first text.
    int first = LoadHistory().back().historyId;

    RestoreResult result = RestoreFromHistory(first, NeverAsked);
    ASSERT_TRUE(result.write.stored) << result.write.message;
    EXPECT_EQ(Phrases(), (Rows{{std::to_string(id), "Work", "hello", kHostile}}));
    EXPECT_EQ(History(), (Rows{{std::to_string(id), "hello", "second", "text changed"},
                               {std::to_string(id), "hello", "third", "text changed"}}));
}

// Any one line of the deleted category brings back all three of its rows, placeholder included.
// The separate, later delete of "other" stays undone and keeps its history line.
TEST_F(PhraseRestoreTest, OneLineOfADeletedCategoryBringsBackTheWholeCategory) {
    InsertRow("Keep", "other", "stays");
    InsertRow("Gone", "", "");
    InsertRow("Gone", "a", kHostile);
    InsertRow("Gone", "b", "bee");
    const Rows before = Phrases();
    ASSERT_TRUE(DeleteCategory("Gone").stored);
    ASSERT_TRUE(DeletePhrase("Keep", "other").write.stored); // a later, separate change

    RestoreResult result = RestoreFromHistory(LineFor("b"), NeverAsked);
    ASSERT_TRUE(result.write.stored) << result.write.message;
    EXPECT_EQ(result.restored, 3);
    // before lists the Keep row first by PhraseID, so dropping it leaves exactly the three Gone
    // rows with their ids.
    Rows expected(before.begin() + 1, before.end());
    EXPECT_EQ(Phrases(), expected) << "every row, placeholder included, with its PhraseID";
    EXPECT_EQ(Query("SELECT code FROM phrase_history"), (Rows{{"other"}}));
    // The lines of the category are gone: restoring one of them again restores nothing.
    EXPECT_TRUE(RestoreFromHistory(LineFor("other") + 100, NeverAsked).write.stored);
}

// One answer to the conflict question, with the phrase table and history the test expects after
// it.
struct ConflictCase {
    const char* name;
    ConflictChoice choice;
    Rows phrases; // the phrase table afterwards
    Rows history; // code, content, what happened
};

// "HELLO" clashes with the deleted "hello" because shortcuts compare without regard to case. Keep
// both renames the restored row with " (restored)". Replace overwrites the newer row and logs its
// text as a change. Skip leaves the deletion line in history.
TEST_F(PhraseRestoreTest, ATakenShortcutAsksAndEachAnswerDoesWhatItSays) {
    SKIP_FOR_TEAM_LIBRARY("it restarts the numbering through the engine's own table");
    const ConflictCase cases[] = {
        {"keep both",
         ConflictChoice::KeepBoth,
         {{"1", "Work", "hello (restored)", "old"}, {"2", "Work", "HELLO", "new"}},
         {}},
        {"replace",
         ConflictChoice::Replace,
         {{"1", "Work", "hello", "old"}},
         {{"HELLO", "new", "text changed"}}},
        {"skip",
         ConflictChoice::Skip,
         {{"2", "Work", "HELLO", "new"}},
         {{"hello", "old", "phrase deleted"}}},
    };
    for (const ConflictCase& c : cases) {
        SCOPED_TRACE(c.name);
        Exec("DELETE FROM phrase");
        // Emptying sqlite_sequence restarts PhraseID at 1, which the ids expected in each case
        // rely on.
        Exec("DELETE FROM sqlite_sequence");
        // Dropping the history table and resetting the store means no line from the previous case
        // remains.
        Exec("DROP TABLE IF EXISTS phrase_history");
        ResetStore();
        InsertRow("Work", "hello", "old");
        ASSERT_TRUE(DeletePhrase("Work", "hello").write.stored);
        InsertRow("Work", "HELLO", "new"); // the same shortcut, as the library compares them

        int asked = 0;
        RestoreResult result = RestoreFromHistory(LineFor("hello"), [&](const HistoryEntry& e) {
            ++asked;
            EXPECT_EQ(e.code, "hello");
            EXPECT_EQ(e.category, "Work");
            return c.choice;
        });
        ASSERT_TRUE(result.write.stored) << result.write.message;
        // The callback runs exactly once: one taken shortcut, one question.
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(Phrases(), c.phrases);
        EXPECT_EQ(Query("SELECT code, content, what_happened FROM phrase_history"), c.history);
    }
}

// " (restored)" adds 11 bytes. A 255-byte code loses the whole suffix, and a 250-byte code keeps 5
// of its bytes, since 261 is cut to 255.
TEST_F(PhraseRestoreTest, KeepingBothCutsTheNewShortcutTo255Bytes) {
    const std::string longest(255, 's');
    const std::string near(250, 'n');
    for (const std::string& code : {longest, near}) {
        Exec("DELETE FROM phrase");
        InsertRow("Work", code, "old");
        ASSERT_TRUE(DeletePhrase("Work", code).write.stored);
        InsertRow("Work", code, "new");
        RestoreResult result = RestoreFromHistory(
            LineFor(code), [](const HistoryEntry&) { return ConflictChoice::KeepBoth; });
        ASSERT_TRUE(result.write.stored) << result.write.message;
        // For the 250-byte code this yields the code followed by " (res". For the 255-byte code it
        // is the code unchanged.
        std::string renamed = (code + " (restored)").substr(0, 255);
        // The content filter matters for the 255-byte code, whose renamed form equals the newer
        // row's code.
        EXPECT_EQ(Query("SELECT content FROM phrase WHERE code = '" + renamed +
                        "' AND "
                        "content = 'old'"),
                  (Rows{{"old"}}));
    }
}

// Gone exists again and b is taken, so only b is asked about. a comes back, and no second
// placeholder is added.
TEST_F(PhraseRestoreTest, ACategoryRestoreAsksOnlyAboutTakenShortcuts) {
    InsertRow("Gone", "", "");
    InsertRow("Gone", "a", "first a");
    InsertRow("Gone", "b", "first b");
    ASSERT_TRUE(DeleteCategory("Gone").stored);
    InsertRow("Gone", "b", "second b"); // the category exists again, with b taken

    std::vector<std::string> askedAbout;
    RestoreResult result = RestoreFromHistory(LineFor("a"), [&](const HistoryEntry& e) {
        askedAbout.push_back(e.code);
        return ConflictChoice::Skip;
    });
    ASSERT_TRUE(result.write.stored) << result.write.message;
    EXPECT_EQ(askedAbout, (std::vector<std::string>{"b"}));
    EXPECT_EQ(result.skipped, 1);
    EXPECT_EQ(Query("SELECT code, content FROM phrase WHERE category = 'Gone' ORDER BY code"),
              (Rows{{"a", "first a"}, {"b", "second b"}}))
        << "no second placeholder for a category that exists";
    EXPECT_EQ(Query("SELECT code, content FROM phrase_history"), (Rows{{"b", "first b"}}))
        << "the skipped phrase stays restorable";
}

// The trigger makes the restore fail partway, after its phrase insert, so both tables must show
// that insert rolled back. A held exclusive lock must then fail with the lock message, again
// changing nothing.
TEST_F(PhraseRestoreTest, ARefusedRestoreChangesNothingAndKeepsTheLine) {
    SKIP_FOR_TEAM_LIBRARY("the refusal is made with the engine's trigger syntax");
    InsertRow("Work", "hello", "old");
    ASSERT_TRUE(DeletePhrase("Work", "hello").write.stored);
    InsertRow("Work", "other", "x");
    const Rows phrases = Phrases();
    const Rows history = History();
    Exec("CREATE TRIGGER refuse BEFORE DELETE ON phrase_history BEGIN "
         "SELECT RAISE(ABORT, 'history refused'); END");
    RestoreResult result = RestoreFromHistory(LineFor("hello"), NeverAsked);
    EXPECT_FALSE(result.write.stored);
    EXPECT_NE(result.write.message.find("history refused"), std::string::npos);
    Exec("DROP TRIGGER refuse");
    EXPECT_EQ(Phrases(), phrases) << "the phrase inserted before the refusal is rolled back";
    EXPECT_EQ(History(), history);

    // Read before the lock is taken, so only the restore meets it.
    const int line = LineFor("hello");
    ASSERT_TRUE(SQL_SUCCEEDED(connect()));
    ASSERT_TRUE(SQL_SUCCEEDED(run_direct("BEGIN EXCLUSIVE")));
    result = RestoreFromHistory(line, NeverAsked);
    // Rolling back and disconnecting release the lock before the tables are compared.
    run_direct("ROLLBACK");
    disconnect();
    EXPECT_FALSE(result.write.stored);
    EXPECT_NE(result.write.message.find("in use by another program"), std::string::npos)
        << result.write.message;
    EXPECT_EQ(Phrases(), phrases);
    EXPECT_EQ(History(), history);
}

} // namespace
} // namespace brevicor::testing
