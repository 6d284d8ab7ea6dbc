// The all-users application-data folder, where the launcher keeps its INI
// file.
#pragma once

#include <string>

namespace kx {

// The folder's path, or "" when the shell cannot tell it.
std::wstring GetCommonAppDataDir();

}  // namespace kx
