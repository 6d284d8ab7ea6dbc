#include "bench_cases.h"

#include <memory>
#include <string>

#include "bench_names.h"
#include "channel/post_send.h"

namespace kx::bench {

namespace {

constexpr DWORD kDrainTimeoutMilliseconds = 30000;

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
  if (bytes > 0) {
    packet.WriteNarrow(std::string(bytes, 'x'));
  }
  return packet;
}

}  // namespace

MeasuredStep MutexPair(const BaselineTarget& target) {
  return {[target] { MutexPairs(target.mutex, 1); }, 1};
}

MeasuredStep BareRoundTrip(const BaselineTarget& target) {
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
            COPYDATASTRUCT copy{kPayloadCommand, static_cast<DWORD>(data->size()), data->data()};
            Require(SendMessageW(target.sink, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy)) == 1,
                    "WM_COPYDATA");
          },
          1};
}

MeasuredStep ChannelRequest(const ChannelTarget& target, size_t bytes) {
  auto request = std::make_shared<Packet>(PayloadPacket(bytes, kPayloadCommand));
  auto reply = std::make_shared<Packet>();
  return {[target, request, reply] {
            Require(Send(*target.channel, target.peer, *request, *reply) == SendReplied, "Send");
          },
          1};
}

MeasuredStep ChannelPosts(const ChannelTarget& target, size_t bytes, int64_t batch) {
  auto payload = std::make_shared<Packet>(PayloadPacket(bytes, kPayloadCommand));
  auto last = std::make_shared<Packet>(PayloadPacket(bytes, kBatchEndCommand));
  return {[target, payload, last, batch] {
            for (int64_t i = 0; i < batch; ++i) {
              const Packet& packet = i == batch - 1 ? *last : *payload;
              Require(Post(*target.channel, target.peer, packet), "Post");
            }
            AwaitBatchEnd(target.batchEnd);
          },
          batch};
}

}  // namespace kx::bench
