// The filter's parameters as frei0r hosts see them: the look, then every
// amount a preset names ("master.hue" ... "magentas.lightness") and the
// colourise switch and values, each a double 0..1 spread linearly over a
// span of whole units. The table is made from the host's parameter table,
// so the keys and limits are the ones the program's --set takes.
//
// How a frame's settings come from them:
//   - the look (a library name or a preset file; empty: the declared
//     defaults) is the base;
//   - an amount's double d adds  span.min + d * (span.max - span.min),
//     rounded to nearest, to the look's value, and the sum is held to the
//     control's limits; the spans are symmetric, so 0.5 keeps the look;
//   - with "colorize.enabled" on (d >= 0.5), colourise is on with the hue,
//     saturation and lightness the parameters give; off, the look's
//     colourise stays as the look has it;
//   - "mix", last, multiplies the look's mix (runtime/core/mix_blend.h): 1
//     keeps it, 0 gives the frame back.
// A host's value outside 0..1 is clamped to it; NaN leaves the value as it was.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/core/param_table.h"

namespace tintora::frei0r {

enum class FilterParamKind {
  Look,      // string
  Amount,    // double, added to the look's flattened field `field`
  Switch,    // bool: colourise on, with the values below
  Colorize,  // double, the colourise value of `effectParam` when the switch is on
  Mix,       // double, the look's mix multiplied by it
};

struct FilterParam {
  std::string name;  // "look" or the preset key
  FilterParamKind kind;
  std::string explanation;
  int field = -1;                                  // Amount: the flattened field
  const host::EffectParam* effectParam = nullptr;  // Switch and Colorize
  host::WholeLimits span{0, 1};                    // what 0..1 covers, in whole units
  host::WholeLimits limits{0, 1};                  // what the value is held to
  double defaultValue = 0.0;                       // as a host sees it
};

// Every parameter, in frei0r's index order.
const std::vector<FilterParam>& FilterParams();

// The whole value a host's d (already in 0..1) stands for.
int32_t WholeOf(const FilterParam& param, double unit);

// A host's double clamped to 0..1; NaN gives `previous`.
double HostUnit(double value, double previous);

}  // namespace tintora::frei0r
