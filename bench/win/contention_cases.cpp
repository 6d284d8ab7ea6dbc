/*
 * Builds the closures that the contention family times, one call of the closure being one sample.
 * The bare ones capture their target by value, so the caller's struct may go, but the window and
 * mutex behind it must stay valid.
 */
#include "contention_cases.h"

#include <memory>

#include "bench_names.h"
#include "contention_names.h"
#include "export_cases.h"
#include "kxagent.h"
#include "measured_step.h"

namespace kx::bench {

namespace {

// A mutex abandoned by a process that ended while holding it returns another code, so it counts as
// a failure here.
void Take(HANDLE mutex) {
  Require(WaitForSingleObject(mutex, INFINITE) == WAIT_OBJECT_0, "region mutex wait");
}

void Give(HANDLE mutex) {
  Require(ReleaseMutex(mutex), "region mutex release");
}

}  // namespace

TimedCall LibraryRequest() {
  return ExportRequest(kContentionPayload).step;
}

TimedCall LibraryPost() {
  return ExportPost(kContentionPayload).step;
}

TimedCall LibraryStoreSet() {
  // Copies of the closure share this counter, so successive calls store 1, 2, 3 and no call
  // repeats a value.
  auto next = std::make_shared<int32_t>(0);
  return [next] { SharedValueSetInt32("kxbench_contention", ++*next); };
}

TimedCall BareRequest(const RegionBaseline& target) {
  return [target] {
    Take(target.mutex);
    Give(target.mutex);
    SendMessageW(target.sink, kSinkRegionRequest, 0, 0);
    Take(target.mutex);
    Give(target.mutex);
  };
}

TimedCall BarePost(const RegionBaseline& target) {
  return [target] {
    Take(target.mutex);
    // The result is checked only after Give, so a failed post does not leave the mutex held.
    const bool posted = PostMessageW(target.sink, kSinkRegionPost, 0, 0);
    Give(target.mutex);
    Require(posted, "post");
  };
}

TimedCall BareStoreSet(const RegionBaseline& target) {
  return [target] {
    Take(target.mutex);
    Give(target.mutex);
  };
}

}  // namespace kx::bench
