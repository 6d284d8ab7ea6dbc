// The protocol's side of one agent's connection: the view of the region and
// the lock over it, the window system, the agent's own registry node, its
// window and its listener, and the packets the receiving handlers reuse.
// The platform's connection (the channel) derives from it and fills it in
// as it opens; the message protocol and the agent work on it alone.
#pragma once

#include <cstdint>

#include "lock/recursive_shared_lock.h"
#include "messaging/listener.h"
#include "messaging/message_window_port.h"
#include "packet/spare_packet.h"
#include "region/connect_result.h"
#include "region/region_view.h"

namespace kx {

// A late answer (LateAnswerSink) names the reply that the peer queued for a
// request whose wait had reached its limit: the endpoint releases it.
class MessageEndpoint : public LateAnswerSink {
 public:
  MessageEndpoint(RecursiveSharedLock& lock, MessageWindowPort& windows)
      : lock_(&lock), windows_(&windows) {}
  // The connection is owned through this base and closed by its destructor.
  // The derived connection calls Windows().ForgetLateAnswers(*this) before
  // it lets go of the region.
  virtual ~MessageEndpoint() = default;
  MessageEndpoint(const MessageEndpoint&) = delete;
  MessageEndpoint& operator=(const MessageEndpoint&) = delete;

  ConnectResult Outcome() const { return outcome_; }
  bool IsOpen() const { return outcome_ == ConnectResult::kConnected; }
  // The agent's registry node: its identity in the region; 0 when not open.
  RegionOffset SelfNode() const { return selfNode_; }
  CShareAgentListener* Listener() const { return listener_; }
  // The agent window as a 64-bit handle value; 0 without a listener.
  uint64_t Window() const { return window_; }
  // The whole mapped region; touch it only while holding Lock().
  RegionView& Region() { return region_; }
  const RegionView& Region() const { return region_; }
  RecursiveSharedLock& Lock() { return *lock_; }
  MessageWindowPort& Windows() { return *windows_; }
  // Storage that the receiving handlers reuse for the message they take and
  // for the reply they queue; touched only on the agent window's thread.
  SparePacket& SpareIncoming() { return spareIncoming_; }
  SparePacket& SpareReply() { return spareReply_; }

  // Releases the reply that `result` names when it is still queued for this
  // agent: nobody will take it, and left in the direct queue it could be
  // handed, on a request message that names it, to the listener as a
  // request. Any thread; takes one lock level.
  void LateAnswer(int64_t result) final;

 protected:
  void SetRegion(RegionView region) { region_ = region; }
  void SetOutcome(ConnectResult outcome) { outcome_ = outcome; }
  // The registration is complete: from now on the agent sends as `selfNode`
  // and receives through `window` (0 without a listener).
  void Attach(RegionOffset selfNode, CShareAgentListener* listener, uint64_t window) {
    selfNode_ = selfNode;
    listener_ = listener;
    window_ = window;
  }
  // The registration is gone.
  void Detach() {
    selfNode_ = 0;
    window_ = 0;
  }

 private:
  RecursiveSharedLock* lock_;
  MessageWindowPort* windows_;
  RegionView region_{nullptr, 0};
  ConnectResult outcome_ = ConnectResult::kFailed;
  RegionOffset selfNode_ = 0;
  CShareAgentListener* listener_ = nullptr;
  uint64_t window_ = 0;
  SparePacket spareIncoming_;
  SparePacket spareReply_;
};

}  // namespace kx
