// The two things kxpeer does once its command line is read: listen under an
// agent name (having posted or sent one packet first, with --listen), or
// post or send one packet and end. Each returns the exit code.
#pragma once

#include "peer_options.h"

namespace kx {

int Listen(const PeerOptions& options);
int Transfer(const PeerOptions& options);

}  // namespace kx
