// The well-known agent names of a desktop and the one center name that every
// agent meets under.
#pragma once

#include <string>
#include <string_view>

namespace kx {

inline constexpr char kCenterName[] = "kx_center_name_";
inline constexpr char kImAgentName[] = "kx_im_name_";
inline constexpr char kLauncherAgentName[] = "kx_vnlauncher_name_";

// "kx_vngame_<suffix>_name_", the suffix taken whole, whatever its length.
std::string GameAgentName(std::string_view suffix);

}  // namespace kx
