// kxlink.dll while another process keeps the region's mutex: each call ends
// with KX_LINK_REGION_BUSY within the lock's limit, a request within its own
// time-out, nothing is changed, and everything works once the holder ends.
// The agents here meet in a region of their own.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>

#include "link_fixture.h"
#include "lock/recursive_shared_lock.h"
#include "scripted_peer.h"

namespace kx::test {
namespace {

constexpr char kRegion[] = "kx_link_held_region";
constexpr wchar_t kRegionWide[] = L"kx_link_held_region";
// What a loaded machine may add to a wait.
constexpr ULONGLONG kSlack = 500;

TEST(LinkHeldMutex, EachCallIsBusyWithinItsLimitAndWorksOnceTheHolderEnds) {
  LinkAgent agent;
  ASSERT_EQ(KX_LINK_OK, agent.Open("kx_link_held_agent", kRegion));
  LinkAgent peer;
  ASSERT_EQ(KX_LINK_OK, peer.Open("kx_link_held_peer", kRegion));
  ASSERT_EQ(KX_LINK_OK, KxLinkStoreSetInt32(agent.get(), "kept", 5));
  OwnedLinkPacket request(4, "ask");
  OwnedLinkPacket reply;
  KxLinkList* list = nullptr;
  int32_t value = 0;
  struct Case {
    const char* what;
    std::function<KxLinkResult()> call;
    ULONGLONG limit;
  };
  const Case cases[] = {
      {"request with a short time-out",
       [&] {
         return KxLinkRequest(agent.get(), "kx_link_held_peer", request.get(), reply.get(), 200);
       },
       200},
      {"post", [&] { return KxLinkPost(agent.get(), "kx_link_held_peer", request.get()); },
       kLockWaitMilliseconds},
      {"store write", [&] { return KxLinkStoreSetInt32(agent.get(), "kept", 6); },
       kLockWaitMilliseconds},
      {"store read", [&] { return KxLinkStoreGetInt32(agent.get(), "kept", &value); },
       kLockWaitMilliseconds},
      {"agent list", [&] { return KxLinkListAgents(agent.get(), &list); }, kLockWaitMilliseconds},
  };
  ScriptedPeer holder(std::wstring(L"hold-mutex ") + kRegionWide);
  ASSERT_EQ("held", holder.ReadLine());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ULONGLONG start = GetTickCount64();
    EXPECT_EQ(KX_LINK_REGION_BUSY, c.call());
    EXPECT_LT(GetTickCount64() - start, c.limit + kSlack);
  }
  EXPECT_EQ(nullptr, list);
  holder.Kill();
  ASSERT_EQ(KX_LINK_OK, KxLinkStoreGetInt32(agent.get(), "kept", &value));
  EXPECT_EQ(5, value) << "a write went through while held";
  EXPECT_EQ(KX_LINK_OK, KxLinkPost(agent.get(), "kx_link_held_peer", request.get()));
  peer.PumpUntil(1);
  EXPECT_EQ(1u, peer.received.size());
}

}  // namespace
}  // namespace kx::test
