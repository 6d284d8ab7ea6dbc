// An IM client on kxlink.dll (this process) and a game on kxagent.dll (a
// child process) in the center region: posts, requests, wakes, the agent
// list, the store, and a stopped peer with what its requests leave in the
// region.
#include <string>

#include "line_fields.h"
#include "link_fixture.h"
#include "region_snapshot.h"

namespace kx::test {
namespace {

constexpr char kIm[] = "kx_im_name_";

// The depth of an agent's direct queue in the center region; -1 when the
// region could not be copied.
int64_t DirectQueueDepth(const std::string& agent) {
  const RegionSnapshot region(L"kx_center_name_");
  return region.Taken() ? region.QueueDepth(agent, QueueKind::kDirect) : -1;
}

class ImAndGame : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(KX_LINK_OK, im_.Open(kIm));
    game_ = std::make_unique<Game>("link", im_);
  }

  LinkAgent im_;
  std::unique_ptr<Game> game_;
};

TEST_F(ImAndGame, PostsGoBothWaysWithTheSendersName) {
  EXPECT_EQ("value=1", game_->Ask("post-im 7 " + Hex("to the im")));
  EXPECT_EQ("value=1", game_->Ask("post-im 8"));
  im_.PumpUntil(2);
  ASSERT_EQ(2u, im_.received.size());
  for (const Received& post : im_.received) {
    EXPECT_EQ(KX_LINK_POST, post.kind);
    EXPECT_EQ(game_->Name(), post.sender);
    EXPECT_NE(0, post.senderNode);
  }
  EXPECT_EQ(7, im_.received[0].command);
  EXPECT_EQ("to the im", im_.received[0].text);
  EXPECT_EQ(8, im_.received[1].command);

  OwnedLinkPacket post(9, "to the game");
  EXPECT_EQ(KX_LINK_OK, KxLinkPost(im_.get(), game_->Name().c_str(), post.get()));
  EXPECT_EQ("ok", game_->Ask("pump-for 200"));
  EXPECT_EQ("message command=9 text=" + Hex("to the game"), game_->Ask("pop"));
}

TEST_F(ImAndGame, RequestsGoBothWays) {
  im_.onRequest = [](const KxLinkMessage& request) {
    KxLinkPacketSetCommand(request.reply, CommandOf(request.packet) + 1);
    KxLinkPacketWriteText(request.reply, "answer", 6);
  };
  EXPECT_EQ("value=1 command=6 text=" + Hex("answer"), game_->Ask("ask-im 5 " + Hex("question")));
  ASSERT_EQ(1u, im_.received.size());
  EXPECT_EQ(KX_LINK_REQUEST, im_.received[0].kind);
  EXPECT_EQ(game_->Name(), im_.received[0].sender);
  EXPECT_EQ("question", im_.received[0].text);

  // A game answers every request at once with an empty reply, and keeps the
  // request in its inbox.
  game_->Start("pump-for 1500");
  OwnedLinkPacket request(11, "from the im");
  OwnedLinkPacket reply(3, "stale");
  EXPECT_EQ(KX_LINK_OK,
            KxLinkRequest(im_.get(), game_->Name().c_str(), request.get(), reply.get(), 5000));
  EXPECT_EQ(KX_LINK_INVALID_COMMAND, CommandOf(reply.get()));
  int32_t kind = 0;
  EXPECT_EQ(KX_LINK_END_OF_PACKET, KxLinkPacketNextKind(reply.get(), &kind));
  EXPECT_EQ("ok", game_->ReadAnswer());
  EXPECT_EQ("message command=11 text=" + Hex("from the im"), game_->Ask("pop"));
}

TEST_F(ImAndGame, TwoRequestsCrossing) {
  // The game's request is in flight while the IM's request to the game runs
  // inside its answer: each side answers the other while it waits.
  KxLinkResult inner = -1;
  im_.onRequest = [&](const KxLinkMessage& request) {
    OwnedLinkPacket back(21, "crossing");
    OwnedLinkPacket answer;
    inner = KxLinkRequest(im_.get(), request.senderName, back.get(), answer.get(), 5000);
    KxLinkPacketSetCommand(request.reply, 22);
  };
  EXPECT_EQ("value=1 command=22 text=", game_->Ask("ask-im 20"));
  EXPECT_EQ(KX_LINK_OK, inner);
  EXPECT_EQ("message command=21 text=" + Hex("crossing"), game_->Ask("pop"));
  EXPECT_EQ("empty", game_->Ask("pop"));
}

