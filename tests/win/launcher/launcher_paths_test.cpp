// Ordinals 41 to 44 against the real INI file and registry key of the
// prefix.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "kx_ordinals.h"
#include "launcher_prefix.h"

namespace {

using kx::test::Kx;
using kx::test::ToAnsi;

struct ExpectedPaths {
  std::wstring exe;
  std::wstring installDir;
};

class LauncherPathsTest : public testing::Test {
 protected:
  // All four exports, as the narrow texts they return.
  static void ExpectPaths(const ExpectedPaths& expected) {
    EXPECT_EQ(Kx().LauncherGetExePath(), ToAnsi(expected.exe));
    EXPECT_EQ(Kx().LauncherGetInstallDir(), ToAnsi(expected.installDir));
    const std::wstring bin = expected.installDir.empty() ? L"" : expected.installDir + L"\\bin";
    EXPECT_EQ(Kx().LauncherGetBinDir(), ToAnsi(bin));
    const std::wstring im = bin.empty() ? L"" : bin + L"\\kovatin.exe";
    EXPECT_EQ(Kx().LauncherGetImExePath(), ToAnsi(im));
  }

  static void ExpectNoPaths() { ExpectPaths({}); }

  ExpectedPaths MakeLauncher(const std::wstring& kit) const {
    return {scratch_.MakeFile(kit + L"\\launcher.exe"), scratch_.path() + L"\\" + kit};
  }

