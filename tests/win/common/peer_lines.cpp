/*
 * Turns the peer's printed open line back into numbers, all three fields or nothing.
 */
#include "peer_lines.h"

#include <charconv>

namespace kx::test {

namespace {

// The number must fill the whole text: "12x" stops at the x and is refused, as is the empty text
// Field gives for a missing key.
template <typename Number>
bool ReadNumber(const std::string& text, Number& number) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  return !text.empty() && error == std::errc{} && end == text.data() + text.size();
}

}  // namespace

std::optional<OpenedAgent> ParseOpenLine(const std::string& line) {
  OpenedAgent opened;
  if (line.rfind("open ", 0) != 0 || !ReadNumber(Field(line, "result"), opened.result) ||
      !ReadNumber(Field(line, "node"), opened.node) ||
      !ReadNumber(Field(line, "window"), opened.window)) {
    return std::nullopt;
  }
  return opened;
}

}  // namespace kx::test
