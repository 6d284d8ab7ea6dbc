// The lines the scripted peer (scripted_peer.exe) prints on stdout, one per
// event or answer, and their reading in the tests. Every line is a kind word
// and then "key=value" fields at single spaces; byte strings travel as
// lowercase hex. Lines of one word: "held", "released", "stalled", "bye",
// "abandoned".
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "line_fields.h"
#include "messaging/post_send.h"
#include "packet/packet.h"

namespace kx::test {

// The program's name beside the test executables.
inline constexpr wchar_t kScriptedPeer[] = L"scripted_peer";

// The window message that ends a listening peer's loop; it then closes its
// channel and prints "bye" (or leaves it and prints "abandoned").
inline constexpr uint32_t kPeerQuitMessage = 1100;

// "open result=<connect result> node=<n> window=<w>": the first line of
// every mode that opens a channel.
inline std::string OpenLine(int32_t result, int64_t node, uint64_t window) {
  return "open result=" + std::to_string(result) + " node=" + std::to_string(node) +
         " window=" + std::to_string(window);
}

// "message command=<c> sender=<s> reply=<0|1> bytes=<hex>": a post (reply=0)
// or a request (reply=1) as the listener got it.
inline std::string MessageLine(const Packet& packet, int64_t sender, bool withReply) {
  return "message command=" + std::to_string(packet.command) + " sender=" + std::to_string(sender) +
         " reply=" + (withReply ? "1" : "0") + " bytes=" + Hex(packet.bytes);
}

// "wake text=[<text>]"
inline std::string WakeLine(const std::string& text) {
  return "wake text=[" + text + "]";
}

// "window message=<m> wparam=<w> lparam=<l>": a listener's window message.
inline std::string WindowMessageLine(uint32_t message, uint64_t wParam, int64_t lParam) {
  return "window message=" + std::to_string(message) + " wparam=" + std::to_string(wParam) +
         " lparam=" + std::to_string(lParam);
}

// "sent result=<RequestEnd as its number> command=<c> bytes=<hex>": how a
// request ended (0: replied) and the reply as it came back.
inline std::string SentLine(RequestEnd end, const Packet& reply) {
  return "sent result=" + std::to_string(static_cast<int32_t>(end)) +
         " command=" + std::to_string(reply.command) + " bytes=" + Hex(reply.bytes);
}

// "posted count=<posted> refused=<refusals> node=<own node>"
inline std::string PostedLine(int64_t count, int64_t refused, int64_t node) {
  return "posted count=" + std::to_string(count) + " refused=" + std::to_string(refused) +
         " node=" + std::to_string(node);
}

// "queued node=<n>": a message queued and never announced.
inline std::string QueuedLine(int64_t node) {
  return "queued node=" + std::to_string(node);
}

// What an open line tells of the agent the peer registered.
struct OpenedAgent {
  int32_t result = -1;
  int64_t node = 0;
  uint64_t window = 0;
};

// Nothing for a line that is not a whole open line.
std::optional<OpenedAgent> ParseOpenLine(const std::string& line);

}  // namespace kx::test
