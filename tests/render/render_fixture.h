// The real plug-in in the reference host, with one instance set up to render,
// and helpers to make and compare worlds.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "runtime/core/frame_render.h"
#include "runtime/core/host.h"
#include "runtime/core/instance.h"
#include "runtime/core/world.h"
#include "runtime/settings/settings_io.h"
#include "test_support/plugin_instance.h"

class RenderTest : public tintora::test::PluginInstanceTest {
 public:
  tintora::host::Outcome Render(const tintora::host::OwnedWorld& input,
                                tintora::host::OwnedWorld& output,
                                tintora::host::RenderPath path = tintora::host::RenderPath::Smart) {
    tintora::host::FrameRender frame;
    frame.input = input.record();
    frame.output = output.record();
    frame.path = path;
    return tintora::host::RenderFrameAt(*instance, frame);
  }
};

// A world of `bits` per channel filled with a fixed spread of values that
// reaches every hue, greys, and values near both ends of the scale.
tintora::host::OwnedWorld PatternWorld(int32_t width, int32_t height, int32_t bits,
                                       uint32_t seed = 1);
// A world of the same size and format as `like`, every byte `fill`.
tintora::host::OwnedWorld FilledLike(const tintora::host::OwnedWorld& like, uint8_t fill);

// Pixels of the rows and columns of `area` equal in both worlds, bytewise.
bool SamePixels(tintora::host::OwnedWorld& a, tintora::host::OwnedWorld& b, EffectRect area);
bool SameWorld(tintora::host::OwnedWorld& a, tintora::host::OwnedWorld& b);
