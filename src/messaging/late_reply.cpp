// The reply to a request whose wait reached its limit, released when its
// answer comes at last.
#include "messaging/message_endpoint.h"
#include "region/agent_registry.h"
#include "region/message_queue.h"

namespace kx {

// Only a node that still passes the reply's own checks and is linked in
// this agent's direct queue is released: the answer's word comes from
// another process.
void MessageEndpoint::LateAnswer(int64_t result) {
  const auto reply = static_cast<RegionOffset>(static_cast<uint32_t>(result));
  if (reply == 0 || !IsOpen()) {
    return;
  }
  LockGuard guard(Lock());
  if (!guard.Held()) {
    return;
  }
  RegionView& region = Region();
  const RegionOffset record = ResolveAgentRecord(region, SelfNode());
  if (record != 0 && CheckMessageOffset(region, reply, SelfNode()) &&
      QueueHoldsNode(region, DirectQueueOf(record), reply)) {
    static_cast<void>(DequeueMessage(region, reply, nullptr));
  }
}

}  // namespace kx
