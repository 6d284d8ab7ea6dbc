/*
 * Parses a reply rule by trying the two keywords on the whole text first, then reading it as a
 * command id followed by values.
 */
#include "reply_rule_text.h"

namespace kx {

std::optional<ReplyRule> ParseReplyRule(std::string_view text, std::string& error) {
  ReplyRule rule;
  if (text == "empty") {
    return rule;
  }
  if (text == "echo") {
    rule.kind = ReplyRule::Kind::kEcho;
    return rule;
  }
  auto tokens = SplitValueLine(text, error);
  if (!tokens) {
    return std::nullopt;
  }
  // The id is read from the front token next, so an empty list has to stop here.
  if (tokens->empty()) {
    error = "bad reply rule \"\": expected empty, echo, or a command id (" +
            std::string(kCommandIdRange) + ") followed by values";
    return std::nullopt;
  }
  const auto command = ParseCommandId(tokens->front());
  if (!command) {
    error = "bad command id \"" + tokens->front() + "\": expected empty, echo, or a command id (" +
            std::string(kCommandIdRange) + ") followed by values";
    return std::nullopt;
  }
  // With the id gone only values remain: "7 i32:5 str:hi" leaves i32:5 and str:hi.
  tokens->erase(tokens->begin());
  auto values = ParseValueTexts(*tokens, error);
  if (!values) {
    return std::nullopt;
  }
  rule.kind = ReplyRule::Kind::kFixed;
  rule.command = *command;
  rule.values = std::move(*values);
  return rule;
}

}  // namespace kx
