// kxpeer's receiver: prints every packet it receives as one line and answers
// requests by its reply rule; ends the thread's message loop after a given
// number of packets.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "kxlink.hpp"
#include "reply_rule_text.h"

namespace kx {

class PrintingReceiver {
 public:
  PrintingReceiver(const ReplyRule& rule, std::optional<int64_t> count)
      : rule_(rule), remaining_(count) {}

  // Called by the agent on the thread that opened it.
  void Receive(kxlink::Message& message);
  int64_t Received() const { return received_; }

 private:
  void Count();

  const ReplyRule& rule_;
  std::optional<int64_t> remaining_;
  int64_t received_ = 0;
};

// The local time as hh:mm:ss.mmm.
std::string TimeOfDay();

}  // namespace kx
