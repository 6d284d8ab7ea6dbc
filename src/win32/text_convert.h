// The three conversions used wherever narrow text meets UTF-16 text. Each
// converts the whole input (an embedded 0 like any other character) with
// flags 0, gives empty output for empty input without calling the system, and
// empty output when the conversion fails. None reports an error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kx {

// ANSI code page (CP_ACP) to UTF-16, into n + 1 units for n bytes.
std::wstring AnsiToWide(std::string_view text);

// UTF-8 to UTF-16, into 2n + 1 units for n bytes.
std::wstring Utf8ToWide(std::string_view text);

// UTF-16 to the ANSI code page, into 2n + 1 bytes for n units, with a space
// for every character the code page cannot represent. Output that would need
// more room fails, and so is empty.
std::string WideToAnsi(std::wstring_view text);

// As above, into `out`: its contents are replaced and its storage reused, so
// a long-lived result string needs no allocation once it has grown.
void WideToAnsi(std::wstring_view text, std::string& out);

// The UTF-16 text of a value cell as stored: little-endian units at any byte
// alignment, taken up to the first 0 unit and never more than `maxUnits`,
// converted to the ANSI code page as WideToAnsi does, into `out`.
void StoredWideToAnsi(const uint8_t* units, size_t maxUnits, std::string& out);

}  // namespace kx
