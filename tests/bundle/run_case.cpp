/*
 * Starts test executables as child processes and turns what such a process left behind into a case
 * result. ListCases and RunCase build a quoted command line and hand it to RunChild with a time
 * limit. RunCase passes the finished run to ReadCaseRun, which starts no process itself and so
 * also works on prepared input.
 */
#include "run_case.h"

namespace kx::bundle {

namespace {

// Each char becomes one wchar_t with no code page conversion, so this suits ASCII arguments only.
std::wstring Widen(const std::string& text) {
  return std::wstring(text.begin(), text.end());
}

std::wstring CommandLine(const std::filesystem::path& folder, const std::string& executable,
                         const std::string& arguments) {
  return L"\"" + (folder / (executable + ".exe")).wstring() + L"\" " + Widen(arguments);
}

// The message GoogleTest printed between "Skipped" and "[  SKIPPED ]", in
// one line.
std::string SkipMessage(const std::string& output) {
  // For "x.cpp(206): Skipped", a line "the ANSI code page is 932\r\n" and then the SKIPPED marker,
  // the text starts after the first line break, the trailing "\r\n" turns into two blanks, and the
  // trim removes them. A skip without a message leaves only blanks and gets the fallback.
  const size_t skipped = output.find(": Skipped");
  const size_t end = output.find("[  SKIPPED ]");
  if (skipped == std::string::npos || end == std::string::npos || end < skipped) {
    return "skipped by the case";
  }
  const size_t start = output.find('\n', skipped);
  std::string message = start < end ? output.substr(start + 1, end - start - 1) : "";
  for (char& c : message) {
    if (c == '\r' || c == '\n') {
      c = ' ';
    }
  }
  const size_t last = message.find_last_not_of(' ');
  return last == std::string::npos ? "skipped by the case" : message.substr(0, last + 1);
}

}  // namespace

ChildRun ListCases(const std::filesystem::path& folder, const std::string& executable,
                   int time_limit_seconds) {
  return RunChild(CommandLine(folder, executable, "--gtest_list_tests"), folder,
                  time_limit_seconds);
}

CaseResult RunCase(const std::filesystem::path& folder, const TestCase& test_case) {
  const ChildRun run =
      RunChild(CommandLine(folder, test_case.executable,
                           "--gtest_color=no --gtest_filter=" + test_case.GTestName()),
               folder, test_case.timeLimitSeconds);
  return ReadCaseRun(test_case, run);
}

CaseResult ReadCaseRun(const TestCase& test_case, const ChildRun& run) {
  CaseResult result;
  result.seconds = run.seconds;
  result.output = run.output;
  // The order of the tests matters. A process that never started has no meaningful exit code, and
  // its output holds the start error instead. A timed-out one may carry an exit code such as 1,
  // which would otherwise hide the timeout.
  if (!run.started) {
    result.outcome = Outcome::kFailed;
    result.message = "could not be started: " + run.output;
  } else if (run.timedOut) {
    result.outcome = Outcome::kTimedOut;
    result.message =
        "passed its time limit of " + std::to_string(test_case.timeLimitSeconds) + " s";
  } else if (run.exitCode != 0) {
    result.outcome = Outcome::kFailed;
    result.message = "exit code " + std::to_string(run.exitCode);
  } else if (run.output.find("[  SKIPPED ] " + test_case.GTestName()) != std::string::npos) {
    result.outcome = Outcome::kSkipped;
    // Exit code 0 alone does not pass a case: a filter that matches nothing also exits with 0,
    // after "0 tests ran", and ends in the branch below.
    result.message = SkipMessage(run.output);
  } else if (run.output.find("[       OK ] " + test_case.GTestName()) == std::string::npos) {
    result.outcome = Outcome::kFailed;
    result.message = "exit code 0, but the case did not report OK";
  } else {
    result.outcome = Outcome::kPassed;
  }
  return result;
}

}  // namespace kx::bundle
