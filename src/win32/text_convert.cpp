#include "win32/text_convert.h"

#include <windows.h>

#include <array>
#include <climits>
#include <cstring>

namespace kx {

namespace {

std::wstring MultiByteToWide(UINT codePage, std::string_view text, size_t capacity) {
  if (text.empty() || text.size() > INT_MAX || capacity > INT_MAX) {
    return {};
  }
  std::wstring out(capacity, L'\0');
  const int written = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()),
                                          out.data(), static_cast<int>(capacity));
  out.resize(written > 0 ? static_cast<size_t>(written) : 0);
  return out;
}

// Units before the first 0 unit, at most maxUnits; read bytewise because the
// units may lie at an odd address.
size_t StoredUnitCount(const uint8_t* units, size_t maxUnits) {
  size_t count = 0;
  while (count < maxUnits && (units[2 * count] | units[2 * count + 1]) != 0) {
    ++count;
  }
  return count;
}

// Short texts at an odd address are copied into a stack buffer, so the usual
// read needs no allocation.
constexpr size_t kStackUnits = 256;

}  // namespace

std::wstring AnsiToWide(std::string_view text) {
  return MultiByteToWide(CP_ACP, text, text.size() + 1);
}

std::wstring Utf8ToWide(std::string_view text) {
  return MultiByteToWide(CP_UTF8, text, 2 * text.size() + 1);
}

std::string WideToAnsi(std::wstring_view text) {
  std::string out;
  WideToAnsi(text, out);
  return out;
}

void WideToAnsi(std::wstring_view text, std::string& out) {
  out.clear();
  if (text.empty() || text.size() > INT_MAX / 2 - 1) {
    return;
  }
  const size_t capacity = 2 * text.size() + 1;
  out.resize(capacity);
  const int written = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()),
                                          out.data(), static_cast<int>(capacity), " ", nullptr);
  out.resize(written > 0 ? static_cast<size_t>(written) : 0);
}

void StoredWideToAnsi(const uint8_t* units, size_t maxUnits, std::string& out) {
  const size_t count = units == nullptr ? 0 : StoredUnitCount(units, maxUnits);
  static_assert(sizeof(wchar_t) == 2, "UTF-16 wchar_t");
  if (reinterpret_cast<uintptr_t>(units) % alignof(wchar_t) == 0) {
    WideToAnsi({reinterpret_cast<const wchar_t*>(units), count}, out);
    return;
  }
  if (count <= kStackUnits) {
    std::array<wchar_t, kStackUnits> aligned;
    std::memcpy(aligned.data(), units, 2 * count);
    WideToAnsi({aligned.data(), count}, out);
    return;
  }
  std::wstring aligned(count, L'\0');
  std::memcpy(aligned.data(), units, 2 * count);
  WideToAnsi(aligned, out);
}

}  // namespace kx
