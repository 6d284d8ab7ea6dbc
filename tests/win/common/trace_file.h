// What a test needs to read the trace of the processes it starts: the
// variable that switches the trace on for them, and the file's lines.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kx::test {

// Sets KXAGENT_TRACE for the processes started in this scope and puts back
// what this process had before.
class TraceSetting {
 public:
  explicit TraceSetting(const wchar_t* value);
  ~TraceSetting();
  TraceSetting(const TraceSetting&) = delete;
  TraceSetting& operator=(const TraceSetting&) = delete;

 private:
  std::optional<std::wstring> previous_;
};

// The whole file, or "" when it cannot be opened.
std::string ReadFileText(const std::wstring& path);

// The lines of a trace, without their "\r\n"; a last line without one is
// marked "<no line end>".
std::vector<std::string> SplitLines(const std::string& text);

}  // namespace kx::test
