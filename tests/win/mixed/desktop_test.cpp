// One desktop of both architectures under the center name: a game on
// kxagent.dll (agent_game) and an IM client on kxlink.dll (link_agent), each
// pairing once with the game x86 and the client x64 and once the other way
// round.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "agent/agent_names.h"
#include "agent_windows.h"
#include "kxlink.h"
#include "line_child.h"
#include "line_fields.h"
#include "peer_lines.h"
#include "region/agent_registry.h"
#include "region_probe.h"
#include "region_snapshot.h"
#include "win32/text_convert.h"

namespace kx::test {
namespace {

constexpr char kIm[] = "kx_im_name_";
constexpr char kSuffix[] = "mixed";
constexpr char kGame[] = "kx_vngame_mixed_name_";
// The reply of a request that the game answered: a game leaves it empty.
const std::string kEmptyReply = "command=" + std::to_string(KX_LINK_INVALID_COMMAND);

std::wstring Center() {
  return kCenterNameWide.data();
}

bool CenterRegionExists() {
  return RegionSnapshot(Center()).Taken();
}

struct Pairing {
  Architecture game;
  Architecture client;
};

std::string PairingName(const ::testing::TestParamInfo<Pairing>& info) {
  return std::string(ArchitectureName(info.param.game)) + "GameWith" +
         ArchitectureName(info.param.client) + "Client";
}

// The line of `name` in a listing of link_agent, or "".
std::string ListedLine(const std::string& listing, const std::string& name) {
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) {
    if (Field(line, "name") == Hex(name)) {
      return line;
    }
  }
  return "";
}

class OneDesktop : public ::testing::TestWithParam<Pairing> {
 protected:
  void SetUp() override {
    centerWasFree_ = !CenterRegionExists();
    client_ = StartLinkAgent(GetParam().client);
    ASSERT_TRUE(client_->Ready()) << "link_agent: error " << client_->StartError();
    ASSERT_EQ("open result=0", client_->Ask(std::string("open ") + kIm + " -"));
    game_ = StartGame(GetParam().game);
    ASSERT_TRUE(game_->Ready()) << "agent_game: error " << game_->StartError();
    ASSERT_EQ("connect result=0", game_->Ask("connect " + Hex(kSuffix)));
  }

  std::string ClientAsk(const std::string& verb, const std::string& rest = "") {
    return client_->Ask(verb + " " + kIm + (rest.empty() ? "" : " " + rest));
  }

