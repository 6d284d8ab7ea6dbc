#include "line_child.h"

#include "test_folder.h"

namespace kx::test {

LineChild::LineChild(Architecture architecture, const std::wstring& program)
    : ChildProcess(ProgramOf(architecture, program), L""),
      architecture_(architecture),
      path_(BesideTestExecutable(ProgramOf(architecture, program) + L".exe")) {
  ready_ = Started() && ReadLineStartingWith("ready") != kEndOfOutput;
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
