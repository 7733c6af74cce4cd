#include "runtime/settings/json_reading.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "runtime/core/mix_blend.h"

namespace tintora::host {

const Json& Member(const Json& object, const char* key, const std::string& path) {
  if (!object.contains(key)) throw JsonReadError{path + key + ": missing"};
  return object[key];
}

std::string Shown(const Json& value) {
  if (value.is_structured()) return value.is_array() ? "a list" : "an object";
  if (value.is_string()) return QuotedText(value.get_ref<const std::string&>());
  return value.dump();
}

int32_t Integer(const Json& value, const std::string& key, int32_t min, int32_t max) {
  if (!value.is_number_integer()) throw JsonReadError{key + ": expected an integer"};
  // The parser holds non-negative numbers as unsigned; above INT32_MAX none
  // fits, and some would wrap on the way to int64.
  const bool huge = value.is_number_unsigned() && value.get<uint64_t>() > INT32_MAX;
  const bool inRange = !huge && value.get<int64_t>() >= min && value.get<int64_t>() <= max;
  if (!inRange) {
    throw JsonReadError{key + ": " + value.dump() + " is outside " + std::to_string(min) + ".." +
                        std::to_string(max)};
  }
  return static_cast<int32_t>(value.get<int64_t>());
}

double MixNumber(const Json& value, const std::string& key) {
  if (!value.is_number() || !IsMix(value.get<double>())) {
    throw JsonReadError{key + ": " + MixExpected + ", not " + Shown(value)};
  }
  return value.get<double>();
}

int32_t WholeNumber(const Json& value, const std::string& key) {
  if (value.is_number_integer()) {
    if (value.is_number_unsigned()) {
      const auto u = value.get<uint64_t>();
      if (u <= INT32_MAX) return static_cast<int32_t>(u);
    } else {
      const auto i = value.get<int64_t>();
      if (i >= INT32_MIN && i <= INT32_MAX) return static_cast<int32_t>(i);
    }
    throw JsonReadError{key + ": outside the 32-bit integer range"};
  }
  if (value.is_number_float()) {
    const double d = value.get<double>();
    if (std::trunc(d) != d) throw JsonReadError{key + ": expected a whole number"};
    if (d < INT32_MIN || d > INT32_MAX) {
      throw JsonReadError{key + ": outside the 32-bit integer range"};
    }
    return static_cast<int32_t>(d);
  }
  throw JsonReadError{key + ": expected a whole number"};
}

std::string ReadTextFile(const std::string& path, std::string* text) {
  // A folder opens as a stream on Linux, and then fails the first read.
  std::error_code ignored;
  if (std::filesystem::is_directory(path, ignored)) return path + ": is a folder, not a file";
  std::ifstream file(path, std::ios::binary);
  if (!file) return path + ": cannot be opened";
  try {
    text->assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  } catch (const std::exception&) {
    // Out of memory, or beyond what a string holds.
    return path + ": too large to read";
  }
  if (file.bad()) return path + ": cannot be read";
  return {};
}

}  // namespace tintora::host
