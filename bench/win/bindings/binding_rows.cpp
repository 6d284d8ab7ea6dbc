// The rows of a binding: its cases, timed by the binding's program, in
// interleaved rounds with the floor's parts and the same calls made from C,
// one round of cases per payload size. See kxbench_bindings.h.
#include <cstdio>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench_cases.h"
#include "bench_names.h"
#include "export_cases.h"
#include "kxbench_bindings.h"
#include "link_cases.h"
#include "payload_sizes.h"
#include "peer_process.h"
#include "ratio_table.h"
#include "round_timer.h"
#include "win32/scoped_handle.h"

namespace kx::bench {

namespace {

bool IsPost(int32_t call) {
  return call == KX_BENCH_GAME_POST || call == KX_BENCH_LINK_POST;
}

const char* CallName(int32_t call) {
  static const char* const kNames[] = {"AgentSendToIm", "AgentPostToIm", "KxLinkRequest",
                                       "KxLinkPost"};
  return kNames[call];
}

// The cases of one payload size: the floor's parts, the C calls the
// binding's cases make, and the binding's cases.
struct SizeRound {
  size_t bytes = 0;
  CaseGroup group;
  size_t bareRequest = 0;
  size_t barePosts = 0;
  size_t copies = 0;
  // The case of each call from C, and the binding's number of each case
  // that the binding times.
  std::map<int32_t, size_t> fromC;
  std::map<size_t, int32_t> timedElsewhere;
};

struct BindingCase {
  std::string name;
  int32_t call = 0;
  size_t round = 0;
  size_t index = 0;
};

class BindingRun {
 public:
  BindingRun(std::string binding, double limit, const TimingPlan& plan)
      : binding_(std::move(binding)), limit_(limit), plan_(plan) {
    Require(peer_.Start(), "the peer process did not start");
    mutex_.Reset(CreateMutexW(nullptr, FALSE, kBaselineMutex));
    batchEnd_.Reset(CreateEventW(nullptr, FALSE, FALSE, kBatchEvent));
    Require(mutex_ && batchEnd_, "baseline mutex and event");
    Require(OpenLinkAgent(), "the kxlink.dll agent did not open");
  }

  int32_t AddCase(const char* name, int32_t call, size_t bytes) {
    Require(call >= KX_BENCH_GAME_REQUEST && call <= KX_BENCH_NO_CALL, "a known call");
    Require(current_ == 0 && !schedule_, "cases added before the rounds begin");
    SizeRound& round = RoundOf(bytes);
    if (call != KX_BENCH_NO_CALL && round.fromC.count(call) == 0) {
      round.fromC[call] = round.group.Add(
          std::string(CallName(call)) + " " + SizeText(bytes) + " from C", FromC(call, bytes));
    }
    const size_t index = round.group.AddTimedElsewhere(name + (" " + SizeText(bytes)));
    const auto number = static_cast<int32_t>(cases_.size());
    round.timedElsewhere[index] = number;
    cases_.push_back({name, call, static_cast<size_t>(&round - rounds_.data()), index});
    return number;
  }

  int32_t Operations(int32_t index) const {
    const BindingCase& each = cases_.at(static_cast<size_t>(index));
    return IsPost(each.call) ? static_cast<int32_t>(PostBatch(rounds_[each.round].bytes)) : 1;
  }

  int32_t Next(double& seconds) {
    while (current_ < rounds_.size()) {
      SizeRound& round = rounds_[current_];
      if (!schedule_) {
        std::printf("\n%s, payload %s\n", binding_.c_str(), SizeText(round.bytes).c_str());
        std::fflush(stdout);
        schedule_ = std::make_unique<RoundSchedule>(plan_, round.group.Size());
      }
      size_t index = 0;
      bool counted = false;
      while (schedule_->Next(index, seconds, counted)) {
        if (round.group.TimedElsewhere(index)) {
          pending_ = {index, counted};
          return round.timedElsewhere.at(index);
        }
        const double nanos = round.group.TimeRound(index, seconds);
        if (counted) {
          round.group.Record(index, nanos);
        }
      }
      round.group.PrintMedians();
      schedule_.reset();
      ++current_;
    }
    return -1;
  }

  void Record(double nanosPerOperation) {
    Require(current_ < rounds_.size(), "a case to record");
    if (pending_.counted) {
      rounds_[current_].group.Record(pending_.index, nanosPerOperation);
    }
  }

  void AwaitBatchEnd() const {
    Require(WaitForSingleObject(batchEnd_.Get(), 30000) == WAIT_OBJECT_0,
            "the peer did not drain the batch");
  }

