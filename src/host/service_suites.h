// Service suites the host offers by name and version through
// HostServices::acquire. A suite is a table of function pointers whose entries
// are numbered from 0; entries the plug-in does not call are still part of the
// table so that the numbering holds.
#pragma once

#include "host/effect_interface.h"

extern "C" {

#define TEVRA_WORLD_SUITE "Tevra World Suite"
#define TEVRA_ITERATE_FLOAT_SUITE "Tevra iterateFloat Suite"
#define TEVRA_PARAM_UTILS_SUITE "Tevra Param Utils Suite"
#define TEVRA_CUSTOM_UI_SUITE "Tevra Effect Custom UI Suite"
#define TEVRA_OVERLAY_THEME_SUITE "Tevra Effect Custom UI Overlay Theme Suite"

constexpr int32_t WorldSuiteVersion = 2;
constexpr int32_t IterateFloatSuiteVersion = 2;
constexpr int32_t ParamUtilsSuiteVersion = 3;
constexpr int32_t CustomUiSuiteVersion = 1;
constexpr int32_t OverlayThemeSuiteVersion = 1;

struct WorldSuite2 {
  // 0: a new world of the given size and pixel format, null on failure.
  int32_t (*newWorld)(EffectRef effectRef, int32_t width, int32_t height, uint32_t pixelFormat,
                      EffectWorld** out);
  // 1: frees a world made by entry 0.
  int32_t (*disposeWorld)(EffectRef effectRef, EffectWorld* world);
  // 2: the world's pixel format code.
  int32_t (*getPixelFormat)(const EffectWorld* world, uint32_t* format);
};

struct IterateFloatSuite2 {
  // 0: as HostUtilCallbacks::iterate8, over float worlds.
  IterateFloatFn iterate;
};

struct ParamUtilsSuite3 {
  // 0: the host shows the name, value and uiFlags of the record for that
  // parameter.
  int32_t (*RefreshParamUi)(EffectRef effectRef, int32_t paramIndex, const ParamValue* param);
};

// Opaque drawing reference of a control's area.
struct _VELLUM_DrawRef;

struct CustomUiSuite1 {
  // 0: the drawing reference for an event's context; null: nothing to draw.
  int32_t (*getDrawingReference)(UiContextHandle context, _VELLUM_DrawRef** out);
};

struct OverlayThemeSuite1 {
  // 0: the theme's foreground colour, four floats R, G, B, A in 0..1.
  int32_t (*getForegroundColor)(float colour[4]);
};

}  // extern "C"
