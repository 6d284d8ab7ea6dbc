/*
 * Checks the rules that decide how a listening peer answers a request. ParseReplyRule turns a text
 * into a rule or an error, and ApplyReplyRule fills a new reply packet from that rule and the
 * request. The tests apply each kind of rule to the same request and look at the command and bytes
 * that come out.
 */
#include "reply_rule.h"

#include <gtest/gtest.h>

namespace kx {
namespace {

Packet Request() {
  Packet request;
  request.command = 42;
  request.WriteInt32(5);
  request.WriteNarrow("hi");
  // Moves the read position past the first cell, which is one kind byte and four value bytes. Echo
  // must still hand back the whole request with its own position at 0.
  request.readPos = 5;
  return request;
}

std::string Printed(const Packet& packet) {
  return FormatCells(reinterpret_cast<const uint8_t*>(packet.bytes.data()), packet.bytes.size());
}

TEST(ReplyRule, EmptyLeavesTheNewReplyUntouched) {
  std::string error;
  const auto rule = ParseReplyRule("empty", error);
  ASSERT_TRUE(rule) << error;
  Packet reply;
  ApplyReplyRule(*rule, Request(), reply);
  EXPECT_EQ(reply.command, kInvalidCommand);
  EXPECT_TRUE(reply.bytes.empty());
}

TEST(ReplyRule, EchoHandsBackTheRequestsCommandAndBytes) {
  std::string error;
  const auto rule = ParseReplyRule("echo", error);
  ASSERT_TRUE(rule) << error;
  const Packet request = Request();
  Packet reply;
  ApplyReplyRule(*rule, request, reply);
  EXPECT_EQ(reply.command, 42);
  EXPECT_EQ(reply.bytes, request.bytes);
  EXPECT_EQ(reply.readPos, 0u);
}

TEST(ReplyRule, FixedRulesAnswerWithTheirCommandAndValues) {
  struct Case {
    const char* rule;
    int32_t command;
    const char* values;
  };
  // The values are compared in printed form, so they are written here just as FormatCells prints
  // them.
  const Case cases[] = {
      {"7 i32:5 str:hi", 7, "i32:5 str:hi"},
      {"0x10", 16, ""},
      {"-1 str:\"a b\" empty i64:3", -1, "str:\"a b\" empty i64:3"},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto rule = ParseReplyRule(c.rule, error);
    ASSERT_TRUE(rule) << c.rule << ": " << error;
    Packet reply;
    ApplyReplyRule(*rule, Request(), reply);
    EXPECT_EQ(reply.command, c.command) << c.rule;
    EXPECT_EQ(Printed(reply), c.values) << c.rule;
  }
}

TEST(ReplyRule, MalformedRulesNameTheBadToken) {
  struct Case {
    const char* rule;
    const char* named;
  };
  // Apart from the fixed words, the first token must be a command id, so "echoes" and "i32:5" are
  // both refused there.
  const Case cases[] = {
      {"", "\"\""},
      {"echoes", "\"echoes\""},
      {"7 i32:x", "\"i32:x\""},
      {"7 i32:1 wstr:\"open", "wstr:\"open"},
      {"i32:5", "\"i32:5\""},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseReplyRule(c.rule, error)) << c.rule;
    EXPECT_NE(error.find(c.named), std::string::npos) << c.rule << " -> " << error;
  }
}

}  // namespace
}  // namespace kx
