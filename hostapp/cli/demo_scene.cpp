#include "demo_scene.h"

#include <algorithm>
#include <cmath>

#include "demo_drawing.h"

namespace tintora::cli {
namespace {

constexpr int32_t DemoSceneWidth = 720;
constexpr int32_t DemoSceneHeight = 480;
constexpr double Horizon = 250;
constexpr double SunX = 590, SunY = 78, SunRadius = 26;

Rgb Mix(const Rgb& a, const Rgb& b, double t) {
  return {a.red + (b.red - a.red) * t, a.green + (b.green - a.green) * t,
          a.blue + (b.blue - a.blue) * t};
}

Rgb Scaled(const Rgb& c, double k) {
  return {c.red * k, c.green * k, c.blue * k};
}

Rgb From8(int r, int g, int b) {
  return {r / 255.0, g / 255.0, b / 255.0};
}

// A fixed pseudo-random number in 0..1 for a cell: texture without a
// generator's state, so no pixel depends on the order they are drawn in.
double Grain(int32_t x, int32_t y) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return ((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}

double Smooth(double edge0, double edge1, double v) {
  const double t = std::clamp((v - edge0) / (edge1 - edge0), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

// Where (x, y) lies in an ellipse: below 1 inside.
double EllipseDistance(double x, double y, double cx, double cy, double rx, double ry) {
  const double dx = (x - cx) / rx, dy = (y - cy) / ry;
  return dx * dx + dy * dy;
}

Rgb Sky(double x, double y) {
  const double down = y / Horizon;
  Rgb sky = Mix(From8(38, 86, 168), From8(196, 214, 232), std::pow(down, 1.6));
  const double sun = std::hypot(x - SunX, y - SunY);
  sky = Mix(sky, From8(255, 196, 120), 0.65 * std::exp(-sun / 95));
  if (sun < SunRadius) return From8(255, 248, 226);
  return Mix(sky, From8(255, 240, 200), Smooth(SunRadius + 10, SunRadius, sun));
}

double Ridge(double x) {
  return 206 + 18 * std::sin(x / 70) + 9 * std::sin(x / 23 + 1);
}

Rgb Hills(double y) {
  return Mix(From8(112, 138, 150), From8(70, 104, 92), (y - 190) / (Horizon - 190));
}

// Meadow from the horizon down, yellow-green in the light to deep green.
Rgb Meadow(int32_t x, int32_t y) {
  const double down = (y - Horizon) / (DemoSceneHeight - Horizon);
  Rgb grass = Mix(From8(150, 168, 72), From8(58, 112, 42), down);
  grass = Scaled(grass, 0.9 + 0.2 * Grain(x / 2, y / 2));
  // A tree's shadow falls to the left, away from the sun.
  if (EllipseDistance(x, y, 95, 318, 120, 26) < 1) grass = Scaled(grass, 0.45);
  // Pink and magenta flowers.
  if (Grain(x / 5, y / 5) > 0.985 && y > 300) grass = From8(214, 72, 160);
  return grass;
}

bool InWater(double x, double y) {
  return y > 268 && x > 430 - (y - 268) * 0.55;
}

Rgb Water(int32_t x, int32_t y) {
  const double down = (y - 268) / (DemoSceneHeight - 268.0);
  Rgb water = Mix(From8(52, 150, 158), From8(14, 78, 96), down);
  const double ripple = std::sin(y * 0.9 + 3 * std::sin(x * 0.05));
  water = Scaled(water, 0.93 + 0.07 * ripple);
  // The sun's path across the water: glints near its column.
  const double column = std::exp(-std::pow((x - SunX) / (30 + down * 60), 2));
  if (ripple > 0.6 && Grain(x / 3, y) < column) water = Mix(water, From8(255, 246, 220), 0.85);
  return water;
}

// A red boat with a wooden rim, lying on the water.
bool InBoat(double x, double y, Rgb* colour) {
  if (y < 360 || y > 392 || x < 520 || x > 660) return false;
  const double inset = (y - 360) * 0.9;
  if (x < 520 + inset || x > 660 - inset * 0.5) return false;
  *colour = y < 366 ? From8(150, 96, 52) : Scaled(From8(196, 30, 36), 1.05 - (y - 366) / 60);
  return true;
}

// A tree: a trunk and a crown of leaves lit from the upper right.
bool InTree(double x, double y, double cx, double cy, double r, double hue, Rgb* colour) {
  if (EllipseDistance(x, y, cx, cy, r, r * 0.85) < 1) {
    const double light = 0.5 + 0.5 * ((x - cx) - (y - cy)) / (1.5 * r);
    const double leaf = Grain(int32_t(x) / 3, int32_t(y) / 3);
    *colour = FromHsl(hue + 14 * (leaf - 0.5), 0.55, 0.16 + 0.26 * light + 0.06 * leaf);
    return true;
  }
  if (std::fabs(x - cx) >= r * 0.12 || y <= cy || y >= cy + r * 1.9) return false;
  *colour = Scaled(From8(96, 64, 40), 0.8 + 0.3 * Grain(int32_t(x), int32_t(y) / 4));
  return true;
}

// A figure: a face of `skin`, lit from the right and in shadow on the left,
// over a shirt of `shirt`.
bool InFigure(double x, double y, double cx, const Rgb& skin, const Rgb& shirt, Rgb* colour) {
  constexpr double FaceY = 300, FaceWidth = 24, FaceHeight = 31;
  const double face = EllipseDistance(x, y, cx, FaceY, FaceWidth, FaceHeight);
  if (face < 1) {
    const double lit = Smooth(-FaceWidth, FaceWidth, (x - cx) + 0.4 * (FaceY - y));
    Rgb c = Scaled(skin, 0.58 + 0.55 * lit);
    // The sun's highlight on the cheek.
    const double cheek = EllipseDistance(x, y, cx + 10, FaceY - 6, 9, 12);
    c = Mix(c, From8(255, 236, 214), 0.25 * Smooth(1, 0, cheek));
    *colour = c;
    return true;
  }
  if (EllipseDistance(x, y, cx, FaceY - 22, FaceWidth * 1.05, 16) < 1 && y < FaceY - 14) {
    *colour = From8(46, 32, 26);  // hair
    return true;
  }
  const double shoulders = EllipseDistance(x, y, cx, 392, 48, 62);
  if (shoulders < 1 && y > FaceY + 26) {
    const double lit = Smooth(-48, 48, x - cx);
    *colour = Scaled(shirt, 0.55 + 0.5 * lit);
    return true;
  }
  return false;
}

// Planks of a pier across the bottom left, their grain and gaps.
bool InPier(int32_t x, int32_t y, Rgb* colour) {
  if (y < 420 || x > 470 - (y - 420) * 0.55) return false;
  const int32_t plank = (x + (y - 420) / 2) / 46;
  if ((x + (y - 420) / 2) % 46 < 2) {
    *colour = From8(40, 24, 14);
    return true;
  }
  const double grain = std::sin(y * 0.7 + plank * 2.1 + 2 * std::sin(x * 0.03));
  Rgb wood = Mix(From8(196, 122, 62), From8(150, 84, 42), 0.5 + 0.5 * grain);
  *colour = Scaled(wood, 0.92 + 0.16 * Grain(plank, 0));
  return true;
}

Rgb ScenePixel(int32_t x, int32_t y) {
  Rgb c{};
  if (InPier(x, y, &c)) return c;
  if (InFigure(x, y, 200, From8(241, 194, 166), From8(186, 28, 40), &c)) return c;
  if (InFigure(x, y, 300, From8(198, 134, 96), From8(40, 88, 170), &c)) return c;
  if (InFigure(x, y, 400, From8(105, 62, 40), From8(232, 180, 40), &c)) return c;
  if (InBoat(x, y, &c)) return c;
  if (InTree(x, y, 70, 200, 60, 110, &c)) return c;
  if (InTree(x, y, 150, 228, 42, 88, &c)) return c;
  if (InTree(x, y, 352, 220, 34, 135, &c)) return c;
  if (y >= Horizon) return InWater(x, y) ? Water(x, y) : Meadow(x, y);
  if (y >= Ridge(x)) return Hills(y);
  return Sky(x, y);
}

Pixel8 ScenePixel8(int32_t x, int32_t y) {
  return Opaque(ScenePixel(x, y));
}

}  // namespace

int32_t MakeDemoScene(host::OwnedWorld& scene) {
  return DrawImage(DemoSceneWidth, DemoSceneHeight, ScenePixel8, scene);
}

}  // namespace tintora::cli
