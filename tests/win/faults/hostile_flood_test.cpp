// Thousands of window messages that no well-behaved agent sends, aimed at a
// game that keeps pumping: random words and the offsets of real nodes of
// other agents. Nothing may reach the game's inbox, no other agent may lose
// a message, and a real post still arrives afterwards.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <iostream>
#include <random>
#include <vector>

#include "fault_support.h"
#include "messaging/agent_messages.h"
#include "messaging/post_send.h"
#include "region/agent_registry.h"
#include "region/message_queue.h"
#include "region_snapshot.h"
#include "win32/agent_channel.h"
#include "win32/window_handle.h"

namespace kx::test {
namespace {

constexpr int kMessages = 20000;
// How often the game is asked for its inbox during the flood.
constexpr int kInboxEvery = 1000;
// A fixed seed repeats the same random draws in every run, though the offsets they pick from may
// differ.
constexpr uint32_t kSeed = 20261223;

// Where a node was queued and the value it was queued with, so that the end of the test can look
// for it in the same queue and compare that value.
struct QueuedNode {
  RegionOffset node = 0;
  QueueKind queue = QueueKind::kPost;
  int32_t check = 0;
};

// Another agent of this process, without a window, whose queues hold real
// nodes of every kind: a post, a request addressed to it and a wake.
class Bystander {
 public:
  Bystander() : channel_(AgentChannel::Open(kCenter, "kxft_bystander", nullptr)) {}
  // Call this once, before Nodes or Record is used. It queues the three nodes without announcing
  // them, so they stay in place for the whole flood; a second call would queue three more and
  // forget the first.
  bool Ready() {
    if (!channel_->IsOpen()) {
      return false;
    }
    // Held until the return, so the record is resolved and all three nodes are queued under one
    // lock.
    LockGuard guard(channel_->Lock());
    RegionView& region = channel_->Region();
    const RegionOffset self = channel_->SelfNode();
    const RegionOffset record = ResolveAgentRecord(region, self);
    Packet post;
    post.command = 11;
    post.WriteInt32(1);
    Packet wake;
    wake.command = 0;
    wake.WriteWide(u"");
    // The last value of each entry equals the addressee given to EnqueueMessage: 0 for the post
    // and the wake, the agent's own node for the request.
    nodes_ = {{EnqueueMessage(region, PostQueueOf(record), 0, post), QueueKind::kPost, 0},
              {EnqueueMessage(region, DirectQueueOf(record), self, post), QueueKind::kDirect, self},
              {EnqueueMessage(region, DirectQueueOf(record), 0, wake), QueueKind::kDirect, 0}};
    record_ = record;
    return record != 0 && nodes_[0].node != 0 && nodes_[1].node != 0 && nodes_[2].node != 0;
  }
  AgentChannel& Channel() { return *channel_; }
  RegionOffset Record() const { return record_; }
  const std::vector<QueuedNode>& Nodes() const { return nodes_; }

 private:
  std::unique_ptr<AgentChannel> channel_;
  RegionOffset record_ = 0;
  std::vector<QueuedNode> nodes_;
};

// Words worth aiming with: region landmarks, the offsets of real nodes,
// records and queue heads, the words next to them, and the extremes.
std::vector<int64_t> AimedWords(RegionSnapshot& region, Bystander& bystander,
                                const std::string& game) {
  // The bases are 64-bit, so adding to INT_MAX does not overflow but yields words beyond 32 bits,
  // such as 2147483651 for a delta of 4.
  std::vector<int64_t> bases = {0,
                                1,
                                -1,
                                INT_MIN,
                                INT_MAX,
                                kRegionSize - 20,
                                kRegionSize,
                                4,
                                12,
                                36,
                                64,
                                80,
                                88,
                                region.AgentNode(game),
                                region.AgentRecord(game),
                                bystander.Channel().SelfNode(),
                                bystander.Record()};
  for (const QueuedNode& queued : bystander.Nodes()) {
    bases.push_back(queued.node);
  }
  for (RegionOffset record : {region.AgentRecord(game), bystander.Record()}) {
    bases.push_back(PostQueueOf(record));
    bases.push_back(DirectQueueOf(record));
  }
  std::vector<int64_t> words;
  for (int64_t base : bases) {
    // With 17 fixed bases, 3 nodes and 4 queue heads this gives 24 * 6 = 144 words. Delta 0 keeps
    // the exact offset, and base 0 with -8 gives a negative one.
    for (int64_t delta : {-8, -4, 0, 4, 8, 24}) {
      words.push_back(base + delta);
    }
  }
  return words;
}

class HostileSender {
 public:
  HostileSender(HWND window, std::vector<int64_t> words)
      : window_(window), words_(std::move(words)) {}

