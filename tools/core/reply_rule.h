// How kxpeer answers a request: leave the reply as the channel made it
// (`empty`: command kInvalidCommand, no bytes), hand back the request
// (`echo`: its command and bytes), or answer with a fixed command and values
// ("7 i32:5 str:hi").
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "packet/packet.h"
#include "value_text.h"

namespace kx {

struct ReplyRule {
  enum class Kind { kEmpty, kEcho, kFixed };
  Kind kind = Kind::kEmpty;
  int32_t command = kInvalidCommand;
  std::vector<TypedValue> values;
};

// Nothing (and `error`, naming the bad token) when the rule is malformed.
std::optional<ReplyRule> ParseReplyRule(std::string_view text, std::string& error);

// Fills `reply`, which the channel hands over as a new packet.
void ApplyReplyRule(const ReplyRule& rule, const Packet& request, Packet& reply);

}  // namespace kx
