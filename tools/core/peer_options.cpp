/*
 * Parses kxpeer's command line into a PeerOptions, or an error text at the first problem. PeerArgs
 * pulls arguments from its cursor; ParseOne sends each to the branch for its kind: a lone flag, a
 * transfer with its agent, command and values, or an option with one value. Each branch returns
 * false through Fail, which sets the caller's error and ends the loop. Rules that join several
 * options wait for Finish, because the options may come in any order. AgentRoleOf is separate and
 * only classifies the short agent names.
 */
#include "peer_options.h"

#include <charconv>
#include <set>

#include "option_token.h"
#include "text/utf_codec.h"

namespace kx {

const char* const kPeerUsage =
    R"(kxpeer: a stand-in agent that prints what it receives and answers requests.

Listen under an agent name (until Ctrl-C, --count or --timeout):
  kxpeer --as <agent> [--reply <rule>] [--count N] [--timeout S] [--region NAME]
Post or send one packet to an agent (send prints the reply):
  kxpeer [--as <agent>] --post <agent> <command> [values...]
  kxpeer [--as <agent>] --send <agent> <command> [values...]
Post or send one packet, then go on listening under the same name:
  kxpeer --as <agent> --listen --post <agent> <command> [values...] [...]

Agents:   im (kx_im_name_), launcher (kx_vnlauncher_name_), game:<id>
          (kx_vngame_<id>_name_), or any agent name as it stands. A sender
          without --as registers as kxpeer_<process id>.
Values:   i32:5  i64:-2  str:hi  wstr:text  empty (a value without payload)
          Texts with spaces, quotes or unprintable characters are quoted with
          C escapes: str:"two words"  str:"\x80"  wstr:"\u263a"; a received
          wide text prints its characters from U+00A0 up as UTF-8.
          Numbers are decimal or 0x-hexadecimal; so is <command>. Commands
          print in decimal, below 0 as their bit pattern in hexadecimal.
Replies:  --reply empty         leave the reply as it is (command 0xDEADBEEF,
                                no values; the default)
          --reply echo          answer with the request's command and values
          --reply "7 i32:5"     answer with command 7 and the values given
Options:  --count N     stop after N received packets (posts, requests, wakes),
                        N from 1 up
          --timeout S   stop after S seconds, more than 0 and at most 1000000
                        (exit 1 if --count was not met)
          --region NAME use another region than kx_center_name_ (at most 63
                        UTF-16 units)
          --help        this text (alone)
          --version     the version (alone)
          An option's value may also be given as --name=value (--post=im 5).
          Each option is given once; --reply, --count and --timeout only
          when listening (also with --listen).

Each received packet is printed as one line: time, kind (post, request,
wake), the sender's agent name and node, the command and every value.
Exit codes: 0 ok, 1 runtime failure (for instance the name is taken),
2 bad arguments.
)";

namespace {

constexpr std::string_view kGamePrefix = "game:";

// The longest region name that kxlink.dll opens.
constexpr size_t kMaxRegionNameUnits = 63;

std::optional<int64_t> ParsePositiveCount(const std::string& text) {
  int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Refuses trailing text ("5x"), zero and negatives. A number beyond int64 makes from_chars
  // report out of range, so it fails here too instead of wrapping.
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size() || value <= 0) {
    return std::nullopt;
  }
  return value;
}

std::optional<double> ParseSeconds(const std::string& text) {
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Zero is excluded, and !(value > 0) also refuses "nan", for which every ordered comparison is
  // false.
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size() || !(value > 0) ||
      value > 1e6) {
    return std::nullopt;
  }
  return value;
}

std::string BadValue(std::string_view option, const std::string& value, std::string_view range) {
  return "option " + std::string(option) + ": bad value \"" + value + "\": expected " +
         std::string(range);
}

// Reads the arguments one option at a time.
class PeerArgs {
 public:
  // Keeps a reference to the caller's error string, and the cursor points at the caller's
  // arguments, so both must outlive the parser.
  PeerArgs(const std::vector<std::string>& args, std::string& error) : args_(args), error_(error) {}

  std::optional<PeerOptions> Parse() {
    while (!args_.AtEnd()) {
      if (!ParseOne(args_.Next())) {
        return std::nullopt;
      }
    }
    return Finish();
  }

