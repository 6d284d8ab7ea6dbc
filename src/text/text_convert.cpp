/*
 * Converts between wide text and the byte code pages with one system call per text. Each caller
 * sizes the buffer for its worst case beforehand; empty input, oversized input and a failed call
 * all give an empty string.
 */
#include "text/text_convert.h"

#include <windows.h>

#include <climits>

namespace kx {

namespace {

std::wstring MultiByteToWide(UINT codePage, std::string_view text, size_t capacity) {
  if (text.empty() || text.size() > INT_MAX || capacity > INT_MAX) {
    return {};
  }
  // The buffer must already hold its worst case: too small a buffer makes the call return 0 and
  // the text come out empty.
  std::wstring out(capacity, L'\0');
  const int written = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()),
                                          out.data(), static_cast<int>(capacity));
  out.resize(written > 0 ? static_cast<size_t>(written) : 0);
  return out;
}

}  // namespace

std::wstring AnsiToWide(std::string_view text) {
  return MultiByteToWide(CP_ACP, text, text.size() + 1);
}

std::wstring Utf8ToWide(std::string_view text) {
  // A UTF-8 byte yields at most one unit, so this is ample.
  return MultiByteToWide(CP_UTF8, text, 2 * text.size() + 1);
}

std::string WideToAnsi(std::wstring_view text) {
  const size_t capacity = 2 * text.size() + 1;
  // At the limit, 2 * (INT_MAX / 2 - 1) + 1 still fits the int that the call takes.
  if (text.empty() || text.size() > INT_MAX / 2 - 1) {
    return {};
  }
  std::string out(capacity, '\0');
  // A character that the code page lacks becomes a space.
  const int written = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()),
                                          out.data(), static_cast<int>(capacity), " ", nullptr);
  out.resize(written > 0 ? static_cast<size_t>(written) : 0);
  return out;
}

}  // namespace kx
