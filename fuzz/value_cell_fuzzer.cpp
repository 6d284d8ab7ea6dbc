// The value-cell decoder and the packet readers on arbitrary bytes. The first
// byte picks the order of readers; the rest are the cells, copied into a
// buffer of exactly their size.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "packet/packet.h"
#include "packet/value_cell.h"

namespace {

// Every cell the decoder reports must lie inside the data it was given.
void DecodeEverywhere(const std::vector<uint8_t>& bytes) {
  for (size_t pos = 0; pos <= bytes.size(); ++pos) {
    kx::DecodedCell cell;
    if (!kx::DecodeValueCell(bytes.data(), pos, bytes.size(), cell)) {
      continue;
    }
    if (cell.size == 0 || cell.size > bytes.size() - pos) {
      std::abort();
    }
    if (cell.text != nullptr) {
      const size_t unit = cell.tag == kx::ValueTag::kWideText ? 2 : 1;
      const auto* end = cell.text + unit * static_cast<size_t>(cell.textLength) + unit;
      if (end > bytes.data() + bytes.size()) {
        std::abort();
      }
    }
  }
}

void ReadAll(kx::Packet& packet, uint8_t order) {
  for (int i = 0; i < 64; ++i) {
    const uint64_t before = packet.readPos;
    switch ((order >> (i % 4 * 2)) & 3) {
      case 0:
        packet.ReadInt32();
        break;
      case 1:
        packet.ReadInt64();
        break;
      case 2:
        packet.ReadNarrow();
        break;
      default: {
        const kx::WideTextRef text = packet.ReadWide();
        if (text.units != nullptr) {
          kx::CopyWideUnits(text.units, text.count);
        }
        break;
      }
    }
    if (packet.readPos < before || packet.readPos > packet.bytes.size()) {
      std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) {
    return 0;
  }
  const std::vector<uint8_t> bytes(data + 1, data + size);
  DecodeEverywhere(bytes);
  kx::Packet packet;
  packet.AssignContent(0, bytes.data(), bytes.size());
  ReadAll(packet, data[0]);
  return 0;
}