TEST_F(ImAndGame, ARequestToItselfInsideACallbackLeavesTheOuterSendersName) {
  // The IM's request to itself is answered on this thread inside the
  // callback of the game's request: each callback names its own sender.
  std::string outerAfter;
  im_.onRequest = [&](const KxLinkMessage& request) {
    if (CommandOf(request.packet) == 30) {
      OwnedLinkPacket inner(31, "");
      OwnedLinkPacket answer;
      EXPECT_EQ(KX_LINK_OK, KxLinkRequest(im_.get(), kIm, inner.get(), answer.get(), 5000));
      outerAfter.assign(request.senderName, request.senderNameLength);
      KxLinkPacketSetCommand(request.reply, 32);
    }
  };
  EXPECT_EQ("value=1 command=32 text=", game_->Ask("ask-im 30"));
  ASSERT_EQ(2u, im_.received.size());
  EXPECT_EQ(game_->Name(), im_.received[0].sender);
  EXPECT_EQ(31, im_.received[1].command);
  EXPECT_EQ(kIm, im_.received[1].sender);
  EXPECT_EQ(game_->Name(), outerAfter);
}

TEST_F(ImAndGame, TheAgentListShowsBothProcesses) {
  KxLinkList* list = nullptr;
  ASSERT_EQ(KX_LINK_OK, KxLinkListAgents(im_.get(), &list));
  size_t count = 0;
  ASSERT_EQ(KX_LINK_OK, KxLinkListCount(list, &count));
  int found = 0;
  for (size_t i = 0; i < count; ++i) {
    char name[256];
    char executable[1024];
    KxLinkAgentInfo info{};
    ASSERT_EQ(KX_LINK_OK, KxLinkListName(list, i, name, sizeof name, nullptr));
    ASSERT_EQ(KX_LINK_OK, KxLinkListAgentInfo(list, i, &info));
    ASSERT_EQ(KX_LINK_OK, KxLinkListExecutable(list, i, executable, sizeof executable, nullptr));
    const std::string path = executable;
    if (name == std::string(kIm)) {
      ++found;
      EXPECT_EQ(1, info.alive);
      EXPECT_EQ(GetCurrentProcessId(), info.processId);
      EXPECT_NE(std::string::npos, path.find("link_tests.exe")) << path;
    } else if (name == game_->Name()) {
      ++found;
      EXPECT_EQ(1, info.alive);
      EXPECT_EQ(game_->ProcessId(), info.processId);
      EXPECT_NE(std::string::npos, path.find("agent_game.exe")) << path;
    }
  }
  EXPECT_EQ(2, found);
  EXPECT_EQ(KX_LINK_OK, KxLinkListFree(list));
}

// The posts waiting for `name` in a list taken now; -1 when it is not
// listed.
int64_t QueuedFor(KxLinkAgent* agent, const std::string& name) {
  KxLinkList* list = nullptr;
  if (KxLinkListAgents(agent, &list) != KX_LINK_OK) {
    return -1;
  }
  size_t count = 0;
  KxLinkListCount(list, &count);
  int64_t queued = -1;
  for (size_t i = 0; i < count; ++i) {
    char entry[256];
    size_t posts = 0;
    if (KxLinkListName(list, i, entry, sizeof entry, nullptr) == KX_LINK_OK && name == entry &&
        KxLinkListQueued(list, i, &posts) == KX_LINK_OK) {
      queued = static_cast<int64_t>(posts);
    }
  }
  KxLinkListFree(list);
  return queued;
}

TEST_F(ImAndGame, TheListCountsThePostsWaitingUntilTheAddresseePumps) {
  // The game dispatches nothing between its commands: the posts wait in
  // its queue until it is told to pump.
  OwnedLinkPacket post(9, "to the game");
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(KX_LINK_OK, KxLinkPost(im_.get(), game_->Name().c_str(), post.get()));
  }
  EXPECT_EQ(3, QueuedFor(im_.get(), game_->Name()));
  EXPECT_EQ(0, QueuedFor(im_.get(), kIm));
  EXPECT_EQ("ok", game_->Ask("pump"));
  EXPECT_EQ(0, QueuedFor(im_.get(), game_->Name()));
  EXPECT_EQ("message command=9 text=" + Hex("to the game"), game_->Ask("pop"));
}

