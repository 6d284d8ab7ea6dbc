/*
 * Supplies the channel tests with a recording listener, a message pump and probes into a region's
 * queues. Each helper that reads or changes the region holds the channel's lock until it returns,
 * and hands back a plain value. The queue helpers first resolve a node to its record and stop
 * there on 0, before any queue is touched.
 */
#include "channel_test_support.h"

#include <gtest/gtest.h>

#include "lock/recursive_shared_lock.h"
#include "region/agent_registry.h"
#include "region/check_region.h"
#include "region/message_queue.h"

namespace kx::test {

void RecordingListener::OnMessage(const Packet& packet, int64_t sender, Packet* reply) {
  messages.push_back({packet, sender, reply != nullptr});
  // Without a reply command the reply stays as the channel passed it in.
  if (reply != nullptr && replyCommand_) {
    reply->command = *replyCommand_;
    reply->WriteInt32(replyValue_);
  }
}

void RecordingListener::OnWindowMessage(uint32_t message, uint64_t wParam, int64_t lParam) {
  windowMessages.push_back({static_cast<int64_t>(message), static_cast<int64_t>(wParam), lParam});
}

bool PumpUntil(const std::function<bool()>& done) {
  const ULONGLONG deadline = GetTickCount64() + 10000;
  while (!done()) {
    if (GetTickCount64() > deadline) {
      return false;
    }
    // Waits at most 50 ms, since `done` can turn true without any message arriving here.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    MSG message;
    // Empties the queue, because the wait above reacts to new input and not to messages already
    // seen and left.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  return true;
}

bool QueueIsEmpty(AgentChannel& channel, RegionOffset node, QueueOfRecord queueOf) {
  LockGuard guard(channel.Lock());
  const RegionOffset record = ResolveAgentRecord(channel.Region(), node);
  // The kx:: picks the region's function over this one of the same name.
  return record != 0 && kx::QueueIsEmpty(channel.Region(), queueOf(record));
}

RegionOffset QueueFor(AgentChannel& channel, RegionOffset node, QueueOfRecord queueOf,
                      int32_t check, const Packet& packet) {
  LockGuard guard(channel.Lock());
  const RegionOffset record = ResolveAgentRecord(channel.Region(), node);
  return record == 0 ? 0 : EnqueueMessage(channel.Region(), queueOf(record), check, packet);
}

bool HoldsMessage(AgentChannel& channel, RegionOffset message, int32_t check) {
  LockGuard guard(channel.Lock());
  return CheckMessageOffset(channel.Region(), message, check);
}

std::string RegionViolation(AgentChannel& channel) {
  LockGuard guard(channel.Lock());
  const RegionCheckResult result = CheckRegion(channel.Region());
  return result.ok ? "" : result.violation;
}

Packet PacketWithInt32(int32_t command, int32_t value) {
  Packet packet;
  packet.command = command;
  packet.WriteInt32(value);
  return packet;
}

std::wstring TestRegionName() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string("kxct.") + info->test_suite_name() + "." + info->name();
  // The minimum matters: a bare resize to 63 would pad shorter names with null characters.
  name.resize(std::min<size_t>(name.size(), 63));
  return std::wstring(name.begin(), name.end());
}

}  // namespace kx::test
