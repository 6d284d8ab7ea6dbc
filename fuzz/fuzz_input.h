// Reads the fuzzer's bytes as a stream of small numbers and strings; past the
// end every read gives 0, so any input is a complete script.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kx::fuzz {

class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  bool Empty() const { return pos_ >= size_; }
  size_t Remaining() const { return Empty() ? 0 : size_ - pos_; }
  const uint8_t* Here() const { return data_ + pos_; }
  void Skip(size_t n) { pos_ += n < Remaining() ? n : Remaining(); }

  uint8_t Byte() { return Empty() ? 0 : data_[pos_++]; }
  uint32_t U24() {
    return Byte() | static_cast<uint32_t>(Byte()) << 8 | static_cast<uint32_t>(Byte()) << 16;
  }
  int32_t I32() { return static_cast<int32_t>(U24() | static_cast<uint32_t>(Byte()) << 24); }

  // A key of up to 7 bytes, none of them NUL.
  std::string Key() {
    std::string key;
    for (size_t n = Byte() % 8; n > 0; --n) {
      const uint8_t b = Byte();
      key.push_back(static_cast<char>(b == 0 ? 'a' : b));
    }
    return key;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

}  // namespace kx::fuzz
