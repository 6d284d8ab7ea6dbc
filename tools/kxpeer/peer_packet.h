// kxpeer's packets on kxlink.dll in the tools' notation: the values of its
// command line written into a packet, a packet's command and values printed,
// and a request answered by the reply rule.
#pragma once

#include <string>
#include <vector>

#include "kxlink.hpp"
#include "reply_rule_text.h"
#include "value_text.h"

namespace kx {

void WriteValues(kxlink::Packet& packet, const std::vector<TypedValue>& values);

// Every value from the first in the notation, separated by spaces; a rest
// that does not decode ends them as `<undecodable N bytes at offset P>`.
std::string FormatValues(kxlink::Packet& packet);

// "command 7: i32:5 str:hi", or "command 7" for a packet without values.
std::string DescribePacket(kxlink::Packet& packet);

// Fills a request's reply, which starts empty: `echo` copies the request
// byte for byte, damage included.
void AnswerByRule(const ReplyRule& rule, const kxlink::Packet& request, kxlink::Packet& reply);

}  // namespace kx
