// What the test process itself sees of other processes' agents: their
// windows, the files of their programs, the labels of the region's objects.
#pragma once

#include <windows.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace kx::test {

// The agent windows (message-only, of the class "<region>::cls") that the
// process `processId` holds, each handle as this x64 process has it.
std::set<uint64_t> AgentWindowsOf(DWORD processId, const std::wstring& region);

// Whether two paths name one file, through links as well.
bool SameFile(const std::wstring& first, const std::wstring& second);

// The SIDs of the mandatory-label entries of the named mutex or mapping, in
// their order ("S-1-16-4096", ...); empty when the object cannot be opened.
std::vector<std::string> MutexLabels(const std::wstring& name);
std::vector<std::string> MappingLabels(const std::wstring& name);

}  // namespace kx::test
