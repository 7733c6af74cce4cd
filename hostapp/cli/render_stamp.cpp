/*
 * Identifies a render by a hash of its settings, writes that identity into an image's metadata and
 * reads it back later. MakeRenderStamp takes the hash from SettingsHash and puts it at the end of
 * the look text, which in turn closes the history line in brackets. StampedSettings finds the hash
 * by that position, so a change to the wording or order of the text must be made on both the
 * writing and the reading side.
 */
#include "render_stamp.h"

#include <OpenImageIO/hash.h>
#include <OpenImageIO/imageio.h>

#include <cstdio>
#include <string>

#include "runtime/settings/settings_file.h"
#include "runtime/settings/settings_io.h"
#include "tintora_version.h"

namespace tintora::cli {
namespace {

constexpr const char* LookAttribute = "tintora:look";
// JPEG files keep the history only as the Exif tag; the others by its own
// name. Both are written, as image tools do.
constexpr const char* HistoryAttributes[] = {"ImageHistory", "Exif:ImageHistory"};

// An empty word is quoted as well, so it still shows as an argument. Inside single quotes a quote
// has to close, escape and reopen them: it's becomes 'it'\''s'.
std::string ShellWord(const std::string& word) {
  if (!word.empty() && word.find_first_of(" \t\n'\"\\$`") == std::string::npos) return word;
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

std::string SettingsHash(host::Instance& instance, int32_t time) {
  host::InstanceSettings settings;
  // Settings that can't be captured give an empty hash. The look text then ends in "settings "
  // with no digits, which StampedSettings reads as no stamp.
  if (!host::CaptureSettings(instance, &settings).empty()) return {};
  const host::InstanceSettings defaults = host::DefaultInstanceSettings();
  for (const host::EffectParam& param : host::EffectParams) {
    // Set to the default rather than removed, so two instances that differ only in these
    // parameters give the same text and the same hash.
    if (param.showsRange) settings.Number(param.index) = defaults.Number(param.index);
  }
  std::string text = host::SettingsToJson(settings);
  if (time != 0) text += "time " + std::to_string(time);
  // Sixteen digits and the closing null. The zero padding keeps the length fixed, which the length
  // check in StampedSettings depends on.
  char hex[17];
  std::snprintf(
      hex, sizeof hex, "%016llx",
      static_cast<unsigned long long>(OIIO::farmhash::Fingerprint64(text.data(), text.size())));
  return hex;
}

RenderStamp MakeRenderStamp(host::Instance& instance, const std::string& look, int32_t time,
                            const std::vector<std::string>& options) {
  RenderStamp stamp;
  stamp.settings = SettingsHash(instance, time);
  stamp.look = (look.empty() ? std::string("no preset") : look) + "; settings " + stamp.settings;
  stamp.history = std::string("tintora ") + VersionText + " render";
  if (!look.empty()) stamp.history += " --preset " + ShellWord(look);
  for (const std::string& option : options) stamp.history += " " + ShellWord(option);
  stamp.history += " (" + std::string(LookAttribute) + " " + stamp.look + ")";
  return stamp;
}

void StampImage(host::ImageFile& file, const RenderStamp& stamp) {
  for (host::ImageSubimage& subimage : file.subimages) {
    for (host::ImageLevel& level : subimage.levels) {
      OIIO::ImageSpec& spec = level.spec;
      // Each keeps its own lines; one the input lacks starts from the other's.
      std::string histories[2];
      // Both are read before either is written, so a history borrowed from the other name doesn't
      // already hold this render's line.
      for (int i = 0; i < 2; ++i) histories[i] = spec.get_string_attribute(HistoryAttributes[i]);
      for (int i = 0; i < 2; ++i) {
        std::string history = histories[i].empty() ? histories[1 - i] : histories[i];
        history += (history.empty() ? "" : "\n") + stamp.history;
        spec.attribute(HistoryAttributes[i], history);
      }
      spec.attribute("Software", std::string("tintora ") + VersionText);
      spec.attribute(LookAttribute, stamp.look);
    }
  }
}

std::string StampedSettings(const std::string& path) {
  std::unique_ptr<OIIO::ImageInput> in = OIIO::ImageInput::open(path);
  if (in == nullptr) {
    // Fetching the message clears the library's pending error; a file that can't be opened simply
    // counts as unstamped.
    OIIO::geterror();
    return {};
  }
  const OIIO::ImageSpec& spec = in->spec();
  std::string stamped = spec.get_string_attribute(LookAttribute);
  if (stamped.empty()) {
    for (const char* name : HistoryAttributes) {
      const std::string history = spec.get_string_attribute(name);
      // The newline in the search ties the match to the start of a line. A history's first line
      // has none before it, hence the separate test below.
      const size_t line = history.rfind("\ntintora ");
      if (line != std::string::npos)
        stamped = history.substr(line + 1);
      else if (history.starts_with("tintora "))
        stamped = history;
      if (!stamped.empty()) break;
    }
  }
  // "...; settings HASH" at the end, or "...; settings HASH)" in a history.
  if (stamped.ends_with(')')) stamped.pop_back();
  constexpr std::string_view Marker = "settings ";
  constexpr size_t HashDigits = 16;
  const size_t at = stamped.rfind(Marker);
  // The hash must be the very end of the text. In "teal-orange; settings 0123456789abcdef" the
  // marker is at 13, and 13 + 9 + 16 is the full length of 38.
  if (at == std::string::npos || stamped.size() != at + Marker.size() + HashDigits) return {};
  const std::string hash = stamped.substr(at + Marker.size());
  if (hash.find_first_not_of("0123456789abcdef") != std::string::npos) return {};
  return hash;
}

}  // namespace tintora::cli
