// kxpeer's command line: which agent it plays, how it answers requests, and
// what it sends. Parsed here, away from the platform, so that every rule of
// it is tested natively.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reply_rule_text.h"
#include "value_text.h"

namespace kx {

struct PeerOptions {
  enum class Mode { kHelp, kVersion, kListen, kPost, kSend };
  Mode mode = Mode::kListen;
  // The agent to register as, as given (AgentRoleOf tells the short
  // names); empty for a sender without --as, which then picks a name of its
  // own.
  std::string agentName;
  // Nothing: the center region.
  std::optional<std::string> regionName;
  ReplyRule reply;
  // Listening ends after this many received packets, or after this long.
  std::optional<int64_t> count;
  std::optional<double> timeoutSeconds;
  // --post or --send, and then listening as with --as alone (--listen).
  bool listen = false;
  // --post and --send: the addressee as given, the command and values.
  std::string target;
  int32_t command = 0;
  std::vector<TypedValue> values;
};

// The well-known short names of agents: im, launcher and game:<id>.
struct AgentRole {
  enum class Kind { kIm, kLauncher, kGame };
  Kind kind = Kind::kIm;
  // A game's <id>.
  std::string suffix;
};

// The role a short name stands for; nothing for any other text, which is an
// agent name as it stands.
std::optional<AgentRole> AgentRoleOf(std::string_view name);

// Nothing, with `error` saying what is wrong, for a bad command line.
std::optional<PeerOptions> ParsePeerOptions(const std::vector<std::string>& args,
                                            std::string& error);

// The text of --help.
extern const char* const kPeerUsage;

}  // namespace kx
