/*
 * Cuts text to a buffer without splitting a UTF-8 character, and reverses an integer's byte order.
 */
#include <cstring>

#include "kest/kest.h"

namespace {

bool IsUtf8Continuation(unsigned char c) {
  return (c & 0xC0) == 0x80;
}

}  // namespace

int32_t Kest_CopyString(const char* src, int32_t capacity, char* dst) {
  if (src == nullptr || dst == nullptr || capacity < 1) return 514;
  size_t length = std::strlen(src);
  // With capacity 4, the four bytes of "abé" have room for 3; src[3] is a continuation byte, so
  // length drops to 2 and "ab" is copied.
  size_t room = static_cast<size_t>(capacity) - 1;
  if (length > room) {
    // Never leave half a multi-byte character at the end of the copy.
    length = room;
    while (length > 0 && IsUtf8Continuation(static_cast<unsigned char>(src[length]))) --length;
  }
  std::memmove(dst, src, length);
  dst[length] = '\0';
  return 0;
}

int32_t Kest_LongSwap(int32_t value) {
  uint32_t v = static_cast<uint32_t>(value);
  v = (v >> 24) | ((v >> 8) & 0x0000FF00u) | ((v << 8) & 0x00FF0000u) | (v << 24);
  return static_cast<int32_t>(v);
}
