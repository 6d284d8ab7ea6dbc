/*
 * Builds the steps that a Windows messaging benchmark times, from bare mutex, window message and
 * memory copy costs up to requests and posts through an agent channel. Each factory prepares its
 * reusable buffers, packets or helper thread first and returns a closure paired with the number of
 * operations one run performs: 1, or the batch size. Closures hold prepared data through shared
 * pointers, while handles, windows and channels are only borrowed and must outlive the step. Batch
 * steps mark their last message and then block on an event until the peer has drained the batch.
 */
#include "bench_cases.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench_names.h"
#include "messaging/post_send.h"
#include "region/agent_registry.h"

namespace kx::bench {

namespace {

// Bounds the wait for the peer and the one for the copying thread, so a stalled partner ends in a
// failed check after 30 seconds instead of a hang.
constexpr DWORD kDrainTimeoutMilliseconds = 30000;

// Only WAIT_OBJECT_0 passes, so a mutex abandoned by a dead owner fails the check although the
// wait did acquire it.
void MutexPairs(HANDLE mutex, int pairs) {
  for (int i = 0; i < pairs; ++i) {
    Require(WaitForSingleObject(mutex, INFINITE) == WAIT_OBJECT_0, "mutex wait");
    ReleaseMutex(mutex);
  }
}

void AwaitBatchEnd(HANDLE batchEnd) {
  Require(WaitForSingleObject(batchEnd, kDrainTimeoutMilliseconds) == WAIT_OBJECT_0,
          "the peer did not drain the batch");
}

// A packet whose payload is one narrow text of `bytes` bytes (none for 0).
Packet PayloadPacket(size_t bytes, int32_t command) {
  Packet packet;
  packet.command = command;
  // With 0 bytes nothing is written, not even an empty text, so the packet carries its command
  // alone.
  if (bytes > 0) {
    packet.WriteNarrow(std::string(bytes, 'x'));
  }
  return packet;
}

// A thread that copies the buffer out whenever it is told to.
class CopyOutThread {
 public:
  // Both events are auto-reset and start unsignalled, so each SetEvent lets exactly one wait
  // through. The thread starts in the body, after every member it uses has been initialized.
  explicit CopyOutThread(size_t bytes)
      : source_(bytes, 'x'),
        buffer_(bytes, 0),
        destination_(bytes, 0),
        go_(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
        done_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {
    Require(go_ != nullptr && done_ != nullptr, "events");
    thread_ = std::thread([this] { Serve(); });
  }
  ~CopyOutThread() {
    // The flag is set before the event, so the woken thread sees it and leaves its loop. The join
    // comes before the handles are closed because the thread may still be waiting on go_.
    stop_ = true;
    SetEvent(go_);
    thread_.join();
    CloseHandle(go_);
    CloseHandle(done_);
  }
  // The running thread holds a pointer to this object, so a copy could not take it over.
  CopyOutThread(const CopyOutThread&) = delete;
  CopyOutThread& operator=(const CopyOutThread&) = delete;

  // The buffer needs no lock: it is written before go_ is set and read by the thread before done_
  // is set, so the two sides never touch it at once. Calls must not overlap.
  void CopyInAndOut() {
    std::memcpy(buffer_.data(), source_.data(), source_.size());
    SetEvent(go_);
    Require(WaitForSingleObject(done_, kDrainTimeoutMilliseconds) == WAIT_OBJECT_0,
            "the copying thread");
  }

 private:
  void Serve() {
    while (WaitForSingleObject(go_, INFINITE) == WAIT_OBJECT_0 && !stop_) {
      std::memcpy(destination_.data(), buffer_.data(), buffer_.size());
      SetEvent(done_);
    }
  }

  std::vector<char> source_;
  std::vector<char> buffer_;
  std::vector<char> destination_;
  HANDLE go_;
  HANDLE done_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace

MeasuredStep MutexPair(const BaselineTarget& target) {
  return {[target] { MutexPairs(target.mutex, 1); }, 1};
}

MeasuredStep BareRoundTrip(const BaselineTarget& target) {
  // SendMessageW returns once the sink's window procedure has handled the message, which makes one
  // call a full round trip.
  return {[target] { SendMessageW(target.sink, kSinkRoundTrip, 0, 0); }, 1};
}

MeasuredStep BareRequest(const BaselineTarget& target) {
  return {[target] {
            MutexPairs(target.mutex, 4);
            SendMessageW(target.sink, kSinkRoundTrip, 0, 0);
          },
          1};
}

MeasuredStep BarePosts(const BaselineTarget& target, int64_t batch) {
  return {[target, batch] {
            for (int64_t i = 0; i < batch; ++i) {
              MutexPairs(target.mutex, 2);
              // lParam is 1 on the last post only; a batch of 3 sends 0, 0, 1. A batch of 0 would
              // send no end mark to wait for.
              Require(PostMessageW(target.sink, kSinkPost, 0, i == batch - 1 ? 1 : 0), "post");
            }
            AwaitBatchEnd(target.batchEnd);
          },
          batch};
}

MeasuredStep BareLockedPosts(const BaselineTarget& target, int64_t batch) {
  return {[target, batch] {
            for (int64_t i = 0; i < batch; ++i) {
              MutexPairs(target.mutex, 1);
              Require(PostMessageW(target.sink, kSinkLockedPost, 0, i == batch - 1 ? 1 : 0),
                      "post");
            }
            AwaitBatchEnd(target.batchEnd);
          },
          batch};
}

MeasuredStep BarePostsUnderLock(const BaselineTarget& target, int64_t batch) {
  return {[target, batch] {
            for (int64_t i = 0; i < batch; ++i) {
              Require(WaitForSingleObject(target.mutex, INFINITE) == WAIT_OBJECT_0, "mutex wait");
              const bool posted =
                  PostMessageW(target.sink, kSinkLockedPost, 0, i == batch - 1 ? 1 : 0);
              // The mutex is released before the result is checked, so a failed post does not
              // leave it held.
              ReleaseMutex(target.mutex);
              Require(posted, "post");
            }
            AwaitBatchEnd(target.batchEnd);
          },
          batch};
}

MeasuredStep CopyData(const BaselineTarget& target, size_t bytes) {
  auto data = std::make_shared<std::string>(bytes, 'x');
  return {[target, data] {
            // The size leaves out the terminating null. The pointer needs to stay valid only
            // during the call, since SendMessageW blocks until the receiver is done.
            COPYDATASTRUCT copy{kPayloadCommand, static_cast<DWORD>(data->size()), data->data()};
            Require(SendMessageW(target.sink, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy)) == 1,
                    "WM_COPYDATA");
          },
          1};
}

MeasuredStep CopyInAndOut(size_t bytes) {
  // Filling the vectors here touches their memory before the first run, so the step holds the two
  // copies and no allocation.
  auto source = std::make_shared<std::vector<char>>(bytes, 'x');
  auto buffer = std::make_shared<std::vector<char>>(bytes, 0);
  auto destination = std::make_shared<std::vector<char>>(bytes, 0);
  return {[source, buffer, destination] {
            std::memcpy(buffer->data(), source->data(), source->size());
            std::memcpy(destination->data(), buffer->data(), buffer->size());
          },
          1};
}

MeasuredStep CopyAcrossThreads(size_t bytes) {
  auto copier = std::make_shared<CopyOutThread>(bytes);
  return {[copier] { copier->CopyInAndOut(); }, 1};
}

MeasuredStep CopyThroughSection(size_t bytes) {
  // 8 << 20 is 8,388,608 bytes. The copies do not check against it, so `bytes` must not exceed it.
  constexpr DWORD kSectionBytes = 8 << 20;
  // INVALID_HANDLE_VALUE backs the section with the paging file instead of a file on disk.
  HANDLE section =
      CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kSectionBytes, nullptr);
  Require(section != nullptr, "CreateFileMappingW");
  std::shared_ptr<char> view(
      static_cast<char*>(MapViewOfFile(section, FILE_MAP_ALL_ACCESS, 0, 0, 0)),
      [](char* mapped) { UnmapViewOfFile(mapped); });
  // The view keeps the section alive.
  CloseHandle(section);
  Require(view != nullptr, "MapViewOfFile");
  auto source = std::make_shared<std::vector<char>>(bytes, 'x');
  auto destination = std::make_shared<std::vector<char>>(bytes, 0);
  return {[view, source, destination] {
            std::memcpy(view.get(), source->data(), source->size());
            std::memcpy(destination->data(), view.get(), source->size());
          },
          1};
}

MeasuredStep CopyIntoNewBuffer(size_t bytes) {
  auto source = std::make_shared<std::string>(bytes, 'x');
  return {[source] {
            // The copy is built and destroyed within the run, so the step includes obtaining and
            // releasing its storage.
            std::string copy(source->data(), source->size());
            Require(copy.size() == source->size(), "copy");
          },
          1};
}

MeasuredStep ChannelRequest(const ChannelTarget& target, size_t bytes) {
  auto request = std::make_shared<Packet>(PayloadPacket(bytes, kPayloadCommand));
  auto reply = std::make_shared<Packet>();
  // The target is copied but its channel is only pointed to. Each run reuses the same two packets,
  // and the peer's offset is fixed, so no name lookup is included.
  return {[target, request, reply] {
            Require(RequestToNode(*target.channel, target.peer, *request, *reply) ==
                        RequestEnd::kReplied,
                    "Send");
          },
          1};
}

MeasuredStep ChannelPosts(const ChannelTarget& target, size_t bytes, int64_t batch) {
  auto payload = std::make_shared<Packet>(PayloadPacket(bytes, kPayloadCommand));
  auto last = std::make_shared<Packet>(PayloadPacket(bytes, kBatchEndCommand));
  return {[target, payload, last, batch] {
            for (int64_t i = 0; i < batch; ++i) {
              // Only the command sets the last packet apart; its payload has the same size, so
              // every post in the batch carries equal work.
              const Packet& packet = i == batch - 1 ? *last : *payload;
              Require(PostToNode(*target.channel, target.peer, packet) == PostEnd::kQueued, "Post");
            }
            AwaitBatchEnd(target.batchEnd);
          },
          batch};
}

MeasuredStep RequestByName(AgentChannel& channel, const char* name) {
  auto request = std::make_shared<Packet>(PayloadPacket(0, kPayloadCommand));
  auto reply = std::make_shared<Packet>();
  // The channel is held by reference and the name as a bare pointer, so both must outlive the
  // step.
  return {[&channel, name, request, reply] {
            LockGuard guard(channel.Lock());
            const RegionOffset peer = FindAgentNode(channel.Region(), name);
            // The zero test comes first, so a name that is not found fails the check without a
            // request being made.
            Require(
                peer != 0 && RequestToNode(channel, peer, *request, *reply) == RequestEnd::kReplied,
                "Send");
          },
          1};
}

MeasuredStep PostsByName(AgentChannel& channel, const char* name, int64_t batch, HANDLE batchEnd) {
  auto payload = std::make_shared<Packet>(PayloadPacket(0, kPayloadCommand));
  auto last = std::make_shared<Packet>(PayloadPacket(0, kBatchEndCommand));
  return {[&channel, name, payload, last, batch, batchEnd] {
            for (int64_t i = 0; i < batch; ++i) {
              // The guard lives for one pass of the loop, so each post pays for its own lock and
              // lookup, and this guard is gone before the wait for the peer begins.
              LockGuard guard(channel.Lock());
              const RegionOffset peer = FindAgentNode(channel.Region(), name);
              Require(peer != 0 && PostToNode(channel, peer, i == batch - 1 ? *last : *payload) ==
                                       PostEnd::kQueued,
                      "Post");
            }
            AwaitBatchEnd(batchEnd);
          },
          batch};
}

}  // namespace kx::bench
