// What a user makes on the panel renders exactly as the same settings loaded
// as a preset.

#include <gtest/gtest.h>

#include <string>

#include "panel_fixture.h"
#include "runtime/core/frame_render.h"
#include "runtime/core/world.h"

namespace {

using tintora::host::OwnedWorld;

constexpr int32_t Width = 97;
constexpr int32_t Height = 13;

// Every hue at several saturations and lightnesses, greys included.
OwnedWorld VariedFrame(int32_t bits) {
  OwnedWorld world;
  EXPECT_EQ(OwnedWorld::Make(Width, Height, tintora::host::PixelFormatForBits(bits), world), 0);
  for (int32_t y = 0; y < Height; ++y) {
    for (int32_t x = 0; x < Width; ++x) {
      const double r = (x * 37 % Width) / double(Width - 1);
      const double g = (x * 11 + y * 29) % Width / double(Width - 1);
      const double b = y % 4 == 0 ? r : (x * 53 + y * 7) % Width / double(Width - 1);
      if (bits == 8) {
        world.Row<Pixel8>(y)[x] = Pixel8{255, uint8_t(r * 255), uint8_t(g * 255), uint8_t(b * 255)};
      } else if (bits == 16) {
        world.Row<Pixel16>(y)[x] =
            Pixel16{32768, uint16_t(r * 32768), uint16_t(g * 32768), uint16_t(b * 32768)};
      } else {
        world.Row<PixelFloat>(y)[x] = PixelFloat{1.0f, float(r), float(g), float(b)};
      }
    }
  }
  return world;
}

// The pixels of a world, row padding left out.
std::string PixelsOf(OwnedWorld& world) {
  std::string pixels;
  const size_t rowBytes = size_t(Width) * tintora::host::PixelBytesOf(world.record()->pixelFormat);
  for (int32_t y = 0; y < Height; ++y) {
    pixels.append(reinterpret_cast<const char*>(world.RowBytes(y)), rowBytes);
  }
  return pixels;
}

std::string Render(tintora::host::Instance& instance, int32_t bits) {
  const OwnedWorld source = VariedFrame(bits);
  OwnedWorld output;
  EXPECT_EQ(OwnedWorld::Make(Width, Height, source.record()->pixelFormat, output), 0);
  tintora::host::FrameRender frame;
  frame.input = source.record();
  frame.output = output.record();
  EXPECT_EQ(tintora::host::RenderFrameAt(instance, frame).error, 0);
  return PixelsOf(output);
}

TEST_F(PanelTest, ScriptedSessionRendersAsTheSamePreset) {
  constexpr int32_t Reds = 2, Blues = 6;
  const struct {
    int32_t index;
    int32_t value;
  } session[] = {{1, Reds}, {3, 30 * 65536}, {1, Blues}, {4, -50 * 65536}, {6, 1}, {6, 0}};
  for (const auto& edit : session) ASSERT_EQ(Edit(edit.index, edit.value).error, 0);

  // The preset goes to an instance in a host of its own, one without a panel,
  // as `tintora render --preset` has it.
  tintora::test::PluginInstance plain{tintora::test::InstanceOptions{}};
  ASSERT_NE(plain.instance, nullptr);
  tintora::host::Instance& loaded = *plain.instance;
  tintora::host::Preset preset;
  tintora::host::WriteFlattenedField(preset.channelRange, FlattenedFieldOf(Reds, FieldHue), 30);
  tintora::host::WriteFlattenedField(preset.channelRange, FlattenedFieldOf(Blues, FieldSaturation),
                                     -50);
  preset.channel = Blues;
  ASSERT_EQ(tintora::host::ApplyPreset(loaded, preset, "test preset"), "");

  for (int32_t bits : {8, 16, 32}) {
    const std::string edited = Render(*instance, bits);
    EXPECT_EQ(edited, Render(loaded, bits)) << bits << " bits";
    // The session changed something: the render is not the input.
    OwnedWorld source = VariedFrame(bits);
    EXPECT_NE(edited, PixelsOf(source)) << bits << " bits";
  }
}

}  // namespace
