/*
 * Checks the command line of the peer tool: which lines are accepted, what they turn into, and how
 * refused ones are explained. Lines go through the Parse helper, which returns options or nothing
 * plus an error text. The accepted options carry a mode (listen, post, send, help or version), and
 * which other options may appear depends on that mode. Tables of cases drive the refusals, each
 * row naming a piece of text the message must contain. Short agent names are checked on their own
 * through AgentRoleOf.
 */
#include "peer_options.h"

#include <gtest/gtest.h>

#include <utility>

namespace kx {
namespace {

// Takes the vector by value, so a test can write a braced list in the call as well as pass a ready
// vector from a table.
std::optional<PeerOptions> Parse(std::vector<std::string> args, std::string& error) {
  return ParsePeerOptions(args, error);
}

TEST(PeerOptions, ShortAgentNamesStandForTheirRoles) {
  struct Case {
    const char* name;
    // Empty means the name stands for no role.
    std::optional<AgentRole::Kind> kind;
    const char* suffix;
  };
  // The suffix of a game is whatever follows the first colon, so "game:a:b c" gives "a:b c" with
  // its second colon and space kept. "game:" has nothing after the colon and is no role. A short
  // name must match whole: "imx" is not "im".
  const Case cases[] = {
      {"im", AgentRole::Kind::kIm, ""},
      {"launcher", AgentRole::Kind::kLauncher, ""},
      {"game:abc", AgentRole::Kind::kGame, "abc"},
      {"game:a:b c", AgentRole::Kind::kGame, "a:b c"},
      {"game:", std::nullopt, ""},
      {"imx", std::nullopt, ""},
      {"my_agent", std::nullopt, ""},
  };
  for (const Case& c : cases) {
    const auto role = AgentRoleOf(c.name);
    // Comparing has_value first makes the dereference of c.kind below valid: a role is present
    // only if a kind is expected.
    ASSERT_EQ(role.has_value(), c.kind.has_value()) << c.name;
    if (role) {
      EXPECT_EQ(role->kind, *c.kind) << c.name;
      EXPECT_EQ(role->suffix, c.suffix) << c.name;
    }
  }
}

TEST(PeerOptions, ListeningTakesItsNameRuleAndLimits) {
  std::string error;
  // The reply rule is a single argument with spaces inside. "7 i32:5 str:hi" is command 7 followed
  // by two values.
  const auto options = Parse({"--as", "im", "--reply", "7 i32:5 str:hi", "--count", "3",
                              "--timeout", "2.5", "--region", "test_region"},
                             error);
  ASSERT_TRUE(options) << error;
  EXPECT_EQ(options->mode, PeerOptions::Mode::kListen);
  EXPECT_EQ(options->agentName, "im");
  EXPECT_EQ(options->reply.kind, ReplyRule::Kind::kFixed);
  EXPECT_EQ(options->reply.command, 7);
  EXPECT_EQ(options->reply.values.size(), 2u);
  EXPECT_EQ(options->count, 3);
  EXPECT_EQ(options->timeoutSeconds, 2.5);
  EXPECT_EQ(options->regionName, "test_region");
  // 63 units is the longest region name accepted; the table of bad command lines has one of 64
  // that is refused.
  const std::string longest(63, 'r');
  const auto widest = Parse({"--as", "im", "--region", longest}, error);
  ASSERT_TRUE(widest) << error;
  EXPECT_EQ(widest->regionName, longest);
}

TEST(PeerOptions, DefaultsAreTheCenterRegionAndTheEmptyReply) {
  std::string error;
  const auto options = Parse({"--as", "launcher"}, error);
  ASSERT_TRUE(options) << error;
  // The parser leaves the region name unset instead of filling in a default, so the caller can
  // tell that none was given. Count and timeout are left unset in the same way.
  EXPECT_FALSE(options->regionName);
  EXPECT_EQ(options->reply.kind, ReplyRule::Kind::kEmpty);
  EXPECT_FALSE(options->count);
  EXPECT_FALSE(options->timeoutSeconds);
}

TEST(PeerOptions, PostAndSendTakeTheValuesUpToTheNextOption) {
  std::string error;
  // The value list ends at "--as", so the two arguments before it are the values and "game:x" is
  // the agent name. The command id 0x10 is read as 16.
  const auto send =
      Parse({"--send", "launcher", "0x10", "i32:1", "wstr:\"a b\"", "--as", "game:x"}, error);
  ASSERT_TRUE(send) << error;
  EXPECT_EQ(send->mode, PeerOptions::Mode::kSend);
  EXPECT_EQ(send->target, "launcher");
  EXPECT_EQ(send->command, 16);
  ASSERT_EQ(send->values.size(), 2u);
  // The quotes are part of the argument itself, as no shell has stripped them here; the value
  // parser removes them.
  EXPECT_EQ(send->values[1].wide, u"a b");
  EXPECT_EQ(send->agentName, "game:x");

  // A post needs neither values nor an agent name of its own.
  const auto post = Parse({"--post", "im", "5"}, error);
  ASSERT_TRUE(post) << error;
  EXPECT_EQ(post->mode, PeerOptions::Mode::kPost);
  EXPECT_TRUE(post->values.empty());
  EXPECT_TRUE(post->agentName.empty());
}

TEST(PeerOptions, ListenGoesOnListeningAfterThePostOrSend) {
  std::string error;
  // With a plain --post, --count and --reply would be refused; --listen is what allows them. The
  // mode stays kPost, and listening afterwards is a separate flag.
  const auto both = Parse({"--as", "im", "--listen", "--post", "game:x", "100", "str:hi", "--count",
                           "2", "--reply", "echo"},
                          error);
  ASSERT_TRUE(both) << error;
  EXPECT_EQ(both->mode, PeerOptions::Mode::kPost);
  EXPECT_TRUE(both->listen);
  EXPECT_EQ(both->agentName, "im");
  EXPECT_EQ(both->target, "game:x");
  EXPECT_EQ(both->values.size(), 1u);
  EXPECT_EQ(both->count, 2);
  EXPECT_EQ(both->reply.kind, ReplyRule::Kind::kEcho);

  // An agent name beside --send does not by itself turn listening on.
  const auto once = Parse({"--as", "im", "--send", "launcher", "5"}, error);
  ASSERT_TRUE(once) << error;
  EXPECT_FALSE(once->listen);
}

TEST(PeerOptions, BadCommandLinesSayWhatIsWrong) {
  struct Case {
    std::vector<std::string> args;
    const char* named;
  };
  // Several rows sit just outside a limit: 0x100000000 is one more than the largest 32-bit
  // pattern, i32:2147483648 one more than the largest signed value, and the i64 value has 17 hex
  // digits where 16 fill 64 bits. For "--as=" followed by "x", the empty joined value is refused
  // and not filled from the next argument. "--post=im" names the agent but still lacks a command
  // id.
  const Case cases[] = {
      {{}, "--as"},
      {{"--as"}, "--as needs a value"},
      {{"--as", "im", "--count", "0"}, "\"0\""},
      {{"--as", "im", "--count", "x"}, "\"x\""},
      {{"--as", "im", "--timeout", "-1"}, "\"-1\""},
      {{"--as", "im", "--reply", "7 i32:q"}, "\"i32:q\""},
      {{"--as", "im", "--bogus"}, "\"--bogus\""},
      {{"--as", "im", "stray"}, "\"stray\""},
      {{"--post", "im"}, "--post needs an agent and a command id"},
      {{"--post", "im", "seven"}, "\"seven\""},
      {{"--post", "im", "7", "i32:1", "i64:"}, "\"i64:\""},
      {{"--post", "im", "7", "--send", "im", "8"}, "only one of the options --post and --send"},
      {{"--as=", "x"}, "option --as needs a non-empty agent name"},
      {{"--post="}, "option --post needs an agent and a command id"},
      {{"--post=im"}, "option --post needs an agent and a command id"},
      {{"--as", "im", "--timeout=0"}, "more than 0 and at most 1000000"},
      {{"--as", "im", "--timeout", "1e7"}, "more than 0 and at most 1000000"},
      {{"--as", "im", "--count=-3"}, "from 1 to 9223372036854775807"},
      {{"--as", "im", "--reply=x"}, "option --reply: bad command id \"x\""},
      {{"--post", "im", "0x100000000"}, "-2147483648 to 2147483647, or 0x0 to 0xFFFFFFFF"},
      {{"--post", "im", "1", "i32:2147483648"}, "from -2147483648 to 2147483647"},
      {{"--post", "im", "1", "i64:0x1FFFFFFFFFFFFFFFF"}, "to 9223372036854775807"},
      {{"--as", "im", "--bogus=1"}, "unknown option \"--bogus\""},
      {{"--as", "im", "--listen"}, "option --listen applies only with --post or --send"},
      {{"--listen", "--post", "im", "5"}, "option --listen needs the option --as"},
      {{"--as", "im", "--listen=1", "--post", "im", "5"}, "option --listen takes no value"},
      {{"--as", "im", "--listen", "--listen", "--post", "im", "5"},
       "option --listen is given twice"},
      // 64 UTF-16 units, the last of them one of a pair.
      {{"--as", "im", "--region", std::string(62, 'r') + "\xf0\x9f\x98\x80"},
       "option --region: the name is longer than 63 UTF-16 units"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(Parse(c.args, error)) << c.named;
    // Looks for a part of the message, so a row can name just the token or range that matters to
    // it.
    EXPECT_NE(error.find(c.named), std::string::npos) << c.named << " -> " << error;
  }
}

// Every option that takes a value takes it as --name=value too, the first
// '=' ending the name.
TEST(PeerOptions, ValuesAfterAnEqualsSignAreTheSameAsSeparateOnes) {
  // The two lists mean the same command line in its two spellings.
  struct Case {
    std::vector<std::string> separate;
    std::vector<std::string> joined;
  };
  // For --post and --send only the agent is joined on with '='; the command id and the values
  // still follow as separate arguments. An '=' inside a value, as in str:a=b, is left alone.
  const Case cases[] = {
      {{"--as", "game:a=b", "--count", "3", "--timeout", "2.5", "--region", "r=1"},
       {"--as=game:a=b", "--count=3", "--timeout=2.5", "--region=r=1"}},
      {{"--as", "im", "--reply", "7 i32:5 str:\"x=y\""},
       {"--as", "im", "--reply=7 i32:5 str:\"x=y\""}},
      {{"--post", "launcher", "0x10", "i32:1", "--as", "game:x"},
       {"--post=launcher", "0x10", "i32:1", "--as=game:x"}},
      {{"--send", "im", "5", "str:a=b"}, {"--send=im", "5", "str:a=b"}},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto separate = Parse(c.separate, error);
    ASSERT_TRUE(separate) << error;
    const auto joined = Parse(c.joined, error);
    ASSERT_TRUE(joined) << c.joined.front() << ": " << error;
    EXPECT_EQ(joined->mode, separate->mode);
    EXPECT_EQ(joined->agentName, separate->agentName);
    EXPECT_EQ(joined->regionName, separate->regionName);
    EXPECT_EQ(joined->count, separate->count);
    EXPECT_EQ(joined->timeoutSeconds, separate->timeoutSeconds);
    EXPECT_EQ(joined->reply.command, separate->reply.command);
    EXPECT_EQ(joined->reply.values.size(), separate->reply.values.size());
    EXPECT_EQ(joined->target, separate->target);
    EXPECT_EQ(joined->command, separate->command);
    // The sizes must agree before the loop indexes both lists.
    ASSERT_EQ(joined->values.size(), separate->values.size());
    for (size_t i = 0; i < joined->values.size(); ++i) {
      // Compares the printed forms, which carry the kind as well as the value, so i32:5 and i64:5
      // would count as different.
      EXPECT_EQ(FormatTypedValue(joined->values[i]), FormatTypedValue(separate->values[i]));
    }
  }
}

TEST(PeerOptions, HelpAndVersionStandAlone) {
  const std::pair<const char*, PeerOptions::Mode> cases[] = {
      {"--help", PeerOptions::Mode::kHelp},
      {"--version", PeerOptions::Mode::kVersion},
  };
  for (const auto& [option, mode] : cases) {
    std::string error;
    const auto options = Parse({option}, error);
    ASSERT_TRUE(options) << option << ": " << error;
    EXPECT_EQ(options->mode, mode) << option;
    // The option is refused whether it comes first or last on the line, and also with a value
    // joined on.
    for (const std::vector<std::string>& beside : {std::vector<std::string>{option, "extra"},
                                                   {"--as", "im", option},
                                                   {std::string(option) + "=1"}}) {
      EXPECT_FALSE(Parse(beside, error)) << beside.back();
      EXPECT_NE(error.find("option " + std::string(option) + " stands alone"), std::string::npos)
          << error;
    }
  }
}

// What a sender or a second value would silently ignore is refused.
TEST(PeerOptions, OptionsThatWouldBeIgnoredAreRefused) {
  struct Case {
    std::vector<std::string> args;
    const char* named;
  };
  // The result must not depend on the order: --reply is refused even when it comes before the
  // --post that rules it out. A repeated option is found across spellings too, as in "--count 1
  // --count=2", and even when the second value differs from the first.
  const Case cases[] = {
      {{"--post", "im", "5", "--count", "2"},
       "option --count applies only when listening, not with --post"},
      {{"--send", "im", "5", "--timeout", "3"},
       "option --timeout applies only when listening, not with --send"},
      {{"--reply", "echo", "--post", "im", "5"},
       "option --reply applies only when listening, not with --post"},
      {{"--as", "im", "--as", "launcher"}, "option --as is given twice"},
      {{"--as", "im", "--count", "1", "--count=2"}, "option --count is given twice"},
      {{"--post", "im", "5", "--region", "a", "--region", "b"}, "option --region is given twice"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(Parse(c.args, error)) << c.named;
    EXPECT_NE(error.find(c.named), std::string::npos) << c.named << " -> " << error;
  }
}

}  // namespace
}  // namespace kx
