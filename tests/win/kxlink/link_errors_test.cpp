// Every failure of kxlink.dll is a result code of its own, never a crash:
// null pointers, closed handles, small buffers, long or malformed names,
// the wrong thread. The agents here meet in a region of their own.
#include <set>
#include <string>
#include <thread>

#include "link_fixture.h"

namespace kx::test {
namespace {

constexpr char kRegion[] = "kx_link_errors_region";

// Holds one of each thing that a failing call may need: an open agent, a handle already closed, a
// list, a packet with one text and a packet with no values. A case can then be wrong in just one
// respect.
class LinkErrors : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(KX_LINK_OK, agent_.Open("kx_link_errors_agent", kRegion));
    // Opened and closed at once. The pointer is kept, since a closed handle must be told apart
    // from a null one and has a code of its own.
    ASSERT_EQ(KX_LINK_OK, KxLinkOpen("kx_link_errors_closed", kRegion, nullptr, nullptr, &closed_));
    ASSERT_EQ(KX_LINK_OK, KxLinkClose(closed_));
    ASSERT_EQ(KX_LINK_OK, KxLinkStoreListKeys(agent_.get(), nullptr, &list_));
  }
  // Runs before the members are destroyed, so the list is freed while the agent it was taken from
  // is still open.
  void TearDown() override { KxLinkListFree(list_); }

  LinkAgent agent_;
  KxLinkAgent* closed_ = nullptr;
  KxLinkList* list_ = nullptr;
  OwnedLinkPacket packet_{1, "text"};
  // Must stay without values: the cases that read or skip past the end rely on it. The two refused
  // writes into it come before the skip, which thereby also shows that they left nothing behind.
  OwnedLinkPacket empty_;
};

