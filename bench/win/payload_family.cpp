/*
 * Measures requests and posts over the channel, the exports and kxlink, and sets them against the
 * platform calls and copies that a message needs. PayloadFamily runs one CaseGroup per payload
 * size, so the cases compared with each other share their rounds; PostRateFamily puts all its
 * small sizes into one group with common baselines. In both, cases are added first, the group runs
 * once, and only then are ratios read by the indexes that Add returned. Ratios with a target go to
 * Cost or Rate, the others to Note.
 */
#include <cstdio>
#include <string>

#include "export_cases.h"
#include "families.h"
#include "link_cases.h"

namespace kx::bench {

namespace {

constexpr size_t kPayloads[] = {0, 4 << 10, 64 << 10, 256 << 10, 1 << 20, 4 << 20};
// From this size up a message must be no slower than WM_COPYDATA.
constexpr size_t kCopyDataFrom = 256 << 10;
// Wine 8 ends the receiving process on a WM_COPYDATA of 4 MiB, so none
// larger than this is measured.
constexpr size_t kCopyDataLargest = 1 << 20;
// Posts go in batches that the region holds comfortably while the peer
// drains them.
constexpr int64_t kSmallPostBatch = 256;
constexpr size_t kQueuedBytesPerBatch = 2 << 20;

const char kSmallCopyReason[] =
    "the 4 mutex pairs of a request cost more under Wine than WM_COPYDATA's copy";

// Divides the byte budget by the payload and keeps the result between 1 and 256. Adding 1 avoids a
// division by zero for an empty payload. 4 KiB gives 511, cut to 256; 64 KiB gives 31; 256 KiB
// gives 7; 4 MiB gives 0, raised to 1.
int64_t PostBatch(size_t bytes) {
  const auto fitting = static_cast<int64_t>(kQueuedBytesPerBatch / (bytes + 1));
  return fitting < 1 ? 1 : (fitting < kSmallPostBatch ? fitting : kSmallPostBatch);
}

// The shifts round down, so 1,536 bytes would read "1 KiB"; the payloads used here are whole
// multiples of their unit.
std::string SizeText(size_t bytes) {
  if (bytes >= (1 << 20)) {
    return std::to_string(bytes >> 20) + " MiB";
  }
  if (bytes >= (1 << 10)) {
    return std::to_string(bytes >> 10) + " KiB";
  }
  return std::to_string(bytes) + " B";
}

// The floor's allowance: tight while the platform calls dominate, looser
// where the copies do. Sizes between the two have no floor target.
bool FloorLimit(size_t bytes, double& limit) {
  if (bytes <= (64 << 10)) {
    limit = 1.10;
    return true;
  }
  if (bytes >= (1 << 20)) {
    limit = 1.25;
    return true;
  }
  // Of the payloads measured, 256 KiB is the one that ends here. `limit` is left untouched, so
  // callers must look at the result first.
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
    // Below 256 KiB the ratio is only noted, and the reason is attached only when it exceeds 1.
    ratios.Note(name, ratio, ratio > 1.0 ? reason : "");
  }
}

// Runs all cases of one size in one group and derives the ratios from it. The bare calls carry no
// payload, so the floor of a message is put together from two cases: the bare call and the copies.
void OnePayload(const TimingPlan& plan, const Targets& to, size_t bytes, RatioTable& ratios) {
  const std::string size = SizeText(bytes);
  const int64_t batch = PostBatch(bytes);
  std::printf("\npayload %s\n", size.c_str());
  CaseGroup group;
  const bool withCopyData = bytes <= kCopyDataLargest;
  // Without a WM_COPYDATA case the index is a mere filler; the early return further down keeps it
  // from being read.
  const size_t copyData =
      withCopyData ? group.Add("WM_COPYDATA " + size, CopyData(to.bare, bytes)) : 0;
  const size_t bareRequest = group.Add("bare SendMessageW + 4 mutex pairs", BareRequest(to.bare));
  // Uses the same batch as the posts it is compared with, so that both spread the wait for a
  // batch's end over equally many posts.
  const size_t barePosts =
      group.Add("bare PostMessageW + 2 mutex pairs", BarePosts(to.bare, batch));
  const size_t copies = group.Add("copy " + size + " in and out", CopyInAndOut(bytes));
  // With 0 bytes this leaves the cost of the thread switch alone, which is later taken out of the
  // `across` case.
  const size_t handOver = group.Add("hand-over to a thread and back", CopyAcrossThreads(0));
  const size_t across =
      group.Add("copy " + size + " in, out on another thread", CopyAcrossThreads(bytes));
  const size_t section =
      group.Add("copy " + size + " through a section", CopyThroughSection(bytes));
  const size_t newBuffer =
      group.Add("copy " + size + " into a new buffer", CopyIntoNewBuffer(bytes));
  const size_t send = group.Add("channel Send " + size, ChannelRequest(to.channel, bytes));
  const size_t exportSend = group.Add("AgentSendToIm " + size, ExportRequest(bytes));
  const size_t post = group.Add("channel Post " + size, ChannelPosts(to.channel, bytes, batch));
  const size_t exportPost =
      group.Add("AgentPostToIm " + size, ExportPosts(bytes, batch, to.channel.batchEnd));
  const size_t linkSend = group.Add("KxLinkRequest " + size, LinkRequest(bytes));
  const size_t linkPost =
      group.Add("KxLinkPost " + size, LinkPosts(bytes, batch, to.channel.batchEnd));
  group.Run(plan);

  const std::string request = "payload request " + size;
  const std::string posts = "payload post " + size;
  // If a bare request takes 6 units and the copies 4, the floor is 10, and a send of 11 gives a
  // ratio of 1.1.
  AgainstFloor(ratios, request + " channel / floor", bytes,
               group.MedianRatioOfSums({send}, {bareRequest, copies}));
  AgainstFloor(ratios, request + " export / floor", bytes,
               group.MedianRatioOfSums({exportSend}, {bareRequest, copies}));
  AgainstFloor(ratios, posts + " channel / floor", bytes,
               group.MedianRatioOfSums({post}, {barePosts, copies}));
  AgainstFloor(ratios, posts + " export / floor", bytes,
               group.MedianRatioOfSums({exportPost}, {barePosts, copies}));
  AgainstFloor(ratios, request + " kxlink / floor", bytes,
               group.MedianRatioOfSums({linkSend}, {bareRequest, copies}));
  AgainstFloor(ratios, posts + " kxlink / floor", bytes,
               group.MedianRatioOfSums({linkPost}, {barePosts, copies}));
  if (bytes > 0) {
    // `copies` moves the payload twice, so one copy is half of it and the ratio doubles: a new
    // buffer at 3 units against copies at 4 gives 1.5.
    ratios.Note("payload copy " + size + " into a new buffer / one copy",
                2 * group.MedianRatio(newBuffer, copies));
  }
  if (bytes > 0) {
    // The floor with the copy out made on another core, as it is for a
    // message: the hand-over's own cost taken out again.
    ratios.Note(request + " channel / floor across cores",
                group.MedianRatioOfSums({send}, {bareRequest, across}, {handOver}));
    ratios.Note(posts + " channel / floor across cores",
                group.MedianRatioOfSums({post}, {barePosts, across}, {handOver}));
    ratios.Note("payload copy " + size + " through a section / in and out",
                group.MedianRatio(section, copies));
  }
  // Of the sizes measured, this holds for 4 MiB alone. The ratios against the floor have been
  // added by now, so just the comparisons with WM_COPYDATA are left out.
  if (!withCopyData) {
    std::printf("  (no WM_COPYDATA of %s: Wine ends the receiver on one that large)\n",
                size.c_str());
    return;
  }
  // Shows how far the floor itself lies from WM_COPYDATA, which helps to read the channel and
  // export ratios that follow.
  ratios.Note(request + " floor / WM_COPYDATA",
              group.MedianRatioOfSums({bareRequest, copies}, {copyData}));
  AgainstCopyData(ratios, request + " channel / WM_COPYDATA", bytes,
                  group.MedianRatio(send, copyData), kSmallCopyReason);
  AgainstCopyData(ratios, request + " export / WM_COPYDATA", bytes,
                  group.MedianRatio(exportSend, copyData), kSmallCopyReason);
  AgainstCopyData(ratios, posts + " channel / WM_COPYDATA", bytes,
                  group.MedianRatio(post, copyData));
  AgainstCopyData(ratios, posts + " export / WM_COPYDATA", bytes,
                  group.MedianRatio(exportPost, copyData));
}

}  // namespace

