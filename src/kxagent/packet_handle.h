// The type behind the opaque Packet* of the exports. It adds nothing to
// kx::Packet, so every export converts a Packet* to a kx::Packet* implicitly.
#pragma once

#include "packet/packet.h"

struct KxPacket final : kx::Packet {};
