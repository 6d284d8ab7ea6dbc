// The message protocol between agents of one fake desktop: what arrives,
// in which order, what a request gets back, and what stays in the region
// when the addressee is gone, hung or stopped, or the words are hostile.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fake_desktop.h"
#include "messaging/agent_dispatch.h"
#include "messaging/agent_messages.h"
#include "messaging/post_send.h"
#include "region/agent_registry.h"
#include "region/message_queue.h"
#include "region/walk_budget.h"

namespace kx::test {
namespace {

// Keeps what reaches it; answers a request with command 7 and the
// request's command as a value, or with what `answer` does.
class KeepingListener : public CShareAgentListener {
 public:
  // A null reply means that there is nothing to answer, so the packet is only recorded. When
  // `answer` is set it replaces the standard reply altogether: command 7 and the value are then
  // not written.
  void OnMessage(const Packet& packet, int64_t sender, Packet* reply) override {
    received.push_back(packet);
    senders.push_back(sender);
    if (reply != nullptr) {
      if (answer) {
        answer(*reply);
      } else {
        reply->command = 7;
        reply->WriteInt32(packet.command);
      }
    }
  }
  void OnWake(const wchar_t* text) override { wakes.push_back(text); }
  std::vector<Packet> received;
  std::vector<int64_t> senders;
  std::vector<std::wstring> wakes;
  std::function<void(Packet&)> answer;
};

// The content is ten times the command, so the two can't be mistaken for each other: Command(5)
// carries the value 50, while the standard reply to it carries 5.
Packet Command(int32_t command) {
  Packet packet;
  packet.command = command;
  packet.WriteInt32(command * 10);
  return packet;
}

class MessagingTest : public ::testing::Test {
 protected:
  // The agents register in the body of their constructors, so the desktop and both listeners must
  // be built first. The order of the members sees to that, and also to the reverse: the agents
  // disconnect while the desktop still exists.
  MessagingTest()
      : game_(std::make_unique<FakeAgent>(desktop_, "kx_vngame_1_name_", &gameListener_)),
        im_(std::make_unique<FakeAgent>(desktop_, "kx_im_name_", &imListener_)) {}

  ~MessagingTest() override {
    // This runs before the members are destroyed, so it covers the whole test but not the final
    // disconnects of the two agents.
    EXPECT_EQ(0, desktop_.mutex.doubleTakes) << "a lock level was held across a window message";
  }

