#include "trace_file.h"

#include <windows.h>

#include "win32/scoped_handle.h"

namespace kx::test {

namespace {

constexpr wchar_t kTraceVariable[] = L"KXAGENT_TRACE";

}  // namespace

TraceSetting::TraceSetting(const wchar_t* value) {
  wchar_t previous[MAX_PATH];
  const DWORD units = GetEnvironmentVariableW(kTraceVariable, previous, MAX_PATH);
  if (units > 0 && units < MAX_PATH) {
    previous_ = std::wstring(previous, units);
  }
  SetEnvironmentVariableW(kTraceVariable, value);
}

TraceSetting::~TraceSetting() {
  SetEnvironmentVariableW(kTraceVariable, previous_ ? previous_->c_str() : nullptr);
}

std::string ReadFileText(const std::wstring& path) {
  const ScopedHandle file(CreateFileW(path.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                      nullptr));
  if (!file) {
    return "";
  }
  std::string text;
  char chunk[4096];
  DWORD read = 0;
  while (ReadFile(file.Get(), chunk, sizeof chunk, &read, nullptr) && read > 0) {
    text.append(chunk, read);
  }
  return text;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  if (start < text.size()) {
    lines.push_back(text.substr(start) + "<no line end>");
  }
  return lines;
}

}  // namespace kx::test
