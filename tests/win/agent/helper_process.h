// Runs one of the helper programs beside the test executable as a real
// process, writes command lines to its stdin and reads its stdout lines.
#pragma once

#include <windows.h>

#include <string>

namespace kx::test {

class HelperProcess {
 public:
  // Starts "<program>.exe <arguments>"; Started() tells whether it runs.
  HelperProcess(const std::wstring& program, const std::wstring& arguments);
  // Ends a helper that is still running.
  ~HelperProcess();
  HelperProcess(const HelperProcess&) = delete;
  HelperProcess& operator=(const HelperProcess&) = delete;

  bool Started() const { return process_ != nullptr; }
  DWORD ProcessId() const { return processId_; }
  void WriteLine(const std::string& line);
  // The next line without its end; "<eof>" once the helper closed stdout.
  // While waiting, the calling thread dispatches its own window messages
  // through AgentPumpMessage, so that a helper blocked in a request to this
  // process's agent is answered.
  std::string ReadLine();
  // Writes the command and reads its answer.
  std::string Ask(const std::string& command);
  // Reads until a line starts with `prefix`; that line, or "<eof>".
  std::string ReadLineStartingWith(const std::string& prefix);
  // Ends the helper as a crash would (TerminateProcess) and waits for it.
  void Kill();
  // Waits for the helper to end; its exit code, or -1.
  int WaitForExit();

 private:
  bool ReadByte(char& c);

  HANDLE process_ = nullptr;
  DWORD processId_ = 0;
  HANDLE input_ = nullptr;
  HANDLE output_ = nullptr;
};

}  // namespace kx::test
