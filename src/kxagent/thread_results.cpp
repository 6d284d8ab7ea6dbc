#include "kxagent/thread_results.h"

#include <windows.h>

#include <array>
#include <cstddef>
#include <new>

namespace kx {

namespace {

// One thread's results, linked into the list of every thread's set so that
// unloading can release the sets of threads that still run.
struct ResultSet {
  std::array<std::string, static_cast<size_t>(TextResult::kCount)> texts;
  ResultSet* prev = nullptr;
  ResultSet* next = nullptr;
};

DWORD slot = TLS_OUT_OF_INDEXES;
SRWLOCK listLock = SRWLOCK_INIT;
ResultSet* sets = nullptr;

void Link(ResultSet* set) {
  AcquireSRWLockExclusive(&listLock);
  set->next = sets;
  if (sets != nullptr) {
    sets->prev = set;
  }
  sets = set;
  ReleaseSRWLockExclusive(&listLock);
}

void Unlink(ResultSet* set) {
  AcquireSRWLockExclusive(&listLock);
  if (set->prev != nullptr) {
    set->prev->next = set->next;
  } else {
    sets = set->next;
  }
  if (set->next != nullptr) {
    set->next->prev = set->prev;
  }
  ReleaseSRWLockExclusive(&listLock);
}

}  // namespace

std::string& ThreadTextResult(TextResult which) {
  if (slot == TLS_OUT_OF_INDEXES) {
    throw std::bad_alloc();
  }
  auto* set = static_cast<ResultSet*>(TlsGetValue(slot));
  if (set == nullptr) {
    set = new ResultSet();
    if (!TlsSetValue(slot, set)) {
      delete set;
      throw std::bad_alloc();
    }
    Link(set);
  }
  return set->texts[static_cast<size_t>(which)];
}

bool AttachThreadResults() {
  slot = TlsAlloc();
  return slot != TLS_OUT_OF_INDEXES;
}

void ReleaseThreadResults() {
  if (slot == TLS_OUT_OF_INDEXES) {
    return;
  }
  auto* set = static_cast<ResultSet*>(TlsGetValue(slot));
  if (set != nullptr) {
    TlsSetValue(slot, nullptr);
    Unlink(set);
    delete set;
  }
}

void DetachThreadResults(bool processEnding) {
  if (slot == TLS_OUT_OF_INDEXES) {
    return;
  }
  // At process end the other threads are gone, possibly in the middle of a
  // heap call: nothing is released then, the process takes it all.
  if (!processEnding) {
    AcquireSRWLockExclusive(&listLock);
    while (sets != nullptr) {
      ResultSet* set = sets;
      sets = set->next;
      delete set;
    }
    ReleaseSRWLockExclusive(&listLock);
  }
  TlsFree(slot);
  slot = TLS_OUT_OF_INDEXES;
}

}  // namespace kx
