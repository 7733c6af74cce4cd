#include "runtime/core/frame_pattern.h"

#include <algorithm>
#include <charconv>

namespace tintora::host {
namespace {

// Far more than a 32-bit frame number has, few enough for any file name.
constexpr int MaxFrameDigits = 32;

std::string Quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

bool AllDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

enum class FrameNumber { Ok, NotANumber, Negative, TooLarge };

// Digits only, no sign, no spaces, within int32_t.
FrameNumber ParseFrameNumber(std::string_view text, int32_t& value) {
  if (!text.empty() && text[0] == '-' && AllDigits(text.substr(1))) return FrameNumber::Negative;
  if (!AllDigits(text)) return FrameNumber::NotANumber;
  const auto [stop, status] = std::from_chars(text.data(), text.data() + text.size(), value);
  return status == std::errc() ? FrameNumber::Ok : FrameNumber::TooLarge;
}

// Items joined by ',', each a frame "A", a range "A-B" or a stepped range
// "A-BxN", with at least one '-' or ',' among them.
bool LooksLikeFrameList(std::string_view text) {
  if (text.find_first_of("-,") == std::string_view::npos) return false;
  for (size_t start = 0; start <= text.size();) {
    size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) comma = text.size();
    std::string_view item = text.substr(start, comma - start);
    start = comma + 1;
    // Digits, then optionally "-" digits, then optionally "x" digits.
    for (const char separator : {'\0', '-', 'x'}) {
      if (separator != '\0') {
        if (item.empty()) break;
        if (item.front() != separator) return false;
        item.remove_prefix(1);
      }
      const size_t digits = std::min(item.find_first_not_of("0123456789"), item.size());
      if (digits == 0) return false;
      item.remove_prefix(digits);
    }
    if (!item.empty()) return false;
  }
  return true;
}

// Moves an inline frame list from the end of the prefix, within the file's
// name, into pattern.frames.
void TakeInlineFrames(FramePattern& pattern) {
  std::string& prefix = pattern.prefix;
  const size_t nameStart = prefix.rfind('/') == std::string::npos ? 0 : prefix.rfind('/') + 1;
  size_t start = prefix.size();
  while (start > nameStart &&
         std::string_view("0123456789-x,").find(prefix[start - 1]) != std::string_view::npos) {
    --start;
  }
  // The list starts at a digit: "take-1-10#" is "take-" and "1-10".
  while (start < prefix.size() && (prefix[start] < '0' || prefix[start] > '9')) ++start;
  const std::string frames = prefix.substr(start);
  if (!LooksLikeFrameList(frames)) return;
  pattern.frames = frames;
  prefix.resize(start);
}

}  // namespace

FramePatternResult ParseFramePattern(std::string_view text) {
  FramePatternResult result;
  FramePattern& pattern = result.pattern;
  std::string* out = &pattern.prefix;
  const auto moreThanOne = [&] {
    result.error = "the file name pattern " + Quoted(text) + " has more than one frame number";
    return result;
  };
  // Directives are read only in the file's own name, so a folder such as
  // "renders@2x/" or "lit%04d/" stays a folder.
  const size_t nameStart = text.rfind('/') == std::string_view::npos ? 0 : text.rfind('/') + 1;
  for (size_t i = 0; i < text.size(); ++i) {
    if (i >= nameStart && (text[i] == '#' || text[i] == '@')) {
      int width = 0;
      for (; i < text.size() && (text[i] == '#' || text[i] == '@'); ++i) {
        width += text[i] == '#' ? 4 : 1;
      }
      --i;
      if (pattern.hasFrame) return moreThanOne();
      if (width > MaxFrameDigits) {
        result.error = "the file name pattern " + Quoted(text) +
                       " pads its frame number to more than " + std::to_string(MaxFrameDigits) +
                       " digits";
        return result;
      }
      pattern.hasFrame = true;
      pattern.width = width;
      TakeInlineFrames(pattern);
      out = &pattern.suffix;
      continue;
    }
    if (text[i] != '%' || i < nameStart) {
      out->push_back(text[i]);
      continue;
    }
    const size_t start = i;
    ++i;
    if (i < text.size() && text[i] == '%') {
      out->push_back('%');
      continue;
    }
    int width = 0;
    if (i + 1 < text.size() && text[i] == '0' && text[i + 1] >= '1' && text[i + 1] <= '9') {
      width = text[i + 1] - '0';
      i += 2;
    }
    if (i >= text.size() || text[i] != 'd') {
      result.error = "the file name pattern " + Quoted(text) + " has an unsupported directive " +
                     Quoted(text.substr(start, i + 1 - start)) +
                     " (use %d or %0Nd for the frame, %% for a percent sign)";
      return result;
    }
    if (pattern.hasFrame) return moreThanOne();
    pattern.hasFrame = true;
    pattern.width = width;
    TakeInlineFrames(pattern);
    out = &pattern.suffix;
  }
  return result;
}

std::string ExpandFramePattern(const FramePattern& pattern, int32_t frame) {
  if (!pattern.hasFrame) return pattern.prefix;
  const bool negative = frame < 0;
  std::string digits = std::to_string(negative ? -int64_t{frame} : int64_t{frame});
  // printf counts the sign within the width: %04d of -5 is "-005".
  const int64_t wanted = int64_t{pattern.width} - (negative ? 1 : 0);
  if (wanted > static_cast<int64_t>(digits.size())) {
    digits.insert(0, static_cast<size_t>(wanted) - digits.size(), '0');
  }
  return pattern.prefix + (negative ? "-" : "") + digits + pattern.suffix;
}

int64_t FrameCount(const FrameRange& range) {
  return int64_t{range.last} - int64_t{range.first} + 1;
}

FrameRangeResult ParseFrameRange(std::string_view text) {
  FrameRangeResult result;
  // A leading '-' is a negative first frame, not the separator.
  const size_t dash = text.find('-', 1);
  const std::string_view firstText = text.substr(0, dash);
  const std::string_view lastText =
      dash == std::string_view::npos ? firstText : text.substr(dash + 1);
  FrameNumber status = ParseFrameNumber(firstText, result.range.first);
  if (status == FrameNumber::Ok) status = ParseFrameNumber(lastText, result.range.last);
  switch (status) {
    case FrameNumber::Ok:
      break;
    case FrameNumber::NotANumber:
      result.error = "the frame range " + Quoted(text) +
                     " is not a frame number or two numbers joined by '-' (such as 1-100)";
      return result;
    case FrameNumber::Negative:
      result.error = "the frame range " + Quoted(text) + " has a negative frame number";
      return result;
    case FrameNumber::TooLarge:
      result.error = "the frame range " + Quoted(text) + " has a frame number above " +
                     std::to_string(INT32_MAX);
      return result;
  }
  if (result.range.last < result.range.first) {
    result.error = "the frame range " + Quoted(text) + " ends before it starts";
  }
  return result;
}

}  // namespace tintora::host
