#include "simulation.h"

#include <array>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <tuple>

#include "fake_desktop.h"
#include "messaging/agent_messages.h"
#include "messaging/post_send.h"
#include "region/agent_registry.h"
#include "region/check_region.h"
#include "region/message_queue.h"
#include "region/shared_store.h"

namespace kx::sim {

namespace {

using test::FakeAgent;
using test::FakeDesktop;
using test::FakeWindows;

enum Op : uint32_t {
  kPost,
  kRequest,
  kPump,
  kStart,
  kDisconnect,
  kKill,
  kHang,
  kStop,
  kResume,
  kHostile,
  kStore,
  kOpCount,
};

constexpr size_t kSlots = 8;
constexpr int32_t kPostCommand = 1;
constexpr int32_t kRequestCommand = 2;
constexpr int32_t kReplyCommand = 3;
// How deep a listener's request inside another request's answer may go.
constexpr int kMaxNesting = 2;

std::string SlotName(size_t slot) {
  if (slot == 0) {
    return "kx_im_name_";
  }
  if (slot == 1) {
    return "kx_vnlauncher_name_";
  }
  return "kx_vngame_" + std::to_string(slot) + "_name_";
}

// Who sent a message to whom: slots and the generations (connections) of
// both ends.
using Route = std::tuple<uint32_t, uint32_t, uint32_t, uint32_t>;

class World;

class SimListener : public CShareAgentListener {
 public:
  SimListener(World& world, uint32_t slot) : world_(&world), slot_(slot) {}
  void OnMessage(const Packet& packet, int64_t sender, Packet* reply) override;
  void OnWake(const wchar_t* text) override;

 private:
  World* world_;
  uint32_t slot_;
};

struct Slot {
  std::unique_ptr<FakeAgent> link;
  std::unique_ptr<SimListener> listener;
  uint32_t generation = 0;
  FakeWindows::State state = FakeWindows::State::kPumping;
  int64_t wakesOwed = 0;
};

class World {
 public:
  World() {
    for (uint32_t i = 0; i < kSlots; ++i) {
      slots_[i].listener = std::make_unique<SimListener>(*this, i);
    }
  }

  Outcome Run(const std::vector<Step>& steps) {
    for (size_t i = 0; i < steps.size() && outcome_.failure.empty(); ++i) {
      outcome_.failedAt = i;
      Do(steps[i]);
      CheckAfterStep();
    }
    if (outcome_.failure.empty()) {
      outcome_.failedAt = steps.size();
      Drain();
    }
    return outcome_;
  }

  void Fail(const std::string& why) {
    if (outcome_.failure.empty()) {
      outcome_.failure = why;
    }
  }

  // A post arrived at `slot`.
  void Received(uint32_t slot, const Packet& packet, bool isRequest, Packet* reply) {
    Packet read = packet;
    const auto from = static_cast<uint32_t>(read.ReadInt32());
    const auto fromGeneration = static_cast<uint32_t>(read.ReadInt32());
    const auto to = static_cast<uint32_t>(read.ReadInt32());
    const auto toGeneration = static_cast<uint32_t>(read.ReadInt32());
    const int32_t sequence = read.ReadInt32();
    if (to != slot || toGeneration != slots_[slot].generation) {
      Fail("slot " + std::to_string(slot) + " received a message for slot " + std::to_string(to));
      return;
    }
    if (isRequest) {
      Answer(slot, from, sequence, reply);
      return;
    }
    if (packet.command != kPostCommand) {
      Fail("a post arrived with command " + std::to_string(packet.command));
      return;
    }
    std::deque<int32_t>& pending = pendingPosts_[{from, fromGeneration, to, toGeneration}];
    if (pending.empty() || pending.front() != sequence) {
      Fail("post " + std::to_string(sequence) + " from slot " + std::to_string(from) +
           " arrived out of order or twice at slot " + std::to_string(slot));
      return;
    }
    pending.pop_front();
  }

  void Woken(uint32_t slot, const wchar_t* text) {
    if (text == nullptr || *text != L'\0') {
      Fail("a wake carried a text");
    }
    if (--slots_[slot].wakesOwed < 0) {
      Fail("slot " + std::to_string(slot) + " was woken more often than started again");
    }
  }

