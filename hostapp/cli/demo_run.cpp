/*
 * Writes two sample images, opens a session on the plug-in, applies the demonstration settings,
 * saves them as a preset and renders both samples with them. The samples pass through files: each
 * is written as a PNG and the render is given its path. One instance carries the settings through
 * the preset and both renders. The first error ends the run, leaving the files written so far in
 * the folder.
 */
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "demo_chart.h"
#include "demo_scene.h"
#include "file_commands.h"
#include "render_files.h"
#include "render_settings.h"
#include "runtime/images/image_io.h"
#include "runtime/session/session.h"
#include "runtime/settings/settings_io.h"
#include "verbosity.h"

namespace tintora::cli {

namespace {

// Reds warmed towards orange and richer, blues nearly grey, the whole image
// a little lighter: each part of the chart shows a different control at work.
constexpr const char* DemoSettings[] = {"reds.hue=15",          "reds.saturation=25",
                                        "blues.saturation=-80", "blues.lightness=-10",
                                        "master.lightness=10",  "channel=reds"};

// Draws a sample image and writes it to `path`.
std::string WriteSample(int32_t (*make)(host::OwnedWorld&), const std::string& what,
                        const std::string& path) {
  host::OwnedWorld image;
  // A maker returns zero for success, so any other number skips the write.
  if (int32_t error = make(image)) {
    return "cannot make the sample " + what + " (error " + std::to_string(error) + ")";
  }
  return host::WriteImage(*image.record(), path);
}

}  // namespace

CommandResult RunDemo(const DemoOptions& options) {
  const std::filesystem::path folder = options.outputFolder;
  std::error_code created;
  // With an error_code this overload reports a failure there instead of throwing. A folder that
  // already exists is no error, so the demo can be run again into the same one.
  std::filesystem::create_directories(folder, created);
  if (created)
    return Failed("cannot make the folder " + folder.string() + ": " + created.message());
  const std::string chartPath = (folder / "chart.png").string();
  const std::string presetPath = (folder / "demo_preset.json").string();
  const std::string resultPath = (folder / "chart_tintora.png").string();
  const std::string scenePath = (folder / "scene.png").string();
  const std::string sceneResultPath = (folder / "scene_tintora.png").string();

  // The samples need no plug-in and are written before the session opens, so they remain in the
  // folder even when the plug-in cannot be opened.
  if (std::string error = WriteSample(MakeDemoChart, "chart", chartPath); !error.empty()) {
    return Failed(error);
  }
  if (std::string error = WriteSample(MakeDemoScene, "scene", scenePath); !error.empty()) {
    return Failed(error);
  }

  std::string error;
  std::unique_ptr<host::Session> session = host::Session::Open(options.session, &error);
  if (session == nullptr) return Failed(error);
  PrintDetail("demo", "plug-in " + session->Plugin().Path());
  host::Instance& instance = session->GetInstance();
  for (const char* setting : DemoSettings) {
    // The settings go in one at a time, and the first one refused ends the demo before a preset is
    // saved.
    if (error = ApplySetOption(instance, setting); !error.empty()) return Failed(error);
  }
  // Saved after the settings and before the renders, so the preset holds what the renders use and
  // is there even if one of them fails.
  if (error = host::SavePreset(instance, presetPath); !error.empty()) return Failed(error);
  if (error = RenderImageFile(instance, chartPath, resultPath, {}).error; !error.empty()) {
    return Failed(error);
  }
  if (error = RenderImageFile(instance, scenePath, sceneResultPath, {}).error; !error.empty()) {
    return Failed(error);
  }

  // Quiet drops only this list of paths; every file has been written by now.
  if (CurrentVerbosity() == Verbosity::Quiet) return {};
  std::printf("Sample chart:  %s\n", chartPath.c_str());
  std::printf("Preset used:   %s\n", presetPath.c_str());
  std::printf("Result:        %s\n", resultPath.c_str());
  std::printf("Sample scene:  %s\n", scenePath.c_str());
  std::printf("Scene result:  %s\n", sceneResultPath.c_str());
  // Offers the saved preset and chart as a command the user can run, with OUT.png left for them to
  // replace.
  std::printf("Render it yourself with: tintora render --preset %s %s OUT.png\n",
              presetPath.c_str(), chartPath.c_str());
  return {};
}

}  // namespace tintora::cli