  kx::test::ScratchFolder scratch_;
  kx::test::ScopedLauncherIni ini_;
};

TEST_F(LauncherPathsTest, NothingFoundWithoutIniOrRegistry) {
  ExpectNoPaths();
}

TEST_F(LauncherPathsTest, ExistingIniPathWinsOverRegistry) {
  const ExpectedPaths fromIni = MakeLauncher(L"FromIni");
  kx::test::ScopedAppPathsKey key;
  key.SetPath(MakeLauncher(L"FromRegistry").exe);
  ini_.Write(fromIni.exe);
  ExpectPaths(fromIni);
}

TEST_F(LauncherPathsTest, MissingIniPathFallsBackToRegistry) {
  const ExpectedPaths fromRegistry = MakeLauncher(L"FromRegistry");
  kx::test::ScopedAppPathsKey key;
  key.SetPath(fromRegistry.exe);
  ini_.Write(scratch_.path() + L"\\Gone\\launcher.exe");
  ExpectPaths(fromRegistry);
}

TEST_F(LauncherPathsTest, RegistryAloneIsEnough) {
  const ExpectedPaths fromRegistry = MakeLauncher(L"FromRegistry");
  kx::test::ScopedAppPathsKey key;
  key.SetPath(fromRegistry.exe);
  ExpectPaths(fromRegistry);
}

TEST_F(LauncherPathsTest, MissingIniPathAndNoRegistryGiveNothing) {
  ini_.Write(scratch_.path() + L"\\Gone\\launcher.exe");
  ExpectNoPaths();
}

TEST_F(LauncherPathsTest, WhitespaceAroundIniPathIsTrimmed) {
  const ExpectedPaths launcher = MakeLauncher(L"Kit");
  // The profile reader drops unquoted outer spaces itself; inside quotes
  // they reach the library.
  ini_.Write(L"\" \t" + launcher.exe + L"  \t\"");
  ExpectPaths(launcher);
}

TEST_F(LauncherPathsTest, QuotedRegistryPathIsNoPath) {
  const ExpectedPaths launcher = MakeLauncher(L"Kit");
  kx::test::ScopedAppPathsKey key;
  key.SetPath(L"\"" + launcher.exe + L"\"");
  ExpectNoPaths();
}

TEST_F(LauncherPathsTest, DerivedPathsNeedOnlyTheInstallDir) {
  const ExpectedPaths launcher = MakeLauncher(L"Kit");
  ini_.Write(launcher.exe);
  ASSERT_EQ(GetFileAttributesW((launcher.installDir + L"\\bin").c_str()), INVALID_FILE_ATTRIBUTES);
  ExpectPaths(launcher);
}

TEST_F(LauncherPathsTest, CharacterOutsideTheCodePageBecomesASpace) {
  // The first of these that the ANSI code page has no character for.
  std::wstring foreign;
  for (const wchar_t candidate : {L'\x4E2D', L'\x0E01', L'\x05D0', L'\x0416'}) {
    BOOL usedDefault = FALSE;
    char narrow[8];
    WideCharToMultiByte(CP_ACP, 0, &candidate, 1, narrow, sizeof narrow, " ", &usedDefault);
    if (usedDefault) {
      foreign.assign(1, candidate);
      break;
    }
  }
  ASSERT_FALSE(foreign.empty()) << "code page " << GetACP() << " holds every candidate";
  const ExpectedPaths launcher = MakeLauncher(L"Kit" + foreign);
  kx::test::ScopedAppPathsKey key;
  key.SetPath(launcher.exe);
  const std::string kit = ToAnsi(scratch_.path()) + "\\Kit ";
  EXPECT_EQ(Kx().LauncherGetExePath(), kit + "\\launcher.exe");
  EXPECT_EQ(Kx().LauncherGetInstallDir(), kit);
  EXPECT_EQ(Kx().LauncherGetBinDir(), kit + "\\bin");
  EXPECT_EQ(Kx().LauncherGetImExePath(), kit + "\\bin\\kovatin.exe");
}

TEST_F(LauncherPathsTest, ResultIsReplacedOnlyByTheSameExport) {
  const ExpectedPaths first = MakeLauncher(L"First");
  const ExpectedPaths second = MakeLauncher(L"Second");
  ini_.Write(first.exe);
  const char* exe = Kx().LauncherGetExePath();
  Kx().LauncherGetInstallDir();
  const char* binDir = Kx().LauncherGetBinDir();
  const char* imExe = Kx().LauncherGetImExePath();

  ini_.Write(second.exe);
  // The first call's pointer is not valid after this one: a longer result
  // may move the string.
  const char* installDir = Kx().LauncherGetInstallDir();
  EXPECT_EQ(installDir, ToAnsi(second.installDir));
  EXPECT_EQ(exe, ToAnsi(first.exe)) << "untouched by the other exports";
  EXPECT_EQ(binDir, ToAnsi(first.installDir + L"\\bin"));
  EXPECT_EQ(imExe, ToAnsi(first.installDir + L"\\bin\\kovatin.exe"));

  ini_.Remove();
  EXPECT_STREQ(Kx().LauncherGetExePath(), "");
  EXPECT_STREQ(exe, "") << "replaced by the next call of the same export";
  EXPECT_EQ(installDir, ToAnsi(second.installDir));
}

// Registry values that are not a plain terminated REG_SZ: the value holds
// the launcher's path (or not), then `suffix`, then `padTo` units in all
// when given (spaces, which the path search trims), and its byte count is
// that text's plus `extraBytes`.
struct RegistryValueCase {
  const char* name;
  DWORD type;
  bool withPath;
  std::wstring suffix;
  size_t padTo;
  int extraBytes;
  bool found;
};

class LauncherRegistryValueTest : public LauncherPathsTest,
                                  public testing::WithParamInterface<RegistryValueCase> {};

TEST_P(LauncherRegistryValueTest, ReadsOnlyTheTextBeforeTheEnd) {
  const RegistryValueCase& value = GetParam();
  const ExpectedPaths launcher = MakeLauncher(L"Kit");
  std::wstring data = (value.withPath ? launcher.exe : L"") + value.suffix;
  ASSERT_TRUE(value.padTo == 0 || data.size() < value.padTo) << "path too long to pad";
  data.resize(std::max(value.padTo, data.size()), L' ');
  const DWORD bytes =
      static_cast<DWORD>(static_cast<int>(data.size() * sizeof(wchar_t)) + value.extraBytes);
  data.append(4, L'\x4141');  // what lies past the given bytes
  kx::test::ScopedAppPathsKey key;
  key.SetDefaultValue(value.type, data.data(), bytes);
  ExpectPaths(value.found ? launcher : ExpectedPaths{});
}

const std::wstring kNul(1, L'\0');

// 256 units fill the 512-byte buffer exactly; a value one unit longer is not
// read at all.
INSTANTIATE_TEST_SUITE_P(
    Values, LauncherRegistryValueTest,
    testing::Values(RegistryValueCase{"NoTerminator", REG_SZ, true, L"", 0, 0, true},
                    RegistryValueCase{"NoTerminatorOddBytes", REG_SZ, true, L"", 0, 1, true},
                    RegistryValueCase{"TextAfterNul", REG_SZ, true, kNul + L"junk", 0, 0, true},
                    RegistryValueCase{"FillsTheBuffer", REG_SZ, true, L"", 256, 0, true},
                    RegistryValueCase{"LongerThanTheBuffer", REG_SZ, true, L"", 257, 0, false},
                    RegistryValueCase{"ExpandString", REG_EXPAND_SZ, true, kNul, 0, 0, false},
                    RegistryValueCase{"EmptyString", REG_SZ, false, kNul, 0, 0, false},
                    RegistryValueCase{"NoBytes", REG_SZ, false, L"", 0, 0, false}),
    [](const testing::TestParamInfo<RegistryValueCase>& tested) { return tested.param.name; });

}  // namespace
