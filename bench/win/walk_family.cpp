// What a crafted registry costs a listing against an honest one of the same
// size: KxLinkListAgents over honest registrations, each with a live window
// of its own, against the same bytes spent on registry nodes that all name
// one live agent's record (the cheapest node a hostile process can add, and
// each one an entry whose window must be answered for).
//
// The honest windows belong to this process, which the system answers for
// faster than for another's, so the honest side is if anything cheaper than
// a desktop's and the ratio no better than a real one.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "crafted_region.h"
#include "families.h"
#include "growth_names.h"
#include "kxlink.h"
#include "lock/recursive_shared_lock.h"
#include "region/agent_registry.h"
#include "region/region_walk.h"
#include "win32/agent_channel.h"

namespace kx::bench {

namespace {

// Honest registrations on the honest side; the crafted side holds as many
// bytes of nodes.
constexpr int kHonestAgents = 2000;
constexpr char kWalksKeeper[] = "kxbench_walks_keeper";
constexpr char kWalksLister[] = "kxbench_walks_lister";
constexpr wchar_t kWindowClass[] = L"kxbench_walks_window";
// As the walks of the native benchmark: crafted at most this many times
// honest, plus the slack.
constexpr double kCraftedAgainstHonest = 3.0;
constexpr double kCraftedSlackNanos = 5e6;

int64_t UsedBytes(const RegionView& region) {
  int64_t used = 0;
  WalkBlocks(region, [&used](const BlockInfo& block) {
    used += block.inUse ? block.size : 0;
    return true;
  });
  return used;
}

// One side of the family: a region with its keeper (a live agent whose
// record the crafted nodes name) and a kxlink.dll agent that lists it.
class ListedRegion {
 public:
  explicit ListedRegion(const std::wstring& name) {
    keeper_ = AgentChannel::Open(name.c_str(), kWalksKeeper, nullptr);
    Require(keeper_->IsOpen(), "AgentChannel::Open");
    const std::string narrow(name.begin(), name.end());
    KxLinkAgent* opened = nullptr;
    Require(KxLinkOpen(kWalksLister, narrow.c_str(), nullptr, nullptr, &opened) == KX_LINK_OK,
            "KxLinkOpen");
    lister_.reset(opened);
  }

  AgentChannel& Keeper() { return *keeper_; }

  int64_t Used() {
    LockGuard guard(keeper_->Lock());
    return UsedBytes(keeper_->Region());
  }

  MeasuredStep List() const {
    KxLinkAgent* lister = lister_.get();
    return {[lister] {
              KxLinkList* list = nullptr;
              Require(KxLinkListAgents(lister, &list) == KX_LINK_OK, "KxLinkListAgents");
              KxLinkListFree(list);
            },
            1};
  }

 private:
  struct CloseLink {
    void operator()(KxLinkAgent* agent) const { KxLinkClose(agent); }
  };
  std::unique_ptr<AgentChannel> keeper_;
  std::unique_ptr<KxLinkAgent, CloseLink> lister_;
};

// Message-only windows that stand for the honest agents' own.
class AgentWindows {
 public:
  explicit AgentWindows(int count) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kWindowClass;
    Require(RegisterClassExW(&windowClass) != 0, "RegisterClassExW");
    for (int i = 0; i < count; ++i) {
      windows_.push_back(CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                         windowClass.hInstance, nullptr));
      Require(windows_.back() != nullptr, "CreateWindowExW");
    }
  }
  ~AgentWindows() {
    for (HWND window : windows_) {
      DestroyWindow(window);
    }
    UnregisterClassW(kWindowClass, GetModuleHandleW(nullptr));
  }
  AgentWindows(const AgentWindows&) = delete;
  AgentWindows& operator=(const AgentWindows&) = delete;

  uint64_t operator[](size_t index) const {
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(windows_[index]));
  }

 private:
  std::vector<HWND> windows_;
};

// Registers `windows`' agents in a shuffled order, each publishing its own
// window.
void RegisterHonestAgents(AgentChannel& keeper, const AgentWindows& windows, int count) {
  std::vector<int> order(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    order[static_cast<size_t>(i)] = i;
  }
  std::shuffle(order.begin(), order.end(), std::mt19937(20261223));
  LockGuard guard(keeper.Lock());
  for (int index : order) {
    RegionOffset node = 0;
    Require(RegisterAgent(keeper.Region(), FillerAgent(index).c_str(), keeper.Windows(), node) ==
                ConnectResult::kConnected,
            "RegisterAgent");
    PublishRecordWindow(keeper.Region(), ResolveAgentRecord(keeper.Region(), node),
                        windows[static_cast<size_t>(index)]);
  }
}

// Gives the keeper `window` and fills `bytes` with nodes naming its record.
void CraftNodes(ListedRegion& side, uint64_t window, int64_t bytes) {
  AgentChannel& keeper = side.Keeper();
  LockGuard guard(keeper.Lock());
  PublishRecordWindow(keeper.Region(), ResolveAgentRecord(keeper.Region(), keeper.SelfNode()),
                      window);
  const int64_t count = crafted::NodesInBytes(bytes);
  Require(
      static_cast<int64_t>(
          crafted::NodesNamingOneRecord(keeper.Region(), keeper.SelfNode(), count).size()) == count,
      "the crafted nodes do not fit the region");
}

}  // namespace

void WalksFamily(const TimingPlan& plan, RatioTable& ratios) {
  std::printf("\nwalks (listing the agents through kxlink.dll, crafted registry / honest)\n");
  ListedRegion honest(L"kxbench_walks_honest");
  ListedRegion crafted(L"kxbench_walks_crafted");
  // One window more for the crafted side's keeper.
  const AgentWindows windows(kHonestAgents + 1);
  RegisterHonestAgents(honest.Keeper(), windows, kHonestAgents);
  CraftNodes(crafted, windows[kHonestAgents], honest.Used() - crafted.Used());
  std::printf("  %d honest registrations; the same %lld bytes as crafted nodes\n", kHonestAgents,
              static_cast<long long>(honest.Used()));

  CaseGroup group;
  const std::string agents = std::to_string(kHonestAgents) + " agents' bytes";
  const size_t honestCase = group.Add("list agents, honest, " + agents, honest.List());
  const size_t craftedCase = group.Add("list agents, crafted, " + agents, crafted.List());
  group.Run(plan);
  const double limit = kCraftedAgainstHonest + kCraftedSlackNanos / group.MedianNanos(honestCase);
  ratios.Cost("walks list agents " + agents + " crafted / honest",
              group.MedianRatio(craftedCase, honestCase), limit);
}

}  // namespace kx::bench
