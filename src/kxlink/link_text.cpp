/*
 * Checks the names callers pass in and copies text out to their buffers. The copying functions
 * share one order: refuse an unusable buffer, report the size needed with its terminator, and
 * write nothing unless all of it fits.
 */
#include "kxlink/link_text.h"

#include <cstring>

#include "agent/agent_names.h"
#include "text/utf_codec.h"

namespace kx {

namespace {

// Reports the size needed; true when it fits the buffer.
bool Fits(size_t needed, size_t size, size_t* reported) {
  if (reported != nullptr) {
    *reported = needed;
  }
  return needed <= size;
}

}  // namespace

KxLinkResult CheckAgentName(const char* name) {
  if (name == nullptr) {
    return KX_LINK_NULL_ARGUMENT;
  }
  // Looks one character past the limit, enough to know a name is too long without scanning the
  // rest.
  const size_t length = strnlen(name, kLinkMaxAgentName + 1);
  if (length > kLinkMaxAgentName) {
    return KX_LINK_NAME_TOO_LONG;
  }
  if (length == 0) {
    return KX_LINK_INVALID_ARGUMENT;
  }
  return IsValidUtf8(std::string_view(name, length)) ? KX_LINK_OK : KX_LINK_INVALID_UTF8;
}

KxLinkResult RegionNameUnits(const char* name, std::u16string& out) {
  const std::string_view text = name == nullptr ? std::string_view(kCenterName) : name;
  if (text.empty()) {
    return KX_LINK_INVALID_ARGUMENT;
  }
  // A cheap bound before converting: a UTF-16 unit comes from at most 3 bytes of UTF-8, so no name
  // that fits is refused here. The exact limit is checked on the converted units.
  if (text.size() > 4 * kLinkMaxRegionUnits) {
    return KX_LINK_NAME_TOO_LONG;
  }
  if (!Utf8ToUtf16(text, out)) {
    return KX_LINK_INVALID_UTF8;
  }
  return out.size() > kLinkMaxRegionUnits ? KX_LINK_NAME_TOO_LONG : KX_LINK_OK;
}

KxLinkResult CopyText(std::string_view text, char* buffer, size_t size, size_t* needed) {
  if (!IsUsableBuffer(buffer, size)) {
    return KX_LINK_NULL_ARGUMENT;
  }
  if (!Fits(text.size() + 1, size, needed)) {
    return KX_LINK_BUFFER_TOO_SMALL;
  }
  std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = '\0';
  return KX_LINK_OK;
}

KxLinkResult CopyUtf16LeAsUtf8(const uint8_t* units, size_t count, char* buffer, size_t size,
                               size_t* needed) {
  if (!IsUsableBuffer(buffer, size)) {
    return KX_LINK_NULL_ARGUMENT;
  }
  const size_t bytes = Utf8SizeOfUtf16Le(units, count);
  if (!Fits(bytes + 1, size, needed)) {
    return KX_LINK_BUFFER_TOO_SMALL;
  }
  Utf16LeToUtf8(units, count, buffer);
  buffer[bytes] = '\0';
  return KX_LINK_OK;
}

KxLinkResult CopyUtf16Le(const uint8_t* units, size_t count, uint16_t* buffer, size_t size,
                         size_t* needed) {
  if (!IsUsableBuffer(buffer, size)) {
    return KX_LINK_NULL_ARGUMENT;
  }
  // Sizes here count 16-bit units, while memcpy counts bytes: 3 units need room for 4, copy 6
  // bytes and put the zero at index 3.
  if (!Fits(count + 1, size, needed)) {
    return KX_LINK_BUFFER_TOO_SMALL;
  }
  std::memcpy(buffer, units, 2 * count);
  buffer[count] = 0;
  return KX_LINK_OK;
}

}  // namespace kx
