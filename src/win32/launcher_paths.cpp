#include "win32/launcher_paths.h"

#include <windows.h>

#include <shlwapi.h>

#include "launcher/path_text.h"
#include "win32/launcher_sources.h"

namespace kx {

namespace {

bool PathExists(const std::wstring& path) {
  return PathFileExistsW(path.c_str()) != FALSE;
}

// An INI value that does not exist as it stands sends the search to the
// registry; without a registry value the INI value still gets its final,
// trimmed test.
std::wstring FindLauncherCandidate() {
  std::wstring candidate = ReadLauncherIniPath();
  if (!candidate.empty() && PathExists(candidate)) {
    return candidate;
  }
  std::wstring registered = ReadLauncherAppPath();
  return registered.empty() ? candidate : registered;
}

}  // namespace

std::wstring GetLauncherExePath() {
  std::wstring path = FindLauncherCandidate();
  if (!path.empty()) {
    TrimWhitespace(path);
    if (!PathExists(path)) {
      path.clear();
    }
  }
  return path;
}

std::wstring GetLauncherInstallDir() {
  std::wstring path = GetLauncherExePath();
  if (path.empty()) {
    return path;
  }
  TrimWhitespace(path);
  StripQuotes(path);
  std::wstring folder = ParentDirectory(path);
  if (!PathExists(folder)) {
    folder.clear();
  }
  return folder;
}

std::wstring GetLauncherBinDir() {
  std::wstring folder = GetLauncherInstallDir();
  if (!folder.empty()) {
    folder += L"\\bin";
  }
  return folder;
}

std::wstring GetImExePath() {
  std::wstring path = GetLauncherBinDir();
  if (!path.empty()) {
    path += L"\\kovatin.exe";
  }
  return path;
}

}  // namespace kx
