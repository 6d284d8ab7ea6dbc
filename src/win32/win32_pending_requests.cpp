#include "win32/win32_pending_requests.h"

#include <atomic>
#include <cstddef>
#include <vector>

namespace kx {

namespace {

// The innermost request this thread waits for; each links to the one it
// interrupted. Only this thread's callbacks walk it.
thread_local PendingRequest* tInnermost = nullptr;

std::atomic<uint64_t> g_nextId{1};

struct LeftRequest {
  uint64_t id;
  LateAnswerSink* sink;
};

// The requests whose waits ended without an answer. A slim lock needs no
// handle of its own, and is taken only where a request was left: a library
// loaded and unloaded without a time-out leaves nothing behind.
SRWLOCK g_leftLock = SRWLOCK_INIT;
std::vector<LeftRequest> g_left;
std::atomic<size_t> g_leftCount{0};

class LeftLock {
 public:
  LeftLock() { AcquireSRWLockExclusive(&g_leftLock); }
  ~LeftLock() { ReleaseSRWLockExclusive(&g_leftLock); }
  LeftLock(const LeftLock&) = delete;
  LeftLock& operator=(const LeftLock&) = delete;
};

// The callback's address must stay valid for as long as an answer can come:
// the library stays loaded once a request was left.
void KeepLibraryLoaded() {
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                     reinterpret_cast<LPCWSTR>(&KeepLibraryLoaded), &module);
}

// The sink's call runs under the lock, so that ForgetLateAnswers waits for
// it and no sink is called after its owner is gone.
void HandLateAnswer(uint64_t id, int64_t result) {
  const LeftLock lock;
  for (auto left = g_left.begin(); left != g_left.end(); ++left) {
    if (left->id == id) {
      LateAnswerSink* sink = left->sink;
      g_left.erase(left);
      g_leftCount.store(g_left.size());
      sink->LateAnswer(result);
      return;
    }
  }
}

}  // namespace

PendingRequest::PendingRequest() : id_(g_nextId.fetch_add(1)), outer_(tInnermost) {
  tInnermost = this;
}

PendingRequest::~PendingRequest() {
  tInnermost = outer_;
}

bool PendingRequest::Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return SendMessageCallbackW(window, message, wParam, lParam, &PendingRequest::Answered,
                              static_cast<ULONG_PTR>(id_)) != 0;
}

// The wait ends as soon as anything sent to this thread waits, the answer's
// callback among them; a retrieval restricted to sent messages then
// delivers all of them and takes nothing out of the thread's posted
// messages, so that nothing sent is left waiting for the next turn.
bool PendingRequest::WaitFor(uint32_t limitMilliseconds) {
  const ULONGLONG start = GetTickCount64();
  MSG message;
  for (ULONGLONG waited = 0; !answered_ && waited < limitMilliseconds;
       waited = GetTickCount64() - start) {
    MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(limitMilliseconds - waited),
                                QS_SENDMESSAGE, MWMO_INPUTAVAILABLE);
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
  return answered_;
}

void PendingRequest::LeaveTo(LateAnswerSink& sink) {
  KeepLibraryLoaded();
  const LeftLock lock;
  g_left.push_back({id_, &sink});
  g_leftCount.store(g_left.size());
}

void CALLBACK PendingRequest::Answered(HWND, UINT, ULONG_PTR id, LRESULT result) {
  for (PendingRequest* pending = tInnermost; pending != nullptr; pending = pending->outer_) {
    if (pending->id_ == id) {
      pending->answered_ = true;
      pending->result_ = static_cast<int64_t>(result);
      return;
    }
  }
  HandLateAnswer(static_cast<uint64_t>(id), static_cast<int64_t>(result));
}

void ForgetLateAnswers(const LateAnswerSink& sink) {
  if (g_leftCount.load() == 0) {
    return;
  }
  const LeftLock lock;
  // A loop rather than a lambda: the compiler names a lambda's type after
  // the source file's full path, which would reach the debug information.
  for (size_t i = g_left.size(); i-- > 0;) {
    if (g_left[i].sink == &sink) {
      g_left.erase(g_left.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  g_leftCount.store(g_left.size());
}

}  // namespace kx
