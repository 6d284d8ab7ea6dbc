// Runs one GoogleTest case in a process of its own, as ctest does, and
// reads what became of it.
#pragma once

#include <filesystem>
#include <string>

#include "child_run.h"
#include "test_case.h"

namespace kx::bundle {

// The executable's listing of its cases (--gtest_list_tests).
ChildRun ListCases(const std::filesystem::path& folder, const std::string& executable,
                   int time_limit_seconds);

CaseResult RunCase(const std::filesystem::path& folder, const TestCase& test_case);

// What a finished case's process says about it: passed only when it exited
// with 0 and GoogleTest reported the case OK; skipped, with the reason the
// case gave, when GoogleTest reported it skipped.
CaseResult ReadCaseRun(const TestCase& test_case, const ChildRun& run);

}  // namespace kx::bundle
