// Runs kxpeer.exe or kxinspect.exe (beside the test executable) as a real
// process with stdout and stderr on one pipe, and reads what it prints.
#pragma once

#include <windows.h>

#include <string>

namespace kx::test {

class ToolProcess {
 public:
  // Starts "<program>.exe <arguments>"; Started() tells whether it runs.
  // `creationFlags` go to CreateProcessW.
  ToolProcess(const std::wstring& program, const std::wstring& arguments, DWORD creationFlags = 0);
  // Ends a process that is still running.
  ~ToolProcess();
  ToolProcess(const ToolProcess&) = delete;
  ToolProcess& operator=(const ToolProcess&) = delete;

  bool Started() const { return process_ != nullptr; }
  // Reads until a line containing `text` has been read (that line), or to
  // the end of the output ("<eof>"). Every line read is kept in Output().
  std::string ReadLineContaining(const std::string& text);
  // Reads to the end of the output, waits for the exit and returns the exit
  // code, or -1 when the process did not end in time.
  int Finish(DWORD milliseconds = 60000);
  const std::string& Output() const { return output_; }
  DWORD ProcessId() const { return processId_; }
  void Kill();

 private:
  bool ReadLine(std::string& line);

  HANDLE process_ = nullptr;
  HANDLE pipe_ = nullptr;
  DWORD processId_ = 0;
  std::string output_;
};

// Runs a tool to its end: its exit code, and everything it printed.
int RunTool(const std::wstring& program, const std::wstring& arguments, std::string& output);

}  // namespace kx::test
