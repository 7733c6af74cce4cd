// Writing texts into the plug-in's buffers without ever running past them;
// what is well-formed UTF-8.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tintora::host {

// The length of the well-formed UTF-8 sequence starting at `at` (1 for
// ASCII), or 0 when it is not one: a stray continuation byte, a cut or
// overlong sequence, a surrogate, or a value beyond U+10FFFF.
size_t Utf8Length(std::string_view text, size_t at);

// The longest prefix of `text` of at most `room` bytes that does not end
// inside a UTF-8 character.
size_t Utf8PrefixLength(const std::string& text, size_t room);

// Writes `text` into `buffer` of `capacity` bytes (NUL included), cut at a
// UTF-8 boundary. 514 for a null argument or no capacity.
int32_t CopyTextInto(char* buffer, size_t capacity, const char* text);
int32_t FormatTextInto(char* buffer, size_t capacity, const char* format, va_list args);

}  // namespace tintora::host
