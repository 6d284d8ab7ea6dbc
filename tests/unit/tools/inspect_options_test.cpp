/*
 * Checks how an argument list becomes inspection options or an error text. Each test passes a list
 * of strings and an error string to ParseInspectOptions; a result means the list was accepted, an
 * empty result means it was refused and the error holds the reason. Accepted lists are compared
 * field by field, refused ones by a piece of the message. No region is opened here, so these tests
 * cover parsing alone.
 */
#include "inspect_options.h"

#include <gtest/gtest.h>

namespace kx {
namespace {

TEST(InspectOptions, DefaultsToTheCenterRegionAsTextWithAFiveSecondWait) {
  std::string error;
  const auto options = ParseInspectOptions({}, error);
  // ASSERT rather than EXPECT, because the lines below dereference options and need it to hold a
  // value.
  ASSERT_TRUE(options) << error;
  EXPECT_FALSE(options->json);
  EXPECT_EQ(options->regionName, "kx_center_name_");
  EXPECT_EQ(options->waitSeconds, 5);
}

TEST(InspectOptions, TakesJsonRegionAndWait) {
  std::string error;
  const auto options = ParseInspectOptions({"--region", "r1", "--json", "--wait", "0.25"}, error);
  ASSERT_TRUE(options) << error;
  EXPECT_TRUE(options->json);
  EXPECT_EQ(options->regionName, "r1");
  // 0.25 is a quarter and exact in binary, so comparing doubles for equality holds here.
  EXPECT_EQ(options->waitSeconds, 0.25);
}

TEST(InspectOptions, HelpAndVersionStandAlone) {
  for (const char* option : {"--help", "--version"}) {
    std::string error;
    const auto options = ParseInspectOptions({option}, error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->version, std::string(option) == "--version");
    EXPECT_EQ(options->help, std::string(option) == "--help");
    // Three ways not to stand alone: after another option, before an extra argument, and with a
    // value joined on.
    for (const std::vector<std::string>& beside : {std::vector<std::string>{"--json", option},
                                                   {option, "extra"},
                                                   {std::string(option) + "=1"}}) {
      EXPECT_FALSE(ParseInspectOptions(beside, error)) << beside.back();
      EXPECT_NE(error.find("option " + std::string(option) + " stands alone"), std::string::npos)
          << error;
    }
  }
}

TEST(InspectOptions, TakesValuesAfterAnEqualsSign) {
  std::string error;
  // Only the first '=' splits the argument, so "--region=r=1" is the option --region with the
  // value "r=1".
  const auto options = ParseInspectOptions({"--region=r=1", "--wait=0.25"}, error);
  ASSERT_TRUE(options) << error;
  EXPECT_EQ(options->regionName, "r=1");
  EXPECT_EQ(options->waitSeconds, 0.25);
}

TEST(InspectOptions, WatchTakesAnOptionalIntervalAndFramesImplyAWatch) {
  struct Case {
    std::vector<std::string> args;
    // Empty means no watch was asked for, which differs from a watch at the default interval of 1
    // second.
    std::optional<double> seconds;
    int64_t frames;
    bool json;
  };
  const Case cases[] = {
      {{}, std::nullopt, 0, false},
      {{"--watch"}, 1, 0, false},
      {{"--watch", "0.25"}, 0.25, 0, false},
      {{"--watch", "--json"}, 1, 0, true},
      {{"--json", "--watch", "2", "--frames", "3"}, 2, 3, true},
      {{"--frames", "3"}, 1, 3, false},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto options = ParseInspectOptions(c.args, error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(c.seconds, options->watchSeconds) << c.args.size();
    EXPECT_EQ(c.frames, options->frames);
    EXPECT_EQ(c.json, options->json);
  }
}

TEST(InspectOptions, BadArgumentsSayWhatIsWrong) {
  struct Case {
    std::vector<std::string> args;
    const char* named;
  };
  // The interval of --watch is optional, so "-1" after it is not taken as one and ends up as an
  // unexpected argument. --wait must have a value, so it takes "-1" and refuses it by range. An
  // empty value counts as a missing one, in both the separate and the joined spelling.
  const Case cases[] = {
      {{"--region"}, "option --region needs a value"},
      {{"--region", ""}, "option --region needs a value"},
      {{"--region="}, "option --region needs a value"},
      {{"--wait", "soon"}, "option --wait: bad value \"soon\": expected seconds from 0 to 3600"},
      {{"--wait", "-1"}, "\"-1\": expected seconds from 0 to 3600"},
      {{"--wait=3600.5"}, "\"3600.5\": expected seconds from 0 to 3600"},
      {{"--jsn"}, "unknown option \"--jsn\""},
      {{"--jsn=1"}, "unknown option \"--jsn\""},
      {{"--json=yes"}, "option --json takes no value"},
      {{"stray"}, "unexpected argument \"stray\""},
      {{"--watch", "0.01"},
       "option --watch: bad value \"0.01\": expected seconds from 0.05 to 3600"},
      {{"--watch=0"}, "option --watch: bad value \"0\": expected seconds from 0.05 to 3600"},
      {{"--watch", "-1"}, "unexpected argument \"-1\""},
      {{"--frames", "0"}, "option --frames: bad value \"0\": expected a count of 1 or more"},
      {{"--frames=2.5"}, "\"2.5\": expected a count of 1 or more"},
      {{"--frames"}, "option --frames needs a value"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseInspectOptions(c.args, error)) << c.named;
    EXPECT_NE(error.find(c.named), std::string::npos) << c.named << " -> " << error;
  }
}

}  // namespace
}  // namespace kx
