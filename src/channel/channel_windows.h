// The registry's window operations, done with real windows for one channel.
#pragma once

#include "platform/agent_windows.h"

namespace kx {

class AgentChannel;

class ChannelWindows : public AgentWindows {
 public:
  explicit ChannelWindows(AgentChannel& channel) : channel_(&channel) {}

  bool IsWindow(uint64_t window) override;
  void BringToForeground(uint64_t window) override;
  bool PostWake(uint64_t window, RegionOffset wakeNode) override;
  void DestroyAgentWindow(uint64_t window) override;

 private:
  AgentChannel* channel_;
};

}  // namespace kx
