/*
 * Checks the text notation for typed values, such as i32:5 or str:"a b", in both directions. Texts
 * are parsed into values, appended to a packet and compared as raw cell bytes; bytes are printed
 * back and must give the same text. Further tests cover lists of values, splitting a line into
 * tokens, damaged bytes and command ids. What is refused must be named in the error, so a user can
 * find the bad token.
 */
#include "value_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "packet_text.h"

namespace kx {
namespace {

std::string Hex(const std::string& bytes) {
  std::string out;
  char buf[4];
  // The unsigned type keeps bytes from 0x80 up from being sign-extended, which would print more
  // than two digits.
  for (const unsigned char c : bytes) {
    std::snprintf(buf, sizeof buf, "%02x", c);
    out += buf;
  }
  return out;
}

// Encodes one value text into a packet's bytes, as kxpeer does.
std::string EncodedBytes(const std::string& text) {
  std::string error;
  const auto value = ParseValueText(text, error);
  // EXPECT lets the function go on, so a text that does not parse is reported as a failure and
  // gives empty bytes.
  EXPECT_TRUE(value) << text << ": " << error;
  Packet packet;
  if (value) {
    AppendValue(packet, *value);
  }
  return packet.bytes;
}

TEST(ValueText, ParsesEachKindIntoItsCellBytes) {
  struct Case {
    const char* text;
    const char* cellHex;
  };
  // A cell starts with a kind byte and numbers follow with the low byte first, so i32:5 is 02 05
  // 00 00 00. Texts carry a four byte length and a closing zero that the length leaves out. For
  // wide texts the length counts UTF-16 units, so one character outside the basic plane has length
  // 2. Hexadecimal may use the full width, which is why i32:0xDEADBEEF fits.
  const Case cases[] = {
      {"i32:5", "0205000000"},
      {"i32:-1", "02ffffffff"},
      {"i32:0xDEADBEEF", "02efbeadde"},
      {"i32:-2147483648", "0200000080"},
      {"i64:-2", "03feffffffffffffff"},
      {"i64:0x100000000", "030000000001000000"},
      {"str:abc", "010300000061626300"},
      {"str:", "010000000000"},
      {"str:\"a b\"",
       "0103000000612062"
       "00"},
      {"str:\"\\x80\\t\\\"\"",
       "0103000000"
       "80"
       "09"
       "22"
       "00"},
      {"wstr:A",
       "04010000004100"
       "0000"},
      {"wstr:",
       "0400000000"
       "0000"},
      {"wstr:\xC3\xA9",
       "0401000000e900"
       "0000"},
      {"wstr:\"\\u263a\"",
       "04010000003a26"
       "0000"},
      {"wstr:\xF0\x9F\x98\x80",
       "04020000003dd800de"
       "0000"},
      {"empty", "00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Hex(EncodedBytes(c.text)), c.cellHex) << c.text;
  }
}

TEST(ValueText, MalformedTextsGiveAnErrorNamingTheToken) {
  const char* cases[] = {
      "i32:abc",
      "i32:",
      "i32:2147483648",
      "i32:0x100000000",
      "i32:5x",
      "i64:",
      "i64:1.5",
      "i64:0x1g",
      "int:5",
      "5",
      "str:\"abc",
      "str:\"a\"b\"",
      "str:\"\\q\"",
      "str:\"\\x4\"",
      "str:\"\\x00\"",
      "wstr:\xFF",
      "str:\"\\u0100\"",
      "Empty",
      "",
  };
  for (const char* text : cases) {
    std::string error;
    EXPECT_FALSE(ParseValueText(text, error)) << text;
    EXPECT_NE(error.find("\"" + std::string(text) + "\""), std::string::npos)
        << text << " -> " << error;
  }
}

TEST(ValueText, ASequenceStopsAtTheFirstBadTokenAndNamesIt) {
  std::string error;
  EXPECT_FALSE(ParseValueTexts({"i32:1", "i64:zz", "str:x"}, error));
  EXPECT_NE(error.find("\"i64:zz\""), std::string::npos) << error;
  const auto values = ParseValueTexts({"i32:1", "str:x"}, error);
  ASSERT_TRUE(values);
  EXPECT_EQ(values->size(), 2u);
}

TEST(ValueText, SplitsLinesAtSpacesOutsideQuotes) {
  std::string error;
  // Tokens keep their quotes and escapes for the value parser to handle later. An escaped quote
  // does not end the quoted part, and runs of spaces and tabs count as one gap.
  const auto tokens = SplitValueLine("  7 str:\"a b\" \t wstr:\"q\\\" r\" i32:1 ", error);
  ASSERT_TRUE(tokens) << error;
  EXPECT_EQ(*tokens, (std::vector<std::string>{"7", "str:\"a b\"", "wstr:\"q\\\" r\"", "i32:1"}));
  EXPECT_FALSE(SplitValueLine("7 str:\"open", error));
  EXPECT_NE(error.find("str:\"open"), std::string::npos) << error;
}

TEST(ValueText, FormattedCellsParseBackToTheSameBytes) {
  // Each text is already in the form the printer chooses, with quotes only for spaces, escapes and
  // empty texts. "str:" would give the same bytes as the quoted empty text but print differently.
  // A lone surrogate survives the round trip as an escape.
  const char* texts[] = {"i32:-7",           "i64:9000000000",   "str:hi",    "str:\"two words\"",
                         "str:\"\\xe4\\n\"", "str:\"\"",         "wstr:\"\"", "wstr:\xE2\x98\xBA",
                         "wstr:\"\\x01\"",   "wstr:\"\\ud800\"", "empty"};
  for (const char* text : texts) {
    const std::string bytes = EncodedBytes(text);
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const std::string printed = FormatCells(data, bytes.size());
    EXPECT_EQ(printed, text);
    EXPECT_EQ(EncodedBytes(printed), bytes) << text << " printed as " << printed;
  }
}

TEST(ValueText, DamagedBytesPrintWhatDecodesAndMarkTheRest) {
  struct Case {
    std::string bytes;
    const char* printed;
  };
  // Lengths are given explicitly because the bytes contain NULs. In the first row a whole cell
  // takes bytes 0 to 4, leaving 4 bytes at offset 5 that are too few for another. Printing stops
  // for good at the first cell that does not decode, even if valid bytes follow. In the row with
  // "ab", the length is 5 and the cell takes all 11 bytes, but the text is shown only up to its
  // inner NUL.
  const Case cases[] = {
      {std::string("\x02\x05\x00\x00\x00\x02\x05\x00\x00", 9),
       "i32:5 <undecodable 4 bytes at offset 5>"},
      {std::string("\x07\x02\x05\x00\x00\x00", 6), "<undecodable 6 bytes at offset 0>"},
      {std::string("\x00\x01\xff\xff\xff\xff\x00", 7), "empty <undecodable 6 bytes at offset 1>"},
      {std::string("\x01\x05\x00\x00\x00"
                   "ab\0cd\0",
                   11),
       "str:ab"},
      {std::string(), ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatCells(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()),
              c.printed);
  }
}

TEST(ValueText, CommandIdsTakeDecimalAndHexadecimal) {
  EXPECT_EQ(ParseCommandId("7"), 7);
  EXPECT_EQ(ParseCommandId("-3"), -3);
  EXPECT_EQ(ParseCommandId("0xDEADBEEF"), static_cast<int32_t>(0xDEADBEEF));
  EXPECT_FALSE(ParseCommandId("seven"));
  // This is 2 to the power of 32, which no longer fits in 32 bits.
  EXPECT_FALSE(ParseCommandId("4294967296"));
  EXPECT_FALSE(ParseCommandId(""));
}

// Negative ids print as the bit pattern the help and the docs name them by
// (0xDEADBEEF, the empty packet's command); every printed id reads back.
TEST(ValueText, CommandIdsPrintInDecimalAndNegativeOnesInHexadecimal) {
  struct Case {
    int32_t command;
    const char* printed;
  };
  // The smallest value is written as a subtraction because 2147483648 does not fit an int before
  // the minus sign is applied.
  const Case cases[] = {
      {0, "0"},
      {300, "300"},
      {2147483647, "2147483647"},
      {-1, "0xFFFFFFFF"},
      {static_cast<int32_t>(0xDEADBEEF), "0xDEADBEEF"},
      {-2147483647 - 1, "0x80000000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatCommandId(c.command), c.printed);
    EXPECT_EQ(ParseCommandId(FormatCommandId(c.command)), c.command) << c.printed;
  }
}

}  // namespace
}  // namespace kx
