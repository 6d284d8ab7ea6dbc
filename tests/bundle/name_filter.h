// The runner's --filter: GoogleTest's pattern syntax over the full case
// names ("agent_tests.InboxTest.Case"). Patterns are separated by ':', '*'
// matches any text and '?' one character; patterns after a '-' exclude.
// An empty filter selects every case.
#pragma once

#include <string>

namespace kx::bundle {

bool FilterSelects(const std::string& filter, const std::string& name);

}  // namespace kx::bundle
