/*
 * Checks how a cursor walks command-line arguments and decides which of them are values. A value
 * asked for by an option is taken even if it looks like an option itself, whereas a run of values
 * stops at the next option.
 */
#include "option_token.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kx {
namespace {

TEST(ArgumentCursor, AnOptionsValueIsGivenWithItOrTheNextArgumentWhateverItIs) {
  const struct {
    std::vector<std::string> args;
    std::optional<std::string> value;
    size_t left;  // after the value was taken
  } cases[] = {
      {{"--as=im", "x"}, "im", 1},
      {{"--as=", "x"}, "", 1},
      {{"--as", "--count", "x"}, "--count", 1},
      {{"--as"}, std::nullopt, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front() + " then " + std::to_string(c.args.size() - 1) + " more");
    ArgumentCursor cursor(c.args);
    const OptionToken option = SplitOptionToken(cursor.Next());
    // An empty value after "=" differs from no value: "--as=" gives "", and "--as" at the end
    // gives nullopt.
    EXPECT_EQ(cursor.ValueOf(option), c.value);
    EXPECT_EQ(cursor.Left(), c.left);
  }
}

TEST(ArgumentCursor, ValuesRunUpToTheNextOption) {
  const std::vector<std::string> args = {"--post", "im", "5", "-1", "--listen", "x"};
  ArgumentCursor cursor(args);
  cursor.Next();
  // After --post is consumed, im, 5 and -1 count as values, the last despite its dash.
  EXPECT_TRUE(cursor.ValuesAhead(3));
  EXPECT_FALSE(cursor.ValuesAhead(4)) << "--listen is an option";
  EXPECT_EQ(cursor.TakeValues(), (std::vector<std::string>{"im", "5", "-1"}));
  EXPECT_EQ(cursor.Peek(), "--listen");
  cursor.Next();
  EXPECT_FALSE(cursor.ValuesAhead(2)) << "one argument is left";
  EXPECT_EQ(cursor.TakeValues(), (std::vector<std::string>{"x"}));
  EXPECT_TRUE(cursor.AtEnd());
  EXPECT_EQ(cursor.Count(), args.size());
}

}  // namespace
}  // namespace kx
