/*
 * Checks the text of trace lines: a fixed head with time, process, thread and agent, then the
 * event's own fields. The small builders fill only the event fields that a kind of line uses, and
 * the tables pair each event or failure note with its exact words. The last test feeds in control
 * characters and separators, which must come out escaped so that one event stays one line.
 */
#include "trace/trace_format.h"

#include <gtest/gtest.h>

namespace kx {
namespace {

// Matches kHead field by field. The small values show the zero padding: 9, 5 and 7 become
// 09:05:07, and 42 milliseconds become .042.
constexpr TraceStamp kStamp{2026, 12, 3, 9, 5, 7, 42, 1234, 88};
constexpr char kHead[] = "2026-12-03 09:05:07.042 pid=1234 tid=88 agent=kx_vngame_7_name_ ";

TraceEvent Failed(std::string_view operation, TraceReason reason, int64_t value = 0,
                  int64_t extra = 0) {
  TraceEvent event;
  event.kind = TraceEventKind::kFailed;
  event.subject = operation;
  event.failure = FailureNote{reason, value, extra};
  return event;
}

// A negative time means that none was measured, and the line then has no "after=" field. The 12034
// microseconds used below are printed as 12.034ms.
TraceEvent Message(TraceEventKind kind, MessageKind message, int64_t micros = -1) {
  TraceEvent event;
  event.kind = kind;
  event.message = message;
  event.command = -7;
  event.bytes = 4096;
  event.peer = "kx_im_name_";
  event.micros = micros;
  return event;
}

// The connect result travels in count and the description of the name's holder in text; an empty
// holder leaves out "held-by:".
TraceEvent Connect(int64_t result, FailureNote note = {}, std::string_view holder = {}) {
  TraceEvent event;
  event.kind = TraceEventKind::kConnect;
  event.subject = "kx_vngame_7_name_";
  event.count = result;
  event.failure = note;
  event.text = holder;
  return event;
}

TEST(TraceFormatTest, EachEventHasItsLine) {
  struct Case {
    TraceEvent event;
    const char* text;
  };
  TraceEvent peerFailure = Failed("AgentSendToIm", TraceReason::kPeerNotRegistered);
  peerFailure.peer = "kx_im_name_";
  TraceEvent purge;
  purge.kind = TraceEventKind::kPurge;
  purge.subject = "kx_im_name_";
  purge.count = 3;
  TraceEvent takeover;
  takeover.kind = TraceEventKind::kTakeover;
  takeover.subject = "kx_im_name_";
  TraceEvent disconnect;
  disconnect.kind = TraceEventKind::kDisconnect;
  disconnect.subject = "kx_vngame_7_name_";
  // The same peer field is printed as "to=" for sent messages and "from=" for received ones. The
  // holder's path keeps its spaces and backslashes, unlike a name, since it is free text at the
  // end of the line.
  const Case cases[] = {
      {Connect(0), "connect name=kx_vngame_7_name_ result=0"},
      {Connect(1, {}, "pid 4242 C:\\Games\\My Game\\game.exe"),
       "connect name=kx_vngame_7_name_ result=1 held-by: pid 4242 C:\\Games\\My Game\\game.exe"},
      {Connect(-1, {TraceReason::kOpenWaitTimedOut, 10000}),
       "connect name=kx_vngame_7_name_ result=-1 reason: the lock's open wait timed out after "
       "10000 ms"},
      {disconnect, "disconnect name=kx_vngame_7_name_"},
      {peerFailure, "failed AgentSendToIm peer=kx_im_name_ reason: peer not registered"},
      {Message(TraceEventKind::kSent, MessageKind::kPost),
       "sent post command=-7 bytes=4096 to=kx_im_name_"},
      {Message(TraceEventKind::kReceived, MessageKind::kRequest),
       "received request command=-7 bytes=4096 from=kx_im_name_"},
      {Message(TraceEventKind::kReceived, MessageKind::kReply, 12034),
       "received reply command=-7 bytes=4096 from=kx_im_name_ after=12.034ms"},
      {Message(TraceEventKind::kSent, MessageKind::kWake),
       "sent wake command=-7 bytes=4096 to=kx_im_name_"},
      {takeover, "takeover name=kx_im_name_"},
      {purge, "purge name=kx_im_name_ nodes=3"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kHead + std::string(c.text), FormatTraceLine(kStamp, "kx_vngame_7_name_", c.event));
  }
}

TEST(TraceFormatTest, EachReasonHasItsWords) {
  struct Case {
    FailureNote note;
    const char* text;
    const char* words;
  };
  // What value and extra mean depends on the reason. Windows are printed in hexadecimal, while
  // sizes, offsets and error codes are decimal. Two reasons use both numbers, the amount asked for
  // and the limit it ran into.
  const Case cases[] = {
      {{TraceReason::kNone}, "", "no reason noted"},
      {{TraceReason::kNotConnected}, "", "not connected"},
      {{TraceReason::kPeerNotRegistered}, "", "peer not registered"},
      {{TraceReason::kPeerNoWindow}, "", "peer registered without a window"},
      {{TraceReason::kPeerWindowGone, 0x1004a}, "", "peer window gone (window 0x1004a)"},
      {{TraceReason::kRegionFull, 1048600}, "", "region full (asked 1048600 bytes)"},
      {{TraceReason::kStoreReserve, 72, 1048576},
       "",
       "region full for the store (asked 72 bytes; 1048576 are kept for messages)"},
      {{TraceReason::kPacketTooLarge, 9000000, 8388608},
       "",
       "packet too large (9000000 bytes, at most 8388608)"},
      {{TraceReason::kOpenWaitTimedOut, 10000},
       "",
       "the lock's open wait timed out after 10000 ms"},
      {{TraceReason::kKernelObjectFailed, 5},
       "",
       "the region's mutex or mapping could not be opened (error 5)"},
      {{TraceReason::kWindowNotMade, 1400}, "", "the agent window could not be made (error 1400)"},
      {{TraceReason::kRecordRefused, 376},
       "",
       "record refused by the region checks (node at offset 376)"},
      {{TraceReason::kQueueRefused, 412}, "", "queue refused by the region checks (at offset 412)"},
      {{TraceReason::kOffsetRefused, -8}, "", "offset -8 refused by the region checks"},
      {{TraceReason::kMessageRefused, 1816}, "", "the window message was refused (error 1816)"},
      {{TraceReason::kNoReply, 0}, "", "no reply (the peer answered 0)"},
      {{TraceReason::kNameHeld, 0x20}, "", "name held by a live agent (window 0x20)"},
      {{TraceReason::kWalkBudgetSpent, 4096},
       "",
       "the walks over the region took too many steps (at offset 4096)"},
      {{TraceReason::kBlockNotOwned, 96}, "", "block at offset 96 is not the entry's own; kept"},
      {{TraceReason::kException}, "bad_alloc", "exception caught at the boundary: bad_alloc"},
      {{TraceReason::kException}, "", "exception caught at the boundary: unknown"},
      {{TraceReason::kStatedResult, 14},
       "the peer did not answer\nin time",
       "the peer did not answer\\x0ain time (result 14)"},
  };
  for (const Case& c : cases) {
    // The text matters for two reasons here: an exception, which reads "unknown" when it is empty,
    // and a stated result, whose line break has to be escaped.
    EXPECT_EQ(c.words, DescribeFailure(c.note, c.text));
  }
}

// Names are region bytes any process may have written; a line must stay one
// line with its fields apart whatever they hold.
TEST(TraceFormatTest, NamesAndTextsCannotBreakTheLine) {
  TraceEvent event = Message(TraceEventKind::kSent, MessageKind::kPost);
  // The explicit length of 8 covers a, space, b, CR, LF, c, backslash and 0xFF.
  event.peer = std::string_view("a b\r\nc\\\xff", 8);
  // In a name even a space is escaped, because spaces separate the fields, and so is a backslash,
  // so that a name containing the characters \x20 cannot be mistaken for an escaped space. An
  // empty agent name is printed as "-", which keeps the field present.
  EXPECT_EQ(
      "2026-12-03 09:05:07.042 pid=1234 tid=88 agent=- sent post command=-7 bytes=4096 "
      "to=a\\x20b\\x0d\\x0ac\\x5c\\xff",
      FormatTraceLine(kStamp, "", event));
  TraceEvent thrown = Failed("AgentPopMessage", TraceReason::kException);
  // In free text the spaces stay readable; only the line break and the 0x7F control character are
  // escaped.
  thrown.text = "two\nlines and a \x7f";
  EXPECT_EQ(std::string(kHead) +
                "failed AgentPopMessage reason: exception caught at the boundary: "
                "two\\x0alines and a \\x7f",
            FormatTraceLine(kStamp, "kx_vngame_7_name_", thrown));
}

}  // namespace
}  // namespace kx
