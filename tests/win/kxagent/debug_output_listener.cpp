#include "debug_output_listener.h"

#include <cstring>

namespace kx::test {

namespace {

// The buffer's size as the system's writers expect it: the process id and
// up to 4092 bytes of text with its terminating 0.
constexpr DWORD kBufferSize = 4096;

}  // namespace

DebugOutputListener::DebugOutputListener() {
  buffer_ = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kBufferSize,
                               L"DBWIN_BUFFER");
  bufferReady_ = CreateEventW(nullptr, FALSE, FALSE, L"DBWIN_BUFFER_READY");
  dataReady_ = CreateEventW(nullptr, FALSE, FALSE, L"DBWIN_DATA_READY");
  stop_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (buffer_ == nullptr || bufferReady_ == nullptr || dataReady_ == nullptr || stop_ == nullptr) {
    return;
  }
  view_ = static_cast<const uint8_t*>(MapViewOfFile(buffer_, FILE_MAP_READ, 0, 0, kBufferSize));
  if (view_ != nullptr) {
    reader_ = std::thread([this] { Read(); });
  }
}

DebugOutputListener::~DebugOutputListener() {
  if (reader_.joinable()) {
    SetEvent(stop_);
    reader_.join();
  }
  if (view_ != nullptr) {
    UnmapViewOfFile(view_);
  }
  for (HANDLE handle : {buffer_, bufferReady_, dataReady_, stop_}) {
    if (handle != nullptr) {
      CloseHandle(handle);
    }
  }
}

void DebugOutputListener::Read() {
  const HANDLE waits[] = {dataReady_, stop_};
  for (;;) {
    SetEvent(bufferReady_);
    if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0) {
      return;
    }
    DWORD processId = 0;
    std::memcpy(&processId, view_, sizeof processId);
    const char* text = reinterpret_cast<const char*>(view_ + sizeof processId);
    const std::string received(text, strnlen(text, kBufferSize - sizeof processId));
    std::lock_guard<std::mutex> guard(lock_);
    texts_.emplace_back(processId, received);
  }
}

std::vector<std::string> DebugOutputListener::TextsFrom(DWORD processId) {
  std::lock_guard<std::mutex> guard(lock_);
  std::vector<std::string> texts;
  for (const auto& [from, text] : texts_) {
    if (from == processId) {
      texts.push_back(text);
    }
  }
  return texts;
}

}  // namespace kx::test
