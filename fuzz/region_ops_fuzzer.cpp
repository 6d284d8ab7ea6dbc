// Region operations on fuzzer-made images, with every byte outside the
// mapped size poisoned, so that any access past the mapping is reported.
//
// Input: a mode byte, a 3-byte mapped size (0 = the whole region, else that
// many 64-byte units), then by mode either raw image bytes (2-byte length
// first) or a valid image with overwrites (count, then 3-byte offset and a
// byte each), then a script of operations.
// A mode whose bit 2 is set runs only operations on offsets the region
// itself handed out, on an image without overwrites: then the region must
// stay valid after every step.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <sanitizer/asan_interface.h>
#include <sys/mman.h>

#include "fake_window_system.h"
#include "fuzz_input.h"
#include "region/agent_registry.h"
#include "region/allocator.h"
#include "region/check_region.h"
#include "region/message_queue.h"
#include "region/name_tree.h"
#include "region/shared_store.h"

namespace kx::fuzz {
namespace {

// Windows decided by the fuzzer's bytes, which also make the handles: an odd
// handle names a window, and one with bit 1 set takes wakes.
class FuzzedWindows : public test::FakeWindowSystem {
 public:
  bool IsWindow(uint64_t window) override { return (window & 1) != 0; }
  bool PostWake(uint64_t window, RegionOffset) override { return (window & 2) != 0; }
};

struct Session {
  RegionView& view;
  FuzzInput& in;
  bool trusted;
  FuzzedWindows windows;
  std::vector<RegionOffset> blocks;  // handed out by AllocateBlock
  std::vector<RegionOffset> agents;  // registry nodes
};

RegionOffset AnyOffset(Session& s, const std::vector<RegionOffset>& known) {
  const uint8_t pick = s.in.Byte();
  if (!known.empty() && (s.trusted || pick < 192)) {
    return known[pick % known.size()];
  }
  return s.trusted ? 0 : s.in.I32();
}

void Allocate(Session& s) {
  const RegionOffset block = AllocateBlock(s.view, s.in.U24() + 1);
  if (block != 0) {
    s.blocks.push_back(block);
  }
}

void Free(Session& s) {
  if (s.trusted) {
    if (!s.blocks.empty()) {
      const size_t i = s.in.Byte() % s.blocks.size();
      FreeBlock(s.view, s.blocks[i]);
      s.blocks.erase(s.blocks.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return;
  }
  FreeBlock(s.view, AnyOffset(s, s.blocks));
}

void StoreOp(Session& s, uint8_t op) {
  const std::string key = s.in.Key();
  switch (op % 4) {
    case 0:
      StoreSet(s.view, key.c_str(), CellValue::Int32(s.in.I32()));
      break;
    case 1: {
      const std::string text = s.in.Key();
      StoreSet(s.view, key.c_str(),
               CellValue::Narrow(text.data(), static_cast<int32_t>(text.size())));
      break;
    }
    case 2:
      StoreLookup(s.view, key.c_str());
      break;
    default:
      StoreRemove(s.view, key.c_str());
      break;
  }
}

void RegistryOp(Session& s, uint8_t op) {
  if (op % 2 == 0) {
    RegionOffset node = 0;
    const std::string name = s.in.Key();
    if (RegisterAgent(s.view, name.c_str(), s.windows, node) == ConnectResult::kConnected) {
      PublishRecordWindow(s.view, ResolveAgentRecord(s.view, node), s.in.Byte());
      s.agents.push_back(node);
    }
    return;
  }
  const RegionOffset node = AnyOffset(s, s.agents);
  UnregisterAgent(s.view, node, s.windows);
  std::erase(s.agents, node);
}

void QueueOp(Session& s, uint8_t op) {
  const RegionOffset record = ResolveAgentRecord(s.view, AnyOffset(s, s.agents));
  const RegionOffset head = record == 0 ? (s.trusted ? 0 : s.in.I32())
                                        : (op & 1 ? DirectQueueOf(record) : PostQueueOf(record));
  if (head == 0) {
    return;
  }
  Packet packet;
  switch (op % 4) {
    case 0:
      packet.command = s.in.I32();
      packet.bytes.assign(s.in.Byte(), 'p');
      (void)EnqueueMessage(s.view, head, s.in.I32(), packet);
      break;
    case 1: {
      (void)DequeueMessage(s.view, OldestMessage(s.view, head), &packet);
      break;
    }
    case 2:
      DiscardNewestMessage(s.view, head);
      break;
    default:
      PurgeQueue(s.view, head);
      InitQueueHead(s.view, head);
      break;
  }
}

void UntrustedOp(Session& s, uint8_t op) {
  Packet packet;
  switch (op % 4) {
    case 0:
      RemoveNode(s.view, s.in.I32());
      break;
    case 1:
      (void)DequeueMessage(s.view, s.in.I32(), &packet);
      break;
    case 2:
      CheckMessageOffset(s.view, s.in.I32(), s.in.I32());
      break;
    default:
      FindOrInsertNode(s.view, s.in.Byte() & 1 ? kStoreRoot : kAgentRoot, s.in.Key().c_str());
      break;
  }
}

// On a damaged image one operation may walk MaxWalkSteps links before it
// gives up, so untrusted scripts are kept short enough to stay far below the
// fuzzer's time-out.
constexpr int kTrustedSteps = 200;
constexpr int kUntrustedSteps = 32;

void RunScript(Session& s) {
  const int limit = s.trusted ? kTrustedSteps : kUntrustedSteps;
  for (int steps = 0; !s.in.Empty() && steps < limit; ++steps) {
    const uint8_t op = s.in.Byte();
    switch (op >> 5) {
      case 0:
        Allocate(s);
        break;
      case 1:
        Free(s);
        break;
      case 2:
      case 3:
        StoreOp(s, op);
        break;
      case 4:
        RegistryOp(s, op);
        break;
      case 5:
      case 6:
        QueueOp(s, op);
        break;
      default:
        if (!s.trusted) {
          UntrustedOp(s, op);
        }
        break;
    }
    if (s.trusted && !CheckRegion(s.view).ok) {
      std::abort();
    }
  }
  CheckRegion(s.view);
}

void FillImage(RegionView& view, FuzzInput& in, bool raw) {
  if (raw) {
    const size_t length = (in.Byte() | static_cast<size_t>(in.Byte()) << 8);
    const size_t n = std::min({length, in.Remaining(), static_cast<size_t>(view.MappedSize())});
    std::copy(in.Here(), in.Here() + n, view.Base());
    in.Skip(n);
    return;
  }
  InitializeRegion(view);
  for (size_t count = in.Byte() % 16; count > 0 && view.MappedSize() > 0; --count) {
    const uint32_t at = in.U24();
    // The top bit counts from the end of the mapping, where the tail blocks are.
    const int64_t offset =
        (at & 0x800000) != 0 ? view.MappedSize() - 1 - (at & 0xFFFF) : static_cast<int64_t>(at);
    const uint8_t value = in.Byte();
    if (view.Contains(offset, 1)) {
      view.Base()[offset] = value;
    }
  }
}

}  // namespace
}  // namespace kx::fuzz

namespace kx::fuzz {
namespace {

// One mapping for every run. The image sits at its end; the bytes before it
// and a guard after it are poisoned, so any access outside the image is
// reported as if the image were an allocation of its own. Between runs the
// pages are handed back to the system rather than cleared, so that they read
// as zero again when touched: a run pays for the few pages it touches, not
// for clearing the whole region.
class ImageBuffer {
 public:
  static constexpr size_t kGuard = 64;
  static constexpr size_t kSize = static_cast<size_t>(kRegionSize);

