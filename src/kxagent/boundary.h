// Every export runs its body through Guarded (agent/call_boundary.h): no
// exception crosses the DLL boundary; a failing call returns its family's
// failure result instead.
//
// The Agent and SharedValue exports run through GuardedAgentCall, which also
// hands the body the process's agent and, with the trace on, writes one line
// for a call that fails for a noted reason or throws.
#pragma once

// kxagent.def alone exports the functions, by ordinal only: a dllexport
// here would make lld export each by name as well.
#define KXAGENT_API extern "C"
#include "agent/call_boundary.h"
#include "kxagent.h"
#include "kxagent/global_agent.h"
#include "messaging/agent_messages.h"
#include "messaging/post_send.h"
#include "packet/packet.h"
#include "trace/trace_sink.h"

#include <string_view>

namespace kx {

// The public header spells these constants for C callers; they are the
// library's own.
static_assert(KX_INVALID_COMMAND == kInvalidCommand);
static_assert(KX_WM_AGENT_WAKE == WM_AGENT_WAKE);
static_assert(KX_REQUEST_LIMIT_MILLISECONDS == kRequestLimitMilliseconds);

// A caller's text argument; a null pointer reads as the empty text.
inline std::string_view TextOrEmpty(const char* text) {
  return text == nullptr ? std::string_view() : std::string_view(text);
}

inline bool IsFailureResult(const char* result, const char*) {
  return result == nullptr || *result == '\0';
}
template <typename Result>
bool IsFailureResult(const Result& result, const Result& failure) {
  return result == failure;
}

// Runs the body with the calling thread's failure note cleared, and writes a
// line when it noted a reason and the result is the export's failure.
template <typename Result, typename Body>
Result TracedAgentCall(TraceSink& sink, CallName call, Result failure, CIMAgent& agent,
                       Body& body) noexcept {
  ClearFailureNote();
  try {
    Result result = body(agent);
    const FailureNote note = TakeFailureNote();
    if (note.reason != TraceReason::kNone && IsFailureResult(result, failure)) {
      TraceCallFailure(sink, call, note);
    }
    return result;
  } catch (...) {
    TraceCallException(sink, call);
    return failure;
  }
}

// The same for an export without a result: any noted reason is a failure.
template <typename Body>
void TracedAgentCall(TraceSink& sink, CallName call, CIMAgent& agent, Body& body) noexcept {
  ClearFailureNote();
  try {
    body(agent);
    const FailureNote note = TakeFailureNote();
    if (note.reason != TraceReason::kNone) {
      TraceCallFailure(sink, call, note);
    }
  } catch (...) {
    TraceCallException(sink, call);
  }
}

template <typename Result, typename Body>
Result GuardedAgentCall(CallName call, Result failure, Body&& body) noexcept {
  try {
    CIMAgent& agent = GetGlobalAgent();
    if (TraceSink* sink = ActiveTraceSink()) [[unlikely]] {
      return TracedAgentCall(*sink, call, failure, agent, body);
    }
    return body(agent);
  } catch (...) {
    return failure;
  }
}

template <typename Body>
void GuardedAgentCall(CallName call, Body&& body) noexcept {
  try {
    CIMAgent& agent = GetGlobalAgent();
    if (TraceSink* sink = ActiveTraceSink()) [[unlikely]] {
      TracedAgentCall(*sink, call, agent, body);
      return;
    }
    body(agent);
  } catch (...) {
  }
}

}  // namespace kx
