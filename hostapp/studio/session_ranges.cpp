/*
 * Turns the names used in requests into range numbers and endpoint checks, and builds the settings
 * for showing one channel's effect by itself. The names come from the preset format's own tables,
 * so requests and presets agree on them. The isolated settings are made on a copy, which leaves
 * the caller's originals free to be put back after the render.
 */
#include "studio/session_ranges.h"

#include <algorithm>
#include <iterator>

#include "runtime/settings/preset_format.h"

namespace tintora::studio {
namespace {

// A preset's names of a range's endpoints: its first four keys.
constexpr std::string_view EndpointKeys[] = {host::PresetRangeKeys[0], host::PresetRangeKeys[1],
                                             host::PresetRangeKeys[2], host::PresetRangeKeys[3]};

}  // namespace

// Entry 0 of the channel names is passed over: range n is entry n + 1, so the name in entry 0 is
// not found as a range.
int RangeNumber(const std::string& name) {
  for (int range = 0; range < FlattenedRangeCount; ++range) {
    if (name == host::PresetChannelNames[range + 1]) return range;
  }
  return -1;
}

bool IsEndpointName(std::string_view name) {
  return std::find(std::begin(EndpointKeys), std::end(EndpointKeys), name) !=
         std::end(EndpointKeys);
}

host::InstanceSettings SelectedChannelAlone(host::InstanceSettings settings) {
  // Counted from the master: 0 is the master itself and 1 is range 0, hence the range + 1 below.
  const int32_t kept = settings.Number(ParamChannelControl).value - host::PresetChannelMaster;
  const auto alone = [&](host::FlattenedRange& flat) {
    for (int i = 0; i < FlattenedMasterFields; ++i) {
      if (kept != 0) host::WriteFlattenedField(flat, i, 0);
    }
    for (int range = 0; range < FlattenedRangeCount; ++range) {
      if (range + 1 == kept) continue;
      // Starts after the endpoint keys, so a range loses its amounts but keeps where it lies on
      // the circle.
      for (int field = int(std::size(EndpointKeys)); field < FlattenedFieldsPerRange; ++field) {
        host::WriteFlattenedField(flat, host::FlattenedRangeField(range, field), 0);
      }
    }
  };
  alone(settings.channelRange.value);
  // Keyframes are cleared like the plain value; otherwise an animated look would bring the other
  // channels' amounts back.
  for (host::Keyframe<host::FlattenedRange>& key : settings.channelRange.keyframes)
    alone(key.value);
  host::SavedParam<int32_t>& colorize = settings.Number(ParamColorize);
  colorize.value = 0;
  for (host::Keyframe<int32_t>& key : colorize.keyframes) key.value = 0;
  return settings;
}

}  // namespace tintora::studio
