// Collects what other processes write with OutputDebugString while no
// debugger is attached: the system hands each text over through the shared
// buffer DBWIN_BUFFER (process id, then the text), announcing it with
// DBWIN_DATA_READY once the reader has said DBWIN_BUFFER_READY.
#pragma once

#include <windows.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kx::test {

class DebugOutputListener {
 public:
  // Listening() tells whether the buffer and both events could be made.
  DebugOutputListener();
  ~DebugOutputListener();
  DebugOutputListener(const DebugOutputListener&) = delete;
  DebugOutputListener& operator=(const DebugOutputListener&) = delete;

  bool Listening() const { return reader_.joinable(); }
  // Every text received so far from the process.
  std::vector<std::string> TextsFrom(DWORD processId);

 private:
  void Read();

  HANDLE buffer_ = nullptr;
  HANDLE bufferReady_ = nullptr;
  HANDLE dataReady_ = nullptr;
  HANDLE stop_ = nullptr;
  const uint8_t* view_ = nullptr;
  std::mutex lock_;
  std::vector<std::pair<DWORD, std::string>> texts_;
  std::thread reader_;
};

}  // namespace kx::test
