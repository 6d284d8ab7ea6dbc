// The runner's lines: printed as they come and kept for the text log.
#pragma once

#include <string>
#include <vector>

#include "junit_report.h"

namespace kx::bundle {

class ConsoleReport {
 public:
  // Prints one line (and keeps it).
  void Line(const std::string& text);
  // The line of one case: its outcome, time and name, with the reason of a
  // failure or skip; a failed case's output follows, indented.
  void Case(const CaseRecord& record);
  // "N passed, M failed, K skipped", then the failed cases by name.
  void Summary(const std::vector<CaseRecord>& records);
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace kx::bundle
