// Runs channel_peer.exe (beside the test executable) as a real process and
// reads the lines it prints.
#pragma once

#include <windows.h>

#include <string>

namespace kx::test {

class PeerProcess {
 public:
  // Starts "channel_peer <arguments>"; Started() tells whether it runs.
  explicit PeerProcess(const std::wstring& arguments);
  // Ends a peer that is still running.
  ~PeerProcess();
  PeerProcess(const PeerProcess&) = delete;
  PeerProcess& operator=(const PeerProcess&) = delete;

  bool Started() const { return process_ != nullptr; }
  // The next line without its end, or "<eof>" when the peer closed stdout.
  std::string ReadLine();
  // Reads lines until one starts with `prefix`; that line, or "<eof>".
  std::string ReadLineStartingWith(const std::string& prefix);
  // Waits for the peer to end; its exit code, or -1 when it did not end.
  int WaitForExit(DWORD milliseconds = 30000);
  void Kill();

 private:
  HANDLE process_ = nullptr;
  HANDLE output_ = nullptr;
};

// The value of `key=` in a line of the peer, or "" when absent.
std::string Field(const std::string& line, const std::string& key);

}  // namespace kx::test
