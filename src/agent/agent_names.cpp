/*
 * Builds a game's agent name in one allocation at most; suffix "7" gives "kx_vngame_7_name_", and
 * an empty one "kx_vngame__name_".
 */
#include "agent/agent_names.h"

namespace kx {

namespace {

constexpr std::string_view kGamePrefix = "kx_vngame_";
constexpr std::string_view kGameEnding = "_name_";

}  // namespace

std::string GameAgentName(std::string_view suffix) {
  std::string name;
  name.reserve(kGamePrefix.size() + suffix.size() + kGameEnding.size());
  name.append(kGamePrefix).append(suffix).append(kGameEnding);
  return name;
}

}  // namespace kx
