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

#include "messaging/listener.h"
#include "channel/scoped_handle.h"
#include "channel/win32_named_mutex.h"
#include "channel/win32_thread_id.h"
#include "channel/win32_window_system.h"
#include "lock/recursive_shared_lock.h"
#include "packet/spare_packet.h"
#include "region/connect_result.h"
#include "region/region_view.h"

namespace kx {

class AgentChannel {
 public:
  static constexpr size_t kRegionNameUnits = 64;
  // How long opening waits for the mutex.
  static constexpr uint32_t kOpenWaitMilliseconds = 10000;

  // Opens the region `regionName` (at most 63 UTF-16 units are kept) and
  // registers `agentName`; with a listener, also creates the agent window on
  // the calling thread. Read Outcome(): a channel that is not open holds
  // no handle and no view.
  static std::unique_ptr<AgentChannel> Open(const wchar_t* regionName, const char* agentName,
                                            CShareAgentListener* listener);
  // Closes: unregisters the agent (destroying its window, or posting it
  // WM_CLOSE from another thread), unmaps the view, closes the handles.
  ~AgentChannel();
  AgentChannel(const AgentChannel&) = delete;
  AgentChannel& operator=(const AgentChannel&) = delete;

  ConnectResult Outcome() const { return outcome_; }
  bool IsOpen() const { return outcome_ == ConnectResult::kConnected; }
  // The agent's registry node: its identity in the region; 0 when not open.
  RegionOffset SelfNode() const { return selfNode_; }
  CShareAgentListener* Listener() const { return listener_; }
  // The agent window as a 64-bit handle value; 0 without a listener.
  uint64_t Window() const { return window_; }
  const wchar_t* RegionName() const { return regionName_; }
  // The whole mapped region; touch it only while holding Lock().
  RegionView& Region() { return region_; }
  RecursiveSharedLock& Lock() { return lock_; }
  WindowSystemPort& Windows() { return windows_; }
  // Storage that the receiving handlers reuse for the message they take and
  // for the reply they queue; touched only on the agent window's thread.
  SparePacket& SpareIncoming() { return spareIncoming_; }
  SparePacket& SpareReply() { return spareReply_; }
  // Whether any of the mutex, the mapping or the view is held.
  bool HoldsHandles() const;

 private:
  explicit AgentChannel(const wchar_t* regionName);
  void OpenUnderName(const wchar_t* regionName, const char* agentName,
                     CShareAgentListener* listener);
  bool OpenMutexAndWait(const wchar_t* regionName, void* security);
  bool MapRegion(const wchar_t* regionName, void* security, bool& created);
  void Register(const char* agentName, CShareAgentListener* listener);
  void ReleaseHandles();

  // The window's creation completes the registration; its destruction
  // detaches it.
  friend ConnectResult CreateAgentWindow(AgentChannel& channel, RegionOffset node,
                                         CShareAgentListener* listener);
  friend void DestroyAgentWindow(AgentChannel& channel, HWND window);

  wchar_t regionName_[kRegionNameUnits] = {};
  RegionOffset selfNode_ = 0;
  CShareAgentListener* listener_ = nullptr;
  ConnectResult outcome_ = ConnectResult::kFailed;
  Win32NamedMutex mutex_;
  Win32ThreadId threads_;
  RecursiveSharedLock lock_{mutex_, threads_};
  ScopedHandle mapping_;
  void* view_ = nullptr;
  RegionView region_{nullptr, 0};
  uint64_t window_ = 0;
  Win32WindowSystem windows_{*this};
  SparePacket spareIncoming_;
  SparePacket spareReply_;
};

}  // namespace kx
