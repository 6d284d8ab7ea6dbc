#include "agent_data.h"

#include <algorithm>

#include "region/agent_registry.h"
#include "region/name_tree.h"
#include "region/region_walk.h"

namespace kx::sim {

namespace {

// Enough for every queue a run builds (a crafted queue holds up to 528
// nodes) and every packet it sends; a damaged link may lead anywhere, so
// the reads stay bounded.
constexpr int64_t kMostNodes = 4096;
constexpr int64_t kMostPayload = 256;
constexpr int64_t kMostCell = 256;

void AppendWord(std::vector<uint8_t>& out, int64_t word) {
  for (int shift = 0; shift < 32; shift += 8) {
    out.push_back(static_cast<uint8_t>(word >> shift));
  }
}

// The bytes as far as the mapping holds them.
void AppendBytes(std::vector<uint8_t>& out, const RegionView& region, int64_t offset,
                 int64_t length) {
  if (offset <= 0 || offset >= region.MappedSize() || length <= 0) {
    return;
  }
  const int64_t held = std::min(length, region.MappedSize() - offset);
  const uint8_t* bytes = region.Span(offset, held);
  out.insert(out.end(), bytes, bytes + held);
}

void AppendNodeValue(std::vector<uint8_t>& out, const RegionView& region, int64_t node) {
  AppendWord(out, region.I32(node + kNodeValue));
  AppendWord(out, region.I32(node + kNodeValueLength));
}

void ReadQueue(const RegionView& region, RegionOffset head, std::vector<uint8_t>& out) {
  int64_t nodes = 0;
  const WalkResult walk = WalkQueue(region, head, [&](const QueueNodeInfo& node) {
    AppendWord(out, node.offset);
    const int64_t payload = std::clamp<int64_t>(int64_t{node.length} - 4, 0, kMostPayload);
    AppendBytes(out, region, node.offset, kQueuePayload + payload);
    return ++nodes < kMostNodes;
  });
  // How and where the walk ended tells a queue cut short from one that goes
  // on.
  AppendWord(out, static_cast<int64_t>(walk.status));
  AppendWord(out, walk.at);
}

}  // namespace

void ReadAgentData(const RegionView& region, const char* name, AgentData& data) {
  data.record.clear();
  data.postQueue.clear();
  data.directQueue.clear();
  const RegionOffset node = FindAgentNode(region, name);
  if (node == 0) {
    return;
  }
  AppendNodeValue(data.record, region, node);
  const RegionOffset record = ResolveAgentRecord(region, node);
  if (record == 0) {
    return;
  }
  AppendBytes(data.record, region, record, kAgentRecordSize);
  ReadQueue(region, PostQueueOf(record), data.postQueue);
  ReadQueue(region, DirectQueueOf(record), data.directQueue);
}

void ReadEntryData(const RegionView& region, const char* key, std::vector<uint8_t>& data) {
  data.clear();
  const RegionOffset node = FindNode(region, kStoreRoot, key);
  if (node == 0) {
    return;
  }
  AppendNodeValue(data, region, node);
  const int64_t length = region.I32(node + kNodeValueLength);
  AppendBytes(data, region, region.I32(node + kNodeValue), std::min(length, kMostCell));
}

}  // namespace kx::sim
