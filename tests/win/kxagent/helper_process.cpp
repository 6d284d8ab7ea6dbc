#include "helper_process.h"

#include "kx_ordinals.h"

namespace kx::test {

namespace {

// How long a helper whose stdin closed may take to end by itself.
constexpr DWORD kOwnEndMilliseconds = 5000;

void AnswerOwnMessages() {
  while (Kx().AgentPumpMessage()) {
  }
  MsgWaitForMultipleObjects(0, nullptr, FALSE, 2, QS_ALLINPUT);
}

}  // namespace

HelperProcess::HelperProcess(const std::wstring& program, const std::wstring& arguments)
    : ChildProcess(program, arguments, 0, AnswerOwnMessages) {}

HelperProcess::~HelperProcess() {
  CloseInput();
  WaitForExit(kOwnEndMilliseconds);
}

std::string HelperProcess::Ask(const std::string& command) {
  WriteLine(command);
  return ReadLine();
}

}  // namespace kx::test
