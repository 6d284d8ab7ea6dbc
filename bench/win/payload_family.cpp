/*
 * Times requests and posts of growing payloads against bare platform calls plus the copies a
 * message needs, and against WM_COPYDATA, and turns the timings into rows of the ratio table. Each
 * family fills a CaseGroup, keeps the indexes that Add returns, calls Run once all cases are in,
 * and only then reads ratios by those indexes. The payload families use a fresh group for each
 * size, so their ratios compare cases of one size; the post rate family puts its three sizes into
 * one group with shared baselines.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "export_cases.h"
#include "families.h"
#include "link_cases.h"
#include "payload_sizes.h"

namespace kx::bench {

namespace {

constexpr size_t kPayloads[] = {0, 4 << 10, 64 << 10, 256 << 10, 1 << 20, 4 << 20};
// From this size up a message must be no slower than WM_COPYDATA.
constexpr size_t kCopyDataFrom = 256 << 10;
// Wine 8 ends the receiving process on a WM_COPYDATA of 4 MiB, so none
// larger than this is measured.
constexpr size_t kCopyDataLargest = 1 << 20;

const char kSmallCopyReason[] =
    "the 4 mutex pairs of a request cost more under Wine than WM_COPYDATA's copy";

// The floor's allowance: tight while the platform calls dominate, looser
// where the copies do. Sizes between the two have no floor target.
bool FloorLimit(size_t bytes, double& limit) {
  // Of kPayloads, 0, 4 KiB and 64 KiB get 1.10, 1 MiB and 4 MiB get 1.25, and only 256 KiB falls
  // through. `limit` is then left as it was, so a caller must look at the result first.
  if (bytes <= (64 << 10)) {
    limit = 1.10;
    return true;
  }
  if (bytes >= (1 << 20)) {
    limit = 1.25;
    return true;
  }
  return false;
}

void AgainstFloor(RatioTable& ratios, const std::string& name, size_t bytes, double ratio) {
  double limit = 0;
  if (FloorLimit(bytes, limit)) {
    ratios.Cost(name, ratio, limit);
  } else {
    ratios.Note(name, ratio);
  }
}

// `reason` explains a ratio above 1 where there is no target.
void AgainstCopyData(RatioTable& ratios, const std::string& name, size_t bytes, double ratio,
                     const char* reason = "") {
  if (bytes >= kCopyDataFrom) {
    ratios.Cost(name, ratio, 1.0);
  } else {
    // Below 256 KiB nothing is demanded, and the reason goes along only with a ratio that needs
    // one: 1.2 at 4 KiB carries it, 0.9 does not.
    ratios.Note(name, ratio, ratio > 1.0 ? reason : "");
  }
}

// The floor's parts and the message path's cases of one payload size.
struct FloorCases {
  // These are indexes into the group that was filled, not times. A floor is a sum of two cases:
  // one of the bare calls plus `copies`, which covers both the copy in and the copy out.
  size_t bareRequest;
  size_t barePosts;
  size_t copies;
};

struct OurCases {
  size_t send;
  size_t exportSend;
  size_t linkSend;
  size_t post;
  size_t exportPost;
  size_t linkPost;
};

// The cases that explain a ratio against the floor or WM_COPYDATA.
struct AnalysisCases {
  size_t handOver;
  size_t across;
  size_t section;
  size_t newBuffer;
};

FloorCases AddFloor(CaseGroup& group, const Targets& to, const std::string& size, size_t bytes) {
  // The bare calls carry no payload; the size counts through the copy case and the number of posts
  // in a batch. A braced list is evaluated left to right, so the cases enter the group in field
  // order.
  return {group.Add("bare SendMessageW + 4 mutex pairs", BareRequest(to.bare)),
          group.Add("bare PostMessageW + 2 mutex pairs", BarePosts(to.bare, PostBatch(bytes))),
          group.Add("copy " + size + " in and out", CopyInAndOut(bytes))};
}

AnalysisCases AddAnalysis(CaseGroup& group, const std::string& size, size_t bytes) {
  return {group.Add("hand-over to a thread and back", CopyAcrossThreads(0)),
          group.Add("copy " + size + " in, out on another thread", CopyAcrossThreads(bytes)),
          group.Add("copy " + size + " through a section", CopyThroughSection(bytes)),
          group.Add("copy " + size + " into a new buffer", CopyIntoNewBuffer(bytes))};
}

OurCases AddOurs(CaseGroup& group, const Targets& to, const std::string& size, size_t bytes) {
  const int64_t batch = PostBatch(bytes);
  OurCases ours{};
  // The cases are added in another order than the fields are declared, exportPost before linkSend,
  // so turning these assignments into a braced list would change the group's order.
  ours.send = group.Add("channel Send " + size, ChannelRequest(to.channel, bytes));
  ours.exportSend = group.Add("AgentSendToIm " + size, ExportRequest(bytes));
  ours.post = group.Add("channel Post " + size, ChannelPosts(to.channel, bytes, batch));
  ours.exportPost =
      group.Add("AgentPostToIm " + size, ExportPosts(bytes, batch, to.channel.batchEnd));
  ours.linkSend = group.Add("KxLinkRequest " + size, LinkRequest(bytes));
  ours.linkPost = group.Add("KxLinkPost " + size, LinkPosts(bytes, batch, to.channel.batchEnd));
  return ours;
}

void FloorRatios(const CaseGroup& group, const FloorCases& floor, const OurCases& ours,
                 size_t bytes, RatioTable& ratios) {
  const std::string request = "payload request " + SizeText(bytes);
  const std::string posts = "payload post " + SizeText(bytes);
  // Each floor is the bare call's time plus that of the two copies: with 20 us for the call and 10
  // us for the copies, a Send of 33 us gives 1.10.
  const std::vector<size_t> requestFloor{floor.bareRequest, floor.copies};
  const std::vector<size_t> postFloor{floor.barePosts, floor.copies};
  AgainstFloor(ratios, request + " channel / floor", bytes,
               group.MedianRatioOfSums({ours.send}, requestFloor));
  AgainstFloor(ratios, request + " export / floor", bytes,
               group.MedianRatioOfSums({ours.exportSend}, requestFloor));
  AgainstFloor(ratios, posts + " channel / floor", bytes,
               group.MedianRatioOfSums({ours.post}, postFloor));
  AgainstFloor(ratios, posts + " export / floor", bytes,
               group.MedianRatioOfSums({ours.exportPost}, postFloor));
  AgainstFloor(ratios, request + " kxlink / floor", bytes,
               group.MedianRatioOfSums({ours.linkSend}, requestFloor));
  AgainstFloor(ratios, posts + " kxlink / floor", bytes,
               group.MedianRatioOfSums({ours.linkPost}, postFloor));
}

void AnalysisRatios(const CaseGroup& group, const FloorCases& floor, const OurCases& ours,
                    const AnalysisCases& analysis, size_t bytes, RatioTable& ratios) {
  // With no bytes the copy cases have nothing to compare, so these rows are left out, though the
  // cases themselves were timed with the rest.
  if (bytes == 0) {
    return;
  }
  const std::string size = SizeText(bytes);
  // `floor.copies` times two copies while `newBuffer` is set against one, hence the factor: 6 us
  // over 8 us is 0.75, doubled 1.5, the same as 6 us over a single copy of 4 us.
  ratios.Note("payload copy " + size + " into a new buffer / one copy",
              2 * group.MedianRatio(analysis.newBuffer, floor.copies));
  // The floor with the copy out made on another core, as it is for a
  // message: the hand-over's own cost taken out again.
  ratios.Note("payload request " + size + " channel / floor across cores",
              group.MedianRatioOfSums({ours.send}, {floor.bareRequest, analysis.across},
                                      {analysis.handOver}));
  ratios.Note("payload post " + size + " channel / floor across cores",
              group.MedianRatioOfSums({ours.post}, {floor.barePosts, analysis.across},
                                      {analysis.handOver}));
  ratios.Note("payload copy " + size + " through a section / in and out",
              group.MedianRatio(analysis.section, floor.copies));
}

void CopyDataRatios(const CaseGroup& group, const FloorCases& floor, const OurCases& ours,
                    size_t copyData, size_t bytes, RatioTable& ratios) {
  const std::string request = "payload request " + SizeText(bytes);
  const std::string posts = "payload post " + SizeText(bytes);
  // Here the floor is the dividend: a value above 1 means that even the bare calls and two copies
  // cost more than WM_COPYDATA at this size, which puts the rows below in proportion.
  ratios.Note(request + " floor / WM_COPYDATA",
              group.MedianRatioOfSums({floor.bareRequest, floor.copies}, {copyData}));
  AgainstCopyData(ratios, request + " channel / WM_COPYDATA", bytes,
                  group.MedianRatio(ours.send, copyData), kSmallCopyReason);
  AgainstCopyData(ratios, request + " export / WM_COPYDATA", bytes,
                  group.MedianRatio(ours.exportSend, copyData), kSmallCopyReason);
  // Posts are set against the same WM_COPYDATA send as requests. The reason text speaks of a
  // request's 4 mutex pairs and is not passed here, so below 256 KiB a ratio above 1 stands
  // unexplained.
  AgainstCopyData(ratios, posts + " channel / WM_COPYDATA", bytes,
                  group.MedianRatio(ours.post, copyData));
  AgainstCopyData(ratios, posts + " export / WM_COPYDATA", bytes,
                  group.MedianRatio(ours.exportPost, copyData));
}

void OnePayload(const TimingPlan& plan, const Targets& to, size_t bytes, RatioTable& ratios) {
  const std::string size = SizeText(bytes);
  std::printf("\npayload %s\n", size.c_str());
  CaseGroup group;
  const bool withCopyData = bytes <= kCopyDataLargest;
  // The 0 only fills the variable: CopyDataRatios would take it for a case's index, so that call
  // must stay behind the `withCopyData` check further down.
  const size_t copyData =
      withCopyData ? group.Add("WM_COPYDATA " + size, CopyData(to.bare, bytes)) : 0;
  const FloorCases floor = AddFloor(group, to, size, bytes);
  const AnalysisCases analysis = AddAnalysis(group, size, bytes);
  const OurCases ours = AddOurs(group, to, size, bytes);
  group.Run(plan);

  FloorRatios(group, floor, ours, bytes, ratios);
  AnalysisRatios(group, floor, ours, analysis, bytes, ratios);
  if (!withCopyData) {
    std::printf("  (no WM_COPYDATA of %s: Wine ends the receiver on one that large)\n",
                size.c_str());
    return;
  }
  CopyDataRatios(group, floor, ours, copyData, bytes, ratios);
}

// The floor's parts and the message path alone, at the sizes that have a
// floor target.
void OneFloorPayload(const TimingPlan& plan, const Targets& to, size_t bytes, RatioTable& ratios) {
  const std::string size = SizeText(bytes);
  std::printf("\npayload %s against the floor\n", size.c_str());
  CaseGroup group;
  const FloorCases floor = AddFloor(group, to, size, bytes);
  const OurCases ours = AddOurs(group, to, size, bytes);
  group.Run(plan);
  FloorRatios(group, floor, ours, bytes, ratios);
}

}  // namespace

void PayloadFamily(const TimingPlan& plan, const Targets& to, RatioTable& ratios) {
  for (size_t bytes : kPayloads) {
    OnePayload(plan, to, bytes, ratios);
  }
}

void PayloadFloorFamily(const TimingPlan& plan, const Targets& to, RatioTable& ratios) {
  double limit = 0;
  for (size_t bytes : kPayloads) {
    // The value of `limit` is not used; the call only asks whether the size has a target, which
    // drops 256 KiB and leaves five sizes.
    if (FloorLimit(bytes, limit)) {
      OneFloorPayload(plan, to, bytes, ratios);
    }
  }
}

void PostRateFamily(const TimingPlan& plan, const Targets& to, RatioTable& ratios) {
  constexpr size_t kSmallPayloads[] = {0, 64, 4096};
  std::printf("\nposts, up to 4 KiB\n");
  CaseGroup group;
  // The baselines carry no payload and serve all three sizes, so what copying up to 4 KiB costs
  // counts against our posts. The fixed batch of 256 is also what PostBatch gives at 4 KiB, where
  // 511 would fit.
  const size_t baseline =
      group.Add("bare PostMessageW + 2 mutex pairs", BarePosts(to.bare, kSmallPostBatch));
  const size_t split =
      group.Add("bare PostMessageW + 1 pair each side", BareLockedPosts(to.bare, kSmallPostBatch));
  group.Add("bare PostMessageW under the pair + 1", BarePostsUnderLock(to.bare, kSmallPostBatch));
  struct Ours {
    size_t channel;
    size_t exported;
    size_t link;
  };
  std::vector<Ours> ours;
  for (size_t bytes : kSmallPayloads) {
    ours.push_back({group.Add("channel Post " + SizeText(bytes),
                              ChannelPosts(to.channel, bytes, kSmallPostBatch)),
                    group.Add("AgentPostToIm " + SizeText(bytes),
                              ExportPosts(bytes, kSmallPostBatch, to.channel.batchEnd)),
                    group.Add("KxLinkPost " + SizeText(bytes),
                              LinkPosts(bytes, kSmallPostBatch, to.channel.batchEnd))});
  }
  group.Run(plan);
  // A rate ratio is the baseline's time per post over ours.
  for (size_t i = 0; i < ours.size(); ++i) {
    const std::string name = "post rate " + SizeText(kSmallPayloads[i]);
    // Ours is the divisor, unlike in the cost rows, so higher is better: 9 us per bare post
    // against 10 us of ours gives 0.90, exactly the limit passed.
    ratios.Rate(name + " channel / bare", group.MedianRatio(baseline, ours[i].channel), 0.90);
    ratios.Rate(name + " export / bare", group.MedianRatio(baseline, ours[i].exported), 0.90);
    ratios.Rate(name + " kxlink / bare", group.MedianRatio(baseline, ours[i].link), 0.90);
    ratios.Rate(name + " channel / split bare", group.MedianRatio(split, ours[i].channel), 0.90);
    ratios.Rate(name + " export / split bare", group.MedianRatio(split, ours[i].exported), 0.90);
    ratios.Rate(name + " kxlink / split bare", group.MedianRatio(split, ours[i].link), 0.90);
  }
}

}  // namespace kx::bench
