#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "fuzz_targets.h"
#include "runtime/preset_format.h"
#include "runtime/settings_file.h"

namespace tintora::fuzz {

namespace {

// What a reader accepts it must be able to write back, and what it writes it
// must read again as the same record. What it refuses it must say why.
template <class T>
int RoundTrip(host::ParseResult<T> (*parse)(std::string_view, std::string_view),
              std::string (*write)(const T&), const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  host::ParseResult<T> read = parse(text, "fuzz.json");
  if (!read.ok()) {
    TINTORA_FUZZ_CHECK(!read.error.empty());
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