  FakeDesktop desktop_;
  KeepingListener gameListener_;
  KeepingListener imListener_;
  std::unique_ptr<FakeAgent> game_;
  std::unique_ptr<FakeAgent> im_;
};

TEST_F(MessagingTest, PostsArriveOnceInTheirOrderWithTheirSender) {
  for (int32_t command : {1, 2, 3}) {
    ASSERT_EQ(PostEnd::kQueued, PostToAgent(*game_, "kx_im_name_", Command(command)));
  }
  EXPECT_TRUE(imListener_.received.empty()) << "a post arrived before its window was pumped";
  desktop_.windows.PumpAll(im_->Window());
  ASSERT_EQ(3u, imListener_.received.size());
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(static_cast<int32_t>(i + 1), imListener_.received[i].command);
    EXPECT_EQ(0u, imListener_.received[i].readPos);
    EXPECT_EQ(game_->SelfNode(), imListener_.senders[i]);
  }
  const RegionOffset record = ResolveAgentRecord(im_->Region(), im_->SelfNode());
  EXPECT_TRUE(QueueIsEmpty(im_->Region(), PostQueueOf(record)));
}

TEST_F(MessagingTest, ARequestGetsTheReplyItsPeerBuiltAndLeavesBothQueuesEmpty) {
  Packet reply;
  ASSERT_EQ(RequestEnd::kReplied, RequestToAgent(*game_, "kx_im_name_", Command(5), reply));
  EXPECT_EQ(7, reply.command);
  EXPECT_EQ(5, reply.ReadInt32());
  ASSERT_EQ(1u, imListener_.received.size());
  EXPECT_EQ(5, imListener_.received[0].command);
  for (FakeAgent* agent : {game_.get(), im_.get()}) {
    const RegionOffset record = ResolveAgentRecord(agent->Region(), agent->SelfNode());
    EXPECT_TRUE(QueueIsEmpty(agent->Region(), DirectQueueOf(record)));
  }
}

TEST_F(MessagingTest, CrossingRequestsBothComplete) {
  // The IM client's listener asks the game back while the game waits for
  // it: the game answers during its own wait.
  imListener_.answer = [this](Packet& reply) {
    Packet inner;
    ASSERT_EQ(RequestEnd::kReplied, RequestToNode(*im_, game_->SelfNode(), Command(9), inner));
    reply.command = inner.command;
  };
  Packet reply;
  EXPECT_EQ(RequestEnd::kReplied, RequestToAgent(*game_, "kx_im_name_", Command(4), reply));
  EXPECT_EQ(7, reply.command);
  ASSERT_EQ(1u, gameListener_.received.size());
  EXPECT_EQ(9, gameListener_.received[0].command);
}

TEST_F(MessagingTest, ASendGivesBackExactlyTheLevelsItHeld) {
  ASSERT_TRUE(game_->Lock().Lock());
  ASSERT_TRUE(game_->Lock().Lock());
  Packet reply;
  EXPECT_EQ(RequestEnd::kReplied, RequestToNode(*game_, im_->SelfNode(), Command(2), reply));
  EXPECT_EQ(2, game_->Lock().LockCount());
  game_->Lock().Unlock();
  game_->Lock().Unlock();
}

struct Unanswered {
  const char* what;
  FakeWindows::State state;
  // Whether the request node can be told to be nobody's and is released.
  bool released;
};

TEST_F(MessagingTest, ARequestToAHungPeerIsReleasedAndOneThatTimedOutStays) {
  const Unanswered cases[] = {
      {"hung", FakeWindows::State::kHung, true},
      {"stopped", FakeWindows::State::kStopped, false},
  };
  for (const Unanswered& c : cases) {
    SCOPED_TRACE(c.what);
    desktop_.windows.SetState(im_->Window(), c.state);
    Packet reply = Command(99);
    EXPECT_EQ(RequestEnd::kUnanswered, RequestToAgent(*game_, "kx_im_name_", Command(3), reply));
    EXPECT_EQ(99, reply.command);
    const RegionOffset record = ResolveAgentRecord(im_->Region(), im_->SelfNode());
    EXPECT_EQ(c.released, QueueIsEmpty(im_->Region(), DirectQueueOf(record)));
    EXPECT_TRUE(imListener_.received.empty());
    EXPECT_EQ(0, game_->Lock().LockCount());
  }
}

// The peer answers after the requester stopped waiting: the reply it queues
// reaches no listener, and is released as soon as its answer comes back, so
// that no request message naming it can hand it to the requester's
// listener later.
TEST_F(MessagingTest, ALateReplyIsReleasedAndNeverReachesTheRequestersListener) {
  desktop_.windows.SetState(im_->Window(), FakeWindows::State::kStopped);
  Packet reply = Command(99);
  ASSERT_EQ(RequestEnd::kUnanswered, RequestToAgent(*game_, "kx_im_name_", Command(3), reply, 50));
  desktop_.windows.SetState(im_->Window(), FakeWindows::State::kPumping);
  desktop_.windows.PumpAll(im_->Window());
  ASSERT_EQ(1u, imListener_.received.size()) << "the peer took the request late";
  const RegionOffset gameRecord = ResolveAgentRecord(game_->Region(), game_->SelfNode());
  EXPECT_TRUE(QueueIsEmpty(game_->Region(), DirectQueueOf(gameRecord)));
  desktop_.windows.PumpAll(game_->Window());
  EXPECT_TRUE(gameListener_.received.empty());
  EXPECT_EQ(99, reply.command);
}

// An answer word that names something else than this agent's own reply
// releases nothing.
TEST_F(MessagingTest, ALateAnswerNamingAnotherNodeReleasesNothing) {
  const RegionOffset imRecord = ResolveAgentRecord(im_->Region(), im_->SelfNode());
  ASSERT_EQ(PostEnd::kQueued, PostToAgent(*game_, "kx_im_name_", Command(1)));
  const RegionOffset imPost = OldestMessage(im_->Region(), PostQueueOf(imRecord));
  const std::vector<uint8_t> before = desktop_.bytes;
  for (int64_t word : {int64_t{0}, int64_t{-1}, static_cast<int64_t>(imPost),
                       static_cast<int64_t>(imRecord), static_cast<int64_t>(game_->SelfNode())}) {
    SCOPED_TRACE(word);
    game_->LateAnswer(word);
    EXPECT_EQ(before, desktop_.bytes);
  }
}

TEST_F(MessagingTest, EachWayARequestEndsIsToldApart) {
  // A registered name without a window, and one whose record names the IM
  // client's window, so that the IM client refuses the request as not its
  // own and answers without a reply.
  FakeAgent windowless(desktop_, "kx_windowless_name_", nullptr);
  FakeAgent borrowed(desktop_, "kx_borrowed_name_", nullptr);
  PublishRecordWindow(borrowed.Region(), ResolveAgentRecord(borrowed.Region(), borrowed.SelfNode()),
                      im_->Window());
  struct Case {
    const char* what;
    const char* addressee;
    std::function<void()> leave;
    RequestEnd expected;
  };
  const uint64_t imWindow = im_->Window();
  FakeWindows& windows = desktop_.windows;
  const Case cases[] = {
      {"answered", "kx_im_name_", [] {}, RequestEnd::kReplied},
      {"nobody under the name", "kx_nobody_name_", [] {}, RequestEnd::kNotRegistered},
      {"registered without a window", "kx_windowless_name_", [] {}, RequestEnd::kNoWindow},
      {"answered without a reply", "kx_borrowed_name_", [] {}, RequestEnd::kNoReply},
      {"hung", "kx_im_name_", [&] { windows.SetState(imWindow, FakeWindows::State::kHung); },
       RequestEnd::kUnanswered},
      {"stopped", "kx_im_name_", [&] { windows.SetState(imWindow, FakeWindows::State::kStopped); },
       RequestEnd::kUnanswered},
      {"window gone", "kx_im_name_", [&] { windows.Kill(imWindow); }, RequestEnd::kWindowGone},
      {"sender gone", "kx_im_name_", [&] { game_->Kill(windows); }, RequestEnd::kNotConnected},
  };
  // The cases share one desktop and nothing is undone between them: the IM client's window goes
  // from pumping to hung, to stopped, to gone, and then the game's own connection ends. A new case
  // that needs an answering window must stand before the hung one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.leave();
    Packet reply = Command(99);
    EXPECT_EQ(c.expected, RequestToAgent(*game_, c.addressee, Command(3), reply, 300));
    // The standard answer brings 7; every other end must leave the 99 that was put in before the
    // call.
    EXPECT_EQ(c.expected == RequestEnd::kReplied ? 7 : 99, reply.command);
    EXPECT_EQ(0, game_->Lock().LockCount());
  }
}

