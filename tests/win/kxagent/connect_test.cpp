// Connecting through ordinals 1 to 5 and 49, checked against the registry in
// the region.
#include <functional>

#include "agent_test_support.h"
#include "region/agent_registry.h"
#include "region/region_view.h"

namespace kx::test {
namespace {

using ConnectTest = AgentTest;

struct ConnectCase {
  const char* what;
  std::function<int32_t()> connect;
  std::string name;
};

TEST_F(ConnectTest, EachConnectOrdinalRegistersItsGameName) {
  const Ordinals& kx = Kx();
  const std::string longSuffix(300, 'q');
  const ConnectCase cases[] = {
      {"process id", [&] { return kx.AgentConnectByProcessId(); },
       GameName(std::to_string(GetCurrentProcessId()))},
      {"quad", [&] { return kx.AgentConnectByQuad(1, 2, 3, 4); }, GameName("1_2_3_4")},
      {"quad unsigned", [&] { return kx.AgentConnectByQuad(4294967295u, 0, 7, 10); },
       GameName("4294967295_0_7_10")},
      {"empty text", [&] { return kx.AgentConnectByString(""); }, "kx_vngame__name_"},
      {"bytes", [&] { return kx.AgentConnectByString("\xe9 %s\xff"); }, GameName("\xe9 %s\xff")},
      {"long text", [&] { return kx.AgentConnectByString(longSuffix.c_str()); },
       GameName(longSuffix)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(0, c.connect());
    EXPECT_EQ(c.name, kx.AgentGetName());
    EXPECT_TRUE(kx.AgentIsConnected());
    RegionProbe probe;
    ASSERT_TRUE(probe.Opened());
    EXPECT_NE(0, probe.AgentNode(c.name));
    EXPECT_TRUE(IsWindow(reinterpret_cast<HWND>(probe.AgentWindow(c.name))));
    kx.AgentDisconnect();
    EXPECT_EQ(0, probe.AgentNode(c.name)) << "the name stays registered";
    EXPECT_STREQ("", kx.AgentGetName());
    EXPECT_FALSE(kx.AgentIsConnected());
    EXPECT_EQ("", probe.Violation());
  }
}

TEST_F(ConnectTest, SameNameAgainKeepsRegistrationAndInbox) {
  const Ordinals& kx = Kx();
  auto im = StartStandIn(kIm);
  ASSERT_TRUE(im);
  ASSERT_EQ(0, kx.AgentConnectByProcessId());
  const std::string name = kx.AgentGetName();
  RegionProbe probe;
  const RegionOffset node = probe.AgentNode(name);
  const uint64_t window = probe.AgentWindow(name);
  ASSERT_EQ("1", Field(im->Ask("post " + name + " 5 0201000000"), "count"));
  Drain();

  EXPECT_EQ(0, kx.AgentConnectByProcessId());
  EXPECT_EQ(0, kx.AgentConnectByString(std::to_string(GetCurrentProcessId()).c_str()));
  EXPECT_EQ(node, probe.AgentNode(name));
  EXPECT_EQ(window, probe.AgentWindow(name));
  PacketHandle popped;
  ASSERT_TRUE(kx.AgentPopMessage(popped.get()));
  EXPECT_EQ(5, popped.body().command);
  EXPECT_EQ("0201000000", popped.hex());
}

TEST_F(ConnectTest, OtherSuffixDropsOldConnectionAndInboxFirst) {
  const Ordinals& kx = Kx();
  auto im = StartStandIn(kIm);
  ASSERT_TRUE(im);
  ASSERT_EQ(0, kx.AgentConnectByString("first"));
  RegionProbe probe;
  ASSERT_EQ("1", Field(im->Ask("post " + GameName("first") + " 5 "), "count"));
  Drain();

  ASSERT_EQ(0, kx.AgentConnectByString("second"));
  EXPECT_EQ(GameName("second"), kx.AgentGetName());
  EXPECT_EQ(0, probe.AgentNode(GameName("first")));
  EXPECT_NE(0, probe.AgentNode(GameName("second")));
  PacketHandle popped;
  EXPECT_FALSE(kx.AgentPopMessage(popped.get())) << "the old inbox survived";
}

TEST_F(ConnectTest, NullSuffixFailsAndKeepsTheConnection) {
  const Ordinals& kx = Kx();
  ASSERT_EQ(0, kx.AgentConnectByString("kept"));
  EXPECT_EQ(-1, kx.AgentConnectByString(nullptr));
  EXPECT_TRUE(kx.AgentIsConnected());
  EXPECT_EQ(GameName("kept"), kx.AgentGetName());
}

TEST_F(ConnectTest, DisconnectWhileNotConnectedChangesNothing) {
  const Ordinals& kx = Kx();
  kx.AgentDisconnect();
  EXPECT_FALSE(kx.AgentIsConnected());
  EXPECT_STREQ("", kx.AgentGetName());
  PacketHandle popped;
  EXPECT_FALSE(kx.AgentPopMessage(popped.get()));
}

TEST_F(ConnectTest, IsConnectedTurnsFalseWhenTheWindowIsGoneAndConnectStartsAfresh) {
  const Ordinals& kx = Kx();
  ASSERT_EQ(0, kx.AgentConnectByString("window"));
  RegionProbe probe;
  const HWND window = reinterpret_cast<HWND>(probe.AgentWindow(GameName("window")));
  ASSERT_TRUE(DestroyWindow(window));

  EXPECT_FALSE(kx.AgentIsConnected());
  EXPECT_EQ(GameName("window"), kx.AgentGetName()) << "the object stays connected";
  ASSERT_EQ(0, kx.AgentConnectByString("window"));
  EXPECT_TRUE(kx.AgentIsConnected());
  EXPECT_TRUE(IsWindow(reinterpret_cast<HWND>(probe.AgentWindow(GameName("window")))));
  EXPECT_EQ("", probe.Violation());
}

// Another process rewrote the record to name some other window: peers now
// reach that window, so the game is no longer connected.
TEST_F(ConnectTest, IsConnectedTurnsFalseWhenTheRecordNamesAnotherWindow) {
  const Ordinals& kx = Kx();
  ASSERT_EQ(0, kx.AgentConnectByString("rewritten"));
  const std::string name = GameName("rewritten");
  RegionProbe probe;
  const uint64_t own = probe.AgentWindow(name);
  const HWND other =
      CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_NE(nullptr, other);
  auto publish = [&](uint64_t window) {
    return RegionProbe(true).Change([&](RegionView& region) {
      PublishRecordWindow(region, ResolveAgentRecord(region, FindAgentNode(region, name.c_str())),
                          window);
    });
  };
  ASSERT_TRUE(publish(reinterpret_cast<uint64_t>(other)));
  EXPECT_FALSE(kx.AgentIsConnected());
  ASSERT_TRUE(publish(own));
  EXPECT_TRUE(kx.AgentIsConnected());
  DestroyWindow(other);
}

}  // namespace
}  // namespace kx::test
