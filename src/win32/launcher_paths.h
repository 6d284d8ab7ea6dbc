// The launcher's executable and the paths derived from it. Each call looks
// afresh, so a launcher installed or moved while the host runs is found.
#pragma once

#include <string>

namespace kx {

// Full path of the launcher executable from its INI file, else from its App
// Paths entry; "" unless the path exists.
std::wstring GetLauncherExePath();

// The folder of the launcher executable; "" unless it exists.
std::wstring GetLauncherInstallDir();

// The install folder followed by "\bin" (not tested for existence), or "".
std::wstring GetLauncherBinDir();

// The bin folder followed by "\kovatin.exe" (not tested for existence), or
// "".
std::wstring GetImExePath();

}  // namespace kx
