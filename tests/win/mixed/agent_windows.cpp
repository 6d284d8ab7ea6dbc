#include "agent_windows.h"

#include <aclapi.h>
#include <sddl.h>

#include "process_windows.h"
#include "win32/scoped_handle.h"
#include "win32/text_convert.h"

namespace kx::test {

namespace {

// Identifies a file whatever the path that reached it.
struct FileIdentity {
  DWORD volume = 0;
  DWORD high = 0;
  DWORD low = 0;
  bool operator==(const FileIdentity&) const = default;
};

bool IdentityOf(const std::wstring& path, FileIdentity& identity) {
  const ScopedHandle file(CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, 0, nullptr));
  BY_HANDLE_FILE_INFORMATION information{};
  if (!file || !GetFileInformationByHandle(file.Get(), &information)) {
    return false;
  }
  identity = {information.dwVolumeSerialNumber, information.nFileIndexHigh,
              information.nFileIndexLow};
  return true;
}

std::vector<std::string> LabelsOf(HANDLE object) {
  std::vector<std::string> labels;
  PACL acl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (object == nullptr ||
      GetSecurityInfo(object, SE_KERNEL_OBJECT, LABEL_SECURITY_INFORMATION, nullptr, nullptr,
                      nullptr, &acl, &descriptor) != ERROR_SUCCESS) {
    return labels;
  }
  for (DWORD i = 0; acl != nullptr && i < acl->AceCount; ++i) {
    void* entry = nullptr;
    wchar_t* sid = nullptr;
    if (GetAce(acl, i, &entry) &&
        static_cast<ACE_HEADER*>(entry)->AceType == SYSTEM_MANDATORY_LABEL_ACE_TYPE &&
        ConvertSidToStringSidW(&static_cast<SYSTEM_MANDATORY_LABEL_ACE*>(entry)->SidStart, &sid)) {
      labels.push_back(WideToAnsi(sid));
      LocalFree(sid);
    }
  }
  LocalFree(descriptor);
  return labels;
}

}  // namespace

std::set<uint64_t> AgentWindowsOf(DWORD processId, const std::wstring& region) {
  std::set<uint64_t> windows;
  for (HWND window : MessageWindowsOf(processId, region + L"::cls")) {
    windows.insert(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(window)));
  }
  return windows;
}

bool SameFile(const std::wstring& first, const std::wstring& second) {
  FileIdentity one;
  FileIdentity other;
  return IdentityOf(first, one) && IdentityOf(second, other) && one == other;
}

std::vector<std::string> MutexLabels(const std::wstring& name) {
  const ScopedHandle mutex(OpenMutexW(READ_CONTROL, FALSE, name.c_str()));
  return LabelsOf(mutex.Get());
}

std::vector<std::string> MappingLabels(const std::wstring& name) {
  const ScopedHandle mapping(OpenFileMappingW(READ_CONTROL, FALSE, name.c_str()));
  return LabelsOf(mapping.Get());
}

}  // namespace kx::test
