// The launcher's registry lookup against a key of the test's own whose
// 32-bit and 64-bit views hold different launchers: each view reads its own
// value, and the lookup takes the view of this process's architecture (the
// 64-bit one under WOW64, the 32-bit one in a 64-bit process). The suite
// runs in the x64 and in the x86 build.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "launcher/launcher_paths.h"
#include "win32/win32_launcher_system.h"

namespace kx::test {
namespace {

constexpr wchar_t kParentKey[] = L"SOFTWARE\\kx-registry-view-test";
constexpr wchar_t kKey[] = L"SOFTWARE\\kx-registry-view-test\\launcher.exe";
constexpr REGSAM kViews[] = {KEY_WOW64_32KEY, KEY_WOW64_64KEY};

// The key in both views, each with its own default value; removed from both
// at the end, also when a run before this one died and left it.
class KeyInBothViews {
 public:
  KeyInBothViews() { Remove(); }
  ~KeyInBothViews() { Remove(); }
  KeyInBothViews(const KeyInBothViews&) = delete;
  KeyInBothViews& operator=(const KeyInBothViews&) = delete;

  bool Set(REGSAM view, const std::wstring& value) const {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_WRITE | view, nullptr, &key,
                        nullptr) != ERROR_SUCCESS) {
      return false;
    }
    const auto bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
    const LSTATUS status = RegSetValueExW(key, nullptr, 0, REG_SZ,
                                          reinterpret_cast<const BYTE*>(value.c_str()), bytes);
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
  }

 private:
  static void Remove() {
    for (REGSAM view : kViews) {
      RegDeleteKeyExW(HKEY_LOCAL_MACHINE, kKey, view, 0);
      RegDeleteKeyExW(HKEY_LOCAL_MACHINE, kParentKey, view, 0);
    }
  }
};

// The registry alone: no INI file is found, as on a machine whose launcher
// was installed without one.
class RegistryOnlySystem : public Win32LauncherSystem {
 public:
  RegistryOnlySystem() : Win32LauncherSystem(kKey) {}
  std::wstring CommonAppDataDir() override { return L"C:\\kx-registry-view-test-no-such-folder"; }
};

class RegistryViewTest : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(folder_);
    for (const std::wstring* launcher : {&launcher32_, &launcher64_}) {
      std::ofstream(std::filesystem::path(*launcher)).put('\0');
    }
    ASSERT_TRUE(key_.Set(KEY_WOW64_32KEY, launcher32_));
    ASSERT_TRUE(key_.Set(KEY_WOW64_64KEY, launcher64_));
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  const std::wstring folder_ =
      L"C:\\kx-registry-view-test-" + std::to_wstring(GetCurrentProcessId());
  const std::wstring launcher32_ = folder_ + L"\\launcher32.exe";
  const std::wstring launcher64_ = folder_ + L"\\launcher64.exe";
  KeyInBothViews key_;
};

TEST_F(RegistryViewTest, EachViewReadsItsOwnValue) {
  RegistryOnlySystem system;
  EXPECT_EQ(launcher32_, system.ReadAppPath(RegistryView::k32Bit));
  EXPECT_EQ(launcher64_, system.ReadAppPath(RegistryView::k64Bit));
}

// Whether this process runs under WOW64, told apart from IsWow64Process:
// the machine's own architecture is not this process's.
bool RunsUnderWow64() {
  SYSTEM_INFO machine{};
  SYSTEM_INFO process{};
  GetNativeSystemInfo(&machine);
  GetSystemInfo(&process);
  return machine.wProcessorArchitecture != process.wProcessorArchitecture;
}

TEST_F(RegistryViewTest, TheLookupTakesTheViewOfThisArchitecture) {
  RegistryOnlySystem system;
  const bool wow64 = RunsUnderWow64();
  // The test run's Wine prefixes are 64-bit Windows, where the x86 build
  // must take the 64-bit view; on a real machine either may be the case.
  if (GetProcAddress(GetModuleHandleW(L"ntdll"), "wine_get_version") != nullptr) {
    EXPECT_EQ(sizeof(void*) == 4, wow64);
  }
  EXPECT_EQ(wow64, system.RunsUnderWow64());
  EXPECT_EQ(wow64 ? launcher64_ : launcher32_, GetLauncherExePath(system));
}

}  // namespace
}  // namespace kx::test
