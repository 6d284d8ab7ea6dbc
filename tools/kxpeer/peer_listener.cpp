/*
 * Prints one timestamped line for each message or wake, and fills in the reply when the message is
 * a request. A name stored by NoteNextPostSender is used up by the next SenderText call; otherwise
 * SenderName looks it up through the attached channel. Both handlers finish in Count, which ends
 * the message loop at the limit.
 */
#include "peer_listener.h"

#include <windows.h>

#include <cstdio>

#include "console_io.h"
#include "region/agent_registry.h"
#include "region/name_tree.h"
#include "utf16_text.h"

namespace kx {

std::string TimeOfDay() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  char text[16];
  std::snprintf(text, sizeof text, "%02u:%02u:%02u.%03u", now.wHour, now.wMinute, now.wSecond,
                now.wMilliseconds);
  return text;
}

std::string SenderName(AgentChannel& channel, int64_t sender) {
  // Held until the return value is built, so the name is copied before other holders of the lock
  // can change the region.
  LockGuard guard(channel.Lock());
  const RegionView& region = channel.Region();
  // Longer names are not agent names the system builds; they print as unknown.
  constexpr int64_t kMaxNameLength = 1024;
  std::string_view name;
  if (ResolveAgentRecord(region, sender) == 0 ||
      !ReadKey(region, AgentNameBlock(region, sender), kMaxNameLength, name)) {
    return std::string();
  }
  return std::string(name);
}

void PrintingListener::NoteNextPostSender(int64_t sender) {
  notedSender_ = sender;
  notedName_ = channel_ != nullptr ? SenderName(*channel_, sender) : std::string();
}

std::string PrintingListener::SenderText(int64_t sender) {
  const bool noted = notedSender_ == sender;
  // Dropped even when the sender differs, so a note never outlives one message and a stale name
  // cannot be reused.
  notedSender_.reset();
  const std::string name = noted                 ? notedName_
                           : channel_ != nullptr ? SenderName(*channel_, sender)
                                                 : std::string();
  const std::string node = "(node " + std::to_string(sender) + ")";
  return name.empty() ? "unknown sender " + node : FormatNarrowText(name) + " " + node;
}

void PrintingListener::OnMessage(const Packet& packet, int64_t sender, Packet* reply) {
  std::string line = TimeOfDay() + (reply != nullptr ? " request from " : " post from ") +
                     SenderText(sender) + " command " + FormatCommandId(packet.command);
  const std::string values =
      FormatCells(reinterpret_cast<const uint8_t*>(packet.bytes.data()), packet.bytes.size());
  line += values.empty() ? "" : ": " + values;
  if (reply != nullptr) {
    // Applied before the reply is formatted, so the line shows what the rule produced.
    ApplyReplyRule(rule_, packet, *reply);
    const std::string replyValues =
        FormatCells(reinterpret_cast<const uint8_t*>(reply->bytes.data()), reply->bytes.size());
    line += " => reply command " + FormatCommandId(reply->command) +
            (replyValues.empty() ? "" : ": " + replyValues);
  }
  PrintLine(line);
  Count();
}

void PrintingListener::OnWake(const wchar_t* text) {
  // The cast relies on wchar_t being 16 bits wide, as on Windows, and the length comes from the
  // terminating zero.
  const std::u16string_view units(reinterpret_cast<const char16_t*>(text));
  PrintLine(TimeOfDay() + " wake: wstr:" + FormatWideText(units));
  Count();
}

void PrintingListener::Count() {
  ++received_;
  // Without a limit nothing is counted down. With a limit of 2, the second message or wake posts
  // the quit.
  if (remaining_ && --*remaining_ == 0) {
    PostQuitMessage(0);
  }
}

}  // namespace kx
