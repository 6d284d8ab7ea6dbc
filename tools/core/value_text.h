// The tools' notation for typed values: i32:5, i64:-2, str:hi, wstr:text,
// empty. Texts that hold spaces, quotes or unprintable characters are written
// quoted with C escapes: str:"two words", str:"tab\there", wstr:"\u263a".
// kxpeer reads values in this notation from its command line and prints the
// cells it receives in it, so what it prints can be given back to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kx {

// The kinds of value, numbered as their tags on the wire (and as kxlink's
// KX_LINK_KIND_*).
enum class ValueKind : uint8_t {
  kEmpty = 0,
  kNarrowText = 1,
  kInt32 = 2,
  kInt64 = 3,
  kWideText = 4,
};

// One value given on a command line, owning its text.
struct TypedValue {
  ValueKind tag = ValueKind::kEmpty;
  int64_t number = 0;
  std::string narrow;
  std::u16string wide;
};

// Parses one value text. On failure returns nothing and sets `error` to a
// message that names the bad token. Narrow texts keep the bytes given (the
// tools take their command line as UTF-8; \xHH gives any byte); wide texts
// are converted from UTF-8 to UTF-16 (\uXXXX gives any unit). Numbers are
// decimal or 0x-prefixed hexadecimal; hexadecimal may give the bit pattern
// of a negative number (i32:0xFFFFFFFF is -1).
std::optional<TypedValue> ParseValueText(std::string_view token, std::string& error);

// Parses a sequence of value texts; nothing (and `error`) at the first bad one.
std::optional<std::vector<TypedValue>> ParseValueTexts(const std::vector<std::string>& tokens,
                                                       std::string& error);

// Splits a line into tokens at white space outside double quotes, so that
// `7 str:"a b"` gives two tokens. Nothing (and `error`) for an open quote.
std::optional<std::vector<std::string>> SplitValueLine(std::string_view line, std::string& error);

// Parses a 32-bit command id: decimal (signed) or 0x-prefixed hexadecimal.
std::optional<int32_t> ParseCommandId(std::string_view text);

// The command ids ParseCommandId takes, for error messages.
inline constexpr std::string_view kCommandIdRange =
    "-2147483648 to 2147483647, or 0x0 to 0xFFFFFFFF";

// A command id as the tools print it: decimal from 0 up, the bit pattern in
// hexadecimal below 0 (the empty packet's 0xDEADBEEF), so that every printed
// id reads back through ParseCommandId.
std::string FormatCommandId(int32_t command);

// A value given or copied out, in the notation.
std::string FormatTypedValue(const TypedValue& value);

// A narrow text (up to its first NUL) or a wide text (up to its first 0
// unit) in the notation's text form, without the kind prefix.
std::string FormatNarrowText(std::string_view text);
std::string FormatWideText(std::u16string_view text);

// The mark that ends the values of a packet whose rest does not decode.
std::string FormatUndecodable(size_t bytes, size_t offset);

// The kind names of the notation: empty, str, i32, i64, wstr; "tag N" for
// any other number.
std::string ValueKindName(ValueKind kind);

}  // namespace kx
