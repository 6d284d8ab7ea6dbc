// The ratios of one run with their targets, printed together at the end.
// Each line starts with its family's name, so that the summary of
// ./kx bench can list them by family.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace kx::bench {

class RatioTable {
 public:
  // `suffix` ends every name: the architectures of a run whose two ends are
  // not both x64, as in " (x86 to x64)".
  explicit RatioTable(std::string suffix = "") : suffix_(std::move(suffix)) {}

  // A cost ratio (ours / baseline) that must stay at or below `limit`.
  void Cost(const std::string& name, double ratio, double limit);
  // A rate ratio (ours / baseline) that must reach `floor`.
  void Rate(const std::string& name, double ratio, double floor);
  // A ratio without a target that explains others, with the reason beside it.
  void Note(const std::string& name, double ratio, const std::string& reason = "");

  void Print() const;
  int Misses() const { return misses_; }

 private:
  int NameWidth() const;
  void Add(const std::string& name, double ratio, const char* relation, double target, bool pass);

  std::string suffix_;
  std::vector<std::string> lines_;
  int misses_ = 0;
};

}  // namespace kx::bench
