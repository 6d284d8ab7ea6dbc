/*
 * Turns a trace event into one line of text. FormatTraceLine writes the stamp and the agent, and
 * EventText adds the part that depends on the event's kind, taking message fields from
 * MessageDetails and failure wording from DescribeFailure. Strings that come with the event pass
 * through one of two escapes on the way: the strict one for names, which sit in space-separated
 * fields, and the looser one for free text. Nothing here keeps state, so threads may format at the
 * same time.
 */
#include "trace/trace_format.h"

#include <cstdio>

namespace kx {

namespace {

// Copies the bytes that `keep` accepts and writes the others as four characters: a line feed
// becomes \x0a. The reserve covers text without escapes; escaped text may grow past it.
template <typename Keep>
std::string Escaped(std::string_view text, Keep keep) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // A plain char may be signed; without the cast, byte 0xE9 could reach `keep` and the format as
    // a negative number.
    const auto byte = static_cast<unsigned char>(c);
    if (keep(byte)) {
      out += c;
      continue;
    }
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\x%02x", byte);
    out += escape;
  }
  return out;
}

// A negative value prints as its 64-bit two's complement, so -1 becomes 0x and sixteen f digits;
// with the terminator that is 19 characters.
std::string Hex(int64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
  return text;
}

std::string Number(int64_t value) {
  return std::to_string(value);
}

const char* MessageKindName(MessageKind kind) {
  switch (kind) {
    case MessageKind::kPost:
      return "post";
    case MessageKind::kRequest:
      return "request";
    case MessageKind::kReply:
      return "reply";
    case MessageKind::kWake:
      return "wake";
  }
  // Reached only by a value outside the enumeration, since the switch covers each enumerator.
  return "message";
}

// An empty name becomes "-", so that its field still has a value. A name that is itself "-" prints
// the same.
std::string Name(std::string_view name) {
  return name.empty() ? std::string("-") : EscapeTraceName(name);
}

// "0.250ms", "12.000ms": the request's round trip to three decimals.
std::string Milliseconds(int64_t micros) {
  // The remainder is padded to three digits: 1005 gives "1.005ms", where an unpadded one would
  // read "1.5ms". Callers pass no negative value, which would put a sign in the decimals as well.
  char text[32];
  std::snprintf(text, sizeof text, "%lld.%03lldms", static_cast<long long>(micros / 1000),
                static_cast<long long>(micros % 1000));
  return text;
}

// For a post this gives, for example, "post command=7 bytes=12 to=alpha"; `direction` is the label
// before the peer's name.
std::string MessageDetails(const TraceEvent& event, const char* direction) {
  std::string out = std::string(MessageKindName(event.message)) +
                    " command=" + Number(event.command) + " bytes=" + Number(event.bytes) + " " +
                    direction + "=" + Name(event.peer);
  // Zero is a measured time and is printed; only a negative value means that there is none.
  if (event.micros >= 0) {
    out += " after=" + Milliseconds(event.micros);
  }
  return out;
}

// Begins with a space, so it is appended directly to the fields before it.
std::string Reason(const TraceEvent& event) {
  return " reason: " + DescribeFailure(event.failure, event.text);
}

std::string EventText(const TraceEvent& event) {
  switch (event.kind) {
    case TraceEventKind::kConnect: {
      std::string out = "connect name=" + Name(event.subject) + " result=" + Number(event.count);
      // Result 1 alone can name the holder of the agent name, and only when the event brought a
      // text.
      if (event.count == 1 && !event.text.empty()) {
        out += " held-by: " + EscapeTraceText(event.text);
      }
      // A negative result is a failure and gets its reason; with none noted the line still says
      // "no reason noted".
      return event.count < 0 ? out + Reason(event) : out;
    }
    case TraceEventKind::kDisconnect:
      return "disconnect name=" + Name(event.subject);
    case TraceEventKind::kFailed:
      // The peer field is left out when empty instead of showing "-", as a failed operation need
      // not involve another agent.
      return "failed " + Name(event.subject) +
             (event.peer.empty() ? std::string() : " peer=" + Name(event.peer)) + Reason(event);
    case TraceEventKind::kSent:
      return "sent " + MessageDetails(event, "to");
    case TraceEventKind::kReceived:
      return "received " + MessageDetails(event, "from");
    case TraceEventKind::kTakeover:
      return "takeover name=" + Name(event.subject);
    case TraceEventKind::kPurge:
      return "purge name=" + Name(event.subject) + " nodes=" + Number(event.count);
    case TraceEventKind::kLauncherFile: {
      std::string out = "launcher-file result=" + Name(event.subject);
      if (!event.peer.empty()) {
        out += " owner=" + Name(event.peer);
      }
      // The reason follows only when one was noted, so an event without one ends after its result
      // and owner.
      return event.failure.reason == TraceReason::kNone ? out : out + Reason(event);
    }
  }
  return "event";
}

}  // namespace

