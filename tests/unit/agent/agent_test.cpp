// The game's agent over the fake desktop: connecting, the inbox that takes
// received packets without copying them, and the operations towards a peer.
#include <gtest/gtest.h>

#include <memory>

#include "agent/game_agent.h"
#include "agent/peer_operations.h"
#include "fake_desktop.h"
#include "lock/recursive_shared_lock.h"
#include "messaging/post_send.h"
#include "region/agent_registry.h"

namespace kx::test {
namespace {

// Counts its holds, so that a test can see that every one was given back.
class CountingLock : public InboxLockPort {
 public:
  void Enter() override { ++depth; }
  void Leave() override { --depth; }
  // Returns to 0 when every Enter had its Leave; the fixture's destructor checks that.
  int depth = 0;
};

class FakeConnections : public ConnectionPort {
 public:
  explicit FakeConnections(FakeDesktop& desktop) : desktop_(&desktop) {}
  std::unique_ptr<MessageEndpoint> Open(const char16_t* regionName, const char* agentName,
                                        CShareAgentListener* listener) override {
    // Keeps the region's name for the tests to compare. Every agent made here shares one desktop,
    // which is how the agents of a test reach each other.
    regionsOpened.emplace_back(regionName);
    return std::make_unique<FakeAgent>(*desktop_, agentName, listener);
  }
  std::string DescribeWindowOwner(uint64_t) override { return {}; }
  std::vector<std::u16string> regionsOpened;

 private:
  FakeDesktop* desktop_;
};

// Answers every request with the request's command plus 100.
class AnsweringListener : public CShareAgentListener {
 public:
  // The count covers posts and requests alike; only a message with a reply packet is answered.
  void OnMessage(const Packet& packet, int64_t, Packet* reply) override {
    ++received;
    if (reply != nullptr) {
      reply->command = packet.command + 100;
    }
  }
  int received = 0;
};

Packet WithBytes(int32_t command, size_t bytes) {
  Packet packet;
  packet.command = command;
  packet.WriteNarrow(std::string(bytes, 'p'));
  return packet;
}

class AgentTest : public ::testing::Test {
 protected:
  AgentTest() : connections_(desktop_), agent_(connections_, inboxLock_) {}
  // Runs after each test while the members still exist, so every test also checks that the inbox
  // lock was given back and the desktop's mutex was never taken twice.
  ~AgentTest() override {
    EXPECT_EQ(0, inboxLock_.depth);
    EXPECT_EQ(0, desktop_.mutex.doubleTakes);
  }

