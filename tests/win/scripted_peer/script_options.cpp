#include "script_options.h"

#include <charconv>
#include <map>

#include "option_token.h"
#include "value_text.h"

namespace kx::peer {

namespace {

struct ModeShape {
  PeerScript::Mode mode;
  // Positional arguments after the mode word: at least, at most.
  size_t least;
  size_t most;
};

const std::map<std::string, ModeShape, std::less<>>& Modes() {
  static const std::map<std::string, ModeShape, std::less<>> modes = {
      {"listen", {PeerScript::Mode::kListen, 2, 2}},
      {"hold-mutex", {PeerScript::Mode::kHoldMutex, 1, 1}},
      {"queue", {PeerScript::Mode::kQueue, 5, 5}},
      {"send", {PeerScript::Mode::kSend, 4, 5}},
      {"post-flood", {PeerScript::Mode::kPostFlood, 5, 5}},
      {"filter", {PeerScript::Mode::kFilter, 0, 0}},
  };
  return modes;
}

template <typename Number>
bool ReadNumber(const std::string& text, Number& number) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  return !text.empty() && error == std::errc{} && end == text.data() + text.size();
}

// Reads the arguments after the mode word: positional ones in order, and
// the options the mode takes.
class ScriptArgs {
 public:
  ScriptArgs(const std::vector<std::string>& args, std::string& error)
      : args_(args), error_(error) {}

  std::optional<PeerScript> Parse() {
    if (args_.AtEnd() || Modes().find(args_.Peek()) == Modes().end()) {
      Fail(
          "the first argument is the mode: listen, hold-mutex, queue, send, post-flood or "
          "filter");
      return std::nullopt;
    }
    mode_ = args_.Next();
    const ModeShape& shape = Modes().find(mode_)->second;
    script_.mode = shape.mode;
    std::vector<std::string> positional;
    while (!args_.AtEnd()) {
      const std::string& arg = args_.Next();
      if (!IsOptionArgument(arg)) {
        positional.push_back(arg);
      } else if (!TakeOption(arg)) {
        return std::nullopt;
      }
    }
    if (positional.size() < shape.least || positional.size() > shape.most) {
      Fail("mode " + mode_ + ": wrong number of arguments");
      return std::nullopt;
    }
    return TakePositional(positional) ? std::optional<PeerScript>(script_) : std::nullopt;
  }

 private:
  bool TakePositional(const std::vector<std::string>& words) {
    if (!words.empty()) {
      script_.region = words[0];
    }
    if (words.size() > 1) {
      script_.agent = words[1];
    }
    if (words.size() > 2) {
      script_.target = words[2];
    }
    switch (script_.mode) {
      case PeerScript::Mode::kQueue:
        script_.queuePost = words[3] == "post";
        return ((script_.queuePost || words[3] == "request") &&
                ReadNumber(words[4], script_.queueBytes) && script_.queueBytes >= 0) ||
               Fail("queue: post or request, and a byte count");
      case PeerScript::Mode::kSend:
        script_.bytes = words.size() > 4 ? words[4] : "";
        return ReadCommand(words[3]) || Fail("send: bad command");
      case PeerScript::Mode::kPostFlood:
        return (ReadCommand(words[3]) && ReadNumber(words[4], script_.count) &&
                script_.count >= 0) ||
               Fail("post-flood: a command and a count");
      default:
        return true;
    }
  }

  bool ReadCommand(const std::string& text) {
    const auto command = ParseCommandId(text);
    script_.command = command.value_or(0);
    return command.has_value();
  }

  bool TakeOption(const std::string& arg) {
    const OptionToken token = SplitOptionToken(arg);
    const auto [name, inlineValue] = token;
    ListenScript& listen = script_.listen;
    const bool listening = script_.mode == PeerScript::Mode::kListen;
    if (listening && !inlineValue && TakeFlag(name)) {
      return true;
    }
    if (listening && name == "--reply") {
      std::string ruleError;
      const auto value = Value(token);
      auto rule = value ? ParseReplyRule(*value, ruleError) : std::nullopt;
      if (!rule) {
        return value ? Fail("--reply: " + ruleError) : false;
      }
      listen.reply = std::move(*rule);
      return true;
    }
    if (listening && name == "--cross-send" && !inlineValue && args_.Left() >= 2) {
      listen.crossSendEvent = args_.Next();
      listen.crossSendTarget = args_.Next();
      return true;
    }
    if (script_.mode == PeerScript::Mode::kHoldMutex && name == "--for") {
      const auto value = Value(token);
      return value && (ReadNumber(*value, script_.holdMilliseconds) || Fail("--for: bad value"));
    }
    return Fail("option " + arg + " is unknown to mode " + mode_);
  }

  bool TakeFlag(std::string_view name) {
    ListenScript& listen = script_.listen;
    bool* flag = name == "--no-pump"             ? &listen.noPump
                 : name == "--stall-in-listener" ? &listen.stallInRequests
                 : name == "--abandon"           ? &listen.abandon
                 : name == "--commands"          ? &listen.commands
                                                 : nullptr;
    if (flag != nullptr) {
      *flag = true;
    }
    return flag != nullptr;
  }

  std::optional<std::string> Value(const OptionToken& option) {
    std::optional<std::string> value = args_.ValueOf(option);
    if (!value) {
      Fail("option " + std::string(option.name) + " needs a value");
    }
    return value;
  }

  bool Fail(const std::string& message) {
    error_ = message;
    return false;
  }

  ArgumentCursor args_;
  std::string& error_;
  // The mode word, the first argument.
  std::string mode_;
  PeerScript script_;
};

}  // namespace

std::optional<PeerScript> ParsePeerScript(const std::vector<std::string>& args,
                                          std::string& error) {
  return ScriptArgs(args, error).Parse();
}

}  // namespace kx::peer
