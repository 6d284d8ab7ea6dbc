// Kernel object and window class names formed from a region name.
#pragma once

#include <string>

namespace kx {

inline constexpr const wchar_t* kMutexSuffix = L"::mtx";
inline constexpr const wchar_t* kMappingSuffix = L"::shm";
inline constexpr const wchar_t* kClassSuffix = L"::cls";

// "<region><suffix>", cut to the 79 units that an 80-unit buffer holds.
std::wstring FormatObjectName(const wchar_t* regionName, const wchar_t* suffix);

}  // namespace kx
