#include "inspect_options.h"

#include <charconv>

#include "option_token.h"

namespace kx {

const char* const kInspectUsage =
    R"(kxinspect: shows what the agents' shared region holds, without changing it.

  kxinspect [--json] [--region NAME] [--wait S]

It opens the existing region (it never creates one: with no agent running it
says so and exits 0), copies it while holding the region's mutex (waiting up
to S seconds, 5 by default; after that it copies without the mutex and says
so) and prints:
  agents     name, registry node, window handle, alive or dead, and the
             number of messages in its post and direct queues
  store      every key with its typed value (i32:5, str:hi, ...)
  allocator  bytes and blocks in use and free, the largest free block
  check      whether the region's invariants hold, or the first violation
  notes      damage met on the way (links out of the region, cycles, ...)

  --json        one JSON document instead of text ("running" tells whether
                a region was found; docs/inspect-json.md gives its schema)
  --region NAME another region than kx_center_name_
  --wait S      seconds to wait for the mutex, from 0 to 3600
  --help        this text
  --version     the version
An option's value may also be given as --name=value.
Exit codes: 0 ok (also when no agent runs), 1 the region could not be read,
2 bad arguments.
)";

namespace {

bool ParseWait(std::string_view text, InspectOptions& options, std::string& error) {
  const auto [end, ec] =
      std::from_chars(text.data(), text.data() + text.size(), options.waitSeconds);
  if (ec != std::errc{} || end != text.data() + text.size() || !(options.waitSeconds >= 0) ||
      options.waitSeconds > 3600) {
    error =
        "option --wait: bad value \"" + std::string(text) + "\": expected seconds from 0 to 3600";
    return false;
  }
  return true;
}

}  // namespace

std::optional<InspectOptions> ParseInspectOptions(const std::vector<std::string>& args,
                                                  std::string& error) {
  InspectOptions options;
  for (size_t i = 0; i < args.size(); ++i) {
    const auto [name, inlineValue] = SplitOptionToken(args[i]);
    if (name == "--help" || name == "-h" || name == "/?") {
      options.help = true;
      return options;
    }
    if (name == "--version") {
      options.version = true;
      return options;
    }
    if (!IsOptionArgument(name)) {
      error = "unexpected argument \"" + args[i] + "\" (see --help)";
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
    if (name != "--region" && name != "--wait") {
      error = "unknown option \"" + std::string(name) + "\" (see --help)";
      return std::nullopt;
    }
    const std::string value = inlineValue           ? std::string(*inlineValue)
                              : i + 1 < args.size() ? args[++i]
                                                    : std::string();
    if (value.empty()) {
      error = "option " + std::string(name) + " needs a value";
      return std::nullopt;
    }
    if (name == "--region") {
      options.regionName = value;
    } else if (!ParseWait(value, options, error)) {
      return std::nullopt;
    }
  }
  return options;
}

}  // namespace kx
