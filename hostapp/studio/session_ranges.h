// The colour ranges as the session's requests name them, and the settings
// that show what one channel does alone.
#pragma once

#include <string>
#include <string_view>

#include "studio/studio_session.h"

namespace tintora::studio {

// The colour range of a preset's section name, 0 reds .. 5 magentas; -1
// for any other name.
int RangeNumber(const std::string& name);

// Whether `name` is one of a range's endpoints as a preset names them.
bool IsEndpointName(std::string_view name);

// The settings with only the selected channel's amounts: those of every
// other range, and the master's unless it is selected, at zero, and
// colorize off, so that a render shows what that channel does alone.
host::InstanceSettings SelectedChannelAlone(host::InstanceSettings settings);

}  // namespace tintora::studio