  int32_t Report() const {
    RatioTable ratios;
    for (const BindingCase& each : cases_) {
      const SizeRound& round = rounds_[each.round];
      const std::string name = "bindings " + each.name + " " + SizeText(round.bytes);
      const size_t bare = IsPost(each.call) ? round.barePosts : round.bareRequest;
      const double overFloor = round.group.MedianRatioOfSums({each.index}, {bare, round.copies});
      if (each.call == KX_BENCH_NO_CALL) {
        ratios.Note(name + " / request floor", overFloor);
        continue;
      }
      ratios.Cost(name + " / floor", overFloor, limit_);
      ratios.Note(name + " / from C",
                  round.group.MedianRatio(each.index, round.fromC.at(each.call)));
    }
    ratios.Print();
    return ratios.Misses();
  }

 private:
  SizeRound& RoundOf(size_t bytes) {
    for (SizeRound& round : rounds_) {
      if (round.bytes == bytes) {
        return round;
      }
    }
    SizeRound& round = rounds_.emplace_back();
    round.bytes = bytes;
    const BaselineTarget bare{peer_.Sink(), mutex_.Get(), batchEnd_.Get()};
    round.bareRequest = round.group.Add("bare SendMessageW + 4 mutex pairs", BareRequest(bare));
    round.barePosts =
        round.group.Add("bare PostMessageW + 2 mutex pairs", BarePosts(bare, PostBatch(bytes)));
    round.copies = round.group.Add("copy " + SizeText(bytes) + " in and out", CopyInAndOut(bytes));
    return round;
  }

  MeasuredStep FromC(int32_t call, size_t bytes) const {
    const int64_t batch = PostBatch(bytes);
    switch (call) {
      case KX_BENCH_GAME_REQUEST:
        return ExportRequest(bytes);
      case KX_BENCH_GAME_POST:
        return ExportPosts(bytes, batch, batchEnd_.Get());
      case KX_BENCH_LINK_REQUEST:
        return LinkRequest(bytes);
      default:
        return LinkPosts(bytes, batch, batchEnd_.Get());
    }
  }

  std::string binding_;
  double limit_;
  TimingPlan plan_;
  PeerProcess peer_;
  ScopedHandle mutex_;
  ScopedHandle batchEnd_;
  // In the order of their first case; timed one after the other.
  std::vector<SizeRound> rounds_;
  std::vector<BindingCase> cases_;
  size_t current_ = 0;
  std::unique_ptr<RoundSchedule> schedule_;
  // The case KxBenchNext gave, and whether its round counts.
  struct Pending {
    size_t index = 0;
    bool counted = false;
  } pending_;
};

std::unique_ptr<BindingRun> run;

// No exception leaves the DLL: a failure is told on standard error and
// returned as a negative number.
template <typename Call>
int32_t Guarded(const char* what, Call call) {
  try {
    return call();
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "kxbench_bindings: %s: %s failed\n", what, failure.what());
    return -2;
  }
}

BindingRun& Opened() {
  Require(run != nullptr, "KxBenchOpen first");
  return *run;
}

}  // namespace

}  // namespace kx::bench

using kx::bench::Guarded;
using kx::bench::Opened;

int32_t WINAPI KxBenchOpen(const char* binding, double limit, double roundSeconds, int32_t rounds) {
  return Guarded("KxBenchOpen", [&] {
    kx::bench::Require(binding != nullptr && roundSeconds > 0 && rounds > 0, "a plan");
    kx::bench::run = std::make_unique<kx::bench::BindingRun>(
        binding, limit, kx::bench::TimingPlan{roundSeconds, rounds});
    return 0;
  });
}

int32_t WINAPI KxBenchAddCase(const char* name, int32_t call, uint32_t bytes) {
  return Guarded("KxBenchAddCase", [&] {
    kx::bench::Require(name != nullptr, "a case's name");
    return Opened().AddCase(name, call, bytes);
  });
}

int32_t WINAPI KxBenchOperations(int32_t index) {
  return Guarded("KxBenchOperations", [&] { return Opened().Operations(index); });
}

int32_t WINAPI KxBenchNext(double* seconds) {
  return Guarded("KxBenchNext", [&] {
    kx::bench::Require(seconds != nullptr, "a place for the seconds");
    return Opened().Next(*seconds);
  });
}

int32_t WINAPI KxBenchRecord(double nanosPerOperation) {
  return Guarded("KxBenchRecord", [&] {
    Opened().Record(nanosPerOperation);
    return 0;
  });
}

int32_t WINAPI KxBenchAwaitBatchEnd(void) {
  return Guarded("KxBenchAwaitBatchEnd", [&] {
    Opened().AwaitBatchEnd();
    return 0;
  });
}

int32_t WINAPI KxBenchReport(void) {
  return Guarded("KxBenchReport", [&] { return Opened().Report(); });
}

void WINAPI KxBenchClose(void) {
  kx::bench::run.reset();
}
