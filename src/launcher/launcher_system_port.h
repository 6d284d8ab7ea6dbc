// What finding and starting the launcher needs of the platform: the two
// places where the launcher records its executable, who owns the first and
// who may write it, whether a path names a file, and the shell's start.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kx {

// The principals that a file's owner and access entries can name, as far as
// the launcher's INI file cares: the four that an installer runs as, and
// everyone else.
enum class Principal : uint8_t {
  kAdministrators,
  kSystem,
  kTrustedInstaller,
  kCurrentUser,
  kOther,
};

struct NamedPrincipal {
  Principal kind = Principal::kOther;
  // How the platform spells it (a security identifier), for the trace.
  std::string name;
};

// A file's owner and the principals that its access entries allow to
// change it: write its data, delete it, or change its owner or access list.
struct FileSecurity {
  enum class State : uint8_t { kAbsent, kRead, kUnreadable };
  State state = State::kAbsent;
  // kUnreadable: the platform's error code.
  uint32_t error = 0;
  NamedPrincipal owner;
  std::vector<NamedPrincipal> writers;
};

// The registry's two views of HKEY_LOCAL_MACHINE\SOFTWARE on 64-bit Windows:
// the one of 32-bit programs (under WOW6432Node) and the one of 64-bit
// programs. 32-bit Windows has one view, which both name.
enum class RegistryView : uint8_t { k32Bit, k64Bit };

class LauncherSystemPort {
 public:
  virtual ~LauncherSystemPort() = default;

  // The all-users application-data folder, or "" when the platform cannot
  // tell it.
  virtual std::wstring CommonAppDataDir() = 0;
  virtual FileSecurity QueryFileSecurity(const std::wstring& path) = 0;
  // "InstallPath" of the launcher's section in the INI file at `path`, as
  // the profile reader gives it (at most 511 units), or "".
  virtual std::wstring ReadIniInstallPath(const std::wstring& path) = 0;
  // Whether this is a 32-bit process on 64-bit Windows (under WOW64).
  virtual bool RunsUnderWow64() = 0;
  // The default value of the launcher's App Paths key in the view, or ""
  // when the key, the value or a REG_SZ type is missing or the value is
  // longer than 256 units.
  virtual std::wstring ReadAppPath(RegistryView view) = 0;
  virtual bool PathExists(const std::wstring& path) = 0;
  // Opens the file with the parameters through the shell, without waiting;
  // true when the shell reports that it started it.
  virtual bool ShellOpen(const std::wstring& file, const std::wstring& parameters) = 0;
};

}  // namespace kx
