#include "region/region_access.h"

namespace kx::region_access {

namespace {

// One observer for the process: the simulation runs its agents on one
// thread.
Observer* observer = nullptr;
int64_t reads = 0;
int64_t readLimit = 0;

}  // namespace

void SetObserver(Observer* next) {
  observer = next;
}

int64_t Reads() {
  return reads;
}

void SetReadLimit(int64_t limit) {
  readLimit = limit;
}

void NoteRead() {
  if (++reads > readLimit && readLimit != 0 && observer != nullptr) {
    observer->ReadLimitPassed();
  }
}

void NoteWrite(int64_t offset) {
  if (observer != nullptr) {
    observer->Writing(offset);
  }
}

}  // namespace kx::region_access
