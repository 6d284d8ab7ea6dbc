// link_unload unloads kxlink.dll while threads hold its results, loads it
// again and works, and exits with a holder: the unloads free what was held,
// and every step leaves the region as it was.
#include <string>

#include "link_fixture.h"
#include "region_snapshot.h"

namespace kx::test {
namespace {

constexpr char kRegion[] = "kx_link_unload_region";
constexpr wchar_t kRegionName[] = L"kx_link_unload_region";

TEST(LinkUnload, UnloadingWhileThreadsHoldResultsFreesThemAndLeavesTheRegionAsItWas) {
  // Keeps the region alive between the host's rounds.
  LinkAgent watch;
  ASSERT_EQ(KX_LINK_OK, watch.Open("kx_link_unload_watch", kRegion));
  const BlockUse before = RegionSnapshot(kRegionName).Blocks();
  ChildProcess host(L"link_unload", L"");
  ASSERT_TRUE(host.Started()) << "error " << host.StartError();
  EXPECT_EQ(0, host.Finish()) << host.Output();
  for (const char* step : {"unloaded while held", "unload growth=", "loaded again and answered",
                           "exiting with a holder"}) {
    EXPECT_NE(std::string::npos, host.Output().find(step)) << step << "\n" << host.Output();
  }
  const RegionSnapshot after(kRegionName);
  EXPECT_EQ(0, after.AgentNode("kx_link_unload"));
  EXPECT_EQ(before, after.Blocks());
  EXPECT_EQ("", after.Violation());
}

}  // namespace
}  // namespace kx::test
