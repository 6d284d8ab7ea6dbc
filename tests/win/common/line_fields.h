// The text of the "key=value ..." lines that helper programs print and of
// the commands they read, in which byte strings travel as lowercase hex.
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

inline int HexDigit(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  return -1;
}

// The bytes of a hex text; a malformed text gives what decoded before it.
inline std::string FromHex(const std::string& hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    const int high = HexDigit(hex[i]);
    const int low = HexDigit(hex[i + 1]);
    if (high < 0 || low < 0) {
      break;
    }
    bytes += static_cast<char>(high << 4 | low);
  }
  return bytes;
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
