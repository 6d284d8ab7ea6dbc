/*
 * Remembers the port's answers by window in a map whose elements keep their addresses as it grows.
 */
#include "trace/window_owners.h"

namespace kx {

const WindowAnswer& WindowAnswers::For(uint64_t window) {
  const auto [at, added] = answers_.try_emplace(window);
  WindowAnswer& answer = at->second;
  // The entry already holds a default answer, which is what window 0 gets: not alive, processId 0.
  if (added && window != 0) {
    answer.alive = port_.IsWindow(window);
    if (answer.alive && withOwners_) {
      answer.owner = port_.FindOwner(window);
    }
  }
  return answer;
}

}  // namespace kx
