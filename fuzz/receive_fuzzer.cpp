// The receiving side against hostile window words on damaged region images:
// two agents of a fake desktop, with posts, a wake and a request that nobody
// took already queued, get agent messages whose words are fuzzer-made or
// aimed at the real nodes, records and queue heads of the image.
//
// Input: a mode byte (bit 0: damage the image), with damage a count and
// 3-byte offsets and bytes to overwrite in the image's first 256 KiB, then
// words: a byte choosing the window and the message, and wParam and lParam,
// each a byte that picks a known offset or a 4-byte word.
// Without damage the region must stay valid after every word.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fake_desktop.h"
#include "fuzz_input.h"
#include "messaging/agent_messages.h"
#include "messaging/post_send.h"
#include "region/agent_registry.h"
#include "region/check_region.h"
#include "region/message_queue.h"

namespace kx::fuzz {
namespace {

class CountingListener : public CShareAgentListener {
 public:
  void OnMessage(const Packet& packet, int64_t, Packet* reply) override {
    received += packet.bytes.size() + 1;
    if (reply != nullptr) {
      reply->command = packet.command;
    }
  }
  size_t received = 0;
};

constexpr int64_t kDamageArea = 256 * 1024;
constexpr int kMostWords = 64;

// The fake desktop with its messages queued, built once; every input starts
// from a copy of its image.
struct World {
  World()
      : im(desktop, "kx_im_name_", &imListener), game(desktop, "kx_vngame_1_name_", &gameListener) {
    Packet packet;
    packet.command = 5;
    packet.WriteInt32(55);
    for (int i = 0; i < 2; ++i) {
      (void)PostToAgent(game, "kx_im_name_", packet);
    }
    (void)PostToAgent(im, "kx_vngame_1_name_", packet);
    test::FakeAgent second(desktop, "kx_im_name_", nullptr);
    desktop.windows.SetState(im.Window(), test::FakeWindows::State::kStopped);
    Packet reply;
    (void)RequestToAgent(game, "kx_im_name_", packet, reply);
    desktop.windows.SetState(im.Window(), test::FakeWindows::State::kPumping);
    CollectOffsets();
    image = desktop.bytes;
  }

  void CollectOffsets() {
    RegionView view(desktop.bytes.data(), desktop.bytes.size());
    for (const MessageEndpoint* agent :
         {static_cast<MessageEndpoint*>(&im), static_cast<MessageEndpoint*>(&game)}) {
      const RegionOffset record = ResolveAgentRecord(view, agent->SelfNode());
      for (RegionOffset head : {PostQueueOf(record), DirectQueueOf(record)}) {
        known.push_back(head);
        if (const RegionOffset oldest = OldestMessage(view, head)) {
          known.push_back(oldest);
        }
      }
      known.push_back(agent->SelfNode());
      known.push_back(record);
    }
  }

  test::FakeDesktop desktop;
  CountingListener imListener;
  CountingListener gameListener;
  test::FakeAgent im;
  test::FakeAgent game;
  std::vector<RegionOffset> known;
  std::vector<uint8_t> image;
};

int64_t Word(FuzzInput& in, const std::vector<RegionOffset>& known) {
  const uint8_t pick = in.Byte();
  return pick < 128 ? known[pick % known.size()] : static_cast<int64_t>(in.I32());
}

}  // namespace
}  // namespace kx::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kx;
  static fuzz::World world;
  fuzz::FuzzInput in(data, size);
  std::memcpy(world.desktop.bytes.data(), world.image.data(), world.image.size());
  world.desktop.windows.ClearQueues();
  const bool damage = (in.Byte() & 1) != 0;
  if (damage) {
    for (size_t count = in.Byte() % 16; count > 0; --count) {
      const int64_t at = in.U24() % fuzz::kDamageArea;
      world.desktop.bytes[static_cast<size_t>(at)] = in.Byte();
    }
  }
  constexpr uint32_t kMessages[] = {WM_AGENT_POST, WM_AGENT_SEND, WM_AGENT_WAKE,
                                    kFirstListenerMessage};
  for (int words = 0; words < fuzz::kMostWords && !in.Empty(); ++words) {
    const uint8_t choice = in.Byte();
    const uint64_t window = (choice & 1) != 0 ? world.im.Window() : world.game.Window();
    const int64_t wParam = fuzz::Word(in, world.known);
    const int64_t lParam = fuzz::Word(in, world.known);
    (void)world.desktop.windows.Deliver(window, kMessages[(choice >> 1) % 4],
                                        static_cast<uint64_t>(wParam), lParam);
    if (!damage &&
        !CheckRegion(RegionView(world.desktop.bytes.data(), world.desktop.bytes.size())).ok) {
      std::abort();
    }
  }
  return 0;
}
