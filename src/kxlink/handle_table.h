// The library's objects behind the opaque handles of its API. A handle is a
// slot number and the slot's generation, not a pointer: a handle whose
// object was taken out finds its slot empty or of a later generation and is
// refused, whatever was added since, and a value that never was a handle
// finds a slot of another generation, or none, and is refused too. Nothing is
// read through a handle but the table's own slots, which come in blocks
// allocated as the table grows and kept until it is destroyed, so that no
// check reads memory that may have been freed. Finding takes no lock; adding
// and removing do.
#pragma once

#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <new>

namespace kx {

// `Discard` disposes of the objects still in the table when it is destroyed
// (the library unloaded or the process ending); at most 2^kSlotBits objects
// are in it at a time.
template <typename Object, typename Handle, int kSlotBits,
          typename Discard = std::default_delete<Object>>
class HandleTable {
 public:
  static constexpr uint32_t kSlots = uint32_t{1} << kSlotBits;

  HandleTable() = default;
  ~HandleTable() {
    for (std::atomic<Slot*>& block : blocks_) {
      Slot* slots = block.load(std::memory_order_relaxed);
      if (slots == nullptr) {
        continue;
      }
      for (uint32_t i = 0; i < kBlockSlots; ++i) {
        if (Object* object = slots[i].object.load(std::memory_order_relaxed)) {
          Discard{}(object);
        }
      }
      delete[] slots;
    }
  }
  HandleTable(const HandleTable&) = delete;
  HandleTable& operator=(const HandleTable&) = delete;

  // The handle of `object`, which the table holds until it is removed; null
  // when every slot is taken. Throws std::bad_alloc when the table would
  // need another block and none can be had.
  Handle* Add(Object* object) {
    std::lock_guard<std::mutex> hold(changes_);
    const uint32_t index = TakeSlot();
    if (index == kNoSlot) {
      return nullptr;
    }
    Slot& slot = *SlotAt(index);
    // Generations start at 1, so that no handle is null.
    const uintptr_t generation = NextGeneration(slot.generation.load(std::memory_order_relaxed));
    slot.generation.store(generation, std::memory_order_relaxed);
    slot.object.store(object, std::memory_order_release);
    return reinterpret_cast<Handle*>(generation << kSlotBits | index);
  }

  // The object of a handle, or null.
  Object* Find(const Handle* handle) const {
    const uintptr_t value = reinterpret_cast<uintptr_t>(handle);
    const Slot* slot = SlotAt(static_cast<uint32_t>(value & (kSlots - 1)));
    if (slot == nullptr) {
      return nullptr;
    }
    Object* object = slot->object.load(std::memory_order_acquire);
    if (object == nullptr ||
        slot->generation.load(std::memory_order_relaxed) != value >> kSlotBits) {
      return nullptr;
    }
    return object;
  }

  // Takes the object of a handle out, or null when the handle has none: the
  // handle is refused from now on.
  Object* Remove(const Handle* handle) {
    std::lock_guard<std::mutex> hold(changes_);
    Object* object = Find(handle);
    if (object == nullptr) {
      return nullptr;
    }
    const auto index = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle) & (kSlots - 1));
    SlotAt(index)->object.store(nullptr, std::memory_order_relaxed);
    GiveBack(index);
    return object;
  }

 private:
  static constexpr int kBlockBits = kSlotBits < 10 ? kSlotBits : 10;
  static constexpr uint32_t kBlockSlots = uint32_t{1} << kBlockBits;
  static constexpr uint32_t kNoSlot = std::numeric_limits<uint32_t>::max();
  // A handle keeps as much of the generation as a pointer's bits above the
  // slot number hold: generations wrap there, skipping 0 so that no handle
  // is null, and so every generation a slot reaches is the one its handle
  // gives back.
  static constexpr uintptr_t kLastGeneration = std::numeric_limits<uintptr_t>::max() >> kSlotBits;

  struct Slot {
    std::atomic<uintptr_t> generation{0};
    std::atomic<Object*> object{nullptr};
    // The next slot of the free list, under the lock.
    uint32_t nextFree = kNoSlot;
  };

  static uintptr_t NextGeneration(uintptr_t generation) {
    return generation >= kLastGeneration ? 1 : generation + 1;
  }

  // The slot, or null when its block was never allocated.
  Slot* SlotAt(uint32_t index) const {
    Slot* block = blocks_[index >> kBlockBits].load(std::memory_order_acquire);
    return block == nullptr ? nullptr : &block[index & (kBlockSlots - 1)];
  }

  // The slot freed longest ago, so that a slot's generations come round as
  // seldom as they can, or else the first never used; kNoSlot when every
  // slot is taken. Under the lock.
  uint32_t TakeSlot() {
    if (freeHead_ != kNoSlot) {
      const uint32_t index = freeHead_;
      freeHead_ = SlotAt(index)->nextFree;
      if (freeHead_ == kNoSlot) {
        freeTail_ = kNoSlot;
      }
      return index;
    }
    if (used_ == kSlots) {
      return kNoSlot;
    }
    std::atomic<Slot*>& block = blocks_[used_ >> kBlockBits];
    if (block.load(std::memory_order_relaxed) == nullptr) {
      block.store(new Slot[kBlockSlots], std::memory_order_release);
    }
    return used_++;
  }

  // Puts the slot at the end of the free list. Under the lock.
  void GiveBack(uint32_t index) {
    SlotAt(index)->nextFree = kNoSlot;
    if (freeTail_ == kNoSlot) {
      freeHead_ = index;
    } else {
      SlotAt(freeTail_)->nextFree = index;
    }
    freeTail_ = index;
  }

  std::mutex changes_;
  std::atomic<Slot*> blocks_[kSlots / kBlockSlots] = {};
  uint32_t used_ = 0;
  uint32_t freeHead_ = kNoSlot;
  uint32_t freeTail_ = kNoSlot;
};

}  // namespace kx
