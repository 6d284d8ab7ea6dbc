// kxinspect's command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "agent/agent_names.h"

namespace kx {

struct InspectOptions {
  bool help = false;
  bool version = false;
  bool json = false;
  std::string regionName = kCenterName;
  // How long to wait for the region's mutex before copying without it.
  double waitSeconds = 5;
  // With a value, the report is repeated at this interval until Ctrl-C.
  std::optional<double> watchSeconds;
  // The frames a watch shows before it ends; 0 for no limit.
  int64_t frames = 0;
};

// Nothing, with `error` saying what is wrong, for a bad command line.
std::optional<InspectOptions> ParseInspectOptions(const std::vector<std::string>& args,
                                                  std::string& error);

extern const char* const kInspectUsage;

}  // namespace kx
