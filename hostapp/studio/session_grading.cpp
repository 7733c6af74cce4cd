// What the studio offers for grading on top of the plug-in's own control: a
// range's four endpoints set at once (dragged along whole, or built around a
// picked colour), an area of the image measured before and after, and the
// look's overview.

#include <string>
#include <tuple>

#include "runtime/core/frame_render.h"

#include "runtime/core/param_table.h"
#include "runtime/settings/settings_io.h"
#include "studio/hue_strip.h"
#include "studio/session_failures.h"
#include "studio/session_ranges.h"
#include "studio/studio_session.h"

namespace tintora::studio {
namespace {

// The order is the contract: SetRange pairs ends[i] with EndpointNames[i], and FollowOneAnother
// walks the same four in this order.
constexpr const char* EndpointNames[4] = {"falloffStart", "rangeStart", "rangeEnd", "falloffEnd"};

// The effect reads a range's endpoints as following one another forward
// around the circle; ends that go round more than once describe no range.
bool FollowOneAnother(const std::array<int32_t, 4>& ends) {
  int32_t travelled = 0;
  // % keeps the sign of its left side, so 360 is added and taken off again to make each step a
  // forward one: from 350 to 10 is -340, which becomes 20. Ends of 330, 350, 10, 30 travel 20 + 20
  // + 20 = 60 and pass; 0, 200, 100, 300 travel 200 + 260 + 200 = 660 and do not. Equal neighbours
  // add nothing.
  for (int i = 0; i < 3; ++i) travelled += ((ends[i + 1] - ends[i]) % 360 + 360) % 360;
  return travelled < 360;
}

}  // namespace

// The request is checked in full before the lock is taken, so a refused one changes no setting.
// While `more` is true the calls belong to one move, and a successful one records no step; the
// call with `more` false closes the move as a single undo step.
Failure StudioSession::SetRange(const std::string& range, const std::array<int32_t, 4>& ends,
                                bool more) {
  if (RangeNumber(range) < 0) return Refused("\"" + range + "\" is not a colour range");
  for (const int32_t degrees : ends) {
    if (!host::EndpointLimits.Holds(degrees)) {
      return Refused("an endpoint is a whole number of degrees from " +
                     std::to_string(host::EndpointLimits.min) + " to " +
                     std::to_string(host::EndpointLimits.max) + ", not " + std::to_string(degrees));
    }
  }
  if (!FollowOneAnother(ends)) {
    return Refused("the endpoints of " + range +
                   " do not follow one another once around the circle");
  }
  std::lock_guard<std::mutex> lock(mutex_);
  if (control_.Dragging()) return Failure{409, "the control is being dragged"};
  // Only the first call of a move captures the settings. Later calls find them kept and leave them
  // alone, so the undo step reaches back to before the whole drag and not just to its last
  // position.
  if (!beforeRangeMove_) {
    host::InstanceSettings before;
    if (Failure failure = CaptureLocked(&before); !failure.ok()) return failure;
    beforeRangeMove_ = std::move(before);
  }
  std::string failed;
  // The loop stops at the first field that fails, and endpoints set before it stay set. That is
  // why the lines below still run after a failure.
  for (int i = 0; i < 4 && failed.empty(); ++i) {
    failed = host::SetField(instance_, range + "." + EndpointNames[i], ends[i]);
  }
  panel_.ReloadValues();
  ++generation_;
  // A failure ends the move as well: the step is kept, so that a half-set range can be undone, and
  // the next call captures afresh.
  if (!more || !failed.empty()) {
    KeepStepLocked(*beforeRangeMove_);
    beforeRangeMove_.reset();
  }
  if (!failed.empty()) return Failure{500, failed};
  return {};
}

// Renders `input` as it stands at the instance's current time, with no colour conversion here,
// into a new world of the same size and pixel format. The caller holds mutex_.
Failure StudioSession::RenderWorldLocked(const EffectWorld& input, host::OwnedWorld* output) {
  const int32_t made =
      host::OwnedWorld::Make(input.width, input.height, input.pixelFormat, *output);
  if (made != 0) {
    return Failure{500, "the output image could not be made (error " + std::to_string(made) + ")"};
  }
  host::FrameRender frame;
  frame.input = &input;
  frame.time = instance_.Time();
  frame.output = output->record();
  const host::Outcome outcome = host::RenderFrameAt(instance_, frame);
  if (outcome.error != 0) return PluginFailed("rendering", outcome);
  return {};
}

Failure StudioSession::SampleArea(const Region& area, AreaSample* before, AreaSample* after) {
  if (area.scale != 1) return Refused("an area is measured at full size");
  std::lock_guard<std::mutex> lock(mutex_);
  host::OwnedWorld input;
  // The area is cropped into a world of its own, so the conversion further down can work in place
  // without touching the loaded image.
  const std::string cropped = CropWorld(*fullInput_.record(), area, &input);
  if (!cropped.empty()) return Refused(cropped);
  host::OwnedWorld output;
  if (Failure failure = RenderGradedLocked(*input.record(), &output); !failure.ok()) return failure;
  // Both means are taken before any conversion, so they are in the file's own units. Only the hues
  // are replaced afterwards.
  if (!MeanInFileUnits(*input.record(), imageInfo_.samples, before) ||
      !MeanInFileUnits(*output.record(), imageInfo_.samples, after)) {
    return Failure{500, "the image has no known depth"};
  }
  // The ranges turn hues where the effect works: a pick's hue is the one
  // the effect sees, in the working space.
  if (conversion_.Converts()) {
    const host::ColourSpaces& spaces = conversion_.spaces;
    std::shared_ptr<const host::ColourProcessor> back;
    // The graded area is in the output space, so it needs a processor from there to the working
    // space; the ungraded one uses the conversion already held.
    if (std::string error = options_.colourConfig->Processor(spaces.output, spaces.working, &back);
        !error.empty()) {
      return Failure{500, error};
    }
    // Each world is paired with its own processor and the sample it corrects: input with `before`,
    // output with `after`.
    for (const auto& [world, processor, sample] :
         {std::tuple{&input, conversion_.toWorking.get(), before}, {&output, back.get(), after}}) {
      processor->ApplyToWorld(*world->record());
      AreaSample working;
      if (!MeanInFileUnits(*world->record(), host::FileSamples::Float, &working)) {
        return Failure{500, "the image has no known depth"};
      }
      // Only the hue is taken over from the working-space mean; the sample's other values stay as
      // measured in the file's units.
      sample->hue = working.hue;
    }
  }
  return {};
}

// Renders a strip of hues through the current settings and returns both rows as hex colours, with
// the generation they belong to. The lock is held throughout, so the number and the colours match.
Failure StudioSession::Overview(nlohmann::json* out) {
  std::lock_guard<std::mutex> lock(mutex_);
  host::OwnedWorld strip;
  if (const std::string failed = MakeHueStrip(&strip); !failed.empty()) {
    return Failure{500, failed};
  }
  host::OwnedWorld result;
  if (Failure failure = RenderWorldLocked(*strip.record(), &result); !failure.ok()) return failure;
  nlohmann::json source = nlohmann::json::array();
  nlohmann::json rendered = nlohmann::json::array();
  // The column number is the degree, so entry n of `source` and entry n of `result` are one hue
  // before and after. Row 0 alone is read.
  for (int32_t degrees = 0; degrees < HueStripWidth; ++degrees) {
    source.push_back(HexOf(strip.Row<Pixel8>(0)[degrees]));
    rendered.push_back(HexOf(result.Row<Pixel8>(0)[degrees]));
  }
  *out = {{"generation", generation_}, {"source", source}, {"result", rendered}};
  return {};
}

}  // namespace tintora::studio
