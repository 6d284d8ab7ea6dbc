#include "agent/store_operations.h"

#include "lock/recursive_shared_lock.h"
#include "trace/trace_sink.h"

namespace kx {

namespace {

// The channel to use for a key, or null when the operation must not start.
MessageEndpoint* ChannelFor(const CIMAgent& agent, const char* key) {
  if (agent.Channel() == nullptr) {
    NoteFailure(TraceReason::kNotConnected);
  }
  return key == nullptr ? nullptr : agent.Channel();
}

}  // namespace

bool HasSharedValue(CIMAgent& agent, const char* key) {
  MessageEndpoint* channel = ChannelFor(agent, key);
  if (channel == nullptr) {
    return false;
  }
  LockGuard guard(channel->Lock());
  if (!guard.Held()) {
    return false;
  }
  return StoreExists(channel->Region(), key);
}

bool RemoveSharedValue(CIMAgent& agent, const char* key) {
  MessageEndpoint* channel = ChannelFor(agent, key);
  if (channel == nullptr) {
    return false;
  }
  LockGuard guard(channel->Lock());
  if (!guard.Held()) {
    return false;
  }
  return StoreRemove(channel->Region(), key);
}

bool SetSharedValue(CIMAgent& agent, const char* key, const CellValue& value) {
  MessageEndpoint* channel = ChannelFor(agent, key);
  if (channel == nullptr) {
    return false;
  }
  LockGuard guard(channel->Lock());
  if (!guard.Held()) {
    return false;
  }
  return StoreSet(channel->Region(), key, value);
}

std::optional<StoredValue> LookupSharedValue(CIMAgent& agent, const char* key) {
  MessageEndpoint* channel = ChannelFor(agent, key);
  if (channel == nullptr) {
    return std::nullopt;
  }
  LockGuard guard(channel->Lock());
  if (!guard.Held()) {
    return std::nullopt;
  }
  return StoreLookup(channel->Region(), key);
}

}  // namespace kx
