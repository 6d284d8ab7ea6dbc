// The registry of agents: a name tree under kAgentRoot whose values are
// 56-byte agent records holding the magic, the agent's window handle and its
// post and direct queue heads.
#pragma once

#include <string_view>

#include "packet/packet.h"
#include "region/connect_result.h"
#include "region/region_view.h"
#include "region/window_system_port.h"

namespace kx {

RegionOffset FindAgentNode(const RegionView& region, const char* name);

// The record of a registry node, or 0 when the node fails the validity test
// (node and record inside regionSize, valueLength 56, magic in place).
RegionOffset ResolveAgentRecord(const RegionView& region, int64_t node);

// The heads of a record's two queues: posts, and requests, replies and wakes.
inline RegionOffset PostQueueOf(RegionOffset record) {
  return record + kRecordPostQueue;
}
inline RegionOffset DirectQueueOf(RegionOffset record) {
  return record + kRecordDirectQueue;
}

// The window handle published in a record; 0 for none.
uint64_t RecordWindow(const RegionView& region, RegionOffset record);
// Publishes the agent's window in its record.
void PublishRecordWindow(RegionView& region, RegionOffset record, uint64_t window);
// The window published for the agent of a registry node; 0 when the node
// does not resolve to a valid record.
uint64_t AgentWindow(const RegionView& region, RegionOffset node);

// The key block holding the agent name of a registry node.
RegionOffset AgentNameBlock(const RegionView& region, int64_t node);

// Longer keys are not agent names the system builds.
inline constexpr int64_t kMaxAgentNameLength = 1024;

// The name of a registry node that passes the validity test; empty for any
// other node. The view points into the region: copy it before the lock goes.
std::string_view AgentNameOf(const RegionView& region, int64_t node);

// Region side of registration. On kConnected, `node` is the caller's
// registry node and its record has no window yet. A name whose record names
// a live window is left alone: its process is let take the foreground, then
// the window is woken. kFailed when the node names a record that is not its
// own block.
[[nodiscard]] ConnectResult RegisterAgent(RegionView& region, const char* name,
                                          WindowSystemPort& windows, RegionOffset& node);

// Tears a registration down: closes a live window, releases key and node,
// purges both queues, clears the magic and releases the record. False when
// the node names no record, or cannot be detached from the tree: the name
// then stays registered, with no window, as a dead agent's. False as well
// when the record it names is not its own (a block of another size, or one
// that another node names too): only the node and its key go then.
bool UnregisterAgent(RegionView& region, RegionOffset node, WindowSystemPort& windows);

// Command 0 and one empty wide text.
Packet WakePacket();

// Queues the wake packet in the record's direct queue and announces it; a
// refused announcement takes it back. True when it was announced.
bool Wake(RegionView& region, RegionOffset record, WindowSystemPort& windows);

}  // namespace kx
