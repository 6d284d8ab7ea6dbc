/*
 * Converts typed values between the tools' text notation and TypedValue, in both directions. For
 * reading, a line is split into tokens, each token is divided at its first colon, and the rest
 * goes to the integer parser or, for texts, through a TextBuilder that gathers characters and
 * escapes. For writing, a text stays bare when the splitter and the parser would take it back
 * unchanged, and is otherwise quoted with escapes the parser knows. The two sides must therefore
 * change together: a new escape or a wider set of bare characters on one side needs its match on
 * the other.
 */
#include "value_text.h"

#include <charconv>
#include <cstdio>
#include <limits>

#include "text/utf_codec.h"

namespace kx {

namespace {

constexpr std::string_view kHexDigits = "0123456789abcdef";

std::string BadToken(std::string_view token, std::string_view why) {
  return "bad value \"" + std::string(token) + "\": " + std::string(why);
}

// A number of at most `bits` bits: signed decimal within range, or
// hexadecimal up to 2^bits - 1 read as the bit pattern of a signed number.
std::optional<int64_t> ParseInteger(std::string_view text, int bits) {
  // A bare "0x" is too short for this branch and fails as a decimal, as does "-0x1", whose first
  // character is the sign.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    uint64_t u = 0;
    const auto [end, ec] = std::from_chars(text.data() + 2, text.data() + text.size(), u, 16);
    // Both tests are needed: from_chars succeeds on "0x1g" but stops at the g, so only the end
    // pointer shows the leftover.
    if (ec != std::errc{} || end != text.data() + text.size()) {
      return std::nullopt;
    }
    if (bits == 32) {
      if (u > std::numeric_limits<uint32_t>::max()) {
        return std::nullopt;
      }
      // Going through int32_t gives the sign: 0xFFFFFFFF becomes -1, where widening it directly
      // would give 4294967295.
      return static_cast<int32_t>(static_cast<uint32_t>(u));
    }
    return static_cast<int64_t>(u);
  }
  int64_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, 10);
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) {
    return std::nullopt;
  }
  // Decimals are read with 64 bits first, so 2147483648 parses and must be refused here for a
  // 32-bit value.
  if (bits == 32 &&
      (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())) {
    return std::nullopt;
  }
  return v;
}

// Every character must be a hexadecimal digit. The caller passes two or four of them, so the value
// cannot overflow.
std::optional<uint32_t> ParseHexDigits(std::string_view text) {
  uint32_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, 16);
  if (ec != std::errc{} || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return v;
}

// Collects the characters of a text value: UTF-8 runs and single code units
// from escapes, into narrow bytes or UTF-16 units.
class TextBuilder {
 public:
  explicit TextBuilder(bool wide) : wide_(wide) {}

  // Only collects: a character may span several bytes, so conversion waits until the run is
  // complete.
  void AddUtf8(char c) { run_ += c; }
  // False when the unit cannot stand in this kind of text.
  bool AddUnit(uint32_t unit) {
    if (unit == 0 || (!wide_ && unit > 0xFF)) {
      return false;
    }
    // The pending run goes out first, or the unit would land ahead of the characters written
    // before it.
    if (!Flush()) {
      return false;
    }
    if (wide_) {
      wide_text_ += static_cast<char16_t>(unit);
    } else {
      narrow_text_ += static_cast<char>(unit);
    }
    return true;
  }
  bool Flush() {
    if (wide_) {
      const auto units = Utf8ToUtf16(run_);
      if (!units) {
        return false;
      }
      wide_text_ += *units;
    } else {
      // Narrow bytes are taken unchecked, so only a wide text can fail here.
      narrow_text_ += run_;
    }
    run_.clear();
    return true;
  }
  // Complete only after a last Flush, since characters may still wait in the run. The text of the
  // other width stays empty.
  std::string& Narrow() { return narrow_text_; }
  std::u16string& Wide() { return wide_text_; }

 private:
  bool wide_;
  std::string run_;
  std::string narrow_text_;
  std::u16string wide_text_;
};

// The body of a quoted text, between its quotes. Returns an error text, or
// empty on success.
std::string ParseQuotedBody(std::string_view body, TextBuilder& out) {
  for (size_t i = 0; i < body.size(); ++i) {
    const char c = body[i];
    if (c == '"') {
      return "a quote inside a quoted text must be written \\\"";
    }
    if (c != '\\') {
      out.AddUtf8(c);
      continue;
    }
    // Steps onto the character after the backslash; a body that ends there has nothing to escape.
    if (++i == body.size()) {
      return "the text ends in a lone backslash";
    }
    const char e = body[i];
    const size_t digits = e == 'x' ? 2 : e == 'u' ? 4 : 0;
    if (digits != 0) {
      // The length is checked first because substr would clip silently and take \x4 at the end of
      // the body for a whole escape. In \x41b, the index moves from the x past 4 and 1, and the
      // loop's own step then reaches b.
      const auto unit =
          body.size() - i - 1 >= digits ? ParseHexDigits(body.substr(i + 1, digits)) : std::nullopt;
      if (!unit || !out.AddUnit(*unit)) {
        return "bad escape \\" + std::string(body.substr(i, digits + 1));
      }
      i += digits;
      continue;
    }
    const char plain = e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e;
    // An unchanged character was not translated, so it is an unknown escape unless it is the
    // backslash or the quote, which stand for themselves.
    if (plain != '\\' && plain != '"' && plain == e) {
      return std::string("unknown escape \\") + e;
    }
    out.AddUtf8(plain);
  }
  return out.Flush() ? std::string() : std::string("the text is not valid UTF-8");
}

