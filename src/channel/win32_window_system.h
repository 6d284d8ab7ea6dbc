// The registry's window-system port, done with real windows for one channel.
#pragma once

#include "region/window_system_port.h"

namespace kx {

class AgentChannel;

class Win32WindowSystem : public WindowSystemPort {
 public:
  explicit Win32WindowSystem(AgentChannel& channel) : channel_(&channel) {}

  bool IsWindow(uint64_t window) override;
  void BringToForeground(uint64_t window) override;
  bool PostWake(uint64_t window, RegionOffset wakeNode) override;
  void DestroyAgentWindow(uint64_t window) override;

 private:
  AgentChannel* channel_;
};

}  // namespace kx
