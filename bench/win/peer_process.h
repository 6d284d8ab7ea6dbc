// The peer process (kxbench_peer.exe beside this program, or one of another
// architecture): started, waited for until its window and agents are ready,
// and stopped again.
#pragma once

#include <windows.h>

#include <string>

namespace kx::bench {

// The path of `file` in the folder of the module that holds this code (the
// benchmark's program, or the bindings' DLL inside another runtime).
std::wstring BesideThisProgram(const wchar_t* file);

class PeerProcess {
 public:
  PeerProcess() = default;
  PeerProcess(const PeerProcess&) = delete;
  PeerProcess& operator=(const PeerProcess&) = delete;
  // Closes the sink window, which ends the peer, and waits for its end.
  ~PeerProcess();

  // Starts `program` (a peer built for either architecture); false when it
  // did not start or ended before it was ready.
  bool Start(const std::wstring& program);
  bool Start() { return Start(BesideThisProgram(L"kxbench_peer.exe")); }
  // The peer's message-only sink window.
  HWND Sink() const { return sink_; }
  // True when the peer runs as an x86 program (under WoW64).
  bool IsX86() const;

 private:
  PROCESS_INFORMATION process_{};
  HWND sink_ = nullptr;
};

}  // namespace kx::bench
