#include "inspect_options.h"

#include <charconv>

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

  --json        one JSON document instead of text
  --region NAME another region than kx_center_name_
  --wait S      seconds to wait for the mutex
  --help        this text
  --version     the version
Exit codes: 0 ok (also when no agent runs), 1 the region could not be read,
2 bad arguments.
)";

std::optional<InspectOptions> ParseInspectOptions(const std::vector<std::string>& args,
                                                  std::string& error) {
  InspectOptions options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h" || arg == "/?") {
      options.help = true;
      return options;
    }
    if (arg == "--version") {
      options.version = true;
      return options;
    }
    if (arg == "--json") {
      options.json = true;
      continue;
    }
    if (arg != "--region" && arg != "--wait") {
      error = "unknown argument \"" + arg + "\" (see --help)";
      return std::nullopt;
    }
    if (++i == args.size() || args[i].empty()) {
      error = arg + " needs a value";
      return std::nullopt;
    }
    if (arg == "--region") {
      options.regionName = args[i];
      continue;
    }
    const std::string& text = args[i];
    const auto [end, ec] =
        std::from_chars(text.data(), text.data() + text.size(), options.waitSeconds);
    if (ec != std::errc{} || end != text.data() + text.size() || !(options.waitSeconds >= 0) ||
        options.waitSeconds > 3600) {
      error = "bad wait \"" + text + "\": expected seconds from 0 to 3600";
      return std::nullopt;
    }
  }
  return options;
}

}  // namespace kx
