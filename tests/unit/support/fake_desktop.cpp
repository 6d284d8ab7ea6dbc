/*
 * Plays the traffic between agents on one thread, with no real waiting. A post only joins the
 * addressee's queue until PumpOne takes it, while a request to a pumping window runs Deliver
 * inside the sender's own call. Deliver marks the addressee as running, so nested requests form a
 * stack whose top is the agent that KillRunning ends. A FakeAgent registers, publishes its window
 * and attaches in that order, and leaves through Disconnect or Kill.
 */
#include "fake_desktop.h"

#include <utility>

#include "messaging/agent_dispatch.h"
#include "messaging/agent_messages.h"
#include "region/agent_registry.h"
#include "region/allocator.h"

namespace kx::test {

uint64_t FakeWindows::Add(MessageEndpoint& endpoint) {
  const uint64_t window = nextWindow_;
  // Handles run 0x10000, 0x10010 and so on and are not reused, so the handle of a window that is
  // gone cannot come to name a newer one.
  nextWindow_ += 0x10;
  Window entry;
  entry.endpoint = &endpoint;
  windows_.emplace(window, std::move(entry));
  return window;
}

bool FakeWindows::PumpOne(uint64_t window) {
  auto found = windows_.find(window);
  if (found == windows_.end() || found->second.queue.empty()) {
    return false;
  }
  // The message is copied and removed before dispatch, because its handler may post to this window
  // or end it, which would leave the iterator invalid.
  const WindowMessage next = found->second.queue.front();
  found->second.queue.pop_front();
  // The library's pumps take a timer message for an agent window and drop
  // it; dispatched, the platform would call its lParam.
  if (!MayDispatchToAgentWindow(next.message)) {
    // A dropped message still counts as taken, so PumpAll goes on to the ones behind it.
    return true;
  }
  if (next.message == kWindowTimer || next.message == kWindowSysTimer) {
    ++timerCalls;
  }
  const int64_t result = Deliver(window, next.message, next.wParam, next.lParam);
  if (next.late != nullptr) {
    next.late->LateAnswer(result);
  }
  return true;
}

// The agent window's procedure as the channel builds it, decided by the
// same function; the window has its endpoint from its own creation (Add),
// which never runs while a message arrives. What is not the agent's the
// platform answers with 0.
int64_t FakeWindows::Deliver(uint64_t window, uint32_t message, uint64_t wParam, int64_t lParam) {
  auto found = windows_.find(window);
  if (found == windows_.end() ||
      DecideAgentWindowAction(message, false, true) != AgentWindowAction::kDispatch) {
    return 0;
  }
  // The endpoint is fetched before dispatch and the map entry is not touched afterwards, since the
  // handler may erase its own window.
  MessageEndpoint& endpoint = *found->second.endpoint;
  const RunningScope running(*this, endpoint);
  return DispatchAgentMessage(endpoint, message, wParam, lParam).value_or(0);
}

const MessageEndpoint* FakeWindows::EndpointOf(uint64_t window) const {
  auto found = windows_.find(window);
  return found == windows_.end() ? nullptr : found->second.endpoint;
}

void FakeWindows::KillRunning() {
  // Some agent's code must be running. It is marked as killed before the throw, so that its outer
  // frames stop too, and every window of the endpoint goes together with its queue.
  const MessageEndpoint* dying = Running();
  killed_.insert(dying);
  std::erase_if(windows_, [&](const auto& entry) { return entry.second.endpoint == dying; });
  throw AgentKilled{};
}

void FakeWindows::StopIfKilled() const {
  // Only the innermost running agent is asked. If A sends to B, B sends back to A and A is killed
  // in that inner handler, B's calls still work; A stops at its next window call once control is
  // back in its outer frame.
  const MessageEndpoint* running = Running();
  if (running != nullptr && killed_.count(running) != 0) {
    throw AgentKilled{};
  }
}

size_t FakeWindows::Queued(uint64_t window) const {
  auto found = windows_.find(window);
  return found == windows_.end() ? 0 : found->second.queue.size();
}

bool FakeWindows::IsWindow(uint64_t window) {
  StopIfKilled();
  return windows_.count(window) != 0;
}

void FakeWindows::BringToForeground(uint64_t window) {
  StopIfKilled();
  foreground.push_back(window);
}

void FakeWindows::DestroyAgentWindow(uint64_t window) {
  StopIfKilled();
  Kill(window);
}

bool FakeWindows::PostWake(uint64_t window, RegionOffset wakeNode) {
  StopIfKilled();
  // The cast through uint32_t keeps the upper half of wParam zero, whatever the sign of the
  // offset.
  return PostAgentMessage(window, WM_AGENT_WAKE, static_cast<uint32_t>(wakeNode), 0);
}

bool FakeWindows::PostAgentMessage(uint64_t window, uint32_t message, uint64_t wParam,
                                   int64_t lParam) {
  StopIfKilled();
  auto found = windows_.find(window);
  if (found == windows_.end()) {
    return false;
  }
  // The window's state is not consulted: posts to a hung or stopped window succeed and wait in its
  // queue.
  found->second.queue.push_back({message, wParam, lParam});
  return true;
}

RequestAnswer FakeWindows::SendAgentRequest(uint64_t window, uint32_t message, uint64_t wParam,
                                            int64_t lParam, uint32_t, LateAnswerSink& late) {
  StopIfKilled();
  auto found = windows_.find(window);
  if (found == windows_.end() || found->second.state == State::kHung) {
    return {RequestDelivery::kRefused, 0, 1460};
  }
  if (found->second.state == State::kStopped) {
    // The queue keeps a bare pointer to the sink, so the sink must call ForgetLateAnswers before
    // it is destroyed.
    found->second.queue.push_back({message, wParam, lParam, &late});
    return {RequestDelivery::kTimedOut, 0, 1460};
  }
  const int64_t result = Deliver(window, message, wParam, lParam);
  // The sender may have been killed while its request was answered (the
  // answer sent it a request of its own).
  StopIfKilled();
  return {RequestDelivery::kAnswered, result, 0};
}

void FakeWindows::ForgetLateAnswers(const LateAnswerSink& sink) {
  for (auto& [handle, window] : windows_) {
    for (WindowMessage& queued : window.queue) {
      if (queued.late == &sink) {
        // The request stays queued and is still dispatched when pumped; only its answer has
        // nowhere to go.
        queued.late = nullptr;
      }
    }
  }
}

FakeDesktop::FakeDesktop() : bytes(static_cast<size_t>(kRegionSize), 0) {
  RegionView view(bytes.data(), bytes.size());
  InitializeRegion(view);
}

FakeAgent::FakeAgent(FakeDesktop& desktop, const char* name, CShareAgentListener* listener)
    : MessageEndpoint(lock_, desktop.windows),
      lock_(desktop.mutex, desktop.thread),
      windowsOfDesktop_(&desktop.windows) {
  SetRegion(RegionView(desktop.bytes.data(), desktop.bytes.size()));
  const RunningScope running(desktop.windows, *this);
  LockGuard guard(lock_);
  RegionOffset node = 0;
  const ConnectResult result = RegisterAgent(Region(), name, desktop.windows, node);
  SetOutcome(result);
  if (result != ConnectResult::kConnected) {
    return;
  }
  uint64_t window = 0;
  if (listener != nullptr) {
    window = desktop.windows.Add(*this);
    PublishRecordWindow(Region(), ResolveAgentRecord(Region(), node), window);
  }
  Attach(node, listener, window);
}

void FakeAgent::Kill(FakeWindows& windows) {
  windows.Kill(Window());
  SetOutcome(ConnectResult::kFailed);
  Detach();
}

void FakeAgent::Disconnect() {
  if (!IsOpen()) {
    return;
  }
  const RunningScope running(*windowsOfDesktop_, *this);
  // When the mutex cannot be had, the registration stays in the region, yet the window and the
  // connection still end below.
  if (LockGuard guard(lock_); guard.Held()) {
    (void)UnregisterAgent(Region(), SelfNode(), Windows());
  }
  // The window goes with the connection, as the channel destroys its own,
  // also when damaged bytes kept the unregistration from naming it.
  windowsOfDesktop_->Kill(Window());
  SetOutcome(ConnectResult::kFailed);
  Detach();
}

FakeAgent::~FakeAgent() {
  // Comes first and outside Disconnect, which returns early for an agent that is no longer open,
  // though its requests may still wait in other windows' queues.
  windowsOfDesktop_->ForgetLateAnswers(*this);
  Disconnect();
}

}  // namespace kx::test
