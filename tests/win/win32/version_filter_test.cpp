// The message filter branch for each Windows version, with the peer started
// under the version that Wine reports for it per application.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "scripted_peer.h"

namespace kx::test {
namespace {

// Wine keeps per-application settings under AppDefaults, keyed by the executable's file name, so a
// version written here reaches the peer and leaves the test process alone.
constexpr const wchar_t* kPeerDefaultsKey = L"Software\\Wine\\AppDefaults\\scripted_peer.exe";

// Sets the Windows version reported to scripted_peer.exe and puts the
// previous state back on every path out.
class ReportedVersion {
 public:
  // Records whether the key and its Version value existed before writing, since Write creates the
  // key and replaces the value. The destructor needs both facts to undo exactly that much.
  explicit ReportedVersion(const std::wstring& version) {
    HKEY key = nullptr;
    keyExisted_ =
        RegOpenKeyExW(HKEY_CURRENT_USER, kPeerDefaultsKey, 0, KEY_READ, &key) == ERROR_SUCCESS;
    if (keyExisted_) {
      wchar_t old[64] = {};
      // Holds back one wchar_t of the zeroed buffer: a registry string may be stored without its
      // NUL, and the last element then still ends it. 63 characters at most are read.
      DWORD size = sizeof(old) - sizeof(wchar_t);
      if (RegQueryValueExW(key, L"Version", nullptr, nullptr, reinterpret_cast<BYTE*>(old),
                           &size) == ERROR_SUCCESS) {
        previous_ = old;
      }
      RegCloseKey(key);
    }
    set_ = Write(version);
  }
  // Three earlier states need three ways back: a key that was absent is deleted whole, an old
  // value is written again, and a key without the value loses only Version and keeps its other
  // contents.
  ~ReportedVersion() {
    if (!keyExisted_) {
      RegDeleteKeyW(HKEY_CURRENT_USER, kPeerDefaultsKey);
    } else if (previous_) {
      Write(*previous_);
    } else {
      RegDeleteKeyValueW(HKEY_CURRENT_USER, kPeerDefaultsKey, L"Version");
    }
  }
  ReportedVersion(const ReportedVersion&) = delete;
  ReportedVersion& operator=(const ReportedVersion&) = delete;

  bool Set() const { return set_; }

 private:
  static bool Write(const std::wstring& version) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kPeerDefaultsKey, 0, nullptr, 0, KEY_WRITE, nullptr,
                        &key, nullptr) != ERROR_SUCCESS) {
      return false;
    }
    // The byte count of a REG_SZ includes the terminating NUL: "win10" gives (5 + 1) * 2 = 12.
    const auto bytes = static_cast<DWORD>((version.size() + 1) * sizeof(wchar_t));
    const bool written =
        RegSetValueExW(key, L"Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(version.c_str()),
                       bytes) == ERROR_SUCCESS;
    RegCloseKey(key);
    return written;
  }

  bool keyExisted_ = false;
  std::optional<std::wstring> previous_;
  bool set_ = false;
};

// An empty majorVersion leaves the reported version unchecked for that case.
struct VersionCase {
  const wchar_t* wineVersion;
  const char* majorVersion;
  const char* filterCall;
};

TEST(MessageFilter, EachWindowsVersionTakesItsOwnBranch) {
  const VersionCase cases[] = {
      {L"winxp64", "5", "none"},
      {L"vista", "6", "ChangeWindowMessageFilter"},
      {L"win7", "6", "ChangeWindowMessageFilterEx"},
      {L"win10", "", "ChangeWindowMessageFilterEx"},
  };
  for (const VersionCase& c : cases) {
    const std::wstring wide(c.wineVersion);
    SCOPED_TRACE(std::string(wide.begin(), wide.end()));
    ReportedVersion reported(c.wineVersion);
    // The version must be in the registry before the peer starts. Declared first, `reported` is
    // also destroyed after the peer, and it restores the key even when an ASSERT leaves the test
    // early.
    ASSERT_TRUE(reported.Set());
    ScriptedPeer peer(L"filter");
    ASSERT_TRUE(peer.Started()) << "error " << peer.StartError();
    const std::string line = peer.ReadLine();
    EXPECT_EQ("1", Field(line, "allowed")) << line;
    EXPECT_EQ(c.filterCall, Field(line, "call")) << line;
    const std::string version = Field(line, "version");
    if (*c.majorVersion != '\0') {
      // Keeps what precedes the first dot, so "6.1" compares as "6". Vista and win7 share that
      // number, and only the filter call tells them apart.
      EXPECT_EQ(c.majorVersion, version.substr(0, version.find('.'))) << line;
    }
    EXPECT_EQ(0, peer.WaitForExit());
  }
  HKEY key = nullptr;
  EXPECT_NE(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, kPeerDefaultsKey, 0, KEY_READ, &key));
}

}  // namespace
}  // namespace kx::test
