// The scripted peer: another agent for the Windows tests, in whichever part
// a test needs (see script_options.h for the modes, peer_lines.h for what it
// prints).
#include "console_io.h"
#include "peer_modes.h"

namespace kx::peer {
namespace {

int Run(const PeerScript& script) {
  switch (script.mode) {
    case PeerScript::Mode::kListen:
      return Listen(script);
    case PeerScript::Mode::kHoldMutex:
      return HoldMutex(script);
    case PeerScript::Mode::kQueue:
      return QueueUnannounced(script);
    case PeerScript::Mode::kSend:
      return SendOne(script);
    case PeerScript::Mode::kPostFlood:
      return PostFlood(script);
    case PeerScript::Mode::kFilter:
      return Filter();
  }
  return 2;
}

}  // namespace
}  // namespace kx::peer

int main() {
  std::string error;
  const auto script = kx::peer::ParsePeerScript(kx::CommandLineArguments(), error);
  if (!script) {
    kx::PrintLine("usage: " + error);
    return 2;
  }
  return kx::peer::Run(*script);
}
