// The adjustment builds for 8-bit and for deep pixels. Both follow the same
// steps; they differ only in the resolution of the hue circle.
#include <algorithm>

#include "engine/adjust_state.h"
#include "engine/table_math.h"

namespace {

// One resolution of the hue circle as the tables see it.
struct HueCircle {
  int32_t positions;         // positions the ranges are spread over
  int32_t turn;              // hue steps per full turn
  int32_t stepsPerPosition;  // hue steps between neighbouring positions
  int32_t (*endpointPosition)(int32_t degrees);
  int32_t (*hueShift)(int32_t hue);
};

constexpr HueCircle Circle8{HueSteps8, HueSteps8, 1, EndpointPosition8, HueShift8};
constexpr HueCircle CircleDeep{HueTableSize, HueStepsDeep, 16, EndpointPositionDeep, HueShiftDeep};

void FillHueTables(const AdjustState& state, const HueCircle& circle, int32_t* hueTable,
                   int32_t* saturationTable, int32_t* lightnessTable) {
  const int32_t masterFactor = SaturationFactor(state.master.saturation);
  std::fill(hueTable, hueTable + HueTableSize, circle.hueShift(state.master.hue));
  std::fill(saturationTable, saturationTable + HueTableSize, masterFactor);
  std::fill(lightnessTable, lightnessTable + HueTableSize, 0);

  // The ranges go in their fixed order: where a clamp bites, the order
  // decides the result.
  for (const ColorRange& range : state.ranges) {
    const int32_t endpoints[4] = {
        circle.endpointPosition(range.falloffStart), circle.endpointPosition(range.rangeStart),
        circle.endpointPosition(range.rangeEnd), circle.endpointPosition(range.falloffEnd)};
    const int32_t n = circle.positions;
    AddRangeProfile(hueTable, n, circle.hueShift(range.hue), endpoints, -32768, 32767);
    AddRangeProfile(saturationTable, n, SaturationTerm(range.saturation, masterFactor), endpoints,
                    0, 32767);
    AddRangeProfile(lightnessTable, n, LightnessTerm(range.lightness), endpoints, -8192, 8192);
  }

  // From shifts to absolute hues. Four turns keep the sum positive for any
  // mixture of clamped shifts.
  for (int32_t i = 0; i < circle.positions; ++i) {
    hueTable[i] = (hueTable[i] + 4 * circle.turn + circle.stepsPerPosition * i) % circle.turn;
  }
}

}  // namespace

void SetLightnessCurve8(AdjustState& state, int32_t amount) {
  BuildLightnessCurve8(state.lightnessCurve8, amount);
  bool identity = true;
  for (int32_t i = 0; i < 256; ++i) identity = identity && state.lightnessCurve8[i] == i;
  state.lightnessCurve8Identity = identity ? 1 : 0;
}

void SetLightnessCurveDeep(AdjustState& state, int32_t amount) {
  BuildLightnessCurveDeep(state.lightnessCurveDeep, amount, DeepFullScale);
  bool identity = true;
  for (int32_t i = 0; i < DeepCurveSize; ++i) {
    identity = identity && state.lightnessCurveDeep[i] == 8 * i;
  }
  state.lightnessCurveDeepIdentity = identity ? 1 : 0;
}

void BuildTables8(AdjustState& state) {
  state.tableDepth = 8;
  SetLightnessCurve8(state, state.master.lightness);
  FillHueTables(state, Circle8, state.hueTable8, state.saturationTable8, state.lightnessTable8);
}

void BuildTablesDeep(AdjustState& state) {
  state.tableDepth = 16;
  SetLightnessCurveDeep(state, state.master.lightness);
  FillHueTables(state, CircleDeep, state.hueTableDeep, state.saturationTableDeep,
                state.lightnessTableDeep);
}
