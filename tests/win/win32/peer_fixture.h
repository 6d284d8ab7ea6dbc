// A test channel in this process and one peer agent in another process on
// the same region.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "channel_test_support.h"
#include "scripted_peer.h"
#include "win32/agent_channel.h"

namespace kx::test {

class PeerFixture : public ::testing::Test {
 protected:
  // This process's listener answers every request with command 8, value 88.
  static constexpr int32_t kOwnReplyCommand = 8;
  static constexpr int32_t kOwnReplyValue = 88;

  void SetUp() override;
  void TearDown() override;

  // Starts "scripted_peer listen <region> peer <options>" and reads its
  // open line; false when the peer did not register.
  bool StartPeer(const std::wstring& options = L"");
  // Ends the peer's loop and checks that it closed its channel.
  void QuitPeer();

  std::wstring region_;
  RecordingListener listener_{kOwnReplyCommand, kOwnReplyValue};
  std::unique_ptr<AgentChannel> channel_;
  std::unique_ptr<ScriptedPeer> peer_;
  RegionOffset peerNode_ = 0;
  HWND peerWindow_ = nullptr;
};

}  // namespace kx::test
