// The launcher's sources over a fake platform: which of the INI file and
// the App Paths entry answers, for every owner and access of the INI file,
// and what the trace says about the file.
#include "launcher/launcher_paths.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "launcher/launcher_start.h"
#include "trace/trace_format.h"
#include "trace/trace_sink.h"

namespace kx {
namespace {

// The common data folder of the fake joined with the INI file's name; the launcher code has to ask
// about exactly this path.
constexpr wchar_t kIniPath[] = L"C:\\ProgramData\\VarnoLaucher.ini";
// Each source answers with a path of its own, so the result alone tells which one was used.
constexpr wchar_t kFromIni[] = L"C:\\Planted\\launcher.exe";
constexpr wchar_t kFromRegistry[] = L"C:\\Program Files\\Launcher\\launcher.exe";
constexpr wchar_t kFrom64BitView[] = L"C:\\Program Files\\Launcher64\\launcher.exe";

class FakeLauncherSystem : public LauncherSystemPort {
 public:
  std::wstring CommonAppDataDir() override { return L"C:\\ProgramData"; }
  FileSecurity QueryFileSecurity(const std::wstring& path) override {
    queried.push_back(path);
    return iniSecurity;
  }
  std::wstring ReadIniInstallPath(const std::wstring& path) override {
    iniReads.push_back(path);
    // Only an absent file reads as empty. For any other state the planted path comes back, so
    // reading a file that should be passed over would show in the result as well as in iniReads.
    return iniSecurity.state == FileSecurity::State::kAbsent ? L"" : iniValue;
  }
  bool RunsUnderWow64() override { return wow64; }
  std::wstring ReadAppPath(RegistryView view) override {
    return view == RegistryView::k32Bit ? appPath : appPath64;
  }
  // An exact comparison with the set: unlike on Windows, a difference in case counts as another
  // file.
  bool PathExists(const std::wstring& path) override { return files.count(path) != 0; }
  bool ShellOpen(const std::wstring& file, const std::wstring& parameters) override {
    opened.push_back(file + L" " + parameters);
    return true;
  }

  // As first made it stands for a file that does not exist; tests replace it to put one there.
  FileSecurity iniSecurity;
  std::wstring iniValue = kFromIni;
  bool wow64 = false;
  // The App Paths value of the 32-bit and of the 64-bit view.
  std::wstring appPath;
  std::wstring appPath64;
  // The launchers and two of their folders exist. The bin folder and the IM's program are not
  // listed, although their paths are expected below, so those are derived without asking whether
  // they exist.
  std::set<std::wstring> files = {kFromIni, kFromRegistry, kFrom64BitView, L"C:\\Planted",
                                  L"C:\\Program Files\\Launcher"};
  std::vector<std::wstring> queried;
  std::vector<std::wstring> iniReads;
  std::vector<std::wstring> opened;
};

// Keeps each line as the trace would write it, without its time stamp.
class LineSink : public TraceSink {
 public:
  void Write(const TraceEvent& event) noexcept override {
    const std::string line = FormatTraceLine(TraceStamp{}, "", event);
    // Drops everything up to and including the agent field, which is 8 characters long with its
    // space. The name passed to the formatter is empty, which is written as a dash.
    lines.push_back(line.substr(line.find("agent=- ") + 8));
  }
  void SetAgentName(std::string_view) noexcept override {}
  std::vector<std::string> lines;
};

struct OwnerCase {
  const char* name;
  NamedPrincipal owner;
  bool installer;
};

// The last two rows are both ordinary accounts; only the one that runs the process may own the
// file.
const OwnerCase kOwners[] = {
    {"administrators", {Principal::kAdministrators, "S-1-5-32-544"}, true},
    {"system", {Principal::kSystem, "S-1-5-18"}, true},
    {"trusted installer", {Principal::kTrustedInstaller, "S-1-5-80-956008885"}, true},
    {"current user", {Principal::kCurrentUser, "S-1-5-21-7-1000"}, true},
    {"another user", {Principal::kOther, "S-1-5-21-7-1001"}, false},
};

// The principals besides the owner that may change the file.
struct WritersCase {
  const char* name;
  std::vector<NamedPrincipal> writers;
  const char* foreign;  // the first writer that is no installer, or null
};

// In the second row SYSTEM comes first, so naming the right writer takes a look past the first
// entry.
const WritersCase kWriters[] = {
    {"installers only",
     {{Principal::kSystem, "S-1-5-18"}, {Principal::kAdministrators, "S-1-5-32-544"}},
     nullptr},
    {"users may write",
     {{Principal::kSystem, "S-1-5-18"}, {Principal::kOther, "S-1-5-32-545"}},
     "S-1-5-32-545"},
};

class LauncherSourcesTest : public ::testing::Test {
 protected:
  void SetUp() override { InstallTraceSink(&sink_); }
  // The sink is a member of the fixture, so it has to be uninstalled before it is destroyed, or
  // later traces would reach a dead object.
  void TearDown() override { InstallTraceSink(nullptr); }

