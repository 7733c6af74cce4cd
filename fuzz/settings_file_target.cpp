#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "fuzz_targets.h"
#include "runtime/settings/preset_format.h"
#include "runtime/settings/reader_messages.h"
#include "runtime/settings/settings_file.h"

namespace tintora::fuzz {

namespace {

// Longest error a reader gives: a path of keys and a few texts of the file,
// each cut short.
constexpr size_t MaxErrorBytes = 512;

// The JSON printer is the judge of UTF-8 here: it throws on anything else,
// so an error it takes can be written into a JSON report or a window title.
bool IsUtf8(const std::string& text) {
  try {
    (void)nlohmann::json(text).dump();
    return true;
  } catch (const nlohmann::json::type_error&) {
    return false;
  }
}

// One line naming the file, that a terminal, a log or a JSON report takes
// as it is.
void CheckError(const std::string& error, std::string_view source) {
  TINTORA_FUZZ_CHECK(error.size() > source.size() + 2);
  TINTORA_FUZZ_CHECK(error.compare(0, source.size() + 2, std::string(source) + ": ") == 0);
  TINTORA_FUZZ_CHECK(error.size() <= MaxErrorBytes);
  TINTORA_FUZZ_CHECK(std::none_of(error.begin(), error.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
  }));
  TINTORA_FUZZ_CHECK(IsUtf8(error));
}

// What a reader accepts it must be able to write back, and what it writes it
// must read again as the same record. What it refuses it must say why.
template <class T>
int RoundTrip(host::ParseResult<T> (*parse)(std::string_view, std::string_view),
              std::string (*write)(const T&), const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const size_t unforeseen = host::UnforeseenReadErrors();
  host::ParseResult<T> read = parse(text, "fuzz.json");
  // Every refusal is one the reader meant to give.
  TINTORA_FUZZ_CHECK(host::UnforeseenReadErrors() == unforeseen);
  if (!read.ok()) {
    CheckError(read.error, "fuzz.json");
    return 0;
  }
  const std::string written = write(*read.value);
  host::ParseResult<T> again = parse(written, "again.json");
  TINTORA_FUZZ_CHECK(again.ok());
  TINTORA_FUZZ_CHECK(write(*again.value) == written);
  return 0;
}

}  // namespace

int FuzzSettingsFile(const uint8_t* data, size_t size) {
  return RoundTrip<host::InstanceSettings>(host::ParseSettings, host::SettingsToJson, data, size);
}

int FuzzPresetFile(const uint8_t* data, size_t size) {
  return RoundTrip<host::Preset>(host::ParsePreset, host::PresetToJson, data, size);
}

}  // namespace tintora::fuzz
