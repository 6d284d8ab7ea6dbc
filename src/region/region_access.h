// A test seam, compiled only into the simulation's build of the region
// (KX_REGION_ACCESS_HOOK): RegionView counts every word it reads, and
// reports every word it is about to write, to one observer. The observer
// may stop the writer there by throwing, as a process killed between two
// writes stops, and the read count is what an operation cost, whatever the
// clock says. The shipped libraries are built without it: their RegionView
// does its bounds tests and nothing else.
#pragma once

#include <cstdint>

namespace kx::region_access {

class Observer {
 public:
  virtual ~Observer() = default;
  // Before the word at `offset` is written; may throw, and the word is then
  // not written.
  virtual void Writing(int64_t offset) = 0;
  // On each read past the limit given to SetReadLimit; may throw, so that a
  // walk that would not end is stopped.
  virtual void ReadLimitPassed() = 0;
};

// Observes every access from now on; nullptr observes none.
void SetObserver(Observer* observer);

// The words read since the program started.
int64_t Reads();

// Reads() beyond which every read is reported; 0 reports none.
void SetReadLimit(int64_t limit);

// RegionView's share.
void NoteRead();
void NoteWrite(int64_t offset);

}  // namespace kx::region_access
