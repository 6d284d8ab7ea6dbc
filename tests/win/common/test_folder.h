// Where the files built beside the test executable are found.
#pragma once

#include <string>

namespace kx::test {

// The full path of `fileName` in the folder of the running executable, or
// "" when that folder cannot be found.
std::wstring BesideTestExecutable(const std::wstring& fileName);

}  // namespace kx::test
