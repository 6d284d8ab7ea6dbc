// One process's connection to a shared region: the named mutex and mapping,
// the view of the region, the recursive lock over the mutex, the agent's own
// registry node and the listener that receives its traffic.
//
//   auto channel = AgentChannel::Open(L"my_region", "my_agent", &listener);
//   if (channel->Outcome() == ConnectResult::kConnected) { ... Post / Send ... }
//   channel.reset();  // closes: unregisters, unmaps, closes the handles
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "lock/recursive_shared_lock.h"
#include "messaging/listener.h"
#include "messaging/message_endpoint.h"
#include "region/connect_result.h"
#include "win32/scoped_handle.h"
#include "win32/win32_named_mutex.h"
#include "win32/win32_thread_id.h"
#include "win32/win32_window_system.h"

namespace kx {

class AgentChannel final : public MessageEndpoint {
 public:
  static constexpr size_t kRegionNameUnits = 64;
  // How long opening waits for the mutex.
  static constexpr uint32_t kOpenWaitMilliseconds = 10000;

  // Opens the region `regionName` (at most 63 UTF-16 units are kept) and
  // registers `agentName`; with a listener, also creates the agent window on
  // the calling thread. Read Outcome(): a channel that is not open holds
  // no handle and no view.
  [[nodiscard]] static std::unique_ptr<AgentChannel> Open(const wchar_t* regionName,
                                                          const char* agentName,
                                                          CShareAgentListener* listener);
  // Closes: unregisters the agent (destroying its window, or posting it
  // WM_CLOSE from another thread), unmaps the view, closes the handles.
  ~AgentChannel() override;

  const wchar_t* RegionName() const { return regionName_; }
  // Whether any of the mutex, the mapping or the view is held.
  bool HoldsHandles() const;

 private:
  explicit AgentChannel(const wchar_t* regionName);
  void OpenUnderName(const wchar_t* regionName, const char* agentName,
                     CShareAgentListener* listener);
  bool OpenMutexAndWait(const wchar_t* regionName, void* security);
  bool MapRegion(const wchar_t* regionName, void* security, bool& created);
  void Register(const char* agentName, CShareAgentListener* listener);
  // Creates the agent window and publishes it in the record of `node`; on
  // failure unregisters `node` and returns 0.
  uint64_t MakeWindow(RegionOffset node);
  void ReleaseHandles();

  wchar_t regionName_[kRegionNameUnits] = {};
  Win32NamedMutex mutex_;
  Win32ThreadId threads_;
  RecursiveSharedLock lock_{mutex_, threads_};
  ScopedHandle mapping_;
  void* view_ = nullptr;
  Win32WindowSystem windows_;
};

}  // namespace kx
