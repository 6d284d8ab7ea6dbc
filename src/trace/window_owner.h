// Who owns an agent's window: the process behind a name in the registry.
#pragma once

#include <cstdint>
#include <string>

namespace kx {

struct WindowOwner {
  // 0 when the window does not exist.
  uint32_t processId = 0;
  // The full path of the process's executable as UTF-8; empty when the
  // process cannot be opened for the query.
  std::string image;
};

WindowOwner FindWindowOwner(uint64_t window);

// "pid 1234 C:\path\game.exe", or "no window" for a window that is gone.
std::string DescribeWindowOwner(uint64_t window);

}  // namespace kx
