// Several processes at once on one region: senders flooding one receiver
// with posts, and threads of several games writing and reading the store.
// Every packet and every value arrives exactly once, in its sender's order,
// and the region ends as it began.
#include <windows.h>

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <vector>

#include "fault_support.h"
#include "region_snapshot.h"
#include "win32/agent_channel.h"

namespace kx::test {
namespace {

TEST(Flood, PostsOfSeveralSendersArriveExactlyOnceInEachSendersOrder) {
  constexpr int kSenders = 4;
  constexpr int kPostsEach = 5000;
  const std::wstring region = OwnRegionName();
  KeepingListener listener;
  auto receiver = AgentChannel::Open(region.c_str(), "receiver", &listener);
  ASSERT_TRUE(receiver->IsOpen());
  // Taken with the receiver open and no sender started, so the receiver's own registration is in
  // both snapshots and cancels out.
  const std::vector<uint8_t> before = RegionSnapshot(region).Canonical();

  std::vector<std::unique_ptr<ChildProcess>> senders;
  for (int i = 0; i < kSenders; ++i) {
    senders.push_back(StartPeer(L"post-flood " + region + L" sender" + std::to_wstring(i) +
                                L" receiver " + std::to_wstring(i) + L" " +
                                std::to_wstring(kPostsEach)));
  }
  const size_t total = size_t{kSenders} * kPostsEach;
  // The posts reach the listener only while this thread pumps, so the pumping comes before the
  // blocking reads of the senders' output.
  EXPECT_TRUE(PumpUntil([&] { return listener.messages.size() >= total; }, 180000));
  int64_t refused = 0;
  for (auto& sender : senders) {
    const std::string line = sender->ReadLineStartingWith("posted");
    EXPECT_EQ(std::to_string(kPostsEach), Field(line, "count")) << line;
    // The leading zero makes an empty field read as 0 instead of throwing; "012" still parses as
    // 12.
    refused += std::stoll("0" + Field(line, "refused"));
    EXPECT_EQ(0, sender->WaitForExit());
  }
  // Anything announced twice would be waiting by now.
  PumpWaiting();
  EXPECT_EQ(total, listener.messages.size());

  std::vector<int32_t> expected(kSenders, 0);
  int64_t outOfOrder = 0;
  for (Packet& packet : listener.messages) {
    // The command carries the sender's number and indexes the vector below, so a value out of
    // range has to end the test here.
    ASSERT_GE(packet.command, 0);
    ASSERT_LT(packet.command, kSenders);
    // Each packet holds its sequence number, and the expected one advances whether or not it
    // matched. Numbers 0, 1, 3 from one sender compare with 0, 1, 2 and count one error; after a
    // gap every later packet of that sender normally counts too.
    outOfOrder += packet.ReadInt32() == expected[static_cast<size_t>(packet.command)]++ ? 0 : 1;
  }
  EXPECT_EQ(0, outOfOrder);
  // The counters advanced once per packet, so they now hold how many packets came from each
  // sender.
  EXPECT_EQ(std::vector<int32_t>(kSenders, kPostsEach), expected);
  RegionSnapshot after(region);
  EXPECT_EQ("", after.Violation());
  EXPECT_TRUE(after.Canonical() == before) << "the run left bytes behind in the region";
  std::cout << kSenders << " senders posted " << total << " packets; " << refused
            << " posts were refused by the platform and posted again\n";
}

TEST(Flood, StoreCallsOfSeveralProcessesAndThreadsEachSeeTheirOwnValuesInOrder) {
  constexpr int kProcesses = 4;
  constexpr int kThreads = 4;
  constexpr int kWrites = 1000;
  // Drops the connection this process may still have through the exports before the first snapshot
  // is taken.
  Kx().AgentDisconnect();
  // Keeps the region alive between the games' connections.
  auto observer = AgentChannel::Open(kCenter, "kxft_observer", nullptr);
  ASSERT_TRUE(observer->IsOpen());
  // Holds the observer's registration but nothing of the games, so equality at the end means that
  // their keys and registrations are gone.
  const std::vector<uint8_t> before = RegionSnapshot(kCenter).Canonical();

  std::vector<std::unique_ptr<ChildProcess>> games;
  for (int i = 0; i < kProcesses; ++i) {
    games.push_back(StartGame(L"store " + std::to_wstring(i) + L" " + std::to_wstring(kProcesses) +
                              L" " + std::to_wstring(kThreads) + L" " + std::to_wstring(kWrites)));
  }
  int64_t writes = 0;
  int64_t reads = 0;
  for (auto& game : games) {
    const std::string line = game->ReadLineStartingWith("store");
    EXPECT_EQ("0", Field(line, "errors")) << line;
    writes += std::stoll("0" + Field(line, "writes"));
    reads += std::stoll("0" + Field(line, "reads"));
    EXPECT_EQ(0, game->WaitForExit());
  }
  // Two writes are expected for each round of each thread: 4 * 4 * 1000 * 2 = 32000. The number of
  // reads is only printed, not checked.
  EXPECT_EQ(int64_t{kProcesses} * kThreads * kWrites * 2, writes);
  RegionSnapshot after(kCenter);
  EXPECT_EQ("", after.Violation());
  EXPECT_TRUE(after.Canonical() == before) << "the run left bytes behind in the region";
  std::cout << kProcesses << " processes x " << kThreads << " threads: " << writes
            << " store writes, " << reads << " reads of other writers' keys\n";
}

}  // namespace
}  // namespace kx::test
