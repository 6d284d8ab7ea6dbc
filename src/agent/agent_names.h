// The well-known agent names of a desktop and the one center name that every
// agent meets under: the region, its mutex and its window class are named
// after it. The library, the tools, the benchmarks and the tests all take
// the names from here.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace kx {

inline constexpr char kCenterName[] = "kx_center_name_";
inline constexpr char kImAgentName[] = "kx_im_name_";
inline constexpr char kLauncherAgentName[] = "kx_vnlauncher_name_";

// An ASCII name as UTF-16 units, terminator included, for the platform's
// wide-text calls.
template <size_t N>
constexpr std::array<wchar_t, N> WidenAsciiName(const char (&name)[N]) {
  std::array<wchar_t, N> wide{};
  for (size_t i = 0; i < N; ++i) {
    wide[i] = static_cast<wchar_t>(name[i]);
  }
  return wide;
}

inline constexpr std::array<wchar_t, sizeof(kCenterName)> kCenterNameWide =
    WidenAsciiName(kCenterName);

// "kx_vngame_<suffix>_name_", the suffix taken whole, whatever its length.
std::string GameAgentName(std::string_view suffix);

}  // namespace kx