  // The order of the members matters: connections_ points to desktop_, and agent_ is built on
  // connections_ and inboxLock_. Members are destroyed in reverse, so the agent goes before what
  // it uses.
  FakeDesktop desktop_;
  FakeConnections connections_;
  CountingLock inboxLock_;
  CIMAgent agent_;
  AnsweringListener imListener_;
};

TEST_F(AgentTest, ConnectsUnderTheGameNameAndAgainKeepsTheConnection) {
  EXPECT_FALSE(agent_.IsConnected());
  ASSERT_EQ(ConnectResult::kConnected, agent_.Connect("42"));
  EXPECT_EQ("kx_vngame_42_name_", agent_.GetName());
  EXPECT_EQ(std::vector<std::u16string>{u"kx_center_name_"}, connections_.regionsOpened);
  EXPECT_TRUE(agent_.IsConnected());
  MessageEndpoint* first = agent_.Channel();
  EXPECT_EQ(ConnectResult::kConnected, agent_.Connect("42"));
  // The same endpoint address shows that the second Connect did not open a new one.
  EXPECT_EQ(first, agent_.Channel());
  agent_.Disconnect();
  EXPECT_EQ("", agent_.GetName());
  EXPECT_EQ(nullptr, agent_.Channel());
}

TEST_F(AgentTest, IsNotConnectedWhenItsRecordNamesAnotherWindow) {
  ASSERT_EQ(ConnectResult::kConnected, agent_.Connect("1"));
  MessageEndpoint& channel = *agent_.Channel();
  {
    // The record is changed under the channel's lock, and the block gives the lock back before
    // IsConnected is called.
    LockGuard guard(channel.Lock());
    // One more than the agent's own window is enough: the record no longer names that window,
    // although the endpoint is still open.
    PublishRecordWindow(channel.Region(), ResolveAgentRecord(channel.Region(), channel.SelfNode()),
                        channel.Window() + 1);
  }
  EXPECT_FALSE(agent_.IsConnected());
}

TEST_F(AgentTest, ReceivedPacketsMoveIntoTheInboxAndOutInTheirOrder) {
  ASSERT_EQ(ConnectResult::kConnected, agent_.Connect("1"));
  FakeAgent im(desktop_, "kx_im_name_", &imListener_);
  for (int32_t command : {1, 2}) {
    ASSERT_EQ(PostEnd::kQueued,
              PostToAgent(im, agent_.GetName().c_str(), WithBytes(command, 4096)));
  }
  // The posts are only queued until the agent's window is pumped; that moves them into the inbox.
  desktop_.windows.PumpAll(agent_.Channel()->Window());
  // Starts with old text and a read position of 3, so the loop shows that PopMessage replaces
  // everything. A position left at 3 would make ReadNarrow start inside the new packet.
  Packet taken = WithBytes(0, 10);
  taken.readPos = 3;
  for (int32_t command : {1, 2}) {
    ASSERT_TRUE(agent_.PopMessage(taken));
    EXPECT_EQ(command, taken.command);
    EXPECT_EQ(0u, taken.readPos);
    EXPECT_EQ(std::string(4096, 'p'), std::string(taken.ReadNarrow()));
  }
  // An empty inbox gives false and still resets the packet, so the caller cannot take the last
  // message for a new one.
  EXPECT_FALSE(agent_.PopMessage(taken));
  EXPECT_EQ(kInvalidCommand, taken.command);
  EXPECT_TRUE(taken.bytes.empty());
}

TEST_F(AgentTest, TheInboxKeepsTheReceivedStorageInsteadOfCopyingIt) {
  Inbox inbox(inboxLock_);
  Packet received = WithBytes(3, 1 << 20);
  // The address of the megabyte of text is followed through the inbox; finding it again in the
  // taken packet proves a move.
  const char* storage = received.bytes.data();
  inbox.Append(received);
  EXPECT_TRUE(received.bytes.empty());
  Packet taken;
  ASSERT_TRUE(inbox.Take(taken));
  EXPECT_EQ(storage, taken.bytes.data()) << "the bytes were copied on their way through";
  // The storage the taker gave up goes to the next arrival.
  Packet next = WithBytes(4, 16);
  // This is the buffer that came with packet 3. Taking packet 5 into the same variable leaves that
  // buffer with the inbox, and the next Append hands it to the packet it empties.
  const char* given = taken.bytes.data();
  Packet second = WithBytes(5, 1 << 20);
  inbox.Append(second);
  ASSERT_TRUE(inbox.Take(taken));
  inbox.Append(next);
  EXPECT_EQ(given, next.bytes.data());
}

TEST_F(AgentTest, ARequestToThePeerGetsItsReplyAndARequestToTheGameLandsInTheInbox) {
  Packet reply;
  // The three ends follow the state: no connection yet, then connected with no such peer, then
  // answered once the peer exists.
  EXPECT_EQ(RequestEnd::kNotConnected, SendToPeer(agent_, "kx_im_name_", WithBytes(1, 1), reply));
  ASSERT_EQ(ConnectResult::kConnected, agent_.Connect("1"));
  EXPECT_EQ(RequestEnd::kNotRegistered, SendToPeer(agent_, "kx_im_name_", WithBytes(1, 1), reply));
  EXPECT_FALSE(IsPeerAlive(agent_, "kx_im_name_"));
  FakeAgent im(desktop_, "kx_im_name_", &imListener_);
  EXPECT_TRUE(IsPeerAlive(agent_, "kx_im_name_"));
  EXPECT_EQ(RequestEnd::kReplied, SendToPeer(agent_, "kx_im_name_", WithBytes(6, 1), reply));
  // The listener adds 100 to the command 6.
  EXPECT_EQ(106, reply.command);
  EXPECT_EQ(PostEnd::kQueued, PostToPeer(agent_, "kx_im_name_", WithBytes(6, 1)));

  Packet answer;
  // The game does not answer in substance: the sender gets an invalid command and no bytes, while
  // the request waits in the inbox like a post.
  ASSERT_EQ(RequestEnd::kReplied,
            RequestToNode(im, agent_.Channel()->SelfNode(), WithBytes(8, 8), answer));
  EXPECT_EQ(kInvalidCommand, answer.command);
  EXPECT_TRUE(answer.bytes.empty());
  Packet taken;
  ASSERT_TRUE(agent_.PopMessage(taken));
  EXPECT_EQ(8, taken.command);
  // The peer object still exists here; the loss of its window alone makes it count as not alive.
  desktop_.windows.Kill(im.Window());
  EXPECT_FALSE(IsPeerAlive(agent_, "kx_im_name_"));
}

}  // namespace
}  // namespace kx::test
