// The runner's reading of listings, filters and case outcomes, and its XML
// text, on fixed inputs.
#include <gtest/gtest.h>

#include "case_listing.h"
#include "junit_report.h"
#include "name_filter.h"
#include "run_case.h"

namespace kx::bundle {
namespace {

// The listing mixes CRLF and LF line ends, so a carriage return left in place would show in the
// compared names.
TEST(CaseListing, NamesSuitesAndCasesAndMarksDisabledOnes) {
  const std::string listing =
      "InboxTest.\r\n"
      "  KeepsOrder\r\n"
      "  DISABLED_InAFreshProcess\r\n"
      "Lines/StartTest.\n"
      "  Receives/NoArguments  # GetParam() = 4-byte object <00>\n"
      "DISABLED_Whole.\n"
      "  Any\n";
  const std::vector<TestCase> cases = ParseListing("agent_tests", listing);
  // An ASSERT, since the indexes 0 to 3 below must not be used on a shorter vector.
  ASSERT_EQ(cases.size(), 4u);
  EXPECT_EQ(cases[0].FullName(), "agent_tests.InboxTest.KeepsOrder");
  EXPECT_EQ(cases[0].skipReason, "");
  EXPECT_EQ(cases[1].GTestName(), "InboxTest.DISABLED_InAFreshProcess");
  // Only the presence of a reason is checked, not its wording.
  EXPECT_NE(cases[1].skipReason, "");
  // The slashes of a parameterized suite and case belong to the name; the GetParam() remark and
  // the spaces before it do not.
  EXPECT_EQ(cases[2].FullName(), "agent_tests.Lines/StartTest.Receives/NoArguments");
  // Any carries no prefix of its own; its reason comes from the suite DISABLED_Whole.
  EXPECT_NE(cases[3].skipReason, "");
}

TEST(NameFilter, FollowsGoogleTestPatterns) {
  struct Row {
    const char* filter;
    const char* name;
    bool selected;
  };
  // A colon separates alternatives: x.* misses a.B.C, but a.?.C hits it, as ? takes one character.
  // What follows the dash is excluded, and nothing before the dash means everything else is
  // selected. a.B fails because a pattern must cover the whole name.
  const Row rows[] = {
      {"", "a.B.C", true},          {"a.*", "a.B.C", true},    {"b.*", "a.B.C", false},
      {"x.*:a.?.C", "a.B.C", true}, {"*-*.C", "a.B.C", false}, {"-*Flood*", "a.Flood.C", false},
      {"-*Flood*", "a.B.C", true},  {"a.B", "a.B.C", false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(FilterSelects(row.filter, row.name), row.selected)
        << row.filter << " on " << row.name;
  }
}

TEST(CaseOutcome, PassesOnlyWhatExitedCleanlyAndReportedOk) {
  TestCase test_case;
  test_case.suite = "S";
  test_case.name = "C";
  test_case.timeLimitSeconds = 300;
  struct Row {
    ChildRun run;
    Outcome outcome;
    const char* message;
  };
  // Exit code 0 is not enough without the OK line for S.C, and a run past its limit counts as
  // timed out although its exit code is 1. The skip message is the last line before the SKIPPED
  // mark, without its carriage return, not the file and line number above it.
  const Row rows[] = {
      {{true, false, 0, 1, "[ RUN      ] S.C\n[       OK ] S.C (1 ms)\n"}, Outcome::kPassed, ""},
      {{true, false, 0, 1, "[==========] 0 tests ran.\n"},
       Outcome::kFailed,
       "exit code 0, but the case did not report OK"},
      {{true, false, 1, 1, "[  FAILED  ] S.C\n"}, Outcome::kFailed, "exit code 1"},
      {{true, true, 1, 300, ""}, Outcome::kTimedOut, "passed its time limit of 300 s"},
      {{false, false, 0, 0, "CreateProcessW failed, error 2"},
       Outcome::kFailed,
       "could not be started: CreateProcessW failed, error 2"},
      {{true, false, 0, 1,
        "[ RUN      ] S.C\nx.cpp(206): Skipped\nthe ANSI code page is 932\r\n[  SKIPPED ] S.C (0 "
        "ms)\n"},
       Outcome::kSkipped,
       "the ANSI code page is 932"},
  };
  for (const Row& row : rows) {
    const CaseResult result = ReadCaseRun(test_case, row.run);
    EXPECT_EQ(result.outcome, row.outcome) << row.run.output;
    EXPECT_EQ(result.message, row.message) << row.run.output;
  }
}

TEST(JUnitText, EscapesMarkupAndDropsWhatXmlCannotHold) {
  EXPECT_EQ(XmlText("a<b>&\"c'\td\r\n"), "a&lt;b&gt;&amp;&quot;c&apos;\td\r\n");
  // The two control characters vanish, while each of the two bytes above ASCII becomes one
  // question mark.
  EXPECT_EQ(XmlText(std::string("x\x01y\x1b") + "\xc3\xa9"), "xy??");
}

// The root and each suite carry the counts that readers show without
// counting the cases themselves.
TEST(JUnitXml, TheRootAndEachSuiteCarryTheirTotals) {
  // Suite and case names are the same in every record, so only the executable can separate the two
  // groups.
  const auto record = [](const char* executable, Outcome outcome, double seconds) {
    CaseRecord made;
    made.testCase.executable = executable;
    made.testCase.suite = "S";
    made.testCase.name = "C";
    made.result.outcome = outcome;
    made.result.seconds = seconds;
    return made;
  };
  const std::vector<CaseRecord> records = {
      record("a_tests", Outcome::kPassed, 0.5),  record("a_tests", Outcome::kFailed, 1),
      record("b_tests", Outcome::kTimedOut, 2),  record("b_tests", Outcome::kSkipped, 0),
      record("b_tests", Outcome::kPassed, 0.25),
  };
  // A timeout counts as a failure, which gives 2 here and leaves errors at 0. The time is 0.5 + 1
  // + 2 + 0 + 0.25 = 3.75, written with three decimals.
  const std::string xml = JUnitXml(records, Machine{});
  EXPECT_NE(xml.find("<testsuites name=\"kxagent\" tests=\"5\" failures=\"2\" errors=\"0\" "
                     "skipped=\"1\" time=\"3.750\">"),
            std::string::npos)
      << xml;
  EXPECT_NE(xml.find("<testsuite name=\"a_tests\" tests=\"2\" failures=\"1\" errors=\"0\" "
                     "skipped=\"0\" time=\"1.500\">"),
            std::string::npos)
      << xml;
  // The skipped case still counts among the 3 tests.
  EXPECT_NE(xml.find("<testsuite name=\"b_tests\" tests=\"3\" failures=\"1\" errors=\"0\" "
                     "skipped=\"1\" time=\"2.250\">"),
            std::string::npos)
      << xml;
}

}  // namespace
}  // namespace kx::bundle
