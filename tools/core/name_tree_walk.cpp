/*
 * Reads name trees out of a region image whose links may be damaged. WalkNameTree passes every
 * link through a NodeAdmission before following it, so each offset it returns lies inside the
 * region and appears once. ReadNodeKey then fetches the key of one such node, with bounds of its
 * own. Damage adds a note and the walk goes on with what can still be reached.
 */
#include "name_tree_walk.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "report_notes.h"

namespace kx {

namespace {

// Hands out each node at most once; 0 for links that cannot be followed.
class NodeAdmission {
 public:
  // Only references are kept, so the region, the tree name and the notes must outlive this object.
  NodeAdmission(const RegionView& region, const std::string& treeName,
                std::vector<std::string>& notes)
      : region_(region), treeName_(treeName), notes_(notes) {}

  RegionOffset Admit(RegionOffset from, RegionOffset node) {
    if (node == 0) {
      return 0;
    }
    if (node < 0 || !region_.Contains(node, kNameNodeSize)) {
      Note(from, "links to offset " + std::to_string(node) + " outside the region");
      return 0;
    }
    // The step limit is tested first, so the set stops growing at MaxWalkSteps nodes even when
    // every link is new.
    if (static_cast<int64_t>(seen_.size()) >= region_.MaxWalkSteps() ||
        !seen_.insert(node).second) {
      Note(from, "links to node " + std::to_string(node) + " again (a cycle)");
      return 0;
    }
    return node;
  }

 private:
  void Note(RegionOffset from, const std::string& what) {
    AddReportNote(notes_, treeName_ + ": node " + std::to_string(from) + " " + what);
  }

  const RegionView& region_;
  const std::string& treeName_;
  std::vector<std::string>& notes_;
  std::unordered_set<RegionOffset> seen_;
};

}  // namespace

std::vector<RegionOffset> WalkNameTree(const RegionView& region, RegionOffset root,
                                       const std::string& treeName,
                                       std::vector<std::string>& notes) {
  NodeAdmission admission(region, treeName, notes);
  std::vector<RegionOffset> order;
  std::vector<RegionOffset> pending;
  // The tree hangs from the left link of root; root itself is not put into the order.
  RegionOffset cur = admission.Admit(root, region.I32(root + kNodeLeft));
  while (cur != 0 || !pending.empty()) {
    // Goes down the left links, stacking each node until its left subtree is done. For node 200
    // with children 100 and 300, pending becomes 200, 100; popping yields 100, then 200, whose
    // right link leads to 300. The explicit stack keeps a deep, degenerate tree from exhausting
    // the call stack.
    while (cur != 0) {
      pending.push_back(cur);
      cur = admission.Admit(cur, region.I32(cur + kNodeLeft));
    }
    cur = pending.back();
    pending.pop_back();
    order.push_back(cur);
    cur = admission.Admit(cur, region.I32(cur + kNodeRight));
  }
  return order;
}

std::string ReadNodeKey(const RegionView& region, RegionOffset node,
                        std::vector<std::string>& notes) {
  const int64_t name = region.I32(node + kNodeName);
  if (name <= 0 || !region.Contains(name, 1)) {
    AddReportNote(notes, "node " + std::to_string(node) + ": key offset " + std::to_string(name) +
                             " lies outside the region");
    return std::string();
  }
  // Bounds the search for the NUL: in a mapping of 65536 bytes, a key at 65500 has 36 bytes
  // available, not 4096.
  const int64_t available = std::min(region.MappedSize() - name, kMaxReportedKeyLength);
  const auto* bytes = region.Span(name, available);
  const void* nul = std::memchr(bytes, 0, static_cast<size_t>(available));
  if (nul == nullptr) {
    AddReportNote(notes, "node " + std::to_string(node) + ": key has no end within " +
                             std::to_string(available) + " bytes");
    return std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(available));
  }
  return std::string(reinterpret_cast<const char*>(bytes),
                     static_cast<size_t>(static_cast<const uint8_t*>(nul) - bytes));
}

}  // namespace kx
