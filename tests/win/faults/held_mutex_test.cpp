// A process that takes the region's mutex and keeps it (stopped in a
// debugger, or on purpose): every call of the game gives its failure result
// within the lock's limit instead of freezing the game, nothing stored is
// lost, and everything works again once the holder ends.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>

#include "fault_support.h"
#include "lock/recursive_shared_lock.h"
#include "region_snapshot.h"

namespace kx::test {
namespace {

constexpr char kKey[] = "kxft.held";
constexpr int32_t kStored = 1234;
// The limit and what a loaded machine may add to it.
constexpr ULONGLONG kMostACallTakes = kLockWaitMilliseconds + 1500;

class HeldMutexTest : public UnconnectedTest {};

struct HeldCall {
  const char* what;
  // The call; whether it gave its failure result.
  std::function<bool(const Ordinals&)> failed;
};

TEST_F(HeldMutexTest, EveryCallFailsWithinTheLimitAndWorksAgainOnceTheHolderEnds) {
  const Ordinals& kx = Kx();
  ASSERT_EQ(0, kx.AgentConnectByString("heldmutex"));
  auto im = StartListener(kCenter, kIm);
  ASSERT_NE(nullptr, im);
  kx.SharedValueSetInt32(kKey, kStored);
  ExportPacket post(5);
  ExportPacket reply(0);
  const HeldCall calls[] = {
      {"post", [&](const Ordinals& k) { return !k.AgentPostToIm(post.get()); }},
      {"request", [&](const Ordinals& k) { return !k.AgentSendToIm(post.get(), reply.get()); }},
      {"store read", [](const Ordinals& k) { return k.SharedValueGetInt32(kKey) == 0; }},
      {"store write",
       [](const Ordinals& k) {
         k.SharedValueSetInt32(kKey, 1);
         return true;
       }},
      {"store exists", [](const Ordinals& k) { return !k.SharedValueExists(kKey); }},
      {"peer alive", [](const Ordinals& k) { return !k.AgentIsImAlive(); }},
  };
  auto holder = StartPeer(L"hold-mutex kx_center_name_");
  ASSERT_EQ("held", holder->ReadLine());
  for (const HeldCall& call : calls) {
    SCOPED_TRACE(call.what);
    const ULONGLONG start = GetTickCount64();
    EXPECT_TRUE(call.failed(kx));
    EXPECT_LT(GetTickCount64() - start, kMostACallTakes);
  }
  holder->Kill();
  EXPECT_EQ(kStored, kx.SharedValueGetInt32(kKey)) << "a write went through while held";
  EXPECT_TRUE(kx.AgentPostToIm(post.get()));
  EXPECT_TRUE(kx.AgentSendToIm(post.get(), reply.get()));
  EXPECT_TRUE(kx.SharedValueRemove(kKey));
  EXPECT_TRUE(kx.AgentIsConnected());
  EXPECT_EQ("", RegionSnapshot(kCenter).Violation());
}

TEST_F(HeldMutexTest, DisconnectingWhileHeldEndsWithinTheLimitAndTheNameCanBeTakenAgain) {
  const Ordinals& kx = Kx();
  ASSERT_EQ(0, kx.AgentConnectByString("heldclose"));
  auto holder = StartPeer(L"hold-mutex kx_center_name_");
  ASSERT_EQ("held", holder->ReadLine());
  const ULONGLONG start = GetTickCount64();
  kx.AgentDisconnect();
  EXPECT_LT(GetTickCount64() - start, kMostACallTakes);
  holder->Kill();
  ASSERT_EQ(0, kx.AgentConnectByString("heldclose")) << "the left registration was taken over";
  EXPECT_EQ("", RegionSnapshot(kCenter).Violation());
}

}  // namespace
}  // namespace kx::test
