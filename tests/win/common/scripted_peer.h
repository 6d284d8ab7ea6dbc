// Runs the scripted peer (scripted_peer.exe, tests/win/scripted_peer) as a child
// process of a test and reads the open line it prints first.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "child_process.h"
#include "peer_lines.h"

namespace kx::test {

class ScriptedPeer : public ChildProcess {
 public:
  // Starts "scripted_peer <arguments>"; `whileWaiting` as for ChildProcess.
  explicit ScriptedPeer(const std::wstring& arguments, std::function<void()> whileWaiting = {})
      : ChildProcess(kScriptedPeer, arguments, 0, std::move(whileWaiting)) {}

  // Reads the next line as the open line; the agent when it registered
  // (result 0), else nothing, and the line stays in Output().
  std::optional<OpenedAgent> ReadRegistered() {
    const auto opened = ParseOpenLine(ReadLine());
    return opened && opened->result == 0 ? opened : std::nullopt;
  }
};

}  // namespace kx::test
