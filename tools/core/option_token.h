// One command-line argument of the tools, as an option name and the value
// given with it: "--wait=2" is the option --wait with the value "2", as
// "--wait 2" is.
#pragma once

#include <optional>
#include <string_view>

namespace kx {

struct OptionToken {
  std::string_view name;
  // The text after the first '=' of a "--name=value" argument.
  std::optional<std::string_view> inlineValue;
};

// "--name=value" splits at its first '='; any other argument is the name
// alone.
OptionToken SplitOptionToken(std::string_view arg);

// Whether the argument is an option ("--" and a name) rather than a value.
bool IsOptionArgument(std::string_view arg);

}  // namespace kx
