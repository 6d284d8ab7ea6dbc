// The two architectures whose programs meet on one desktop in these tests,
// and where each one's programs are found.
#pragma once

#include <string>

namespace kx::test {

enum class Architecture { kX86, kX64 };

inline const char* ArchitectureName(Architecture architecture) {
  return architecture == Architecture::kX86 ? "x86" : "x64";
}

inline Architecture OtherArchitecture(Architecture architecture) {
  return architecture == Architecture::kX86 ? Architecture::kX64 : Architecture::kX86;
}

// The x86 tree's programs sit in the folder x86 beside the test
// executables: a link to build/windows-x86/bin in the build tree, a copy in
// the test bundle. `name` without ".exe", as ChildProcess takes it.
inline std::wstring ProgramOf(Architecture architecture, const std::wstring& name) {
  return architecture == Architecture::kX86 ? L"x86\\" + name : name;
}

}  // namespace kx::test
