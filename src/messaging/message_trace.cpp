#include "messaging/message_trace.h"

#include <windows.h>

namespace kx {

void TraceMessage(TraceSink& sink, TraceEventKind kind, MessageKind message, const Packet& packet,
                  std::string_view peer, int64_t micros) noexcept {
  TraceEvent event;
  event.kind = kind;
  event.message = message;
  event.command = packet.command;
  event.bytes = static_cast<int64_t>(packet.bytes.size());
  event.peer = peer;
  event.micros = micros;
  sink.Write(event);
}

void TraceReceiveFailure(TraceSink& sink, std::string_view handler) noexcept {
  TraceEvent event;
  event.kind = TraceEventKind::kFailed;
  event.subject = handler;
  event.failure = TakeFailureNote();
  if (event.failure.reason != TraceReason::kNone) {
    sink.Write(event);
  }
}

void NoteWindowRefused(uint64_t window) noexcept {
  const DWORD error = GetLastError();
  const HWND handle = reinterpret_cast<HWND>(static_cast<uintptr_t>(window));
  if (IsWindow(handle)) {
    NoteFailure(TraceReason::kMessageRefused, error);
  } else {
    NoteFailure(TraceReason::kPeerWindowGone, static_cast<int64_t>(window));
  }
}

}  // namespace kx
