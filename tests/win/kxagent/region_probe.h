// A look into the desktop's region from the test process, beside the DLL's
// own connection: every read is a fresh snapshot taken under the mutex, and
// a writable probe changes the region while holding the mutex.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

#include "region/layout.h"
#include "region/region_view.h"
#include "region_snapshot.h"
#include "win32/scoped_handle.h"

namespace kx::test {

struct QueueDepths {
  int64_t posts = 0;
  int64_t direct = 0;
};

class RegionProbe {
 public:
  // Opens the region of the center name, for reading only unless
  // `writable`; Opened() is false while no process holds it.
  explicit RegionProbe(bool writable = false);
  ~RegionProbe();
  RegionProbe(const RegionProbe&) = delete;
  RegionProbe& operator=(const RegionProbe&) = delete;

  bool Opened() const { return view_ != nullptr; }
  // The registry node of an agent name, or 0.
  RegionOffset AgentNode(const std::string& name);
  // The window in the agent's record, or 0.
  uint64_t AgentWindow(const std::string& name);
  QueueDepths Queues(const std::string& name);
  BlockUse Blocks();
  // The region's invariants; "" when they hold.
  std::string Violation();
  // Runs `change` on a writable region while holding the mutex; false when
  // the region is not open for writing.
  bool Change(const std::function<void(RegionView&)>& change);

 private:
  RegionSnapshot Snapshot() const;

  ScopedHandle mutex_;
  ScopedHandle mapping_;
  uint8_t* view_ = nullptr;
  bool writable_ = false;
};

}  // namespace kx::test
