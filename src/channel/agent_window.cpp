#include "channel/agent_window.h"

#include <string>

#include "channel/agent_channel.h"
#include "channel/agent_messages.h"
#include "channel/message_filter.h"
#include "channel/object_names.h"
#include "channel/receive.h"
#include "channel/window_handle.h"
#include "region/agent_registry.h"
#include "trace/core/trace_sink.h"

namespace kx {

namespace {

std::wstring ClassName(const AgentChannel& channel) {
  return FormatObjectName(channel.RegionName(), kClassSuffix);
}

bool RegisterAgentClass(const std::wstring& className, HINSTANCE instance) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.style = CS_VREDRAW | CS_HREDRAW;
  windowClass.lpfnWndProc = AgentWindowProc;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = className.c_str();
  // A class left registered by an earlier connection of this process (its
  // window was closed from another thread) is used as it is.
  return RegisterClassExW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// The module that holds this window procedure, under which the class is
// registered. Every DLL that carries the channel (kxagent.dll, kxlink.dll)
// then has a class of its own under the one class name, so that with both in
// one process neither creates windows of the other's class, whose procedure
// would take its channel for one of its own.
HINSTANCE ClassInstance() {
  HMODULE module = nullptr;
  GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCWSTR>(&AgentWindowProc), &module);
  return module;
}

AgentChannel* AttachedChannel(HWND window) {
  return reinterpret_cast<AgentChannel*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

void Detach(HWND window) {
  SetWindowLongPtrW(window, GWLP_USERDATA, 0);
}

// The channel whose window this thread is creating right now. The window
// takes its channel from here, never from the creation parameter that a
// WM_NCCREATE carries: any process can send that message with any pointer.
thread_local AgentChannel* tCreatingChannel = nullptr;

HWND CreateWindowFor(AgentChannel& channel, const std::wstring& className, HINSTANCE instance) {
  tCreatingChannel = &channel;
  HWND window = CreateWindowExW(0, className.c_str(), L"", WS_OVERLAPPEDWINDOW, 0, 0, 0, 0,
                                HWND_MESSAGE, nullptr, instance, &channel);
  tCreatingChannel = nullptr;
  return window;
}

// Attaches the channel of the creation under way on this thread; a
// WM_NCCREATE at any other time, or for a window that has its channel
// already, is answered without reading its parameter.
LRESULT AttachOnCreate(HWND window, WPARAM wParam, LPARAM lParam) {
  AgentChannel* creating = tCreatingChannel;
  if (creating == nullptr || AttachedChannel(window) != nullptr) {
    return FALSE;
  }
  tCreatingChannel = nullptr;
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creating));
  return DefWindowProcW(window, WM_NCCREATE, wParam, lParam);
}

// Destroys a window of this thread, detached first so that nothing its
// destruction sends reaches the channel.
void DestroyDetached(HWND window) {
  Detach(window);
  DestroyWindow(window);
}

void Paint(HWND window) {
  PAINTSTRUCT paint;
  BeginPaint(window, &paint);
  EndPaint(window, &paint);
}

LRESULT Dispatch(AgentChannel& channel, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto offsetInWParam = static_cast<RegionOffset>(static_cast<uint32_t>(wParam));
  switch (message) {
    case WM_PAINT:
      Paint(window);
      return 0;
    case WM_AGENT_POST:
      ReceivePost(channel, lParam);
      return 0;
    case WM_AGENT_SEND:
      return static_cast<LRESULT>(AnswerRequest(channel, lParam, offsetInWParam));
    case WM_AGENT_WAKE:
      ReceiveWake(channel, offsetInWParam);
      return 0;
    default:
      break;
  }
  if (message >= kFirstListenerMessage) {
    if (CShareAgentListener* listener = channel.Listener()) {
      listener->OnWindowMessage(message, wParam, lParam);
    }
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

ConnectResult CreateAgentWindow(AgentChannel& channel, RegionOffset node,
                                CShareAgentListener* listener) {
  const std::wstring className = ClassName(channel);
  HINSTANCE instance = ClassInstance();
  const RegionOffset record = ResolveAgentRecord(channel.Region(), node);
  if (record == 0 || !RegisterAgentClass(className, instance)) {
    NoteFailure(TraceReason::kWindowNotMade, GetLastError());
    UnregisterAgent(channel.Region(), node, channel.Windows());
    return ConnectResult::kFailed;
  }
  HWND window = CreateWindowFor(channel, className, instance);
  if (window == nullptr) {
    NoteFailure(TraceReason::kWindowNotMade, GetLastError());
    UnregisterClassW(className.c_str(), instance);
    UnregisterAgent(channel.Region(), node, channel.Windows());
    return ConnectResult::kFailed;
  }
  if (!AllowAgentMessages(window)) {
    NoteFailure(TraceReason::kWindowNotMade, GetLastError());
    DestroyDetached(window);
    UnregisterClassW(className.c_str(), instance);
    UnregisterAgent(channel.Region(), node, channel.Windows());
    return ConnectResult::kFailed;
  }
  PublishRecordWindow(channel.Region(), record, FromWindowHandle(window));
  channel.window_ = FromWindowHandle(window);
  channel.selfNode_ = node;
  channel.listener_ = listener;
  return ConnectResult::kConnected;
}

void DestroyAgentWindow(AgentChannel& channel, HWND window) {
  // Detached first: the window procedure lets only a window without a
  // channel be closed.
  if (GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId()) {
    DestroyDetached(window);
  } else {
    Detach(window);
    PostMessageW(window, WM_CLOSE, 0, 0);
  }
  if (channel.window_ == FromWindowHandle(window)) {
    channel.window_ = 0;
  }
  UnregisterClassW(ClassName(channel).c_str(), ClassInstance());
}

LRESULT CALLBACK AgentWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Nothing may unwind into the platform's dispatch.
  try {
    if (message == WM_NCCREATE) {
      return AttachOnCreate(window, wParam, lParam);
    }
    AgentChannel* channel = AttachedChannel(window);
    if (channel == nullptr) {
      return DefWindowProcW(window, message, wParam, lParam);
    }
    // Any process can send or post any message to this window. Only the
    // channel's own close ends it, and that detaches the channel first; so
    // while a channel is attached, a close is somebody else's and is not
    // obeyed. A destruction notice does not detach either: a posted one
    // destroys nothing, and after a real one no message arrives.
    if (message == WM_CLOSE) {
      return 0;
    }
    return Dispatch(*channel, window, message, wParam, lParam);
  } catch (...) {
    return 0;
  }
}

}  // namespace kx
