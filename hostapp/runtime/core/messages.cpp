/*
 * Checks UTF-8 and writes text into fixed buffers, cutting between characters and always ending a
 * successful copy with NUL. Formatted text is built whole first and then takes the same path as
 * plain text, so both are cut alike.
 */
#include "runtime/core/messages.h"

#include <cstdio>
#include <cstring>

#include "host/effect_interface.h"

namespace tintora::host {

// The caller must pass a position inside the text, as the lead byte is read before any length
// check.
size_t Utf8Length(std::string_view text, size_t at) {
  const auto byte = [&](size_t i) { return uint8_t(text[at + i]); };
  const uint8_t lead = byte(0);
  if (lead < 0x80) return 1;
  const size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                        : lead >= 0xE0 && lead <= 0xEF ? 3
                        : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                       : 0;
  if (length == 0 || at + length > text.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
  }
  // The second byte's range rules out overlong forms, surrogates and values
  // past U+10FFFF.
  const uint8_t second = byte(1);
  if (lead == 0xE0 && second < 0xA0) return 0;
  if (lead == 0xED && second > 0x9F) return 0;
  if (lead == 0xF0 && second < 0x90) return 0;
  if (lead == 0xF4 && second > 0x8F) return 0;
  return length;
}

size_t Utf8PrefixLength(const std::string& text, size_t room) {
  if (text.size() <= room) return text.size();
  // Looks at the first byte left out: for the two bytes C3 A9 and room for 1, A9 is a
  // continuation, so the length drops to 0.
  size_t length = room;
  while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
  return length;
}

int32_t CopyTextInto(char* buffer, size_t capacity, const char* text) {
  if (buffer == nullptr || text == nullptr || capacity == 0) return ErrNullArgument;
  std::string whole(text);
  size_t length = Utf8PrefixLength(whole, capacity - 1);
  std::memcpy(buffer, whole.data(), length);
  buffer[length] = '\0';
  return 0;
}

int32_t FormatTextInto(char* buffer, size_t capacity, const char* format, va_list args) {
  if (buffer == nullptr || format == nullptr || capacity == 0) return ErrNullArgument;
  va_list measure;
  // Measuring uses up its argument list, so it works on a copy and leaves args for the real pass.
  va_copy(measure, args);
  int needed = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  if (needed < 0) return ErrParameter;
  std::string whole(size_t(needed) + 1, '\0');
  std::vsnprintf(whole.data(), whole.size(), format, args);
  whole.resize(size_t(needed));
  return CopyTextInto(buffer, capacity, whole.c_str());
}

}  // namespace tintora::host
