// The results as JUnit XML, as CI systems and test viewers read it: the
// root <testsuites> with the totals of the run, one <testsuite> per
// executable with its own, one <testcase> per case with its <failure> (and
// the case's output) or <skipped> and its reason.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "machine.h"
#include "test_case.h"

namespace kx::bundle {

struct CaseRecord {
  TestCase testCase;
  CaseResult result;
};

// The document for the records, in their order; the machine's figures are
// <properties> of every suite.
std::string JUnitXml(const std::vector<CaseRecord>& records, const Machine& machine);

// Text as XML character data: markup characters escaped, control
// characters other than tab and line ends dropped, and bytes outside ASCII
// written as '?' (the output of a test is in whatever code page it used).
std::string XmlText(const std::string& text);

}  // namespace kx::bundle
