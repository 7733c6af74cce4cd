// The panel as a user reads it: values in their units, greyed controls marked.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/drawing/panel.h"

namespace tintora::host {

// A 16.16 value as a decimal number with at most four decimals and no
// trailing zeros: 819200 -> "12.5", -1638400 -> "-25".
std::string FixedToText(int32_t fixed);

// The popup's choice `value` (counting from 1) of "|"-separated items; an
// empty text for a value that names no item.
std::string PopupItem(const std::string& items, int32_t value);

// An entry's value for people: angles in degrees ("30°"), sliders as
// numbers, the popup's item name, a checkbox "on"/"off".
std::string FormatPanelValue(const PanelEntry& entry);

// What the panel shows as the control's title: its name, or a checkbox's
// label when the name is empty.
std::string PanelTitle(const PanelEntry& entry);

// One line per parameter from index 1 on: title, value, and "(greyed)" for a
// disabled control.
std::string FormatPanel(const ControlPanel& panel);

}  // namespace tintora::host
