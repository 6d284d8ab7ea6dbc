// What the test and the peer program agree on: the window messages that
// steer the peer and the form of the lines it prints.
#pragma once

#include <cstdint>
#include <string>

#include "line_fields.h"
#include "packet/packet.h"

namespace kx::peer {

// Ends the peer's message loop.
inline constexpr uint32_t kQuitMessage = 1100;

using test::Hex;

// "message command=<c> sender=<s> reply=<0|1> bytes=<hex>"
inline std::string MessageLine(const Packet& packet, int64_t sender, bool withReply) {
  return "message command=" + std::to_string(packet.command) + " sender=" + std::to_string(sender) +
         " reply=" + (withReply ? "1" : "0") + " bytes=" + Hex(packet.bytes);
}

}  // namespace kx::peer