// The calls are kept as lambdas and run one after another in the loop at the end, on the same
// handles and packets. The order of the rows therefore matters where one call could change what a
// later one finds.
TEST_F(LinkErrors, EachFailureHasItsOwnCode) {
  // Passed to the failing opens and checked after the loop: still null means that none of them
  // handed out a handle.
  KxLinkAgent* out = nullptr;
  KxLinkAgent* const agent = agent_.get();
  KxLinkPacket* const packet = packet_.get();
  // Too small on purpose: "text" has four characters and needs a fifth byte for its terminator.
  char small[4];
  size_t needed = 0;
  int32_t number = 0;
  const std::string longName(1025, 'n');
  const std::string longRegion(64, 'r');
  struct Case {
    const char* what;
    std::function<KxLinkResult()> call;
    KxLinkResult expected;
  };
  const Case cases[] = {
      {"open without a name", [&] { return KxLinkOpen(nullptr, kRegion, nullptr, nullptr, &out); },
       KX_LINK_NULL_ARGUMENT},
      {"open without a place for the handle",
       [&] { return KxLinkOpen("kx_a", kRegion, nullptr, nullptr, nullptr); },
       KX_LINK_NULL_ARGUMENT},
      {"open under an empty name", [&] { return KxLinkOpen("", kRegion, nullptr, nullptr, &out); },
       KX_LINK_INVALID_ARGUMENT},
      {"open under a name too long",
       [&] { return KxLinkOpen(longName.c_str(), kRegion, nullptr, nullptr, &out); },
       KX_LINK_NAME_TOO_LONG},
      {"open under a name not UTF-8",
       [&] { return KxLinkOpen("kx_\xff", kRegion, nullptr, nullptr, &out); },
       KX_LINK_INVALID_UTF8},
      {"open in a region named too long",
       [&] { return KxLinkOpen("kx_a", longRegion.c_str(), nullptr, nullptr, &out); },
       KX_LINK_NAME_TOO_LONG},
      {"open in a region named not UTF-8",
       [&] { return KxLinkOpen("kx_a", "kx_\xc3", nullptr, nullptr, &out); }, KX_LINK_INVALID_UTF8},
      {"open a role that is none",
       [&] { return KxLinkOpenRole(7, nullptr, kRegion, nullptr, nullptr, &out); },
       KX_LINK_INVALID_ARGUMENT},
      {"open a name held",
       [&] { return KxLinkOpen("kx_link_errors_agent", kRegion, nullptr, nullptr, &out); },
       KX_LINK_NAME_HELD},
      {"close a closed handle", [&] { return KxLinkClose(closed_); }, KX_LINK_CLOSED_HANDLE},
      {"post with a closed handle", [&] { return KxLinkPost(closed_, "kx_a", packet); },
       KX_LINK_CLOSED_HANDLE},
      {"post with no handle", [&] { return KxLinkPost(nullptr, "kx_a", packet); },
       KX_LINK_NULL_ARGUMENT},
      {"post to no name", [&] { return KxLinkPost(agent, nullptr, packet); },
       KX_LINK_NULL_ARGUMENT},
      {"post no packet", [&] { return KxLinkPost(agent, "kx_a", nullptr); }, KX_LINK_NULL_ARGUMENT},
      {"post to nobody", [&] { return KxLinkPost(agent, "kx_nobody", packet); },
       KX_LINK_NO_SUCH_AGENT},
      {"post to a name too long", [&] { return KxLinkPost(agent, longName.c_str(), packet); },
       KX_LINK_NAME_TOO_LONG},
      {"request without a reply",
       [&] { return KxLinkRequest(agent, "kx_link_errors_agent", packet, nullptr, 100); },
       KX_LINK_NULL_ARGUMENT},
      {"request to nobody",
       [&] { return KxLinkRequest(agent, "kx_nobody", packet, empty_.get(), 100); },
       KX_LINK_NO_SUCH_AGENT},
      {"name into a small buffer", [&] { return KxLinkName(agent, small, sizeof small, &needed); },
       KX_LINK_BUFFER_TOO_SMALL},
      {"name into no buffer", [&] { return KxLinkName(agent, nullptr, 8, &needed); },
       KX_LINK_NULL_ARGUMENT},
      {"read a number from a text", [&] { return KxLinkPacketReadInt32(packet, &number); },
       KX_LINK_WRONG_KIND},
      {"read past the last value", [&] { return KxLinkPacketReadInt32(empty_.get(), &number); },
       KX_LINK_END_OF_PACKET},
      {"read a text into a small buffer",
       [&] { return KxLinkPacketReadText(packet, small, sizeof small, &needed); },
       KX_LINK_BUFFER_TOO_SMALL},
      {"write a wide text not UTF-8",
       [&] { return KxLinkPacketWriteWideUtf8(empty_.get(), "\xe4\xb8", 2); },
       KX_LINK_INVALID_UTF8},
      {"write a text from no bytes",
       [&] { return KxLinkPacketWriteText(empty_.get(), nullptr, 3); }, KX_LINK_NULL_ARGUMENT},
      {"destroy no packet", [&] { return KxLinkPacketDestroy(nullptr); }, KX_LINK_NULL_ARGUMENT},
      {"copy no packet", [&] { return KxLinkPacketCopy(packet, nullptr); }, KX_LINK_NULL_ARGUMENT},
      {"copy into no packet", [&] { return KxLinkPacketCopy(nullptr, packet); },
       KX_LINK_NULL_ARGUMENT},
      {"skip in no packet", [&] { return KxLinkPacketSkip(nullptr); }, KX_LINK_NULL_ARGUMENT},
      {"skip past the last value", [&] { return KxLinkPacketSkip(empty_.get()); },
       KX_LINK_END_OF_PACKET},
      {"position without a place for the size",
       [&] { return KxLinkPacketPosition(packet, &needed, nullptr); }, KX_LINK_NULL_ARGUMENT},
      {"write an empty value into no packet", [&] { return KxLinkPacketWriteEmpty(nullptr); },
       KX_LINK_NULL_ARGUMENT},
      {"get an absent key", [&] { return KxLinkStoreGetInt32(agent, "kx_absent", &number); },
       KX_LINK_NOT_FOUND},
      {"get with no key", [&] { return KxLinkStoreGetInt32(agent, nullptr, &number); },
       KX_LINK_NULL_ARGUMENT},
      {"remove an absent key", [&] { return KxLinkStoreRemove(agent, "kx_absent"); },
       KX_LINK_NOT_FOUND},
      {"read past a list's end",
       [&] { return KxLinkListName(list_, 1000, small, sizeof small, &needed); },
       KX_LINK_INVALID_ARGUMENT},
      {"count the posts of no list", [&] { return KxLinkListQueued(nullptr, 0, &needed); },
       KX_LINK_NULL_ARGUMENT},
      {"count the posts past a list's end", [&] { return KxLinkListQueued(list_, 1000, &needed); },
       KX_LINK_INVALID_ARGUMENT},
      {"count the posts into no place",
       [&] {
         // A list of agents made here has an entry at index 0, the test's own agent, so the null
         // place for the count is the only thing wrong. The result is kept in a variable so that
         // the list can be freed before returning.
         KxLinkList* agents = nullptr;
         KxLinkListAgents(agent, &agents);
         const KxLinkResult result = KxLinkListQueued(agents, 0, nullptr);
         KxLinkListFree(agents);
         return result;
       },
       KX_LINK_NULL_ARGUMENT},
      {"name a role that is none", [&] { return KxLinkRoleName(9, "", small, 4, &needed); },
       KX_LINK_INVALID_ARGUMENT},
      {"name a game without a suffix",
       [&] { return KxLinkRoleName(KX_LINK_ROLE_GAME, nullptr, small, sizeof small, &needed); },
       KX_LINK_NULL_ARGUMENT},
      {"open a game without a suffix",
       [&] { return KxLinkOpenRole(KX_LINK_ROLE_GAME, nullptr, kRegion, nullptr, nullptr, &out); },
       KX_LINK_NULL_ARGUMENT},
  };
  // Reading a number from packet_ fails before the text in it is read into the small buffer. The
  // second call can give its own code only because the first left the read position on the text.
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, c.call()) << c.what;
  }
  EXPECT_EQ(nullptr, out);
}

