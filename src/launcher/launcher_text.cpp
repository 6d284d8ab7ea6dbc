#include "launcher/launcher_text.h"

#include <cstdint>

namespace kx {

namespace {

wchar_t LauncherDigit(uint32_t sextet) {
  const char digit = kBase64Alphabet[sextet & 0x3F];
  switch (digit) {
    case '+':
      return L'#';
    case '/':
      return L'$';
    default:
      return static_cast<wchar_t>(digit);
  }
}

// Appends the four characters of up to three bytes held in the top 24 bits
// of `group`; `bytes` < 3 pads with '='.
void AppendGroup(uint32_t group, size_t bytes, std::wstring& out) {
  out.push_back(LauncherDigit(group >> 18));
  out.push_back(LauncherDigit(group >> 12));
  out.push_back(bytes > 1 ? LauncherDigit(group >> 6) : L'=');
  out.push_back(bytes > 2 ? LauncherDigit(group) : L'=');
}

uint32_t Byte(std::string_view text, size_t index) {
  return index < text.size() ? static_cast<uint8_t>(text[index]) : 0;
}

}  // namespace

std::wstring EncodeLauncherText(std::string_view text) {
  std::wstring out;
  out.reserve((text.size() + 2) / 3 * 4);
  for (size_t i = 0; i < text.size(); i += 3) {
    const uint32_t group = Byte(text, i) << 16 | Byte(text, i + 1) << 8 | Byte(text, i + 2);
    AppendGroup(group, text.size() - i, out);
  }
  return out;
}

}  // namespace kx
