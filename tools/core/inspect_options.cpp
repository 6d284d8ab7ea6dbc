/*
 * Turns the argument list into an InspectOptions or an error text, stopping at the first argument
 * it refuses. The loop takes one argument at a time from the cursor and splits off an inline
 * value. --json, which forbids a value, and --watch, where it is optional, are handled on their
 * own; the other options must have one. An option given again overwrites its earlier value. What
 * depends on two options together is settled after the loop, so their order does not matter.
 */
#include "inspect_options.h"

#include <charconv>

#include "option_token.h"

namespace kx {

const char* const kInspectUsage =
    R"(kxinspect: shows what the agents' shared region holds, without changing it.

  kxinspect [--json] [--region NAME] [--wait S] [--watch [S]] [--frames N]

It opens the existing region (it never creates one: with no agent running it
says so and exits 0), copies it while holding the region's mutex (waiting up
to S seconds, 5 by default; after that it copies without the mutex and says
so) and prints:
  agents     name, registry node, window handle, alive or dead, the
             process id and executable that own the window, and the
             number of messages in its post and direct queues
  store      every key with its typed value (i32:5, str:hi, ...)
  allocator  bytes and blocks in use and free, the largest free block
  check      whether the region's invariants hold, or the first violation
  notes      damage met on the way (links out of the region, cycles, ...)

  --json        one JSON document instead of text ("running" tells whether
                a region was found; docs/inspect-json.md gives its schema)
  --region NAME another region than kx_center_name_
  --wait S      seconds to wait for the mutex, from 0 to 3600
  --watch [S]   repeat every S seconds (1 by default, from 0.05 to 3600)
                until Ctrl-C, redrawn in place (with --json: one document
                per line), with each queue's and the used bytes' change
                since the frame before
  --frames N    end a watch after N frames (1 or more)
  --help        this text (alone)
  --version     the version (alone)
An option's value may also be given as --name=value.
Exit codes: 0 ok (also when no agent runs), 1 the region could not be read,
2 bad arguments.
)";

namespace {

// Seconds from `minimum` to 3600, written in full.
bool ParseSeconds(std::string_view text, double minimum, double& seconds) {
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check refuses trailing text such as "5s". Writing !(value >= minimum) instead of value
  // < minimum also refuses "nan", which from_chars accepts and which compares false with
  // everything.
  if (ec != std::errc{} || end != text.data() + text.size() || !(value >= minimum) ||
      value > 3600) {
    return false;
  }
  seconds = value;
  return true;
}

// The shortest interval a watch takes: a copy of the region every 50 ms.
constexpr double kShortestWatch = 0.05;

// Called for --wait and --frames only, so whatever is not --wait is read as --frames.
bool ParseValue(std::string_view name, std::string_view text, InspectOptions& options,
                std::string& error) {
  const std::string bad =
      "option " + std::string(name) + ": bad value \"" + std::string(text) + "\": expected ";
  if (name == "--wait") {
    if (!ParseSeconds(text, 0, options.waitSeconds)) {
      error = bad + "seconds from 0 to 3600";
      return false;
    }
    return true;
  }
  // Parses straight into the options; after a failure the caller returns nothing, so a bad count
  // such as 0 is not seen outside.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), options.frames);
  if (ec != std::errc{} || end != text.data() + text.size() || options.frames < 1) {
    error = bad + "a count of 1 or more";
    return false;
  }
  return true;
}

// --watch with its optional interval: "--watch=S", or a following argument
// that is a number. False, with `error`, for an interval out of range.
bool ParseWatch(ArgumentCursor& args, std::optional<std::string_view> inlineValue,
                InspectOptions& options, std::string& error) {
  double seconds = 1;
  std::string_view text;
  if (inlineValue) {
    // A following argument is tried with minimum 0, not 0.05, so that "--watch 0.01" is taken as
    // the interval and refused below with the range. Text that is no number from 0 to 3600 stays
    // with the cursor for the main loop: "--watch --json" keeps the 1 second.
    text = *inlineValue;
  } else if (!args.AtEnd() && ParseSeconds(args.Peek(), 0, seconds)) {
    text = args.Next();
  }
  if (!text.empty() && (!ParseSeconds(text, kShortestWatch, seconds))) {
    error = "option --watch: bad value \"" + std::string(text) +
            "\": expected seconds from 0.05 to 3600";
    return false;
  }
  options.watchSeconds = seconds;
  return true;
}

}  // namespace

std::optional<InspectOptions> ParseInspectOptions(const std::vector<std::string>& args,
                                                  std::string& error) {
  InspectOptions options;
  ArgumentCursor cursor(args);
  while (!cursor.AtEnd()) {
    const std::string& arg = cursor.Next();
    const OptionToken token = SplitOptionToken(arg);
    const auto [name, inlineValue] = token;
    // "-h" and "/?" do not count as options for IsOptionArgument, so they must be recognised
    // before that check.
    const bool help = name == "--help" || name == "-h" || name == "/?";
    if (help || name == "--version") {
      // They do nothing else, so whatever stands beside them would be
      // ignored: refused instead.
      if (cursor.Count() != 1 || inlineValue) {
        error = "option " + std::string(name) + " stands alone: give no other argument";
        return std::nullopt;
      }
      options.help = help;
      options.version = !help;
      return options;
    }
    if (!IsOptionArgument(name)) {
      error = "unexpected argument \"" + arg + "\" (see --help)";
      return std::nullopt;
    }
    if (name == "--json") {
      if (inlineValue) {
        error = "option --json takes no value";
        return std::nullopt;
      }
      options.json = true;
      continue;
    }
    if (name == "--watch") {
      if (!ParseWatch(cursor, inlineValue, options, error)) {
        return std::nullopt;
      }
      continue;
    }
    if (name != "--region" && name != "--wait" && name != "--frames") {
      error = "unknown option \"" + std::string(name) + "\" (see --help)";
      return std::nullopt;
    }
    // A missing value and an empty inline one ("--region=") both become "" and get the same error.
    // The next argument is taken even if it looks like an option.
    const std::string value = cursor.ValueOf(token).value_or("");
    if (value.empty()) {
      error = "option " + std::string(name) + " needs a value";
      return std::nullopt;
    }
    if (name == "--region") {
      options.regionName = value;
    } else if (!ParseValue(name, value, options, error)) {
      return std::nullopt;
    }
  }
  // A frame limit implies a watch: "--frames 3" alone shows three frames at an interval of 1
  // second.
  if (options.frames != 0 && !options.watchSeconds) {
    options.watchSeconds = 1;
  }
  return options;
}

}  // namespace kx