std::optional<TypedValue> ParseText(std::string_view token, std::string_view text, bool wide,
                                    std::string& error) {
  TextBuilder builder(wide);
  if (!text.empty() && text.front() == '"') {
    // A lone quote is both the first and the last character, so the size test is what catches it.
    if (text.size() < 2 || text.back() != '"') {
      error = BadToken(token, "the quoted text has no closing quote");
      return std::nullopt;
    }
    const std::string why = ParseQuotedBody(text.substr(1, text.size() - 2), builder);
    if (!why.empty()) {
      error = BadToken(token, why);
      return std::nullopt;
    }
  } else {
    // Outside quotes there are no escapes: str:a\n holds a backslash and an n. An empty text is
    // accepted.
    for (const char c : text) {
      if (c == '\0') {
        error = BadToken(token, "a text cannot hold a NUL");
        return std::nullopt;
      }
      builder.AddUtf8(c);
    }
    if (!builder.Flush()) {
      error = BadToken(token, "the text is not valid UTF-8");
      return std::nullopt;
    }
  }
  TypedValue value;
  value.tag = wide ? ValueKind::kWideText : ValueKind::kNarrowText;
  value.narrow = std::move(builder.Narrow());
  value.wide = std::move(builder.Wide());
  return value;
}

// The space is left out although it is printable: a bare text with a space would be split into two
// tokens.
bool IsPlainAscii(uint32_t c) {
  return c > 0x20 && c < 0x7F && c != '"' && c != '\\';
}

void AppendEscapedAscii(std::string& out, uint32_t c) {
  switch (c) {
    case '"':
      out += "\\\"";
      return;
    case '\\':
      out += "\\\\";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\r':
      out += "\\r";
      return;
    case '\t':
      out += "\\t";
      return;
    default:
      break;
  }
  if (c >= 0x20 && c < 0x7F) {
    out += static_cast<char>(c);
    return;
  }
  const bool unit = c > 0xFF;
  out += unit ? "\\u" : "\\x";
  for (int shift = unit ? 12 : 4; shift >= 0; shift -= 4) {
    out += kHexDigits[c >> shift & 0xF];
  }
}

std::string Quoted(const std::string& body) {
  return "\"" + body + "\"";
}

bool IsSurrogate(char16_t u) {
  return u >= 0xD800 && u <= 0xDFFF;
}
bool IsHighSurrogate(char16_t u) {
  return u >= 0xD800 && u <= 0xDBFF;
}
bool IsLowSurrogate(char16_t u) {
  return u >= 0xDC00 && u <= 0xDFFF;
}

}  // namespace

std::optional<TypedValue> ParseValueText(std::string_view token, std::string& error) {
  if (token == "empty") {
    return TypedValue{};
  }
  // Only the first colon divides, so str:a:b holds the text a:b.
  const size_t colon = token.find(':');
  if (colon == std::string_view::npos) {
    error = BadToken(token, "expected empty or kind:value with kind i32, i64, str or wstr");
    return std::nullopt;
  }
  const std::string_view kind = token.substr(0, colon);
  const std::string_view text = token.substr(colon + 1);
  if (kind == "i32" || kind == "i64") {
    const bool is32 = kind == "i32";
    const auto number = ParseInteger(text, is32 ? 32 : 64);
    if (!number) {
      error = BadToken(token, is32 ? "expected an i32 from -2147483648 to 2147483647, or 0x0 to "
                                     "0xFFFFFFFF"
                                   : "expected an i64 from -9223372036854775808 to "
                                     "9223372036854775807, or 0x0 to 0xFFFFFFFFFFFFFFFF");
      return std::nullopt;
    }
    TypedValue value;
    value.tag = is32 ? ValueKind::kInt32 : ValueKind::kInt64;
    value.number = *number;
    return value;
  }
  if (kind == "str" || kind == "wstr") {
    return ParseText(token, text, kind == "wstr", error);
  }
  error = BadToken(token, "unknown kind \"" + std::string(kind) + "\" (use i32, i64, str or wstr)");
  return std::nullopt;
}

