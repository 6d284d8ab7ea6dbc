// An example game integrating with the IM client and the launcher through
// kxagent.dll, written only against include/kxagent.h and the import library.
//
//   example_game [--name ID]           connect as game ID (default "demo"),
//                                      talk to the IM client and the launcher,
//                                      use shared values, disconnect
//   example_game [--name ID] --hold S  connect and stay, running its own
//                                      message loop and printing what it
//                                      receives, until another start of the
//                                      same game wakes this one, or S seconds
//                                      pass
//
// Exit codes: 0 done, 1 failure, 2 bad arguments, 3 this game already runs
// (the running one was woken).
#include <windows.h>

#include <kxagent.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int32_t kHelloCommand = 100;
constexpr int32_t kLaunchCommand = 200;
constexpr int32_t kAskCommand = 300;

struct Options {
  const char* name = "demo";
  int holdSeconds = 0;
};

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--name") == 0 && i + 1 < argc) {
      options.name = argv[++i];
    } else if (std::strcmp(argv[i], "--hold") == 0 && i + 1 < argc) {
      options.holdSeconds = std::atoi(argv[++i]);
    } else {
      return false;
    }
  }
  return options.holdSeconds >= 0;
}

// Packets are created and freed by the library; this keeps that paired.
class ScopedPacket {
 public:
  ScopedPacket() : packet_(PacketCreate()) {}
  ~ScopedPacket() { PacketDestroy(packet_); }
  ScopedPacket(const ScopedPacket&) = delete;
  ScopedPacket& operator=(const ScopedPacket&) = delete;
  Packet* get() const { return packet_; }

 private:
  Packet* packet_;
};

void PostToPeers() {
  ScopedPacket hello;
  PacketSetCommand(hello.get(), kHelloCommand);
  PacketWriteInt32(hello.get(), 1);
  PacketWriteString(hello.get(), "hello from the game");
  std::printf("post to the IM client: %s\n", AgentPostToIm(hello.get()) ? "delivered" : "failed");

  ScopedPacket launch;
  PacketSetCommand(launch.get(), kLaunchCommand);
  PacketWriteWideString(launch.get(), "open the store page");
  PacketWriteInt64(launch.get(), 9000000000LL);
  std::printf("post to the launcher: %s\n",
              AgentPostToLauncher(launch.get()) ? "delivered" : "failed");
}

void AskTheIm() {
  ScopedPacket request;
  ScopedPacket reply;
  PacketSetCommand(request.get(), kAskCommand);
  PacketWriteInt32(request.get(), 42);
  if (!AgentSendToIm(request.get(), reply.get())) {
    std::printf("request to the IM client: no reply\n");
    return;
  }
  const int32_t number = PacketReadInt32(reply.get());
  const char* text = PacketReadString(reply.get());
  std::printf("request to the IM client: reply command %d, number %d, text \"%s\"\n",
              PacketGetCommand(reply.get()), number, text);
}

void UseSharedValues(const char* name) {
  SharedValueSetInt32("game.score", 1234);
  SharedValueSetInt64("game.playtime_ms", 3600000LL * 5);
  SharedValueSetString("game.name", name);
  SharedValueSetWideString("game.title", "Example Game");
  std::printf("shared values: game.score=%d game.playtime_ms=%lld game.name=%s game.title=%s\n",
              SharedValueGetInt32("game.score"),
              static_cast<long long>(SharedValueGetInt64("game.playtime_ms")),
              SharedValueGetString("game.name"), SharedValueGetWideString("game.title"));
  std::printf("shared values: game.score read as text is \"%s\" (no conversion)\n",
              SharedValueGetString("game.score"));
}

// Prints every packet that reached the inbox.
void DrainInbox() {
  ScopedPacket received;
  while (AgentPopMessage(received.get())) {
    std::printf("received command %d\n", PacketGetCommand(received.get()));
  }
}

// The game's own message loop over what is waiting: posts and requests reach
// the inbox as they are dispatched, and a wake is seen as its window message
// before it is dispatched (it brings no packet). True when a wake was among
// the messages.
bool PumpOwnMessages() {
  bool woken = false;
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    woken = woken || message.message == KX_WM_AGENT_WAKE;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  DrainInbox();
  return woken;
}

// What a game does on a wake: it brings its own main window to the front,
// since the agent window is message-only and shows nothing. The second start
// has let this process take the foreground. This console program's main
// window is its console, where it has one.
void BringOwnWindowToFront() {
  const HWND main = GetConsoleWindow();
  const bool raised = main != nullptr && SetForegroundWindow(main);
  std::printf(
      "woken: another start of this game tried to connect; %s\n",
      raised ? "brought its window to the front" : "it has no window to bring to the front");
}

// Stays connected until a second start of this game wakes this one.
void HoldUntilWoken(int seconds) {
  std::printf("holding for up to %d s; start the game again to wake it\n", seconds);
  std::fflush(stdout);
  for (DWORD start = GetTickCount(); GetTickCount() - start < DWORD(seconds) * 1000;) {
    if (PumpOwnMessages()) {
      BringOwnWindowToFront();
      return;
    }
    std::fflush(stdout);
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
  }
  std::printf("not woken within %d s\n", seconds);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr, "usage: example_game [--name ID] [--hold SECONDS]\n");
    return 2;
  }
  const int32_t connected = AgentConnectByString(options.name);
  if (connected == 1) {
    std::printf("connect returned 1: game %s already runs; it was woken to come to the front\n",
                options.name);
    return 3;
  }
  if (connected != 0) {
    std::printf("connect returned %d: could not connect\n", connected);
    return 1;
  }
  std::printf("connected as %s; IM client %s, launcher %s\n", AgentGetName(),
              AgentIsImAlive() ? "alive" : "absent", AgentIsLauncherAlive() ? "alive" : "absent");
  std::fflush(stdout);
  if (options.holdSeconds > 0) {
    HoldUntilWoken(options.holdSeconds);
  } else {
    PostToPeers();
    AskTheIm();
    UseSharedValues(options.name);
    while (AgentPumpMessage()) {
    }
    DrainInbox();
  }
  AgentDisconnect();
  std::printf("disconnected\n");
  return 0;
}
