// A test seam, compiled only into the test build of the region
// (KX_ALLOCATION_FAULTS): it makes one chosen allocation fail as if the
// region were full, so that tests reach each failure path of an operation
// that allocates several blocks. The library itself is built without it.
#pragma once

#include <cstdint>

namespace kx::allocation_faults {

// Starts counting allocations afresh; the k-th from now (1 for the next)
// returns 0. k = 0 counts without failing any.
void FailAllocation(int64_t k);

// The allocations counted since the last FailAllocation, the failed one
// included.
int64_t Allocations();

// AllocateBlock's share: counts one allocation and tells whether it fails.
bool NextAllocationFails();

}  // namespace kx::allocation_faults