// An empty list of tokens gives an empty list of values, which is not the same as the failure
// result.
std::optional<std::vector<TypedValue>> ParseValueTexts(const std::vector<std::string>& tokens,
                                                       std::string& error) {
  std::vector<TypedValue> values;
  values.reserve(tokens.size());
  for (const std::string& token : tokens) {
    auto value = ParseValueText(token, error);
    if (!value) {
      return std::nullopt;
    }
    values.push_back(std::move(*value));
  }
  return values;
}

// The tokens keep their quotes and escapes, because the value parser needs them to tell a quoted
// text from a bare one.
std::optional<std::vector<std::string>> SplitValueLine(std::string_view line, std::string& error) {
  std::vector<std::string> tokens;
  std::string current;
  bool inQuotes = false;
  bool inToken = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (!inQuotes && (c == ' ' || c == '\t')) {
      if (inToken) {
        tokens.push_back(std::move(current));
        current.clear();
        inToken = false;
      }
      continue;
    }
    inToken = true;
    current += c;
    // An escaped character is copied together with its backslash, so that \" does not close the
    // text: str:"a\" b" 5 gives two tokens.
    if (inQuotes && c == '\\' && i + 1 < line.size()) {
      current += line[++i];
    } else if (c == '"') {
      inQuotes = !inQuotes;
    }
  }
  if (inQuotes) {
    error = "bad value \"" + current + "\": the quoted text has no closing quote";
    return std::nullopt;
  }
  // The last token has no white space after it to end it, so it is added here.
  if (inToken) {
    tokens.push_back(std::move(current));
  }
  return tokens;
}

std::optional<int32_t> ParseCommandId(std::string_view text) {
  const auto number = ParseInteger(text, 32);
  if (!number) {
    return std::nullopt;
  }
  return static_cast<int32_t>(*number);
}

std::string FormatCommandId(int32_t command) {
  if (command >= 0) {
    return std::to_string(command);
  }
  char text[16];
  // -559038737 prints as 0xDEADBEEF. The buffer needs 11 characters: the prefix, eight digits and
  // the NUL.
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(static_cast<uint32_t>(command)));
  return text;
}

std::string FormatNarrowText(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  // An empty text counts as not plain and prints as a pair of quotes, so that it stays visible.
  bool plain = !text.empty();
  for (const char c : text) {
    plain = plain && IsPlainAscii(static_cast<unsigned char>(c));
  }
  if (plain) {
    return std::string(text);
  }
  std::string body;
  for (const char c : text) {
    AppendEscapedAscii(body, static_cast<unsigned char>(c));
  }
  return Quoted(body);
}

std::string FormatWideText(std::u16string_view text) {
  text = text.substr(0, text.find(u'\0'));
  bool plain = !text.empty();
  std::string body;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t u = text[i];
    // A full pair is written as one character and its second unit skipped. A lone surrogate falls
    // through to the escape, which keeps its number, where Utf16ToUtf8 would replace it with
    // U+FFFD.
    if (IsHighSurrogate(u) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      body += Utf16ToUtf8(text.substr(i, 2));
      ++i;
    } else if (u >= 0xA0 && !IsSurrogate(u)) {
      // Characters from 0xA0 up are printed as they are and do not force quotes; the controls from
      // 0x7F to 0x9F are escaped below.
      body += Utf16ToUtf8(text.substr(i, 1));
    } else {
      plain = plain && IsPlainAscii(u);
      AppendEscapedAscii(body, u);
    }
  }
  return plain ? body : Quoted(body);
}

std::string ValueKindName(ValueKind kind) {
  switch (kind) {
    case ValueKind::kEmpty:
      return "empty";
    case ValueKind::kNarrowText:
      return "str";
    case ValueKind::kInt32:
      return "i32";
    case ValueKind::kInt64:
      return "i64";
    case ValueKind::kWideText:
      return "wstr";
    default:
      return "tag " + std::to_string(static_cast<int>(kind));
  }
}

std::string FormatTypedValue(const TypedValue& value) {
  switch (value.tag) {
    case ValueKind::kEmpty:
      return "empty";
    case ValueKind::kNarrowText:
      return "str:" + FormatNarrowText(value.narrow);
    case ValueKind::kInt32:
      return "i32:" + std::to_string(value.number);
    case ValueKind::kInt64:
      return "i64:" + std::to_string(value.number);
    case ValueKind::kWideText:
      return "wstr:" + FormatWideText(value.wide);
  }
  // Reached by a tag outside the enumeration, which prints as "tag N" without its content.
  return ValueKindName(value.tag);
}

std::string FormatUndecodable(size_t bytes, size_t offset) {
  return "<undecodable " + std::to_string(bytes) + " bytes at offset " + std::to_string(offset) +
         ">";
}

}  // namespace kx
