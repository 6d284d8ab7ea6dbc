// Runs a program beside the test executable as a real child process: its
// stdout and stderr come back on one pipe, its stdin is a pipe of ours.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "win32/scoped_handle.h"

namespace kx::test {

// What the reads return once the child closed its output or a read timed out.
inline constexpr char kEndOfOutput[] = "<eof>";

// Bound on any one wait for a child, so that a broken child fails the test
// instead of hanging the run.
inline constexpr DWORD kChildWaitMilliseconds = 60000;

class ChildProcess {
 public:
  // Starts "<program>.exe <arguments>"; Started() tells whether it runs.
  // `creationFlags` go to CreateProcessW. `whileWaiting` runs between two
  // looks at an empty output pipe and must come back within a few
  // milliseconds; without it the reader just sleeps.
  ChildProcess(const std::wstring& program, const std::wstring& arguments, DWORD creationFlags = 0,
               std::function<void()> whileWaiting = {});
  // Ends a child that is still running.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Started() const { return process_.Valid(); }
  // Why the start failed (GetLastError of the failed call); 0 once started.
  DWORD StartError() const { return startError_; }
  DWORD ProcessId() const { return processId_; }
  // Everything read from the child so far, line ends included.
  const std::string& Output() const { return output_; }

  void WriteLine(const std::string& line);
  // Closes the child's stdin, which tells a line-reading child to end.
  void CloseInput();
  // The next line without its end, or kEndOfOutput.
  std::string ReadLine();
  // Reads until a line starts with `prefix`; that line, or kEndOfOutput.
  std::string ReadLineStartingWith(const std::string& prefix);
  // Reads until a line contains `text`; that line, or kEndOfOutput.
  std::string ReadLineContaining(const std::string& text);
  // Waits for the child to end; its exit code, or -1 when it did not end.
  int WaitForExit(DWORD milliseconds = kChildWaitMilliseconds);
  // Reads to the end of the output, then waits for the exit as WaitForExit.
  int Finish(DWORD milliseconds = kChildWaitMilliseconds);
  // Ends the child as a crash would (TerminateProcess) and waits for it.
  void Kill();

 private:
  // Appends the bytes waiting in the pipe to output_, waiting for some up to
  // the deadline; false at the end of the output or on time-out.
  bool ReadMore(ULONGLONG deadline);
  // Reads at most `most` (up to a chunk) bytes into output_, blocking until
  // some come unless the pipe holds some or is closed.
  bool ReadAvailable(DWORD most);

  std::function<void()> whileWaiting_;
  ScopedHandle process_;
  DWORD processId_ = 0;
  DWORD startError_ = 0;
  ScopedHandle input_;
  ScopedHandle outputPipe_;
  std::string output_;
  // Where the next unread line starts in output_.
  size_t lineStart_ = 0;
};

}  // namespace kx::test
