// The host's drawing kit: four suites for pens, paths and stroking. Every
// entry returns 0 for success. References are opaque host pointers; pens and
// paths are freed through the supplier suite.
#pragma once

#include <cstdint>

#include "host/service_suites.h"

extern "C" {

#define VELLUM_DRAW_SUITE "VELLUM Draw Suite"
#define VELLUM_SUPPLIER_SUITE "VELLUM Supplier Suite"
#define VELLUM_SURFACE_SUITE "VELLUM Surface Suite"
#define VELLUM_PATH_SUITE "VELLUM Path Suite"

constexpr int32_t VellumDrawSuiteVersion = 1;
constexpr int32_t VellumSupplierSuiteVersion = 1;
constexpr int32_t VellumSurfaceSuiteVersion = 2;
constexpr int32_t VellumPathSuiteVersion = 1;

struct _VELLUM_SupplierRef;
struct _VELLUM_SurfaceRef;
struct _VELLUM_PenRef;
struct _VELLUM_PathRef;

struct VELLUM_ColorRGB {
  float red, green, blue, alpha;  // 0..1
};

struct VELLUM_FloatRect {
  float left, top, width, height;
};

// An entry the plug-in never calls; the host fills it with a function that
// reports failure.
typedef int32_t (*VellumUnusedEntry)(void);

struct VELLUM_DrawSuite1 {
  int32_t (*GetSupplierRef)(_VELLUM_DrawRef* draw, _VELLUM_SupplierRef** out);  // 0
  int32_t (*GetSurfaceRef)(_VELLUM_DrawRef* draw, _VELLUM_SurfaceRef** out);    // 1
};

struct VELLUM_SupplierSuite1 {
  int32_t (*CreatePen)(_VELLUM_SupplierRef* supplier, const VELLUM_ColorRGB* colour, float width,
                       _VELLUM_PenRef** out);                                   // 0
  VellumUnusedEntry unused1[5];                                                 // 1..5
  int32_t (*CreatePath)(_VELLUM_SupplierRef* supplier, _VELLUM_PathRef** out);  // 6
  VellumUnusedEntry unused7[5];                                                 // 7..11
  int32_t (*ReleaseRef)(void* reference);  // 12: a pen or a path
};

struct VELLUM_SurfaceSuite2 {
  VellumUnusedEntry unused0[4];  // 0..3
  int32_t (*StrokeWithPen)(_VELLUM_SurfaceRef* surface, _VELLUM_PenRef* pen,
                           _VELLUM_PathRef* path);  // 4
};

struct VELLUM_PathSuite1 {
  int32_t (*PathMoveTo)(_VELLUM_PathRef* path, float x, float y);               // 0
  int32_t (*PathLineTo)(_VELLUM_PathRef* path, float x, float y);               // 1
  VellumUnusedEntry unused2;                                                    // 2
  int32_t (*PathAddRect)(_VELLUM_PathRef* path, const VELLUM_FloatRect* rect);  // 3
};

}  // extern "C"
