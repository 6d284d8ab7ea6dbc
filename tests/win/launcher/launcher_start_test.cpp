// Ordinal 47 starting a real process: a stand-in launcher that reports the
// parameters it received.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "kx_ordinals.h"
#include "launcher_prefix.h"
#include "win32/scoped_handle.h"

namespace {

using kx::test::Kx;

constexpr wchar_t kOutputVariable[] = L"KX_LAUNCHER_STANDIN_OUT";

std::wstring FolderOfThisExecutable() {
  wchar_t path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, length);
  return folder.substr(0, folder.find_last_of(L"\\/"));
}

// The whole file as UTF-16, or nothing while it does not exist.
std::optional<std::wstring> ReadUtf16File(const std::wstring& path) {
  const kx::ScopedHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) {
    return std::nullopt;
  }
  std::wstring text(GetFileSize(file.Get(), nullptr) / sizeof(wchar_t), L'\0');
  DWORD read = 0;
  ReadFile(file.Get(), text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &read,
           nullptr);
  text.resize(read / sizeof(wchar_t));
  return text;
}

class LauncherStartTest : public testing::Test {
 protected:
  // Needs scratch_ declared before output_, since members are initialised in declaration order and
  // output_ is built from its path.
  LauncherStartTest()
      : standIn_(FolderOfThisExecutable() + L"\\launcher_standin.exe"),
        output_(scratch_.path() + L"\\parameters.txt") {
    SetEnvironmentVariableW(kOutputVariable, output_.c_str());
  }
  ~LauncherStartTest() override { SetEnvironmentVariableW(kOutputVariable, nullptr); }

  // The stand-in's report, waited for: the shell returns before the child
  // runs.
  std::optional<std::wstring> ReceivedParameters() const {
    // Gives up after 500 waits of 20 ms, about 10 seconds.
    for (int attempt = 0; attempt < 500; ++attempt) {
      if (auto text = ReadUtf16File(output_)) {
        return text;
      }
      Sleep(20);
    }
    return std::nullopt;
  }

  kx::test::ScratchFolder scratch_;
  kx::test::ScopedLauncherIni ini_;
  const std::wstring standIn_;
  const std::wstring output_;
};

struct StartCase {
  const char* name;
  const char* parameters;
  const char* text;
  std::wstring expected;
};

class LauncherStartLineTest : public LauncherStartTest,
                              public testing::WithParamInterface<StartCase> {};

TEST_P(LauncherStartLineTest, LauncherReceivesTheParameters) {
  ASSERT_NE(GetFileAttributesW(standIn_.c_str()), INVALID_FILE_ATTRIBUTES);
  ini_.Write(standIn_);
  ASSERT_TRUE(Kx().LauncherStart(GetParam().parameters, GetParam().text));
  const std::optional<std::wstring> received = ReceivedParameters();
  ASSERT_TRUE(received.has_value()) << "the stand-in launcher never reported";
  EXPECT_EQ(*received, GetParam().expected);
}

// Null or empty parameters leave no leading space, and an empty text adds no -c. The text is
// Base64 with # and $ for the values 62 and 63: the bytes FB FF BF split into the six-bit groups
// 62, 63, 62, 63 and give #$#$. The parameter bytes C3 A9 and E4 B8 AD are the UTF-8 forms of
// U+00E9 and U+4E2D.
INSTANTIATE_TEST_SUITE_P(
    Lines, LauncherStartLineTest,
    testing::Values(
        StartCase{"NoArguments", nullptr, nullptr, L""},
        StartCase{"TextOnly", nullptr, "abc", L"-c YWJj"},
        StartCase{"EmptyParametersAndText", "", "abc", L"-c YWJj"},
        StartCase{"ParametersAndText", "F", "abc", L"F -c YWJj"},
        StartCase{"ParametersAndEmptyText", "F", "", L"F"},
        StartCase{"ParametersOnlyGoOnUnchanged", "-x \"a b\" 1", nullptr, L"-x \"a b\" 1"},
        StartCase{"ParametersAreUtf8", "\xC3\xA9\xE4\xB8\xAD", nullptr, L"\x00E9\x4E2D"},
        StartCase{"TextIsEncodedBytewise", nullptr, "\xFB\xFF\xBF", L"-c #$#$"}),
    [](const testing::TestParamInfo<StartCase>& tested) { return tested.param.name; });

TEST_F(LauncherStartTest, NoLauncherFoundStartsNothing) {
  // The fixture has removed the INI file at this point; the second call has one that names a
  // missing file.
  EXPECT_FALSE(Kx().LauncherStart("F", "abc"));
  ini_.Write(scratch_.path() + L"\\Gone\\launcher.exe");
  EXPECT_FALSE(Kx().LauncherStart("F", "abc"));
}

TEST_F(LauncherStartTest, QuotedRegistryPathIsNotStarted) {
  kx::test::ScopedAppPathsKey key;
  key.SetPath(L"\"" + standIn_ + L"\"");
  EXPECT_FALSE(Kx().LauncherStart(nullptr, "abc"));
}

}  // namespace
