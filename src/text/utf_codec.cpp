/*
 * Decodes and encodes one code point at a time, with different strictness in each direction. From
 * UTF-8, the first malformed sequence ends the loop and the whole text is refused. From UTF-16
 * nothing is refused, since unpaired surrogates are replaced. That direction makes two passes over
 * the same units, one to measure and one to write, and the second writes without a bounds check,
 * so both must read and count units alike.
 */
#include "text/utf_codec.h"

namespace kx {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

// The code point of the sequence at `at`, moving `at` past it; false for a
// sequence that is not well-formed.
bool NextCodePoint(std::string_view text, size_t& at, char32_t& point) {
  // The caller guarantees at < text.size(), which also keeps the subtraction in the length check
  // below from wrapping.
  const auto lead = static_cast<unsigned char>(text[at]);
  size_t length = 0;
  // The smallest code point that needs this length. The bytes C0 80 decode to 0, below 0x80, and
  // are refused as overlong.
  char32_t least = 0;
  if (lead < 0x80) {
    point = lead;
    ++at;
    return true;
  }
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    least = 0x80;
    point = lead & 0x1Fu;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    least = 0x800;
    point = lead & 0x0Fu;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    least = 0x10000;
    point = lead & 0x07u;
  } else {
    // A stray continuation byte, or a lead of F8 and above, starts no sequence.
    return false;
  }
  if (text.size() - at < length) {
    return false;
  }
  for (size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[at + i]);
    if (!IsContinuation(byte)) {
      return false;
    }
    point = point << 6 | (byte & 0x3Fu);
  }
  at += length;
  // `at` has already moved when this turns out false; the callers stop there and do not use it
  // again.
  return point >= least && point <= 0x10FFFF && (point < 0xD800 || point > 0xDFFF);
}

// The units of little-endian UTF-16 stored at any byte alignment.
struct StoredUnits {
  const uint8_t* bytes;
  char16_t operator[](size_t index) const {
    // Bytes AC 20 give 0x20AC. Reading bytewise avoids a misaligned 16-bit load.
    return static_cast<char16_t>(bytes[2 * index] | bytes[2 * index + 1] << 8);
  }
};

bool IsHighSurrogate(char16_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The code point starting at unit `at`, moving `at` past it; an unpaired
// surrogate reads as U+FFFD.
template <typename Units>
char32_t NextUtf16(const Units& units, size_t count, size_t& at) {
  const char16_t unit = units[at++];
  // Without a low surrogate next, `at` stays on the following unit, which is then read for itself:
  // D800 0041 gives U+FFFD and then "A".
  if (IsHighSurrogate(unit) && at < count && IsLowSurrogate(units[at])) {
    const char16_t low = units[at++];
    // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    return 0x10000 + (static_cast<char32_t>(unit - 0xD800) << 10) + (low - 0xDC00u);
  }
  return IsHighSurrogate(unit) || IsLowSurrogate(unit) ? kReplacement : unit;
}

size_t Utf8Length(char32_t point) {
  return point < 0x80 ? 1 : point < 0x800 ? 2 : point < 0x10000 ? 3 : 4;
}

// Units is StoredUnits or a u16string_view; only indexing is asked of it.
template <typename Units>
size_t Utf8SizeOf(const Units& units, size_t count) {
  size_t size = 0;
  for (size_t at = 0; at < count;) {
    size += Utf8Length(NextUtf16(units, count, at));
  }
  return size;
}

// `out` must have room for Utf8SizeOf bytes of the same units; no terminator is written.
template <typename Units>
void WriteUtf8(const Units& units, size_t count, char* out) {
  // Indexed by sequence length; lengths 0 and 1 are not looked up.
  static constexpr unsigned char kLeads[] = {0, 0, 0xC0, 0xE0, 0xF0};
  for (size_t at = 0; at < count;) {
    char32_t point = NextUtf16(units, count, at);
    const size_t length = Utf8Length(point);
    if (length == 1) {
      *out++ = static_cast<char>(point);
      continue;
    }
    // Fills from the last byte back, six bits at a time, leaving the lead's bits in `point`.
    // U+20AC writes AC, then 82, and the remaining 2 makes the lead E2.
    for (size_t i = length - 1; i > 0; --i) {
      out[i] = static_cast<char>(0x80 | (point & 0x3F));
      point >>= 6;
    }
    out[0] = static_cast<char>(kLeads[length] | point);
    out += length;
  }
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
  char32_t point = 0;
  for (size_t at = 0; at < text.size();) {
    if (!NextCodePoint(text, at, point)) {
      return false;
    }
  }
  return true;
}

bool Utf8ToUtf16(std::string_view text, std::u16string& out) {
  out.clear();
  char32_t point = 0;
  for (size_t at = 0; at < text.size();) {
    if (!NextCodePoint(text, at, point)) {
      // Drops the units converted before the bad sequence, so that no partial text is left behind.
      out.clear();
      return false;
    }
    if (point < 0x10000) {
      out.push_back(static_cast<char16_t>(point));
    } else {
      // The reverse of the pairing in NextUtf16: 0x1F600 leaves 0xF600, whose upper bits 0x3D give
      // D83D and lower ten bits 0x200 give DE00.
      point -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (point >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (point & 0x3FF)));
    }
  }
  return true;
}

std::optional<std::u16string> Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  if (!Utf8ToUtf16(text, out)) {
    return std::nullopt;
  }
  return out;
}

size_t Utf8SizeOfUtf16Le(const uint8_t* units, size_t count) {
  return Utf8SizeOf(StoredUnits{units}, count);
}

void Utf16LeToUtf8(const uint8_t* units, size_t count, char* out) {
  WriteUtf8(StoredUnits{units}, count, out);
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out(Utf8SizeOf(text, text.size()), '\0');
  WriteUtf8(text, text.size(), out.data());
  return out;
}

}  // namespace kx
