#include "win32/agent_channel.h"

#include <windows.h>

#include <sddl.h>

#include "region/agent_registry.h"
#include "region/allocator.h"
#include "win32/agent_window.h"
#include "win32/object_names.h"
#include "win32/trace_output.h"
#include "win32/window_handle.h"

namespace kx {

namespace {

// Mandatory-label entries that let processes of low integrity level open the
// mutex and the mapping.
constexpr const wchar_t* kLowIntegritySddl = L"S:(ML;;;;;LW)(ML;;;;;ME)";

// The security descriptor for the two kernel objects: the low-integrity
// label from major version 6 on, default security before it.
class ObjectSecurity {
 public:
  ObjectSecurity() {
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof(version);
    if (!GetVersionExW(&version)) {
      return;
    }
    if (version.dwMajorVersion >= 6 &&
        !ConvertStringSecurityDescriptorToSecurityDescriptorW(kLowIntegritySddl, SDDL_REVISION_1,
                                                              &descriptor_, nullptr)) {
      return;
    }
    attributes_.nLength = sizeof(attributes_);
    attributes_.lpSecurityDescriptor = descriptor_;
    attributes_.bInheritHandle = FALSE;
    ready_ = true;
  }
  ~ObjectSecurity() {
    if (descriptor_ != nullptr) {
      LocalFree(descriptor_);
    }
  }
  ObjectSecurity(const ObjectSecurity&) = delete;
  ObjectSecurity& operator=(const ObjectSecurity&) = delete;

  bool Ready() const { return ready_; }
  SECURITY_ATTRIBUTES* Attributes() { return &attributes_; }

