#include "win32/win32_launcher_system.h"

#include <windows.h>

#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <algorithm>
#include <cstdint>

#include "win32/win32_file_security.h"

#ifndef KX_LAUNCHER_INI_SECTION
#error "KX_LAUNCHER_INI_SECTION names the INI section of the launcher's install path"
#endif

namespace kx {

namespace {

constexpr wchar_t kIniKey[] = L"InstallPath";
constexpr DWORD kIniValueUnits = 512;
constexpr DWORD kRegistryValueBytes = 512;

// COM is needed by the shell's folder lookup for this call only; it is
// released again only when this call was the one that initialised it.
class ComScope {
 public:
  ComScope() : result_(CoInitialize(nullptr)) {}
  ~ComScope() {
    if (SUCCEEDED(result_)) {
      CoUninitialize();
    }
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  HRESULT result_;
};

REGSAM AccessOfView(RegistryView view) {
  return KEY_READ | (view == RegistryView::k64Bit ? KEY_WOW64_64KEY : KEY_WOW64_32KEY);
}

// The registry does not promise a terminator or an even byte count: only
// the whole units returned count, up to the first NUL.
std::wstring TextOfValue(const wchar_t* units, DWORD bytes) {
  const size_t count =
      std::min<size_t>(bytes / sizeof(wchar_t), kRegistryValueBytes / sizeof(wchar_t));
  return std::wstring(units, std::find(units, units + count, L'\0'));
}

}  // namespace

std::wstring Win32LauncherSystem::CommonAppDataDir() {
  ComScope com;
  LPITEMIDLIST items = nullptr;
  std::wstring folder;
  if (SUCCEEDED(SHGetSpecialFolderLocation(nullptr, CSIDL_COMMON_APPDATA, &items))) {
    wchar_t buffer[MAX_PATH] = {};
    if (SHGetPathFromIDListW(items, buffer)) {
      folder = buffer;
    }
  }
  if (items != nullptr) {
    CoTaskMemFree(items);
  }
  return folder;
}

FileSecurity Win32LauncherSystem::QueryFileSecurity(const std::wstring& path) {
  return ReadFileSecurity(path);
}

std::wstring Win32LauncherSystem::ReadIniInstallPath(const std::wstring& path) {
  wchar_t buffer[kIniValueUnits] = {};
  const DWORD length = GetPrivateProfileStringW(KX_LAUNCHER_INI_SECTION, kIniKey, L"", buffer,
                                                kIniValueUnits, path.c_str());
  return std::wstring(buffer, std::min(length, kIniValueUnits - 1));
}

bool Win32LauncherSystem::RunsUnderWow64() {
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

std::wstring Win32LauncherSystem::ReadAppPath(RegistryView view) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, appPathsKey_, 0, AccessOfView(view), &key) !=
      ERROR_SUCCESS) {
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

bool Win32LauncherSystem::PathExists(const std::wstring& path) {
  return PathFileExistsW(path.c_str()) != FALSE;
}

bool Win32LauncherSystem::ShellOpen(const std::wstring& file, const std::wstring& parameters) {
  const HINSTANCE started =
      ShellExecuteW(nullptr, L"open", file.c_str(), parameters.c_str(), nullptr, SW_SHOW);
  // The shell's result is a status code in a handle's clothing: above 32 is
  // success.
  return static_cast<int32_t>(reinterpret_cast<intptr_t>(started)) > 32;
}

}  // namespace kx
