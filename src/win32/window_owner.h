// Who owns an agent's window: the process behind a name in the registry.
#pragma once

#include <cstdint>
#include <string>

#include "trace/window_owners.h"

namespace kx {

WindowOwner FindWindowOwner(uint64_t window);

// "pid 1234 C:\path\game.exe", or "no window" for a window that is gone.
std::string DescribeWindowOwner(uint64_t window);

// The platform's answers for a listing: IsWindow, and FindWindowOwner.
class Win32WindowOwners final : public WindowOwnerPort {
 public:
  bool IsWindow(uint64_t window) override;
  WindowOwner FindOwner(uint64_t window) override { return FindWindowOwner(window); }
};

}  // namespace kx
