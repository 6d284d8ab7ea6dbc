#include "input_commands.h"

#include <windows.h>

#include <memory>
#include <string>

#include "console_io.h"
#include "messaging/post_send.h"
#include "peer_lines.h"
#include "peer_modes.h"
#include "value_text.h"
#include "win32/scoped_handle.h"

namespace kx::peer {

namespace {

// A line read from stdin, handed to the window thread; lParam holds the
// std::string, which the receiver frees.
constexpr UINT kCommandMessage = WM_APP + 1;
constexpr DWORD kReadChunk = 512;

void Hand(DWORD thread, std::string line) {
  if (!line.empty() && line.back() == '\r') {
    line.pop_back();
  }
  PostThreadMessageW(thread, kCommandMessage, 0,
                     reinterpret_cast<LPARAM>(new std::string(std::move(line))));
}

// Reads stdin with the system's own call rather than the C runtime's, whose
// stream lock a read blocked at the process's end would hold.
DWORD WINAPI ReadCommands(void* windowThread) {
  const auto thread = static_cast<DWORD>(reinterpret_cast<uintptr_t>(windowThread));
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  std::string pending;
  char chunk[kReadChunk];
  DWORD got = 0;
  while (ReadFile(input, chunk, kReadChunk, &got, nullptr) && got > 0) {
    pending.append(chunk, got);
    for (size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
      Hand(thread, pending.substr(0, end));
      pending.erase(0, end + 1);
    }
  }
  Hand(thread, "quit");
  return 0;
}

// Runs one command; false when the peer is to end.
bool RunCommand(AgentChannel& channel, const std::string& line) {
  std::string error;
  const auto words = SplitValueLine(line, error);
  if (words && words->size() == 1 && (*words)[0] == "quit") {
    return false;
  }
  const auto command = words && (words->size() == 3 || words->size() == 4)
                           ? ParseCommandId((*words)[2])
                           : std::nullopt;
  if (!command) {
    PrintLine("unknown command=[" + line + "]");
    return true;
  }
  const std::string& target = (*words)[1];
  const Packet packet = PacketOf(*command, words->size() == 4 ? (*words)[3] : "");
  if ((*words)[0] == "post") {
    const bool posted = PostToAgent(channel, target.c_str(), packet) == PostEnd::kQueued;
    PrintLine(test::PostedLine(posted ? 1 : 0, posted ? 0 : 1, channel.SelfNode()));
  } else if ((*words)[0] == "send") {
    Packet reply;
    const RequestEnd end = RequestToAgent(channel, target.c_str(), packet, reply);
    PrintLine(test::SentLine(end, reply));
  } else {
    PrintLine("unknown command=[" + line + "]");
  }
  return true;
}

}  // namespace

void ServeCommands(AgentChannel& channel) {
  MSG message;
  // The thread needs its message queue before the reader posts to it.
  PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
  // The reader runs until the process ends; closing its handle leaves it
  // running.
  const ScopedHandle reader(CreateThread(
      nullptr, 0, ReadCommands,
      reinterpret_cast<void*>(static_cast<uintptr_t>(GetCurrentThreadId())), 0, nullptr));
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (message.hwnd == nullptr && message.message == kCommandMessage) {
      const std::unique_ptr<std::string> line(reinterpret_cast<std::string*>(message.lParam));
      if (!RunCommand(channel, *line)) {
        return;
      }
      continue;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

}  // namespace kx::peer