 private:
  SECURITY_ATTRIBUTES attributes_{};
  PSECURITY_DESCRIPTOR descriptor_ = nullptr;
  bool ready_ = false;
};

}  // namespace

// The base keeps references to the lock and the window system, which are
// built right after it and used only once the channel opens.
AgentChannel::AgentChannel(const wchar_t* regionName) : MessageEndpoint(lock_, windows_) {
  if (regionName != nullptr) {
    lstrcpynW(regionName_, regionName, static_cast<int>(kRegionNameUnits));
  }
}

std::unique_ptr<AgentChannel> AgentChannel::Open(const wchar_t* regionName, const char* agentName,
                                                 CShareAgentListener* listener) {
  ConfigureTraceOnce();
  std::unique_ptr<AgentChannel> channel(new AgentChannel(regionName));
  if (regionName != nullptr && agentName != nullptr) {
    channel->OpenUnderName(regionName, agentName, listener);
  }
  return channel;
}

void AgentChannel::OpenUnderName(const wchar_t* regionName, const char* agentName,
                                 CShareAgentListener* listener) {
  ObjectSecurity security;
  if (!security.Ready()) {
    return;
  }
  if (OpenMutexAndWait(regionName, security.Attributes())) {
    bool created = false;
    if (MapRegion(regionName, security.Attributes(), created)) {
      if (created) {
        InitializeRegion(Region());
      }
      Register(agentName, listener);
    }
    mutex_.Release();
  }
  if (!IsOpen()) {
    ReleaseHandles();
  }
}

bool AgentChannel::OpenMutexAndWait(const wchar_t* regionName, void* security) {
  const std::wstring name = FormatObjectName(regionName, kMutexSuffix);
  if (!mutex_.Open(name.c_str(), static_cast<SECURITY_ATTRIBUTES*>(security))) {
    NoteFailure(TraceReason::kKernelObjectFailed, GetLastError());
    return false;
  }
  if (!mutex_.WaitFor(kOpenWaitMilliseconds)) {
    NoteFailure(TraceReason::kOpenWaitTimedOut, kOpenWaitMilliseconds);
    return false;
  }
  return true;
}

bool AgentChannel::MapRegion(const wchar_t* regionName, void* security, bool& created) {
  const std::wstring name = FormatObjectName(regionName, kMappingSuffix);
  mapping_.Reset(CreateFileMappingW(
      INVALID_HANDLE_VALUE, static_cast<SECURITY_ATTRIBUTES*>(security),
      PAGE_READWRITE | SEC_COMMIT, 0, static_cast<DWORD>(kRegionSize), name.c_str()));
  if (!mapping_) {
    NoteFailure(TraceReason::kKernelObjectFailed, GetLastError());
    return false;
  }
  created = GetLastError() != ERROR_ALREADY_EXISTS;
  // The view's length is named so that a smaller mapping made under this
  // name by someone else fails here instead of leaving a view shorter than
  // the region every access assumes.
  view_ =
      MapViewOfFile(mapping_.Get(), FILE_MAP_ALL_ACCESS, 0, 0, static_cast<SIZE_T>(kRegionSize));
  if (view_ == nullptr) {
    NoteFailure(TraceReason::kKernelObjectFailed, GetLastError());
    return false;
  }
  SetRegion(RegionView(static_cast<uint8_t*>(view_), static_cast<size_t>(kRegionSize)));
  return true;
}

void AgentChannel::Register(const char* agentName, CShareAgentListener* listener) {
  RegionOffset node = 0;
  ConnectResult result = ConnectResult::kFailed;
  try {
    result = RegisterAgent(Region(), agentName, windows_, node);
  } catch (...) {
    result = ConnectResult::kFailed;
  }
  uint64_t window = 0;
  if (result == ConnectResult::kConnected && listener != nullptr) {
    window = MakeWindow(node);
    result = window != 0 ? result : ConnectResult::kFailed;
  }
  SetOutcome(result);
  if (result == ConnectResult::kConnected) {
    Attach(node, listener, window);
    if (TraceSink* sink = ActiveTraceSink()) {
      sink->SetAgentName(agentName);
    }
  }
}

// The handle reaches the record only once the window exists, so the
// unregistration of a failure finds no window and removes only the region
// side.
uint64_t AgentChannel::MakeWindow(RegionOffset node) {
  const std::wstring className = FormatObjectName(regionName_, kClassSuffix);
  const RegionOffset record = ResolveAgentRecord(Region(), node);
  HWND window = nullptr;
  if (record == 0) {
    NoteFailure(TraceReason::kWindowNotMade);
  } else {
    window = CreateAgentWindow(*this, className);
  }
  if (window == nullptr) {
    (void)UnregisterAgent(Region(), node, windows_);
    return 0;
  }
  PublishRecordWindow(Region(), record, FromWindowHandle(window));
  windows_.Own(FromWindowHandle(window), className);
  return FromWindowHandle(window);
}

void AgentChannel::ReleaseHandles() {
  if (view_ != nullptr) {
    UnmapViewOfFile(view_);
    view_ = nullptr;
  }
  SetRegion(RegionView(nullptr, 0));
  mapping_.Reset();
  if (mutex_.IsOpen()) {
    mutex_.Close();
    lock_.Reset();
  }
}

AgentChannel::~AgentChannel() {
  windows_.ForgetLateAnswers(*this);
  if (IsOpen()) {
    // A holder past the limit leaves the name registered with a window that
    // is gone, which the next registration under it takes over.
    if (LockGuard guard(lock_); guard.Held()) {
      (void)UnregisterAgent(Region(), SelfNode(), windows_);
    }
    Detach();
    if (TraceSink* sink = ActiveTraceSink()) {
      sink->SetAgentName({});
    }
  }
  // A record that another process damaged may no longer name this window,
  // and the window must not outlive the endpoint its procedure points to.
  windows_.DestroyAgentWindow(windows_.OwnWindow());
  ReleaseHandles();
}

bool AgentChannel::HoldsHandles() const {
  return mutex_.IsOpen() || mapping_.Valid() || view_ != nullptr;
}

}  // namespace kx