void PayloadFamily(const TimingPlan& plan, const Targets& to, RatioTable& ratios) {
  for (size_t bytes : kPayloads) {
    OnePayload(plan, to, bytes, ratios);
  }
}

void PostRateFamily(const TimingPlan& plan, const Targets& to, RatioTable& ratios) {
  // The batch is fixed at 256 here: at 4,096 bytes that queues 1 MiB of payload, within
  // kQueuedBytesPerBatch.
  constexpr size_t kSmallPayloads[] = {0, 64, 4096};
  std::printf("\nposts, up to 4 KiB\n");
  CaseGroup group;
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
    // Braced initialisers are evaluated from left to right, so the cases join the group in the
    // order channel, export, link for each size.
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
    // `ours` was filled in the order of kSmallPayloads, so one index serves both.
    const std::string name = "post rate " + SizeText(kSmallPayloads[i]);
    // Higher is better here, unlike for a cost: a baseline of 9 units per post against 10 of ours
    // gives 0.90.
    ratios.Rate(name + " channel / bare", group.MedianRatio(baseline, ours[i].channel), 0.90);
    ratios.Rate(name + " export / bare", group.MedianRatio(baseline, ours[i].exported), 0.90);
    ratios.Rate(name + " kxlink / bare", group.MedianRatio(baseline, ours[i].link), 0.90);
    // The second baseline takes one mutex pair on each side, so the same posts are judged against
    // both ways of placing the two pairs.
    ratios.Rate(name + " channel / split bare", group.MedianRatio(split, ours[i].channel), 0.90);
    ratios.Rate(name + " export / split bare", group.MedianRatio(split, ours[i].exported), 0.90);
    ratios.Rate(name + " kxlink / split bare", group.MedianRatio(split, ours[i].link), 0.90);
  }
}

}  // namespace kx::bench
