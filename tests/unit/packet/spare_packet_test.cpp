/*
 * Checks that packets borrowed from one SparePacket start out reset, that the spare's byte storage
 * outlives a borrow and serves the next one, and that a borrow made while another is still open
 * gets a separate packet.
 */
#include "packet/spare_packet.h"

#include <gtest/gtest.h>

#include <string>

namespace kx::test {
namespace {

void ExpectFresh(const Packet& packet) {
  EXPECT_EQ(packet.command, kInvalidCommand);
  EXPECT_TRUE(packet.bytes.empty());
  EXPECT_EQ(packet.readPos, 0u);
}

TEST(BorrowedPacket, StartsFreshAndKeepsTheSparesStorage) {
  SparePacket spare;
  const char* storage = nullptr;
  {
    BorrowedPacket first(spare);
    first.Get().command = 7;
    first.Get().WriteNarrow(std::string(100000, 'x'));
    first.Get().readPos = 3;
    storage = first.Get().bytes.data();
  }
  BorrowedPacket second(spare);
  ExpectFresh(second.Get());
  EXPECT_GE(second.Get().bytes.capacity(), 100000u);
  // The 50000 characters fit in the capacity left by the first borrower's 100000, so nothing has
  // to reallocate and the data pointer must not move.
  second.Get().WriteNarrow(std::string(50000, 'y'));
  EXPECT_EQ(second.Get().bytes.data(), storage);
}

TEST(BorrowedPacket, ANestedBorrowerGetsAPacketOfItsOwn) {
  SparePacket spare;
  BorrowedPacket outer(spare);
  outer.Get().command = 1;
  outer.Get().WriteInt32(5);
  {
    BorrowedPacket inner(spare);
    EXPECT_NE(&inner.Get(), &outer.Get());
    ExpectFresh(inner.Get());
    inner.Get().command = 2;
    inner.Get().WriteInt32(6);
  }
  EXPECT_EQ(outer.Get().command, 1);
  EXPECT_EQ(outer.Get().ReadInt32(), 5);
  // The inner borrower's end did not free the spare: it is still the
  // outer one's.
  BorrowedPacket later(spare);
  EXPECT_NE(&later.Get(), &outer.Get());
}

}  // namespace
}  // namespace kx::test
