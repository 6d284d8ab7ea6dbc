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
template <typename Unit = wchar_t, size_t N>
constexpr std::array<Unit, N> WidenAsciiName(const char (&name)[N]) {
  std::array<Unit, N> wide{};
  for (size_t i = 0; i < N; ++i) {
    wide[i] = static_cast<Unit>(name[i]);
  }
  return wide;
}

inline constexpr std::array<wchar_t, sizeof(kCenterName)> kCenterNameWide =
    WidenAsciiName(kCenterName);
inline constexpr std::array<char16_t, sizeof(kCenterName)> kCenterNameUtf16 =
    WidenAsciiName<char16_t>(kCenterName);

// "kx_vngame_<suffix>_name_", the suffix taken whole, whatever its length.
std::string GameAgentName(std::string_view suffix);

}  // namespace kx
