/*
 * Prepares each store test on a fresh library: SetUp lets go of the store, clears any read-only
 * attribute, copies the empty library over the program's library, clears the collected trace and
 * routes trace lines into g_trace. TearDown detaches the observer before letting go of the store
 * again. TakeTrace swaps the text out, leaving it empty.
 */
#include "tests/wine/support/store_test.h"

#include "store/odbc_session.h"
#include "store/text/library_facts.h"
#include "store/trace.h"

#include <windows.h>

namespace brevicor::testing {

namespace {

std::string g_trace;

void CollectTrace(const char* text) {
    g_trace += text;
}

} // namespace

void StoreTest::SetUp() {
    ResetStore();
    // A test may have left the library read-only.
    SetFileAttributesA(text::kLibraryWindowsPath, FILE_ATTRIBUTE_NORMAL);
    // FALSE lets the copy overwrite the library the previous test left.
    ASSERT_TRUE(CopyFileA("database\\empty.mdb", text::kLibraryWindowsPath, FALSE));
    g_trace.clear();
    SetTraceObserver(&CollectTrace);
}

void StoreTest::TearDown() {
    SetTraceObserver(nullptr);
    ResetStore();
    SetFileAttributesA(text::kLibraryWindowsPath, FILE_ATTRIBUTE_NORMAL);
}

std::string StoreTest::TakeTrace() {
    std::string taken;
    taken.swap(g_trace);
    return taken;
}

} // namespace brevicor::testing
