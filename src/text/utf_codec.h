// UTF-8 and UTF-16 without the platform, for kxlink.dll and the tools: names
// and stored texts arrive as UTF-8 and are kept as UTF-16 in the region, and
// go back as either; the tools take wide values as UTF-8 and print wide texts
// read from packets and the region, which may hold any units at all. Wide
// texts inside cells are little-endian UTF-16 at any byte alignment, so the
// readers of stored units take them from bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kx {

// Whether the bytes are well-formed UTF-8: no overlong form, no surrogate,
// nothing above U+10FFFF, no sequence cut short.
bool IsValidUtf8(std::string_view text);

// The UTF-16 form of well-formed UTF-8, into `out` (its storage reused);
// false, with `out` emptied, when the text is not well-formed.
bool Utf8ToUtf16(std::string_view text, std::u16string& out);

// The same as a value: nothing when the text is not well-formed.
std::optional<std::u16string> Utf8ToUtf16(std::string_view text);

// The bytes of the UTF-8 form of `count` little-endian UTF-16 units stored at
// `units`, each unpaired surrogate counted as U+FFFD.
size_t Utf8SizeOfUtf16Le(const uint8_t* units, size_t count);

// Writes that UTF-8 form to `out`, which holds Utf8SizeOfUtf16Le bytes.
void Utf16LeToUtf8(const uint8_t* units, size_t count, char* out);

// The UTF-8 form of UTF-16 text: a well-formed surrogate pair becomes one
// code point, an unpaired surrogate U+FFFD, so the result is always valid
// UTF-8.
std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace kx
