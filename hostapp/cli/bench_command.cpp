/*
 * Measures what the plug-in's rendering costs for each chosen mix of depth, mode and thread count,
 * and prints one report at the end. The command's callback hands the parsed options to RunBench,
 * which opens one session, applies one fixed set of settings and then walks the cases, changing
 * only the frame's depth, the colorize switch and the thread count between them. The draw event is
 * timed after all the cases, because its result is set beside the fastest render they gave. The
 * first error ends the run, with no report printed.
 */
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench_frame.h"
#include "bench_measure.h"
#include "bench_report.h"
#include "command_options.h"
#include "commands.h"
#include "runtime/session/session.h"
#include "runtime/settings/settings_io.h"

namespace tintora::cli {

namespace {

struct BenchOptions {
  std::string size = "3840x2160";
  std::vector<int> threads;     // empty: one thread and every core
  std::vector<int32_t> depths;  // empty: 8, 16 and 32
  std::string mode = "both";
  int rounds = 15;
  bool json = false;
  host::SessionRequest session;
};

// The fourth conversion is there to catch trailing text: "1920x1080" converts exactly three items,
// "1920x1080p" four and "1920" one, so only the first passes. Width and height are written only on
// success.
bool ParseSize(const std::string& text, int32_t* width, int32_t* height) {
  int w = 0, h = 0;
  char x = 0, extra = 0;
  if (std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || (x != 'x' && x != 'X')) {
    return false;
  }
  if (w <= 0 || h <= 0 || w > 65536 || h > 65536) return false;
  *width = w;
  *height = h;
  return true;
}

// An adjustment as a colourist makes one: master saturation and hue, and
// several ranges moved in hue, saturation and lightness.
constexpr struct {
  // The colorize amounts are set along with the adjustments, so RunBench applies the table once
  // and then switches modes through colorize.enabled alone.
  const char* key;
  int32_t value;
} AdjustPreset[] = {{"master.hue", 5},           {"master.saturation", 15},   {"reds.hue", 10},
                    {"reds.saturation", 20},     {"yellows.saturation", -15}, {"greens.hue", -20},
                    {"blues.saturation", -30},   {"blues.lightness", -20},    {"colorize.hue", 30},
                    {"colorize.saturation", 40}, {"colorize.lightness", 10}};

std::string ApplyBenchSettings(host::Instance& instance) {
  for (const auto& field : AdjustPreset) {
    if (std::string error = host::SetField(instance, field.key, field.value); !error.empty()) {
      return error;
    }
  }
  return "";
}

struct Case {
  int32_t bits;
  bool colorize;
  int threads;
};

// Lists every combination, with depth as the outermost loop so that cases sharing a frame follow
// each other and RunBench need not make it again. With no options given this is 3 depths x 2 modes
// x 2 thread counts, 12 cases.
std::vector<Case> CasesOf(const BenchOptions& options) {
  const std::vector<int32_t> depths =
      options.depths.empty() ? std::vector<int32_t>{8, 16, 32} : options.depths;
  const std::vector<int> threads =
      options.threads.empty() ? std::vector<int>{1, 0} : options.threads;
  std::vector<bool> modes;
  // Each test leaves a mode out, so "both" passes the two of them and adds false (adjust), then
  // true (colorize).
  if (options.mode != "colorize") modes.push_back(false);
  if (options.mode != "adjust") modes.push_back(true);
  std::vector<Case> cases;
  for (int32_t bits : depths) {
    for (bool colorize : modes) {
      for (int count : threads) cases.push_back({bits, colorize, count});
    }
  }
  return cases;
}

CommandResult RunBench(const BenchOptions& options) {
  BenchReport report;
  if (!ParseSize(options.size, &report.width, &report.height)) {
    return Failed("--size " + options.size + ": give WIDTHxHEIGHT, each 1..65536",
                  StatusBadCommandLine);
  }
  report.rounds = options.rounds;

  std::string error;
  std::unique_ptr<host::Session> session = host::Session::Open(options.session, &error);
  if (session == nullptr) return Failed(error);
  host::Instance& instance = session->GetInstance();
  host::Host& host = session->GetHost();
  if (error = ApplyBenchSettings(instance); !error.empty()) return Failed(error);

  // No case has depth 0, so the first one makes the frames.
  int32_t frameBits = 0;
  host::OwnedWorld source, output;
  for (const Case& c : CasesOf(options)) {
    if (c.bits != frameBits) {
      source = {};
      output = {};
      // The output takes its pixel format from the source just made, as the copy moves whole rows
      // of the source's pixel size into it.
      if (MakeBenchFrame(report.width, report.height, c.bits, &source) != 0 ||
          host::OwnedWorld::Make(report.width, report.height, source.record()->pixelFormat,
                                 output) != 0) {
        return Failed("no memory for a " + options.size + " frame");
      }
      frameBits = c.bits;
    }
    if (error = host::SetField(instance, "colorize.enabled", c.colorize ? 1 : 0); !error.empty()) {
      return Failed(error);
    }
    host.SetThreadCount(c.threads);

    FrameResult result;
    result.bits = c.bits;
    result.colorize = c.colorize;
    // Read back from the host rather than taken from the case, whose 0 stands for every core. The
    // target below follows the count in use, so where 0 comes to one thread the one-thread target
    // applies.
    result.threads = host.Iteration().threadCount();
    result.targetRatio = TargetRatio(c.bits, c.colorize, result.threads == 1);
    RoundTimes times;
    if (error = TimeRenderAndCopy(instance, source, output, options.rounds, &times);
        !error.empty()) {
      return Failed(error);
    }
    result.renderMs = Median(times.render);
    result.copyMs = Median(times.copy);
    // The median of the rounds' own ratios, which can differ from renderMs / copyMs.
    result.ratio = MedianRatio(times);
    if (error = TimeTableBuilds(instance, c.bits, options.rounds, &result.tablesMs);
        !error.empty()) {
      return Failed(error);
    }
    report.frames.push_back(result);
    // Progress goes to stderr, so that stdout holds the report alone.
    if (!options.json) std::fprintf(stderr, ".");
  }
  if (!options.json) std::fprintf(stderr, "\n");

  // The draw event redraws both bars with tables of the output's depth.
  for (int32_t bits : {8, 16, 32}) {
    DrawResult draw{bits, 0.0, 0.0};
    for (const FrameResult& r : report.frames) {
      // Here 0.0 means that no render has been found yet. Renders of 12.4, 9.8 and 11.0 ms at this
      // depth leave 9.8; a depth that no case ran stays at 0.0 and is skipped below.
      if (r.bits == bits && (draw.frameMs == 0.0 || r.renderMs < draw.frameMs)) {
        draw.frameMs = r.renderMs;
      }
    }
    if (draw.frameMs == 0.0) continue;
    host::OwnedWorld world;
    if (host::OwnedWorld::Make(1, 1, host::PixelFormatForBits(bits), world) != 0) {
      return Failed("no memory for a one-pixel world");
    }
    if (error = TimeDrawEvent(session->Control(), world, options.rounds, &draw.drawMs);
        !error.empty()) {
      return Failed(error);
    }
    report.draws.push_back(draw);
  }

  const std::string text = options.json ? FormatBenchJson(report) : FormatBenchTable(report);
  std::fputs(text.c_str(), stdout);
  return {};
}

}  // namespace

void AddBenchCommand(CLI::App& app, CommandResult& result) {
  // The callback runs during parsing, after this function has returned, so it shares ownership of
  // the options that CLI11 fills in. The result is held by reference and has to outlive the parse.
  auto options = std::make_shared<BenchOptions>();
  // RunBench draws through session->Control(), so the session is asked for controls whatever the
  // command line says.
  options->session.controls = true;
  CLI::App* command = app.add_subcommand(
      "bench",
      "Times frames rendered by the plug-in against a plain copy through the same host "
      "iteration, and the per-frame table builds and the control's draw event");
  command->add_option("--size", options->size, "WIDTHxHEIGHT of the frame")->capture_default_str();
  AddThreadsOption(*command, options->threads, "repeatable; by default 1 and 0");
  AddDepthOption(*command, options->depths, "repeatable; by default 8, 16 and 32");
  command->add_option("--mode", options->mode, "adjust, colorize or both")
      ->check(CLI::IsMember({"adjust", "colorize", "both"}))
      ->capture_default_str();
  // At least one round, so that the medians have a value to work from.
  command->add_option("--rounds", options->rounds, "Rounds of render and copy per case")
      ->check(CLI::Range(1, 100000))
      ->capture_default_str();
  command->add_flag("--json", options->json, "Print the results as JSON");
  AddPluginOption(*command, options->session.pluginPath);
  command->callback([options, &result] { result = RunBench(*options); });
}

}  // namespace tintora::cli
