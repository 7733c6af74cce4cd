// Reading the JSON documents the host keeps and the ones a user writes by
// hand: the file read whole, the document parsed, its keys checked and its
// numbers taken as integers, every refusal an error that names the file and
// the key.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "runtime/settings/reader_messages.h"

namespace tintora::host {

// Either a value or a message saying what is wrong and where.
template <class T>
struct ParseResult {
  std::optional<T> value;
  std::string error;
  bool ok() const { return value.has_value(); }
};

// Keys keep the order in which they were written.
using Json = nlohmann::ordered_json;

// What a reader throws for a document it refuses; ReadJsonDocument turns the
// message into the error, after the source's name.
struct JsonReadError {
  std::string message;
};

// Rejects the first key of `object` that is not in `known`, named after
// `prefix`.
template <class Keys>
void CheckKeys(const Json& object, const Keys& known, const std::string& prefix) {
  for (const auto& item : object.items()) {
    bool found = false;
    for (const auto& key : known) found = found || item.key() == key;
    if (!found) throw JsonReadError{prefix + ShownText(item.key()) + ": unknown key"};
  }
}

// object[key], or an error naming path + key as missing.
const Json& Member(const Json& object, const char* key, const std::string& path);

// A value as an error message shows it: lists and objects by their kind (a
// deeply nested one would take the printer deep too), texts cut short.
std::string Shown(const Json& value);

// A JSON integer within min..max; a fraction or an exponent is refused.
int32_t Integer(const Json& value, const std::string& key, int32_t min, int32_t max);
// A JSON number that is a whole number within the int32 range, written as
// an integer or not (2.0, 2e1).
int32_t WholeNumber(const Json& value, const std::string& key);

// A JSON number within 0..1, the host's mix (runtime/core/mix_blend.h).
double MixNumber(const Json& value, const std::string& key);

// Says what is wrong with a text the JSON parser refused.
using SyntaxWording = std::string (*)(std::string_view text, const std::string& source,
                                      size_t byte);

// Parses `text` and hands the document to `read`; every failure becomes an
// error naming `source`.
template <class T, class Read>
ParseResult<T> ReadJsonDocument(std::string_view text, const std::string& source,
                                SyntaxWording syntax, Read read) {
  try {
    return {read(Json::parse(text)), {}};
  } catch (const Json::parse_error& e) {
    return {std::nullopt, syntax(text, source, e.byte)};
  } catch (const JsonReadError& e) {
    return {std::nullopt, source + ": " + e.message};
  } catch (const Json::out_of_range&) {
    // Valid syntax, but a number beyond what a double holds (such as 1e400).
    return {std::nullopt, source + ": a number is too large"};
  } catch (const std::exception& e) {
    return {std::nullopt, UnforeseenReadError(source, e)};
  }
}

// No look or saved settings comes near this; a larger file (or /dev/zero
// given as one) is refused before any of it is read.
constexpr int64_t MaxTextFileBytes = int64_t{16} << 20;

// What a regular file of at most MaxTextFileBytes holds, read whole; empty
// error on success, else one naming `path` (a FIFO, device or folder is
// refused without reading).
std::string ReadTextFile(const std::string& path, std::string* text);

}  // namespace tintora::host
