// One repeatable piece of work of a benchmark case and how many operations
// (round trips, posts, copies) it performs.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>

namespace kx::bench {

struct MeasuredStep {
  std::function<void()> step;
  int64_t operations = 1;
};

// A call that failed makes the numbers meaningless: the run stops.
inline void Require(bool succeeded, const char* what) {
  if (!succeeded) {
    throw std::runtime_error(what);
  }
}

}  // namespace kx::bench
