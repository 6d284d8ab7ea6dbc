#include "launcher/path_text.h"

#include <gtest/gtest.h>

#include <string>

namespace kx {
namespace {

struct TextCase {
  std::wstring input;
  std::wstring expected;
};

class ParentDirectoryTest : public testing::TestWithParam<TextCase> {};

TEST_P(ParentDirectoryTest, GivesTheFolderBeforeTheLastSeparator) {
  const std::wstring input = GetParam().input;
  EXPECT_EQ(ParentDirectory(input), GetParam().expected);
  EXPECT_EQ(input, GetParam().input) << "the argument is left alone";
}

// One trailing separator is dropped, the text is cut at the last one left, and slashes become
// backslashes: "C:/Games\Kit/" becomes "C:/Games\Kit", then "C:\Games". "C:\" shrinks to "C:",
// which has no separator left, so the result is empty.
INSTANTIATE_TEST_SUITE_P(
    Paths, ParentDirectoryTest,
    testing::Values(TextCase{L"C:/Games/Kit/launcher.exe", L"C:\\Games\\Kit"},
                    TextCase{L"C:\\Games\\Kit\\", L"C:\\Games"},
                    TextCase{L"C:\\Games\\Kit\\launcher.exe", L"C:\\Games\\Kit"},
                    TextCase{L"C:/Games\\Kit/", L"C:\\Games"},
                    // Only one trailing separator is dropped.
                    TextCase{L"C:\\Games\\\\", L"C:\\Games"}, TextCase{L"C:\\", L""},
                    TextCase{L"launcher.exe", L""}, TextCase{L"\\", L""}, TextCase{L"/", L""},
                    TextCase{L"\\launcher.exe", L""}, TextCase{L"", L""}));

class TrimWhitespaceTest : public testing::TestWithParam<TextCase> {};

TEST_P(TrimWhitespaceTest, RemovesOuterWhitespaceOnly) {
  std::wstring text = GetParam().input;
  TrimWhitespace(text);
  EXPECT_EQ(text, GetParam().expected);
}

// Space, tab, carriage return, line feed, vertical tab and form feed are stripped at both ends, in
// any mix; the run inside "a \t b" stays.
INSTANTIATE_TEST_SUITE_P(
    Texts, TrimWhitespaceTest,
    testing::Values(TextCase{L"  C:\\Kit\\a.exe  ", L"C:\\Kit\\a.exe"},
                    TextCase{L"\t\r\n C:\\My Games\\a.exe \v\f", L"C:\\My Games\\a.exe"},
                    TextCase{L"C:\\Kit\\a.exe\t", L"C:\\Kit\\a.exe"},
                    TextCase{L"\tC:\\Kit\\a.exe", L"C:\\Kit\\a.exe"}, TextCase{L"x", L"x"},
                    TextCase{L" x ", L"x"}, TextCase{L"a \t b", L"a \t b"},
                    TextCase{L" \t \t ", L""}, TextCase{L" ", L""}, TextCase{L"", L""}));

class StripQuotesTest : public testing::TestWithParam<TextCase> {};

TEST_P(StripQuotesTest, RemovesOuterQuotesOnly) {
  std::wstring text = GetParam().input;
  StripQuotes(text);
  EXPECT_EQ(text, GetParam().expected);
}

// Each end is stripped of its whole run of quotes on its own, so two in front and three behind all
// go, and an unmatched one goes too. A space outside the quotes shields them: to lose both, text
// must be trimmed first.
INSTANTIATE_TEST_SUITE_P(Texts, StripQuotesTest,
                         testing::Values(TextCase{L"\"C:\\Kit\\a.exe\"", L"C:\\Kit\\a.exe"},
                                         TextCase{L"\"\"C:\\Kit\\a.exe\"\"\"", L"C:\\Kit\\a.exe"},
                                         TextCase{L"\"C:\\Kit\\a.exe", L"C:\\Kit\\a.exe"},
                                         TextCase{L"C:\\Kit\\a.exe\"", L"C:\\Kit\\a.exe"},
                                         TextCase{L"a\"b", L"a\"b"}, TextCase{L"\"a\"b\"", L"a\"b"},
                                         // Nothing but quotes is removed: spaces outside them stay.
                                         TextCase{L" \"a\" ", L" \"a\" "}, TextCase{L"\"\"", L""},
                                         TextCase{L"\"", L""}, TextCase{L"", L""}));

}  // namespace
}  // namespace kx
