// The in-process lock that guards the inbox: a critical section on the
// platform, a stand-in in the unit tests.
#pragma once

namespace kx {

class InboxLockPort {
 public:
  virtual ~InboxLockPort() = default;
  // Re-entrant for the thread that holds it.
  virtual void Enter() = 0;
  virtual void Leave() = 0;
};

}  // namespace kx