TEST_F(MessagingTest, EachWayAPostEndsIsToldApartAndAFailureQueuesNothing) {
  FakeAgent windowless(desktop_, "kx_windowless_name_", nullptr);
  const RegionOffset imQueue = PostQueueOf(ResolveAgentRecord(im_->Region(), im_->SelfNode()));
  // Larger than the whole region: no queue can take it.
  Packet tooLarge = Command(5);
  tooLarge.bytes.resize(static_cast<size_t>(kRegionSize));
  struct Case {
    const char* what;
    const char* addressee;
    const Packet& packet;
    std::function<void()> leave;
    PostEnd expected;
  };
  const Packet small = Command(3);
  FakeWindows& windows = desktop_.windows;
  const uint64_t imWindow = im_->Window();
  const Case cases[] = {
      {"nobody under the name", "kx_nobody_name_", small, [] {}, PostEnd::kNotRegistered},
      {"registered without a window", "kx_windowless_name_", small, [] {}, PostEnd::kNoWindow},
      {"no room in the region", "kx_im_name_", tooLarge, [] {}, PostEnd::kNotQueued},
      {"window gone", "kx_im_name_", small, [&] { windows.Kill(imWindow); }, PostEnd::kWindowGone},
      {"sender gone", "kx_im_name_", small, [&] { game_->Kill(windows); }, PostEnd::kNotConnected},
  };
  ASSERT_EQ(PostEnd::kQueued, PostToAgent(*game_, "kx_im_name_", small));
  const RegionOffset queued = OldestMessage(im_->Region(), imQueue);
  ASSERT_NE(0, queued);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.leave();
    EXPECT_EQ(c.expected, PostToAgent(*game_, c.addressee, c.packet));
    EXPECT_EQ(0, game_->Lock().LockCount());
    // The one post queued first is still the only one.
    WalkBudget budget(im_->Region());
    EXPECT_EQ(1, CountQueuedMessages(im_->Region(), imQueue, budget));
    EXPECT_EQ(queued, OldestMessage(im_->Region(), imQueue));
  }
}

