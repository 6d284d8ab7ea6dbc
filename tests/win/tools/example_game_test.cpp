// The example game against kxpeer stand-ins for the IM client and the
// launcher, and against the example IM client, under the center name as a
// real integration runs.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tool_process.h"

namespace kx::test {
namespace {

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

std::unique_ptr<ChildProcess> StandIn(const std::wstring& arguments) {
  auto peer = std::make_unique<ChildProcess>(L"kxpeer", arguments + L" --timeout 60");
  EXPECT_NE(peer->ReadLineContaining(" listening as "), "<eof>") << peer->Output();
  return peer;
}

TEST(ExampleGame, TalksToBothPeersAndUsesSharedValues) {
  // The counts cover every packet the test causes: for im the game's post 100, its request 300 and
  // the closing 999; for the launcher the game's 200 and the 999. A game that sends one more or
  // one less upsets them.
  auto im = StandIn(L"--as im --reply \"300 i32:7 str:welcome\" --count 3");
  auto launcher = StandIn(L"--as launcher --count 2");
  std::string game;
  EXPECT_EQ(RunTool(L"example_game", L"", game), 0) << game;
  EXPECT_TRUE(Contains(game, "connected as kx_vngame_demo_name_; IM client alive, launcher alive"))
      << game;
  EXPECT_TRUE(Contains(game, "reply command 300, number 7, text \"welcome\"")) << game;
  EXPECT_TRUE(Contains(game,
                       "game.score=1234 game.playtime_ms=18000000 game.name=demo "
                       "game.title=Example Game"))
      << game;

  std::string inspect;
  EXPECT_EQ(RunTool(L"kxinspect", L"", inspect), 0) << inspect;
  EXPECT_TRUE(Contains(inspect, "Agents (2):")) << inspect;
  EXPECT_TRUE(Contains(inspect, "game.title = wstr:\"Example Game\"")) << inspect;
  EXPECT_TRUE(Contains(inspect, "Check: ok")) << inspect;

  std::string bye;
  EXPECT_EQ(RunTool(L"kxpeer", L"--post im 999", bye), 0) << bye;
  EXPECT_EQ(RunTool(L"kxpeer", L"--post launcher 999", bye), 0) << bye;
  EXPECT_EQ(im->Finish(), 0);
  EXPECT_EQ(launcher->Finish(), 0);
  EXPECT_TRUE(Contains(im->Output(), "post from kx_vngame_demo_name_ (node "));
  EXPECT_TRUE(Contains(im->Output(), "command 100: i32:1 str:\"hello from the game\""))
      << im->Output();
  EXPECT_TRUE(Contains(im->Output(), "command 300: i32:42 => reply command 300: i32:7 str:welcome"))
      << im->Output();
  // 9000000000 does not fit in 32 bits, so a value cut short on its way would show here.
  EXPECT_TRUE(
      Contains(launcher->Output(), "command 200: wstr:\"open the store page\" i64:9000000000"))
      << launcher->Output();
}

// Posts and requests reach a holding game's inbox without waking it; only
// the wake message of a second start does.
TEST(ExampleGame, OnlyASecondStartWakesAHoldingGame) {
  ChildProcess first(L"example_game", L"--name twice --hold 60");
  // An assertion, not an expectation: without a holding game the packets below have no addressee.
  ASSERT_NE(first.ReadLineContaining("holding for"), "<eof>") << first.Output();

  std::string peer;
  EXPECT_EQ(RunTool(L"kxpeer", L"--post game:twice 77 i32:1", peer), 0) << peer;
  EXPECT_NE(first.ReadLineContaining("received command 77"), "<eof>") << first.Output();
  EXPECT_EQ(RunTool(L"kxpeer", L"--send game:twice 78", peer), 0) << peer;
  // A game answers at once with the empty reply.
  EXPECT_TRUE(Contains(peer, "reply from kx_vngame_twice_name_ command 0xDEADBEEF\r\n")) << peer;
  EXPECT_NE(first.ReadLineContaining("received command 78"), "<eof>") << first.Output();
  // Checked after both packets are known to have arrived, and before the second start that does
  // wake the game.
  EXPECT_FALSE(Contains(first.Output(), "woken")) << first.Output();

  std::string second;
  // The name is still held, so connect returns 1 and the program ends with exit code 3.
  EXPECT_EQ(RunTool(L"example_game", L"--name twice", second), 3) << second;
  EXPECT_TRUE(Contains(second, "connect returned 1")) << second;
  EXPECT_EQ(first.Finish(), 0);
  const std::string& output = first.Output();
  const size_t woken = output.find("woken: another start");
  // npos is the largest size_t and would pass the order check below, so a missing wake line has to
  // be caught here.
  EXPECT_NE(woken, std::string::npos) << output;
  EXPECT_GT(woken, output.find("received command 78")) << output;
}

// The example IM client on kxlink.dll answers the example game on
// kxagent.dll, sees a holding game join, and ends on command 999.
TEST(ExampleImClient, AnswersTheExampleGameAndListsTheGames) {
  ChildProcess im(L"example_im_client", L"--seconds 60");
  ASSERT_NE(im.ReadLineContaining("listening as the IM client"), "<eof>") << im.Output();
  std::string game;
  // RunTool returns after the game has ended, so withim is gone before the game named listed
  // joins.
  EXPECT_EQ(RunTool(L"example_game", L"--name withim", game), 0) << game;
  EXPECT_TRUE(Contains(game, "reply command 300, number 7, text \"welcome\"")) << game;

  ChildProcess holding(L"example_game", L"--name listed --hold 60");
  ASSERT_NE(holding.ReadLineContaining("holding for"), "<eof>") << holding.Output();
  // The process id ties the line to this very process, not just to its name.
  EXPECT_NE(im.ReadLineContaining("kx_vngame_listed_name_ (process " +
                                  std::to_string(holding.ProcessId()) + ")"),
            "<eof>")
      << im.Output();
  std::string again;
  EXPECT_EQ(RunTool(L"example_game", L"--name listed", again), 3) << again;
  EXPECT_EQ(holding.Finish(), 0);

  std::string quit;
  EXPECT_EQ(RunTool(L"kxpeer", L"--post im 999", quit), 0) << quit;
  EXPECT_EQ(im.Finish(), 0);
  // Read after the client has ended, so that the text holds its last line too.
  const std::string& output = im.Output();
  EXPECT_TRUE(Contains(output,
                       "post from kx_vngame_withim_name_, command 100: i32:1 str:\"hello from "
                       "the game\""))
      << output;
  EXPECT_TRUE(Contains(output, "request from kx_vngame_withim_name_, command 300: i32:42"))
      << output;
  EXPECT_TRUE(Contains(output, "closed")) << output;
}

}  // namespace
}  // namespace kx::test
