// What the registry needs of the window system, so that the region code needs
// no Windows header: the channel layer implements it with real windows and
// the unit tests with a fake.
#pragma once

#include <cstdint>

#include "region/layout.h"

namespace kx {

class WindowSystemPort {
 public:
  virtual ~WindowSystemPort() = default;
  // Whether the handle stored in a record still names a window.
  virtual bool IsWindow(uint64_t window) = 0;
  // Lets the window's process take the foreground; called before the wake
  // is posted, so that the woken agent can raise its own main window.
  virtual void BringToForeground(uint64_t window) = 0;
  // Announces a queued wake node to the window; false when refused.
  virtual bool PostWake(uint64_t window, RegionOffset wakeNode) = 0;
  // Closes the window of an agent that unregisters and detaches it.
  virtual void DestroyAgentWindow(uint64_t window) = 0;
};

}  // namespace kx
