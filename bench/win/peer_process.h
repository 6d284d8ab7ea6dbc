// The peer process (kxbench_peer.exe beside this program): started, waited
// for until its window and agents are ready, and stopped again.
#pragma once

#include <windows.h>

#include <string>

namespace kx::bench {

// The path of `file` in the folder of this program.
std::wstring BesideThisProgram(const wchar_t* file);

class PeerProcess {
 public:
  PeerProcess() = default;
  PeerProcess(const PeerProcess&) = delete;
  PeerProcess& operator=(const PeerProcess&) = delete;
  // Closes the sink window, which ends the peer, and waits for its end.
  ~PeerProcess();

  // False when the peer did not start or ended before it was ready.
  bool Start();
  // The peer's message-only sink window.
  HWND Sink() const { return sink_; }

 private:
  PROCESS_INFORMATION process_{};
  HWND sink_ = nullptr;
};

}  // namespace kx::bench
