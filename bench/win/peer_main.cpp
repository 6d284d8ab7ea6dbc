// The benchmark's peer: a message-only sink window for the bare baselines
// and two agents (one on the benchmark's own region, one as the IM client on
// the center region) whose listeners answer at once. Runs until its sink
// window gets WM_CLOSE.
#include <windows.h>

#include <cstring>
#include <memory>
#include <vector>

#include "bench_names.h"
#include "channel/agent_channel.h"
#include "region/agent_names.h"

namespace {

using namespace kx::bench;

HANDLE batchEvent = nullptr;
HANDLE baselineMutex = nullptr;
std::vector<unsigned char> copyTarget(kMaxPayload);

// Requests get an empty reply; the last post of a batch is reported.
class AnsweringListener : public kx::CShareAgentListener {
 public:
  void OnMessage(const kx::Packet& packet, int64_t, kx::Packet* reply) override {
    if (reply != nullptr) {
      reply->command = kPayloadCommand;
    } else if (packet.command == kBatchEndCommand) {
      SetEvent(batchEvent);
    }
  }
};

LRESULT CALLBACK SinkProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kSinkRoundTrip:
      return 0;
    case kSinkLockedPost:
      WaitForSingleObject(baselineMutex, INFINITE);
      ReleaseMutex(baselineMutex);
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
  AnsweringListener listener;
  HWND sink = CreateSink();
  auto benchChannel = kx::AgentChannel::Open(kBenchRegion, kBenchPeerAgent, &listener);
  auto imChannel = kx::AgentChannel::Open(kx::kCenterNameWide.data(), kx::kImAgentName, &listener);
  if (batchEvent == nullptr || baselineMutex == nullptr || ready == nullptr || sink == nullptr ||
      !benchChannel->IsOpen() || !imChannel->IsOpen()) {
    return 1;
  }
  SetEvent(ready);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    DispatchMessageW(&message);
  }
  return 0;
}
