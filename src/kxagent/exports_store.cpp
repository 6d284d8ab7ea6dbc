/*
 * Stores and looks up typed values under text keys through the process's agent, with each export
 * named for the trace. Setters build a CellValue and pass it to SetSharedValue; getters use
 * LookupKind, which drops a value whose tag is not the one asked for. Text getters return pointers
 * into the calling thread's result strings, one string per export, so a narrow and a wide result
 * can be held at the same time. A getter's zero or empty text can mean a stored value, a missing
 * key, another kind or a failure.
 */
#include <climits>
#include <cstring>
#include <string>
#include <string_view>

#include "agent/store_operations.h"
#include "kxagent/boundary.h"
#include "kxagent/thread_results.h"
#include "win32/text_convert.h"

namespace {

// The name only labels trace lines. With the trace on, any reason noted while storing is written,
// since there is no result to judge by.
void Store(const char* name, const char* key, const kx::CellValue& value) {
  kx::GuardedAgentCall(
      {name}, [key, &value](kx::CIMAgent& agent) { kx::SetSharedValue(agent, key, value); });
}

// A text longer than a cell's 32-bit length could never fit the region.
bool FitsCellLength(size_t length) {
  // A length of 2147483647 passes and 2147483648 does not, which keeps the later casts to int32_t
  // from going negative.
  return length <= static_cast<size_t>(INT32_MAX);
}

// The key's value when it holds a value of this kind.
std::optional<kx::StoredValue> LookupKind(kx::CIMAgent& agent, const char* key, kx::ValueTag tag) {
  std::optional<kx::StoredValue> value = kx::LookupSharedValue(agent, key);
  // The tag must match exactly: a kInt32 value asked for as kInt64 counts as absent, although the
  // number would fit.
  if (value && value->tag != tag) {
    value.reset();
  }
  return value;
}

}  // namespace

bool SharedValueExists(const char* key) {
  return kx::GuardedAgentCall({"SharedValueExists"}, false, [key](kx::CIMAgent& agent) {
    return kx::HasSharedValue(agent, key);
  });
}

bool SharedValueRemove(const char* key) {
  return kx::GuardedAgentCall({"SharedValueRemove"}, false, [key](kx::CIMAgent& agent) {
    return kx::RemoveSharedValue(agent, key);
  });
}

void SharedValueSetInt32(const char* key, int32_t value) {
  Store("SharedValueSetInt32", key, kx::CellValue::Int32(value));
}

void SharedValueSetInt64(const char* key, int64_t value) {
  Store("SharedValueSetInt64", key, kx::CellValue::Int64(value));
}

void SharedValueSetString(const char* key, const char* value) {
  const std::string_view text = kx::TextOrEmpty(value);
  // A text that is too long ends here, before the guarded call, so the agent is not asked for and
  // no trace line is written.
  if (FitsCellLength(text.size())) {
    Store("SharedValueSetString", key,
          kx::CellValue::Narrow(text.data(), static_cast<int32_t>(text.size())));
  }
}

void SharedValueSetWideString(const char* key, const char* value) {
  kx::GuardedAgentCall({"SharedValueSetWideString"}, [key, value](kx::CIMAgent& agent) {
    static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 wchar_t");
    // The connection is tested before the key, so an unconnected call is noted even when its key
    // is null. Both tests spare the conversion when nothing could be stored.
    if (agent.Channel() == nullptr) {
      kx::NoteFailure(kx::TraceReason::kNotConnected);
      return;
    }
    if (key == nullptr) {
      return;
    }
    const std::wstring wide = kx::AnsiToWide(kx::TextOrEmpty(value));
    // The limit applies to the converted text, counted in UTF-16 units and not in the caller's
    // bytes.
    if (FitsCellLength(wide.size())) {
      kx::SetSharedValue(agent, key,
                         kx::CellValue::Wide(reinterpret_cast<const char16_t*>(wide.data()),
                                             static_cast<int32_t>(wide.size())));
    }
  });
}

int32_t SharedValueGetInt32(const char* key) {
  return kx::GuardedAgentCall({"SharedValueGetInt32"}, int32_t{0}, [key](kx::CIMAgent& agent) {
    const auto value = LookupKind(agent, key, kx::ValueTag::kInt32);
    return value ? static_cast<int32_t>(value->number) : 0;
  });
}

int64_t SharedValueGetInt64(const char* key) {
  return kx::GuardedAgentCall({"SharedValueGetInt64"}, int64_t{0}, [key](kx::CIMAgent& agent) {
    const auto value = LookupKind(agent, key, kx::ValueTag::kInt64);
    return value ? value->number : 0;
  });
}

const char* SharedValueGetString(const char* key) {
  return kx::GuardedAgentCall({"SharedValueGetString"}, kx::kEmptyText, [key](kx::CIMAgent& agent) {
    std::string& result = kx::ThreadTextResult(kx::TextResult::kSharedValueGetString);
    // Clearing first makes a failed lookup return "", and it also invalidates the text this thread
    // got from its previous call.
    result.clear();
    auto value = LookupKind(agent, key, kx::ValueTag::kNarrowText);
    if (value) {
      // The swap takes over the looked-up text without copying it, which is why value is not const
      // here as it is in the other getters.
      result.swap(value->narrow);
    }
    return result.c_str();
  });
}

const char* SharedValueGetWideString(const char* key) {
  return kx::GuardedAgentCall(
      {"SharedValueGetWideString"}, kx::kEmptyText, [key](kx::CIMAgent& agent) {
        std::string& result = kx::ThreadTextResult(kx::TextResult::kSharedValueGetWideString);
        result.clear();
        const auto value = LookupKind(agent, key, kx::ValueTag::kWideText);
        if (value) {
          // WideToAnsi writes straight into the thread's string, so the returned pointer stays
          // usable after the looked-up value is destroyed at the end of the body.
          kx::WideToAnsi(std::wstring_view(reinterpret_cast<const wchar_t*>(value->wide.data()),
                                           value->wide.size()),
                         result);
        }
        return result.c_str();
      });
}