 private:
  bool ParseOne(const std::string& arg) {
    const OptionToken token = SplitOptionToken(arg);
    const auto [name, inlineValue] = token;
    // These come before the IsOptionArgument check because "-h" and "/?" would fail it and be
    // reported as unexpected arguments.
    if (name == "--help" || name == "-h" || name == "/?" || name == "--version") {
      return TakeAlone(name, inlineValue.has_value());
    }
    // --post and --send are not recorded in given_; ParseTransfer detects a repeat by the mode
    // that the first one set.
    if (name == "--post" || name == "--send") {
      return ParseTransfer(name, inlineValue);
    }
    if (name == "--listen") {
      return TakeListen(inlineValue.has_value());
    }
    if (!IsOptionArgument(name)) {
      return Fail("unexpected argument \"" + arg + "\" (see --help)");
    }
    if (name != "--as" && name != "--region" && name != "--reply" && name != "--count" &&
        name != "--timeout") {
      return Fail("unknown option \"" + std::string(name) + "\" (see --help)");
    }
    // The insert reports false for a name already present. It runs after the unknown-name check,
    // so a misspelled option is always called unknown, even when repeated.
    if (!given_.insert(std::string(name)).second) {
      return Fail("option " + std::string(name) + " is given twice");
    }
    // Only a missing argument gives no value here. "--as=" yields an empty string, which TakeValue
    // judges for each option.
    const std::optional<std::string> value = args_.ValueOf(token);
    if (!value) {
      return Fail("option " + std::string(name) + " needs a value");
    }
    return TakeValue(name, *value);
  }

  // --help and --version do nothing else, so whatever stands beside them
  // would be ignored: refused instead.
  bool TakeAlone(std::string_view option, bool withValue) {
    // Count includes arguments already taken, so this holds wherever the flag stands in the line.
    if (args_.Count() != 1 || withValue) {
      return Fail("option " + std::string(option) + " stands alone: give no other argument");
    }
    options_.mode = option == "--version" ? PeerOptions::Mode::kVersion : PeerOptions::Mode::kHelp;
    return true;
  }

  // A flag: it takes no value.
  bool TakeListen(bool withValue) {
    if (withValue) {
      return Fail("option --listen takes no value");
    }
    if (!given_.insert("--listen").second) {
      return Fail("option --listen is given twice");
    }
    options_.listen = true;
    return true;
  }

  bool TakeValue(std::string_view option, const std::string& value) {
    if (option == "--as") {
      options_.agentName = value;
      // Fail returns false, so `condition || Fail(...)` gives true on success and otherwise sets
      // the error and gives false. The other returns in this method use the same form.
      return !value.empty() || Fail("option --as needs a non-empty agent name");
    }
    if (option == "--region") {
      options_.regionName = value;
      if (value.empty()) {
        return Fail("option --region needs a non-empty name");
      }
      // The limit counts UTF-16 units, not bytes or characters: a character outside the Basic
      // Multilingual Plane takes two of the 63.
      const std::optional<std::u16string> units = Utf8ToUtf16(value);
      return (units && units->size() <= kMaxRegionNameUnits) ||
             Fail("option --region: the name is longer than " +
                  std::to_string(kMaxRegionNameUnits) + " UTF-16 units");
    }
    if (option == "--reply") {
      auto rule = ParseReplyRule(value, error_);
      options_.reply = rule ? std::move(*rule) : ReplyRule{};
      // The parser has put its reason in error_; the prefixed copy is built before Fail assigns to
      // error_, so reading and replacing the same string works.
      return rule.has_value() || Fail("option --reply: " + error_);
    }
    if (option == "--count") {
      options_.count = ParsePositiveCount(value);
      return options_.count ||
             Fail(BadValue(option, value, "a whole number from 1 to 9223372036854775807"));
    }
    // The one name left: ParseOne lets no other option through to here.
    options_.timeoutSeconds = ParseSeconds(value);
    return options_.timeoutSeconds ||
           Fail(BadValue(option, value, "seconds, more than 0 and at most 1000000"));
  }