TEST_F(LinkErrors, ASmallBufferTellsTheSizeAndTheReadCanBeRepeated) {
  size_t needed = 0;
  // A null buffer of size 0 is a valid way to ask for the size. With a size of 8, as in the table
  // above, the same null pointer is an error.
  EXPECT_EQ(KX_LINK_BUFFER_TOO_SMALL, KxLinkName(agent_.get(), nullptr, 0, &needed));
  // The size includes the terminator, as sizeof of a literal does: 20 characters and a zero byte
  // make 21.
  EXPECT_EQ(sizeof "kx_link_errors_agent", needed);
  // Exactly as large as reported, to show that the reported size is enough. The 'x' filling makes
  // a missing terminator visible in the comparison.
  std::string name(needed, 'x');
  EXPECT_EQ(KX_LINK_OK, KxLinkName(agent_.get(), name.data(), name.size(), &needed));
  EXPECT_STREQ("kx_link_errors_agent", name.c_str());

  char small[2];
  EXPECT_EQ(KX_LINK_BUFFER_TOO_SMALL,
            KxLinkPacketReadText(packet_.get(), small, sizeof small, &needed));
  EXPECT_EQ(5u, needed);
  char text[5];
  // Succeeds only because the refused read above did not move past the text. Four characters and
  // the terminator fill the five bytes exactly.
  EXPECT_EQ(KX_LINK_OK, KxLinkPacketReadText(packet_.get(), text, sizeof text, &needed));
  EXPECT_STREQ("text", text);
}

TEST_F(LinkErrors, OnlyTheOpeningThreadPumpsAndCloses) {
  // Each result starts with a value other than the one expected below, so a call that never ran
  // cannot pass.
  KxLinkResult pump = KX_LINK_OK;
  KxLinkResult close = KX_LINK_OK;
  KxLinkResult post = KX_LINK_NO_SUCH_AGENT;
  std::thread other([&] {
    pump = KxLinkPump(agent_.get(), 0, nullptr);
    close = KxLinkClose(agent_.get());
    // Unlike pumping and closing, posting is allowed from any thread. The agent posts to itself
    // here, so no second agent is needed.
    post = KxLinkPost(agent_.get(), "kx_link_errors_agent", packet_.get());
  });
  // The join comes before the results are read, so the other thread has finished writing them.
  other.join();
  EXPECT_EQ(KX_LINK_WRONG_THREAD, pump);
  EXPECT_EQ(KX_LINK_WRONG_THREAD, close);
  EXPECT_EQ(KX_LINK_OK, post);
}

TEST_F(LinkErrors, AnAgentDoesNotCloseItselfFromItsCallback) {
  KxLinkResult closing = KX_LINK_OK;
  // The agent sends the request to its own name, so this runs inside the KxLinkRequest call below,
  // while that call still uses the agent. The close is refused as busy, and the request completes
  // normally.
  agent_.onRequest = [&](const KxLinkMessage&) { closing = KxLinkClose(agent_.get()); };
  OwnedLinkPacket reply;
  EXPECT_EQ(KX_LINK_OK,
            KxLinkRequest(agent_.get(), "kx_link_errors_agent", packet_.get(), reply.get(), 1000));
  EXPECT_EQ(KX_LINK_BUSY, closing);
}

// Only a game's name is made from the suffix, and a game needs one given
// ("" included); the other roles take a null suffix.
TEST(LinkRoles, EachRoleHasItsNameAndOnlyAGameNeedsASuffix) {
  struct Row {
    int32_t role;
    const char* suffix;
    const char* name;
  };
  // An empty suffix is still put between its two underscores, which gives the double underscore in
  // "kx_vngame__name_".
  const Row rows[] = {{KX_LINK_ROLE_IM, nullptr, "kx_im_name_"},
                      {KX_LINK_ROLE_LAUNCHER, nullptr, "kx_vnlauncher_name_"},
                      {KX_LINK_ROLE_GAME, "", "kx_vngame__name_"},
                      {KX_LINK_ROLE_GAME, "4242", "kx_vngame_4242_name_"}};
  for (const Row& row : rows) {
    char name[64] = {};
    EXPECT_EQ(KX_LINK_OK, KxLinkRoleName(row.role, row.suffix, name, sizeof name, nullptr))
        << row.name;
    EXPECT_STREQ(row.name, name);
  }
}

TEST(LinkResults, EveryResultHasWordsOfItsOwn) {
  std::set<std::string> texts;
  // Counts through the codes, so they must be consecutive from KX_LINK_OK to KX_LINK_REGION_BUSY.
  // A code added after the last one needs a new bound here, and the check just past the end fails
  // once that code has words.
  for (KxLinkResult result = KX_LINK_OK; result <= KX_LINK_REGION_BUSY; ++result) {
    const std::string text = KxLinkResultText(result);
    EXPECT_NE("unknown result", text) << result;
    // insert reports false in second when the text is already in the set, that is, when two codes
    // share their words.
    EXPECT_TRUE(texts.insert(text).second) << text;
  }
  EXPECT_STREQ("unknown result", KxLinkResultText(KX_LINK_REGION_BUSY + 1));
  EXPECT_STREQ("unknown result", KxLinkResultText(-1));
  EXPECT_STREQ(KXAGENT_VERSION_STRING, KxLinkVersion());
}

}  // namespace
}  // namespace kx::test
