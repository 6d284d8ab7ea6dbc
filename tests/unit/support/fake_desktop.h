// An in-process desktop for the portable layers: one region buffer and one
// mutex shared by every agent, and windows with a message queue each. A
// send runs the addressee's window procedure at once, as the platform does
// for a thread that retrieves messages; an addressee can be made hung (the
// platform refuses at once) or stopped (the send reaches its limit). The
// mutex counts every take while it is held: on one thread that is a level
// held across a window message, which would deadlock two processes.
//
// The desktop also knows whose code runs (the agent whose operation a test
// calls, or whose window procedure runs), so that an agent can be killed in
// the middle of an operation: KillRunning ends its windows and throws
// AgentKilled out of the write or window call where it stopped. Every later
// window call it would make throws again, so none of its frames goes on; a
// receiving handler's own catch takes the throw at the bottom of its
// procedure, the test at the bottom of its operation. The unwinding gives
// the mutex back, which is what the platform does for a killed owner (an
// abandoned mutex counts as acquired for the next waiter).
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <vector>

#include "lock/named_mutex_port.h"
#include "lock/recursive_shared_lock.h"
#include "lock/thread_id_port.h"
#include "messaging/message_endpoint.h"
#include "messaging/message_window_port.h"

namespace kx::test {

// A platform message that any process can send to an agent window, besides
// the close and creation notices of agent_dispatch.h.
inline constexpr uint32_t kWmNcDestroy = 0x0082;

// What a killed agent's code throws where it stopped.
struct AgentKilled {};

// Told when the mutex is taken and given back: one hold is one region
// operation.
class HoldObserver {
 public:
  virtual ~HoldObserver() = default;
  virtual void Taken() = 0;
  virtual void Given() = 0;
};

class FakeMutex : public NamedMutexPort {
 public:
  // False while another process is taken to hold it past any limit.
  bool Wait(uint32_t) override {
    if (heldElsewhere) {
      return false;
    }
    doubleTakes += held_ ? 1 : 0;
    held_ = true;
    if (holds != nullptr) {
      holds->Taken();
    }
    return true;
  }
  void Release() override {
    held_ = false;
    if (holds != nullptr) {
      holds->Given();
    }
  }
  bool Held() const { return held_; }

  int doubleTakes = 0;
  bool heldElsewhere = false;
  HoldObserver* holds = nullptr;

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
  // For a request whose sender stopped waiting: where its answer goes.
  LateAnswerSink* late = nullptr;
};

class FakeWindows : public MessageWindowPort {
 public:
  enum class State { kPumping, kHung, kStopped };

  uint64_t Add(MessageEndpoint& endpoint);
  // Nothing for a window that is gone.
  void SetState(uint64_t window, State state) {
    if (auto found = windows_.find(window); found != windows_.end()) {
      found->second.state = state;
    }
  }
  void Kill(uint64_t window) { windows_.erase(window); }
  // Takes the oldest queued message of the window and dispatches it as the
  // library's pumps do; false when none.
  bool PumpOne(uint64_t window);
  void PumpAll(uint64_t window) {
    while (PumpOne(window)) {
    }
  }
  // Dispatches a message as if somebody sent it, through the agent window's
  // procedure; the procedure's result.
  int64_t Deliver(uint64_t window, uint32_t message, uint64_t wParam, int64_t lParam);
  size_t Queued(uint64_t window) const;
  // The endpoint the window dispatches to; null when it is gone.
  const MessageEndpoint* EndpointOf(uint64_t window) const;
  // Empties every window's queue.
  void ClearQueues() {
    for (auto& [handle, window] : windows_) {
      window.queue.clear();
    }
  }

  bool IsWindow(uint64_t window) override;
  void BringToForeground(uint64_t window) override;
  bool PostWake(uint64_t window, RegionOffset wakeNode) override;
  void DestroyAgentWindow(uint64_t window) override;
  bool PostAgentMessage(uint64_t window, uint32_t message, uint64_t wParam,
                        int64_t lParam) override;
  // A stopped window keeps the request and answers it, late, when pumped.
  RequestAnswer SendAgentRequest(uint64_t window, uint32_t message, uint64_t wParam, int64_t lParam,
                                 uint32_t limitMilliseconds, LateAnswerSink& late) override;
  void ForgetLateAnswers(const LateAnswerSink& sink) override;

  std::vector<uint64_t> foreground;
  // Timer messages dispatched: each a call of its lParam on the platform.
  int timerCalls = 0;

  // Whose code runs: the innermost of the operations and window procedures
  // under way; null when none is.
  const MessageEndpoint* Running() const { return running_.empty() ? nullptr : running_.back(); }
  void Enter(const MessageEndpoint& endpoint) { running_.push_back(&endpoint); }
  void Leave() { running_.pop_back(); }
  // Kills the agent whose code runs: its windows go, and it stops here.
  [[noreturn]] void KillRunning();
  bool IsKilled(const MessageEndpoint& endpoint) const { return killed_.count(&endpoint) != 0; }
  // Once no frame of a killed agent is left, its address may be another's.
  void ForgetKilled() { killed_.clear(); }

 private:
  struct Window {
    MessageEndpoint* endpoint = nullptr;
    State state = State::kPumping;
    std::deque<WindowMessage> queue;
  };
  // Throws on for an agent killed further in, once its code runs again.
  void StopIfKilled() const;

  std::map<uint64_t, Window> windows_;
  uint64_t nextWindow_ = 0x10000;
  std::vector<const MessageEndpoint*> running_;
  std::set<const MessageEndpoint*> killed_;
};

// Marks the endpoint's code as running for the scope.
class RunningScope {
 public:
  RunningScope(FakeWindows& windows, const MessageEndpoint& endpoint) : windows_(&windows) {
    windows_->Enter(endpoint);
  }
  RunningScope(const RunningScope&) = delete;
  RunningScope& operator=(const RunningScope&) = delete;
  ~RunningScope() { windows_->Leave(); }

 private:
  FakeWindows* windows_;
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
  // Unregisters, as closing the connection does; nothing when not open.
  void Disconnect();
  // Ends as a killed process does: the window goes, the registration and
  // everything queued for it stay in the region.
  void Kill(FakeWindows& windows);

 private:
  RecursiveSharedLock lock_;
  FakeWindows* windowsOfDesktop_;
};

}  // namespace kx::test
