// kxinspect's command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "region/agent_names.h"

namespace kx {

struct InspectOptions {
  bool help = false;
  bool version = false;
  bool json = false;
  std::string regionName = kCenterName;
  // How long to wait for the region's mutex before copying without it.
  double waitSeconds = 5;
};

// Nothing, with `error` saying what is wrong, for a bad command line.
std::optional<InspectOptions> ParseInspectOptions(const std::vector<std::string>& args,
                                                  std::string& error);

extern const char* const kInspectUsage;

}  // namespace kx
