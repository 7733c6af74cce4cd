/*
 * Lays out a control panel as plain text, one line per parameter from entry 1 on, with title,
 * value and a mark for greyed controls.
 */
#include "runtime/panel_format.h"

#include <cstdio>

namespace tintora::host {

std::string FixedToText(int32_t fixed) {
  char text[32];
  // The value is 16.16 fixed point: 98304 is 1.5, printed "1.5000" and trimmed to "1.5". The point
  // stops the trimming, so 100 keeps its zeros.
  std::snprintf(text, sizeof text, "%.4f", double(fixed) / 65536.0);
  std::string result = text;
  while (!result.empty() && result.back() == '0') result.pop_back();
  if (!result.empty() && result.back() == '.') result.pop_back();
  // Tiny negatives round to "-0.0000": a fixed value of -1 ends up here.
  if (result == "-0") result = "0";
  return result;
}

// Choices count from 1: value 2 of "A|B|C" is "B". A value past the last item gives an empty
// string.
std::string PopupItem(const std::string& items, int32_t value) {
  if (value < 1) return {};
  size_t start = 0;
  for (int32_t k = 1; k < value; ++k) {
    start = items.find('|', start);
    if (start == std::string::npos) return {};
    ++start;
  }
  // For the last item find gives npos, and the huge length makes substr stop at the end.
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

std::string FormatPanel(const ControlPanel& panel) {
  std::string text;
  for (int32_t i = 1; i < panel.Count(); ++i) {
    const PanelEntry& entry = panel.Entry(i);
    char line[160];
    // Widths count bytes, not characters, and a line over 159 bytes is cut.
    std::snprintf(line, sizeof line, "%-22s %-16s", PanelTitle(entry).c_str(),
                  FormatPanelValue(entry).c_str());
    std::string row = line;
    if (entry.Greyed()) {
      row += " (greyed)";
    } else {
      while (!row.empty() && row.back() == ' ') row.pop_back();
    }
    text += row + "\n";
  }
  return text;
}

}  // namespace tintora::host
