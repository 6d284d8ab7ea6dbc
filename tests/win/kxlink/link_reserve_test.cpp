// A store filled to the last key it takes by a game that has since been
// killed: the region it leaves still carries posts and requests both ways
// between a game on kxagent.dll and an IM client on kxlink.dll (this
// process), and the IM client's next new key is refused as a full region's.
#include <string>

#include "line_fields.h"
#include "link_fixture.h"

namespace kx::test {
namespace {

constexpr char kIm[] = "kx_im_name_";
constexpr char kFillPrefix[] = "reserve.fill.";

class StoreReserveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(KX_LINK_OK, im_.Open(kIm));
    game_ = std::make_unique<Game>("reserve", im_);
  }
  // The keys outlive the filler, and would outlive this test.
  void TearDown() override {
    KxLinkList* keys = nullptr;
    ASSERT_EQ(KX_LINK_OK, KxLinkStoreListKeys(im_.get(), kFillPrefix, &keys));
    size_t count = 0;
    KxLinkListCount(keys, &count);
    for (size_t i = 0; i < count; ++i) {
      char key[64];
      ASSERT_EQ(KX_LINK_OK, KxLinkListName(keys, i, key, sizeof key, nullptr));
      EXPECT_EQ(KX_LINK_OK, KxLinkStoreRemove(im_.get(), key));
    }
    KxLinkListFree(keys);
  }

  LinkAgent im_;
  std::unique_ptr<Game> game_;
};

TEST_F(StoreReserveTest, AStoreFilledByAKilledGameStillCarriesPostsAndRequestsBothWays) {
  {
    Game filler("filler", im_);
    const std::string filled = filler.Ask(std::string("fill-store ") + kFillPrefix);
    EXPECT_GT(std::stoi(Field(filled, "keys")), 100) << filled;
    filler.Kill();
  }
  EXPECT_EQ(KX_LINK_NOT_QUEUED, KxLinkStoreSetInt32(im_.get(), "reserve.more", 1))
      << "the store is full";
  EXPECT_EQ("ok", game_->Ask("set-int32 reserve.more 1"));
  EXPECT_EQ("value=0", game_->Ask("exists reserve.more"));

  // Game to IM: a post and a request.
  im_.onRequest = [](const KxLinkMessage& request) {
    KxLinkPacketSetCommand(request.reply, CommandOf(request.packet) + 1);
    KxLinkPacketWriteText(request.reply, "answer", 6);
  };
  EXPECT_EQ("value=1", game_->Ask("post-im 7 " + Hex("to the im")));
  EXPECT_EQ("value=1 command=6 text=" + Hex("answer"), game_->Ask("ask-im 5 " + Hex("question")));
  im_.PumpUntil(2);
  ASSERT_EQ(2u, im_.received.size());
  EXPECT_EQ(KX_LINK_POST, im_.received[0].kind);
  EXPECT_EQ("to the im", im_.received[0].text);
  EXPECT_EQ(KX_LINK_REQUEST, im_.received[1].kind);

  // IM to game: a post and a request (which a game answers at once with an
  // empty reply, keeping the request in its inbox).
  OwnedLinkPacket post(9, "to the game");
  EXPECT_EQ(KX_LINK_OK, KxLinkPost(im_.get(), game_->Name().c_str(), post.get()));
  EXPECT_EQ("ok", game_->Ask("pump"));
  EXPECT_EQ("message command=9 text=" + Hex("to the game"), game_->Ask("pop"));
  game_->Start("pump-for 1500");
  OwnedLinkPacket request(11, "from the im");
  OwnedLinkPacket reply;
  EXPECT_EQ(KX_LINK_OK,
            KxLinkRequest(im_.get(), game_->Name().c_str(), request.get(), reply.get(), 5000));
  EXPECT_EQ(KX_LINK_INVALID_COMMAND, CommandOf(reply.get()));
  EXPECT_EQ("ok", game_->ReadAnswer());
  EXPECT_EQ("message command=11 text=" + Hex("from the im"), game_->Ask("pop"));
}

}  // namespace
}  // namespace kx::test
