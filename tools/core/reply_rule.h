// A reply rule (reply_rule_text.h) applied to the library's packets, for the
// stand-ins that answer requests on the channel.
#pragma once

#include "packet/packet.h"
#include "packet_text.h"
#include "reply_rule_text.h"

namespace kx {

// Fills `reply`, which the channel hands over as a new packet.
void ApplyReplyRule(const ReplyRule& rule, const Packet& request, Packet& reply);

}  // namespace kx