TEST_F(ImAndGame, TheChangeCountGrowsWhenAnAgentLeaves) {
  uint64_t before = 0;
  uint64_t same = 0;
  uint64_t after = 0;
  ASSERT_EQ(KX_LINK_OK, KxLinkChangeCount(im_.get(), &before));
  ASSERT_EQ(KX_LINK_OK, KxLinkChangeCount(im_.get(), &same));
  EXPECT_EQ(before, same);
  EXPECT_EQ("ok", game_->Ask("disconnect"));
  ASSERT_EQ(KX_LINK_OK, KxLinkChangeCount(im_.get(), &after));
  EXPECT_EQ(before + 1, after);
  OwnedLinkPacket post(1, "");
  EXPECT_EQ(KX_LINK_NO_SUCH_AGENT, KxLinkPost(im_.get(), game_->Name().c_str(), post.get()));
}

TEST_F(ImAndGame, StoreValuesAreSharedBothWays) {
  EXPECT_EQ("ok", game_->Ask("set-int32 link.number 42"));
  int32_t number = 0;
  EXPECT_EQ(KX_LINK_OK, KxLinkStoreGetInt32(im_.get(), "link.number", &number));
  EXPECT_EQ(42, number);
  EXPECT_EQ(KX_LINK_OK, KxLinkStoreSetText(im_.get(), "link.text", "from the im", 11));
  EXPECT_EQ("value=" + Hex("from the im"), game_->Ask("get-string link.text"));

  KxLinkList* keys = nullptr;
  ASSERT_EQ(KX_LINK_OK, KxLinkStoreListKeys(im_.get(), "link.", &keys));
  size_t count = 0;
  ASSERT_EQ(KX_LINK_OK, KxLinkListCount(keys, &count));
  ASSERT_EQ(2u, count);
  char key[32];
  ASSERT_EQ(KX_LINK_OK, KxLinkListName(keys, 0, key, sizeof key, nullptr));
  EXPECT_STREQ("link.number", key);
  KxLinkListFree(keys);

  EXPECT_EQ(KX_LINK_OK, KxLinkStoreRemove(im_.get(), "link.number"));
  EXPECT_EQ(KX_LINK_OK, KxLinkStoreRemove(im_.get(), "link.text"));
  EXPECT_EQ("value=0", game_->Ask("exists link.number"));
}

TEST_F(ImAndGame, ARequestToAStoppedPeerEndsWithinItsTimeOut) {
  game_->Start("sleep 4000");
  OwnedLinkPacket request(1, "");
  OwnedLinkPacket reply;
  const ULONGLONG start = GetTickCount64();
  EXPECT_EQ(KX_LINK_TIMED_OUT,
            KxLinkRequest(im_.get(), game_->Name().c_str(), request.get(), reply.get(), 300));
  EXPECT_LT(GetTickCount64() - start, 3000u);
  // The stopped game may still take the request once it runs again.
  EXPECT_EQ(1, DirectQueueDepth(game_->Name()));
  EXPECT_EQ("ok", game_->ReadAnswer());

  game_->Kill();
  const int64_t left = DirectQueueDepth(game_->Name());
  EXPECT_EQ(KX_LINK_PEER_GONE,
            KxLinkRequest(im_.get(), game_->Name().c_str(), request.get(), reply.get(), 300));
  EXPECT_EQ(KX_LINK_PEER_GONE, KxLinkPost(im_.get(), game_->Name().c_str(), request.get()));
  // Nobody can take a request to a dead window: it was taken back out.
  EXPECT_EQ(left, DirectQueueDepth(game_->Name()));
}

TEST_F(ImAndGame, ASecondStartWakesTheHolder) {
  // The IM client started again, on kxlink.dll.
  LinkAgent second;
  EXPECT_EQ(KX_LINK_NAME_HELD, second.Open(kIm));
  im_.PumpUntil(1);
  ASSERT_EQ(1u, im_.received.size());
  EXPECT_EQ(KX_LINK_WAKE, im_.received[0].kind);
  EXPECT_EQ("", im_.received[0].sender);
  EXPECT_EQ(0, im_.received[0].command);

  // A game on kxlink.dll whose name a game on kxagent.dll takes again, and
  // the other way round.
  LinkAgent game;
  ASSERT_EQ(KX_LINK_OK, game.Open("kx_vngame_held_name_"));
  Game again("other", im_);
  EXPECT_EQ("connect result=1", again.Ask("connect " + Hex("held")));
  game.PumpUntil(1);
  ASSERT_EQ(1u, game.received.size());
  EXPECT_EQ(KX_LINK_WAKE, game.received[0].kind);
  LinkAgent third;
  EXPECT_EQ(KX_LINK_NAME_HELD, third.Open(game_->Name()));
}

}  // namespace
}  // namespace kx::test
