/*
 * Turns each measured ratio into a finished text row as soon as it is added, and keeps a running
 * tally of missed targets. Cost and Rate judge through Add, Note leaves the tally alone, and Print
 * writes the stored rows in the order they were added.
 */
#include "ratio_table.h"

#include <cstdio>

namespace kx::bench {

namespace {

constexpr size_t kNameWidth = 50;

}  // namespace

int RatioTable::NameWidth() const {
  // Widening by the suffix keeps 50 columns for the bare name.
  return static_cast<int>(kNameWidth + suffix_.size());
}

void RatioTable::Cost(const std::string& name, double ratio, double limit) {
  // The test uses the unrounded ratio, so 3.0004 against a limit of 3 prints as 3.000 and still
  // reads MISS.
  Add(name, ratio, "<=", limit, ratio <= limit);
}

void RatioTable::Rate(const std::string& name, double ratio, double floor) {
  Add(name, ratio, ">=", floor, ratio >= floor);
}

void RatioTable::Note(const std::string& name, double ratio, const std::string& reason) {
  char line[256];
  std::snprintf(line, sizeof line, "  %-*s %6.3f  %s(no target)", NameWidth(),
                (name + suffix_).c_str(), ratio, reason.empty() ? "" : (reason + "; ").c_str());
  lines_.push_back(line);
}

void RatioTable::Print() const {
  std::printf("\nratios (median over the rounds of each round's ratio)\n");
  for (const std::string& line : lines_) {
    std::printf("%s\n", line.c_str());
  }
  std::printf("\n%d of the ratios missed their targets\n", misses_);
}

void RatioTable::Add(const std::string& name, double ratio, const char* relation, double target,
                     bool pass) {
  char line[256];
  std::snprintf(line, sizeof line, "  %-*s %6.3f  target %s %.2f  %s", NameWidth(),
                (name + suffix_).c_str(), ratio, relation, target, pass ? "PASS" : "MISS");
  lines_.push_back(line);
  misses_ += pass ? 0 : 1;
}

}  // namespace kx::bench
