// The platform side of the launcher integration: the shell's folder lookup,
// the profile reader, the registry, the file system and the shell's start.
#pragma once

#include "launcher/launcher_system_port.h"

namespace kx {

// The launcher's App Paths key below HKEY_LOCAL_MACHINE.
inline constexpr wchar_t kLauncherAppPathsKey[] =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\VarnoLauncher.exe";

class Win32LauncherSystem : public LauncherSystemPort {
 public:
  // `appPathsKey` (below HKEY_LOCAL_MACHINE, kept as given) is where
  // ReadAppPath looks; tests name a key of their own there.
  explicit Win32LauncherSystem(const wchar_t* appPathsKey = kLauncherAppPathsKey)
      : appPathsKey_(appPathsKey) {}

  std::wstring CommonAppDataDir() override;
  // The owner and access list that GetNamedSecurityInfoW reads
  // (win32_file_security.h).
  FileSecurity QueryFileSecurity(const std::wstring& path) override;
  std::wstring ReadIniInstallPath(const std::wstring& path) override;
  bool RunsUnderWow64() override;
  std::wstring ReadAppPath(RegistryView view) override;
  bool PathExists(const std::wstring& path) override;
  bool ShellOpen(const std::wstring& file, const std::wstring& parameters) override;

 private:
  const wchar_t* appPathsKey_;
};

}  // namespace kx
