// Processes killed at the worst moments: while holding the region's mutex,
// while a game waits for their reply, and between queueing a request and
// announcing it.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "fault_support.h"
#include "region_snapshot.h"
#include "win32/agent_channel.h"
#include "win32/scoped_handle.h"
#include "win32/window_handle.h"

namespace kx::test {
namespace {

class KilledTest : public UnconnectedTest {};

struct MutexWaiter {
  const char* what;
  bool connectFirst;
  // The call that waits for the mutex; whether it did what it reports.
  std::function<bool(const Ordinals&)> call;
};

TEST_F(KilledTest, AWaiterGoesOnWhenTheMutexHolderIsKilled) {
  const Ordinals& kx = Kx();
  const MutexWaiter waiters[] = {
      {"store call", true,
       [](const Ordinals& k) {
         k.SharedValueSetInt32("kxft.abandoned", 41);
         return k.SharedValueGetInt32("kxft.abandoned") == 41 &&
                k.SharedValueRemove("kxft.abandoned");
       }},
      {"open", false, [](const Ordinals& k) { return k.AgentConnectByString("latecomer") == 0; }},
  };
  for (const MutexWaiter& waiter : waiters) {
    SCOPED_TRACE(waiter.what);
    kx.AgentDisconnect();
    if (waiter.connectFirst) {
      ASSERT_EQ(0, kx.AgentConnectByString("patient"));
    }
    auto holder = StartPeer(L"hold-mutex kx_center_name_");
    ASSERT_EQ("held", holder->ReadLine());
    // The call runs on this thread, which owns the agent window; another
    // thread kills the holder once the call has waited for a while.
    const ScopedHandle finished(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::atomic<bool> waited{false};
    std::thread killer([&] {
      waited = WaitForSingleObject(finished.Get(), 300) == WAIT_TIMEOUT;
      holder->Kill();
    });
    const ULONGLONG start = GetTickCount64();
    const bool worked = waiter.call(kx);
    const ULONGLONG took = GetTickCount64() - start;
    SetEvent(finished.Get());
    killer.join();
    EXPECT_TRUE(waited) << "the call did not wait for the holder";
    EXPECT_LT(took, 5000u);
    EXPECT_TRUE(worked);
    EXPECT_TRUE(kx.AgentIsConnected());
    EXPECT_EQ("", RegionSnapshot(kCenter).Violation());
  }
}

struct StuckPeer {
  const char* what;
  const wchar_t* mode;
  // Whether the peer takes the request out of its queue before it hangs.
  bool takesTheRequest;
};

TEST_F(KilledTest, AGameWaitingForAKilledPeerGetsItsFailureAndGoesOn) {
  const Ordinals& kx = Kx();
  const StuckPeer peers[] = {
      {"never pumps", L"--no-pump", false},
      {"hangs in its listener", L"--stall-in-listener", true},
  };
  for (const StuckPeer& peer : peers) {
    SCOPED_TRACE(peer.what);
    ASSERT_EQ(0, kx.AgentConnectByString("asking"));
    auto im = StartListener(kCenter, kIm, peer.mode);
    ASSERT_TRUE(im);
    const RegionOffset imNode = RegionSnapshot(kCenter).AgentNode(kIm);

    std::atomic<ULONGLONG> killedAt{0};
    std::thread killer([&] {
      if (peer.takesTheRequest) {
        im->ReadLineStartingWith("stalled");
      } else {
        PumpUntil(
            [&] { return RegionSnapshot(kCenter).Queue(kIm, QueueKind::kDirect).size() == 1; });
      }
      killedAt = GetTickCount64();
      im->Kill();
    });
    ExportPacket request(64);
    kx.PacketWriteInt32(request.get(), 6464);
    ExportPacket reply(99);
    const bool replied = kx.AgentSendToIm(request.get(), reply.get());
    const ULONGLONG returnedAt = GetTickCount64();
    killer.join();
    EXPECT_FALSE(replied);
    EXPECT_EQ(99, reply.Command());
    ASSERT_NE(0u, killedAt.load());
    EXPECT_LT(returnedAt - killedAt, 10000u) << "the request outlived its peer";
    std::cout << "peer that " << peer.what << ": the request returned " << returnedAt - killedAt
              << " ms after the peer was killed\n";

    // The game stays usable, and the dead peer's registration waits for the
    // next holder of the name; a request the peer never took was released
    // by the game.
    EXPECT_TRUE(kx.AgentIsConnected());
    EXPECT_FALSE(kx.AgentIsImAlive());
    {
      RegionSnapshot left(kCenter);
      EXPECT_EQ(imNode, left.AgentNode(kIm));
      EXPECT_TRUE(left.Queue(kIm, QueueKind::kDirect).empty());
      EXPECT_EQ("", left.Violation());
    }
    auto next = StartListener(kCenter, kIm);
    ASSERT_TRUE(next);
    {
      RegionSnapshot taken(kCenter);
      EXPECT_EQ(imNode, taken.AgentNode(kIm));
      EXPECT_TRUE(taken.Queue(kIm, QueueKind::kDirect).empty());
      EXPECT_TRUE(taken.Queue(kIm, QueueKind::kPost).empty());
    }
    EXPECT_TRUE(kx.AgentSendToIm(request.get(), reply.get()));
    EXPECT_EQ(64, reply.Command());
    PostMessageW(ToWindowHandle(RegionSnapshot(kCenter).AgentWindow(kIm)), kPeerQuitMessage, 0, 0);
    EXPECT_EQ("bye", next->ReadLineStartingWith("bye"));
    kx.AgentDisconnect();
  }
}

// Where two region images part and how many bytes differ; "" when they are
// equal. A failure then names the bytes left behind, not just that some were.
std::string RegionDifference(const std::vector<uint8_t>& before,
                             const std::vector<uint8_t>& after) {
  if (before.size() != after.size()) {
    return "sizes " + std::to_string(before.size()) + " and " + std::to_string(after.size());
  }
  size_t first = before.size();
  size_t differing = 0;
  for (size_t i = 0; i < before.size(); ++i) {
    if (before[i] == after[i]) {
      continue;
    }
    if (differing == 0) {
      first = i;
    }
    ++differing;
  }
  return differing == 0 ? ""
                        : std::to_string(differing) + " bytes differ, the first at offset " +
                              std::to_string(first);
}

TEST_F(KilledTest, RequestsToAPeerThatDiedLeaveNothingInTheRegion) {
  const Ordinals& kx = Kx();
  ASSERT_EQ(0, kx.AgentConnectByString("asking"));
  auto im = StartListener(kCenter, kIm);
  ASSERT_TRUE(im);
  im->Kill();
  // What follows counts on the peer's window being gone once its process is.
  ASSERT_FALSE(kx.AgentIsImAlive()) << "the killed peer's window outlived its process";
  const std::vector<uint8_t> before = RegionSnapshot(kCenter).Canonical();
  ExportPacket request(65);
  kx.PacketWriteInt32(request.get(), 6565);
  ExportPacket reply(99);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(kx.AgentSendToIm(request.get(), reply.get()));
    EXPECT_FALSE(kx.AgentPostToIm(request.get()));
  }
  RegionSnapshot after(kCenter);
  EXPECT_TRUE(after.Queue(kIm, QueueKind::kDirect).empty());
  EXPECT_TRUE(after.Queue(kIm, QueueKind::kPost).empty());
  EXPECT_EQ("", RegionDifference(before, after.Canonical()))
      << "requests to the dead peer stayed in the region";
  EXPECT_EQ(99, reply.Command());
  // The next holder of the name is reached as before.
  auto next = StartListener(kCenter, kIm);
  ASSERT_TRUE(next);
  EXPECT_TRUE(kx.AgentSendToIm(request.get(), reply.get()));
  EXPECT_EQ(65, reply.Command());
  PostMessageW(ToWindowHandle(RegionSnapshot(kCenter).AgentWindow(kIm)), kPeerQuitMessage, 0, 0);
  EXPECT_EQ("bye", next->ReadLineStartingWith("bye"));
}

// A requester that dies between queueing its request and sending the window
// message that announces it leaves the node in the addressee's direct queue:
// nothing in the node tells a dead requester from one that is about to send,
// so only the addressee's unregistration (or the takeover of its name)
// releases it.
TEST_F(KilledTest, ARequestWhoseSenderDiedBeforeAnnouncingItStaysUntilTheReceiverLeaves) {
  const std::wstring region = OwnRegionName();
  auto observer = AgentChannel::Open(region.c_str(), "observer", nullptr);
  ASSERT_TRUE(observer->IsOpen());
  KeepingListener listener;
  auto receiver = AgentChannel::Open(region.c_str(), "receiver", &listener);
  ASSERT_TRUE(receiver->IsOpen());

  constexpr int32_t kRequestBytes = 100;
  auto sender =
      StartPeer(L"queue " + region + L" sender receiver request " + std::to_wstring(kRequestBytes));
  const std::string queued = sender->ReadLineStartingWith("queued");
  const auto node = static_cast<RegionOffset>(std::stol("0" + Field(queued, "node")));
  ASSERT_NE(0, node) << queued;
  sender->Kill();

  RegionSnapshot orphaned(region);
  ASSERT_EQ(std::vector<RegionOffset>{node}, orphaned.Queue("receiver", QueueKind::kDirect));
  EXPECT_TRUE(orphaned.Addressed(node, receiver->SelfNode()));
  // The payload is the request's bytes and 24 bytes of node words, in a
  // block with an 8-byte header, rounded up to 8.
  const int64_t nodeBytes = orphaned.BlockSize(node);
  EXPECT_EQ((kRequestBytes + 24 + 8 + 7) & ~7, nodeBytes);
  std::cout << "an orphaned request of " << kRequestBytes << " bytes holds " << nodeBytes
            << " region bytes\n";
  EXPECT_EQ("", orphaned.Violation());
  // So does the killed sender's registration: name, node and record.
  const RegionOffset senderNode = orphaned.AgentNode("sender");
  ASSERT_NE(0, senderNode);
  std::cout << "the killed sender's registration holds "
            << orphaned.BlockSize(senderNode) + orphaned.BlockSize(orphaned.AgentRecord("sender")) +
                   orphaned.BlockSize(orphaned.NameBlock(senderNode))
            << " region bytes\n";

  // The receiver answers later requests as before; the orphan stays.
  auto asker = StartPeer(L"send " + region + L" asker receiver 5 0205000000", PumpWaiting);
  EXPECT_EQ("sent result=0 command=8 bytes=", asker->ReadLineStartingWith("sent"));
  EXPECT_EQ(0, asker->WaitForExit());
  ASSERT_EQ(1u, listener.messages.size());
  EXPECT_EQ(5, listener.messages[0].command);
  EXPECT_EQ(std::vector<RegionOffset>{node},
            RegionSnapshot(region).Queue("receiver", QueueKind::kDirect));

  receiver.reset();
  RegionSnapshot released(region);
  EXPECT_EQ(0, released.AgentNode("receiver"));
  EXPECT_FALSE(released.InUse(node));
  EXPECT_EQ("", released.Violation());
}

// A poster holds the lock from queueing its post to announcing it; killed in
// between, it leaves a post that nobody announced. Every notification takes
// the oldest post, so from then on each post reaches the receiver one
// notification late, handed over with the node of the next poster.
TEST_F(KilledTest, APostWhoseSenderDiedBeforeAnnouncingItPutsTheReceiverOneBehind) {
  const std::wstring region = OwnRegionName();
  KeepingListener listener;
  auto receiver = AgentChannel::Open(region.c_str(), "receiver", &listener);
  ASSERT_TRUE(receiver->IsOpen());
  auto sender = StartPeer(L"queue " + region + L" sender receiver post 8");
  const std::string queued = sender->ReadLineStartingWith("queued");
  const auto node = static_cast<RegionOffset>(std::stol("0" + Field(queued, "node")));
  ASSERT_NE(0, node) << queued;
  // Killed holding the lock: the next one to wait for it gets it abandoned.
  sender->Kill();
  ASSERT_EQ(std::vector<RegionOffset>{node},
            RegionSnapshot(region).Queue("receiver", QueueKind::kPost));

  std::vector<int64_t> posters;
  for (int command : {7, 8}) {
    auto poster = StartPeer(L"post-flood " + region + L" poster" + std::to_wstring(command) +
                            L" receiver " + std::to_wstring(command) + L" 1");
    const std::string line = poster->ReadLineStartingWith("posted");
    ASSERT_EQ("1", Field(line, "count")) << line;
    posters.push_back(std::stoll(Field(line, "node")));
    EXPECT_EQ(0, poster->WaitForExit());
    ASSERT_TRUE(PumpUntil([&] { return listener.messages.size() == posters.size(); }));
  }
  EXPECT_EQ(31, listener.messages[0].command);
  EXPECT_EQ(posters[0], listener.senders[0]);
  EXPECT_EQ(7, listener.messages[1].command);
  EXPECT_EQ(posters[1], listener.senders[1]);
  // The second post waits for a third notification.
  RegionSnapshot behind(region);
  EXPECT_EQ(1u, behind.Queue("receiver", QueueKind::kPost).size());
  EXPECT_EQ("", behind.Violation());
}

// Ends the requester while its request is being answered, so that the reply
// is queued for a process that no longer waits for it.
class RequesterKillingListener : public KeepingListener {
 public:
  void OnMessage(const Packet& packet, int64_t sender, Packet* reply) override {
    if (reply != nullptr && requester != nullptr) {
      requester->Kill();
    }
    KeepingListener::OnMessage(packet, sender, reply);
  }
  ChildProcess* requester = nullptr;
};

// A reply is queued in the requester's direct queue and its offset returned
// through the window message; a requester that died meanwhile never takes
// it, and it stays until the requester's name is registered again.
TEST_F(KilledTest, AReplyToARequesterKilledWhileWaitingStaysUntilItsNameIsTakenOver) {
  const std::wstring region = OwnRegionName();
  RequesterKillingListener listener;
  auto receiver = AgentChannel::Open(region.c_str(), "receiver", &listener);
  ASSERT_TRUE(receiver->IsOpen());
  auto requester = StartPeer(L"send " + region + L" requester receiver 5 0205000000");
  listener.requester = requester.get();
  ASSERT_TRUE(PumpUntil([&] { return listener.messages.size() == 1; }));

  RegionSnapshot left(region);
  const RegionOffset requesterNode = left.AgentNode("requester");
  const std::vector<RegionOffset> replies = left.Queue("requester", QueueKind::kDirect);
  ASSERT_EQ(1u, replies.size());
  EXPECT_TRUE(left.Addressed(replies[0], requesterNode));
  std::cout << "a reply left for a killed requester holds " << left.BlockSize(replies[0])
            << " region bytes\n";
  EXPECT_EQ("", left.Violation());

  auto next = StartListener(region, "requester");
  ASSERT_TRUE(next);
  RegionSnapshot taken(region);
  EXPECT_EQ(requesterNode, taken.AgentNode("requester"));
  EXPECT_TRUE(taken.Queue("requester", QueueKind::kDirect).empty());
  EXPECT_FALSE(taken.InUse(replies[0]));
}

}  // namespace
}  // namespace kx::test
