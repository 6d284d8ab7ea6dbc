/*
 * Checks the note that keeps the reason of a failure until someone takes it. Notes are recorded
 * only while a sink is installed, so the fixture installs one that discards its events and clears
 * the note around each test. The first note stays until it is taken, and each thread has its own.
 */
#include <gtest/gtest.h>

#include <thread>

#include "trace/trace_sink.h"

namespace kx {
namespace {

class NullSink : public TraceSink {
 public:
  void Write(const TraceEvent&) noexcept override {}
  void SetAgentName(std::string_view) noexcept override {}
};

class FailureNoteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallTraceSink(&sink_);
    ClearFailureNote();
  }
  // Uninstalling the sink here keeps tracing from holding a pointer to sink_ after the fixture is
  // destroyed.
  void TearDown() override {
    ClearFailureNote();
    InstallTraceSink(nullptr);
  }
  NullSink sink_;
};

TEST_F(FailureNoteTest, TheFirstNoteIsTheOriginAndTakingClearsIt) {
  NoteFailure(TraceReason::kRegionFull, 72);
  NoteFailure(TraceReason::kRecordRefused, 376);
  const FailureNote note = TakeFailureNote();
  EXPECT_EQ(TraceReason::kRegionFull, note.reason);
  EXPECT_EQ(72, note.value);
  EXPECT_EQ(TraceReason::kNone, TakeFailureNote().reason);
  // Once the earlier note is taken, the same reason that was ignored before can be recorded.
  NoteFailure(TraceReason::kRecordRefused, 376);
  EXPECT_EQ(376, TakeFailureNote().value);
}

TEST_F(FailureNoteTest, NothingIsNotedWhileTracingIsOff) {
  InstallTraceSink(nullptr);
  NoteFailure(TraceReason::kRegionFull, 72);
  InstallTraceSink(&sink_);
  EXPECT_EQ(TraceReason::kNone, TakeFailureNote().reason);
}

TEST_F(FailureNoteTest, EachThreadHasItsOwnNote) {
  NoteFailure(TraceReason::kNotConnected);
  std::thread other([] {
    EXPECT_EQ(TraceReason::kNone, TakeFailureNote().reason);
    NoteFailure(TraceReason::kRegionFull, 9);
  });
  other.join();
  EXPECT_EQ(TraceReason::kNotConnected, TakeFailureNote().reason);
}

}  // namespace
}  // namespace kx
