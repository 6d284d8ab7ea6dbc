#include "region/name_tree.h"

#include <bit>
#include <cstring>

#include "region/allocator.h"
#include "region/tree_links.h"

namespace kx {

int CompareKeys(std::string_view a, std::string_view b) {
  const size_t common = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < common; ++i) {
    const auto x = static_cast<int8_t>(a[i]);
    const auto y = static_cast<int8_t>(b[i]);
    if (x != y) {
      return x < y ? -1 : 1;
    }
  }
  if (a.size() == b.size()) {
    return 0;
  }
  // The shorter key meets its NUL where the longer one has a non-zero byte.
  if (a.size() < b.size()) {
    return static_cast<int8_t>(b[common]) > 0 ? -1 : 1;
  }
  return static_cast<int8_t>(a[common]) > 0 ? 1 : -1;
}

bool ReadKey(const RegionView& region, int64_t block, int64_t maxLength, std::string_view& key) {
  if (block <= 0 || block >= region.MappedSize() || maxLength < 0) {
    return false;
  }
  const uint8_t* start = region.Base() + block;
  const int64_t available = region.MappedSize() - block;
  const auto scan = static_cast<size_t>(available < maxLength + 1 ? available : maxLength + 1);
  const void* nul = std::memchr(start, 0, scan);
  if (nul == nullptr) {
    return false;
  }
  key = std::string_view(reinterpret_cast<const char*>(start),
                         static_cast<size_t>(static_cast<const uint8_t*>(nul) - start));
  return true;
}

namespace {

// The index of the first byte in [0, count) where a and b differ, or count.
// A word at a time: keys of one tree tend to share long prefixes.
size_t FirstDifference(const char* a, const char* b, size_t count) {
  size_t i = 0;
  for (; i + sizeof(uint64_t) <= count; i += sizeof(uint64_t)) {
    uint64_t x = 0;
    uint64_t y = 0;
    std::memcpy(&x, a + i, sizeof x);
    std::memcpy(&y, b + i, sizeof y);
    if (x != y) {
      // In memory order the first differing byte is the lowest one.
      if constexpr (std::endian::native == std::endian::little) {
        return i + static_cast<size_t>(std::countr_zero(x ^ y)) / 8;
      }
      break;
    }
  }
  while (i < count && a[i] == b[i]) {
    ++i;
  }
  return i;
}

// Compares the key with the key block at `block`, reading no more of the
// block than the key's own length + 1 and nothing outside the mapping.
// False when the block ends at the mapping before the comparison is decided.
bool CompareWithKeyBlock(const RegionView& region, std::string_view key, int64_t block,
                         int& order) {
  if (block <= 0 || block >= region.MappedSize()) {
    return false;
  }
  const int64_t available = region.MappedSize() - block;
  const int64_t wanted = static_cast<int64_t>(key.size()) + 1;
  const auto* stored = reinterpret_cast<const char*>(region.Base() + block);
  const auto n = static_cast<size_t>(available < wanted ? available : wanted);
  // The key holds no NUL: inside it only a differing byte decides, and at
  // its end the stored byte decides against the key's NUL.
  const size_t common = n < key.size() ? n : key.size();
  const size_t differing = FirstDifference(key.data(), stored, common);
  if (differing < common) {
    order = static_cast<int8_t>(key[differing]) < static_cast<int8_t>(stored[differing]) ? -1 : 1;
    return true;
  }
  if (n <= key.size()) {
    return false;
  }
  const auto theirs = static_cast<int8_t>(stored[key.size()]);
  order = theirs == 0 ? 0 : (theirs > 0 ? -1 : 1);
  return true;
}

struct SearchResult {
  int64_t node = 0;      // the match, or 0
  int64_t parent = 0;    // the last node visited (the root pseudo-node at first)
  bool wentLeft = true;  // whether the last step went left
  bool broken = false;   // a self-link, a cycle or an unreadable node or key
};

SearchResult Search(const RegionView& region, RegionOffset root, std::string_view key) {
  SearchResult result;
  result.parent = root;
  int64_t cur = region.I32(root + kNodeLeft);
  for (int64_t steps = region.MaxWalkSteps(); cur != 0; --steps) {
    int order = 0;
    if (steps == 0 || !IsNodeOffset(region, cur) ||
        !CompareWithKeyBlock(region, key, region.I32(cur + kNodeName), order)) {
      result.broken = true;
      return result;
    }
    if (order == 0) {
      result.node = cur;
      return result;
    }
    const int64_t child = region.I32(cur + (order < 0 ? kNodeLeft : kNodeRight));
    if (child == cur) {
      result.broken = true;
      return result;
    }
    result.parent = cur;
    result.wentLeft = order < 0;
    cur = child;
  }
  return result;
}

}  // namespace

RegionOffset FindNode(const RegionView& region, RegionOffset root, const char* key) {
  if (key == nullptr) {
    return 0;
  }
  const SearchResult found = Search(region, root, key);
  return found.broken ? 0 : static_cast<RegionOffset>(found.node);
}

