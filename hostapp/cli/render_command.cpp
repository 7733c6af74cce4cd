/*
 * Declares the `render` subcommand: its options, their help texts and the checks a value must pass
 * while the command line is parsed. The parsed values collect in one shared options object. Once
 * parsing succeeds, a callback opens the files library, hands it that object and stores the
 * outcome in the caller's result. No image is touched here, so checks that need an opened file are
 * left to the code that renders it.
 */
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "command_options.h"
#include "commands.h"
#include "file_commands.h"
#include "files_library.h"
#include "render_log.h"
#include "runtime/core/frame_list.h"

namespace tintora::cli {

namespace {

constexpr const char* CommandName = "render";

}  // namespace

// Only registers the command; the work happens in the callback, after this function has returned.
// `result` is captured by reference and so must outlive the parsing of `app`.
void AddRenderCommand(CLI::App& app, CommandResult& result) {
  // Shared because the parser keeps references to these fields and writes to them after this
  // function returns. The callback's copy of the pointer keeps the object alive until then.
  auto options = std::make_shared<RenderOptions>();
  CLI::App* render = app.add_subcommand(CommandName,
                                        "Renders an image file, or a numbered sequence of them, "
                                        "through the effect");
  render
      ->add_option(
          "FILES", options->files,
          "IN OUT: the input image or a pattern (shot.%04d.exr, shot.#.exr, shot.@@@.exr, or "
          "with its frames, shot.1001-1012#.exr), then the output image (its format follows "
          "the extension), pattern (shot.#.exr) or folder. With -o, every file is an input")
      ->required();
  render->add_option("-o,--output", options->output,
                     "The output image, pattern or folder (several inputs go into a folder, each "
                     "under its own name; a folder ending in / is made when missing)");
  AddPresetOption(*render, options->session);
  AddSetOption(*render, options->sets);
  AddColorizeOption(*render, options->colorize);
  AddMixOption(*render, options->mix);
  // This is the depth the effect works at, apart from the depth written, which --out-depth sets.
  // RenderSubimage refuses 8 or 16 when the colour is converted between spaces, since the
  // conversions run on float worlds.
  AddDepthOption(*render, options->depth,
                 "by default 8 for 8-bit files, 16 for 16-bit files, 32 for half and float files");
  // The check sees only values that are given, so the default need not be one of the three: 12 is
  // refused, while leaving the option out passes.
  render
      ->add_option("--out-depth", options->outDepth,
                   "Bits per colour channel to write (32 = float); by default as the input file")
      ->check(CLI::IsMember({8, 16, 32}));
  AddClampOption(*render, options->clamp);
  render->add_option("--frames", options->frames,
                     "The frames of a sequence, each rendered at time = frame: 7, 1-100, "
                     "1-100x5 (every fifth), or a list of those joined by commas. Without it, "
                     "the frames the input pattern names (shot.1-100#.exr) or else those on "
                     "disk, gaps named in a note");
  // The exclusion is looked up by name, so --frames has to be added before this line; otherwise
  // building the command throws. It works in both directions, whichever option comes first on the
  // command line.
  AddTimeOption(*render, options->time)->excludes("--frames");
  // Checked here as well as in the plan: an empty value would otherwise
  // read as no --chunk at all, and render every frame.
  render
      ->add_option("--chunk", options->chunk,
                   "I/N: only the I-th (from 1) of N even slices of the frame list, as a "
                   "farm job array's task I of N")
      ->check(
          CLI::Validator([](std::string& text) { return host::ParseFrameChunk(text).error; }, ""));
  render->add_flag("--skip-existing", options->skipExisting,
                   "Render only the frames whose output is not yet a regular file that holds "
                   "something (an empty file is rendered again), so that a stopped run goes on "
                   "where it stopped when run again");
  // Has to follow --skip-existing, which its exclusion finds by name.
  render
      ->add_flag("-u,--update", options->update,
                 "Render only the frames whose output is missing, older than its input, or "
                 "stamped with other settings (tintora:look); --skip-existing looks at "
                 "existence alone")
      ->excludes("--skip-existing");
  render
      ->add_option("--log", options->log,
                   "How the run reports each frame: auto (a progress bar on a terminal, else "
                   "lines), lines (frame, file, milliseconds, status; none with -q) or json (one "
                   "object per frame, then a summary object however the run ends)")
      ->capture_default_str();
  // The range begins at 0 because 0 asks for the automatic choice; 64 is the most that can be
  // asked for.
  render
      ->add_option("--frames-in-flight", options->framesInFlight,
                   "At most this many frames read, rendered and written at once (0: by the "
                   "cores, at most 4, fewer (not under 2) where frames are so large that 4 "
                   "would hold more than 768 MiB, counting the copy of the image a DPX writer "
                   "keeps; always within "
                   "--max-memory)")
      ->check(CLI::Range(0, 64))
      ->capture_default_str();
  AddThreadsOption(*render, options->threads);
  // The range begins at 1, so 0 is refused rather than read as "no limit"; the three limits after
  // this one do the same.
  render
      ->add_option("--max-pixels", options->maxPixels,
                   "Refuse input images of more pixels than this (width x height)")
      ->check(CLI::Range(int64_t{1}, std::numeric_limits<int64_t>::max()))
      ->capture_default_str();
  // The upper end is int's largest value, not int64_t's as for the pixels: RenderFrameFile counts
  // and numbers subimages in 32 bits.
  render
      ->add_option("--max-subimages", options->maxSubimages,
                   "Refuse input files of more subimages (pages, parts) than this, before "
                   "reading their pixels")
      ->check(CLI::Range(int64_t{1}, int64_t{std::numeric_limits<int>::max()}))
      ->capture_default_str();
  render
      ->add_option("--max-attributes", options->maxAttributes,
                   "Refuse input files whose header holds more metadata attributes than this "
                   "(in any one subimage), before reading their pixels")
      ->check(CLI::Range(int64_t{1}, std::numeric_limits<int64_t>::max()))
      ->capture_default_str();
  // The size is turned into plain bytes before the range is checked. Units are powers of 1024, KB
  // included, so 2GB becomes 2 x 1024 x 1024 x 1024 = 2147483648.
  render
      ->add_option("--max-memory", options->maxMemory,
                   "Refuse input files that would need more memory than this to render "
                   "(bytes, or with KB, MB, GB); by default half the physical memory")
      ->transform(CLI::AsSizeValue(false))
      ->check(CLI::Range(int64_t{1}, std::numeric_limits<int64_t>::max()));
  render->add_flag("--any-format", options->anyFormat,
                   "Read files with any reader the image library has, found by content; by "
                   "default only OpenEXR, TIFF, PNG, JPEG, DPX, Cineon, Targa and HDR files "
                   "are read, each by the reader of its extension");
  // The delimiter makes "diffuse,specular" two entries, just as giving the option twice does.
  // RenderFrameFile takes an empty list as the one unnamed layer, and fails the file if a layer is
  // found in none of the subimages it looks at.
  render
      ->add_option("--layer", options->layers,
                   "Render the layer's channels LAYER.R, LAYER.G, LAYER.B (and LAYER.A) "
                   "instead of R, G, B; repeated or a comma list (diffuse,specular) grades each "
                   "layer with the same settings")
      ->delimiter(',');
  AddAlphaOption(*render, options->alpha);
  AddColourOptions(*render, options->colour);
  // The upper bound depends on the file, so RenderFrameFile checks it after reading: with 2
  // subimages, 0 and 1 are accepted and 2 is an error.
  render
      ->add_option("--subimage", options->subimage,
                   "Render only subimage (part, page) N, from 0; other subimages are copied "
                   "through. By default every subimage that has the colour channels")
      ->capture_default_str();
  render->add_option("--compression", options->compression,
                     "NAME[:LEVEL]: the output's compression (zip, piz, dwaa:45, lzw, ...); by "
                     "default the input's where the format is the same");
  render
      ->add_option("--quality", options->quality,
                   "JPEG or WebP quality 1-100; by default the input's where it is a JPEG file")
      ->check(CLI::Range(1, 100));
  render->add_flag("--classic", options->classic,
                   "Render with the classic render command instead of the smart pair");
  // Without it ReadFrameFile refuses the pair before reading anything. SameFile compares the files
  // themselves and not just the spelling of their paths, so an output that is a link to the input
  // is refused too.
  render->add_flag("--force", options->force, "Allow the output to overwrite the input");
  AddPluginOption(*render, options->session.pluginPath);
  render->callback([options, &result] {
    bool reported = false;
    // When the library does not open, the render is skipped, `result` stays as OpenFilesLibrary
    // left it and `reported` stays false.
    if (const FileCommands* files = OpenFilesLibrary(&result)) {
      result = files->render(*options, CurrentProgramState(), &reported);
    }
    // With --log json, an error not yet reported by the render is printed as JSON here, so whoever
    // parses the output also learns of a run that failed during setup. `reported` keeps the same
    // failure from being printed twice.
    if (!reported && !result.error.empty() && options->log == "json") {
      PrintJsonSetupFailure(result.error);
    }
  });
}

}  // namespace tintora::cli
