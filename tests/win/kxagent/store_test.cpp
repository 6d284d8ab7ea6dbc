// The shared store through ordinals 27 to 40, across processes and against
// the region's blocks. What the region does with the values (the blocks a
// value takes, a store too full for a new one) is tested natively, in
// tests/unit/region.
#include <string>
#include <vector>

#include "agent_test_support.h"

namespace kx::test {
namespace {

using StoreTest = AgentTest;

// One value of each kind, as the game helper's commands and as the getters
// of this process report it.
struct KindCase {
  // SetHere ignores this key and stores under the one it is given, so a case can be written under
  // a second name.
  const char* key;
  // The verbs do double duty: they are sent to the helper as commands and select the matching
  // export in SetHere and ReadHere.
  const char* setVerb;
  std::string argument;  // as the helper's command takes it
  const char* getVerb;
  std::string answer;  // as the helper's getter prints it
};

// The values are chosen to expose damage: the 64-bit number does not fit into 32 bits, and the
// narrow text holds a space, a control byte and bytes above 0x7F. Texts travel as hex, so such
// bytes cannot break up the helper's command line.
std::vector<KindCase> KindCases() {
  return {
      {"x.i32", "set-int32", "-123", "get-int32", "-123"},
      {"x.i64", "set-int64", "-81985529216486895", "get-int64", "-81985529216486895"},
      {"x.str", "set-string", Hex("h\xe9llo \x01\xff"), "get-string", Hex("h\xe9llo \x01\xff")},
      {"x.wide", "set-wide", Hex("wide text"), "get-wide", Hex("wide text")},
  };
}

// What this process reads under the key, in the helper's notation.
std::string ReadHere(const std::string& verb, const char* key) {
  // A verb that matches none of the three comparisons falls through to the wide getter, so a new
  // kind needs a branch of its own here and in SetHere.
  const Ordinals& kx = Kx();
  if (verb == "get-int32") {
    return std::to_string(kx.SharedValueGetInt32(key));
  }
  if (verb == "get-int64") {
    return std::to_string(kx.SharedValueGetInt64(key));
  }
  if (verb == "get-string") {
    return Hex(kx.SharedValueGetString(key));
  }
  return Hex(kx.SharedValueGetWideString(key));
}

void SetHere(const KindCase& c, const char* key) {
  const Ordinals& kx = Kx();
  const std::string verb = c.setVerb;
  if (verb == "set-int32") {
    kx.SharedValueSetInt32(key, std::stoi(c.argument));
  } else if (verb == "set-int64") {
    kx.SharedValueSetInt64(key, std::stoll(c.argument));
  } else if (verb == "set-string") {
    // The decoded temporary lives until the end of this statement, so the pointer is valid for the
    // whole call.
    kx.SharedValueSetString(key, FromHex(c.argument).c_str());
  } else {
    kx.SharedValueSetWideString(key, FromHex(c.argument).c_str());
  }
}

TEST_F(StoreTest, ValueSetByOneProcessIsReadByAnotherWithTheSameBytes) {
  ASSERT_EQ(0, Kx().AgentConnectByString("store.a"));
  auto game = StartGame();
  ASSERT_TRUE(game);
  ASSERT_EQ("connect result=0", game->Ask("connect " + Hex("store.b")));
  for (const auto& c : KindCases()) {
    SCOPED_TRACE(c.key);
    ASSERT_EQ("ok", game->Ask(std::string(c.setVerb) + " " + c.key + " " + c.argument));
    EXPECT_TRUE(Kx().SharedValueExists(c.key));
    EXPECT_EQ(c.answer, ReadHere(c.getVerb, c.key));

    // The way back uses a key of its own, such as x.i32.back; under the first key the helper could
    // simply be reading what it had set itself.
    const std::string back = std::string(c.key) + ".back";
    SetHere(c, back.c_str());
    EXPECT_EQ("value=" + c.answer, game->Ask(std::string(c.getVerb) + " " + back));
  }
  ASSERT_EQ("value=1", game->Ask("remove x.i32"));
  EXPECT_FALSE(Kx().SharedValueExists("x.i32"));
}

// Stores each of the four kinds and reads it with each of the four getters, 16 pairs in all. Only
// the four matching pairs may give the value; the others must answer as if the key were absent.
TEST_F(StoreTest, KindsDoNotConvert) {
  ASSERT_EQ(0, Kx().AgentConnectByString("kinds"));
  const auto cases = KindCases();
  for (const auto& stored : cases) {
    SetHere(stored, stored.key);
    for (const auto& read : cases) {
      SCOPED_TRACE(std::string(stored.key) + " read by " + read.getVerb);
      const bool sameKind = std::string(stored.getVerb) == read.getVerb;
      // Tells the number getters by the letters "int": get-int32 and get-int64 contain them,
      // get-string and get-wide do not. An absent number reads as 0, an absent text as empty.
      const bool number = std::string(read.getVerb).find("int") != std::string::npos;
      const std::string absent = number ? "0" : "";
      EXPECT_EQ(sameKind ? stored.answer : absent, ReadHere(read.getVerb, stored.key));
    }
  }
}

TEST_F(StoreTest, BeforeAnyConnectSettersChangeNothingAndGettersFindNothing) {
  const Ordinals& kx = Kx();
  auto im = StartStandIn(kIm);
  ASSERT_TRUE(im);
  ASSERT_EQ(0, kx.AgentConnectByString("first.here"));
  kx.SharedValueSetInt32("pre.i32", 5);
  kx.SharedValueSetString("pre.str", "there");
  // The helper is started but never told to connect, while the region, the values and a running IM
  // client all exist. Its empty answers therefore come from its own missing connection.
  auto game = StartGame();
  ASSERT_TRUE(game);

  // The setters answer "ok" although they store nothing, since that answer carries no result. The
  // reads after the loop show that neither they nor the remove touched the values 5 and "there".
  const char* const lookups[][2] = {
      {"get-int32 pre.i32", "value=0"},
      {"get-string pre.str", "value="},
      {"exists pre.i32", "value=0"},
      {"remove pre.i32", "value=0"},
      {"set-int32 pre.i32 9", "ok"},
      {"set-string pre.str 00", "ok"},
      {"post-im 5", "value=0"},
      {"alive-im", "value=0"},
      {"name", "name="},
      {"connected", "connected=0"},
  };
  for (const auto& lookup : lookups) {
    EXPECT_EQ(lookup[1], game->Ask(lookup[0])) << lookup[0];
  }
  EXPECT_EQ(5, kx.SharedValueGetInt32("pre.i32"));
  EXPECT_STREQ("there", kx.SharedValueGetString("pre.str"));
}

// The store lives with the region: a value outlives the process that set
// it while another process holds the region, and goes with the last one.
TEST_F(StoreTest, ValuesLiveUntilTheLastProcessHoldingTheRegionLetsGo) {
  const Ordinals& kx = Kx();
  ASSERT_EQ(0, kx.AgentConnectByString("store.stays"));
  auto game = StartGame();
  ASSERT_TRUE(game);
  ASSERT_EQ("connect result=0", game->Ask("connect " + Hex("store.leaves")));
  ASSERT_EQ("ok", game->Ask("set-int32 left.behind 77"));
  ASSERT_EQ("ok", game->Ask("disconnect"));
  // Ends the helper before the read, so the value has to outlive the process and not only its
  // connection.
  game.reset();
  EXPECT_EQ(77, kx.SharedValueGetInt32("left.behind"));

  // This process is now the last holder, so the disconnect lets the region go and the same name
  // connects to a new one. A RegionProbe alive here would hold the mapping open and defeat the
  // check.
  kx.AgentDisconnect();
  ASSERT_EQ(0, kx.AgentConnectByString("store.stays"));
  EXPECT_FALSE(kx.SharedValueExists("left.behind"));
}

TEST_F(StoreTest, NullKeysTouchNothingAndNullTextsStoreTheEmptyText) {
  const Ordinals& kx = Kx();
  ASSERT_EQ(0, kx.AgentConnectByString("nullkeys"));
  RegionProbe probe;
  // Compared after the null-key calls: equal block use shows that none of the setters left an
  // allocation behind.
  const BlockUse before = probe.Blocks();
  kx.SharedValueSetInt32(nullptr, 1);
  kx.SharedValueSetInt64(nullptr, 1);
  kx.SharedValueSetString(nullptr, "x");
  kx.SharedValueSetWideString(nullptr, "x");
  EXPECT_FALSE(kx.SharedValueExists(nullptr));
  EXPECT_FALSE(kx.SharedValueRemove(nullptr));
  EXPECT_EQ(0, kx.SharedValueGetInt32(nullptr));
  EXPECT_EQ(0, kx.SharedValueGetInt64(nullptr));
  EXPECT_STREQ("", kx.SharedValueGetString(nullptr));
  EXPECT_STREQ("", kx.SharedValueGetWideString(nullptr));
  EXPECT_EQ(before, probe.Blocks());

  kx.SharedValueSetString("n.str", nullptr);
  kx.SharedValueSetWideString("n.wide", nullptr);
  // The getters return the empty text for an absent key too, so only the existence check proves
  // that a null text was stored.
  EXPECT_TRUE(kx.SharedValueExists("n.str"));
  EXPECT_TRUE(kx.SharedValueExists("n.wide"));
  EXPECT_STREQ("", kx.SharedValueGetString("n.str"));
  EXPECT_STREQ("", kx.SharedValueGetWideString("n.wide"));
  // Also shows that a setter may replace a value of another kind: the key held a text and now
  // holds a number.
  kx.SharedValueSetInt32("n.str", 3);
  EXPECT_EQ(3, kx.SharedValueGetInt32("n.str")) << "a null text must not block the key";
}

TEST_F(StoreTest, EachTextGetterOwnsItsResult) {
  const Ordinals& kx = Kx();
  ASSERT_EQ(0, kx.AgentConnectByString("results"));
  kx.SharedValueSetString("t.narrow", "alpha");
  kx.SharedValueSetWideString("t.wide", "omega");

  const char* narrow = kx.SharedValueGetString("t.narrow");
  const char* wide = kx.SharedValueGetWideString("t.wide");
  const char* name = kx.AgentGetName();
  // Misses on purpose. A miss also writes the getter's result, so the pointer taken from the same
  // getter earlier now reads as empty, while the name, which has its own result, is unchanged.
  EXPECT_STREQ("", kx.SharedValueGetWideString("t.absent"));
  EXPECT_STREQ("", kx.SharedValueGetString("t.wide"));
  EXPECT_STREQ(GameName("results").c_str(), name);
  EXPECT_STREQ("", narrow) << "the narrow getter's last call found nothing";

  // Fetched again because the misses above emptied both earlier results.
  narrow = kx.SharedValueGetString("t.narrow");
  wide = kx.SharedValueGetWideString("t.wide");
  kx.AgentDisconnect();
  EXPECT_STREQ("", kx.AgentGetName());
  // The texts stay readable after the disconnect, so they cannot point into the region. The narrow
  // getter is called again only after this check, because that call overwrites its result.
  EXPECT_STREQ("alpha", narrow);
  EXPECT_STREQ("omega", wide);
  EXPECT_STREQ("", kx.SharedValueGetString("t.narrow")) << "not connected";
}

}  // namespace
}  // namespace kx::test
