// A region full to within one small block: connecting, posting, requesting,
// storing and waking each fail cleanly, leaving the region's blocks as they
// were, and all of them work again once the space is given back.
#include <string>

#include "agent_test_support.h"
#include "region_filler.h"

namespace kx::test {
namespace {

using FullRegionTest = AgentTest;

// Every operation once; `works` tells whether the region has room. The
// post and the request go to the IM stand-in, the connects come from the
// game helper, the wake is its connect under the stand-in holder's name.
void EveryOperation(bool works, HelperProcess& im, HelperProcess& game, RegionProbe& probe) {
  const Ordinals& kx = Kx();
  const std::string yes = works ? "1" : "0";
  PacketHandle request;
  FillWithEveryKind(request.get(), 91);
  EXPECT_EQ(works, kx.AgentPostToIm(request.get())) << "post";
  if (works) {
    EXPECT_EQ("91", Field(im.ReadLineStartingWith("message"), "command"));
  }

  PacketHandle reply;
  kx.PacketSetCommand(reply.get(), 5);
  EXPECT_EQ(works, kx.AgentSendToIm(request.get(), reply.get())) << "request";
  EXPECT_EQ(works ? 91 : 5, kx.PacketGetCommand(reply.get()));
  if (works) {
    EXPECT_EQ("1", Field(im.ReadLineStartingWith("message"), "reply"));
  }
  EXPECT_EQ(0, probe.Queues(kIm).direct) << "a request or reply stayed behind";

  kx.SharedValueSetInt32("full.new", 3);
  EXPECT_EQ(works, kx.SharedValueExists("full.new")) << "store a new key";
  const std::string larger(300, 'r');
  kx.SharedValueSetString("full.old", larger.c_str());
  EXPECT_EQ(works ? larger : "old", kx.SharedValueGetString("full.old")) << "replace";

  EXPECT_EQ(works ? "connect result=0" : "connect result=-1",
            game.Ask("connect " + Hex("full.other")));
  EXPECT_EQ("name=" + (works ? Hex(GameName("full.other")) : ""), game.Ask("name"));
  EXPECT_EQ("ok", game.Ask("disconnect"));

  EXPECT_EQ("connect result=1", game.Ask("connect " + Hex("full.held"))) << "wake";
}

// The wake lines the holder printed up to its answer to a command sent now:
// it prints wakes and answers on one thread, in the order they came.
size_t WakesSoFar(HelperProcess& holder) {
  holder.WriteLine("post " + std::string(kIm) + " 1 0201000000");
  holder.ReadLineStartingWith("posted");
  size_t wakes = 0;
  for (size_t at = holder.Output().find("wake text="); at != std::string::npos;
       at = holder.Output().find("wake text=", at + 1)) {
    ++wakes;
  }
  return wakes;
}

TEST_F(FullRegionTest, EveryOperationFailsCleanlyAndWorksOnceSpaceIsFree) {
  const Ordinals& kx = Kx();
  auto im = StartStandIn(kIm, L"--reply echo");
  auto game = StartGame();
  ASSERT_TRUE(im && game);
  ASSERT_EQ(0, kx.AgentConnectByString("full"));
  auto holder = StartStandIn(GameName("full.held"));
  ASSERT_TRUE(holder);
  kx.SharedValueSetString("full.old", "old");
  RegionProbe probe;
  const BlockUse empty = probe.Blocks();

  RegionFiller filler;
  ASSERT_TRUE(filler.Filled());
  EXPECT_GE(filler.FreeBytes(), 16);
  EXPECT_LE(filler.FreeBytes(), 40);
  const BlockUse full = probe.Blocks();
  EveryOperation(false, *im, *game, probe);
  EXPECT_EQ(full, probe.Blocks()) << "a failed operation kept blocks";
  EXPECT_EQ("", probe.Violation());
  EXPECT_EQ(0u, WakesSoFar(*holder));

  filler.Release();
  EXPECT_EQ(empty, probe.Blocks());
  EveryOperation(true, *im, *game, probe);
  EXPECT_EQ("wake text=[]", holder->ReadLineStartingWith("wake"));
  EXPECT_EQ(1u, WakesSoFar(*holder));
  EXPECT_TRUE(kx.SharedValueRemove("full.new"));
  EXPECT_TRUE(kx.SharedValueRemove("full.old"));
  EXPECT_EQ("", probe.Violation());
}

// A request that fits the region, answered by a reply that does not: the
// peer takes the request, cannot queue its reply, and the requester gets
// false with its reply packet unchanged and nothing left in the region.
TEST_F(FullRegionTest, ARequestWhoseReplyCannotBeQueuedFailsCleanly) {
  const Ordinals& kx = Kx();
  const std::string replyText(200, 'r');
  PacketHandle expected;
  kx.PacketWriteString(expected.get(), replyText.c_str());
  const std::string replyBytes = expected.hex();
  auto im = StartStandIn(
      kIm, L"--reply \"77 str:" + std::wstring(replyText.begin(), replyText.end()) + L"\"");
  ASSERT_TRUE(im);
  ASSERT_EQ(0, kx.AgentConnectByString("full"));
  RegionProbe probe;
  const BlockUse empty = probe.Blocks();
  PacketHandle request;
  kx.PacketSetCommand(request.get(), 92);
  PacketHandle reply;
  kx.PacketSetCommand(reply.get(), 5);
  {
    // Room for the request's node (24 bytes), not for the reply's.
    RegionFiller filler(24);
    ASSERT_TRUE(filler.Filled());
    EXPECT_LT(filler.FreeBytes(), 200);
    const BlockUse full = probe.Blocks();
    EXPECT_FALSE(kx.AgentSendToIm(request.get(), reply.get()));
    EXPECT_EQ("1", Field(im->ReadLineStartingWith("message"), "reply")) << "the peer got it";
    EXPECT_EQ(5, kx.PacketGetCommand(reply.get()));
    EXPECT_EQ(full, probe.Blocks());
    EXPECT_EQ("", probe.Violation());
  }
  EXPECT_EQ(empty, probe.Blocks());
  EXPECT_TRUE(kx.AgentSendToIm(request.get(), reply.get()));
  EXPECT_EQ(77, kx.PacketGetCommand(reply.get()));
  EXPECT_EQ(replyBytes, Hex(reply.body().bytes));
}

}  // namespace
}  // namespace kx::test
