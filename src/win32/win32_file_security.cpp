#include "win32/win32_file_security.h"

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <vector>

#include "win32/scoped_handle.h"

namespace kx {

namespace {

constexpr ACCESS_MASK kChangeRights = FILE_WRITE_DATA | FILE_APPEND_DATA | DELETE | WRITE_DAC |
                                      WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL | MAXIMUM_ALLOWED;

// NT SERVICE\TrustedInstaller: a service identifier, derived from the
// service's name, so the same on every machine.
constexpr wchar_t kTrustedInstallerSid[] =
    L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";

constexpr char kEveryone[] = "S-1-1-0";

// Memory that the security functions allocate with LocalAlloc.
class LocalMemory {
 public:
  LocalMemory() = default;
  ~LocalMemory() { LocalFree(memory_); }
  LocalMemory(const LocalMemory&) = delete;
  LocalMemory& operator=(const LocalMemory&) = delete;

  void** Out() { return &memory_; }
  void* Get() const { return memory_; }

 private:
  void* memory_ = nullptr;
};

// Identifiers are ASCII text.
std::string SidText(PSID sid) {
  LocalMemory text;
  if (!ConvertSidToStringSidW(sid, reinterpret_cast<LPWSTR*>(text.Out()))) {
    return "unknown";
  }
  std::string out;
  for (const wchar_t* unit = static_cast<const wchar_t*>(text.Get()); *unit != L'\0'; ++unit) {
    out += static_cast<char>(*unit);
  }
  return out;
}

std::vector<BYTE> WellKnownSid(WELL_KNOWN_SID_TYPE type) {
  std::vector<BYTE> sid(SECURITY_MAX_SID_SIZE);
  DWORD size = static_cast<DWORD>(sid.size());
  if (!CreateWellKnownSid(type, nullptr, sid.data(), &size)) {
    sid.clear();
  }
  return sid;
}

std::vector<BYTE> TrustedInstallerSid() {
  LocalMemory sid;
  if (!ConvertStringSidToSidW(kTrustedInstallerSid, sid.Out())) {
    return {};
  }
  const auto* bytes = static_cast<const BYTE*>(sid.Get());
  return std::vector<BYTE>(bytes, bytes + GetLengthSid(sid.Get()));
}

// The user this process runs as, from its token.
std::vector<BYTE> CurrentUserSid() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
    return {};
  }
  const ScopedHandle owned(token);
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<BYTE> buffer(size);
  if (size == 0 || !GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
    return {};
  }
  const PSID user = reinterpret_cast<const TOKEN_USER*>(buffer.data())->User.Sid;
  const auto* bytes = static_cast<const BYTE*>(user);
  return std::vector<BYTE>(bytes, bytes + GetLengthSid(user));
}

// The identifiers of the principals an installer runs as, made once for
// each query.
class InstallerSids {
 public:
  InstallerSids()
      : known_{{Principal::kAdministrators, WellKnownSid(WinBuiltinAdministratorsSid)},
               {Principal::kSystem, WellKnownSid(WinLocalSystemSid)},
               {Principal::kTrustedInstaller, TrustedInstallerSid()},
               {Principal::kCurrentUser, CurrentUserSid()}} {}

  NamedPrincipal Name(PSID sid) const {
    for (const Known& known : known_) {
      if (!known.sid.empty() && EqualSid(sid, const_cast<BYTE*>(known.sid.data()))) {
        return {known.kind, SidText(sid)};
      }
    }
    return {Principal::kOther, SidText(sid)};
  }

 private:
  struct Known {
    Principal kind;
    std::vector<BYTE> sid;
  };
  Known known_[4];
};

// The principal that an allow entry grants a right to change the file, if
// it does. Object entries (which directory objects use, not files) name
// their identifier after other fields: one that grants such a right counts
// as a foreign writer without being read.
bool ChangingPrincipal(const InstallerSids& sids, const ACE_HEADER& header,
                       NamedPrincipal& writer) {
  if ((header.AceFlags & INHERIT_ONLY_ACE) != 0) {
    return false;
  }
  const auto& entry = reinterpret_cast<const ACCESS_ALLOWED_ACE&>(header);
  switch (header.AceType) {
    case ACCESS_ALLOWED_ACE_TYPE:
    case ACCESS_ALLOWED_CALLBACK_ACE_TYPE:
      if ((entry.Mask & kChangeRights) == 0) {
        return false;
      }
      writer = sids.Name(const_cast<DWORD*>(&entry.SidStart));
      return true;
    case ACCESS_ALLOWED_OBJECT_ACE_TYPE:
    case ACCESS_ALLOWED_CALLBACK_OBJECT_ACE_TYPE:
      if ((entry.Mask & kChangeRights) == 0) {
        return false;
      }
      writer = {Principal::kOther, "an object access entry"};
      return true;
    default:
      return false;
  }
}

std::vector<NamedPrincipal> Writers(const InstallerSids& sids, const ACL* dacl) {
  if (dacl == nullptr) {
    return {{Principal::kOther, kEveryone}};
  }
  std::vector<NamedPrincipal> writers;
  for (DWORD index = 0; index < dacl->AceCount; ++index) {
    void* entry = nullptr;
    NamedPrincipal writer;
    if (GetAce(const_cast<ACL*>(dacl), index, &entry) &&
        ChangingPrincipal(sids, *static_cast<const ACE_HEADER*>(entry), writer)) {
      writers.push_back(writer);
    }
  }
  return writers;
}

}  // namespace

FileSecurity ReadFileSecurity(const std::wstring& path) {
  PSID owner = nullptr;
  PACL dacl = nullptr;
  LocalMemory descriptor;
  const DWORD status = GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT,
                                             OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                             &owner, nullptr, &dacl, nullptr, descriptor.Out());
  FileSecurity security;
  if (status == ERROR_FILE_NOT_FOUND || status == ERROR_PATH_NOT_FOUND) {
    security.state = FileSecurity::State::kAbsent;
    return security;
  }
  if (status != ERROR_SUCCESS || owner == nullptr) {
    security.state = FileSecurity::State::kUnreadable;
    security.error = status != ERROR_SUCCESS ? status : ERROR_INVALID_SECURITY_DESCR;
    return security;
  }
  const InstallerSids sids;
  security.state = FileSecurity::State::kRead;
  security.owner = sids.Name(owner);
  security.writers = Writers(sids, dacl);
  return security;
}

}  // namespace kx
