// A C++ consumer through kxlink.hpp, built with -Wpedantic -Wconversion
// -Werror: besides the C checks, an agent owned by kxlink::Agent posts and
// sends requests to itself, answered by a lambda, and reads the texts back
// through std::string, std::u16string and std::span.
#include <kxlink.hpp>

#include <array>
#include <cstdio>
#include <string>

#include "link_checks.h"

namespace {

// Gives 0, or 80 to 87 for the first step that failed. One agent is both sender and receiver, so a
// single handler sees the post and the request.
int CheckWrapper() {
  using namespace std::chrono_literals;
  kxlink::Agent agent;
  int posts = 0;
  std::string sender;
  const kxlink::Result opened = agent.Open(
      "kx_wrapper_consumer",
      [&](kxlink::Message& message) {
        sender = message.sender;
        // A post carries no reply packet and is just counted; a request is answered with its
        // command plus one, so 7 comes back as 8.
        if (message.reply == nullptr) {
          ++posts;
          return;
        }
        std::string question;
        message.packet.ReadWide(question);
        message.reply->SetCommand(message.packet.Command() + 1);
        message.reply->WriteWide(question + " answered");
      },
      "kx_wrapper_consumer_region");
  if (!opened) {
    std::printf("open: %s\n", opened.Text());
    return 80;
  }
  kxlink::Packet post;
  post.SetCommand(1);
  // Evaluated left to right: the post must be sent and pumped before posts and sender, which the
  // handler fills in, are compared.
  if (!agent.Post(agent.Name(), post) || !agent.Pump(100ms) || posts != 1 ||
      sender != "kx_wrapper_consumer") {
    return 81;
  }
  kxlink::Packet request;
  kxlink::Packet reply;
  request.SetCommand(7);
  // The UTF-8 bytes of U+4E2D, read back below as a single UTF-16 unit; NextKind must then find
  // nothing after that one text.
  request.WriteWide("\xe4\xb8\xad");
  if (!agent.Request(agent.Name(), request, reply, 1000ms) || reply.Command() != 8) {
    return 82;
  }
  std::u16string units;
  if (!reply.ReadWide(units) || units != u"\u4E2D answered" || reply.NextKind()) {
    return 83;
  }
  kxlink::Packet wide;
  constexpr std::array<char16_t, 2> kUnits = {u'o', u'k'};
  std::string utf8;
  if (!wide.WriteWide(std::span<const char16_t>(kUnits)) || !wide.ReadWide(utf8) || utf8 != "ok") {
    return 84;
  }
  std::string text;
  // Remove comes last in the chain, since the Get that follows expects the key to be gone.
  if (!agent.SetWide("wrapper.key", "\xc3\xa9") || !agent.GetWide("wrapper.key", text) ||
      text != "\xc3\xa9" || agent.Keys("wrapper.").size() != 1 || !agent.Remove("wrapper.key")) {
    return 85;
  }
  int32_t absent = 0;
  if (agent.Get("wrapper.key", absent).Code() != KX_LINK_NOT_FOUND || agent.Agents().size() != 1) {
    return 86;
  }
  return agent.Close() ? 0 : 87;
}

}  // namespace

int main() {
  int failed = RunLinkChecks();
  if (failed == 0) {
    // Skipped once a C check has failed, so the exit code is the first failure's number.
    failed = CheckWrapper();
  }
  if (failed != 0) {
    std::printf("check %d failed\n", failed);
    return failed;
  }
  std::printf("kxlink %s: every check passed\n", KxLinkVersion());
  return 0;
}