  FakeLauncherSystem system_;
  LineSink sink_;
};

TEST_F(LauncherSourcesTest, TheIniFileAnswersOnlyWhenAnInstallerCouldHaveWrittenIt) {
  // Five owners, two sets of writers, file or no file, registered or not: 40 combinations, each
  // named by the trace message when it fails.
  for (const OwnerCase& owner : kOwners) {
    for (const WritersCase& writers : kWriters) {
      for (const bool present : {true, false}) {
        for (const bool registered : {true, false}) {
          SCOPED_TRACE(std::string(owner.name) + ", " + writers.name +
                       (present ? ", file present" : ", no file") +
                       (registered ? ", registered" : ", not registered"));
          // A new fake also empties the lists of queries and reads, which would otherwise add up
          // over the combinations.
          system_ = FakeLauncherSystem{};
          sink_.lines.clear();
          if (present) {
            system_.iniSecurity = {FileSecurity::State::kRead, 0, owner.owner, writers.writers};
          }
          if (registered) {
            system_.appPath = kFromRegistry;
          }
          // All three must hold: there is a file, its owner is an installer, and nobody else may
          // change it.
          const bool trusted = present && owner.installer && writers.foreign == nullptr;
          // For example, a file owned by SYSTEM that users may write gives the registry's path
          // when there is one, and an empty path when there is not.
          const std::wstring expected = trusted ? kFromIni : registered ? kFromRegistry : L"";
          EXPECT_EQ(expected, GetLauncherExePath(system_));

          // The file's security is asked for once, also when there is no file.
          EXPECT_EQ(std::vector<std::wstring>{kIniPath}, system_.queried);
          EXPECT_EQ(trusted ? 1u : 0u, system_.iniReads.size()) << "a file passed over is not read";
          std::string line = "launcher-file result=absent";
          if (present) {
            const std::string ownerField = " owner=" + owner.owner.name;
            if (trusted) {
              line = "launcher-file result=trusted" + ownerField;
            } else if (!owner.installer) {
              line = "launcher-file result=passed-over" + ownerField + " reason: owned by " +
                     owner.owner.name +
                     ", not by the Administrators group, SYSTEM, TrustedInstaller or this user";
            } else {
              line = "launcher-file result=passed-over" + ownerField +
                     " reason: " + writers.foreign + " may change it";
            }
          }
          // One line for each lookup, also when the file is absent.
          EXPECT_EQ(std::vector<std::string>{line}, sink_.lines);
        }
      }
    }
  }
}

TEST_F(LauncherSourcesTest, AFileWhoseSecurityCannotBeReadIsPassedOver) {
  // A file is there, but nothing is known about who may change it, so it is treated like one that
  // fails the rules. The trace gives the error number in place of an owner.
  system_.iniSecurity.state = FileSecurity::State::kUnreadable;
  system_.iniSecurity.error = 5;
  system_.appPath = kFromRegistry;
  EXPECT_EQ(kFromRegistry, GetLauncherExePath(system_));
  EXPECT_TRUE(system_.iniReads.empty());
  EXPECT_EQ(std::vector<std::string>{"launcher-file result=passed-over reason: its owner and "
                                     "access list could not be read (error 5)"},
            sink_.lines);
}

TEST_F(LauncherSourcesTest, APassedOverFileLeavesEveryDerivedPathToTheRegistry) {
  // The list of writers is empty, so the owner alone causes the refusal.
  system_.iniSecurity = {FileSecurity::State::kRead, 0, {Principal::kOther, "S-1-5-21-7-1001"}, {}};
  system_.appPath = kFromRegistry;
  // The folder is the registered program's path without its last part; the bin folder and the IM's
  // program are built on it.
  EXPECT_EQ(L"C:\\Program Files\\Launcher", GetLauncherInstallDir(system_));
  EXPECT_EQ(L"C:\\Program Files\\Launcher\\bin", GetLauncherBinDir(system_));
  EXPECT_EQ(L"C:\\Program Files\\Launcher\\bin\\kovatin.exe", GetImExePath(system_));
  EXPECT_TRUE(LauncherStart(system_, L"", "abc"));
  // The text is passed in Base64: the three bytes of abc become the four characters YWJj, with no
  // padding. The empty second argument adds nothing to the command line.
  EXPECT_EQ(std::vector<std::wstring>{std::wstring(kFromRegistry) + L" -c YWJj"}, system_.opened);

  // Now neither source gives a path. The derived path must then be empty as a whole, not the rest
  // of it without a folder in front.
  system_.appPath.clear();
  system_.opened.clear();
  EXPECT_EQ(L"", GetImExePath(system_));
  EXPECT_FALSE(LauncherStart(system_, L"F", "abc"));
  EXPECT_TRUE(system_.opened.empty()) << "nothing is started without a launcher";
  EXPECT_TRUE(system_.iniReads.empty());
}

// A process under WOW64 (the x86 build on 64-bit Windows) takes the 64-bit
// view's entry, any other the 32-bit view's; neither falls back on the view
// it does not read.
TEST_F(LauncherSourcesTest, TheRegistryViewFollowsTheProcessArchitecture) {
  struct ViewCase {
    const char* name;
    bool wow64;
    const wchar_t* view32;
    const wchar_t* view64;
    const wchar_t* expected;
  };
  // The last two rows fill only the view that the process does not read. The result is empty even
  // though the other view names a program that exists.
  const ViewCase cases[] = {
      {"x64 or 32-bit Windows, both views", false, kFromRegistry, kFrom64BitView, kFromRegistry},
      {"under WOW64, both views", true, kFromRegistry, kFrom64BitView, kFrom64BitView},
      {"x64, only the 64-bit view", false, L"", kFrom64BitView, L""},
      {"under WOW64, only the 32-bit view", true, kFromRegistry, L"", L""},
  };
  for (const ViewCase& view : cases) {
    SCOPED_TRACE(view.name);
    // The new fake has no INI file, which leaves the registry as the only source that can answer.
    system_ = FakeLauncherSystem{};
    system_.wow64 = view.wow64;
    system_.appPath = view.view32;
    system_.appPath64 = view.view64;
    EXPECT_EQ(view.expected, GetLauncherExePath(system_));
  }
}

}  // namespace
}  // namespace kx
