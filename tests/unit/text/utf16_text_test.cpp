/*
 * Checks the two string conversions between UTF-8 and UTF-16 on whole strings. Well-formed text
 * has to survive both directions. The two directions treat bad input differently: malformed UTF-8
 * gives a result that tests false, while lone UTF-16 surrogates are still converted, with U+FFFD
 * in their place.
 */
#include "text/utf_codec.h"

#include <gtest/gtest.h>

namespace kx {
namespace {

TEST(Utf16Text, WellFormedUtf8ConvertsBothWays) {
  const struct {
    const char* utf8;
    std::u16string utf16;
  } cases[] = {
      {"", u""},
      {"A", u"A"},
      {"\xC3\xA9", u"\u00e9"},
      {"\xE2\x98\xBA", u"\u263a"},
      {"\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
      {"\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16) << c.utf8;
    EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8) << c.utf8;
  }
}

TEST(Utf16Text, MalformedUtf8IsRefused) {
  const char* cases[] = {
      "\x80",              // continuation without a lead
      "\xC3",              // cut short
      "\xE2\x98",          // cut short
      "\xC0\x80",          // overlong NUL
      "\xE0\x80\xAF",      // overlong slash
      "\xED\xA0\x80",      // a surrogate
      "\xF4\x90\x80\x80",  // beyond U+10FFFF
      "\xF8\x88\x80\x80",  // five-byte lead
      "\xC3\x28",          // bad continuation
  };
  for (const char* text : cases) {
    EXPECT_FALSE(Utf8ToUtf16(text)) << testing::PrintToString(text);
  }
}

TEST(Utf16Text, LoneSurrogatesBecomeTheReplacementCharacter) {
  // The literal is split because a hex escape takes as many hex digits as follow, so an adjacent b
  // would become part of \xD800.
  EXPECT_EQ(Utf16ToUtf8(u"a\xD800"
                        "b"),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(Utf16ToUtf8(u"\xDC00"), "\xEF\xBF\xBD");
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, u'\xD83D')), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace kx
