#include "runtime/settings/reader_messages.h"

#include <atomic>
#include <cstdint>

namespace tintora::host {

namespace {

std::atomic<size_t> unforeseen{0};

bool Continuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

// The well-formed UTF-8 character at the start of `text`: its length and
// code point; length 0 if there is none (a stray or missing continuation
// byte, an overlong form, a surrogate, beyond U+10FFFF).
struct Character {
  size_t length = 0;
  uint32_t code = 0;
};

Character Decode(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80) return {1, lead};
  size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {};
  }
  if (text.size() < length) return {};
  const auto second = static_cast<unsigned char>(text[1]);
  if (second < low || second > high) return {};
  uint32_t code = lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (!Continuation(byte)) return {};
    code = code << 6 | (byte & 0x3F);
  }
  return {length, code};
}

// Characters a terminal or a log acts on rather than shows: C0 and C1
// controls, DEL, and the line and paragraph separators.
bool Control(uint32_t code) {
  return code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == 0x2028 || code == 0x2029;
}

void AppendEscape(std::string& out, uint32_t code) {
  switch (code) {
    case '\n':
      out += "\\n";
      return;
    case '\r':
      out += "\\r";
      return;
    case '\t':
      out += "\\t";
      return;
    default:
      break;
  }
  constexpr char digits[] = "0123456789abcdef";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += digits[code >> shift & 15];
}

// `text` (at most maxBytes of it) with controls escaped and anything not
// UTF-8 replaced; in quotes with `"` and `\` escaped as JSON has them.
std::string Shown(std::string_view text, size_t maxBytes, bool quoted) {
  const std::string_view kept = Utf8Prefix(text, maxBytes);
  std::string shown;
  shown.reserve(kept.size() + 5);
  if (quoted) shown += '"';
  for (size_t i = 0; i < kept.size();) {
    const Character c = Decode(kept.substr(i));
    if (c.length == 0) {
      shown += "\xEF\xBF\xBD";  // U+FFFD, the replacement character
      ++i;
      continue;
    }
    if (Control(c.code)) {
      AppendEscape(shown, c.code);
    } else if (quoted && (c.code == '"' || c.code == '\\')) {
      shown += '\\';
      shown += static_cast<char>(c.code);
    } else {
      shown.append(kept.substr(i, c.length));
    }
    i += c.length;
  }
  if (quoted) shown += '"';
  if (kept.size() < text.size()) shown += "...";
  return shown;
}

}  // namespace

std::string_view Utf8Prefix(std::string_view text, size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  // A character has at most three continuation bytes; a longer run is not
  // UTF-8 anyway, and the shown text replaces what is left of it.
  for (size_t back = 0; back <= 3 && back <= maxBytes; ++back) {
    const size_t cut = maxBytes - back;
    if (!Continuation(static_cast<unsigned char>(text[cut]))) return text.substr(0, cut);
  }
  return text.substr(0, maxBytes);
}

std::string ShownText(std::string_view text, size_t maxBytes) {
  return Shown(text, maxBytes, false);
}

std::string QuotedText(std::string_view text, size_t maxBytes) {
  return Shown(text, maxBytes, true);
}

std::string UnforeseenReadError(std::string_view source, const std::exception& e) {
  unforeseen.fetch_add(1, std::memory_order_relaxed);
  return std::string(source) + ": unreadable content (" + ShownText(e.what(), 80) + ")";
}

size_t UnforeseenReadErrors() {
  return unforeseen.load(std::memory_order_relaxed);
}

}  // namespace tintora::host