  // Whether the center region was made by this test's client.
  bool centerWasFree_ = false;
  std::unique_ptr<LineChild> client_;
  std::unique_ptr<LineChild> game_;
};

TEST_P(OneDesktop, PostsGoBothWaysWithTheSendersName) {
  EXPECT_EQ("value=1", game_->Ask("post-im 7 " + Hex("to the im")));
  EXPECT_EQ("received=1", ClientAsk("pump-until", "1 5000"));
  const std::string post = ClientAsk("pop");
  EXPECT_EQ(std::to_string(KX_LINK_POST), Field(post, "kind")) << post;
  EXPECT_EQ(Hex(kGame), Field(post, "sender")) << post;
  EXPECT_EQ("7", Field(post, "command")) << post;
  EXPECT_EQ(Hex("to the im"), Field(post, "text")) << post;

  EXPECT_EQ("result=0", ClientAsk("post", std::string(kGame) + " 9 " + Hex("to the game")));
  EXPECT_EQ("ok", game_->Ask("pump"));
  EXPECT_EQ("message command=9 text=" + Hex("to the game"), game_->Ask("pop"));
}

TEST_P(OneDesktop, RequestsGoBothWays) {
  client_->WriteLine(std::string("pump-until ") + kIm + " 1 5000");
  EXPECT_EQ("value=1 command=6 text=" + Hex("answer"), game_->Ask("ask-im 5 " + Hex("question")));
  EXPECT_EQ("received=1", client_->ReadLine());
  const std::string request = ClientAsk("pop");
  EXPECT_EQ(std::to_string(KX_LINK_REQUEST), Field(request, "kind")) << request;
  EXPECT_EQ(Hex(kGame), Field(request, "sender")) << request;
  EXPECT_EQ(Hex("question"), Field(request, "text")) << request;

  game_->WriteLine("pump-for 1500");
  EXPECT_EQ("result=0 " + kEmptyReply + " text=",
            ClientAsk("request", std::string(kGame) + " 11 " + Hex("from the im")));
  EXPECT_EQ("ok", game_->ReadLine());
  EXPECT_EQ("message command=11 text=" + Hex("from the im"), game_->Ask("pop"));
}

// The client answers the game's request only after its own request back to
// the game, which the game answers while it waits for its reply.
TEST_P(OneDesktop, TwoRequestsCrossing) {
  client_->WriteLine(std::string("pump-until ") + kIm + " 1 5000");
  EXPECT_EQ("value=1 command=22 text=" + Hex("answer"), game_->Ask("ask-im 20"));
  EXPECT_EQ("received=1", client_->ReadLine());
  EXPECT_EQ(std::to_string(KX_LINK_OK), Field(ClientAsk("pop"), "crossed"));
  EXPECT_EQ("message command=21 text=" + Hex("crossing"), game_->Ask("pop"));
  EXPECT_EQ("empty", game_->Ask("pop"));
}

// Each holder is woken by a second start of the other architecture. A game
// on kxagent.dll hands a wake to no one: the wake shows as the node in its
// direct queue that its pump takes.
TEST_P(OneDesktop, ASecondStartOfTheOtherArchitectureWakesTheHolder) {
  auto secondClient = StartLinkAgent(GetParam().game);
  ASSERT_TRUE(secondClient->Ready());
  EXPECT_EQ("open result=" + std::to_string(KX_LINK_NAME_HELD),
            secondClient->Ask(std::string("open ") + kIm + " -"));
  EXPECT_EQ("received=1", ClientAsk("pump-until", "1 5000"));
  const std::string wake = ClientAsk("pop");
  EXPECT_EQ(std::to_string(KX_LINK_WAKE), Field(wake, "kind")) << wake;
  EXPECT_EQ("", Field(wake, "sender")) << wake;
  EXPECT_EQ("0", Field(wake, "command")) << wake;

  auto secondGame = StartGame(GetParam().client);
  ASSERT_TRUE(secondGame->Ready());
  EXPECT_EQ("connect result=1", secondGame->Ask("connect " + Hex(kSuffix)));
  EXPECT_EQ("connected=0", secondGame->Ask("connected"));
  EXPECT_EQ(1, RegionSnapshot(Center()).QueueDepth(kGame, QueueKind::kDirect));
  EXPECT_EQ("ok", game_->Ask("pump"));
  EXPECT_EQ(0, RegionSnapshot(Center()).QueueDepth(kGame, QueueKind::kDirect));
  EXPECT_EQ("empty", game_->Ask("pop"));
}

TEST_P(OneDesktop, TheAgentListNamesEachProcessAndItsExecutable) {
  const std::string listing = client_->AskListing(std::string("list ") + kIm);
  const struct {
    const char* name;
    const LineChild* process;
  } agents[] = {{kIm, client_.get()}, {kGame, game_.get()}};
  for (const auto& agent : agents) {
    const std::string line = ListedLine(listing, agent.name);
    EXPECT_EQ("1", Field(line, "alive")) << agent.name << " in\n" << listing;
    EXPECT_EQ(std::to_string(agent.process->ProcessId()), Field(line, "pid")) << line;
    const std::wstring executable = Utf8ToWide(FromHex(Field(line, "exe")));
    EXPECT_TRUE(SameFile(executable, agent.process->Path())) << line;
  }
}

TEST_P(OneDesktop, StoreValuesOfEveryKindCrossBothWays) {
  EXPECT_EQ("ok", game_->Ask("set-int32 game.int32 -7"));
  EXPECT_EQ("ok", game_->Ask("set-int64 game.int64 -81985529216486895"));
  EXPECT_EQ("ok", game_->Ask("set-string game.text " + Hex("narrow")));
  EXPECT_EQ("ok", game_->Ask("set-wide game.wide " + Hex("wide")));
  EXPECT_EQ("result=0 kind=2 value=-7", ClientAsk("get", "game.int32"));
  EXPECT_EQ("result=0 kind=3 value=-81985529216486895", ClientAsk("get", "game.int64"));
  EXPECT_EQ("result=0 kind=1 value=" + Hex("narrow"), ClientAsk("get", "game.text"));
  EXPECT_EQ("result=0 kind=4 value=" + Hex("wide"), ClientAsk("get", "game.wide"));

  EXPECT_EQ("result=0", ClientAsk("set-int32", "im.int32 2147483647"));
  EXPECT_EQ("result=0", ClientAsk("set-int64", "im.int64 4294967296"));
  EXPECT_EQ("result=0", ClientAsk("set-text", "im.text " + Hex("from the im")));
  EXPECT_EQ("result=0", ClientAsk("set-wide", "im.wide " + Hex("wide from the im")));
  EXPECT_EQ("value=2147483647", game_->Ask("get-int32 im.int32"));
  EXPECT_EQ("value=4294967296", game_->Ask("get-int64 im.int64"));
  EXPECT_EQ("value=" + Hex("from the im"), game_->Ask("get-string im.text"));
  EXPECT_EQ("value=" + Hex("wide from the im"), game_->Ask("get-wide im.wide"));
  EXPECT_EQ("result=0", ClientAsk("remove", "game.int32"));
  EXPECT_EQ("value=0", game_->Ask("exists game.int32"));
}

TEST_P(OneDesktop, AKilledGameIsGoneForTheClient) {
  game_->Kill();
  const std::string line = ListedLine(client_->AskListing(std::string("list ") + kIm), kGame);
  EXPECT_EQ("0", Field(line, "alive")) << line;
  EXPECT_EQ("0", Field(line, "pid")) << line;
  const std::string peerGone = std::to_string(KX_LINK_PEER_GONE);
  EXPECT_EQ(peerGone, Field(ClientAsk("post", std::string(kGame) + " 1"), "result"));
  EXPECT_EQ(peerGone, Field(ClientAsk("request", std::string(kGame) + " 2"), "result"));
}

TEST_P(OneDesktop, AKilledClientIsGoneForTheGame) {
  client_->Kill();
  EXPECT_EQ("value=0", game_->Ask("alive-im"));
  EXPECT_EQ("value=0", game_->Ask("post-im 1"));
  EXPECT_EQ("value=0 " + kEmptyReply + " text=", game_->Ask("ask-im 2"));
}

// The name of a killed game is taken over by a game of the other
// architecture: the same node and record, emptied queues, and a window field
// rewritten whole. The dead record's field gets a high half that no handle
// has first, which a taker that wrote only the low half would leave.
TEST_P(OneDesktop, ADeadNameIsTakenOverByTheOtherArchitecture) {
  EXPECT_EQ("result=0", ClientAsk("post", std::string(kGame) + " 3 " + Hex("left behind")));
  const RegionSnapshot before(Center());
  const RegionOffset node = before.AgentNode(kGame);
  const RegionOffset record = before.AgentRecord(kGame);
  ASSERT_NE(0, record);
  EXPECT_EQ(1, before.QueueDepth(kGame, QueueKind::kPost));
  game_->Kill();
  RegionProbe probe(true);
  ASSERT_TRUE(probe.Change([record](RegionView& region) {
    const uint64_t window = RecordWindow(region, record);
    PublishRecordWindow(region, record, (window & 0xFFFFFFFFu) | 0xA5A5A5A500000000u);
  }));

  auto taker = StartGame(GetParam().client);
  ASSERT_TRUE(taker->Ready());
  EXPECT_EQ("connect result=0", taker->Ask("connect " + Hex(kSuffix)));
  const RegionSnapshot after(Center());
  EXPECT_EQ(node, after.AgentNode(kGame));
  EXPECT_EQ(record, after.AgentRecord(kGame));
  EXPECT_EQ(0, after.QueueDepth(kGame, QueueKind::kPost));
  EXPECT_EQ(0, after.QueueDepth(kGame, QueueKind::kDirect));
  const std::set<uint64_t> recorded = {after.AgentWindow(kGame)};
  EXPECT_EQ(AgentWindowsOf(taker->ProcessId(), Center()), recorded);

  EXPECT_EQ("result=0", ClientAsk("post", std::string(kGame) + " 4 " + Hex("to the taker")));
  EXPECT_EQ("ok", taker->Ask("pump"));
  EXPECT_EQ("message command=4 text=" + Hex("to the taker"), taker->Ask("pop"));
}

// The low-integrity path of both architectures: the mutex and the mapping
// that the client made carry the labels that let low-integrity processes open
// them (the game of the other architecture opened them), and an agent window
// of the game's architecture lets the agent messages in from lower levels
// (the scripted peer's filter mode calls the library's filter on a window).
// Wine runs every process at one level and enforces no label, so what comes
// across levels is left to a Windows machine.
TEST_P(OneDesktop, BothArchitecturesOpenTheWayForLowIntegrityAgents) {
  ASSERT_TRUE(centerWasFree_) << "the region was there before the client";
  const std::vector<std::string> labels = {"S-1-16-4096", "S-1-16-8192"};
  EXPECT_EQ(labels, MutexLabels(Center() + L"::mtx"));
  EXPECT_EQ(labels, MappingLabels(Center() + L"::shm"));
  EXPECT_EQ("value=1", game_->Ask("alive-im"));

  ChildProcess filter(ProgramOf(GetParam().game, kScriptedPeer), L"filter");
  ASSERT_TRUE(filter.Started()) << "error " << filter.StartError();
  const std::string line = filter.ReadLine();
  EXPECT_EQ("1", Field(line, "allowed")) << line;
  EXPECT_EQ("ChangeWindowMessageFilterEx", Field(line, "call")) << line;
  EXPECT_EQ(0, filter.WaitForExit());
}

INSTANTIATE_TEST_SUITE_P(Architectures, OneDesktop,
                         ::testing::Values(Pairing{Architecture::kX86, Architecture::kX64},
                                           Pairing{Architecture::kX64, Architecture::kX86}),
                         PairingName);

}  // namespace
}  // namespace kx::test