 private:
  bool Alive(uint32_t slot) const {
    const Slot& s = slots_[slot];
    return s.link && s.link->IsOpen();
  }

  RegionView View() { return RegionView(desktop_.bytes.data(), desktop_.bytes.size()); }

  Packet Message(int32_t command, uint32_t from, uint32_t to, int32_t sequence) {
    Packet packet;
    packet.command = command;
    packet.WriteInt32(static_cast<int32_t>(from));
    packet.WriteInt32(static_cast<int32_t>(slots_[from].generation));
    packet.WriteInt32(static_cast<int32_t>(to));
    packet.WriteInt32(static_cast<int32_t>(slots_[to].generation));
    packet.WriteInt32(sequence);
    return packet;
  }

  void Do(const Step& step) {
    const uint32_t slot = step.a % kSlots;
    const uint32_t other = step.b % kSlots;
    switch (step.op % kOpCount) {
      case kPost:
        DoPost(slot, other);
        break;
      case kRequest:
        DoRequest(slot, other, 0);
        break;
      case kPump:
        if (Alive(slot) && slots_[slot].state == FakeWindows::State::kPumping) {
          for (uint32_t i = 0; i <= step.c % 4; ++i) {
            desktop_.windows.PumpOne(slots_[slot].link->Window());
          }
        }
        break;
      case kStart:
        DoStart(slot);
        break;
      case kDisconnect:
        if (Alive(slot)) {
          slots_[slot].link.reset();
        }
        break;
      case kKill:
        if (Alive(slot)) {
          slots_[slot].link->Kill(desktop_.windows);
          ++outcome_.kills;
        }
        break;
      case kHang:
      case kStop:
        if (Alive(slot)) {
          slots_[slot].state = step.op % kOpCount == kHang ? FakeWindows::State::kHung
                                                           : FakeWindows::State::kStopped;
          desktop_.windows.SetState(slots_[slot].link->Window(), slots_[slot].state);
        }
        break;
      case kResume:
        if (Alive(slot)) {
          slots_[slot].state = FakeWindows::State::kPumping;
          desktop_.windows.SetState(slots_[slot].link->Window(), slots_[slot].state);
        }
        break;
      case kHostile:
        DoHostile(slot, other, step.c);
        break;
      case kStore:
        DoStore(slot, step.b % 16, static_cast<int32_t>(step.c));
        break;
      default:
        break;
    }
  }

  void DoPost(uint32_t from, uint32_t to) {
    if (!Alive(from) || from == to) {
      return;
    }
    const int32_t sequence = nextSequence_++;
    const bool live = Alive(to);
    const bool posted = PostToAgent(*slots_[from].link, SlotName(to).c_str(),
                                    Message(kPostCommand, from, to, sequence));
    ++outcome_.posts;
    if (posted && !live) {
      Fail("a post to a dead or absent agent reported success");
    }
    if (live && !posted) {
      Fail("a post to a live agent failed");
    }
    if (posted) {
      pendingPosts_[{from, slots_[from].generation, to, slots_[to].generation}].push_back(sequence);
    }
  }

  void DoRequest(uint32_t from, uint32_t to, int nesting) {
    if (!Alive(from) || from == to || nesting > kMaxNesting) {
      return;
    }
    const int32_t sequence = nextSequence_++;
    const bool answering = Alive(to) && slots_[to].state == FakeWindows::State::kPumping;
    Packet reply;
    reply.command = 0x77;
    ++outcome_.requests;
    const SendResult result = SendToAgent(*slots_[from].link, SlotName(to).c_str(),
                                          Message(kRequestCommand, from, to, sequence), reply);
    if (result != SendReplied) {
      if (answering) {
        Fail("a request to a live, pumping agent failed with " + std::to_string(result));
      }
      if (reply.command != 0x77) {
        Fail("a failed request changed its reply packet");
      }
      return;
    }
    ++outcome_.replies;
    if (!answering) {
      Fail("a request to an agent that could not answer reported a reply");
      return;
    }
    const int32_t replied = reply.ReadInt32();
    const int32_t by = reply.ReadInt32();
    if (reply.command != kReplyCommand || replied != sequence || by != static_cast<int32_t>(to)) {
      Fail("request " + std::to_string(sequence) + " got the reply to " + std::to_string(replied) +
           " from slot " + std::to_string(by));
    }
  }