// While another process holds the mutex past the limit, every operation
// gives its failure result without touching the region, and once the holder
// lets go everything works as before.
TEST_F(MessagingTest, AMutexHeldPastTheLimitFailsEachOperationAndChangesNothing) {
  ASSERT_EQ(PostEnd::kQueued, PostToAgent(*game_, "kx_im_name_", Command(1)));
  const std::vector<uint8_t> before = desktop_.bytes;
  desktop_.mutex.heldElsewhere = true;
  Packet reply;
  reply.command = 99;
  EXPECT_EQ(PostEnd::kRegionBusy, PostToAgent(*game_, "kx_im_name_", Command(2)));
  EXPECT_EQ(PostEnd::kRegionBusy, PostToNode(*game_, im_->SelfNode(), Command(2)));
  EXPECT_EQ(RequestEnd::kRegionBusy, RequestToAgent(*game_, "kx_im_name_", Command(3), reply, 200));
  EXPECT_EQ(RequestEnd::kRegionBusy, RequestToNode(*game_, im_->SelfNode(), Command(3), reply));
  // The notification of the post queued before is taken; the post stays.
  desktop_.windows.PumpAll(im_->Window());
  EXPECT_TRUE(imListener_.received.empty());
  EXPECT_EQ(99, reply.command);
  EXPECT_EQ(0, game_->Lock().LockCount());
  EXPECT_EQ(before, desktop_.bytes);

  desktop_.mutex.heldElsewhere = false;
  ASSERT_EQ(PostEnd::kQueued, PostToAgent(*game_, "kx_im_name_", Command(4)));
  desktop_.windows.PumpAll(im_->Window());
  ASSERT_EQ(1u, imListener_.received.size());
  EXPECT_EQ(1, imListener_.received[0].command) << "the post left behind comes first";
  EXPECT_EQ(RequestEnd::kReplied, RequestToAgent(*game_, "kx_im_name_", Command(5), reply, 200));
}

// A requester that gave its levels away for the wait and cannot take them
// back reports the request's failure, holds no level and reads nothing.
TEST_F(MessagingTest, ARequesterThatCannotRelockAfterTheAnswerHoldsNothingAndReadsNothing) {
  imListener_.answer = [this](Packet& reply) {
    reply.command = 7;
    desktop_.mutex.heldElsewhere = true;
  };
  Packet reply;
  reply.command = 99;
  EXPECT_EQ(RequestEnd::kReplyNotTaken,
            RequestToAgent(*game_, "kx_im_name_", Command(6), reply, 200));
  EXPECT_EQ(99, reply.command);
  EXPECT_EQ(0, game_->Lock().LockCount());
  desktop_.mutex.heldElsewhere = false;
  imListener_.answer = nullptr;
  EXPECT_EQ(RequestEnd::kReplied, RequestToAgent(*game_, "kx_im_name_", Command(7), reply, 200));
  EXPECT_EQ(7, reply.command);
}

// Reads the sender's name where the receiving handler offers it, and notes
// whether the region's mutex was held at each call.
class NamingListener : public KeepingListener {
 public:
  explicit NamingListener(const FakeMutex& mutex) : mutex_(mutex) {}
  void OnTaken(const RegionView& region, int64_t sender) override {
    // The name is copied into a string of its own during the hold, because the region may change
    // once the mutex is given back.
    names.emplace_back(AgentNameOf(region, sender));
    takenUnderLock.push_back(mutex_.Held());
  }
  void OnMessage(const Packet& packet, int64_t sender, Packet* reply) override {
    // Once true it stays true, so the single check at the end of the test covers all calls.
    messageUnderLock = messageUnderLock || mutex_.Held();
    // Each message comes with the name read for it just before.
    EXPECT_EQ(names.size(), received.size() + 1);
    // Comes after the count check, since the base call adds to `received`: at the first message
    // there is one name and still no packet.
    KeepingListener::OnMessage(packet, sender, reply);
  }
  std::vector<std::string> names;
  std::vector<bool> takenUnderLock;
  bool messageUnderLock = false;

