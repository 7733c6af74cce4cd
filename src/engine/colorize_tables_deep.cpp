/*
 * Builds the 16-bit colourise tables through a temporary work area: each lightness curve point
 * becomes a hue, saturation, lightness entry, the entries are converted in place, and the results
 * are split into three channel tables. The area lives only for the duration of one build.
 */
#include <exception>

#include "engine/adjust_state.h"
#include "engine/colorize_math.h"
#include "engine/table_math.h"
#include "host/effect_interface.h"
#include "kest/kest.h"
#include "plugin_base/plugin_services.h"

namespace {

constexpr uint64_t WorkAreaBytes = DeepCurveSize * sizeof(ColorizeEntryDeep);

// Takes the work area; on failure the state must stay as it was, so nothing
// else happens before this succeeds.
int32_t TakeWorkArea(ColorizeEntryDeep** entries) {
  void* block = nullptr;
  int32_t err = 0;
  try {
    // A thrown failure becomes an error code here, so the caller has a single failure path.
    err = AllocateWorkArea(DeepCurveSize, &block);
  } catch (const std::exception& error) {
    return Kest_TranslateAndReportException(error);
  }
  if (err != 0) return err;
  // Success with a null block counts as failure, so a return of 0 guarantees usable entries.
  if (block == nullptr) return ErrOutOfMemory;
  *entries = static_cast<ColorizeEntryDeep*>(block);
  return 0;
}

}  // namespace

int32_t BuildColorizeTablesDeep(AdjustState& state) {
  ColorizeEntryDeep* entries = nullptr;
  int32_t err = TakeWorkArea(&entries);
  if (err != 0) return err;
  Kest_AccountAllocationEx(WorkAreaBytes, true);

  const ColorizeAmounts amounts = SanitizedColorizeAmounts(state);
  state.tableDepth = 16;
  SetLightnessCurveDeep(state, amounts.lightness);

  // Hue rounded to 24576 steps per turn, saturation to the 15-bit scale.
  const auto hue = static_cast<uint16_t>((amounts.hue * 12288 + 90) / 180);
  // Adding half the divisor rounds to nearest; 100 gives 3276850 / 100 = 32768, which still fits
  // an unsigned 16-bit value.
  const auto saturation = static_cast<uint16_t>((amounts.saturation * 32768 + 50) / 100);
  for (int32_t i = 0; i < DeepCurveSize; ++i) {
    entries[i] = ColorizeEntryDeep{0, {hue, saturation, state.lightnessCurveDeep[i]}};
  }
  HslToRgbDeep(entries, DeepCurveSize);
  for (int32_t i = 0; i < DeepCurveSize; ++i) {
    for (int channel = 0; channel < 3; ++channel) {
      state.colorizeTableDeep[channel][i] = entries[i].values[channel];
    }
  }

  // The tables hold copies by now, so nothing refers to the block any more.
  FreeWorkArea(entries);
  Kest_AccountAllocationEx(WorkAreaBytes, false);
  return 0;
}
