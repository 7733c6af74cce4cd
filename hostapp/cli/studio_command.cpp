/*
 * Declares the studio subcommand and ties its options to one settings object. Parsing fills that
 * object, and the callback then hands it to the studio function of the files library, whose
 * outcome becomes the command's result.
 */
#include <memory>

#include "command_options.h"
#include "commands.h"
#include "file_commands.h"
#include "files_library.h"

namespace tintora::cli {

void AddStudioCommand(CLI::App& app, CommandResult& result) {
  // Shared because the parser writes into these fields after this function has returned; the
  // callback's copy of the pointer keeps them alive until then.
  auto options = std::make_shared<StudioCommandOptions>();
  options->session.controls = true;
  CLI::App* studio = app.add_subcommand(
      "studio", "Opens an image in an interactive preview in the web browser, driving the effect");
  studio
      ->add_option("IMAGE", options->image,
                   "The image to work on, or a sequence's pattern (shot.%04d.exr, shot.#.exr, "
                   "shot.1001-1100#.exr) whose frames the frame slider moves through")
      ->required();
  // Taken as plain text here: the frame list is first examined when RunStudio plans the frames, so
  // a bad one is reported from there and not by the parser.
  studio->add_option("--frames", options->frames,
                     "The frames of a sequence, each shown at time = frame as render --frames "
                     "renders them: 1001-1100, 1-100x5, or a list joined by commas. Without it, "
                     "the frames the pattern names or else those on disk");
  studio->add_option("--layer", options->layer,
                     "Work on the layer's channels LAYER.R, LAYER.G, LAYER.B (and LAYER.A) "
                     "instead of R, G, B");
  AddPresetOption(*studio, options->session);
  studio
      ->add_option("-o,--out", options->outputFolder,
                   "The folder the page saves settings, presets and renders into")
      ->capture_default_str();
  // The range check refuses a bad port during parsing, before the callback runs. The default shown
  // in the help is read from the field at this moment, so it has to be set beforehand.
  studio->add_option("--port", options->port, "The port to listen on; 0 picks a free one")
      ->check(CLI::Range(0, 65535))
      ->capture_default_str();
  studio
      ->add_option("--listen", options->address,
                   "The address to listen on; other machines reach the studio only when this "
                   "is not a loopback address")
      ->capture_default_str();
  studio->add_option("--preview-size", options->previewSide, "Longest side of the preview")
      ->check(CLI::Range(16, 8192))
      ->capture_default_str();
  AddAlphaOption(*studio, options->alpha);
  AddColourOptions(*studio, options->colour);
  // Stays empty when not given, which PlanColour takes as a request for the config's default; the
  // view works the same way, using the display chosen.
  studio->add_option("--display", options->display,
                     "The display of the colour config the pictures are shown on; by default the "
                     "config's default display");
  studio->add_option("--view", options->view,
                     "The view of that display the pictures are shown through (the page changes "
                     "both); by default the display's default view");
  AddPluginOption(*studio, options->session.pluginPath);
  // The options are captured by shared pointer but the result by reference, so the caller's result
  // must outlive the parse.
  studio->callback([options, &result] {
    // The library is opened only once this command is run. On null the studio is not started and
    // the result stays as OpenFilesLibrary left it.
    if (const FileCommands* files = OpenFilesLibrary(&result)) {
      result = files->studio(*options, CurrentProgramState());
    }
  });
}

}  // namespace tintora::cli
