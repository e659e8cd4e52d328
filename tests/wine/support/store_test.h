#pragma once

// The store in the test program, on a fresh library: database\phrases.mdb made again from the
// pristine empty library the test runner lays out (run-in-library.sh), the store let go of
// around each test, and its trace lines collected.
#include <gtest/gtest.h>

#include <string>

namespace brevicor::testing {

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The trace lines written since the test began, or since the last call.
    std::string TakeTrace();
};

} // namespace brevicor::testing
