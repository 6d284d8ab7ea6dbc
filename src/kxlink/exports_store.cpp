#include <optional>
#include <string>

#include "kxlink/agent_handle.h"
#include "kxlink/boundary.h"
#include "kxlink/link_text.h"
#include "text/utf_codec.h"

namespace {

// Runs `body` with the agent of the handle, when the key is given.
template <typename Body>
KxLinkResult WithKey(const char* function, KxLinkAgent* handle, const char* key, Body&& body) {
  return kx::WithAgent({function}, handle, [&](kx::LinkAgent& agent) {
    return key == nullptr ? KX_LINK_NULL_ARGUMENT : body(agent.Channel());
  });
}

KxLinkResult Stored(bool stored) {
  return stored ? KX_LINK_OK : KX_LINK_NOT_QUEUED;
}

// The key's value when it is of the kind.
KxLinkResult Lookup(kx::LinkChannel& channel, const char* key, kx::ValueTag tag,
                    std::optional<kx::StoredValue>& value) {
  value = channel.StoreLookup(key);
  if (!value) {
    return KX_LINK_NOT_FOUND;
  }
  return value->tag == tag ? KX_LINK_OK : KX_LINK_WRONG_KIND;
}

// A text of `length` bytes or units given with a pointer that may be null
// only when the length is 0.
KxLinkResult CheckText(const void* text, size_t length) {
  if (!kx::IsUsableBuffer(text, length)) {
    return KX_LINK_NULL_ARGUMENT;
  }
  return length > kx::kLinkMaxCellText ? KX_LINK_TOO_LARGE : KX_LINK_OK;
}

KxLinkResult SetWide(kx::LinkChannel& channel, const char* key, const char16_t* units,
                     size_t count) {
  return Stored(channel.StoreSet(key, kx::CellValue::Wide(units, static_cast<int32_t>(count))));
}

}  // namespace

KxLinkResult KxLinkStoreSetInt32(KxLinkAgent* agent, const char* key, int32_t value) {
  return WithKey("KxLinkStoreSetInt32", agent, key, [&](kx::LinkChannel& channel) {
    return Stored(channel.StoreSet(key, kx::CellValue::Int32(value)));
  });
}

KxLinkResult KxLinkStoreSetInt64(KxLinkAgent* agent, const char* key, int64_t value) {
  return WithKey("KxLinkStoreSetInt64", agent, key, [&](kx::LinkChannel& channel) {
    return Stored(channel.StoreSet(key, kx::CellValue::Int64(value)));
  });
}

KxLinkResult KxLinkStoreSetText(KxLinkAgent* agent, const char* key, const char* bytes,
                                size_t length) {
  return WithKey("KxLinkStoreSetText", agent, key, [&](kx::LinkChannel& channel) {
    const KxLinkResult checked = CheckText(bytes, length);
    if (checked != KX_LINK_OK) {
      return checked;
    }
    return Stored(channel.StoreSet(
        key, kx::CellValue::Narrow(bytes == nullptr ? "" : bytes, static_cast<int32_t>(length))));
  });
}

KxLinkResult KxLinkStoreSetWideUtf8(KxLinkAgent* agent, const char* key, const char* utf8,
                                    size_t length) {
  return WithKey("KxLinkStoreSetWideUtf8", agent, key, [&](kx::LinkChannel& channel) {
    const KxLinkResult checked = CheckText(utf8, length);
    if (checked != KX_LINK_OK) {
      return checked;
    }
    std::u16string units;
    if (!kx::Utf8ToUtf16(std::string_view(utf8 == nullptr ? "" : utf8, length), units)) {
      return KX_LINK_INVALID_UTF8;
    }
    return SetWide(channel, key, units.c_str(), units.size());
  });
}

KxLinkResult KxLinkStoreSetWideUtf16(KxLinkAgent* agent, const char* key, const uint16_t* units,
                                     size_t count) {
  return WithKey("KxLinkStoreSetWideUtf16", agent, key, [&](kx::LinkChannel& channel) {
    const KxLinkResult checked = CheckText(units, count);
    if (checked != KX_LINK_OK) {
      return checked;
    }
    return SetWide(channel, key, units == nullptr ? u"" : reinterpret_cast<const char16_t*>(units),
                   count);
  });
}

