/*
 * Starts the peer program with its output on a pipe and turns that pipe into lines. The
 * constructor reports nothing: after a failed start the reads give "<eof>" and the wait gives -1.
 * Reads block until the peer writes or exits, and the destructor kills a peer that is still
 * running.
 */
#include "peer_process.h"

#include <vector>

namespace kx::test {

namespace {

std::wstring PeerPath() {
  std::vector<wchar_t> path(MAX_PATH);
  const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  std::wstring self(path.data(), length);
  // Without a separator, npos + 1 wraps to 0 and just the file name is left.
  return self.substr(0, self.find_last_of(L"\\/") + 1) + L"channel_peer.exe";
}

}  // namespace

PeerProcess::PeerProcess(const std::wstring& arguments) {
  SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
  HANDLE writeEnd = nullptr;
  if (!CreatePipe(&output_, &writeEnd, &inherit, 0)) {
    output_ = nullptr;
    return;
  }
  // Only the write end goes to the child, so that its exit ends our reads.
  SetHandleInformation(output_, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = writeEnd;
  startup.hStdError = writeEnd;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  const std::wstring path = PeerPath();
  // CreateProcessW may write into the command line, so it needs a modifiable string.
  std::wstring commandLine = L"\"" + path + L"\" " + arguments;
  PROCESS_INFORMATION info{};
  if (CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                     &startup, &info)) {
    process_ = info.hProcess;
    CloseHandle(info.hThread);
  }
  // While this copy stayed open, the pipe would never end and ReadLine would hang after the
  // child's exit.
  CloseHandle(writeEnd);
}

PeerProcess::~PeerProcess() {
  Kill();
  if (process_ != nullptr) {
    CloseHandle(process_);
  }
  if (output_ != nullptr) {
    CloseHandle(output_);
  }
}

std::string PeerProcess::ReadLine() {
  std::string line;
  char c = 0;
  DWORD got = 0;
  while (output_ != nullptr && ReadFile(output_, &c, 1, &got, nullptr) && got == 1) {
    if (c == '\n') {
      return line;
    }
    if (c != '\r') {
      line += c;
    }
  }
  // A last line without a newline is still returned; "<eof>" comes on the next call.
  return line.empty() ? "<eof>" : line;
}

std::string PeerProcess::ReadLineStartingWith(const std::string& prefix) {
  for (;;) {
    std::string line = ReadLine();
    if (line == "<eof>" || line.rfind(prefix, 0) == 0) {
      return line;
    }
  }
}

int PeerProcess::WaitForExit(DWORD milliseconds) {
  DWORD code = 0;
  if (process_ == nullptr || WaitForSingleObject(process_, milliseconds) != WAIT_OBJECT_0 ||
      !GetExitCodeProcess(process_, &code)) {
    return -1;
  }
  return static_cast<int>(code);
}

void PeerProcess::Kill() {
  if (process_ != nullptr && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
    TerminateProcess(process_, 99);
    // TerminateProcess returns before the process is gone.
    WaitForSingleObject(process_, 10000);
  }
}

std::string Field(const std::string& line, const std::string& key) {
  const std::string marker = key + "=";
  size_t at = line.find(marker);
  // A match counts only at the start or after a space: for key "reply", "noreply=1 reply=0" gives
  // "0".
  while (at != std::string::npos && at != 0 && line[at - 1] != ' ') {
    at = line.find(marker, at + 1);
  }
  if (at == std::string::npos) {
    return "";
  }
  const size_t start = at + marker.size();
  return line.substr(start, line.find(' ', start) - start);
}

}  // namespace kx::test
