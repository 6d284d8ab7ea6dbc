// One agent opened through kxlink.dll: its channel, the caller's receiver,
// the thread it belongs to, and the change count of the desktop's agents.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "kxlink.h"
#include "kxlink/link_channel.h"

namespace kx {

class LinkAgent final : public LinkReceiver {
 public:
  LinkAgent(std::string name, KxLinkReceiver receiver, void* context);
  ~LinkAgent();
  LinkAgent(const LinkAgent&) = delete;
  LinkAgent& operator=(const LinkAgent&) = delete;

  // Opens the channel on the calling thread.
  ConnectResult Open(const std::u16string& regionName);

  LinkChannel& Channel() { return *channel_; }
  const std::string& Name() const { return name_; }
  bool OnOpeningThread() const;
  // Whether the calling thread is inside one of this agent's callbacks.
  bool InCallback() const { return OnOpeningThread() && callbackDepth_ > 0; }

  // Grows by one at each call that finds the agents otherwise than the call
  // before.
  uint64_t ChangeCount();

  void OnLinkMessage(const LinkMessage& message) override;

 private:
  std::string name_;
  KxLinkReceiver receiver_;
  void* context_;
  uint32_t openingThread_ = 0;
  int callbackDepth_ = 0;
  std::unique_ptr<LinkChannel> channel_;

  std::mutex changes_;
  bool seen_ = false;
  uint64_t fingerprint_ = 0;
  uint64_t changeCount_ = 0;
};

}  // namespace kx