 public:
  // The reply a listener builds; now and then it asks its requester
  // something back first, so that requests cross.
  void Answer(uint32_t slot, uint32_t requester, int32_t sequence, Packet* reply) {
    if (reply == nullptr) {
      Fail("a request arrived without a reply packet");
      return;
    }
    if (sequence % 5 == 0) {
      ++nesting_;
      DoRequest(slot, requester, nesting_);
      --nesting_;
    }
    reply->command = kReplyCommand;
    reply->WriteInt32(sequence);
    reply->WriteInt32(static_cast<int32_t>(slot));
  }

 private:
  void DoStart(uint32_t slot) {
    Slot& s = slots_[slot];
    if (Alive(slot)) {
      FakeAgent second(desktop_, SlotName(slot).c_str(), nullptr);
      if (second.Outcome() != ConnectResult::kNameHeld) {
        Fail("a second start under a live name did not find it held");
      }
      ++s.wakesOwed;
      return;
    }
    s.link.reset();
    ++s.generation;
    s.state = FakeWindows::State::kPumping;
    s.wakesOwed = 0;
    s.link = std::make_unique<FakeAgent>(desktop_, SlotName(slot).c_str(), s.listener.get());
    if (!s.link->IsOpen()) {
      Fail("connecting under a free or dead name failed");
    }
  }

  // A node of some agent's queue, to aim a hostile word at, or a word of
  // no meaning.
  int64_t AimedWord(uint32_t target, uint32_t choice) {
    RegionView view = View();
    if (!Alive(target) || choice % 3 == 0) {
      return static_cast<int64_t>(choice) - 0x40000000;
    }
    const RegionOffset record = ResolveAgentRecord(view, slots_[target].link->SelfNode());
    if (record == 0) {
      return 0;
    }
    const RegionOffset head = choice % 3 == 1 ? PostQueueOf(record) : DirectQueueOf(record);
    const RegionOffset oldest = OldestMessage(view, head);
    return oldest != 0 ? oldest : slots_[target].link->SelfNode();
  }

  void DoHostile(uint32_t slot, uint32_t aimedAt, uint32_t choice) {
    if (!Alive(slot) || slots_[slot].state != FakeWindows::State::kPumping) {
      return;
    }
    constexpr uint32_t kMessages[] = {WM_AGENT_POST, WM_AGENT_SEND, WM_AGENT_WAKE};
    const uint32_t message = kMessages[choice % 3];
    const int64_t wParam = AimedWord(aimedAt, choice / 3);
    const int64_t lParam = AimedWord(aimedAt, choice / 7);
    ++outcome_.hostileWords;
    // A hostile post notification makes the receiver take its oldest post
    // early: still once, still in order.
    (void)desktop_.windows.Deliver(slots_[slot].link->Window(), message,
                                   static_cast<uint64_t>(wParam), lParam);
  }

  void DoStore(uint32_t slot, uint32_t key, int32_t value) {
    if (!Alive(slot)) {
      return;
    }
    FakeAgent& link = *slots_[slot].link;
    const std::string name = "sim.key." + std::to_string(key);
    LockGuard guard(link.Lock());
    if (value % 3 == 0) {
      const bool removed = StoreRemove(link.Region(), name.c_str());
      if (removed != (store_.count(key) != 0)) {
        Fail("removing " + name + " reported " + std::to_string(removed));
      }
      store_.erase(key);
      return;
    }
    if (!StoreSet(link.Region(), name.c_str(), CellValue::Int32(value))) {
      Fail("storing " + name + " failed");
      return;
    }
    store_[key] = value;
    const std::optional<StoredValue> read = StoreLookup(link.Region(), name.c_str());
    if (!read || read->number != value) {
      Fail("reading " + name + " back gave another value");
    }
  }

