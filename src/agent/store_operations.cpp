/*
 * Every operation runs in two steps: ChannelFor rules out a missing connection or key, then
 * UnderRegionLock runs a single store call on the region. A lock that cannot be taken gives an
 * empty optional, which becomes the same false or empty result as an absent key, so callers cannot
 * tell the two apart.
 */
#include "agent/store_operations.h"

#include "agent/region_call.h"
#include "trace/trace_sink.h"

namespace kx {

namespace {

// The channel to use for a key, or null when the operation must not start.
MessageEndpoint* ChannelFor(const CIMAgent& agent, const char* key) {
  if (agent.Channel() == nullptr) {
    NoteFailure(TraceReason::kNotConnected);
  }
  // A null key yields null without a trace; only the missing connection is noted.
  return key == nullptr ? nullptr : agent.Channel();
}

}  // namespace

bool HasSharedValue(CIMAgent& agent, const char* key) {
  MessageEndpoint* channel = ChannelFor(agent, key);
  // The && short-circuits, so a null channel is never dereferenced.
  return channel != nullptr && UnderRegionLock(*channel, [&](const RegionView& region) {
                                 return StoreExists(region, key);
                               }).value_or(false);
}

bool RemoveSharedValue(CIMAgent& agent, const char* key) {
  MessageEndpoint* channel = ChannelFor(agent, key);
  return channel != nullptr && UnderRegionLock(*channel, [&](RegionView& region) {
                                 return StoreRemove(region, key);
                               }).value_or(false);
}

bool SetSharedValue(CIMAgent& agent, const char* key, const CellValue& value) {
  MessageEndpoint* channel = ChannelFor(agent, key);
  return channel != nullptr && UnderRegionLock(*channel, [&](RegionView& region) {
                                 return StoreSet(region, key, value);
                               }).value_or(false);
}

std::optional<StoredValue> LookupSharedValue(CIMAgent& agent, const char* key) {
  MessageEndpoint* channel = ChannelFor(agent, key);
  if (channel == nullptr) {
    return std::nullopt;
  }
  // The optionals nest: the outer is empty when the lock was not taken, the inner when the lookup
  // gave nothing. value_or flattens both into one.
  return UnderRegionLock(*channel,
                         [&](const RegionView& region) { return StoreLookup(region, key); })
      .value_or(std::nullopt);
}

}  // namespace kx