  // One random message; false when the platform refused to take it.
  bool SendOne() {
    const uint32_t message = PickMessage();
    // The two words are drawn in separate statements, which fixes their order and keeps the
    // sequence repeatable.
    const auto wParam = static_cast<WPARAM>(PickWord());
    const auto lParam = static_cast<LPARAM>(PickWord());
    if (message == WM_AGENT_SEND) {
      DWORD_PTR result = 0;
      // A request is sent rather than posted because its result is needed. A timeout of 5 seconds
      // counts as not taken, and a nonzero result means that the game accepted a request nobody
      // made.
      const bool answered =
          SendMessageTimeoutW(window_, message, wParam, lParam, SMTO_NORMAL, 5000, &result) != 0;
      bogusReplies_ += answered && result != 0 ? 1 : 0;
      return answered;
    }
    // Posting fails, for example, when the window's thread has its message queue full; the caller
    // then waits and tries again.
    return PostMessageW(window_, message, wParam, lParam) != 0;
  }
  int64_t BogusReplies() const { return bogusReplies_; }

 private:
  uint32_t PickMessage() {
    // Each agent message gets one draw in five; the remaining two fifths go to listener messages,
    // from kFirstListenerMessage up to 0x6FFF above it.
    switch (random_() % 5) {
      case 0:
        return WM_AGENT_POST;
      case 1:
        return WM_AGENT_SEND;
      case 2:
        return WM_AGENT_WAKE;
      default:
        return kFirstListenerMessage + static_cast<uint32_t>(random_() % 0x7000);
    }
  }
  int64_t PickWord() {
    // A quarter of the words are raw 64-bit values, the rest come from the aimed list, which must
    // not be empty.
    if (random_() % 4 == 0) {
      return static_cast<int64_t>(random_());
    }
    return words_[random_() % words_.size()];
  }

  HWND window_;
  std::vector<int64_t> words_;
  std::mt19937_64 random_{kSeed};
  int64_t bogusReplies_ = 0;
};

TEST(HostileFlood, AGameThatKeepsPumpingTakesNothingBogusAndStillGetsARealPost) {
  Kx().AgentDisconnect();
  Bystander bystander;
  ASSERT_TRUE(bystander.Ready());
  auto game = StartGame(L"serve hostile");
  ASSERT_EQ("ready", game->ReadLine());
  const std::string gameName = GameName("hostile");
  RegionSnapshot start(kCenter);
  const HWND window = ToWindowHandle(start.AgentWindow(gameName));
  ASSERT_NE(nullptr, window);
  HostileSender sender(window, AimedWords(start, bystander, gameName));

  int64_t refused = 0;
  for (int i = 1; i <= kMessages; ++i) {
    while (!sender.SendOne()) {
      ++refused;
      Sleep(1);
    }
    if (i % kInboxEvery == 0) {
      game->WriteLine("inbox");
      ASSERT_EQ("inbox count=0 commands=", game->ReadLine()) << "after " << i << " messages";
    }
  }
  EXPECT_EQ(0, sender.BogusReplies());

  RegionSnapshot after(kCenter);
  EXPECT_EQ("", after.Violation());
  EXPECT_TRUE(after.Queue(gameName, QueueKind::kPost).empty());
  EXPECT_TRUE(after.Queue(gameName, QueueKind::kDirect).empty());
  for (const QueuedNode& queued : bystander.Nodes()) {
    SCOPED_TRACE(queued.node);
    const std::vector<RegionOffset> queue = after.Queue("kxft_bystander", queued.queue);
    EXPECT_TRUE(std::find(queue.begin(), queue.end(), queued.node) != queue.end())
        << "another agent's node was taken";
    EXPECT_TRUE(after.Addressed(queued.node, queued.check));
  }

  Packet real;
  real.command = 4242;
  ASSERT_EQ(PostEnd::kQueued, PostToNode(bystander.Channel(), after.AgentNode(gameName), real));
  game->WriteLine("inbox");
  EXPECT_EQ("inbox count=1 commands=4242", game->ReadLine());
  game->WriteLine("quit");
  EXPECT_EQ("bye", game->ReadLine());
  EXPECT_EQ(0, game->WaitForExit());
  std::cout << kMessages << " hostile window messages (seed " << kSeed << "), " << refused
            << " refused and sent again\n";
}

}  // namespace
}  // namespace kx::test
