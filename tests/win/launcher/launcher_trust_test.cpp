// The real owner and access query of the launcher's INI file: a file that
// this user wrote and no one else may change is used as before; one that
// everyone may change is passed over for the registry. A probe process
// started with the trace on reports what it found, and the trace says why.
#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <string>

#include "child_process.h"
#include "launcher_prefix.h"
#include "test_folder.h"
#include "trace_file.h"

namespace {

using kx::test::ToAnsi;

constexpr char kAdministrators[] = "S-1-5-32-544";

std::string SidText(PSID sid) {
  LPWSTR text = nullptr;
  if (sid == nullptr || !ConvertSidToStringSidW(sid, &text)) {
    return "";
  }
  const std::string out = ToAnsi(text);
  LocalFree(text);
  return out;
}

// The security identifier of the user this process runs as, as text.
std::string CurrentUserSid() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
    return "";
  }
  BYTE buffer[256];
  DWORD size = 0;
  const BOOL read = GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size);
  CloseHandle(token);
  return read ? SidText(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid) : "";
}

// The owner of the file, as text.
std::string OwnerOf(const std::wstring& path) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner,
                            nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS) {
    return "";
  }
  const std::string sid = SidText(owner);
  LocalFree(descriptor);
  return sid;
}

class LauncherTrustTest : public testing::Test {
 protected:
  LauncherTrustTest() : trace_(kx::test::BesideTestExecutable(L"launcher_trust.log")) {
    DeleteFileW(trace_.c_str());
    registry_.SetPath(fromRegistry_);
  }
  ~LauncherTrustTest() override { DeleteFileW(trace_.c_str()); }

  // The path the probe found, and the trace's line about the INI file.
  std::pair<std::string, std::string> Probe() {
    const kx::test::TraceSetting setting(trace_.c_str());
    kx::test::ChildProcess probe(L"launcher_probe", L"");
    const std::string exe = probe.ReadLineStartingWith("exe=");
    EXPECT_EQ(0, probe.Finish());
    std::string line;
    for (const std::string& traced : kx::test::SplitLines(kx::test::ReadFileText(trace_))) {
      if (traced.find(" launcher-file ") != std::string::npos) {
        EXPECT_TRUE(line.empty()) << "a second line: " << traced;
        line = traced.substr(traced.find(" launcher-file ") + 1);
      }
    }
    return {exe.empty() ? exe : exe.substr(4), line};
  }

  kx::test::ScratchFolder scratch_;
  kx::test::ScopedLauncherIni ini_;
  kx::test::ScopedAppPathsKey registry_;
  const std::wstring fromIni_ = scratch_.MakeFile(L"FromIni\\launcher.exe");
  const std::wstring fromRegistry_ = scratch_.MakeFile(L"FromRegistry\\launcher.exe");
  const std::wstring trace_;
};

// Under Wine every file is owned by the user; on Windows an elevated
// process's files are owned by the Administrators group.
TEST_F(LauncherTrustTest, TheFileThisUserWroteIsUsedAsBefore) {
  ini_.Write(fromIni_);
  const std::string owner = OwnerOf(ini_.path());
  ASSERT_TRUE(owner == CurrentUserSid() || owner == kAdministrators) << owner;
  const auto [exe, line] = Probe();
  EXPECT_EQ(ToAnsi(fromIni_), exe);
  EXPECT_EQ("launcher-file result=trusted owner=" + owner, line);
}

TEST_F(LauncherTrustTest, AFileEveryoneMayChangeIsPassedOverForTheRegistry) {
  ini_.Write(fromIni_);
  ini_.AllowEveryoneToChange();
  const auto [exe, line] = Probe();
  EXPECT_EQ(ToAnsi(fromRegistry_), exe);
  EXPECT_EQ("launcher-file result=passed-over owner=" + OwnerOf(ini_.path()) +
                " reason: S-1-1-0 may change it",
            line);
}

TEST_F(LauncherTrustTest, NoFileIsTracedAsAbsent) {
  const auto [exe, line] = Probe();
  EXPECT_EQ(ToAnsi(fromRegistry_), exe);
  EXPECT_EQ("launcher-file result=absent", line);
}

}  // namespace
