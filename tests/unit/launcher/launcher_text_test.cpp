#include "launcher/launcher_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace kx {
namespace {

// A view keeps its length, so "\0\0\0"sv passes three bytes where the plain literal would end at
// the first zero.
struct EncodeCase {
  std::string_view bytes;
  std::wstring expected;
};

class EncodeLauncherTextTest : public testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeLauncherTextTest, EncodesBytesAsSubstitutedBase64) {
  EXPECT_EQ(EncodeLauncherText(GetParam().bytes), GetParam().expected);
}

using namespace std::string_view_literals;

// Worked case: FB FF is the bits 111110 111111 1111, filled up with two zeros to the sextets 62,
// 63 and 60, hence "#$8" and one '='.
INSTANTIATE_TEST_SUITE_P(
    Texts, EncodeLauncherTextTest,
    testing::Values(EncodeCase{"abc", L"YWJj"}, EncodeCase{"ab", L"YWI="}, EncodeCase{"a", L"YQ=="},
                    EncodeCase{"", L""}, EncodeCase{"\xFB\xFF", L"#$8="},
                    EncodeCase{"\xFB\xFF\xBF", L"#$#$"}, EncodeCase{"abcd", L"YWJjZA=="},
                    // Bytes are taken as they are: no code page, no stop at 0.
                    EncodeCase{"\0\0\0"sv, L"AAAA"}, EncodeCase{"\xFF\xFF\xFF", L"$$$$"},
                    EncodeCase{"Hello, world!", L"SGVsbG8sIHdvcmxkIQ=="},
                    EncodeCase{"\xC3\xA9t\xC3\xA9", L"w6l0w6k="}));

TEST(EncodeLauncherTextTest, UsesEverySextetInOrder) {
  // 0x00 0x10 0x83 0x10 0x51 0x87 ... walks the alphabet: each three bytes
  // hold four consecutive sextets.
  std::string bytes;
  for (unsigned sextet = 0; sextet < 64; sextet += 4) {
    // For sextet 0 this packs 0, 1, 2, 3 into 0x001083, the bytes 00 10 83. Sixteen such groups
    // give 48 bytes and 64 characters without padding.
    const unsigned group = sextet << 18 | (sextet + 1) << 12 | (sextet + 2) << 6 | (sextet + 3);
    bytes.push_back(static_cast<char>(group >> 16));
    bytes.push_back(static_cast<char>(group >> 8));
    bytes.push_back(static_cast<char>(group));
  }
  std::wstring expected(kBase64Alphabet.begin(), kBase64Alphabet.end());
  expected[62] = L'#';
  expected[63] = L'$';
  EXPECT_EQ(EncodeLauncherText(bytes), expected);
}

}  // namespace
}  // namespace kx
