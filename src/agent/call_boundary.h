// What both DLLs do at their boundary: no exception crosses it (Guarded),
// and with the trace on a failed call writes one line naming the call, the
// peer it addresses and why (TraceCallFailure). Each DLL maps the results
// of the layers below to its own ABI around these.
#pragma once

#include <string_view>

#include "trace/trace_sink.h"

namespace kx {

// The exported function and, for the calls that address another agent, its
// name.
struct CallName {
  const char* function;
  const char* peer = nullptr;
};

// Writes the failure line of `call`: the reason noted, and words for it.
void TraceCallFailure(TraceSink& sink, CallName call, FailureNote note,
                      std::string_view text = {}) noexcept;

// Writes the line of a call that threw, from inside its catch block: the
// exception in flight gives the words.
void TraceCallException(TraceSink& sink, CallName call) noexcept;

// The body's result, or `failure` when it throws.
template <typename Result, typename Body>
Result Guarded(Result failure, Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return failure;
  }
}

// The body run, whatever it throws swallowed.
template <typename Body>
void Guarded(Body&& body) noexcept {
  try {
    body();
  } catch (...) {
  }
}

}  // namespace kx
