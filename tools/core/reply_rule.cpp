/*
 * Fills a reply packet from a parsed rule and, for an echo, from the request itself.
 */
#include "reply_rule.h"

namespace kx {

void ApplyReplyRule(const ReplyRule& rule, const Packet& request, Packet& reply) {
  switch (rule.kind) {
    case ReplyRule::Kind::kEmpty:
      return;
    case ReplyRule::Kind::kEcho:
      reply.AssignContent(request.command, reinterpret_cast<const uint8_t*>(request.bytes.data()),
                          request.bytes.size());
      return;
    case ReplyRule::Kind::kFixed:
      reply.command = rule.command;
      // Values are appended in rule order, after whatever the reply already holds.
      for (const TypedValue& value : rule.values) {
        AppendValue(reply, value);
      }
      return;
  }
}

}  // namespace kx
