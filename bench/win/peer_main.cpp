// The benchmark's peer: a message-only sink window for the bare baselines
// and two agents (one on the benchmark's own region, one as the IM client on
// the center region) that answer at once through the scripted peer's
// listener, silent; beside them the growth families' agents. Runs until its
// sink window gets WM_CLOSE.
//
// The sink and the growth families' shapes (a registry filled in a shuffled
// order, posts queued unannounced) stay here rather than in the scripted
// peer: the sink is no agent at all, and every receiver lives on this one
// thread, so that a loaded IM client slows the bare baselines' receiver as
// much as its own.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "agent/agent_names.h"
#include "bench_names.h"
#include "growth_names.h"
#include "region/agent_registry.h"
#include "region/message_queue.h"
#include "scripted_listener.h"
#include "win32/agent_channel.h"

namespace {

using namespace kx::bench;

HANDLE batchEvent = nullptr;
HANDLE baselineMutex = nullptr;
// The region's own named mutex, for the contention family's bare patterns.
HANDLE regionMutex = nullptr;
std::vector<unsigned char> copyTarget(kMaxPayload);

void TakeAndGive(HANDLE mutex, int pairs) {
  for (int i = 0; i < pairs; ++i) {
    WaitForSingleObject(mutex, INFINITE);
    ReleaseMutex(mutex);
  }
}

LRESULT CALLBACK SinkProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kSinkRoundTrip:
      return 0;
    case kSinkRegionRequest:
      TakeAndGive(regionMutex, 2);
      return 0;
    case kSinkRegionPost:
      TakeAndGive(regionMutex, 1);
      return 0;
    case kSinkLockedPost:
      TakeAndGive(baselineMutex, 1);
      [[fallthrough]];
    case kSinkPost:
      if (lParam == 1) {
        SetEvent(batchEvent);
      }
      return 0;
    case WM_COPYDATA: {
      // The receiver copies the bytes out, as a real one must before the
      // sender's buffer goes away.
      const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      const size_t length = data->cbData < copyTarget.size() ? data->cbData : copyTarget.size();
      std::memcpy(copyTarget.data(), data->lpData, length);
      return 1;
    }
    case WM_CLOSE:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

using Channels = std::vector<std::unique_ptr<kx::AgentChannel>>;

constexpr uint32_t kShuffleSeed = 20261223;

bool RegisterFiller(kx::AgentChannel& channel, const std::string& name) {
  kx::LockGuard guard(channel.Lock());
  kx::RegionOffset node = 0;
  return kx::RegisterAgent(channel.Region(), name.c_str(), channel.Windows(), node) ==
         kx::ConnectResult::kConnected;
}

// Registers the addressee among `count` agents in a shuffled order. Only the
// agents registered before it lie on its search path, so they are
// registered first; those after it complete the registry.
bool OpenAgentsRegion(int count, kx::CShareAgentListener& listener, Channels& channels) {
  std::vector<std::string> names{kAgentsAddressee};
  for (int i = 1; i < count; ++i) {
    names.push_back(FillerAgent(i));
  }
  std::shuffle(names.begin(), names.end(), std::mt19937(kShuffleSeed));
  const std::wstring region = AgentsRegion(count);
  kx::AgentChannel* registrar = nullptr;
  for (const std::string& name : names) {
    const bool addressee = name == kAgentsAddressee;
    if (registrar != nullptr && !addressee) {
      if (!RegisterFiller(*registrar, name)) {
        return false;
      }
      continue;
    }
    channels.push_back(
        kx::AgentChannel::Open(region.c_str(), name.c_str(), addressee ? &listener : nullptr));
    if (!channels.back()->IsOpen()) {
      return false;
    }
    registrar = channels.back().get();
  }
  return true;
}

// An addressee whose post queue holds `depth` posts that no notification
// announces, in the pattern of the queue family's batches.
bool OpenQueueAgent(int depth, kx::CShareAgentListener& listener, Channels& channels) {
  channels.push_back(kx::AgentChannel::Open(kBenchRegion, QueueAgent(depth).c_str(), &listener));
  kx::AgentChannel& channel = *channels.back();
  if (!channel.IsOpen()) {
    return false;
  }
  kx::LockGuard guard(channel.Lock());
  kx::RegionView& region = channel.Region();
  const kx::RegionOffset record = kx::ResolveAgentRecord(region, channel.SelfNode());
  kx::Packet packet;
  for (int i = 1; i <= depth; ++i) {
    packet.command = i % kQueueBatch == 0 ? kBatchEndCommand : kPayloadCommand;
    if (kx::EnqueueMessage(region, kx::PostQueueOf(record), 0, packet) == 0) {
      return false;
    }
  }
  return true;
}

bool OpenGrowthAgents(kx::CShareAgentListener& listener, Channels& channels) {
  for (int count : kAgentCounts) {
    if (!OpenAgentsRegion(count, listener, channels)) {
      return false;
    }
  }
  for (int depth : kQueueDepths) {
    if (!OpenQueueAgent(depth, listener, channels)) {
      return false;
    }
  }
  return true;
}

HWND CreateSink() {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = SinkProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = kSinkClass;
  if (RegisterClassExW(&windowClass) == 0) {
    return nullptr;
  }
  return CreateWindowExW(0, kSinkClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                         windowClass.hInstance, nullptr);
}

}  // namespace

int main() {
  batchEvent = CreateEventW(nullptr, FALSE, FALSE, kBatchEvent);
  baselineMutex = CreateMutexW(nullptr, FALSE, kBaselineMutex);
  HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, kReadyEvent);
  // Requests get a reply with no values; the last post of a batch is
  // reported.
  kx::peer::ListenerSettings answering;
  answering.reply.kind = kx::ReplyRule::Kind::kFixed;
  answering.reply.command = kPayloadCommand;
  answering.silent = true;
  answering.signalEvent = batchEvent;
  answering.signalCommand = kBatchEndCommand;
  kx::peer::ScriptedListener listener(answering);
  HWND sink = CreateSink();
  auto benchChannel = kx::AgentChannel::Open(kBenchRegion, kBenchPeerAgent, &listener);
  auto imChannel = kx::AgentChannel::Open(kx::kCenterNameWide.data(), kx::kImAgentName, &listener);
  if (imChannel->IsOpen()) {
    regionMutex = OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, CenterMutexName().c_str());
  }
  Channels growthChannels;
  if (batchEvent == nullptr || baselineMutex == nullptr || regionMutex == nullptr ||
      ready == nullptr || sink == nullptr || !benchChannel->IsOpen() || !imChannel->IsOpen() ||
      !OpenGrowthAgents(listener, growthChannels)) {
    return 1;
  }
  SetEvent(ready);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    DispatchMessageW(&message);
  }
  return 0;
}
