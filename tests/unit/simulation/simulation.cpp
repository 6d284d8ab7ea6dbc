#include "simulation.h"

#include <array>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <tuple>
#include <utility>

#include "agent_data.h"
#include "crossed_links.h"
#include "fake_desktop.h"
#include "messaging/agent_dispatch.h"
#include "messaging/agent_messages.h"
#include "messaging/post_send.h"
#include "region/agent_registry.h"
#include "region/block_words.h"
#include "region/check_region.h"
#include "region/message_queue.h"
#include "region/name_tree.h"
#include "region/region_access.h"
#include "region/shared_store.h"
#include "region/walk_budget.h"
#include "region_damage.h"

namespace kx::sim {

namespace {

using test::AgentKilled;
using test::FakeAgent;
using test::FakeDesktop;
using test::FakeWindows;
using test::RunningScope;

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
  kKillMidWrite,
  kDamage,
  kCraft,
  kCross,
  kHeld,
  kPlatformMessage,
  kOpCount,
};

// Each kind of step: its name in a failure's step list, and its weight, how
// often it comes in a seed (StepsOf gives the rarest ones their weight by
// the seed's class).
struct StepKind {
  const char* name;
  uint32_t weight;
};

constexpr StepKind kStepKinds[kOpCount] = {
    {"post", 30},
    {"request", 18},
    {"pump", 30},
    {"start", 4},
    {"disconnect", 2},
    {"kill", 2},
    {"hang", 2},
    {"stop", 2},
    {"resume", 4},
    {"hostile", 6},
    {"store", 6},
    {"kill-mid-write", 0},
    {"damage", 0},
    {"craft", 1},
    {"cross", 3},
    {"held", 0},
    {"platform-message", 0},
};

// The link a cross step points at a live block of another structure, and
// the healthy call that then goes over it.
enum CrossedLink : uint32_t {
  // A queue head's prev link, at a stored text, another agent's queued post
  // or another agent's queue head; a post or a request to the queue's agent.
  kCrossedQueueTail,
  // A store entry's value link, at a queued post or an agent's record; a
  // set or a remove of the entry.
  kCrossedStoreValue,
  // A registry node's value link, at another agent's record; a disconnect
  // of the node's agent or, for a dead one, a takeover of its name.
  kCrossedRecord,
  kCrossedLinkCount,
};

// What a killed agent was doing when it stopped.
enum KilledIn : uint32_t {
  kKilledPosting,
  kKilledRequesting,
  kKilledAnswering,
  kKilledPumping,
  kKilledStoring,
  kKilledDisconnecting,
  kKilledInCount,
};

// The most words an operation writes before the kill: connecting, the
// longest, writes a few dozen.
constexpr uint32_t kMaxWritesBeforeKill = 64;

// The words one region operation (one hold of the mutex) may read: a small
// multiple of what the same operation reads on an honest region of the same
// size, counted in words read so that the bound does not depend on the
// machine or the sanitizers. An operation draws its walks from one
// WalkBudget of kWalksPerOperation walks, each step of which reads a few
// words, and around its walks reads a bounded number more. On bytes that
// CheckRegion holds for, a walk meets each block at most once, so the
// region's own block count bounds a walk; on damaged bytes the honest
// region of the same size is the fullest one, a block per 8 bytes of the
// mapping (MaxWalkSteps). A walk that does not end, or a walk per element
// of a crafted structure, passes either bound at once.
constexpr int64_t kReadsPerWalkStep = 4;
constexpr int64_t kReadsAroundWalks = 256;
constexpr int64_t kBoundMultiple = 2;

int64_t ReadBound(int64_t walkSteps) {
  return kBoundMultiple *
         (WalkBudget::kWalksPerOperation * kReadsPerWalkStep * walkSteps + kReadsAroundWalks);
}

// The blocks from the head sentinel to the tail sentinel, as their size
// tags tile the area; MaxWalkSteps when they do not.
int64_t BlockCount(const RegionView& region) {
  int64_t count = 0;
  for (int64_t block = kHeadSentinel; block != kTailSentinel; ++count) {
    const int64_t size = SizeTag(region, block) & kSizeMask;
    if (size <= 0 || count > region.MaxWalkSteps()) {
      return region.MaxWalkSteps();
    }
    block += size;
  }
  return count;
}

// What a region operation throws once it has read past the bound.
struct OperationTooCostly {};

constexpr size_t kSlots = 8;
constexpr int32_t kPostCommand = 1;
constexpr int32_t kRequestCommand = 2;
constexpr int32_t kReplyCommand = 3;
// How deep a listener's request inside another request's answer may go.
constexpr int kMaxNesting = 2;

constexpr uint32_t kKeys = 16;

std::string KeyName(uint32_t key) {
  return "sim.key." + std::to_string(key);
}

// What a store step stores for `value`: a third remove the key, a third
// store the number, a third a text of 12 to 59 bytes, long enough that every
// word past a cell's first eight bytes that a queue link could name lies
// inside the text.
enum StoreAction : uint32_t { kRemoveKey, kStoreNumber, kStoreText };

StoreAction ActionFor(uint32_t value) {
  return static_cast<StoreAction>(value % 3);
}

std::string TextFor(uint32_t value) {
  std::string text = "text " + std::to_string(value) + " ";
  text.resize(12 + value % 48, '.');
  return text;
}

bool ReadsAs(const StoredValue& read, uint32_t value) {
  if (ActionFor(value) == kStoreNumber) {
    return read.tag == ValueTag::kInt32 && read.number == static_cast<int32_t>(value);
  }
  return read.tag == ValueTag::kNarrowText && read.narrow == TextFor(value);
}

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
  // Whether this slot's window still holds requests to answer late.
  bool holdsLateRequests = false;
};

