#include "peer_fixture.h"

#include "channel/window_handle.h"
#include "peer_protocol.h"

namespace kx::test {

void PeerFixture::SetUp() {
  region_ = TestRegionName();
  channel_ = AgentChannel::Open(region_.c_str(), "tester", &listener_);
  ASSERT_EQ(ConnectResult::kConnected, channel_->Outcome());
}

void PeerFixture::TearDown() {
  if (channel_ && HasFailure() == false) {
    EXPECT_EQ("", RegionViolation(*channel_));
  }
  peer_.reset();
  channel_.reset();
}

bool PeerFixture::StartPeer(const std::wstring& options) {
  peer_ = std::make_unique<PeerProcess>(L"listen " + region_ + L" peer " + options);
  if (!peer_->Started()) {
    ADD_FAILURE() << "peer did not start (error " << peer_->StartError() << ")";
    return false;
  }
  const std::string line = peer_->ReadLine();
  if (Field(line, "result") != "0") {
    ADD_FAILURE() << "peer did not open: " << line;
    return false;
  }
  peerNode_ = static_cast<RegionOffset>(std::stol(Field(line, "node")));
  peerWindow_ = ToWindowHandle(std::stoull(Field(line, "window")));
  return peerNode_ != 0 && peerWindow_ != nullptr;
}

void PeerFixture::QuitPeer() {
  PostMessageW(peerWindow_, peer::kQuitMessage, 0, 0);
  EXPECT_EQ("bye", peer_->ReadLineStartingWith("bye"));
  EXPECT_EQ(0, peer_->WaitForExit());
}

}  // namespace kx::test
