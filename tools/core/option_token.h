// One command-line argument of the tools, as an option name and the value
// given with it: "--wait=2" is the option --wait with the value "2", as
// "--wait 2" is; and the cursor that reads a command line's arguments from
// the front.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// The arguments of a command line, taken one at a time from the front. It
// reads the caller's vector, which must outlive it.
class ArgumentCursor {
 public:
  explicit ArgumentCursor(const std::vector<std::string>& args) : args_(&args) {}

  // How many arguments the command line has, taken or not.
  size_t Count() const { return args_->size(); }
  // How many are not taken yet.
  size_t Left() const { return args_->size() - next_; }
  bool AtEnd() const { return Left() == 0; }
  // The next argument, not taken; only when not at the end.
  const std::string& Peek() const { return (*args_)[next_]; }
  // Takes the next argument; only when not at the end.
  const std::string& Next() { return (*args_)[next_++]; }
  // Whether at least `count` arguments are left and none of the next
  // `count` is an option.
  bool ValuesAhead(size_t count) const;
  // The value of an option: the one given with it ("--name=value"), else
  // the next argument, taken whatever it is; none at the end.
  std::optional<std::string> ValueOf(const OptionToken& option);
  // Takes the arguments up to the next option or the end.
  std::vector<std::string> TakeValues();

 private:
  const std::vector<std::string>* args_;
  size_t next_ = 0;
};

}  // namespace kx
