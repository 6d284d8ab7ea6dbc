/*
 * Splits arguments into views of the caller's text, which must outlive the token.
 */
#include "option_token.h"

namespace kx {

bool IsOptionArgument(std::string_view arg) {
  return arg.size() > 2 && arg.substr(0, 2) == "--";
}

OptionToken SplitOptionToken(std::string_view arg) {
  const size_t equals = arg.find('=');
  // An equals sign at index 2 leaves no name, so "--=x" stays whole.
  if (!IsOptionArgument(arg) || equals == std::string_view::npos || equals == 2) {
    return {arg, std::nullopt};
  }
  return {arg.substr(0, equals), arg.substr(equals + 1)};
}

}  // namespace kx
