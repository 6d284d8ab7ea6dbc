/*
 * Wraps the C interface of kxlink.dll in objects that release what they own and turn unexpected
 * result codes into test failures. Messages arrive in LinkAgent::Receive during a pump or a
 * request, are copied into `received`, and a request then goes on to the test's own handler. Game
 * drives a child process by command lines and pumps the given agent while it waits, so that agent
 * must outlive it.
 */
#include "link_fixture.h"

#include "line_fields.h"

namespace kx::test {

int32_t CommandOf(const KxLinkPacket* packet) {
  int32_t command = 0;
  EXPECT_EQ(KX_LINK_OK, KxLinkPacketGetCommand(packet, &command));
  return command;
}

std::string FirstText(KxLinkPacket* packet) {
  int32_t kind = 0;
  if (KxLinkPacketNextKind(packet, &kind) != KX_LINK_OK) {
    return "";
  }
  size_t needed = 0;
  std::string text(256, '\0');
  const KxLinkResult result =
      kind == KX_LINK_KIND_TEXT
          ? KxLinkPacketReadText(packet, text.data(), text.size(), &needed)
          : KxLinkPacketReadWideUtf8(packet, text.data(), text.size(), &needed);
  EXPECT_EQ(KX_LINK_OK, result);
  // `needed` counts the terminator, so a text of 4 characters reports 5 and is cut back to 4.
  text.resize(needed == 0 ? 0 : needed - 1);
  return text;
}

OwnedLinkPacket::OwnedLinkPacket() {
  EXPECT_EQ(KX_LINK_OK, KxLinkPacketCreate(&packet_));
}

OwnedLinkPacket::OwnedLinkPacket(int32_t command, const std::string& text) : OwnedLinkPacket() {
  EXPECT_EQ(KX_LINK_OK, KxLinkPacketSetCommand(packet_, command));
  if (!text.empty()) {
    EXPECT_EQ(KX_LINK_OK, KxLinkPacketWriteText(packet_, text.data(), text.size()));
  }
}

OwnedLinkPacket::~OwnedLinkPacket() {
  KxLinkPacketDestroy(packet_);
}

LinkAgent::~LinkAgent() {
  if (agent_ != nullptr) {
    KxLinkClose(agent_);
  }
}

KxLinkResult LinkAgent::Open(const std::string& name, const char* region) {
  return KxLinkOpen(name.c_str(), region, &LinkAgent::Receive, this, &agent_);
}

void LinkAgent::PumpUntil(size_t count, uint32_t milliseconds) {
  const ULONGLONG end = GetTickCount64() + milliseconds;
  while (received.size() < count && GetTickCount64() < end) {
    // Short slices of 20 ms let the loop look at the count and the deadline again. Running out of
    // time is no failure here, so callers check received.size() themselves.
    ASSERT_EQ(KX_LINK_OK, KxLinkPump(agent_, 20, nullptr));
  }
}

void KXLINK_CALL LinkAgent::Receive(void* context, const KxLinkMessage* message) {
  auto* self = static_cast<LinkAgent*>(context);
  Received copy;
  copy.kind = message->kind;
  copy.sender.assign(message->senderName, message->senderNameLength);
  copy.senderNode = message->senderNode;
  copy.command = CommandOf(message->packet);
  copy.text = FirstText(message->packet);
  // Recorded before the handler runs: a request made inside the handler is then listed after the
  // one that caused it.
  self->received.push_back(copy);
  if (message->kind == KX_LINK_REQUEST && self->onRequest) {
    self->onRequest(*message);
  }
}

Game::Game(const std::string& suffix, LinkAgent& dispatcher)
    : name_("kx_vngame_" + suffix + "_name_"),
      child_(L"agent_game", L"", 0, [&dispatcher] { KxLinkPump(dispatcher.get(), 5, nullptr); }) {
  EXPECT_TRUE(child_.Started()) << "agent_game did not start: error " << child_.StartError();
  EXPECT_EQ(0u, child_.ReadLineStartingWith("ready").find("ready"));
  EXPECT_EQ("connect result=0", Ask("connect " + Hex(suffix)));
}

Game::~Game() {
  child_.WriteLine("exit");
  child_.CloseInput();
  child_.WaitForExit(5000);
}

std::string Game::Ask(const std::string& command) {
  Start(command);
  return ReadAnswer();
}

void Game::Start(const std::string& command) {
  child_.WriteLine(command);
}

std::string Game::ReadAnswer() {
  return child_.ReadLine();
}

}  // namespace kx::test
