// The text of the "key=value ..." lines that helper programs print, in
// which byte strings travel as lowercase hex.
#pragma once

#include <string>

namespace kx::test {

inline std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const char signed_byte : bytes) {
    const auto byte = static_cast<unsigned char>(signed_byte);
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
  }
  return text;
}

// The value of `key=` in a line, or "" when absent.
inline std::string Field(const std::string& line, const std::string& key) {
  const std::string marker = key + "=";
  size_t at = line.find(marker);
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
