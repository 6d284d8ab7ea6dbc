/*
 * Writes the run's progress to stdout and keeps the same text in memory. Case and Summary both go
 * through Line, so what is printed and what Text returns match line for line. Summary counts the
 * records it is handed and does not depend on earlier calls to Case.
 */
#include "console_report.h"

#include <cstdio>
#include <sstream>

namespace kx::bundle {

namespace {

// The words are padded to seven characters so that what follows them starts in the same column.
const char* OutcomeWord(Outcome outcome) {
  switch (outcome) {
    case Outcome::kPassed:
      return "PASS   ";
    case Outcome::kFailed:
      return "FAIL   ";
    case Outcome::kTimedOut:
      return "TIMEOUT";
    case Outcome::kSkipped:
      return "SKIP   ";
  }
  return "?      ";
}

}  // namespace

void ConsoleReport::Line(const std::string& text) {
  std::printf("%s\n", text.c_str());
  // Without the flush, lines could sit in the buffer during a long case when stdout is a file or a
  // pipe.
  std::fflush(stdout);
  text_ += text + "\n";
}

void ConsoleReport::Case(const CaseRecord& record) {
  const CaseResult& result = record.result;
  char head[64];
  if (result.outcome == Outcome::kSkipped) {
    std::snprintf(head, sizeof(head), "%s          ", OutcomeWord(result.outcome));
  } else {
    std::snprintf(head, sizeof(head), "%s %7.2f s ", OutcomeWord(result.outcome), result.seconds);
  }
  std::string line = head + record.testCase.FullName();
  if (!result.message.empty()) {
    line += ": " + result.message;
  }
  Line(line);
  if (result.outcome == Outcome::kFailed || result.outcome == Outcome::kTimedOut) {
    std::istringstream output(result.output);
    std::string output_line;
    while (std::getline(output, output_line)) {
      // getline drops the line feed but leaves the carriage return of a Windows line end.
      if (!output_line.empty() && output_line.back() == '\r') {
        output_line.pop_back();
      }
      Line("    " + output_line);
    }
  }
}

void ConsoleReport::Summary(const std::vector<CaseRecord>& records) {
  int passed = 0;
  int skipped = 0;
  std::vector<std::string> failed;
  for (const CaseRecord& record : records) {
    if (record.result.outcome == Outcome::kPassed) {
      ++passed;
    } else if (record.result.outcome == Outcome::kSkipped) {
      ++skipped;
    } else {
      // Timeouts land here too and count as failed.
      failed.push_back(record.testCase.FullName());
    }
  }
  Line("");
  Line(std::to_string(passed) + " passed, " + std::to_string(failed.size()) + " failed, " +
       std::to_string(skipped) + " skipped");
  for (const std::string& name : failed) {
    Line("  failed: " + name);
  }
}

}  // namespace kx::bundle
