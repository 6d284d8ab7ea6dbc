// The two places where the launcher records its executable's full path.
#pragma once

#include <string>

namespace kx {

// "InstallPath" of the launcher's INI file in the all-users
// application-data folder, as the profile reader gives it, or "".
std::wstring ReadLauncherIniPath();

// The default value of the launcher's App Paths key, or "" when the key,
// the value or a REG_SZ type is missing or the value is too long.
std::wstring ReadLauncherAppPath();

}  // namespace kx
