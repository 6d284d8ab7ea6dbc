// An in-process desktop for the portable layers: one region buffer and one
// mutex shared by every agent, and windows with a message queue each. A
// send runs the addressee's window procedure at once, as the platform does
// for a thread that retrieves messages; an addressee can be made hung (the
// platform refuses at once) or stopped (the send reaches its limit). The
// mutex counts every take while it is held: on one thread that is a level
// held across a window message, which would deadlock two processes.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <vector>

#include "lock/named_mutex_port.h"
#include "lock/recursive_shared_lock.h"
#include "lock/thread_id_port.h"
#include "messaging/message_endpoint.h"
#include "messaging/message_window_port.h"

namespace kx::test {

class FakeMutex : public NamedMutexPort {
 public:
  void Wait() override {
    doubleTakes += held_ ? 1 : 0;
    held_ = true;
  }
  void Release() override { held_ = false; }
  bool Held() const { return held_; }

  int doubleTakes = 0;

 private:
  bool held_ = false;
};

class OneThread : public ThreadIdPort {
 public:
  uint32_t CurrentThreadId() override { return 1; }
};

struct WindowMessage {
  uint32_t message;
  uint64_t wParam;
  int64_t lParam;
};

class FakeWindows : public MessageWindowPort {
 public:
  enum class State { kPumping, kHung, kStopped };

  uint64_t Add(MessageEndpoint& endpoint);
  void SetState(uint64_t window, State state) { windows_.at(window).state = state; }
  void Kill(uint64_t window) { windows_.erase(window); }
  // Dispatches the oldest queued message of the window; false when none.
  bool PumpOne(uint64_t window);
  void PumpAll(uint64_t window) {
    while (PumpOne(window)) {
    }
  }
  // Dispatches a message as if somebody sent it; the procedure's result.
  int64_t Deliver(uint64_t window, uint32_t message, uint64_t wParam, int64_t lParam);
  size_t Queued(uint64_t window) const;
  // Empties every window's queue.
  void ClearQueues() {
    for (auto& [handle, window] : windows_) {
      window.queue.clear();
    }
  }

  bool IsWindow(uint64_t window) override { return windows_.count(window) != 0; }
  void BringToForeground(uint64_t window) override { foreground.push_back(window); }
  bool PostWake(uint64_t window, RegionOffset wakeNode) override;
  void DestroyAgentWindow(uint64_t window) override { Kill(window); }
  bool PostAgentMessage(uint64_t window, uint32_t message, uint64_t wParam,
                        int64_t lParam) override;
  RequestAnswer SendAgentRequest(uint64_t window, uint32_t message, uint64_t wParam, int64_t lParam,
                                 uint32_t limitMilliseconds) override;

  std::vector<uint64_t> foreground;

 private:
  struct Window {
    MessageEndpoint* endpoint = nullptr;
    State state = State::kPumping;
    std::deque<WindowMessage> queue;
  };
  std::map<uint64_t, Window> windows_;
  uint64_t nextWindow_ = 0x10000;
};

// The region, the mutex and the windows of one desktop.
struct FakeDesktop {
  FakeDesktop();
  std::vector<uint8_t> bytes;
  FakeMutex mutex;
  OneThread thread;
  FakeWindows windows;
};

// One agent's connection to the fake desktop, registered on construction.
class FakeAgent : public MessageEndpoint {
 public:
  FakeAgent(FakeDesktop& desktop, const char* name, CShareAgentListener* listener);
  ~FakeAgent() override;
  // Ends as a killed process does: the window goes, the registration and
  // everything queued for it stay in the region.
  void Kill(FakeWindows& windows);

 private:
  RecursiveSharedLock lock_;
};

}  // namespace kx::test
