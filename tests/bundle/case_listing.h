// The cases of one GoogleTest executable, from its --gtest_list_tests.
#pragma once

#include <string>
#include <vector>

#include "test_case.h"

namespace kx::bundle {

// The cases a listing names, in its order, for `executable`. Suites are
// lines without indent ("InboxTest."), their cases the indented lines
// below; a "  # ..." note after a name (a parameter's value) is dropped.
// A disabled case (DISABLED_ in its suite's or its own name) is listed with
// its skip reason.
std::vector<TestCase> ParseListing(const std::string& executable, const std::string& listing);

}  // namespace kx::bundle
