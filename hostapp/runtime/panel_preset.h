// The "Channel Range" value of a running instance in its flattened form,
// through the plug-in's own custom-data operations, and the effect's
// parameter indices as the panel numbers them.
#pragma once

#include <cstdint>

#include "runtime/instance.h"
#include "runtime/preset_format.h"

namespace tintora::host {

// Parameter indices of the effect as the host numbers them.
enum PanelParam : int32_t {
  PanelChannelControl = 1,
  PanelChannelRange = 2,
  PanelMasterHue = 3,
  PanelMasterSaturation = 4,
  PanelMasterLightness = 5,
  PanelColorize = 6,
  PanelColorizeHue = 7,
  PanelColorizeSaturation = 8,
  PanelColorizeLightness = 9,
};

// The current "Channel Range" value, flattened by the plug-in.
int32_t ReadChannelRange(Instance& instance, FlatRange* flat);
// A new current value made by the plug-in from `flat`; the old one is freed.
int32_t WriteChannelRange(Instance& instance, const FlatRange& flat);

}  // namespace tintora::host
