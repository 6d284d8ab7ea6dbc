#include "launcher_prefix.h"

#include <aclapi.h>
#include <sddl.h>
#include <shlobj.h>

#include <filesystem>
#include <stdexcept>

#include "win32/scoped_handle.h"

namespace kx::test {

namespace {

constexpr wchar_t kAppPathsKey[] =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\VarnoLauncher.exe";
// Passed to every registry open, create and delete below, so that they all act on the same view
// whatever the bitness of the test.
constexpr REGSAM kView32 = KEY_WOW64_32KEY;

void Check(bool ok, const char* what) {
  if (!ok) {
    throw std::runtime_error(std::string(what) + " failed, error " +
                             std::to_string(GetLastError()));
  }
}

std::wstring CommonAppDataFolder() {
  wchar_t folder[MAX_PATH] = {};
  Check(SHGetSpecialFolderPathW(nullptr, folder, CSIDL_COMMON_APPDATA, FALSE),
        "SHGetSpecialFolderPathW");
  return folder;
}

bool KeyExists(const std::wstring& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | kView32, &key) !=
      ERROR_SUCCESS) {
    return false;
  }
  RegCloseKey(key);
  return true;
}

void WriteWholeFile(const std::wstring& path, const std::string& bytes) {
  ScopedHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  Check(file.Valid(), "CreateFileW");
  DWORD written = 0;
  const BOOL ok =
      WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  file.Reset();
  Check(ok && written == bytes.size(), "WriteFile");
}

}  // namespace

std::string ToAnsi(const std::wstring& text) {
  if (text.empty()) {
    return {};
  }
  // Room for two bytes per UTF-16 unit, as double-byte code pages need; the string is then cut to
  // what was written, or to nothing on failure.
  std::string out(2 * text.size() + 1, '\0');
  const int written = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()),
                                          out.data(), static_cast<int>(out.size()), " ", nullptr);
  out.resize(written > 0 ? static_cast<size_t>(written) : 0);
  return out;
}

ScopedLauncherIni::ScopedLauncherIni() : path_(CommonAppDataFolder() + L"\\VarnoLaucher.ini") {
  Remove();
}

ScopedLauncherIni::~ScopedLauncherIni() {
  Remove();
}

void ScopedLauncherIni::Write(const std::wstring& installPath) const {
  WriteWholeFile(path_,
                 "[" KX_LAUNCHER_INI_SECTION "]\r\nInstallPath=" + ToAnsi(installPath) + "\r\n");
}

void ScopedLauncherIni::AllowEveryoneToChange() const {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  Check(ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(A;;FA;;;SY)(A;;FA;;;WD)",
                                                             SDDL_REVISION_1, &descriptor, nullptr),
        "ConvertStringSecurityDescriptorToSecurityDescriptorW");
  BOOL present = FALSE;
  BOOL defaulted = FALSE;
  PACL dacl = nullptr;
  GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted);
  const DWORD status =
      SetNamedSecurityInfoW(const_cast<wchar_t*>(path_.c_str()), SE_FILE_OBJECT,
                            DACL_SECURITY_INFORMATION, nullptr, nullptr, dacl, nullptr);
  LocalFree(descriptor);
  SetLastError(status);
  Check(status == ERROR_SUCCESS, "SetNamedSecurityInfoW");
}

void ScopedLauncherIni::Remove() const {
  DeleteFileW(path_.c_str());
}

ScopedAppPathsKey::ScopedAppPathsKey() {
  // A key left by an earlier run that died is not ours to keep either.
  RegDeleteKeyExW(HKEY_LOCAL_MACHINE, kAppPathsKey, kView32, 0);
  const std::wstring full = kAppPathsKey;
  // Runs before the key is created, since afterwards each level would exist. The first round tests
  // SOFTWARE, the next SOFTWARE\Microsoft; in the last one end is npos and substr yields the full
  // path. The break must come before the next find, because npos + 1 is 0 and the walk would start
  // over.
  for (size_t end = full.find(L'\\');; end = full.find(L'\\', end + 1)) {
    const std::wstring level = full.substr(0, end);
    if (!KeyExists(level)) {
      created_.push_back(level);
    }
    if (end == std::wstring::npos) {
      break;
    }
  }
  HKEY key = nullptr;
  const LSTATUS status = RegCreateKeyExW(HKEY_LOCAL_MACHINE, kAppPathsKey, 0, nullptr, 0,
                                         KEY_WRITE | kView32, nullptr, &key, nullptr);
  if (status != ERROR_SUCCESS) {
    // A throwing constructor gets no destructor call, so the levels are removed here, and before
    // SetLastError, as the deletes could change the error to be reported.
    Remove();
    SetLastError(static_cast<DWORD>(status));
    Check(false, "RegCreateKeyExW");
  }
  RegCloseKey(key);
}

ScopedAppPathsKey::~ScopedAppPathsKey() {
  Remove();
}

void ScopedAppPathsKey::Remove() {
  // Innermost first, because RegDeleteKeyExW refuses a key that has subkeys. A level that gained
  // other subkeys meanwhile therefore stays.
  for (auto level = created_.rbegin(); level != created_.rend(); ++level) {
    RegDeleteKeyExW(HKEY_LOCAL_MACHINE, level->c_str(), kView32, 0);
  }
  created_.clear();
}

void ScopedAppPathsKey::SetDefaultValue(DWORD type, const void* data, DWORD bytes) {
  HKEY key = nullptr;
  LSTATUS status =
      RegOpenKeyExW(HKEY_LOCAL_MACHINE, kAppPathsKey, 0, KEY_SET_VALUE | kView32, &key);
  if (status == ERROR_SUCCESS) {
    status = RegSetValueExW(key, nullptr, 0, type, static_cast<const BYTE*>(data), bytes);
    RegCloseKey(key);
  }
  SetLastError(static_cast<DWORD>(status));
  Check(status == ERROR_SUCCESS, "RegSetValueExW");
}

void ScopedAppPathsKey::SetPath(const std::wstring& path) {
  SetDefaultValue(REG_SZ, path.c_str(), static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t)));
}

// The process id keeps parallel runs apart, but two objects alive in one process would share the
// folder, and the second would empty it.
ScratchFolder::ScratchFolder()
    : path_(L"C:\\kx-launcher-test-" + std::to_wstring(GetCurrentProcessId())) {
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::wstring ScratchFolder::MakeFile(const std::wstring& relative) const {
  const std::wstring file = path_ + L"\\" + relative;
  std::filesystem::create_directories(std::filesystem::path(file).parent_path());
  WriteWholeFile(file, "");
  return file;
}

}  // namespace kx::test