  void CheckAfterStep() {
    if (desktop_.mutex.doubleTakes != 0) {
      Fail("a lock level was held across a window message");
    }
    if (desktop_.mutex.Held()) {
      Fail("a step ended holding the region's mutex");
    }
    const RegionCheckResult check = CheckRegion(View());
    if (!check.ok) {
      Fail("CheckRegion: " + check.violation);
    }
  }

  // Lets every live agent run until nothing is queued, and checks that every
  // post between live agents and every wake arrived.
  void Drain() {
    for (uint32_t slot = 0; slot < kSlots; ++slot) {
      if (Alive(slot)) {
        slots_[slot].state = FakeWindows::State::kPumping;
        desktop_.windows.SetState(slots_[slot].link->Window(), slots_[slot].state);
      }
    }
    for (int round = 0; round < 4; ++round) {
      for (uint32_t slot = 0; slot < kSlots; ++slot) {
        if (Alive(slot)) {
          desktop_.windows.PumpAll(slots_[slot].link->Window());
        }
      }
    }
    for (const auto& [route, pending] : pendingPosts_) {
      const auto [from, fromGeneration, to, toGeneration] = route;
      if (!pending.empty() && Alive(to) && slots_[to].generation == toGeneration) {
        Fail("post " + std::to_string(pending.front()) + " from slot " + std::to_string(from) +
             " never arrived at slot " + std::to_string(to));
      }
    }
    for (uint32_t slot = 0; slot < kSlots; ++slot) {
      if (Alive(slot) && slots_[slot].wakesOwed != 0) {
        Fail("slot " + std::to_string(slot) + " missed a wake");
      }
    }
    CheckAfterStep();
  }

  FakeDesktop desktop_;
  std::array<Slot, kSlots> slots_;
  std::map<Route, std::deque<int32_t>> pendingPosts_;
  std::map<uint32_t, int32_t> store_;
  int32_t nextSequence_ = 1;
  int nesting_ = 0;
  Outcome outcome_;
};

void SimListener::OnMessage(const Packet& packet, int64_t, Packet* reply) {
  world_->Received(slot_, packet, packet.command == kRequestCommand, reply);
}

void SimListener::OnWake(const wchar_t* text) {
  world_->Woken(slot_, text);
}

// SplitMix64: the same numbers from the same seed on every platform.
uint64_t NextNumber(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

}  // namespace

std::vector<Step> StepsOf(uint64_t seed, size_t count) {
  // Starts come first, so that most runs have agents to talk to.
  std::vector<Step> steps;
  for (uint32_t slot = 0; slot < kSlots; ++slot) {
    steps.push_back({kStart, slot, 0, 0});
  }
  uint64_t state = seed;
  // Posts, requests and pumps are common; the rest rarer.
  constexpr uint32_t kWeights[kOpCount] = {30, 18, 30, 4, 2, 2, 2, 2, 4, 6, 6};
  uint32_t total = 0;
  for (uint32_t weight : kWeights) {
    total += weight;
  }
  while (steps.size() < count) {
    const uint64_t number = NextNumber(state);
    uint32_t pick = static_cast<uint32_t>(number % total);
    uint32_t op = 0;
    while (pick >= kWeights[op]) {
      pick -= kWeights[op++];
    }
    const uint64_t words = NextNumber(state);
    steps.push_back({op, static_cast<uint32_t>(words), static_cast<uint32_t>(words >> 32),
                     static_cast<uint32_t>(number >> 32)});
  }
  return steps;
}

Outcome Run(const std::vector<Step>& steps) {
  auto world = std::make_unique<World>();
  return world->Run(steps);
}

std::string Describe(const Step& step) {
  static constexpr const char* kNames[kOpCount] = {"post",       "request", "pump", "start",
                                                   "disconnect", "kill",    "hang", "stop",
                                                   "resume",     "hostile", "store"};
  return std::string(kNames[step.op % kOpCount]) + " a=" + std::to_string(step.a % kSlots) +
         " b=" + std::to_string(step.b) + " c=" + std::to_string(step.c);
}

}  // namespace kx::sim
