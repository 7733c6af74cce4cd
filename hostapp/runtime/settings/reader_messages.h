// What the host's file readers say about a file they refuse. A file may hold
// texts of any length and any characters; a message quotes a short, valid
// start of them, on one line, so that it can still be printed, written as
// JSON or shown in a window.
#pragma once

#include <cstddef>
#include <exception>
#include <string>
#include <string_view>

namespace tintora::host {

// How much of a text from a file a message quotes.
constexpr size_t ShownTextBytes = 40;

// The longest start of `text` of at most `maxBytes` bytes that does not end
// inside a UTF-8 character.
std::string_view Utf8Prefix(std::string_view text, size_t maxBytes);

// `text` as a message shows it unquoted: cut as Utf8Prefix cuts, "..." after
// a cut, control characters written as JSON escapes (\n, \u001b, \u0085),
// bytes that are not UTF-8 as U+FFFD.
std::string ShownText(std::string_view text, size_t maxBytes = ShownTextBytes);
// The same in quotes, `"` and `\` escaped as well: "like \"this\""...
std::string QuotedText(std::string_view text, size_t maxBytes = ShownTextBytes);

// A reader's last resort against an exception it does not foresee: still an
// error naming `source`, never the end of the program.
std::string UnforeseenReadError(std::string_view source, const std::exception& e);
// How often the readers have fallen back on it in this process. The
// fuzzers count any as a failure of the reader; a text cannot tell, since a
// file can hold any words an error is made of.
size_t UnforeseenReadErrors();

}  // namespace tintora::host
