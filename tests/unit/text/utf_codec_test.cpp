/*
 * Exercises the lower-level codec: validation, UTF-8 to UTF-16 into a caller's string, and
 * little-endian UTF-16 bytes back to UTF-8. The way back takes two calls, one that sizes the
 * output and one that fills it, so the helpers here chain them over a byte copy of the units.
 */
#include "text/utf_codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kx {
namespace {

// The little-endian bytes of UTF-16 units, as a cell stores them.
std::vector<uint8_t> LittleEndian(const std::u16string& units) {
  std::vector<uint8_t> bytes;
  for (char16_t unit : units) {
    bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<uint8_t>(unit >> 8));
  }
  return bytes;
}

// The size has to be asked first, since the writer gets a bare pointer and no capacity. Both calls
// take the count of units, not of bytes: the pair D83D DE00 is passed as 2 units in 4 bytes and
// yields 4 bytes of UTF-8.
std::string ToUtf8(const std::u16string& units) {
  const std::vector<uint8_t> bytes = LittleEndian(units);
  std::string out(Utf8SizeOfUtf16Le(bytes.data(), units.size()), '\0');
  Utf16LeToUtf8(bytes.data(), units.size(), out.data());
  return out;
}

TEST(Utf8, WellFormedTextsConvertBothWays) {
  struct Case {
    std::string utf8;
    std::u16string utf16;
  };
  const Case cases[] = {
      {"", u""},
      {"kx_im_name_", u"kx_im_name_"},
      {"\xC3\xA9t\xC3\xA9", u"\u00E9t\u00E9"},
      {"\xE4\xB8\xAD\xE6\x96\x87", u"\u4E2D\u6587"},
      {"\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
      {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
      {"\xEF\xBF\xBF\xF4\x8F\xBF\xBF", u"\uFFFF\xDBFF\xDFFF"},
  };
  for (const Case& c : cases) {
    std::u16string units;
    EXPECT_TRUE(IsValidUtf8(c.utf8)) << c.utf8;
    EXPECT_TRUE(Utf8ToUtf16(c.utf8, units)) << c.utf8;
    EXPECT_EQ(c.utf16, units) << c.utf8;
    EXPECT_EQ(c.utf8, ToUtf8(c.utf16)) << c.utf8;
  }
}

TEST(Utf8, MalformedTextsAreRefused) {
  const std::string cases[] = {
      "\x80",                  // a continuation byte first
      "\xC3",                  // cut short
      "\xE4\xB8",              // cut short
      "\xC0\xAF",              // overlong '/'
      "\xE0\x80\xAF",          // overlong '/'
      "\xED\xA0\x80",          // a surrogate
      "\xF4\x90\x80\x80",      // above U+10FFFF
      "\xF8\x88\x80\x80\x80",  // a five-byte form
      "ok\xFF",                // a byte no UTF-8 has
      "\xC3(",                 // a lead without its continuation
  };
  for (const std::string& text : cases) {
    // Starting with text in the output shows that a refusal empties it, even for "ok\xFF", whose
    // first two bytes are good.
    std::u16string units = u"left over";
    EXPECT_FALSE(IsValidUtf8(text)) << testing::PrintToString(text);
    EXPECT_FALSE(Utf8ToUtf16(text, units)) << testing::PrintToString(text);
    EXPECT_TRUE(units.empty());
  }
}

TEST(Utf16, UnpairedSurrogatesBecomeTheReplacementCharacter) {
  EXPECT_EQ(
      "\xEF\xBF\xBD"
      "a",
      ToUtf8(u"\xD83D"
             u"a"));
  EXPECT_EQ("a\xEF\xBF\xBD", ToUtf8(u"a\xDE00"));
  // A low surrogate followed by a high one is no pair, so each gets its own replacement.
  EXPECT_EQ("\xEF\xBF\xBD\xEF\xBF\xBD", ToUtf8(u"\xDE00\xD83D"));
}

TEST(Utf16, UnitsAreReadFromAnyAlignment) {
  const std::vector<uint8_t> aligned = LittleEndian(u"\u00E9x");
  // One leading byte puts the units at an odd address. Its value 0xAA would show up in the output
  // if reading began a byte early.
  std::vector<uint8_t> shifted(aligned.size() + 1, 0xAA);
  std::copy(aligned.begin(), aligned.end(), shifted.begin() + 1);
  std::string out(Utf8SizeOfUtf16Le(shifted.data() + 1, 2), '\0');
  Utf16LeToUtf8(shifted.data() + 1, 2, out.data());
  EXPECT_EQ("\xC3\xA9x", out);
}

}  // namespace
}  // namespace kx
