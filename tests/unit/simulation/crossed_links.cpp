/*
 * Finds live blocks to aim a link at, and overwrites and restores the link's word. The searches
 * start where `choice` points and go round their list once, so the same choice on the same region
 * gives the same block. AgentRecord and QueuedPost share FirstRecord and differ in what they
 * accept. A caller passes the finds through FirstThere, aims with PointWord, runs its call and
 * gives the returned PointedWord to PutBack.
 */
#include "crossed_links.h"

#include <vector>

#include "region/agent_registry.h"
#include "region/name_tree.h"
#include "region/shared_store.h"
#include "region_damage.h"

namespace kx::sim {

namespace {

// A narrow cell is its tag, a 32-bit length and the text: a text from this
// length on covers the cell's bytes 12 to 15.
constexpr size_t kTextOverFourthWord = 11;

// The first registered agent from the slot `choice` picks whose slot is
// not in `except`, and its record; a record of 0 when there is none.
template <typename Accept>
RegionOffset FirstRecord(const RegionView& region, std::span<const std::string> agents,
                         uint32_t except, uint32_t choice, Accept&& accept) {
  for (size_t i = 0; i < agents.size(); ++i) {
    // With 8 agents and a choice of 13 the slots go 5, 6, 7, 0 and on to 4.
    const size_t slot = (choice + i) % agents.size();
    const RegionOffset node = FindAgentNode(region, agents[slot].c_str());
    const RegionOffset record = node == 0 ? 0 : ResolveAgentRecord(region, node);
    // A mask of 0x24 leaves out slots 2 and 5. The shift limits the list to 32 agents.
    if ((except >> slot & 1) == 0 && record != 0 && accept(record)) {
      return record;
    }
  }
  return 0;
}

}  // namespace

RegionOffset AgentRecord(const RegionView& region, std::span<const std::string> agents,
                         uint32_t except, uint32_t choice) {
  return FirstRecord(region, agents, except, choice, [](RegionOffset) { return true; });
}

RegionOffset QueuedPost(const RegionView& region, std::span<const std::string> agents,
                        uint32_t except, uint32_t choice) {
  RegionOffset post = 0;
  (void)FirstRecord(region, agents, except, choice, [&](RegionOffset record) {
    const std::vector<RegionOffset> posts = QueueNodes(region, PostQueueOf(record));
    // The remainder of `choice` picked the slot, so the quotient picks the post: 29 with 8 agents
    // starts at slot 5, and of 2 posts there takes index 3 % 2 = 1.
    post = posts.empty() ? 0 : posts[choice / agents.size() % posts.size()];
    return post != 0;
  });
  return post;
}

RegionOffset StoredTextCell(const RegionView& region, std::span<const std::string> keys,
                            uint32_t choice) {
  for (size_t i = 0; i < keys.size(); ++i) {
    const std::string& key = keys[(choice + i) % keys.size()];
    const std::optional<StoredValue> value = StoreLookup(region, key.c_str());
    if (value && value->tag == ValueTag::kNarrowText &&
        value->narrow.size() >= kTextOverFourthWord) {
      // StoreLookup gives the value and not where it lies, so the node is looked up for its link
      // to the cell.
      return region.I32(int64_t{FindNode(region, kStoreRoot, key.c_str())} + kNodeValue);
    }
  }
  return 0;
}

RegionOffset FirstThere(std::initializer_list<RegionOffset> candidates, uint32_t choice) {
  const std::vector<RegionOffset> blocks(candidates);
  for (size_t i = 0; i < blocks.size(); ++i) {
    if (const RegionOffset block = blocks[(choice + i) % blocks.size()]; block != 0) {
      return block;
    }
  }
  return 0;
}

PointedWord PointWord(RegionView& region, int64_t offset, int32_t at) {
  const PointedWord word{offset, region.I32(offset), at};
  region.SetI32(offset, at);
  return word;
}

void PutBack(RegionView& region, const PointedWord& word) {
  // A word the call has rewritten keeps its new value. Whether the structure around the word still
  // exists is for the caller to check first.
  if (region.I32(word.offset) == word.pointedAt) {
    region.SetI32(word.offset, word.was);
  }
}

}  // namespace kx::sim
