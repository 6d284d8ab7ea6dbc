/*
 * Builds the same kinds of steps as the export cases, but over the kxlink calls. OpenLinkAgent
 * fills the one agent that all steps of the process use, and it has to succeed before a step runs.
 * Packets are made when a step is built and live as long as its closure.
 */
#include "link_cases.h"

#include <memory>
#include <string>

#include "bench_names.h"
#include "kxlink.h"

namespace kx::bench {

namespace {

constexpr DWORD kDrainTimeoutMilliseconds = 30000;
constexpr uint32_t kRequestTimeoutMilliseconds = 30000;
constexpr char kLinkAgent[] = "kxbench_link";

KxLinkAgent* linkAgent = nullptr;

using PacketHandle = std::shared_ptr<KxLinkPacket>;

PacketHandle NewPacket() {
  KxLinkPacket* packet = nullptr;
  Require(KxLinkPacketCreate(&packet) == KX_LINK_OK, "KxLinkPacketCreate");
  // From here the shared pointer owns the packet and destroys it with the last closure that holds
  // it.
  return PacketHandle(packet, KxLinkPacketDestroy);
}

// A packet whose payload is one narrow text of `bytes` bytes (none for 0),
// as the export cases send.
PacketHandle PayloadPacket(size_t bytes, int32_t command) {
  PacketHandle packet = NewPacket();
  KxLinkPacketSetCommand(packet.get(), command);
  if (bytes > 0) {
    // Named, because both its data and its length are passed on.
    const std::string text(bytes, 'x');
    Require(KxLinkPacketWriteText(packet.get(), text.data(), text.size()) == KX_LINK_OK,
            "KxLinkPacketWriteText");
  }
  return packet;
}

}  // namespace

bool OpenLinkAgent() {
  // The array's length counts the terminator, so the loop copies that too. Narrowing by cast keeps
  // the name intact only while it is plain ASCII.
  char region[sizeof kBenchRegion / sizeof kBenchRegion[0]];
  for (size_t i = 0; i < sizeof region; ++i) {
    region[i] = static_cast<char>(kBenchRegion[i]);
  }
  return KxLinkOpen(kLinkAgent, region, nullptr, nullptr, &linkAgent) == KX_LINK_OK;
}

MeasuredStep LinkRequest(size_t bytes) {
  PacketHandle request = PayloadPacket(bytes, kPayloadCommand);
  PacketHandle reply = NewPacket();
  // The agent is read when the step runs, not when it is built.
  return {[request, reply] {
            Require(KxLinkRequest(linkAgent, kBenchPeerAgent, request.get(), reply.get(),
                                  kRequestTimeoutMilliseconds) == KX_LINK_OK,
                    "KxLinkRequest");
          },
          1};
}

MeasuredStep LinkPosts(size_t bytes, int64_t batch, HANDLE batchEnd) {
  PacketHandle payload = PayloadPacket(bytes, kPayloadCommand);
  PacketHandle last = PayloadPacket(bytes, kBatchEndCommand);
  return {[payload, last, batch, batchEnd] {
            for (int64_t i = 0; i < batch; ++i) {
              Require(KxLinkPost(linkAgent, kBenchPeerAgent,
                                 i == batch - 1 ? last.get() : payload.get()) == KX_LINK_OK,
                      "KxLinkPost");
            }
            // Waiting here makes the peer's draining part of the batch's time.
            Require(WaitForSingleObject(batchEnd, kDrainTimeoutMilliseconds) == WAIT_OBJECT_0,
                    "the peer did not drain the batch");
          },
          batch};
}

}  // namespace kx::bench
