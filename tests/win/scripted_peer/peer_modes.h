// The scripted peer's modes, each run once from main with the parsed command
// line; each returns the process's exit code (0 done, 1 the channel did not
// open or the platform refused a step).
#pragma once

#include <memory>
#include <string>

#include "script_options.h"
#include "win32/agent_channel.h"

namespace kx::peer {

// listen: registers with the scripted listener and serves until the quit
// message (or, with --commands, "quit" or the end of stdin).
int Listen(const PeerScript& script);

// queue, send and post-flood: register without a window and act once.
int QueueUnannounced(const PeerScript& script);
int SendOne(const PeerScript& script);
int PostFlood(const PeerScript& script);

// hold-mutex: takes the region's named mutex, prints "held", holds it for
// the time given and prints "released".
int HoldMutex(const PeerScript& script);
// filter: prints which message filter the Windows version this process sees
// leads to.
int Filter();

// Opens the channel of `script` and prints its open line.
std::unique_ptr<AgentChannel> OpenAndReport(const PeerScript& script,
                                            CShareAgentListener* listener);

// A packet of the command and the bytes given as hex.
Packet PacketOf(int32_t command, const std::string& hexBytes);

}  // namespace kx::peer
