// The reconstruction by sixths of the hue circle, shared by every vector
// kernel: which of base, top (base + c) and the ramp each channel takes.
// Include it after the instruction set's Select overloads. Everything here
// has internal linkage, so no copy compiled for one instruction set is ever
// shared with code built for another.
#pragma once

namespace {

template <typename Lanes>
struct ChannelLanes {
  Lanes red, green, blue;
};

// past[k] marks the lanes whose target hue lies in sixth k + 1 or later.
template <typename Lanes>
inline ChannelLanes<Lanes> ChannelsBySixth(const Lanes (&past)[5], Lanes base, Lanes top,
                                           Lanes ramp) {
  Lanes red = Select(past[0], ramp, top);
  red = Select(past[1], base, red);
  red = Select(past[3], ramp, red);
  red = Select(past[4], top, red);
  Lanes green = Select(past[0], top, ramp);
  green = Select(past[2], ramp, green);
  green = Select(past[3], base, green);
  Lanes blue = Select(past[1], ramp, base);
  blue = Select(past[2], top, blue);
  blue = Select(past[4], ramp, blue);
  return {red, green, blue};
}

}  // namespace