class World : public region_access::Observer, public test::HoldObserver {
 public:
  World() {
    for (uint32_t i = 0; i < kSlots; ++i) {
      slots_[i].listener = std::make_unique<SimListener>(*this, i);
      slotNames_[i] = SlotName(i);
    }
    for (uint32_t key = 0; key < kKeys; ++key) {
      keyNames_[key] = KeyName(key);
    }
    region_access::SetObserver(this);
    desktop_.mutex.holds = this;
  }
  World(const World&) = delete;
  World& operator=(const World&) = delete;
  ~World() override {
    region_access::SetObserver(nullptr);
    region_access::SetReadLimit(0);
    desktop_.mutex.holds = nullptr;
  }

  Outcome Run(const std::vector<Step>& steps) {
    for (size_t i = 0; i < steps.size() && outcome_.failure.empty(); ++i) {
      outcome_.failedAt = i;
      DoGuarded(steps[i]);
      CheckAfterStep();
    }
    if (outcome_.failure.empty()) {
      outcome_.failedAt = steps.size();
      Drain();
    }
    return outcome_;
  }

  // A promise that holds on any bytes broken: the lock, the read bound, a
  // failure that leaves its reply packet alone, a window kept.
  void Fail(const std::string& why) {
    if (outcome_.failure.empty()) {
      outcome_.failure = why;
    }
  }

  // A broken promise about messages, the store, CheckRegion or other agents'
  // data, which damaged bytes void. While an agent is being killed in the
  // middle of an operation it is held back: the kill may have left damage,
  // and then only CheckRegion is asked to name it. The call of a cross step
  // may fail or succeed, over a link that names what it does not own: only
  // what it leaves of other agents' data, checked after the step, counts.
  void Broken(const std::string& why) {
    if (damaged_ || crossing_) {
      return;
    }
    if (killing_) {
      if (heldBack_.empty()) {
        heldBack_ = why;
      }
      return;
    }
    Fail(why);
  }

  void Writing(int64_t) override {
    ++writes_;
    const MessageEndpoint* running = desktop_.windows.Running();
    if (running == nullptr) {
      return;
    }
    if (desktop_.windows.IsKilled(*running)) {
      throw AgentKilled{};
    }
    if (!Doomed(*running) || writesLeft_-- > 0) {
      return;
    }
    doomed_ = nullptr;
    doomsNewAgent_ = false;
    ++outcome_.midWriteKills;
    desktop_.windows.KillRunning();
  }

  void ReadLimitPassed() override {
    region_access::SetReadLimit(0);
    Fail("a region operation read more than " + std::to_string(readBound_) + " words");
    throw OperationTooCostly{};
  }

  void Taken() override {
    holdStart_ = region_access::Reads();
    region_access::SetReadLimit(holdStart_ + readBound_);
  }

  void Given() override {
    region_access::SetReadLimit(0);
    int64_t& most = damaged_ ? outcome_.maxDamagedReads : outcome_.maxHonestReads;
    most = std::max(most, region_access::Reads() - holdStart_);
  }

  // A message arrived at `slot`: a request when it came with a reply packet
  // to fill, else a post.
  void Received(uint32_t slot, const Packet& packet, Packet* reply) {
    if (reply != nullptr && packet.command == kReplyCommand) {
      ReplyTakenAsRequest(slot, packet);
      return;
    }
    Packet read = packet;
    const auto from = static_cast<uint32_t>(read.ReadInt32());
    const auto fromGeneration = static_cast<uint32_t>(read.ReadInt32());
    const auto to = static_cast<uint32_t>(read.ReadInt32());
    const auto toGeneration = static_cast<uint32_t>(read.ReadInt32());
    const int32_t sequence = read.ReadInt32();
    if (to != slot || toGeneration != slots_[slot].generation) {
      Broken("slot " + std::to_string(slot) + " received a message for slot " + std::to_string(to));
      return;
    }
    if (reply != nullptr) {
      if (packet.command != kRequestCommand) {
        Broken("a request arrived with command " + std::to_string(packet.command));
      }
      Answer(slot, from % kSlots, sequence, *reply);
      return;
    }
    if (packet.command != kPostCommand) {
      Broken("a post arrived with command " + std::to_string(packet.command));
      return;
    }
    std::deque<int32_t>& pending = pendingPosts_[{from, fromGeneration, to, toGeneration}];
    if (pending.empty() || pending.front() != sequence) {
      Broken("post " + std::to_string(sequence) + " from slot " + std::to_string(from) +
             " arrived out of order or twice at slot " + std::to_string(slot));
      return;
    }
    pending.pop_front();
  }

  // A reply and a request to the same agent carry the same check value, so
  // a hostile request message naming a reply hands it over as a request.
  // That may happen only to a late reply whose requester left (it is then
  // queued for whoever took the requester's registry node, who cannot tell
  // it from a request); a requester still there releases its late reply.
  void ReplyTakenAsRequest(uint32_t slot, const Packet& packet) {
    Packet read = packet;
    const auto owed = lateRequests_.find(read.ReadInt32());
    const bool leftBehind =
        owed != lateRequests_.end() &&
        (owed->second.first != slot || owed->second.second != slots_[slot].generation);
    if (!hostileDelivery_ || !leftBehind) {
      Broken("slot " + std::to_string(slot) + " took a reply as a request");
    }
  }

