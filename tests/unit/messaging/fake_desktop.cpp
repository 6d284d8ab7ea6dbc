#include "fake_desktop.h"

#include <utility>

#include "messaging/agent_dispatch.h"
#include "messaging/agent_messages.h"
#include "region/agent_registry.h"
#include "region/allocator.h"

namespace kx::test {

uint64_t FakeWindows::Add(MessageEndpoint& endpoint) {
  const uint64_t window = nextWindow_;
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
  const WindowMessage next = found->second.queue.front();
  found->second.queue.pop_front();
  (void)DispatchAgentMessage(*found->second.endpoint, next.message, next.wParam, next.lParam);
  return true;
}

int64_t FakeWindows::Deliver(uint64_t window, uint32_t message, uint64_t wParam, int64_t lParam) {
  auto found = windows_.find(window);
  if (found == windows_.end()) {
    return 0;
  }
  return DispatchAgentMessage(*found->second.endpoint, message, wParam, lParam).value_or(0);
}

size_t FakeWindows::Queued(uint64_t window) const {
  auto found = windows_.find(window);
  return found == windows_.end() ? 0 : found->second.queue.size();
}

bool FakeWindows::PostWake(uint64_t window, RegionOffset wakeNode) {
  return PostAgentMessage(window, WM_AGENT_WAKE, static_cast<uint32_t>(wakeNode), 0);
}

bool FakeWindows::PostAgentMessage(uint64_t window, uint32_t message, uint64_t wParam,
                                   int64_t lParam) {
  auto found = windows_.find(window);
  if (found == windows_.end()) {
    return false;
  }
  found->second.queue.push_back({message, wParam, lParam});
  return true;
}

RequestAnswer FakeWindows::SendAgentRequest(uint64_t window, uint32_t message, uint64_t wParam,
                                            int64_t lParam, uint32_t) {
  auto found = windows_.find(window);
  if (found == windows_.end() || found->second.state == State::kHung) {
    return {RequestDelivery::kRefused, 0, 1460};
  }
  if (found->second.state == State::kStopped) {
    return {RequestDelivery::kTimedOut, 0, 1460};
  }
  return {RequestDelivery::kAnswered, Deliver(window, message, wParam, lParam), 0};
}

FakeDesktop::FakeDesktop() : bytes(static_cast<size_t>(kRegionSize), 0) {
  RegionView view(bytes.data(), bytes.size());
  InitializeRegion(view);
}

FakeAgent::FakeAgent(FakeDesktop& desktop, const char* name, CShareAgentListener* listener)
    : MessageEndpoint(lock_, desktop.windows), lock_(desktop.mutex, desktop.thread) {
  SetRegion(RegionView(desktop.bytes.data(), desktop.bytes.size()));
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

FakeAgent::~FakeAgent() {
  if (IsOpen()) {
    LockGuard guard(lock_);
    (void)UnregisterAgent(Region(), SelfNode(), Windows());
    Detach();
  }
}

}  // namespace kx::test