 private:
  const FakeMutex& mutex_;
};

TEST_F(MessagingTest, TheListenerReadsTheSenderInTheHoldThatTakesTheMessage) {
  NamingListener listener(desktop_.mutex);
  FakeAgent launcher(desktop_, "kx_vnlauncher_name_", &listener);
  ASSERT_EQ(PostEnd::kQueued, PostToAgent(*game_, "kx_vnlauncher_name_", Command(1)));
  Packet reply;
  ASSERT_EQ(RequestEnd::kReplied, RequestToAgent(*game_, "kx_vnlauncher_name_", Command(2), reply));
  {
    // A sender that disconnects between its post and the receipt is named
    // by nothing any more.
    FakeAgent leaving(desktop_, "kx_vngame_leaving_name_", &gameListener_);
    ASSERT_EQ(PostEnd::kQueued, PostToAgent(leaving, "kx_vnlauncher_name_", Command(3)));
  }
  desktop_.windows.PumpAll(launcher.Window());
  FakeAgent second(desktop_, "kx_vnlauncher_name_", nullptr);
  desktop_.windows.PumpAll(launcher.Window());

  ASSERT_EQ(3u, listener.received.size());
  ASSERT_EQ(1u, listener.wakes.size());
  EXPECT_EQ(2, listener.received[0].command);
  EXPECT_EQ((std::vector<std::string>{"kx_vngame_1_name_", "kx_vngame_1_name_", ""}),
            listener.names);
  EXPECT_EQ((std::vector<bool>{true, true, true}), listener.takenUnderLock);
  EXPECT_FALSE(listener.messageUnderLock);
}

TEST_F(MessagingTest, NothingIsQueuedForAnAddresseeWhoseWindowIsGone) {
  const RegionOffset record = ResolveAgentRecord(im_->Region(), im_->SelfNode());
  desktop_.windows.Kill(im_->Window());
  Packet reply;
  EXPECT_EQ(PostEnd::kWindowGone, PostToAgent(*game_, "kx_im_name_", Command(1)));
  EXPECT_EQ(RequestEnd::kWindowGone, RequestToAgent(*game_, "kx_im_name_", Command(1), reply));
  EXPECT_TRUE(QueueIsEmpty(im_->Region(), PostQueueOf(record)));
  EXPECT_TRUE(QueueIsEmpty(im_->Region(), DirectQueueOf(record)));
  EXPECT_EQ(PostEnd::kNotRegistered, PostToAgent(*game_, "kx_nobody_name_", Command(1)));
  EXPECT_EQ(RequestEnd::kNotRegistered,
            RequestToAgent(*game_, "kx_nobody_name_", Command(1), reply));
}