  void Woken(uint32_t slot, const wchar_t* text) {
    if (text == nullptr || *text != L'\0') {
      Broken("a wake carried a text");
    }
    if (--slots_[slot].wakesOwed < 0) {
      Broken("slot " + std::to_string(slot) + " was woken more often than started again");
    }
  }

 private:
  bool Alive(uint32_t slot) const {
    const Slot& s = slots_[slot];
    return s.link && s.link->IsOpen() && !desktop_.windows.IsKilled(*s.link);
  }

  bool Pumping(uint32_t slot) const {
    return Alive(slot) && slots_[slot].state == FakeWindows::State::kPumping;
  }

  // Whether the agent whose code runs is the one to die at its next write:
  // the agent of a slot, or the one a start is making.
  bool Doomed(const MessageEndpoint& running) const {
    if (&running == doomed_) {
      return true;
    }
    if (!doomsNewAgent_) {
      return false;
    }
    for (const Slot& s : slots_) {
      if (s.link.get() == &running) {
        return false;
      }
    }
    return true;
  }

  // A step, with the throws that stop it: a killed agent's, which its
  // operation's caller takes as the platform takes a process's death, and
  // an operation's that read past the bound, which has failed the run.
  void DoGuarded(const Step& step) {
    try {
      Do(step);
    } catch (const AgentKilled&) {
    } catch (const OperationTooCostly&) {
    }
    doomed_ = nullptr;
    doomsNewAgent_ = false;
    crossing_ = false;
    ReapKilled();
  }

