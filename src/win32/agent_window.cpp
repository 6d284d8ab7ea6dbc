#include "win32/agent_window.h"

#include <iterator>
#include <string_view>

#include "messaging/agent_dispatch.h"
#include "trace/trace_sink.h"
#include "win32/message_filter.h"
#include "win32/object_names.h"

namespace kx {

static_assert(kWindowClose == WM_CLOSE && kWindowNcCreate == WM_NCCREATE &&
              kWindowTimer == WM_TIMER);

namespace {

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
// would take its endpoint for one of its own.
HINSTANCE ClassInstance() {
  HMODULE module = nullptr;
  GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCWSTR>(&AgentWindowProc), &module);
  return module;
}

MessageEndpoint* AttachedEndpoint(HWND window) {
  return reinterpret_cast<MessageEndpoint*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

void Detach(HWND window) {
  SetWindowLongPtrW(window, GWLP_USERDATA, 0);
}

// The endpoint whose window this thread is creating right now. The window
// takes its endpoint from here, never from the creation parameter that a
// WM_NCCREATE carries: any process can send that message with any pointer.
thread_local MessageEndpoint* tCreatingEndpoint = nullptr;

HWND CreateWindowFor(MessageEndpoint& endpoint, const std::wstring& className, HINSTANCE instance) {
  tCreatingEndpoint = &endpoint;
  HWND window = CreateWindowExW(0, className.c_str(), L"", WS_OVERLAPPEDWINDOW, 0, 0, 0, 0,
                                HWND_MESSAGE, nullptr, instance, &endpoint);
  tCreatingEndpoint = nullptr;
  return window;
}

// Attaches the endpoint of the creation under way on this thread.
LRESULT AttachCreating(HWND window, WPARAM wParam, LPARAM lParam) {
  MessageEndpoint* creating = tCreatingEndpoint;
  tCreatingEndpoint = nullptr;
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creating));
  return DefWindowProcW(window, WM_NCCREATE, wParam, lParam);
}

// Destroys a window of this thread, detached first so that nothing its
// destruction sends reaches the endpoint.
void DestroyDetached(HWND window) {
  Detach(window);
  DestroyWindow(window);
}

void Paint(HWND window) {
  PAINTSTRUCT paint;
  BeginPaint(window, &paint);
  EndPaint(window, &paint);
}

LRESULT Dispatch(MessageEndpoint& endpoint, HWND window, UINT message, WPARAM wParam,
                 LPARAM lParam) {
  if (message == WM_PAINT) {
    Paint(window);
    return 0;
  }
  const std::optional<int64_t> result =
      DispatchAgentMessage(endpoint, message, static_cast<uint64_t>(wParam), lParam);
  return result ? static_cast<LRESULT>(*result) : DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

HWND CreateAgentWindow(MessageEndpoint& endpoint, const std::wstring& className) {
  HINSTANCE instance = ClassInstance();
  if (!RegisterAgentClass(className, instance)) {
    NoteFailure(TraceReason::kWindowNotMade, GetLastError());
    return nullptr;
  }
  HWND window = CreateWindowFor(endpoint, className, instance);
  if (window == nullptr) {
    NoteFailure(TraceReason::kWindowNotMade, GetLastError());
    UnregisterClassW(className.c_str(), instance);
    return nullptr;
  }
  if (!AllowAgentMessages(window)) {
    NoteFailure(TraceReason::kWindowNotMade, GetLastError());
    DestroyDetached(window);
    UnregisterClassW(className.c_str(), instance);
    return nullptr;
  }
  return window;
}

void DestroyAgentWindow(HWND window, const std::wstring& className) {
  // Detached first: the window procedure lets only a window without an
  // endpoint be closed.
  if (GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId()) {
    DestroyDetached(window);
  } else {
    Detach(window);
    PostMessageW(window, WM_CLOSE, 0, 0);
  }
  UnregisterClassW(className.c_str(), ClassInstance());
}

bool IsAgentWindow(HWND window) {
  wchar_t name[80];
  const int length = GetClassNameW(window, name, static_cast<int>(std::size(name)));
  return length > 0 && std::wstring_view(name, static_cast<size_t>(length)).ends_with(kClassSuffix);
}

LRESULT CALLBACK AgentWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Nothing may unwind into the platform's dispatch.
  try {
    // Any process can send or post any message to this window.
    MessageEndpoint* endpoint = AttachedEndpoint(window);
    switch (DecideAgentWindowAction(message, tCreatingEndpoint != nullptr, endpoint != nullptr)) {
      case AgentWindowAction::kAttachCreating:
        return AttachCreating(window, wParam, lParam);
      case AgentWindowAction::kRefuseCreation:
        return FALSE;
      case AgentWindowAction::kDefault:
        return DefWindowProcW(window, message, wParam, lParam);
      case AgentWindowAction::kIgnore:
        return 0;
      case AgentWindowAction::kDispatch:
        break;
    }
    return Dispatch(*endpoint, window, message, wParam, lParam);
  } catch (...) {
    return 0;
  }
}

}  // namespace kx
