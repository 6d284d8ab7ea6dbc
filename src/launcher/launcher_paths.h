// The launcher's executable and the paths derived from it. Each call looks
// afresh, so a launcher installed or moved while the host runs is found.
#pragma once

#include <string>

#include "launcher/launcher_system_port.h"

namespace kx {

// Full path of the launcher executable from its INI file, when the file is
// trusted (ini_file_trust.h), else from its App Paths entry; "" unless the
// path exists.
std::wstring GetLauncherExePath(LauncherSystemPort& system);

// The folder of the launcher executable; "" unless it exists.
std::wstring GetLauncherInstallDir(LauncherSystemPort& system);

// The install folder followed by "\bin" (not tested for existence), or "".
std::wstring GetLauncherBinDir(LauncherSystemPort& system);

// The bin folder followed by "\kovatin.exe" (not tested for existence), or
// "".
std::wstring GetImExePath(LauncherSystemPort& system);

}  // namespace kx
