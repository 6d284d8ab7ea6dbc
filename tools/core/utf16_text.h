// UTF-8 <-> UTF-16 for the tools' command lines and printouts, without the
// platform: the tools take wide values as UTF-8 text and print wide texts
// read from packets and the region, which may hold any units at all.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kx {

// Nothing when the input is not well-formed UTF-8.
std::optional<std::u16string> Utf8ToUtf16(std::string_view utf8);

// Well-formed surrogate pairs become one code point; a lone surrogate is
// written as U+FFFD, so the result is always valid UTF-8.
std::string Utf16ToUtf8(std::u16string_view utf16);

}  // namespace kx
