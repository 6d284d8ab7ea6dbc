/*
 * Converts text between UTF-8 and UTF-16 one code point at a time. NextCodePoint and AppendUtf8
 * handle the UTF-8 side, while the two public functions split and join surrogate pairs. The
 * directions treat bad input differently: malformed UTF-8 fails the whole conversion, but a stray
 * surrogate is replaced and the rest goes on.
 */
#include "utf16_text.h"

#include <cstdint>

namespace kx {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char c) {
  return (c & 0xC0) == 0x80;
}

// Decodes one code point at `pos` and advances it; nothing when malformed
// (bad lead byte, short or bad continuation, overlong form, surrogate or
// beyond U+10FFFF).
std::optional<char32_t> NextCodePoint(std::string_view s, size_t& pos) {
  // The caller must keep `pos` below the size. On failure `pos` stays where it was.
  const auto lead = static_cast<unsigned char>(s[pos]);
  size_t extra = 0;
  char32_t cp = 0;
  // The smallest code point that needs this length: C0 80 decodes to 0, below 0x80, and is refused
  // as overlong.
  char32_t minimum = 0;
  if (lead < 0x80) {
    ++pos;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    extra = 1, cp = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, cp = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, cp = lead & 0x07, minimum = 0x10000;
  } else {
    return std::nullopt;
  }
  // The bytes left include the lead, so a lead with `extra` 2 needs at least 3.
  if (s.size() - pos <= extra) {
    return std::nullopt;
  }
  for (size_t i = 1; i <= extra; ++i) {
    const auto c = static_cast<unsigned char>(s[pos + i]);
    if (!IsContinuation(c)) {
      return std::nullopt;
    }
    cp = cp << 6 | (c & 0x3F);
  }
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    return std::nullopt;
  }
  pos += extra + 1;
  return cp;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | cp >> 6);
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | cp >> 12);
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | cp >> 18);
    out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool IsHighSurrogate(char16_t u) {
  return u >= 0xD800 && u <= 0xDBFF;
}
bool IsLowSurrogate(char16_t u) {
  return u >= 0xDC00 && u <= 0xDFFF;
}

}  // namespace

std::optional<std::u16string> Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  size_t pos = 0;
  while (pos < utf8.size()) {
    const auto cp = NextCodePoint(utf8, pos);
    if (!cp) {
      return std::nullopt;
    }
    if (*cp < 0x10000) {
      out += static_cast<char16_t>(*cp);
    } else {
      // U+1F600 leaves 0xF600: its top bits 0x3D give 0xD83D, its low ten bits 0x200 give 0xDE00.
      const char32_t v = *cp - 0x10000;
      out += static_cast<char16_t>(0xD800 | v >> 10);
      out += static_cast<char16_t>(0xDC00 | (v & 0x3FF));
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  for (size_t i = 0; i < utf16.size(); ++i) {
    const char16_t u = utf16[i];
    // The bounds test comes before the look at the next unit, so a high surrogate at the very end
    // counts as lone.
    if (IsHighSurrogate(u) && i + 1 < utf16.size() && IsLowSurrogate(utf16[i + 1])) {
      AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) +
                          (static_cast<char32_t>(utf16[i + 1]) - 0xDC00));
      // The low half is already used; without this step it would also be written as a replacement.
      ++i;
    } else if (IsHighSurrogate(u) || IsLowSurrogate(u)) {
      AppendUtf8(out, kReplacement);
    } else {
      AppendUtf8(out, u);
    }
  }
  return out;
}

}  // namespace kx
