// UTF-8 and UTF-16 for the texts of kxlink.dll, without the platform: names
// and stored texts arrive as UTF-8 and are kept as UTF-16 in the region, and
// go back as either. Wide texts inside cells are little-endian UTF-16 at any
// byte alignment, so the readers take their units from bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kx {

// Whether the bytes are well-formed UTF-8: no overlong form, no surrogate,
// nothing above U+10FFFF, no sequence cut short.
bool IsValidUtf8(std::string_view text);

// The UTF-16 form of well-formed UTF-8, into `out` (its storage reused);
// false, with `out` emptied, when the text is not well-formed.
bool Utf8ToUtf16(std::string_view text, std::u16string& out);

// The bytes of the UTF-8 form of `count` little-endian UTF-16 units stored at
// `units`, each unpaired surrogate counted as U+FFFD.
size_t Utf8SizeOfUtf16Le(const uint8_t* units, size_t count);

// Writes that UTF-8 form to `out`, which holds Utf8SizeOfUtf16Le bytes.
void Utf16LeToUtf8(const uint8_t* units, size_t count, char* out);

}  // namespace kx
