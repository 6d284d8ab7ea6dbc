#include "launcher/launcher_paths.h"

#include "launcher/ini_file_trust.h"
#include "launcher/path_text.h"

namespace kx {

namespace {

// The launcher spells its INI file this way.
constexpr wchar_t kIniFileName[] = L"\\VarnoLaucher.ini";

// "InstallPath" of the INI file when the file is trusted; a file that is
// not is read as an absent one, "".
std::wstring ReadTrustedIniPath(LauncherSystemPort& system) {
  const std::wstring iniPath = system.CommonAppDataDir() + kIniFileName;
  const FileSecurity security = system.QueryFileSecurity(iniPath);
  const IniFileJudgement judgement = JudgeIniFile(security);
  TraceIniJudgement(security, judgement);
  if (judgement.verdict != IniFileVerdict::kTrusted) {
    return {};
  }
  return system.ReadIniInstallPath(iniPath);
}

// The view the App Paths entry is read from: the 64-bit one in a process
// under WOW64 (the x86 build on 64-bit Windows), the 32-bit one in any other
// (the x64 build, and the x86 build on 32-bit Windows).
RegistryView AppPathsView(LauncherSystemPort& system) {
  return system.RunsUnderWow64() ? RegistryView::k64Bit : RegistryView::k32Bit;
}

// An INI value that does not exist as it stands sends the search to the
// registry; without a registry value the INI value still gets its final,
// trimmed test.
std::wstring FindLauncherCandidate(LauncherSystemPort& system) {
  std::wstring candidate = ReadTrustedIniPath(system);
  if (!candidate.empty() && system.PathExists(candidate)) {
    return candidate;
  }
  std::wstring registered = system.ReadAppPath(AppPathsView(system));
  return registered.empty() ? candidate : registered;
}

}  // namespace

std::wstring GetLauncherExePath(LauncherSystemPort& system) {
  std::wstring path = FindLauncherCandidate(system);
  if (!path.empty()) {
    TrimWhitespace(path);
    if (!system.PathExists(path)) {
      path.clear();
    }
  }
  return path;
}

std::wstring GetLauncherInstallDir(LauncherSystemPort& system) {
  std::wstring path = GetLauncherExePath(system);
  if (path.empty()) {
    return path;
  }
  TrimWhitespace(path);
  StripQuotes(path);
  std::wstring folder = ParentDirectory(path);
  if (!system.PathExists(folder)) {
    folder.clear();
  }
  return folder;
}

std::wstring GetLauncherBinDir(LauncherSystemPort& system) {
  std::wstring folder = GetLauncherInstallDir(system);
  if (!folder.empty()) {
    folder += L"\\bin";
  }
  return folder;
}

std::wstring GetImExePath(LauncherSystemPort& system) {
  std::wstring path = GetLauncherBinDir(system);
  if (!path.empty()) {
    path += L"\\kovatin.exe";
  }
  return path;
}

}  // namespace kx
