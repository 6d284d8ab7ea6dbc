// What the fault tests share: the helper programs, a listener that keeps
// what reaches it, a bounded pump, and packets through the exports.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "agent/agent_names.h"
#include "child_process.h"
#include "kx_ordinals.h"
#include "line_fields.h"
#include "messaging/listener.h"
#include "packet/packet.h"
#include "scripted_peer.h"

namespace kx::test {

inline constexpr const wchar_t* kCenter = kCenterNameWide.data();
inline constexpr const char* kIm = kImAgentName;

inline std::string GameName(const std::string& suffix) {
  return GameAgentName(suffix);
}

// Starts "scripted_peer <arguments>" (the channel layer) or "fault_game
// <arguments>" (the DLL by ordinal). `whileWaiting` runs while a read waits.
std::unique_ptr<ChildProcess> StartPeer(const std::wstring& arguments,
                                        std::function<void()> whileWaiting = {});
std::unique_ptr<ChildProcess> StartGame(const std::wstring& arguments);

// Starts "scripted_peer listen <region> <agent> --reply echo <mode>" and
// checks its open line; null (with a test failure) when it did not register.
std::unique_ptr<ChildProcess> StartListener(const std::wstring& region, const std::string& agent,
                                            const std::wstring& mode = L"");

// Every test of such a fixture starts and ends with this process not
// connected.
class UnconnectedTest : public ::testing::Test {
 protected:
  void SetUp() override { Kx().AgentDisconnect(); }
  void TearDown() override { Kx().AgentDisconnect(); }
};

// Keeps every message; answers requests with command 8 and no bytes.
class KeepingListener : public CShareAgentListener {
 public:
  static constexpr int32_t kReplyCommand = 8;
  void OnMessage(const Packet& packet, int64_t sender, Packet* reply) override;
  std::vector<Packet> messages;
  std::vector<int64_t> senders;
};

// Dispatches this thread's messages until `done` holds or `milliseconds`
// have passed; whether `done` held.
bool PumpUntil(const std::function<bool()>& done, ULONGLONG milliseconds = 10000);

// Dispatches what is already waiting for this thread.
void PumpWaiting();

// A packet made through the exports and destroyed with its owner.
class ExportPacket {
 public:
  explicit ExportPacket(int32_t command);
  ~ExportPacket();
  ExportPacket(const ExportPacket&) = delete;
  ExportPacket& operator=(const ExportPacket&) = delete;
  ::Packet* get() const { return packet_; }
  int32_t Command() const;

 private:
  ::Packet* packet_;
};

}  // namespace kx::test
