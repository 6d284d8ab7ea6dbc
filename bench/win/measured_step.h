// One repeatable piece of work of a benchmark case and how many operations
// (round trips, posts, copies) it performs.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <utility>

namespace kx::bench {

struct MeasuredStep {
  MeasuredStep(std::function<void()> measured, int64_t count)
      : step(std::move(measured)), operations(count) {}

  std::function<void()> step;
  int64_t operations = 1;
  // Runs untimed before each round of the step, to bring shared state (the
  // store's size, for one) to what the step measures.
  std::function<void()> prepare;
};

// A call that failed makes the numbers meaningless: the run stops.
inline void Require(bool succeeded, const char* what) {
  if (!succeeded) {
    throw std::runtime_error(what);
  }
}

}  // namespace kx::bench
