// The two things kxpeer does once its command line is read: listen under an
// agent name, or post or send one packet. Each returns the exit code.
#pragma once

#include "peer_options.h"

namespace kx {

int Listen(const PeerOptions& options);
int Transfer(const PeerOptions& options);

}  // namespace kx