  ImageBuffer()
      : bytes_(static_cast<uint8_t*>(mmap(nullptr, kSize + kGuard, PROT_READ | PROT_WRITE,
                                          MAP_PRIVATE | MAP_ANONYMOUS, -1, 0))) {
    if (bytes_ == MAP_FAILED) {
      std::abort();
    }
    ASAN_POISON_MEMORY_REGION(bytes_ + kSize, kGuard);
  }

  uint8_t* Take(size_t mapped) {
    unused_ = kSize - mapped;
    ASAN_POISON_MEMORY_REGION(bytes_, unused_);
    return bytes_ + unused_;
  }
  void Give() {
    ASAN_UNPOISON_MEMORY_REGION(bytes_, unused_);
    if (madvise(bytes_, kSize, MADV_DONTNEED) != 0) {
      std::memset(bytes_, 0, kSize);
    }
  }

 private:
  uint8_t* bytes_;
  size_t unused_ = 0;
};

}  // namespace
}  // namespace kx::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kx;
  static fuzz::ImageBuffer buffer;
  fuzz::FuzzInput in(data, size);
  const uint8_t mode = in.Byte();
  const uint32_t units = in.U24();
  const auto mapped = static_cast<size_t>(
      units == 0 ? kRegionSize : std::min<int64_t>(int64_t{units} * 64, kRegionSize));
  const bool trusted = (mode & 4) != 0 && (mode & 1) == 0 && units == 0;
  RegionView view(buffer.Take(mapped), mapped);
  if (trusted) {
    InitializeRegion(view);
  } else {
    fuzz::FillImage(view, in, (mode & 1) != 0);
  }
  fuzz::Session session{view, in, trusted, {}, {}, {}};
  fuzz::RunScript(session);
  buffer.Give();
  return 0;
}
