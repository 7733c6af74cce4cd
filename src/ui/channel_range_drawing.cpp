/*
 * Paints the control from an AdjustState of its own, filled from the current parameters for each
 * draw, not from the one kept in the sequence data. The input bar is a plain hue ramp; the output
 * bar is the same ramp sent through the effect's own pixel kernels, so it shows what the effect
 * does to each hue. Both are widened to 16-bit channels and stroked column by column, with the
 * handles painted between them. Errors travel as exceptions, so the pens, paths and suite guard
 * are released on the way out.
 */
#include "ui/channel_range_drawing.h"

#include <algorithm>
#include <array>
#include <memory>

#include "engine/adjust_state.h"
#include "engine/adjust_state_update.h"
#include "engine/kernels.h"
#include "host/drawing_kit.h"
#include "host/service_suites.h"
#include "plugin_base/host_suites.h"
#include "ui/channel_range_geometry.h"
#include "ui/drawing_suites.h"
#include "ui/hue_ramp.h"
#include "ui/vellum_refs.h"

namespace {

// The thrown type has to stay int32_t, because the event handler has a catch clause for exactly
// that type.
void ThrowIfFailed(int32_t err) {
  if (err != 0) throw err;
}

// A pen colour from 16-bit channel values; alpha is always 1.
struct PenColour {
  float rgba[4];
};

PenColour ColourOf16(int32_t red, int32_t green, int32_t blue) {
  constexpr float scale = 1.5259022e-5f;  // 1 / 65535
  return {{static_cast<float>(red) * scale, static_cast<float>(green) * scale,
           static_cast<float>(blue) * scale, 1.0f}};
}

struct Channels16 {
  int32_t red, green, blue;
};

// The ramp colour of a bar column, as the tables' depth computes it, on the
// kernel's scale (8-bit: 0..255, deep: 0..32768).
Pixel8 RampPixel8(int32_t column) {
  Rgb8 rgb = HslToRgb8(HueRampPosition(column), 255, 255);
  return Pixel8{255, rgb.red, rgb.green, rgb.blue};
}
// The deep hue scale has 16 steps for each 8-bit step, hence the factor. Alpha is the full 32768,
// while the two HSL arguments stop at 32767.
Pixel16 RampPixel16(int32_t column) {
  Rgb16 rgb = HslToRgb16(16 * HueRampPosition(column), 32767, 32767);
  return Pixel16{32768, rgb.red, rgb.green, rgb.blue};
}

// Multiplying by 257 maps both ends exactly: 0 stays 0 and 255 becomes 65535.
Channels16 From8(const Pixel8& p) {
  return {p.red * 257, p.green * 257, p.blue * 257};
}
// Full scale 32768 doubled must still show at full intensity.
Channels16 From16(const Pixel16& p) {
  return {std::min(2 * p.red, 65535), std::min(2 * p.green, 65535), std::min(2 * p.blue, 65535)};
}

// The colour of every bar column.
using BarColours = std::array<Channels16, BarWidth>;

BarColours InputColours(const AdjustState& state) {
  BarColours colours;
  for (int32_t column = 0; column < BarWidth; ++column) {
    // Any depth other than 16 takes the 8-bit path, the same split OutputColours makes, so the two
    // bars come from the same ramp.
    colours[column] =
        state.tableDepth == 16 ? From16(RampPixel16(column)) : From8(RampPixel8(column));
  }
  return colours;
}

// The ramp through the effect's kernel, in one run of the whole bar.
template <typename Pixel, typename Kernel, typename RampPixel, typename Widen>
BarColours KernelColours(const AdjustState& state, Kernel kernel, RampPixel ramp, Widen widen) {
  // The pixel type, kernel, ramp and widening function must all belong to the same depth. Nothing
  // here converts between depths, and the kernel reads tables that were built for one of them.
  std::array<Pixel, BarWidth> in;
  std::array<Pixel, BarWidth> out{};
  for (int32_t column = 0; column < BarWidth; ++column) in[column] = ramp(column);
  KernelContext context{&state, static_cast<uint32_t>(BarWidth)};
  kernel(&context, 0, 0, in.data(), out.data());
  BarColours colours;
  for (int32_t column = 0; column < BarWidth; ++column) colours[column] = widen(out[column]);
  return colours;
}

BarColours OutputColours(const AdjustState& state) {
  // Colorize counts as on only at exactly 1. The flag picks the kernel and the table depth picks
  // the pixel type, which gives four combinations.
  const bool colorize = state.colorize == 1;
  if (state.tableDepth == 16) {
    return KernelColours<Pixel16>(state, colorize ? ColorizePixels16 : AdjustPixels16, RampPixel16,
                                  From16);
  }
  return KernelColours<Pixel8>(state, colorize ? ColorizePixels8 : AdjustPixels8, RampPixel8,
                               From8);
}

// What every figure needs: the suites and the two references of the drawing.
struct Canvas {
  const DrawingSuites& suites;
  _VELLUM_SupplierRef* supplier = nullptr;
  _VELLUM_SurfaceRef* surface = nullptr;
};

Canvas OpenCanvas(const DrawingSuites& suites, _VELLUM_DrawRef* drawRef) {
  Canvas canvas{suites};
  ThrowIfFailed(suites.draw->GetSupplierRef(drawRef, &canvas.supplier));
  ThrowIfFailed(suites.draw->GetSurfaceRef(drawRef, &canvas.surface));
  return canvas;
}

// A line one unit wide along a pixel's centre covers just that pixel: position 10 gives 10.5, and
// the stroke spans 10 to 11. On whole coordinates it would straddle two pixels.
float PixelCentre(int16_t position) {
  return static_cast<float>(position) + 0.5f;
}

void DrawBar(const DrawingSuites& suites, _VELLUM_DrawRef* drawRef, const UiEventRecord& event,
             int32_t top, int32_t bottom, const BarColours& colours) {
  Canvas canvas = OpenCanvas(suites, drawRef);
  const int32_t left = event.frame.left;
  const float y0 = PixelCentre(Position16(event.frame.top, top));
  const float y1 = PixelCentre(Position16(event.frame.top, bottom));
  for (int32_t column = 0; column < BarWidth; ++column) {
    const Channels16& c = colours[column];
    const PenColour colour = ColourOf16(c.red, c.green, c.blue);
    // Every column has its own colour and so needs its own pen and path; both are released at the
    // end of each pass, also when a call throws.
    VELLUM_PenP pen(suites.supplier, canvas.supplier, colour.rgba, 1.0f);
    VELLUM_PathP path(suites.supplier, canvas.supplier);
    const float x = PixelCentre(Position16(left, column));
    ThrowIfFailed(suites.path->PathMoveTo(path.Get(), x, y0));
    ThrowIfFailed(suites.path->PathLineTo(path.Get(), x, y1));
    ThrowIfFailed(suites.surface->StrokeWithPen(canvas.surface, pen.Get(), path.Get()));
  }
  // The outline comes last so that the columns cannot paint over it. Its height is BarHeight, not
  // the distance from top to bottom, so callers must pass pairs that fit that height.
  const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  VELLUM_PenP pen(suites.supplier, canvas.supplier, black, 1.0f);
  VELLUM_PathP path(suites.supplier, canvas.supplier);
  const VELLUM_FloatRect outline{PixelCentre(Position16(left, 0)), y0, static_cast<float>(BarWidth),
                                 static_cast<float>(BarHeight)};
  ThrowIfFailed(suites.path->PathAddRect(path.Get(), &outline));
  ThrowIfFailed(suites.surface->StrokeWithPen(canvas.surface, pen.Get(), path.Get()));
}

// Strokes the outline only, without filling it. Both triangles end where they began, which closes
// the path without a separate call.
void DrawHandle(const DrawingSuites& suites, _VELLUM_DrawRef* drawRef, const HandleRect& rect,
                HandleShape shape, const float* themeColour) {
  Canvas canvas = OpenCanvas(suites, drawRef);
  VELLUM_PenP pen(suites.supplier, canvas.supplier, themeColour, 1.0f);
  VELLUM_PathP path(suites.supplier, canvas.supplier);
  const float l = PixelCentre(rect.left), t = PixelCentre(rect.top);
  const float r = PixelCentre(rect.right), b = PixelCentre(rect.bottom);
  const VELLUM_PathSuite1& p = *suites.path;
  switch (shape) {
    case HandleShape::Right:  // upright side on the left, at the endpoint
      ThrowIfFailed(p.PathMoveTo(path.Get(), l, b));
      ThrowIfFailed(p.PathLineTo(path.Get(), r, b));
      ThrowIfFailed(p.PathLineTo(path.Get(), l, t));
      ThrowIfFailed(p.PathLineTo(path.Get(), l, b));
      break;
    case HandleShape::Left:  // upright side on the right, at the endpoint
      ThrowIfFailed(p.PathMoveTo(path.Get(), l, b));
      ThrowIfFailed(p.PathLineTo(path.Get(), r, b));
      ThrowIfFailed(p.PathLineTo(path.Get(), r, t));
      ThrowIfFailed(p.PathLineTo(path.Get(), l, b));
      break;
    // PathAddRect takes a width and a height, not a right and bottom edge, so the half-pixel shift
    // applies to the corner alone.
    case HandleShape::Inner: {
      const VELLUM_FloatRect box{l, t, static_cast<float>(rect.right - rect.left),
                                 static_cast<float>(rect.bottom - rect.top)};
      ThrowIfFailed(p.PathAddRect(path.Get(), &box));
      break;
    }
  }
  ThrowIfFailed(suites.surface->StrokeWithPen(canvas.surface, pen.Get(), path.Get()));
}

// Takes its rectangles from HandleRectOf, as the click test does, so what is painted and what can
// be grabbed stay in step.
void DrawRangeHandles(const DrawingSuites& suites, _VELLUM_DrawRef* drawRef,
                      const UiEventRecord& event, const ColorRange& range,
                      const float* themeColour) {
  // Painted in reverse click order, so that the handle a click finds first is
  // the one on top.
  for (auto handle = EndpointHandles.rbegin(); handle != EndpointHandles.rend(); ++handle) {
    DrawHandle(suites, drawRef, HandleRectOf(event.frame.left, event.frame.top, range, *handle),
               handle->shape, themeColour);
  }
}

// Calls entry 0 of a plug-in-interface suite held just for that call.
template <typename Suite, typename Call>
void WithSuite(HostInput* in, HostOutput* out, const char* name, int32_t version, Call call) {
  const void* suite = nullptr;
  ThrowIfFailed(AcquireSuite(in, out, name, version, nullptr, &suite));
  // The error is kept until the suite has been released. If both the call and the release fail,
  // the call's error is the one thrown. A callable that threw instead of returning its error would
  // skip the release.
  const int32_t err = call(*static_cast<const Suite*>(suite));
  const int32_t released = ReleaseSuite(in, out, name, version, nullptr);
  ThrowIfFailed(err);
  ThrowIfFailed(released);
}

bool IsEffectControlsWindow(const UiEventRecord& event) {
  return event.context != nullptr && *event.context != nullptr &&
         (*event.context)->windowKind == WindowKindEffectControls;
}

}  // namespace