RegionOffset FindOrInsertNode(RegionView& region, RegionOffset root, const char* key) {
  if (key == nullptr) {
    return 0;
  }
  const std::string_view text(key);
  const SearchResult found = Search(region, root, text);
  if (found.broken) {
    return 0;
  }
  if (found.node != 0) {
    return static_cast<RegionOffset>(found.node);
  }
  const auto keyBytes = static_cast<int64_t>(text.size()) + 1;
  const RegionOffset name = AllocateBlock(region, keyBytes);
  if (name == 0) {
    return 0;
  }
  std::memcpy(region.Span(name, keyBytes), key, static_cast<size_t>(keyBytes));
  const RegionOffset node = AllocateBlock(region, kNameNodeSize);
  if (node == 0) {
    FreeBlock(region, name);
    return 0;
  }
  region.SetI32(node + kNodeLeft, 0);
  region.SetI32(node + kNodeRight, 0);
  region.SetI32(node + kNodeParent, static_cast<int32_t>(found.parent));
  region.SetI32(node + kNodeName, name);
  region.SetI32(node + kNodeValue, 0);
  region.SetI32(node + kNodeValueLength, 0);
  region.SetI32(found.parent + (found.wentLeft ? kNodeLeft : kNodeRight), node);
  return node;
}

namespace {

// The rightmost node of the node's left subtree, or 0 when the way there
// holds a self-link, a cycle or an offset that names no node.
int64_t FindPredecessor(const RegionView& region, int64_t node) {
  int64_t cur = region.I32(node + kNodeLeft);
  for (int64_t steps = region.MaxWalkSteps(); steps > 0; --steps) {
    if (!IsNodeOffset(region, cur)) {
      return 0;
    }
    const int64_t right = region.I32(cur + kNodeRight);
    if (right == 0) {
      return cur;
    }
    if (right == cur) {
      return 0;
    }
    cur = right;
  }
  return 0;
}

// Whether ReplaceWithPredecessor can relink: every link it rewrites exists.
bool CanReplace(const RegionView& region, int64_t node, int64_t pred) {
  if (!IsNodeOffset(region, node) || !IsNodeOffset(region, pred)) {
    return false;
  }
  if (region.I32(pred + kNodeRight) != 0 || region.I32(node + kNodeRight) == pred) {
    return false;
  }
  if (ParentSlot(region, node) < 0) {
    return false;
  }
  return region.I32(node + kNodeLeft) == pred || ParentSlot(region, pred) >= 0;
}

}  // namespace

namespace {

// Gives the predecessor the node's place. A process can die between any two
// of these writes, so they run in an order where every prefix either leaves
// every other name reachable or leaves a parent link that does not lead
// back, which CheckRegion names: the predecessor takes the node's right
// subtree first, and its own parent link, the one that tells, is written
// last.
void RelinkPredecessor(RegionView& region, RegionOffset node, RegionOffset predecessor) {
  const int64_t nodeSlot = ParentSlot(region, node);
  const int64_t predSlot = ParentSlot(region, predecessor);
  const int32_t nodeParent = region.I32(node + kNodeParent);
  const int32_t nodeLeft = region.I32(node + kNodeLeft);
  const int32_t nodeRight = region.I32(node + kNodeRight);
  region.SetI32(predecessor + kNodeRight, nodeRight);
  if (nodeRight != 0) {
    region.SetI32(int64_t{nodeRight} + kNodeParent, predecessor);
  }
  region.SetI32(nodeSlot, predecessor);
  if (nodeLeft != predecessor) {
    // The predecessor's left subtree takes its place.
    const int32_t predLeft = region.I32(predecessor + kNodeLeft);
    const int32_t predParent = region.I32(predecessor + kNodeParent);
    region.SetI32(predecessor + kNodeLeft, nodeLeft);
    region.SetI32(predSlot, predLeft);
    if (predLeft != 0) {
      region.SetI32(int64_t{predLeft} + kNodeParent, predParent);
    }
    region.SetI32(int64_t{nodeLeft} + kNodeParent, predecessor);
  }
  region.SetI32(predecessor + kNodeParent, nodeParent);
}

}  // namespace

// The key block goes only once the node is out of the tree: a node whose
// key is being released would send searches for other names astray.
bool RemoveNode(RegionView& region, RegionOffset node) {
  if (!IsNodeOffset(region, node)) {
    return false;
  }
  const int64_t left = region.I32(node + kNodeLeft);
  const int64_t right = region.I32(node + kNodeRight);
  const int32_t name = region.I32(node + kNodeName);
  if (left != 0 && right != 0) {
    const int64_t pred = FindPredecessor(region, node);
    if (pred == 0 || !CanReplace(region, node, pred)) {
      return false;
    }
    RelinkPredecessor(region, node, static_cast<RegionOffset>(pred));
    FreeBlock(region, name);
    FreeBlock(region, node);
    return true;
  }
  const int64_t slot = ParentSlot(region, node);
  if (slot < 0) {
    return false;
  }
  // The child's parent link first: until the slot names the child, the
  // walk from the node finds a link that does not lead back.
  const int64_t child = left != 0 ? left : right;
  if (child != 0) {
    region.SetI32(child + kNodeParent, region.I32(node + kNodeParent));
  }
  region.SetI32(slot, static_cast<int32_t>(child));
  FreeBlock(region, name);
  FreeBlock(region, node);
  return true;
}

void ReplaceWithPredecessor(RegionView& region, RegionOffset node, RegionOffset predecessor) {
  if (!CanReplace(region, node, predecessor)) {
    return;
  }
  RelinkPredecessor(region, node, predecessor);
  FreeBlock(region, node);
}

}  // namespace kx
