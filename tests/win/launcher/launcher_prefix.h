// The parts of the Wine prefix that the launcher exports read, set up by the
// tests and undone by destructors, so that a failing test leaves the prefix
// as it found it.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace kx::test {

// The launcher's INI file in the all-users application-data folder.
class ScopedLauncherIni {
 public:
  ScopedLauncherIni();
  ~ScopedLauncherIni();
  ScopedLauncherIni(const ScopedLauncherIni&) = delete;
  ScopedLauncherIni& operator=(const ScopedLauncherIni&) = delete;

  // Writes the file with one line "InstallPath=<value>" in the launcher's
  // section, the value in the ANSI code page exactly as given.
  void Write(const std::wstring& installPath) const;
  // Gives everyone every right to the file, as a careless installer
  // might.
  void AllowEveryoneToChange() const;
  void Remove() const;
  const std::wstring& path() const { return path_; }

 private:
  std::wstring path_;
};

// The launcher's App Paths key in the 32-bit registry view, with every
// level of it that did not exist before.
class ScopedAppPathsKey {
 public:
  ScopedAppPathsKey();
  ~ScopedAppPathsKey();
  ScopedAppPathsKey(const ScopedAppPathsKey&) = delete;
  ScopedAppPathsKey& operator=(const ScopedAppPathsKey&) = delete;

  // Sets the key's default value to `bytes` bytes of `data` as they are.
  void SetDefaultValue(DWORD type, const void* data, DWORD bytes);
  // Sets a REG_SZ default value with its terminator.
  void SetPath(const std::wstring& path);

 private:
  void Remove();

  std::vector<std::wstring> created_;  // outermost first
};

// A folder of the test's own at the root of drive C:, removed with all it
// holds.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::wstring& path() const { return path_; }
  // Creates an empty file (and its folders) at `relative` below the folder
  // and returns its full path.
  std::wstring MakeFile(const std::wstring& relative) const;

 private:
  std::wstring path_;
};

// The wide text in the ANSI code page, a space for what it cannot hold: the
// form in which the exports return paths.
std::string ToAnsi(const std::wstring& text);

}  // namespace kx::test
