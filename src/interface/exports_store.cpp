/*
 * Reads and writes typed values under text keys through the process's agent. The setters wrap
 * their argument in a CellValue and hand it to SetSharedValue; the getters go through LookupKind,
 * which accepts a value only when its tag matches the getter. A missing key, a value of another
 * kind and an exception therefore all read as zero or the empty text. Wide text is converted from
 * and to the caller's char strings at this boundary.
 */
#include <climits>
#include <cstring>
#include <string>
#include <string_view>

#include "agent/store_operations.h"
#include "interface/boundary.h"
#include "interface/global_agent.h"
#include "interface/thread_results.h"
#include "text/text_convert.h"

namespace {

// The setters return nothing, so an exception swallowed here leaves the caller without any sign
// that the value was not stored.
void Store(const char* key, const kx::CellValue& value) {
  kx::Guarded([key, &value] { kx::SetSharedValue(kx::GetGlobalAgent(), key, value); });
}

// A text longer than a cell's 32-bit length could never fit the region.
bool FitsCellLength(size_t length) {
  // The largest length let through is 2147483647, so the casts to int32_t in the text setters
  // cannot turn a length negative.
  return length <= static_cast<size_t>(INT32_MAX);
}

// The key's value when it holds a value of this kind.
std::optional<kx::StoredValue> LookupKind(const char* key, kx::ValueTag tag) {
  std::optional<kx::StoredValue> value = kx::LookupSharedValue(kx::GetGlobalAgent(), key);
  // No conversion between kinds takes place: a key that holds a kInt64 value reads as 0 through
  // SharedValueGetInt32, not as a truncated number.
  if (value && value->tag != tag) {
    value.reset();
  }
  return value;
}

}  // namespace

bool SharedValueExists(const char* key) {
  return kx::Guarded(false, [key] { return kx::HasSharedValue(kx::GetGlobalAgent(), key); });
}

bool SharedValueRemove(const char* key) {
  return kx::Guarded(false, [key] { return kx::RemoveSharedValue(kx::GetGlobalAgent(), key); });
}

void SharedValueSetInt32(const char* key, int32_t value) {
  Store(key, kx::CellValue::Int32(value));
}

void SharedValueSetInt64(const char* key, int64_t value) {
  Store(key, kx::CellValue::Int64(value));
}

void SharedValueSetString(const char* key, const char* value) {
  const std::string_view text = kx::TextOrEmpty(value);
  // A null value has become the empty text by now and is stored as such, while a text that is too
  // long is dropped without a call to Store.
  if (FitsCellLength(text.size())) {
    Store(key, kx::CellValue::Narrow(text.data(), static_cast<int32_t>(text.size())));
  }
}

void SharedValueSetWideString(const char* key, const char* value) {
  kx::Guarded([key, value] {
    static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 wchar_t");
    kx::CIMAgent& agent = kx::GetGlobalAgent();
    // Tested before the conversion, so that no wide string is built when there is no key or no
    // channel to store it through.
    if (key == nullptr || agent.Channel() == nullptr) {
      return;
    }
    const std::wstring wide = kx::AnsiToWide(kx::TextOrEmpty(value));
    if (FitsCellLength(wide.size())) {
      kx::SetSharedValue(agent, key,
                         kx::CellValue::Wide(reinterpret_cast<const char16_t*>(wide.data()),
                                             static_cast<int32_t>(wide.size())));
    }
  });
}

int32_t SharedValueGetInt32(const char* key) {
  return kx::Guarded(int32_t{0}, [key] {
    const auto value = LookupKind(key, kx::ValueTag::kInt32);
    return value ? static_cast<int32_t>(value->number) : 0;
  });
}

int64_t SharedValueGetInt64(const char* key) {
  return kx::Guarded(int64_t{0}, [key] {
    const auto value = LookupKind(key, kx::ValueTag::kInt64);
    return value ? value->number : 0;
  });
}

const char* SharedValueGetString(const char* key) {
  return kx::Guarded(kx::kEmptyText, [key] {
    std::string& result = kx::ThreadTextResult(kx::TextResult::kSharedValueGetString);
    // Emptied before the lookup, so a key that is missing or of another kind gives "" and not the
    // text of an earlier call.
    result.clear();
    auto value = LookupKind(key, kx::ValueTag::kNarrowText);
    if (value) {
      result.swap(value->narrow);
    }
    return result.c_str();
  });
}

const char* SharedValueGetWideString(const char* key) {
  return kx::Guarded(kx::kEmptyText, [key] {
    std::string& result = kx::ThreadTextResult(kx::TextResult::kSharedValueGetWideString);
    result.clear();
    const auto value = LookupKind(key, kx::ValueTag::kWideText);
    if (value) {
      // The stored char16_t units are viewed as wchar_t, which relies on the equal size that
      // SharedValueSetWideString asserts.
      kx::WideToAnsi(std::wstring_view(reinterpret_cast<const wchar_t*>(value->wide.data()),
                                       value->wide.size()),
                     result);
    }
    return result.c_str();
  });
}