KxLinkResult KxLinkStoreGetInt32(KxLinkAgent* agent, const char* key, int32_t* value) {
  return WithKey("KxLinkStoreGetInt32", agent, key, [&](kx::LinkChannel& channel) {
    if (value == nullptr) {
      return KX_LINK_NULL_ARGUMENT;
    }
    std::optional<kx::StoredValue> stored;
    const KxLinkResult result = Lookup(channel, key, kx::ValueTag::kInt32, stored);
    if (result == KX_LINK_OK) {
      *value = static_cast<int32_t>(stored->number);
    }
    return result;
  });
}

KxLinkResult KxLinkStoreGetInt64(KxLinkAgent* agent, const char* key, int64_t* value) {
  return WithKey("KxLinkStoreGetInt64", agent, key, [&](kx::LinkChannel& channel) {
    if (value == nullptr) {
      return KX_LINK_NULL_ARGUMENT;
    }
    std::optional<kx::StoredValue> stored;
    const KxLinkResult result = Lookup(channel, key, kx::ValueTag::kInt64, stored);
    if (result == KX_LINK_OK) {
      *value = stored->number;
    }
    return result;
  });
}

KxLinkResult KxLinkStoreGetText(KxLinkAgent* agent, const char* key, char* buffer, size_t size,
                                size_t* needed) {
  return WithKey("KxLinkStoreGetText", agent, key, [&](kx::LinkChannel& channel) {
    std::optional<kx::StoredValue> stored;
    const KxLinkResult result = Lookup(channel, key, kx::ValueTag::kNarrowText, stored);
    return result == KX_LINK_OK ? kx::CopyText(stored->narrow, buffer, size, needed) : result;
  });
}

KxLinkResult KxLinkStoreGetWideUtf8(KxLinkAgent* agent, const char* key, char* buffer, size_t size,
                                    size_t* needed) {
  return WithKey("KxLinkStoreGetWideUtf8", agent, key, [&](kx::LinkChannel& channel) {
    std::optional<kx::StoredValue> stored;
    const KxLinkResult result = Lookup(channel, key, kx::ValueTag::kWideText, stored);
    return result == KX_LINK_OK
               ? kx::CopyUtf16LeAsUtf8(reinterpret_cast<const uint8_t*>(stored->wide.data()),
                                       stored->wide.size(), buffer, size, needed)
               : result;
  });
}

KxLinkResult KxLinkStoreGetWideUtf16(KxLinkAgent* agent, const char* key, uint16_t* buffer,
                                     size_t size, size_t* needed) {
  return WithKey("KxLinkStoreGetWideUtf16", agent, key, [&](kx::LinkChannel& channel) {
    std::optional<kx::StoredValue> stored;
    const KxLinkResult result = Lookup(channel, key, kx::ValueTag::kWideText, stored);
    return result == KX_LINK_OK
               ? kx::CopyUtf16Le(reinterpret_cast<const uint8_t*>(stored->wide.data()),
                                 stored->wide.size(), buffer, size, needed)
               : result;
  });
}

KxLinkResult KxLinkStoreKind(KxLinkAgent* agent, const char* key, int32_t* kind) {
  return WithKey("KxLinkStoreKind", agent, key, [&](kx::LinkChannel& channel) {
    if (kind == nullptr) {
      return KX_LINK_NULL_ARGUMENT;
    }
    const std::optional<kx::StoredValue> stored = channel.StoreLookup(key);
    if (!stored) {
      return KX_LINK_NOT_FOUND;
    }
    *kind = static_cast<int32_t>(stored->tag);
    return KX_LINK_OK;
  });
}

KxLinkResult KxLinkStoreExists(KxLinkAgent* agent, const char* key, int32_t* exists) {
  return WithKey("KxLinkStoreExists", agent, key, [&](kx::LinkChannel& channel) {
    if (exists == nullptr) {
      return KX_LINK_NULL_ARGUMENT;
    }
    *exists = channel.StoreExists(key) ? 1 : 0;
    return KX_LINK_OK;
  });
}

KxLinkResult KxLinkStoreRemove(KxLinkAgent* agent, const char* key) {
  return WithKey("KxLinkStoreRemove", agent, key, [&](kx::LinkChannel& channel) {
    return channel.StoreRemove(key) ? KX_LINK_OK : KX_LINK_NOT_FOUND;
  });
}