  // Agents killed in the step end as a killed process does; no frame of
  // theirs is left.
  void ReapKilled() {
    for (Slot& s : slots_) {
      if (s.link && desktop_.windows.IsKilled(*s.link)) {
        s.link->Kill(desktop_.windows);
        ++outcome_.kills;
      }
    }
    desktop_.windows.ForgetKilled();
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
        DoPump(slot, step.c % 4 + 1);
        break;
      case kStart:
        DoStart(slot);
        break;
      case kDisconnect:
        DoDisconnect(slot);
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
        DoStore(slot, step.b % kKeys, step.c);
        break;
      case kKillMidWrite:
        DoKillMidWrite(slot, step.b, step.c);
        break;
      case kDamage:
        DoDamage(uint64_t{step.b} << 32 | step.c);
        break;
      case kCraft:
        DoCraft(slot, step.b, step.c);
        break;
      case kCross:
        DoCross(slot, other, step.c);
        break;
      case kHeld:
        DoHeld(slot, other, step.c);
        break;
      case kPlatformMessage:
        DoPostedPlatformMessage(slot, step.c);
        break;
      default:
        break;
    }
  }

  void DoPost(uint32_t from, uint32_t to) {
    if (!Alive(from) || from == to) {
      return;
    }
    MayChangeAgent(to);
    const int32_t sequence = nextSequence_++;
    const bool live = Alive(to);
    ++outcome_.posts;
    const RunningScope running(desktop_.windows, *slots_[from].link);
    const bool posted = PostToAgent(*slots_[from].link, SlotName(to).c_str(),
                                    Message(kPostCommand, from, to, sequence)) == PostEnd::kQueued;
    if (posted && !live) {
      Broken("a post to a dead or absent agent reported success");
    }
    if (live && !posted) {
      Broken("a post to a live agent failed");
    }
    if (posted) {
      pendingPosts_[{from, slots_[from].generation, to, slots_[to].generation}].push_back(sequence);
    }
  }

  void DoRequest(uint32_t from, uint32_t to, int nesting) {
    if (!Alive(from) || from == to || nesting > kMaxNesting) {
      return;
    }
    // The reply is queued for the requester.
    MayChangeAgent(from);
    MayChangeAgent(to);
    const int32_t sequence = nextSequence_++;
    const bool answering = Pumping(to);
    const bool stopped = Alive(to) && slots_[to].state == FakeWindows::State::kStopped;
    Packet reply;
    reply.command = 0x77;
    ++outcome_.requests;
    const RunningScope running(desktop_.windows, *slots_[from].link);
    const RequestEnd end = RequestToAgent(*slots_[from].link, SlotName(to).c_str(),
                                          Message(kRequestCommand, from, to, sequence), reply);
    if (end != RequestEnd::kReplied) {
      // A stopped addressee keeps the request and answers it late, when it
      // is pumped again: its reply then goes to this requester's queue.
      if (stopped) {
        slots_[to].holdsLateRequests = true;
        lateRequests_[sequence] = {from, slots_[from].generation};
      }
      // An addressee killed while it answered owes no reply.
      if (answering && Alive(to)) {
        Broken("a request to a live, pumping agent failed with " +
               std::to_string(static_cast<int32_t>(end)));
      }
      if (reply.command != 0x77) {
        Fail("a failed request changed its reply packet");
      }
      return;
    }
    ++outcome_.replies;
    if (!answering || !Alive(to)) {
      Broken("a request to an agent that could not answer reported a reply");
      return;
    }
    const int32_t replied = reply.ReadInt32();
    const int32_t by = reply.ReadInt32();
    if (reply.command != kReplyCommand || replied != sequence || by != static_cast<int32_t>(to)) {
      Broken("request " + std::to_string(sequence) + " got the reply to " +
             std::to_string(replied) + " from slot " + std::to_string(by));
    }
  }

 public:
  // The reply a listener builds; now and then it asks its requester
  // something back first, so that requests cross.
  void Answer(uint32_t slot, uint32_t requester, int32_t sequence, Packet& reply) {
    if (sequence % 5 == 0) {
      const Nested nested(nesting_);
      DoRequest(slot, requester, nesting_);
    }
    reply.command = kReplyCommand;
    reply.WriteInt32(sequence);
    reply.WriteInt32(static_cast<int32_t>(slot));
  }

 private:
  // The flag is set for the scope, also when a kill ends it early.
  class Flagged {
   public:
    explicit Flagged(bool& flag) : flag_(&flag) { *flag_ = true; }
    Flagged(const Flagged&) = delete;
    Flagged& operator=(const Flagged&) = delete;
    ~Flagged() { *flag_ = false; }

   private:
    bool* flag_;
  };

  // One level deeper for the scope, also when a kill ends it early.
  class Nested {
   public:
    explicit Nested(int& nesting) : nesting_(&nesting) { ++*nesting_; }
    Nested(const Nested&) = delete;
    Nested& operator=(const Nested&) = delete;
    ~Nested() { --*nesting_; }

   private:
    int* nesting_;
  };

  // What pumping the slot's window may change: its own data, and, while it
  // holds requests to answer late, any agent's, since a late answer's reply
  // goes to whoever holds the requester's registry node by then (the
  // requester, or, once it left, another agent whose node took the offset).
  void MayChangeByPumping(uint32_t slot) {
    MayChangeAgent(slot);
    if (slots_[slot].holdsLateRequests) {
      mayChange_.everything = true;
    }
  }

  void DoPump(uint32_t slot, uint32_t messages) {
    if (!Pumping(slot)) {
      return;
    }
    MayChangeByPumping(slot);
    const uint64_t window = slots_[slot].link->Window();
    for (uint32_t i = 0; i < messages; ++i) {
      desktop_.windows.PumpOne(window);
    }
    if (desktop_.windows.Queued(window) == 0) {
      slots_[slot].holdsLateRequests = false;
    }
  }

  void DoStart(uint32_t slot) {
    MayChangeAgent(slot);
    Slot& s = slots_[slot];
    if (Alive(slot)) {
      FakeAgent second(desktop_, SlotName(slot).c_str(), nullptr);
      if (second.Outcome() != ConnectResult::kNameHeld) {
        Broken("a second start under a live name did not find it held");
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
      Broken("connecting under a free or dead name failed");
    }
  }

  void DoDisconnect(uint32_t slot) {
    if (!Alive(slot)) {
      return;
    }
    MayChangeAgent(slot);
    slots_[slot].link->Disconnect();
    slots_[slot].link.reset();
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
    if (!Pumping(slot)) {
      return;
    }
    if (choice % 2 == 1) {
      DoSystemMessage(slot, aimedAt, choice / 2);
      return;
    }
    // The receiver's own data only: a post notification has it take its own
    // oldest post.
    MayChangeAgent(slot);
    constexpr uint32_t kMessages[] = {WM_AGENT_POST, WM_AGENT_SEND, WM_AGENT_WAKE};
    const uint32_t message = kMessages[choice / 2 % 3];
    const int64_t wParam = AimedWord(aimedAt, choice / 6);
    const int64_t lParam = AimedWord(aimedAt, choice / 14);
    ++outcome_.hostileWords;
    // A hostile post notification makes the receiver take its oldest post
    // early: still once, still in order.
    const Flagged hostile(hostileDelivery_);
    (void)desktop_.windows.Deliver(slots_[slot].link->Window(), message,
                                   static_cast<uint64_t>(wParam), lParam);
  }

  // A creation notice whose parameter is null, random or another agent's
  // endpoint, a destruction notice or a close, sent by somebody else: the
  // window keeps its endpoint, and the agent answers as before (which the
  // next requests to it check).
  void DoSystemMessage(uint32_t slot, uint32_t other, uint32_t choice) {
    constexpr uint32_t kMessages[] = {kWindowNcCreate, test::kWmNcDestroy, kWindowClose};
    const uint32_t message = kMessages[choice % 3];
    int64_t forged = static_cast<int64_t>(choice) * 0x10001;
    if (choice / 3 % 3 == 0) {
      forged = 0;
    } else if (choice / 3 % 3 == 1 && slots_[other % kSlots].link) {
      forged = static_cast<int64_t>(reinterpret_cast<uintptr_t>(slots_[other % kSlots].link.get()));
    }
    ++outcome_.systemMessages;
    FakeAgent& agent = *slots_[slot].link;
    // On damaged bytes another agent's operation may have destroyed the
    // window already.
    const bool attached = desktop_.windows.EndpointOf(agent.Window()) == &agent;
    (void)desktop_.windows.Deliver(agent.Window(), message, 0, forged);
    if (attached && desktop_.windows.EndpointOf(agent.Window()) != &agent) {
      Fail("a system message from somebody else took slot " + std::to_string(slot) +
           "'s window from it");
    }
  }

  // A timer message (whose lParam the platform's dispatch would call) or a
  // message of no meaning to the agent, posted by somebody else and pumped:
  // nothing is called and nothing of the region changes.
  void DoPostedPlatformMessage(uint32_t slot, uint32_t choice) {
    if (!Pumping(slot)) {
      return;
    }
    constexpr uint32_t kMessages[] = {kWindowTimer, kWindowSysTimer, 0x0400, 0x0012};
    FakeAgent& agent = *slots_[slot].link;
    ++outcome_.systemMessages;
    // Everything queued before the message goes first, as a pump does.
    MayChangeByPumping(slot);
    DrainWindow(agent.Window());
    slots_[slot].holdsLateRequests = false;
    const int64_t writesBefore = writes_;
    if (!desktop_.windows.PostAgentMessage(agent.Window(), kMessages[choice % 4], 1,
                                           static_cast<int64_t>(choice) * 0x10001)) {
      return;
    }
    desktop_.windows.PumpOne(agent.Window());
    if (desktop_.windows.timerCalls != 0) {
      Fail("a pump dispatched a timer message to slot " + std::to_string(slot) + "'s window");
    }
    if (writes_ != writesBefore) {
      Fail("a platform message from somebody else wrote the region");
    }
  }

  // Another process holds the mutex past the lock's limit while the agent
  // posts, requests or uses the store: each gives its failure result and
  // no byte of the region changes.
  void DoHeld(uint32_t slot, uint32_t other, uint32_t choice) {
    if (!Alive(slot)) {
      return;
    }
    FakeAgent& agent = *slots_[slot].link;
    const RunningScope running(desktop_.windows, agent);
    const int64_t writesBefore = writes_;
    ++outcome_.heldOperations;
    desktop_.mutex.heldElsewhere = true;
    const std::string peer = SlotName(other);
    const std::string key = KeyName(choice % kKeys);
    Packet reply;
    reply.command = 0x77;
    bool failed = true;
    switch (choice / kKeys % 4) {
      case 0:
        failed = PostToAgent(agent, peer.c_str(), Message(kPostCommand, slot, other, 0)) ==
                 PostEnd::kRegionBusy;
        break;
      case 1:
        failed = RequestToAgent(agent, peer.c_str(), Message(kRequestCommand, slot, other, 0),
                                reply, 100) == RequestEnd::kRegionBusy &&
                 reply.command == 0x77;
        break;
      case 2: {
        LockGuard guard(agent.Lock());
        failed = !guard.Held();
        break;
      }
      default:
        failed = RequestToAgent(agent, peer.c_str(), Message(kRequestCommand, slot, other, 0),
                                reply) == RequestEnd::kRegionBusy;
        break;
    }
    desktop_.mutex.heldElsewhere = false;
    if (!failed) {
      Fail("an operation under a held mutex did not give its failure result");
    }
    if (writes_ != writesBefore || agent.Lock().LockCount() != 0) {
      Fail("an operation under a held mutex wrote the region or kept a level");
    }
  }

  void DoStore(uint32_t slot, uint32_t key, uint32_t value) {
    if (!Alive(slot)) {
      return;
    }
    MayChangeEntry(key);
    FakeAgent& link = *slots_[slot].link;
    const std::string name = KeyName(key);
    const RunningScope running(desktop_.windows, link);
    LockGuard guard(link.Lock());
    // An agent killed in the middle of a store operation leaves the key as
    // it was or as it was to become.
    const bool known = unknownKeys_.count(key) == 0;
    unknownKeys_.insert(key);
    if (ActionFor(value) == kRemoveKey) {
      const bool removed = StoreRemove(link.Region(), name.c_str());
      if (known && removed != (store_.count(key) != 0)) {
        Broken("removing " + name + " reported " + std::to_string(removed));
      }
      store_.erase(key);
      unknownKeys_.erase(key);
      return;
    }
    const std::string text = TextFor(value);
    const CellValue cell = ActionFor(value) == kStoreNumber
                               ? CellValue::Int32(static_cast<int32_t>(value))
                               : CellValue::Narrow(text.c_str(), static_cast<int32_t>(text.size()));
    if (!StoreSet(link.Region(), name.c_str(), cell)) {
      Broken("storing " + name + " failed");
      return;
    }
    store_[key] = value;
    unknownKeys_.erase(key);
    const std::optional<StoredValue> read = StoreLookup(link.Region(), name.c_str());
    if (!read || !ReadsAs(*read, value)) {
      Broken("reading " + name + " back gave another value");
    }
  }

  // Kills an agent after its k-th region write in an operation of its own:
  // a post, a request, the answer to one, taking what its window was sent,
  // a store operation, a disconnect, or for a free slot the connect.
  void DoKillMidWrite(uint32_t slot, uint32_t writes, uint32_t choice) {
    writesLeft_ = writes % kMaxWritesBeforeKill;
    killing_ = true;
    const uint32_t other = (slot + 1 + choice / kKilledInCount % (kSlots - 1)) % kSlots;
    if (!Alive(slot)) {
      doomsNewAgent_ = true;
      DoStart(slot);
      return;
    }
    doomed_ = slots_[slot].link.get();
    switch (choice % kKilledInCount) {
      case kKilledPosting:
        DoPost(slot, other);
        break;
      case kKilledRequesting:
        DoRequest(slot, other, 0);
        break;
      case kKilledAnswering:
        DoRequest(other, slot, 0);
        break;
      case kKilledPumping:
        DoPump(slot, 4);
        break;
      case kKilledStoring:
        DoStore(slot, choice / 64 % kKeys, choice / 1024);
        break;
      default:
        MayChangeAgent(slot);
        slots_[slot].link->Disconnect();
        break;
    }
  }

  // The records and the oldest queue nodes of live agents: the words a
  // damaging process would aim at.
  std::vector<RegionOffset> DamageTargets() {
    std::vector<RegionOffset> targets;
    const RegionView view = View();
    for (uint32_t slot = 0; slot < kSlots; ++slot) {
      if (!Alive(slot)) {
        continue;
      }
      const RegionOffset record = ResolveAgentRecord(view, slots_[slot].link->SelfNode());
      if (record == 0) {
        continue;
      }
      targets.push_back(record);
      for (const RegionOffset head : {PostQueueOf(record), DirectQueueOf(record)}) {
        if (const RegionOffset oldest = OldestMessage(view, head); oldest != 0) {
          targets.push_back(oldest);
        }
      }
    }
    return targets;
  }

  void DoDamage(uint64_t choice) {
    mayChange_.everything = true;
    RegionView view = View();
    DamageWord(view, DamageTargets(), choice);
    ++outcome_.damagedWords;
    damaged_ = true;
  }

  // A long free list out of address order, or many crafted nodes out of
  // address order in a live agent's direct queue. A shape that CheckRegion
  // takes for a healthy region must keep every promise; one it names is
  // damage.
  void DoCraft(uint32_t slot, uint32_t count, uint32_t seed) {
    RegionView view = View();
    bool crafted = false;
    if (count % 2 == 0) {
      crafted = CraftFreeList(view, 64 + count / 2 % 2048, seed);
    } else if (Alive(slot)) {
      MayChangeAgent(slot);
      const RegionOffset record = ResolveAgentRecord(view, slots_[slot].link->SelfNode());
      crafted = record != 0 && CraftQueue(view, DirectQueueOf(record), 16 + count / 2 % 512, seed);
    }
    if (!crafted) {
      return;
    }
    ++outcome_.craftedShapes;
    if (!CheckRegion(view).ok) {
      ++outcome_.rejectedShapes;
      damaged_ = true;
    }
  }

  // Points one link of a structure at a live block of another, as a hostile
  // process can, runs the healthy call that goes over the link, and puts
  // the word back unless the call rewrote it or released its structure. The
  // call may fail; what it must not do is change what another agent or
  // entry holds, the block the link named included.
  void DoCross(uint32_t slot, uint32_t other, uint32_t choice) {
    crossing_ = true;
    // The calling agents are live ones, the first from the slots the step
    // names: most runs have dead agents.
    const uint32_t live = LiveSlot(slot, 0);
    switch (choice % kCrossedLinkCount) {
      case kCrossedQueueTail:
        CrossQueueTail(live, LiveSlot(other, 1u << live), choice / kCrossedLinkCount);
        break;
      case kCrossedStoreValue:
        CrossStoreValue(live, choice / kCrossedLinkCount);
        break;
      default:
        CrossRecord(slot, other);
        break;
    }
    crossing_ = false;
  }

  // Points the word at `at`, counted as a crossed link.
  PointedWord Point(int64_t offset, int32_t at) {
    RegionView view = View();
    ++outcome_.crossedLinks;
    return PointWord(view, offset, at);
  }

  // The tail link of one of a live agent's queues, at a stored text, a post
  // queued for another agent or another agent's queue head, then a post or
  // a request to it: the append writes its node's offset into the tail's
  // next link.
  void CrossQueueTail(uint32_t slot, uint32_t from, uint32_t choice) {
    if (slot == kSlots || from == kSlots) {
      return;
    }
    RegionView view = View();
    const RegionOffset record = ResolveAgentRecord(view, slots_[slot].link->SelfNode());
    const uint32_t others = 1u << slot | 1u << from;
    const RegionOffset otherRecord = AgentRecord(view, slotNames_, others, choice / 8);
    const RegionOffset otherHead = otherRecord == 0      ? 0
                                   : choice / 4 % 2 == 0 ? PostQueueOf(otherRecord)
                                                         : DirectQueueOf(otherRecord);
    const RegionOffset victim =
        FirstThere({StoredTextCell(view, keyNames_, choice / 8),
                    QueuedPost(view, slotNames_, others, choice / 8), otherHead},
                   choice / 2);
    if (record == 0 || victim == 0) {
      return;
    }
    const bool posting = choice % 2 == 0;
    const RegionOffset head = posting ? PostQueueOf(record) : DirectQueueOf(record);
    const PointedWord tail = Point(int64_t{head} + kQueuePrev, victim);
    if (posting) {
      DoPost(from, slot);
    } else {
      DoRequest(from, slot, 0);
    }
    if (ResolveAgentRecord(view, slots_[slot].link->SelfNode()) == record) {
      PutBack(view, tail);
    }
  }

  // A stored entry's value link at a queued post or an agent's record,
  // then a set or a remove of the entry: either releases the old cell the
  // link names.
  void CrossStoreValue(uint32_t slot, uint32_t choice) {
    RegionView view = View();
    const uint32_t key = StoredKey(choice);
    const RegionOffset node = FindNode(view, kStoreRoot, keyNames_[key].c_str());
    const RegionOffset victim = FirstThere(
        {QueuedPost(view, slotNames_, 0, choice), AgentRecord(view, slotNames_, 0, choice)}, 0);
    if (slot == kSlots || node == 0 || victim == 0) {
      return;
    }
    const PointedWord value = Point(int64_t{node} + kNodeValue, victim);
    DoStore(slot, key, choice / 8);
    if (FindNode(view, kStoreRoot, keyNames_[key].c_str()) == node) {
      PutBack(view, value);
    }
  }

  // A registry node's value link at another agent's record, then the
  // node's agent disconnects (tearing its record down) or, when it is dead,
  // its name is taken over (resetting the record, or waking its holder).
  void CrossRecord(uint32_t slot, uint32_t other) {
    RegionView view = View();
    const RegionOffset node = FindAgentNode(view, slotNames_[slot].c_str());
    const RegionOffset otherNode = FindAgentNode(view, slotNames_[other].c_str());
    const RegionOffset victim = otherNode == 0 ? 0 : ResolveAgentRecord(view, otherNode);
    if (slot == other || node == 0 || victim == 0) {
      return;
    }
    const PointedWord record = Point(int64_t{node} + kNodeValue, victim);
    if (Alive(slot)) {
      DoDisconnect(slot);
    } else {
      DoStart(slot);
    }
    if (FindAgentNode(view, slotNames_[slot].c_str()) == node) {
      PutBack(view, record);
    }
  }

  // The key `choice` picks among those stored; any key when none is.
  uint32_t StoredKey(uint32_t choice) const {
    for (uint32_t i = 0; i < kKeys; ++i) {
      const uint32_t key = (choice + i) % kKeys;
      if (store_.count(key) != 0) {
        return key;
      }
    }
    return 0;
  }

  // The first live agent from `slot` on whose slot is not in the mask
  // `except`; kSlots when there is none.
  uint32_t LiveSlot(uint32_t slot, uint32_t except) const {
    for (uint32_t i = 0; i < kSlots; ++i) {
      const uint32_t live = (slot + i) % kSlots;
      if ((except >> live & 1) == 0 && Alive(live)) {
        return live;
      }
    }
    return kSlots;
  }

  // What the step under way may change: the agents (by slot) and the store
  // entries (by key) whose operations it calls, everything for damage and
  // the final drain. Each step names them as it calls.
  struct MayChange {
    uint32_t agents = 0;
    uint32_t entries = 0;
    bool everything = false;
  };

  void MayChangeAgent(uint32_t slot) { mayChange_.agents |= 1u << slot; }
  void MayChangeEntry(uint32_t key) { mayChange_.entries |= 1u << key; }

  // What every agent and entry holds, as its name reaches it.
  struct Holdings {
    std::array<AgentData, kSlots> agents;
    std::array<std::vector<uint8_t>, kKeys> entries;
  };

  void ReadHoldings(Holdings& now) {
    const RegionView view = View();
    for (uint32_t slot = 0; slot < kSlots; ++slot) {
      ReadAgentData(view, slotNames_[slot].c_str(), now.agents[slot]);
    }
    for (uint32_t key = 0; key < kKeys; ++key) {
      ReadEntryData(view, keyNames_[key].c_str(), now.entries[key]);
    }
  }

  // Every agent and entry that the step did not call on holds what it held
  // before: its registration and record, its queued posts and direct queue,
  // the entry's value. One word of a hostile process, or a healthy call over
  // it, must not reach another's data.
  void CheckOthersAsTheyWere() {
    const MayChange allowed = std::exchange(mayChange_, MayChange{});
    // Every region operation writes words through the view (a packet's
    // bytes go with the node words that link it): a step that wrote none
    // changed nothing.
    if (damaged_ || writes_ == writesAtLastRead_) {
      return;
    }
    writesAtLastRead_ = writes_;
    Holdings& now = reading_;
    ReadHoldings(now);
    for (uint32_t slot = 0; slot < kSlots && !allowed.everything; ++slot) {
      if ((allowed.agents >> slot & 1) == 0) {
        CheckAgentAsItWas(slot, held_.agents[slot], now.agents[slot]);
      }
    }
    for (uint32_t key = 0; key < kKeys && !allowed.everything; ++key) {
      if ((allowed.entries >> key & 1) == 0 && now.entries[key] != held_.entries[key]) {
        Broken("the stored value of " + KeyName(key) + " changed in a step that did not store it");
      }
    }
    std::swap(held_, now);
  }

  void CheckAgentAsItWas(uint32_t slot, const AgentData& was, const AgentData& now) {
    const char* changed = now.record != was.record             ? "registration or record"
                          : now.postQueue != was.postQueue     ? "post queue"
                          : now.directQueue != was.directQueue ? "direct queue"
                                                               : nullptr;
    if (changed != nullptr) {
      Broken("slot " + std::to_string(slot) + "'s " + changed +
             " changed in a step that did not call on it");
    }
  }

  void CheckAfterStep() {
    CheckOthersAsTheyWere();
    if (desktop_.mutex.doubleTakes != 0) {
      Fail("a lock level was held across a window message");
    }
    if (desktop_.mutex.Held()) {
      Fail("a step ended holding the region's mutex");
    }
    if (!damaged_) {
      const RegionCheckResult check = CheckRegion(View());
      if (!check.ok && killing_) {
        // The kill left damage, and CheckRegion names it.
        ++outcome_.damagingKills;
        damaged_ = true;
      } else if (!check.ok) {
        Fail("CheckRegion: " + check.violation);
      }
    }
    readBound_ = ReadBound(damaged_ ? View().MaxWalkSteps() : BlockCount(View()));
    if (killing_) {
      killing_ = false;
      if (!heldBack_.empty()) {
        Broken(heldBack_ + " (after a kill in the middle of an operation)");
      }
      heldBack_.clear();
    }
  }

  // Lets every live agent run until nothing is queued, and checks that every
  // post between live agents and every wake arrived.
  void Drain() {
    mayChange_.everything = true;
    for (uint32_t slot = 0; slot < kSlots; ++slot) {
      if (Alive(slot)) {
        slots_[slot].state = FakeWindows::State::kPumping;
        desktop_.windows.SetState(slots_[slot].link->Window(), slots_[slot].state);
      }
    }
    for (int round = 0; round < 4; ++round) {
      for (uint32_t slot = 0; slot < kSlots; ++slot) {
        if (Alive(slot)) {
          DrainWindow(slots_[slot].link->Window());
        }
      }
    }
    for (const auto& [route, pending] : pendingPosts_) {
      const auto [from, fromGeneration, to, toGeneration] = route;
      if (!pending.empty() && Alive(to) && slots_[to].generation == toGeneration) {
        Broken("post " + std::to_string(pending.front()) + " from slot " + std::to_string(from) +
               " never arrived at slot " + std::to_string(to));
      }
    }
    for (uint32_t slot = 0; slot < kSlots; ++slot) {
      if (Alive(slot) && slots_[slot].wakesOwed != 0) {
        Broken("slot " + std::to_string(slot) + " missed a wake");
      }
    }
    CheckAfterStep();
  }

  // Every queued message of the window; on damaged bytes a message may end
  // in an operation that read past the bound, which has failed the run.
  void DrainWindow(uint64_t window) {
    try {
      desktop_.windows.PumpAll(window);
    } catch (const OperationTooCostly&) {
    }
  }

  FakeDesktop desktop_;
  std::array<Slot, kSlots> slots_;
  std::map<Route, std::deque<int32_t>> pendingPosts_;
  // Whether the message being delivered is a hostile step's.
  bool hostileDelivery_ = false;
  // The requests that a stopped addressee keeps to answer late, by sequence:
  // the requester's slot and generation.
  std::map<int32_t, std::pair<uint32_t, uint32_t>> lateRequests_;
  // The value each key was last stored from (see ActionFor).
  std::map<uint32_t, uint32_t> store_;
  std::set<uint32_t> unknownKeys_;
  int32_t nextSequence_ = 1;
  int nesting_ = 0;
  // The agent to die at its next write once writesLeft_ is spent, or, for a
  // start, the agent the start makes.
  const MessageEndpoint* doomed_ = nullptr;
  bool doomsNewAgent_ = false;
  uint32_t writesLeft_ = 0;
  // A step that kills an agent in the middle of an operation is under way,
  // and the first promise it broke.
  bool killing_ = false;
  std::string heldBack_;
  // A cross step's call is under way.
  bool crossing_ = false;
  MayChange mayChange_;
  // What every agent and entry held when the last step ended, the storage
  // the next step's are read into, and the region writes counted when they
  // were read.
  Holdings held_;
  Holdings reading_;
  int64_t writes_ = 0;
  int64_t writesAtLastRead_ = 0;
  std::array<std::string, kSlots> slotNames_;
  std::array<std::string, kKeys> keyNames_;
  // Bytes were damaged, or a kill left damage: CheckRegion need not hold,
  // and promises about messages are void.
  bool damaged_ = false;
  int64_t holdStart_ = 0;
  // What one region operation may read, from the region as the last step
  // left it.
  int64_t readBound_ = ReadBound(kRegionSize / 8 + 1);
  Outcome outcome_;
};

