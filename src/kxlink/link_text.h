// Texts in and out of kxlink.dll: checks of the names callers give, and
// copies into callers' buffers with the size needed reported.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "kxlink.h"

namespace kx {

// The most bytes an agent name may have.
inline constexpr size_t kLinkMaxAgentName = 1024;
// The most UTF-16 units a region name may have.
inline constexpr size_t kLinkMaxRegionUnits = 63;

// The most bytes or UTF-16 units one value's text may have: its cell's
// length is a 32-bit number.
inline constexpr size_t kLinkMaxCellText = INT32_MAX / 2;

// An agent name: not null, not empty, at most kLinkMaxAgentName bytes, UTF-8.
KxLinkResult CheckAgentName(const char* name);
// A region name (null: the center name) as UTF-16 into `out`.
KxLinkResult RegionNameUnits(const char* name, std::u16string& out);

// Whether a caller's buffer of `size` may be written: a null buffer only
// with size 0.
inline bool IsUsableBuffer(const void* buffer, size_t size) {
  return buffer != nullptr || size == 0;
}

// The bytes and a NUL into the buffer.
KxLinkResult CopyText(std::string_view text, char* buffer, size_t size, size_t* needed);
// `count` little-endian UTF-16 units as UTF-8, and a NUL.
KxLinkResult CopyUtf16LeAsUtf8(const uint8_t* units, size_t count, char* buffer, size_t size,
                               size_t* needed);
// `count` little-endian UTF-16 units and a 0 unit; `size` counts units.
KxLinkResult CopyUtf16Le(const uint8_t* units, size_t count, uint16_t* buffer, size_t size,
                         size_t* needed);

}  // namespace kx
