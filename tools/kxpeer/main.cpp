// kxpeer: a stand-in agent for the IM client, the launcher or any other
// agent (see --help).
#include "console_io.h"
#include "kxagent_version.h"
#include "peer_options.h"
#include "peer_session.h"

int main() {
  kx::UseUtf8Console();
  std::string error;
  const auto options = kx::ParsePeerOptions(kx::CommandLineArguments(), error);
  if (!options) {
    kx::PrintErrorLine("kxpeer: " + error);
    return 2;
  }
  switch (options->mode) {
    case kx::PeerOptions::Mode::kHelp:
      kx::PrintLine(kx::kPeerUsage);
      return 0;
    case kx::PeerOptions::Mode::kVersion:
      kx::PrintLine("kxpeer " KXAGENT_VERSION_STRING);
      return 0;
    case kx::PeerOptions::Mode::kListen:
      return kx::Listen(*options);
    case kx::PeerOptions::Mode::kPost:
    case kx::PeerOptions::Mode::kSend:
      return options->listen ? kx::Listen(*options) : kx::Transfer(*options);
  }
  return 2;
}