std::string EscapeTraceName(std::string_view name) {
  // The backslash is escaped too, so that a name holding the four characters \x20 cannot be
  // mistaken for an escaped space.
  return Escaped(name,
                 [](unsigned char byte) { return byte > 0x20 && byte < 0x7F && byte != '\\'; });
}

std::string EscapeTraceText(std::string_view text) {
  // Spaces and backslashes stay, so paths read as they are, and bytes from 0x80 up pass through,
  // which keeps UTF-8 text intact.
  return Escaped(text, [](unsigned char byte) { return byte >= 0x20 && byte != 0x7F; });
}

// The note carries only numbers, so the reasons that need words, such as an owner or an
// exception's message, take them from `text`. What `value` and `extra` mean depends on the reason,
// as listed at TraceReason.
std::string DescribeFailure(const FailureNote& note, std::string_view text) {
  switch (note.reason) {
    case TraceReason::kNone:
      return "no reason noted";
    case TraceReason::kNotConnected:
      return "not connected";
    case TraceReason::kPeerNotRegistered:
      return "peer not registered";
    case TraceReason::kPeerNoWindow:
      return "peer registered without a window";
    case TraceReason::kPeerWindowGone:
      return "peer window gone (window " + Hex(note.value) + ")";
    case TraceReason::kRegionFull:
      return "region full (asked " + Number(note.value) + " bytes)";
    // `value` is the size asked for and `extra` the reserve, in that order; swapping them would
    // still compile.
    case TraceReason::kStoreReserve:
      return "region full for the store (asked " + Number(note.value) + " bytes; " +
             Number(note.extra) + " are kept for messages)";
    case TraceReason::kPacketTooLarge:
      return "packet too large (" + Number(note.value) + " bytes, at most " + Number(note.extra) +
             ")";
    case TraceReason::kOpenWaitTimedOut:
      return "the lock's open wait timed out after " + Number(note.value) + " ms";
    case TraceReason::kKernelObjectFailed:
      return "the region's mutex or mapping could not be opened (error " + Number(note.value) + ")";
    case TraceReason::kWindowNotMade:
      return "the agent window could not be made (error " + Number(note.value) + ")";
    case TraceReason::kRecordRefused:
      return "record refused by the region checks (node at offset " + Number(note.value) + ")";
    case TraceReason::kQueueRefused:
      return "queue refused by the region checks (at offset " + Number(note.value) + ")";
    case TraceReason::kOffsetRefused:
      return "offset " + Number(note.value) + " refused by the region checks";
    case TraceReason::kMessageRefused:
      return "the window message was refused (error " + Number(note.value) + ")";
    case TraceReason::kNoReply:
      return "no reply (the peer answered " + Number(note.value) + ")";
    case TraceReason::kNameHeld:
      return "name held by a live agent (window " + Hex(note.value) + ")";
    case TraceReason::kWalkBudgetSpent:
      return "the walks over the region took too many steps (at offset " + Number(note.value) + ")";
    case TraceReason::kBlockNotOwned:
      return "block at offset " + Number(note.value) + " is not the entry's own; kept";
    case TraceReason::kFileOwnerNotInstaller:
      return "owned by " + EscapeTraceText(text) +
             ", not by the Administrators group, SYSTEM, TrustedInstaller or this user";
    case TraceReason::kFileWritableByOthers:
      return EscapeTraceText(text) + " may change it";
    case TraceReason::kFileSecurityUnreadable:
      return "its owner and access list could not be read (error " + Number(note.value) + ")";
    case TraceReason::kException:
      return "exception caught at the boundary: " +
             (text.empty() ? std::string("unknown") : EscapeTraceText(text));
    case TraceReason::kStatedResult:
      return EscapeTraceText(text) + " (result " + Number(note.value) + ")";
    case TraceReason::kLockWaitTimedOut:
      return "the region's mutex was held by another thread or process for " + Number(note.value) +
             " ms; nothing was changed";
  }
  return "unknown reason";
}

std::string FormatTraceLine(const TraceStamp& stamp, std::string_view agent,
                            const TraceEvent& event) {
  // Even with five digits in each 16-bit field and ten in each id the head takes 78 characters, so
  // it is not cut short.
  char head[96];
  std::snprintf(
      head, sizeof head, "%04u-%02u-%02u %02u:%02u:%02u.%03u pid=%lu tid=%lu agent=", stamp.year,
      stamp.month, stamp.day, stamp.hour, stamp.minute, stamp.second, stamp.millisecond,
      static_cast<unsigned long>(stamp.processId), static_cast<unsigned long>(stamp.threadId));
  return head + Name(agent) + " " + EventText(event);
}

}  // namespace kx
