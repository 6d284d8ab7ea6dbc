// Window-system stand-in for the registry: a window exists while its handle
// is in `live`, and every call is recorded.
#pragma once

#include <set>
#include <vector>

#include "region/window_system_port.h"

namespace kx::test {

// Windows that exist while they are in `live`; every call is recorded.
class FakeWindows : public WindowSystemPort {
 public:
  bool IsWindow(uint64_t window) override { return live.count(window) != 0; }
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
  std::vector<uint64_t> foreground;
  // For each foreground call, how many wakes had been posted before it.
  std::vector<size_t> wakesBeforeForeground;
  std::vector<WakeCall> wakes;
  std::vector<uint64_t> destroyed;
};

}  // namespace kx::test
