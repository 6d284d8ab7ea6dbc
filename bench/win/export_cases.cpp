/*
 * Builds benchmark steps around the exported agent calls. Packets are made once, when a step is
 * built, and are held by the step's closure, so packet building stays out of the timed part. A
 * failed call throws through Require and ends the measurement.
 */
#include "export_cases.h"

#include <memory>
#include <string>

#include "bench_names.h"
#include "kxagent.h"

namespace kx::bench {

namespace {

constexpr DWORD kDrainTimeoutMilliseconds = 30000;

using PacketHandle = std::shared_ptr<Packet>;

// A packet whose payload is one narrow text of `bytes` bytes (none for 0).
PacketHandle PayloadPacket(size_t bytes, int32_t command) {
  PacketHandle packet(PacketCreate(), PacketDestroy);
  Require(packet != nullptr, "PacketCreate");
  PacketSetCommand(packet.get(), command);
  if (bytes > 0) {
    PacketWriteString(packet.get(), std::string(bytes, 'x').c_str());
  }
  return packet;
}

}  // namespace

bool ConnectGame() {
  return AgentConnectByString("kxbench") == 0 && AgentIsImAlive();
}

MeasuredStep ExportRequest(size_t bytes) {
  PacketHandle request = PayloadPacket(bytes, kPayloadCommand);
  PacketHandle reply(PacketCreate(), PacketDestroy);
  // The same two packets serve every repetition, so a round trip creates no packet of its own on
  // this side.
  return {[request, reply] { Require(AgentSendToIm(request.get(), reply.get()), "AgentSendToIm"); },
          1};
}

MeasuredStep ExportPost(size_t bytes) {
  PacketHandle payload = PayloadPacket(bytes, kPayloadCommand);
  return {[payload] { Require(AgentPostToIm(payload.get()), "AgentPostToIm"); }, 1};
}

MeasuredStep ExportPosts(size_t bytes, int64_t batch, HANDLE batchEnd) {
  PacketHandle payload = PayloadPacket(bytes, kPayloadCommand);
  PacketHandle last = PayloadPacket(bytes, kBatchEndCommand);
  return {[payload, last, batch, batchEnd] {
            for (int64_t i = 0; i < batch; ++i) {
              // Only the final post carries kBatchEndCommand: in a batch of 3 that is i = 2. A
              // batch of 0 would post no end, and the wait below would run into its timeout.
              Require(AgentPostToIm(i == batch - 1 ? last.get() : payload.get()), "AgentPostToIm");
            }
            Require(WaitForSingleObject(batchEnd, kDrainTimeoutMilliseconds) == WAIT_OBJECT_0,
                    "the peer did not drain the batch");
          },
          batch};
}

}  // namespace kx::bench