TEST_F(MessagingTest, HostileWordsTakeNothingThatIsNotAddressedToTheReceiver) {
  // A real post and a real request from the game wait in the IM client's
  // queues; the words below name them, and other things, wrongly.
  ASSERT_EQ(PostEnd::kQueued, PostToAgent(*game_, "kx_im_name_", Command(1)));
  const RegionOffset imRecord = ResolveAgentRecord(im_->Region(), im_->SelfNode());
  const RegionOffset post = OldestMessage(im_->Region(), PostQueueOf(imRecord));
  desktop_.windows.PumpAll(im_->Window());
  ASSERT_EQ(1u, imListener_.received.size());
  ASSERT_EQ(PostEnd::kQueued, PostToAgent(*im_, "kx_vngame_1_name_", Command(2)));
  const RegionOffset gameRecord = ResolveAgentRecord(game_->Region(), game_->SelfNode());
  const RegionOffset gamePost = OldestMessage(game_->Region(), PostQueueOf(gameRecord));
  struct Word {
    const char* what;
    uint32_t message;
    int64_t wParam;
    int64_t lParam;
  };
  const Word words[] = {
      {"request of offset 0", WM_AGENT_SEND, 0, game_->SelfNode()},
      {"request naming a post", WM_AGENT_SEND, gamePost, game_->SelfNode()},
      {"request past the end", WM_AGENT_SEND, 0x7FFFFFF0, game_->SelfNode()},
      {"request naming a record", WM_AGENT_SEND, imRecord, game_->SelfNode()},
      {"wake naming another agent's post", WM_AGENT_WAKE, gamePost, 0},
      {"wake naming a freed post", WM_AGENT_WAKE, post, 0},
      {"negative request", WM_AGENT_SEND, -8, -8},
  };
  for (const Word& w : words) {
    SCOPED_TRACE(w.what);
    EXPECT_EQ(0, desktop_.windows.Deliver(im_->Window(), w.message, static_cast<uint64_t>(w.wParam),
                                          w.lParam));
  }
  EXPECT_EQ(1u, imListener_.received.size());
  EXPECT_TRUE(imListener_.wakes.empty());
  EXPECT_EQ(gamePost, OldestMessage(game_->Region(), PostQueueOf(gameRecord)));
  desktop_.windows.PumpAll(game_->Window());
  ASSERT_EQ(1u, gameListener_.received.size());
  EXPECT_EQ(2, gameListener_.received[0].command);
}

TEST_F(MessagingTest, ASecondStartWakesTheHolderWithTheEmptyText) {
  FakeAgent second(desktop_, "kx_im_name_", nullptr);
  EXPECT_EQ(ConnectResult::kNameHeld, second.Outcome());
  ASSERT_EQ(1u, desktop_.windows.foreground.size());
  // The holder's window is brought forward during the second agent's construction, while the wake
  // is a post and arrives only with the pumping below.
  EXPECT_EQ(im_->Window(), desktop_.windows.foreground[0]);
  desktop_.windows.PumpAll(im_->Window());
  ASSERT_EQ(1u, imListener_.wakes.size());
  EXPECT_EQ(L"", imListener_.wakes[0]);
  const RegionOffset record = ResolveAgentRecord(im_->Region(), im_->SelfNode());
  EXPECT_TRUE(QueueIsEmpty(im_->Region(), DirectQueueOf(record)));
}

// What the agent window does with the platform's messages that any process
// can send it: the endpoint comes only from a creation on the window's own
// thread, and a close is obeyed only once the channel has detached.
TEST(AgentWindowAction, TakesItsEndpointOnlyFromItsOwnCreationAndIgnoresClosesWhileAttached) {
  struct Case {
    const char* what;
    uint32_t message;
    bool creating;
    bool attached;
    AgentWindowAction action;
  };
  // The close appears twice with only `attached` changed, and so does WM_AGENT_SEND: that flag
  // alone decides. For a creation notice both flags count, and it is accepted only while creating
  // and not yet attached. FakeWindows asks with creating false and attached true, so the rows with
  // those two values describe what its windows do.
  const Case cases[] = {
      {"the creation under way", kWindowNcCreate, true, false, AgentWindowAction::kAttachCreating},
      {"a creation notice for an attached window", kWindowNcCreate, true, true,
       AgentWindowAction::kRefuseCreation},
      {"a creation notice while nothing is created", kWindowNcCreate, false, false,
       AgentWindowAction::kRefuseCreation},
      {"a forged creation notice", kWindowNcCreate, false, true,
       AgentWindowAction::kRefuseCreation},
      {"a close while attached", kWindowClose, false, true, AgentWindowAction::kIgnore},
      {"the channel's own close, detached first", kWindowClose, false, false,
       AgentWindowAction::kDefault},
      {"a destruction notice while attached", kWmNcDestroy, false, true,
       AgentWindowAction::kDispatch},
      {"an agent message while attached", WM_AGENT_SEND, false, true, AgentWindowAction::kDispatch},
      {"an agent message while detached", WM_AGENT_SEND, false, false, AgentWindowAction::kDefault},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.action, DecideAgentWindowAction(c.message, c.creating, c.attached)) << c.what;
  }
}

}  // namespace
}  // namespace kx::test
