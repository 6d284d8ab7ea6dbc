#include "line_child.h"

#include "test_folder.h"

namespace kx::test {

namespace {

// Whether the program file is built for `architecture`.
bool BuiltFor(const std::wstring& path, Architecture architecture) {
  DWORD type = 0;
  return GetBinaryTypeW(path.c_str(), &type) &&
         type == (architecture == Architecture::kX86 ? SCS_32BIT_BINARY : SCS_64BIT_BINARY);
}

}  // namespace

LineChild::LineChild(Architecture architecture, const std::wstring& program)
    : ChildProcess(ProgramOf(architecture, program), L""),
      architecture_(architecture),
      path_(BesideTestExecutable(ProgramOf(architecture, program) + L".exe")) {
  ready_ =
      Started() && BuiltFor(path_, architecture) && ReadLineStartingWith("ready") != kEndOfOutput;
}

LineChild::~LineChild() {
  WriteLine("exit");
  CloseInput();
  WaitForExit(5000);
}

std::string LineChild::Ask(const std::string& command) {
  WriteLine(command);
  return ReadLine();
}

std::string LineChild::AskListing(const std::string& command) {
  WriteLine(command);
  std::string listing;
  for (std::string line = ReadLine(); line != "end" && line != kEndOfOutput; line = ReadLine()) {
    listing += line + "\n";
  }
  return listing;
}

}  // namespace kx::test
