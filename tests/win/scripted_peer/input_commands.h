// The commands a listening peer takes on stdin (--commands), one a line,
// run on the agent window's thread between its window messages, so that
// their answers and the lines of what the agent receives come in the order
// it all happened:
//   post <agent> <command> [<hex bytes>]  ->  "posted count=<0|1> refused=<1|0> node=<n>"
//   send <agent> <command> [<hex bytes>]  ->  "sent result=<r> command=<c> bytes=<hex>"
//   quit                                  ->  ends the loop, as the end of stdin does
#pragma once

#include "win32/agent_channel.h"

namespace kx::peer {

// Dispatches window messages and stdin commands until "quit", the end of
// stdin or the quit message.
void ServeCommands(AgentChannel& channel);

}  // namespace kx::peer
