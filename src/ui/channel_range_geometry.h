// Where things sit on the "Channel Range" control, shared by drawing and by
// clicks and drags: hue <-> bar offset, the handles of a range's endpoints
// and how far a dragged endpoint may move.
//
// Positions on the control are 16-bit signed values: the frame's edge plus an
// offset, wrapping as 16-bit arithmetic does.
#pragma once

#include <array>
#include <cstdint>

#include "engine/adjust_state.h"

constexpr int32_t BarWidth = 256;

// Rows relative to the frame's top edge. Bars are 10 rows high; their lines
// run from pixel centre to pixel centre of the first and last row.
constexpr int32_t InputBarTop = 2;
constexpr int32_t InputBarBottom = 11;
constexpr int32_t OutputBarTop = 26;
constexpr int32_t OutputBarBottom = 35;
constexpr int32_t BarHeight = 10;
constexpr int32_t HandleBandTop = 14;     // first row a click counts in
constexpr int32_t HandleBandBottom = 24;  // first row below the band

// Hue degrees (any value, read around the circle) -> bar offset 1..256.
// Hue 0 is at 128, hue 180 at 256, hue 181 at 1.
int32_t HueToBarX(int32_t hue);

// Bar offset -> hue degrees; 0..360 for offsets within a bar's width either
// side of the bar. Below offset 128 it comes out one degree below what
// HueToBarX places there.
int32_t BarXToHue(int32_t x);

// Moves *value to the hue nearest to it, reading it as a turn of at most 179
// degrees from `old`, that lies between lo and hi (taken as the equivalents
// nearest to `old` on either side), and brings it into 0..359.
void ClampEndpoint(int32_t lo, int32_t hi, int32_t old, int32_t* value);

enum class RangeEndpoint { FalloffStart, RangeStart, RangeEnd, FalloffEnd };
enum class HandleShape { Left, Inner, Right };

int32_t EndpointValue(const ColorRange& range, RangeEndpoint endpoint);
int32_t& EndpointField(ColorRange& range, RangeEndpoint endpoint);

struct EndpointHandle {
  RangeEndpoint endpoint;
  int32_t dragCode;  // what the control keeps while the handle is dragged
  int32_t offset;    // left edge relative to the endpoint's bar offset
  int32_t width;
  HandleShape shape;
  RangeEndpoint lower;  // the endpoint is kept above this one
  RangeEndpoint upper;  // and below this one
};

// Continuation code of a gesture that drags nothing.
constexpr int32_t DragCodeNone = -1;

// In the order a click looks for a hit; the drawing paints them the other way
// round, so that the first to be hit is the one on top.
inline constexpr std::array<EndpointHandle, 4> EndpointHandles = {{
    {RangeEndpoint::FalloffStart, 6, -8, 8, HandleShape::Left, RangeEndpoint::FalloffEnd,
     RangeEndpoint::RangeStart},
    {RangeEndpoint::RangeStart, 7, -2, 4, HandleShape::Inner, RangeEndpoint::FalloffStart,
     RangeEndpoint::RangeEnd},
    {RangeEndpoint::RangeEnd, 5, -2, 4, HandleShape::Inner, RangeEndpoint::RangeStart,
     RangeEndpoint::FalloffEnd},
    {RangeEndpoint::FalloffEnd, 4, 0, 8, HandleShape::Right, RangeEndpoint::RangeEnd,
     RangeEndpoint::FalloffStart},
}};

// The handle whose drag code this is, or null.
const EndpointHandle* HandleOfDragCode(int64_t code);

// The handle's left edge as a bar offset; a negative one wraps to the bar's
// right end.
int32_t HandleLeftEdge(const ColorRange& range, const EndpointHandle& handle);

// A handle's rectangle on the control. A point is in it when
// left <= x < right and top <= y < bottom.
struct HandleRect {
  int16_t top, left, bottom, right;
};
HandleRect HandleRectOf(int32_t frameLeft, int32_t frameTop, const ColorRange& range,
                        const EndpointHandle& handle);

// base + offset in the control's 16-bit positions.
int16_t Position16(int32_t base, int32_t offset);

// The new value of the handle's endpoint when it is dragged to `hue`: kept
// one degree inside its two neighbours.
int32_t DraggedEndpoint(const ColorRange& range, const EndpointHandle& handle, int32_t hue);
