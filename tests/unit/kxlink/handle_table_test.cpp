/*
 * Checks that a handle leads to its object only from Add until Remove, and that any other value is
 * refused with a null pointer. Most tests put objects from the stack into the table, and the table
 * discards what is left when it is destroyed. Tests on the small table therefore take their stack
 * objects out again before they end, as its discarder would delete them. Only the test of
 * destruction leaves objects in, and those come from new.
 */
#include "kxlink/handle_table.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace kx {
namespace {

struct Item {
  int value = 0;
};
// Never defined: a handle is a value to look up, not a pointer to follow.
struct ItemHandle;

// Counts what the table discards as it is destroyed.
struct CountingDiscard {
  // Shared by all tables with this discarder, so a test that reads it sets it to 0 first.
  static inline int discarded = 0;
  void operator()(Item* item) const {
    ++discarded;
    delete item;
  }
};

using SmallTable = HandleTable<Item, ItemHandle, 4, CountingDiscard>;
using LargeTable = HandleTable<Item, ItemHandle, 20>;

ItemHandle* AsHandle(uintptr_t value) {
  return reinterpret_cast<ItemHandle*>(value);
}

TEST(HandleTable, AHandleIsRefusedOnceItsObjectIsOutAlsoAfterItsSlotWasTakenAgain) {
  SmallTable table;
  Item first{1};
  Item second{2};
  ItemHandle* handle = table.Add(&first);
  ASSERT_NE(nullptr, handle);
  EXPECT_EQ(&first, table.Find(handle));
  EXPECT_EQ(&first, table.Remove(handle));
  EXPECT_EQ(nullptr, table.Find(handle));
  EXPECT_EQ(nullptr, table.Remove(handle));
  // Every slot is taken again, the first one's among them.
  std::vector<ItemHandle*> others;
  for (uint32_t i = 0; i < SmallTable::kSlots; ++i) {
    others.push_back(table.Add(&second));
    ASSERT_NE(nullptr, others.back());
  }
  // With every slot in use, the old handle's slot holds the second object, yet the old handle must
  // not lead to it.
  EXPECT_EQ(nullptr, table.Find(handle));
  EXPECT_EQ(nullptr, table.Remove(handle));
  for (ItemHandle* other : others) {
    EXPECT_NE(handle, other);
    EXPECT_EQ(&second, table.Remove(other));
  }
}

// Under AddressSanitizer this also shows that no value reads outside the
// table: every slot number, of allocated blocks and of blocks never made.
TEST(HandleTable, ValuesThatNeverWereHandlesAreRefused) {
  LargeTable table;
  Item item;
  ItemHandle* handle = table.Add(&item);
  const uintptr_t value = reinterpret_cast<uintptr_t>(handle);
  const uintptr_t slots = LargeTable::kSlots;
  // Near misses of the real handle, by one, by a whole or half table and by a single bit, then the
  // extremes, and last the address of the stored object itself.
  const uintptr_t made[] = {0,
                            value + 1,
                            value + slots,
                            value - slots,
                            value + slots / 2,
                            value ^ (uintptr_t{1} << 40),
                            slots - 1,
                            ~uintptr_t{0},
                            reinterpret_cast<uintptr_t>(&item)};
  for (uintptr_t forged : made) {
    SCOPED_TRACE(forged);
    EXPECT_EQ(nullptr, table.Find(AsHandle(forged)));
    EXPECT_EQ(nullptr, table.Remove(AsHandle(forged)));
  }
  // The real handle still works, so none of the refused removals took its object out.
  EXPECT_EQ(&item, table.Remove(handle));
}

TEST(HandleTable, AFullTableAddsNothingUntilAnObjectIsRemoved) {
  SmallTable table;
  Item item;
  std::vector<ItemHandle*> handles;
  for (uint32_t i = 0; i < SmallTable::kSlots; ++i) {
    handles.push_back(table.Add(&item));
  }
  EXPECT_EQ(nullptr, table.Add(&item));
  ASSERT_EQ(&item, table.Remove(handles[3]));
  // The table was full, so this can only take the slot just freed. The old handle of that slot
  // stays refused below.
  ItemHandle* again = table.Add(&item);
  ASSERT_NE(nullptr, again);
  EXPECT_EQ(&item, table.Find(again));
  EXPECT_EQ(nullptr, table.Find(handles[3]));
  // handles[3] is among these and its removal does nothing; the object added in its place goes out
  // through its own handle afterwards.
  for (ItemHandle* handle : handles) {
    table.Remove(handle);
  }
  table.Remove(again);
}

TEST(HandleTable, DestroyingTheTableDiscardsWhatIsStillInIt) {
  CountingDiscard::discarded = 0;
  {
    SmallTable table;
    auto removed = std::make_unique<Item>();
    table.Add(new Item());
    table.Add(new Item());
    // Remove gives the object back to the caller, whose unique_ptr still owns it. Three were added
    // and one taken out, so two are left to discard.
    EXPECT_EQ(removed.get(), table.Remove(table.Add(removed.get())));
  }
  EXPECT_EQ(2, CountingDiscard::discarded);
}

// Threads add, find and remove at once: each finds its own objects behind
// its handles, and never an object behind a handle it removed, whoever has
// taken the slot since.
TEST(HandleTable, ThreadsAddingAndRemovingAtOnceFindOnlyTheirOwnLiveObjects) {
  // Each thread has at most one object in the table at a time, so it never fills up.
  LargeTable table;
  constexpr int kThreads = 4;
  constexpr int kRounds = 20000;
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&table, &wrong] {
      Item mine[2];
      ItemHandle* stale = nullptr;
      for (int round = 0; round < kRounds; ++round) {
        // Two objects take turns, so the handle kept from the last round belonged to the other
        // one.
        Item& item = mine[round % 2];
        ItemHandle* handle = table.Add(&item);
        if (table.Find(handle) != &item || (stale != nullptr && table.Find(stale) != nullptr)) {
          ++wrong;
        }
        if (table.Remove(handle) != &item) {
          ++wrong;
        }
        stale = handle;
      }
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  EXPECT_EQ(0, wrong.load());
}

}  // namespace
}  // namespace kx
