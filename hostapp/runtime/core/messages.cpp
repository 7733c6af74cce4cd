#include "runtime/core/messages.h"

#include <cstdio>
#include <cstring>

#include "host/effect_interface.h"

namespace tintora::host {

size_t Utf8PrefixLength(const std::string& text, size_t room) {
  if (text.size() <= room) return text.size();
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
