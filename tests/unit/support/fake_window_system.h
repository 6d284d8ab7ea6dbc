// The window system of the native tests, for the registry (WindowSystemPort)
// and for the listings that ask who owns a window (WindowOwnerPort): a window
// exists while its handle is in `live`, every window belongs to `owner`, and
// every call is recorded. A test whose windows come from random bytes
// overrides IsWindow (and PostWake) with a rule of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "region/window_system_port.h"
#include "trace/window_owners.h"

namespace kx::test {

class FakeWindowSystem : public WindowSystemPort, public WindowOwnerPort {
 public:
  bool IsWindow(uint64_t window) override {
    ++asked[window];
    return live.count(window) != 0;
  }
  WindowOwner FindOwner(uint64_t window) override {
    ++ownersAsked[window];
    return owner;
  }
  void BringToForeground(uint64_t window) override {
    foreground.push_back(window);
    wakesBeforeForeground.push_back(wakes.size());
  }
  bool PostWake(uint64_t window, RegionOffset node) override {
    wakes.push_back({window, node});
    return acceptWakes;
  }
  void DestroyAgentWindow(uint64_t window) override {
    destroyed.push_back(window);
    live.erase(window);
  }

  struct WakeCall {
    uint64_t window;
    RegionOffset node;
  };
  std::set<uint64_t> live;
  bool acceptWakes = true;
  WindowOwner owner;
  // How often each window was asked about, and its owner asked for.
  std::map<uint64_t, int> asked;
  std::map<uint64_t, int> ownersAsked;
  std::vector<uint64_t> foreground;
  // For each foreground call, how many wakes had been posted before it.
  std::vector<size_t> wakesBeforeForeground;
  std::vector<WakeCall> wakes;
  std::vector<uint64_t> destroyed;
};

}  // namespace kx::test
