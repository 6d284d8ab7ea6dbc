// How kxpeer answers a request: leave the reply as the channel made it
// (`empty`: command 0xDEADBEEF, no values), hand back the request (`echo`:
// its command and bytes), or answer with a fixed command and values
// ("7 i32:5 str:hi"). The rule as the command line gives it; reply_rule.h
// applies it to the library's packets.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "value_text.h"

namespace kx {

struct ReplyRule {
  enum class Kind { kEmpty, kEcho, kFixed };
  Kind kind = Kind::kEmpty;
  // The command and values of a fixed reply.
  int32_t command = 0;
  std::vector<TypedValue> values;
};

// Nothing (and `error`, naming the bad token) when the rule is malformed.
std::optional<ReplyRule> ParseReplyRule(std::string_view text, std::string& error);

}  // namespace kx
