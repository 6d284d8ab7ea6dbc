// The platform side of the launcher integration: the shell's folder lookup,
// the profile reader, the registry, the file system and the shell's start.
#pragma once

#include "launcher/launcher_system_port.h"

namespace kx {

class Win32LauncherSystem : public LauncherSystemPort {
 public:
  std::wstring CommonAppDataDir() override;
  // The owner and access list that GetNamedSecurityInfoW reads
  // (win32_file_security.h).
  FileSecurity QueryFileSecurity(const std::wstring& path) override;
  std::wstring ReadIniInstallPath(const std::wstring& path) override;
  bool RunsUnderWow64() override;
  std::wstring ReadAppPath(RegistryView view) override;
  bool PathExists(const std::wstring& path) override;
  bool ShellOpen(const std::wstring& file, const std::wstring& parameters) override;
};

}  // namespace kx
