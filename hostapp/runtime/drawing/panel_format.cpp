/*
 * Turns panel entries into the text a user reads. FormatPanel builds one row per parameter from
 * PanelTitle and FormatPanelValue, which picks the wording by parameter type and relies on
 * FixedToText for 16.16 numbers and PopupItem for choice names. The functions keep no state and
 * leave the panel as it was.
 */
#include "runtime/drawing/panel_format.h"

#include <cstdio>

namespace tintora::host {

std::string FixedToText(int32_t fixed) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", double(fixed) / 65536.0);
  std::string result = text;
  while (!result.empty() && result.back() == '0') result.pop_back();
  if (!result.empty() && result.back() == '.') result.pop_back();
  // A tiny negative such as -1 (about -0.000015) prints as "-0.0000" and is trimmed to "-0", so
  // the sign is dropped here.
  if (result == "-0") result = "0";
  return result;
}

std::string PopupItem(const std::string& items, int32_t value) {
  if (value < 1) return {};
  size_t start = 0;
  for (int32_t k = 1; k < value; ++k) {
    start = items.find('|', start);
    if (start == std::string::npos) return {};
    ++start;
  }
  // For the last item find gives npos. npos - start is still larger than the rest of the text, and
  // substr stops at its end.
  return items.substr(start, items.find('|', start) - start);
}

std::string FormatPanelValue(const PanelEntry& entry) {
  switch (entry.type) {
    case ParamTypeAngle:
      return FixedToText(entry.value) + "\u00b0";
    case ParamTypeSlider:
      return FixedToText(entry.value);
    case ParamTypeCheckbox:
      return entry.value != 0 ? "on" : "off";
    case ParamTypePopup: {
      std::string item = PopupItem(entry.items, entry.value);
      // A value that names no item is still shown by its number, as "(choice 9)".
      return item.empty() ? "(choice " + std::to_string(entry.value) + ")" : item;
    }
    case ParamTypeArbitrary:
      return "(custom control)";
    default:
      return {};
  }
}

std::string PanelTitle(const PanelEntry& entry) {
  return entry.name.empty() ? entry.label : entry.name;
}

namespace {

// Pads to `width` characters as a terminal shows them (UTF-8 continuation
// bytes take no column).
std::string PadTo(std::string text, size_t width) {
  size_t columns = 0;
  for (unsigned char c : text) columns += (c & 0xC0) != 0x80 ? 1 : 0;
  if (columns < width) text.append(width - columns, ' ');
  return text;
}

}  // namespace

std::string FormatPanel(const ControlPanel& panel) {
  std::string text;
  for (int32_t i = 1; i < panel.Count(); ++i) {
    const PanelEntry& entry = panel.Entry(i);
    std::string row = PadTo(PanelTitle(entry), 22) + " " + FormatPanelValue(entry);
    if (entry.Greyed()) row = PadTo(row, 40) + " (greyed)";
    text += row + "\n";
  }
  return text;
}

}  // namespace tintora::host
