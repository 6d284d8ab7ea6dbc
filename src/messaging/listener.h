// The interface through which an open channel hands its incoming traffic to
// the program. The agent window's thread calls it, never while holding a
// level of the region lock, so an implementation may call back into the
// channel (post, send) and take locks of its own.
#pragma once

#include <cstdint>

#include "packet/packet.h"

namespace kx {

class CShareAgentListener {
 public:
  virtual ~CShareAgentListener() = default;
  // A post (reply null) or a request (reply starts as a new packet and goes
  // back to the requester as the listener leaves it). `sender` is the
  // sender's registry node as the window message carried it, untested.
  virtual void OnMessage(const Packet& packet, int64_t sender, Packet* reply) = 0;
  // What the receiving handlers call: OnMessage, unless the listener keeps
  // the packet, which it may then take apart (move its bytes away); the
  // handler resets the packet before it fills it again.
  virtual void TakeMessage(Packet& packet, int64_t sender, Packet* reply) {
    OnMessage(packet, sender, reply);
  }
  // Another process tried to register this agent's name; the text lives only
  // during the call.
  virtual void OnWake(const wchar_t* text) { (void)text; }
  // Window messages numbered kFirstListenerMessage and higher.
  virtual void OnWindowMessage(uint32_t message, uint64_t wParam, int64_t lParam) {
    (void)message;
    (void)wParam;
    (void)lParam;
  }
};

}  // namespace kx
