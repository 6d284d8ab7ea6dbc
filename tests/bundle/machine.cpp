/*
 * Collects what the runner needs to know about Windows and its own process, and decides from it
 * whether a case's need is met. InspectMachine fills a Machine once from ntdll, the process token,
 * the registry and the file system. UnmetNeed then works on that snapshot alone and queries
 * nothing again. Version and integrity lookups that fail give "unknown" rather than an error.
 */
#include "machine.h"

#include <shlobj.h>
#include <windows.h>

#include <filesystem>
#include <vector>

namespace kx::bundle {

namespace {

// The launcher's registration, as the launcher cases write (and remove) it.
constexpr wchar_t kLauncherAppPathsKey[] =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\VarnoLauncher.exe";
constexpr wchar_t kLauncherIniName[] = L"VarnoLaucher.ini";

using RtlGetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOW*);

// ntdll is loaded in every Windows process, so the handle needs no LoadLibrary; GetModuleHandleW
// takes no reference, so nothing has to be freed.
HMODULE Ntdll() {
  return GetModuleHandleW(L"ntdll.dll");
}

std::string WindowsVersion() {
  OSVERSIONINFOW version = {};
  version.dwOSVersionInfoSize = sizeof(version);
  // RtlGetVersion is looked up at run time and reports the real version, where GetVersionEx
  // depends on the program's manifest. It returns 0 on success and needs the size field set
  // beforehand.
  const auto rtl_get_version = reinterpret_cast<RtlGetVersionFunction>(
      reinterpret_cast<void*>(GetProcAddress(Ntdll(), "RtlGetVersion")));
  if (rtl_get_version == nullptr || rtl_get_version(&version) != 0) {
    return "unknown";
  }
  return std::to_string(version.dwMajorVersion) + "." + std::to_string(version.dwMinorVersion) +
         "." + std::to_string(version.dwBuildNumber);
}

// Asks twice: the first call has no buffer and only yields the size, the second fills the bytes.
// The size cannot be a fixed sizeof, since some kinds put a SID behind their structure. Any
// failure gives an empty vector.
std::vector<char> TokenInformation(TOKEN_INFORMATION_CLASS kind) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
    return {};
  }
  DWORD size = 0;
  GetTokenInformation(token, kind, nullptr, 0, &size);
  std::vector<char> bytes(size);
  if (size == 0 || !GetTokenInformation(token, kind, bytes.data(), size, &size)) {
    bytes.clear();
  }
  CloseHandle(token);
  return bytes;
}

bool Elevated() {
  const std::vector<char> bytes = TokenInformation(TokenElevation);
  return bytes.size() >= sizeof(TOKEN_ELEVATION) &&
         reinterpret_cast<const TOKEN_ELEVATION*>(bytes.data())->TokenIsElevated != 0;
}

std::string IntegrityLevel() {
  const std::vector<char> bytes = TokenInformation(TokenIntegrityLevel);
  if (bytes.empty()) {
    return "unknown";
  }
  // Sid points into bytes, so the vector has to stay alive while it is read. The level is the
  // SID's last sub-authority: S-1-16-8192 has one, at index 0, and its 8192 is "medium".
  const PSID sid = reinterpret_cast<const TOKEN_MANDATORY_LABEL*>(bytes.data())->Label.Sid;
  const DWORD rid = *GetSidSubAuthority(sid, *GetSidSubAuthorityCount(sid) - 1u);
  switch (rid) {
    case SECURITY_MANDATORY_LOW_RID:
      return "low";
    case SECURITY_MANDATORY_MEDIUM_RID:
      return "medium";
    case SECURITY_MANDATORY_HIGH_RID:
      return "high";
    case SECURITY_MANDATORY_SYSTEM_RID:
      return "system";
    default:
      return "rid " + std::to_string(rid);
  }
}

// The registry key is tried first, then the ini file. The 32-bit view is named explicitly, so the
// answer does not depend on whether the runner itself is 32-bit or 64-bit. The text is for
// display, and its being empty is what UnmetNeed tests.
std::string LauncherRegistration() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kLauncherAppPathsKey, 0, KEY_READ | KEY_WOW64_32KEY,
                    &key) == ERROR_SUCCESS) {
    RegCloseKey(key);
    return "HKEY_LOCAL_MACHINE\\SOFTWARE\\...\\App Paths\\VarnoLauncher.exe (32-bit view)";
  }
  wchar_t folder[MAX_PATH] = {};
  if (SHGetSpecialFolderPathW(nullptr, folder, CSIDL_COMMON_APPDATA, FALSE) &&
      std::filesystem::exists(std::filesystem::path(folder) / kLauncherIniName)) {
    return (std::filesystem::path(folder) / kLauncherIniName).string();
  }
  return "";
}

}  // namespace

Machine InspectMachine() {
  Machine machine;
  machine.windowsVersion = WindowsVersion();
  machine.integrityLevel = IntegrityLevel();
  machine.elevated = Elevated();
  machine.wine = GetProcAddress(Ntdll(), "wine_get_version") != nullptr;
  machine.launcherRegistration = LauncherRegistration();
  return machine;
}

std::string UnmetNeed(const Machine& machine, const std::string& need) {
  if (need == "elevated") {
    return machine.elevated ? ""
                            : "needs an elevated caller: writes the launcher's registration "
                              "under HKEY_LOCAL_MACHINE and %ProgramData%";
  }
  if (need == "no-launcher") {
    return machine.launcherRegistration.empty()
               ? ""
               : "would replace the launcher registration this machine has: " +
                     machine.launcherRegistration;
  }
  // An unknown need counts as unmet, so a misspelt one in the manifest skips its cases with this
  // reason instead of running them unprepared.
  return "needs \"" + need + "\", which this runner does not know";
}

}  // namespace kx::bundle
