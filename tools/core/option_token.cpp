/*
 * Tells options from values by a leading "--" with text after it; the cursor's look-ahead and
 * value gathering rely on the same test, while ValueOf takes whatever comes next.
 */
#include "option_token.h"

namespace kx {

bool IsOptionArgument(std::string_view arg) {
  return arg.size() > 2 && arg.substr(0, 2) == "--";
}

OptionToken SplitOptionToken(std::string_view arg) {
  const size_t equals = arg.find('=');
  // An '=' at index 2 would leave no name, so "--=x" stays whole; "--a=b=c" splits into "--a" and
  // "b=c".
  if (!IsOptionArgument(arg) || equals == std::string_view::npos || equals == 2) {
    return {arg, std::nullopt};
  }
  return {arg.substr(0, equals), arg.substr(equals + 1)};
}

bool ArgumentCursor::ValuesAhead(size_t count) const {
  if (Left() < count) {
    return false;
  }
  for (size_t i = next_; i < next_ + count; ++i) {
    if (IsOptionArgument((*args_)[i])) {
      return false;
    }
  }
  return true;
}

std::optional<std::string> ArgumentCursor::ValueOf(const OptionToken& option) {
  if (option.inlineValue) {
    return std::string(*option.inlineValue);
  }
  if (AtEnd()) {
    return std::nullopt;
  }
  return Next();
}

std::vector<std::string> ArgumentCursor::TakeValues() {
  std::vector<std::string> values;
  while (!AtEnd() && !IsOptionArgument(Peek())) {
    values.push_back(Next());
  }
  return values;
}

}  // namespace kx
