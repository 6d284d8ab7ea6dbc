// The interface through which an open channel hands its incoming traffic to
// the program. The agent window's thread calls it, and except for OnTaken
// never while holding a level of the region lock, so an implementation may
// call back into the channel (post, send) and take locks of its own.
#pragma once

#include <cstdint>

#include "packet/packet.h"
#include "region/region_view.h"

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
  // Called inside the receiving handler's hold of the region lock, right
  // after it took a post or a request out of the region, for a listener
  // that reads something of the sender there (its name) without a hold of
  // its own; the TakeMessage of that message follows on the same thread
  // before anything else is received. It must not wait or call into the
  // channel. `sender` is as TakeMessage gets it, untested.
  virtual void OnTaken(const RegionView& region, int64_t sender) {
    (void)region;
    (void)sender;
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
