#include "region/allocation_faults.h"

namespace kx::allocation_faults {

namespace {

// Per thread, so that tests running on several threads do not meet.
thread_local int64_t failAt = 0;
thread_local int64_t counted = 0;

}  // namespace

void FailAllocation(int64_t k) {
  failAt = k;
  counted = 0;
}

int64_t Allocations() {
  return counted;
}

bool NextAllocationFails() {
  return ++counted == failAt;
}

}  // namespace kx::allocation_faults
