// One test case of the bundle and what became of it.
#pragma once

#include <string>

namespace kx::bundle {

enum class Outcome { kPassed, kFailed, kTimedOut, kSkipped };

struct TestCase {
  std::string executable;  // "agent_tests", without ".exe"
  std::string suite;       // GoogleTest's suite name
  std::string name;        // GoogleTest's case name
  int timeLimitSeconds = 0;
  // Why the case is not run, or "" when it is.
  std::string skipReason;

  // "agent_tests.InboxTest.Case", as ctest names it.
  std::string FullName() const { return executable + "." + suite + "." + name; }
  // "InboxTest.Case", as --gtest_filter takes it.
  std::string GTestName() const { return suite + "." + name; }
};

struct CaseResult {
  Outcome outcome = Outcome::kSkipped;
  double seconds = 0;
  // Why it failed or was skipped, in one line.
  std::string message;
  // What the case's process wrote, stdout and stderr together.
  std::string output;
};

}  // namespace kx::bundle