void DrawChannelRange(HostInput* in, HostOutput* out, EffectWorld* output, UiEventRecord* event) {
  if (event == nullptr) throw int32_t{ErrNullArgument};
  // Zeroed memory matters here: a tableDepth still 0 after the update is how the code below
  // recognises that no tables were built.
  auto state = std::make_unique<AdjustState>();  // every byte zero
  bool deep = false;
  if (output != nullptr) {
    int32_t depth = 0;
    ThrowIfFailed(GetWorldDepth(in, out, output, &depth));
    // Without an output world the bars are computed in 8 bits; with one, every depth above 8
    // counts as deep.
    deep = depth > 8;
  }
  ThrowIfFailed(UpdateAdjustState(*in, *out, *state, deep));
  if (state->tableDepth == 0) {
    // No value to read (a null value handle): show the default settings
    // rather than run kernels on tables that were never built.
    ResetAdjustStateDefaults(*state);
    BuildTables8(*state);
  }

  DrawingSuites suites;
  ThrowIfFailed(Kelda_AcquireVellumSuites(in, out, &suites));
  // Created only after the acquisition succeeded, and from here on it covers each return and each
  // throw.
  VellumSuitesGuard guard(in, out);

  _VELLUM_DrawRef* drawRef = nullptr;
  WithSuite<CustomUiSuite1>(
      in, out, TEVRA_CUSTOM_UI_SUITE, CustomUiSuiteVersion,
      [&](const CustomUiSuite1& ui) { return ui.getDrawingReference(event->context, &drawRef); });
  // A host that gives no drawing reference gets no picture, but also no error.
  if (drawRef == nullptr) return;
  // Opaque black is the starting value that the theme suite then overwrites.
  float themeColour[4] = {0, 0, 0, 1};
  WithSuite<OverlayThemeSuite1>(
      in, out, TEVRA_OVERLAY_THEME_SUITE, OverlayThemeSuiteVersion,
      [&](const OverlayThemeSuite1& theme) { return theme.getForegroundColor(themeColour); });
  if (!IsEffectControlsWindow(*event)) return;

  const AdjustState& s = *state;
  DrawBar(suites, drawRef, *event, InputBarTop, InputBarBottom, InputColours(s));
  // The range test protects the array index: ChannelReds maps to element 0, and a popup value
  // outside the colour ranges has no element. With Colorize on, no handles are shown.
  if (s.colorize == 0 && s.channelControl >= ChannelReds && s.channelControl <= ChannelMagentas) {
    DrawRangeHandles(suites, drawRef, *event, s.ranges[s.channelControl - ChannelReds],
                     themeColour);
  }
  DrawBar(suites, drawRef, *event, OutputBarTop, OutputBarBottom, OutputColours(s));
}
