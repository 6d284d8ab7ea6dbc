#include "win32/launcher_sources.h"

#include <windows.h>

#include <algorithm>

#include "win32/common_app_data_dir.h"

#ifndef KX_LAUNCHER_INI_SECTION
#error "KX_LAUNCHER_INI_SECTION names the INI section of the launcher's install path"
#endif

namespace kx {

namespace {

// The launcher spells its INI file this way.
constexpr wchar_t kIniFileName[] = L"\\VarnoLaucher.ini";
constexpr wchar_t kIniKey[] = L"InstallPath";
constexpr wchar_t kAppPathsKey[] =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\VarnoLauncher.exe";
constexpr DWORD kIniValueUnits = 512;
constexpr DWORD kRegistryValueBytes = 512;

bool RunsUnderWow64() {
  using IsWow64ProcessFn = BOOL(WINAPI*)(HANDLE, PBOOL);
  const HMODULE kernel = GetModuleHandleW(L"kernel32");
  if (kernel == nullptr) {
    return false;
  }
  const auto isWow64Process = reinterpret_cast<IsWow64ProcessFn>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "IsWow64Process")));
  BOOL wow64 = FALSE;
  return isWow64Process != nullptr && isWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

// A WOW64 process reads the 64-bit view, any other process the 32-bit view.
// This library is a 64-bit module, which never runs under WOW64, so it reads
// the 32-bit view, where the launcher registers itself.
REGSAM AppPathsAccess() {
  return KEY_READ | (RunsUnderWow64() ? KEY_WOW64_64KEY : KEY_WOW64_32KEY);
}

// The registry does not promise a terminator or an even byte count: only
// the whole units returned count, up to the first NUL.
std::wstring TextOfValue(const wchar_t* units, DWORD bytes) {
  const size_t count =
      std::min<size_t>(bytes / sizeof(wchar_t), kRegistryValueBytes / sizeof(wchar_t));
  return std::wstring(units, std::find(units, units + count, L'\0'));
}

}  // namespace

std::wstring ReadLauncherIniPath() {
  const std::wstring iniPath = GetCommonAppDataDir() + kIniFileName;
  wchar_t buffer[kIniValueUnits] = {};
  const DWORD length = GetPrivateProfileStringW(KX_LAUNCHER_INI_SECTION, kIniKey, L"", buffer,
                                                kIniValueUnits, iniPath.c_str());
  return std::wstring(buffer, std::min(length, kIniValueUnits - 1));
}

std::wstring ReadLauncherAppPath() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kAppPathsKey, 0, AppPathsAccess(), &key) != ERROR_SUCCESS) {
    return {};
  }
  wchar_t buffer[kRegistryValueBytes / sizeof(wchar_t)] = {};
  DWORD type = 0;
  DWORD bytes = kRegistryValueBytes;
  const LSTATUS status =
      RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &bytes);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || type != REG_SZ) {
    return {};
  }
  return TextOfValue(buffer, bytes);
}

}  // namespace kx