  // --post/--send <agent> <command> [values...], the agent also as
  // --post=<agent>: the values run up to the next option.
  bool ParseTransfer(std::string_view option, std::optional<std::string_view> inlineAgent) {
    const std::string name(option);
    if (options_.mode == PeerOptions::Mode::kPost || options_.mode == PeerOptions::Mode::kSend) {
      return Fail("give only one of the options --post and --send");
    }
    // With an inline agent only the command must follow, otherwise agent and command. Checking
    // both before taking any keeps the Next calls below within the arguments, and "--post im
    // --count 3" is refused rather than reading "--count" as the command.
    if (!args_.ValuesAhead(inlineAgent ? 1 : 2) || (inlineAgent && inlineAgent->empty())) {
      return Fail("option " + name + " needs an agent and a command id");
    }
    options_.mode = option == "--post" ? PeerOptions::Mode::kPost : PeerOptions::Mode::kSend;
    options_.target = inlineAgent ? std::string(*inlineAgent) : args_.Next();
    // Refers to the caller's argument vector, so it stays valid while the cursor moves on.
    const std::string& command = args_.Next();
    const auto id = ParseCommandId(command);
    if (!id) {
      return Fail("option " + name + ": bad command id \"" + command + "\": expected " +
                  std::string(kCommandIdRange));
    }
    options_.command = *id;
    // Takes everything up to the next option, possibly nothing: "--post im 5 i32:1 str:hi
    // --listen" gives two values and leaves --listen for the main loop.
    auto values = ParseValueTexts(args_.TakeValues(), error_);
    if (!values) {
      return Fail("option " + name + ": " + error_);
    }
    options_.values = std::move(*values);
    return true;
  }

  // Checks the combinations once all arguments are read, since for example --count may stand
  // before the --post that makes it pointless.
  std::optional<PeerOptions> Finish() {
    if (options_.mode == PeerOptions::Mode::kListen && options_.agentName.empty()) {
      Fail("give the option --as <agent> to listen, or --post or --send (see --help)");
      return std::nullopt;
    }
    const bool transfer =
        options_.mode == PeerOptions::Mode::kPost || options_.mode == PeerOptions::Mode::kSend;
    // --listen only adds listening to a transfer, and listening needs a name of its own. The
    // message depends on which of the two is missing.
    if (options_.listen && (!transfer || options_.agentName.empty())) {
      Fail(transfer ? "option --listen needs the option --as <agent> to listen under"
                    : "option --listen applies only with --post or --send (to listen, give --as)");
      return std::nullopt;
    }
    if (transfer && !options_.listen) {
      // A sender sends one packet and ends: it answers nothing and counts
      // nothing, so these would be ignored.
      for (const char* listening : {"--reply", "--count", "--timeout"}) {
        // Looks at given_ rather than at the option's value, so an option counts as given even if
        // its value equals the default.
        if (given_.count(listening) != 0) {
          Fail("option " + std::string(listening) + " applies only when listening, not with " +
               (options_.mode == PeerOptions::Mode::kPost ? "--post" : "--send"));
          return std::nullopt;
        }
      }
    }
    // The options are moved out, so a PeerArgs can parse only once.
    return std::move(options_);
  }

  // Returns false so that callers can report and refuse in one expression.
  bool Fail(const std::string& message) {
    error_ = message;
    return false;
  }

  ArgumentCursor args_;
  std::string& error_;
  PeerOptions options_;
  // The value options met so far: each may be given once.
  std::set<std::string> given_;
};

}  // namespace

// Matches the short names exactly, case included. Nothing is returned for other names, which are
// no error here.
std::optional<AgentRole> AgentRoleOf(std::string_view name) {
  if (name == "im") {
    return AgentRole{AgentRole::Kind::kIm, {}};
  }
  if (name == "launcher") {
    return AgentRole{AgentRole::Kind::kLauncher, {}};
  }
  // The size check refuses a bare "game:" with no id; "game:7" gives the id "7". substr cuts at
  // the end of a shorter name, so the comparison is valid for any length.
  if (name.substr(0, kGamePrefix.size()) == kGamePrefix && name.size() > kGamePrefix.size()) {
    return AgentRole{AgentRole::Kind::kGame, std::string(name.substr(kGamePrefix.size()))};
  }
  return std::nullopt;
}

std::optional<PeerOptions> ParsePeerOptions(const std::vector<std::string>& args,
                                            std::string& error) {
  return PeerArgs(args, error).Parse();
}

}  // namespace kx
