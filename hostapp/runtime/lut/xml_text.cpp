/*
 * Escapes text for XML in one pass, copying multibyte characters whole and deciding on single
 * bytes one at a time.
 */
#include "runtime/lut/xml_text.h"

#include "runtime/core/messages.h"

namespace tintora::host {

std::string XmlEscaped(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    const char c = text[at];
    const size_t length = Utf8Length(text, at);
    if (length > 1) {
      escaped.append(text.substr(at, length));
      at += length;
      continue;
    }
    ++at;
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "&apos;";
        break;
      default: {
        // A length other than 1 marks a byte that starts no well-formed character. Just that byte
        // is replaced, and reading resumes at the next, so a broken sequence may give several '?'.
        const bool allowed =
            length == 1 && (uint8_t(c) >= 0x20 || c == '\t' || c == '\n' || c == '\r');
        escaped += allowed ? c : '?';
      }
    }
  }
  return escaped;
}

}  // namespace tintora::host
