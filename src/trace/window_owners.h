// Who owns the windows that agents' records name, asked of the platform
// through a port, so that a listing of the registry needs no Windows header
// and asks about each distinct window once: a registry may name one window
// from any number of nodes, and every question is a round trip to the
// system.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

namespace kx {

struct WindowOwner {
  // 0 when the window does not exist.
  uint32_t processId = 0;
  // The full path of the process's executable as UTF-8; empty when the
  // process cannot be opened for the query.
  std::string image;
};

// What a listing asks the platform about a window handle found in a record.
class WindowOwnerPort {
 public:
  virtual ~WindowOwnerPort() = default;
  // Whether the handle still names a window.
  virtual bool IsWindow(uint64_t window) = 0;
  // The process that owns the window; processId 0 when it is gone.
  virtual WindowOwner FindOwner(uint64_t window) = 0;
};

struct WindowAnswer {
  bool alive = false;
  // Asked for live windows only, and only when the answers were made with
  // owners.
  WindowOwner owner;
};

// The answers of one listing: the port is asked about each distinct window
// once, however many entries name it. Window 0 names no window and is never
// asked about.
class WindowAnswers {
 public:
  WindowAnswers(WindowOwnerPort& port, bool withOwners) : port_(port), withOwners_(withOwners) {}

  // Stays valid for as long as this object.
  const WindowAnswer& For(uint64_t window);

 private:
  WindowOwnerPort& port_;
  bool withOwners_;
  std::unordered_map<uint64_t, WindowAnswer> answers_;
};

}  // namespace kx
