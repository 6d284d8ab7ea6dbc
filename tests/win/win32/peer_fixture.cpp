#include "peer_fixture.h"

#include "win32/window_handle.h"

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
  peer_ = std::make_unique<ScriptedPeer>(L"listen " + region_ + L" peer " + options);
  if (!peer_->Started()) {
    ADD_FAILURE() << "peer did not start (error " << peer_->StartError() << ")";
    return false;
  }
  const auto opened = peer_->ReadRegistered();
  if (!opened) {
    ADD_FAILURE() << "peer did not open: " << peer_->Output();
    return false;
  }
  peerNode_ = static_cast<RegionOffset>(opened->node);
  peerWindow_ = ToWindowHandle(opened->window);
  return peerNode_ != 0 && peerWindow_ != nullptr;
}

void PeerFixture::QuitPeer() {
  PostMessageW(peerWindow_, kPeerQuitMessage, 0, 0);
  EXPECT_EQ("bye", peer_->ReadLineStartingWith("bye"));
  EXPECT_EQ(0, peer_->WaitForExit());
}

}  // namespace kx::test