void SimListener::OnMessage(const Packet& packet, int64_t, Packet* reply) {
  world_->Received(slot_, packet, reply);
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
  // Posts, requests and pumps are common; the rest rarer. Kills in the
  // middle of an operation come in every other seed and damaged words in
  // every fourth, so that the promises about messages, which damage voids,
  // are still checked over whole runs in the seeds without.
  std::array<uint32_t, kOpCount> weights{};
  for (uint32_t op = 0; op < kOpCount; ++op) {
    weights[op] = kStepKinds[op].weight;
  }
  if (seed % 2 == 1) {
    weights[kKillMidWrite] = 3;
  }
  if (seed % 4 == 2) {
    weights[kDamage] = 2;
  }
  // Classes of their own, so that adding them left every other seed's
  // steps as they were.
  if (seed % 8 == 3) {
    weights[kPlatformMessage] = 4;
  }
  if (seed % 8 == 5) {
    weights[kHeld] = 3;
  }
  uint32_t total = 0;
  for (uint32_t weight : weights) {
    total += weight;
  }
  while (steps.size() < count) {
    const uint64_t number = NextNumber(state);
    uint32_t pick = static_cast<uint32_t>(number % total);
    uint32_t op = 0;
    while (pick >= weights[op]) {
      pick -= weights[op++];
    }
    uint64_t words = NextNumber(state);
    if (op == kCraft && seed % 4 != 2) {
      // CheckRegion names a free list out of address order, which would
      // void the promises about messages: those come with damage.
      words |= uint64_t{1} << 32;
    }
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
  return std::string(kStepKinds[step.op % kOpCount].name) +
         " a=" + std::to_string(step.a % kSlots) + " b=" + std::to_string(step.b) +
         " c=" + std::to_string(step.c);
}

}  // namespace kx::sim
