// A packet made through the PacketCreate export and destroyed with its owner.
//
// White-box: the tests are built by the same compiler, with the same headers
// and the same C++ runtime layout as kxagent.dll, so a Packet* handed out by
// the DLL is a KxPacket (a kx::Packet) whose fields a test may look at, and
// into which it may place cells that no export can write.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kx_ordinals.h"
#include "kxagent/packet_handle.h"
#include "line_fields.h"

namespace kx::test {

class PacketHandle {
 public:
  PacketHandle() : packet_(Kx().PacketCreate()) {}
  ~PacketHandle() { Kx().PacketDestroy(packet_); }
  PacketHandle(const PacketHandle&) = delete;
  PacketHandle& operator=(const PacketHandle&) = delete;

  ::Packet* get() const { return packet_; }
  const kx::Packet& body() const { return *packet_; }
  kx::Packet& body() { return *packet_; }
  std::vector<uint8_t> bytes() const {
    return std::vector<uint8_t>(body().bytes.begin(), body().bytes.end());
  }
  std::string hex() const { return Hex(body().bytes); }

 private:
  ::Packet* packet_;
};

}  // namespace kx::test
