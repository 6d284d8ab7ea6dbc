// The one place where kxlink.dll meets the agent layer and the platform: open
// an agent under a name on a region with a receiver, post, request with a
// time-out, the sender's name, the registered agents and the store. Every
// other file of the DLL works through this class alone.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kxlink.h"
#include "messaging/message_endpoint.h"
#include "packet/packet.h"
#include "region/agent_listing.h"
#include "region/connect_result.h"
#include "region/shared_store.h"

namespace kx {

enum class LinkKind { kPost, kRequest, kWake };

// One message handed to the receiver; everything it names lives only during
// the call. `reply` is set for a request only.
struct LinkMessage {
  LinkKind kind = LinkKind::kPost;
  int32_t senderNode = 0;
  std::string_view senderName;
  const Packet* packet = nullptr;
  Packet* reply = nullptr;
};

// Receives on the thread that opened the channel, never under the region
// lock.
class LinkReceiver {
 public:
  virtual void OnLinkMessage(const LinkMessage& message) = 0;

 protected:
  ~LinkReceiver() = default;
};

// Thrown by the store and list calls when another thread or process held
// the region's mutex past the lock's limit; nothing was read or changed.
// The boundary turns it into KX_LINK_REGION_BUSY.
struct LinkRegionBusy {};

class LinkChannel {
 public:
  // Opens `regionName` and registers `agentName` with the agent window on the
  // calling thread; `out` is set on kConnected only.
  static ConnectResult Open(const std::u16string& regionName, const std::string& agentName,
                            LinkReceiver* receiver, std::unique_ptr<LinkChannel>& out);
  ~LinkChannel();
  LinkChannel(const LinkChannel&) = delete;
  LinkChannel& operator=(const LinkChannel&) = delete;

  // Dispatches the messages waiting for the agent window, after waiting up
  // to `waitMilliseconds` for the first; the number dispatched. Opening
  // thread only.
  uint32_t Pump(uint32_t waitMilliseconds);
  // Writes the close line of `agentName`, unregisters it, destroys the
  // window and releases the region.
  void Close(const std::string& agentName);

  // How the post ended, as the DLL's result.
  KxLinkResult Post(const char* peer, const Packet& packet);
  // Waits at most `timeoutMilliseconds` for the reply, answering requests
  // to the calling thread's windows meanwhile; `reply` changes on KX_LINK_OK
  // only.
  KxLinkResult Request(const char* peer, const Packet& request, Packet& reply,
                       uint32_t timeoutMilliseconds);

  // The registered agents in name order (as ReadAgentList reads them), each
  // with whether its window exists; with `withOwners`, also the window's
  // process and that process's executable. This and the store calls throw
  // LinkRegionBusy when the lock cannot be taken.
  std::vector<ListedAgent> Agents(bool withOwners);

  bool StoreSet(const char* key, const CellValue& value);
  std::optional<StoredValue> StoreLookup(const char* key);
  bool StoreExists(const char* key);
  bool StoreRemove(const char* key);
  // The keys that begin with `prefix`, in the store's order.
  std::vector<std::string> StoreKeys(std::string_view prefix);

 private:
  class Listener;
  LinkChannel();

  std::unique_ptr<Listener> listener_;
  std::unique_ptr<MessageEndpoint> connection_;
};

}  // namespace kx
