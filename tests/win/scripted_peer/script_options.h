// The scripted peer's command line: one mode, its positional arguments and
// its options. Parsed apart from the platform, on the tools' option tokens
// and reply rules.
//
//   listen <region> <agent> [--reply <rule>] [--no-pump] [--stall-in-listener]
//          [--cross-send <event> <agent>] [--abandon] [--commands]
//   hold-mutex <region> [--for <milliseconds>]
//   queue <region> <agent> <target> post|request <byte count>
//   send <region> <agent> <target> <command> [<hex bytes>]
//   post-flood <region> <agent> <target> <command> <count>
//   filter
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "reply_rule.h"

namespace kx::peer {

// How long a peer that only waits (a stalled listener, a peer that does not
// pump, a queuer, a mutex holder without --for) waits before it ends on its
// own; the tests end it long before.
inline constexpr uint32_t kIdleMilliseconds = 300000;

struct ListenScript {
  // How requests are answered (--reply; `empty` by default).
  ReplyRule reply;
  // --no-pump: registers and then never retrieves a window message.
  bool noPump = false;
  // --stall-in-listener: prints "stalled" in the first request and hangs.
  bool stallInRequests = false;
  // --cross-send: once the named event is set, one request (command 55) to
  // the agent named.
  std::string crossSendEvent;
  std::string crossSendTarget;
  // --abandon: ends without closing its channel, as a crashed agent does.
  bool abandon = false;
  // --commands: takes post, send and quit commands on stdin and ends at
  // its end.
  bool commands = false;
};

struct PeerScript {
  enum class Mode { kListen, kHoldMutex, kQueue, kSend, kPostFlood, kFilter };
  Mode mode = Mode::kListen;
  std::string region;
  std::string agent;
  // The addressee of queue, send and post-flood.
  std::string target;
  ListenScript listen;
  // hold-mutex: how long the mutex stays held.
  uint32_t holdMilliseconds = kIdleMilliseconds;
  // queue: a post (else a request) of this many payload bytes.
  bool queuePost = false;
  int32_t queueBytes = 0;
  // send: the request; post-flood: the command of every post.
  int32_t command = 0;
  std::string bytes;
  // post-flood: how many posts.
  int32_t count = 0;
};

// Nothing, with `error` saying what is wrong, for a bad command line.
std::optional<PeerScript> ParsePeerScript(const std::vector<std::string>& args, std::string& error);

}  // namespace kx::peer
