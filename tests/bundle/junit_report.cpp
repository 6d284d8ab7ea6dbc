/*
 * Builds the whole JUnit document as one string, from the root down. JUnitXml opens a suite where
 * the executable changes from one record to the next, and puts the machine's properties and that
 * executable's cases inside it. Totals goes through all the records for the root and again for
 * each suite, since the counts stand in the opening tag, ahead of the cases. Names, messages and
 * output pass through XmlText on their way in.
 */
#include "junit_report.h"

#include <cstdio>
#include <map>

namespace kx::bundle {

namespace {

// Keeps milliseconds: 1.23456 becomes 1.235.
std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.3f", seconds);
  return text;
}

struct SuiteTotals {
  int tests = 0;
  int failures = 0;
  int skipped = 0;
  double seconds = 0;
};

// The totals of one executable's cases, or of all of them when `executable`
// is null.
SuiteTotals Totals(const std::vector<CaseRecord>& records, const std::string* executable) {
  SuiteTotals totals;
  for (const CaseRecord& record : records) {
    if (executable != nullptr && record.testCase.executable != *executable) {
      continue;
    }
    ++totals.tests;
    totals.seconds += record.result.seconds;
    if (record.result.outcome == Outcome::kSkipped) {
      ++totals.skipped;
    } else if (record.result.outcome != Outcome::kPassed) {
      // Whatever neither passed nor was skipped counts here, a time-out included, just as CaseXml
      // writes it. One passed, one skipped and one timed-out case give tests 3, skipped 1,
      // failures 1.
      ++totals.failures;
    }
  }
  return totals;
}

// The attributes of a <testsuites> or <testsuite> element that readers
// take the counts and the time from.
std::string TotalsAttributes(const SuiteTotals& totals) {
  // The errors figure is fixed at 0 because each case that went wrong is already among the
  // failures.
  return " tests=\"" + std::to_string(totals.tests) + "\" failures=\"" +
         std::to_string(totals.failures) + "\" errors=\"0\" skipped=\"" +
         std::to_string(totals.skipped) + "\" time=\"" + Seconds(totals.seconds) + "\"";
}

std::string Properties(const Machine& machine) {
  // The map sorts by name, so each suite lists elevated, integrity, windows, wine, whatever the
  // order here.
  const std::map<std::string, std::string> figures = {{"windows", machine.windowsVersion},
                                                      {"integrity", machine.integrityLevel},
                                                      {"elevated", machine.elevated ? "yes" : "no"},
                                                      {"wine", machine.wine ? "yes" : "no"}};
  std::string xml = "    <properties>\n";
  for (const auto& [name, value] : figures) {
    xml += "      <property name=\"" + name + "\" value=\"" + XmlText(value) + "\"/>\n";
  }
  return xml + "    </properties>\n";
}

std::string CaseXml(const CaseRecord& record) {
  const TestCase& test_case = record.testCase;
  const CaseResult& result = record.result;
  std::string xml = "    <testcase classname=\"" +
                    XmlText(test_case.executable + "." + test_case.suite) + "\" name=\"" +
                    XmlText(test_case.name) + "\" time=\"" + Seconds(result.seconds) + "\"";
  if (result.outcome == Outcome::kPassed) {
    return xml + "/>\n";
  }
  xml += ">\n";
  if (result.outcome == Outcome::kSkipped) {
    xml += "      <skipped message=\"" + XmlText(result.message) + "\"/>\n";
  } else {
    // Output goes in as element text, where its line ends survive; in an attribute a parser would
    // turn them into spaces.
    xml += "      <failure message=\"" + XmlText(result.message) + "\">" + XmlText(result.output) +
           "</failure>\n";
  }
  return xml + "    </testcase>\n";
}

}  // namespace

// Works in a single pass over the input, so the ampersand of an entity just written is not escaped
// again: a<b becomes a&lt;b.
std::string XmlText(const std::string& text) {
  std::string xml;
  xml.reserve(text.size());
  for (const char c : text) {
    // Where char is signed, bytes from 0x80 up are negative; compared as they are, they would be
    // dropped like control characters instead of becoming '?'.
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '&':
        xml += "&amp;";
        break;
      case '<':
        xml += "&lt;";
        break;
      case '>':
        xml += "&gt;";
        break;
      case '"':
        xml += "&quot;";
        break;
      case '\'':
        xml += "&apos;";
        break;
      default:
        if (byte >= 0x80) {
          // One mark per byte, so a two-byte UTF-8 letter gives two.
          xml += '?';
        } else if (byte >= 0x20 || c == '\t' || c == '\n' || c == '\r') {
          xml += c;
        }
    }
  }
  return xml;
}

std::string JUnitXml(const std::vector<CaseRecord>& records, const Machine& machine) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites name=\"kxagent\"" +
                    TotalsAttributes(Totals(records, nullptr)) + ">\n";
  for (size_t i = 0; i < records.size(); ++i) {
    const std::string& executable = records[i].testCase.executable;
    // Only the first record of a run opens a suite. For executables a, a, b, index 0 opens a and
    // writes both its cases, index 1 is passed over and index 2 opens b. Records of one executable
    // must therefore stand together: Totals counts them wherever they are, but the inner loop
    // stops at the first different name.
    if (i > 0 && records[i - 1].testCase.executable == executable) {
      continue;
    }
    xml += "  <testsuite name=\"" + XmlText(executable) + "\"" +
           TotalsAttributes(Totals(records, &executable)) + ">\n";
    xml += Properties(machine);
    for (size_t j = i; j < records.size() && records[j].testCase.executable == executable; ++j) {
      xml += CaseXml(records[j]);
    }
    xml += "  </testsuite>\n";
  }
  return xml + "</testsuites>\n";
}

}  // namespace kx::bundle
