// Reads a fuzzer's bytes as the choices of one run. Past the end every read
// yields zeros, so any prefix of an input is itself a complete run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace tintora::fuzz {

class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  bool Empty() const { return offset_ >= size_; }
  size_t Remaining() const { return Empty() ? 0 : size_ - offset_; }

  // Copies up to `count` bytes to `to` and zero-fills the rest.
  void Read(void* to, size_t count) {
    const size_t taken = count < Remaining() ? count : Remaining();
    if (taken > 0) std::memcpy(to, data_ + offset_, taken);
    if (count > taken) std::memset(static_cast<uint8_t*>(to) + taken, 0, count - taken);
    offset_ += taken;
  }

  template <class T>
  T Take() {
    T value;
    Read(&value, sizeof value);
    return value;
  }
  uint8_t Byte() { return Take<uint8_t>(); }
  bool Bit() { return (Byte() & 1) != 0; }
  // A number in 0..count-1 (count above 0).
  uint32_t Below(uint32_t count) { return Take<uint32_t>() % count; }

  std::vector<uint8_t> Bytes(size_t count) {
    std::vector<uint8_t> bytes(count);
    Read(bytes.data(), count);
    return bytes;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t offset_ = 0;
};

}  // namespace tintora::fuzz
