#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "bench_names.h"
#include "contention_cases.h"
#include "contention_results.h"
#include "families.h"
#include "load_processes.h"
#include "region_observer.h"
#include "win32/scoped_handle.h"

namespace kx::bench {

namespace {

constexpr DWORD kDrainTimeoutMilliseconds = 120000;
// A flood leaves most of its posts queued at the IM client (seven in eight
// under F8), and the region fills after some 20 s of it. The load is
// stopped and the backlog drained after every stretch of this many calls,
// and no flood with the game idle lasts longer than this, so that the
// region never comes near full.
constexpr int kCallsBetweenDrains = 100;
constexpr double kLongestFloodSeconds = 4.0;

double Seconds() {
  LARGE_INTEGER now;
  LARGE_INTEGER frequency;
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

void SleepSeconds(double seconds) {
  Sleep(static_cast<DWORD>(seconds * 1e3));
}

// How much each round holds. At the default round length (0.3 s) a round
// makes 200 calls per cell, floods for 1 s with the game idle and lets the
// contenders run for 2 s; other round lengths scale all three. Half the
// run's rounds (rounded up) keep the family within a few minutes.
struct ContentionPlan {
  int rounds = 0;
  int callsPerCell = 0;
  double floodSeconds = 0;
  double fairnessSeconds = 0;

  explicit ContentionPlan(const TimingPlan& plan) {
    const double scale = plan.roundSeconds / TimingPlan{}.roundSeconds;
    rounds = (plan.rounds + 1) / 2;
    callsPerCell = std::max(20, static_cast<int>(200 * scale));
    floodSeconds = std::min(1.0 * scale, kLongestFloodSeconds);
    fairnessSeconds = 2.0 * scale;
  }
};

class ContentionRun {
 public:
  ContentionRun(const ContentionPlan& plan, const Targets& to)
      : plan_(plan), sink_(to.bare.sink), batchEnd_(to.bare.batchEnd) {
    Require(loads_.Start(), "the load processes did not start");
    mutex_.Reset(OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, CenterMutexName().c_str()));
    Require(mutex_.Valid(), "OpenMutexW on the region's mutex");
    const RegionBaseline bare{sink_, mutex_.Get()};
    calls_[kRequestCall] = {LibraryRequest(), BareRequest(bare)};
    calls_[kPostCall] = {LibraryPost(), BarePost(bare)};
    calls_[kStoreCall] = {LibraryStoreSet(), BareStoreSet(bare)};
    results_.callsPerCell = plan.callsPerCell;
  }

  ContentionResults Run() {
    results_.idleFreeBytes = static_cast<double>(observer_.Read().freeBytes);
    for (int round = 0; round < plan_.rounds; ++round) {
      for (size_t load = 0; load < kLoadCount; ++load) {
        UnderLoad(load, round % 2 == 1);
      }
      FloodWithGameIdle();
      Fairness();
    }
    return results_;
  }

 private:
  // Every call of both sides under one load, library and bare next to each
  // other, in reverse order every other round.
  void UnderLoad(size_t load, bool reverse) {
    for (size_t i = 0; i < kCallKinds * kCallSides; ++i) {
      const size_t cell = reverse ? kCallKinds * kCallSides - 1 - i : i;
      const size_t kind = cell / kCallSides;
      const size_t side = cell % kCallSides;
      results_.samples[load][kind][side].push_back(OneCell(kLoads[load], calls_[kind][side]));
    }
  }

  // The cell's calls in stretches, each begun on a drained backlog.
  Samples OneCell(const Load& load, const TimedCall& call) {
    Samples samples;
    for (int made = 0; made < plan_.callsPerCell; made += kCallsBetweenDrains) {
      loads_.Apply(load.flooders, load.storers);
      const Samples stretch =
          TimeCalls(call, std::min(kCallsBetweenDrains, plan_.callsPerCell - made));
      loads_.Quiesce();
      Drain();
      samples.insert(samples.end(), stretch.begin(), stretch.end());
    }
    return samples;
  }

  // Eight flooders while the game waits: how fast the IM client's backlog
  // grows, and how fast it drains once they stop.
  void FloodWithGameIdle() {
    loads_.Apply(kLoadProcesses, 0);
    FloodWindow flood;
    const RegionReading before = observer_.Read();
    const Operations start = loads_.Operations();
    const double begin = Seconds();
    SleepSeconds(plan_.floodSeconds);
    const RegionReading after = observer_.Read();
    const Operations end = loads_.Operations();
    flood.seconds = Seconds() - begin;
    for (size_t i = 0; i < end.size(); ++i) {
      results_.flooderOperations[i] += end[i] - start[i];
      flood.postsMade += static_cast<double>(end[i] - start[i]);
    }
    flood.queuedGrowth = static_cast<double>(after.imQueuedPosts - before.imQueuedPosts);
    flood.bytesTaken = static_cast<double>(before.freeBytes - after.freeBytes);
    loads_.Quiesce();
    flood.backlog = static_cast<double>(observer_.Read().imQueuedPosts);
    const double drainBegin = Seconds();
    Drain();
    flood.drainSeconds = Seconds() - drainBegin;
    results_.floods.push_back(flood);
  }

  // Eight processes looping store sets while the game waits.
  void Fairness() {
    loads_.Apply(0, kLoadProcesses);
    const Operations start = loads_.Operations();
    const double begin = Seconds();
    SleepSeconds(plan_.fairnessSeconds);
    const Operations end = loads_.Operations();
    results_.contenderSeconds += Seconds() - begin;
    loads_.Quiesce();
    for (size_t i = 0; i < end.size(); ++i) {
      results_.contenderOperations[i] += end[i] - start[i];
    }
  }

  // Returns once the IM client's thread has handled every message posted
  // to it so far: one notification takes one queued post, so its post
  // queue is empty again.
  void Drain() {
    Require(PostMessageW(sink_, kSinkPost, 0, 1), "post");
    Require(WaitForSingleObject(batchEnd_, kDrainTimeoutMilliseconds) == WAIT_OBJECT_0,
            "the IM client did not drain its backlog");
  }

  ContentionPlan plan_;
  HWND sink_;
  HANDLE batchEnd_;
  LoadProcesses loads_;
  ScopedHandle mutex_;
  RegionObserver observer_;
  std::array<std::array<TimedCall, kCallSides>, kCallKinds> calls_;
  ContentionResults results_;
};

}  // namespace

void ContentionFamily(const TimingPlan& plan, const Targets& to, RatioTable& ratios) {
  const ContentionPlan contention(plan);
  std::printf(
      "\ncontention: 64 B payloads, %d calls per cell in each of %d rounds; Fn: n processes "
      "flooding posts to the IM client, S4: 4 processes looping store sets\n",
      contention.callsPerCell, contention.rounds);
  std::fflush(stdout);
  const ContentionResults results = ContentionRun(contention, to).Run();
  PrintContention(results);
  AddContentionRatios(results, ratios);
}

}  // namespace kx::bench
