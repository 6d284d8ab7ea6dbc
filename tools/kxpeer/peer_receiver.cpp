/*
 * Each message becomes one console line: a wake shows just its values, a post or request also its
 * sender and command. A request is answered before printing, so its line can include the reply.
 * Both paths end in the count that may stop the message loop.
 */
#include "peer_receiver.h"

#include <windows.h>

#include <cstdio>

#include "console_io.h"
#include "peer_packet.h"
#include "value_text.h"

namespace kx {

namespace {

// kxlink.dll names the sender from its registry node; a sender that left
// before its message was read has no name.
std::string SenderText(const kxlink::Message& message) {
  const std::string node = "(node " + std::to_string(message.senderNode) + ")";
  return message.sender.empty() ? "unknown sender " + node
                                : FormatNarrowText(message.sender) + " " + node;
}

}  // namespace

std::string TimeOfDay() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  // The time takes 12 characters plus the terminator, 13 of the 16.
  char text[16];
  std::snprintf(text, sizeof text, "%02u:%02u:%02u.%03u", now.wHour, now.wMinute, now.wSecond,
                now.wMilliseconds);
  return text;
}

void PrintingReceiver::Receive(kxlink::Message& message) {
  if (message.kind == KX_LINK_WAKE) {
    PrintLine(TimeOfDay() + " wake: " + FormatValues(message.packet));
    Count();
    return;
  }
  const bool request = message.reply != nullptr;
  std::string line = TimeOfDay() + (request ? " request from " : " post from ") +
                     SenderText(message) + " " + DescribePacket(message.packet);
  if (request) {
    AnswerByRule(rule_, message.packet, *message.reply);
    line += " => reply " + DescribePacket(*message.reply);
  }
  PrintLine(line);
  Count();
}

void PrintingReceiver::Count() {
  ++received_;
  // Given a count of 2, the second packet reaches 0 and quits; later ones go negative without
  // quitting again.
  if (remaining_ && --*remaining_ == 0) {
    PostQuitMessage(0);
  }
}

}  // namespace kx
