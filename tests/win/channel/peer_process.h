// Runs channel_peer.exe as a real process and reads the lines it prints.
#pragma once

#include <string>

#include "child_process.h"
#include "line_fields.h"

namespace kx::test {

class PeerProcess : public ChildProcess {
 public:
  // Starts "channel_peer <arguments>".
  explicit PeerProcess(const std::wstring& arguments) : ChildProcess(L"channel_peer", arguments) {}
};

}  // namespace kx::test
