// What the trace records: one event per line, made of a kind, a few numbers
// and names, and for failures the reason noted where the failure happened.
// Payload bytes never reach an event, only their count.
#pragma once

#include <cstdint>
#include <string_view>

namespace kx {

// Why an operation failed, in the terms of the layer that found out.
enum class TraceReason : uint8_t {
  kNone,
  kNotConnected,
  kPeerNotRegistered,
  // The peer's record holds no window: it registered without one.
  kPeerNoWindow,
  // value: the window handle that no longer names a window.
  kPeerWindowGone,
  // value: the bytes asked of the allocator.
  kRegionFull,
  // value: the bytes a store write would take; extra: the free bytes it
  // must leave for the messages.
  kStoreReserve,
  // value: the packet's bytes; extra: the most a message may carry.
  kPacketTooLarge,
  // value: the milliseconds waited.
  kOpenWaitTimedOut,
  // value: the system's error code.
  kKernelObjectFailed,
  // value: the system's error code.
  kWindowNotMade,
  // value: the registry node whose record failed the region checks.
  kRecordRefused,
  // value: the queue head or node that failed the region checks.
  kQueueRefused,
  // value: an offset received from another process that failed the checks.
  kOffsetRefused,
  // value: the system's error code for a window message it did not take.
  kMessageRefused,
  // value: the word the peer answered with (0: it sent no reply).
  kNoReply,
  // value: the window of the live agent that holds the name.
  kNameHeld,
  // value: the block at which one operation's walks over the region had
  // taken as many steps as it may.
  kWalkBudgetSpent,
  // value: a block that an entry or a registration names but whose size or
  // contents show that it is not the one it owns; nothing was released.
  kBlockNotOwned,
  // The launcher's INI file was passed over. text: its owner, who is not
  // one an installer runs as.
  kFileOwnerNotInstaller,
  // text: a principal other than an installer's that may change the file.
  kFileWritableByOthers,
  // value: the system's error code for the owner and access query.
  kFileSecurityUnreadable,
  // The event's text holds the exception's message.
  kException,
  // value: the result code a call returned; the event's text says what it
  // means. For failures that no layer below noted a reason for.
  kStatedResult,
  // value: the milliseconds waited for the region's mutex, which another
  // thread or process held all that time.
  kLockWaitTimedOut,
};

struct FailureNote {
  TraceReason reason = TraceReason::kNone;
  int64_t value = 0;
  int64_t extra = 0;
};

enum class TraceEventKind : uint8_t {
  kConnect,
  kDisconnect,
  kFailed,
  kSent,
  kReceived,
  kTakeover,
  kPurge,
  kLauncherFile,
};

enum class MessageKind : uint8_t { kPost, kRequest, kReply, kWake };

struct TraceEvent {
  TraceEventKind kind = TraceEventKind::kFailed;
  MessageKind message = MessageKind::kPost;
  // The connect's or disconnect's agent name, the failed operation, the
  // agent whose name was taken over or whose queues were purged, or what
  // became of the launcher's INI file.
  std::string_view subject;
  // The other agent of a message or of a failed peer operation; the owner
  // of the launcher's INI file.
  std::string_view peer;
  int32_t command = 0;
  int64_t bytes = 0;
  // The connect's result, or the number of nodes purged.
  int64_t count = 0;
  // For a reply: microseconds from sending the request; negative when none.
  int64_t micros = -1;
  FailureNote failure;
  // The exception's message, or who holds a name (process id and image).
  std::string_view text;
};

}  // namespace kx
