// The GIMP plug-in "plug-in-tintora": one procedure of the procedural
// database, under Filters > Colors, that renders the drawable through
// tintora.plugin with a look and the master amounts moved on top of it.
// GIMP starts this program once to ask what it registers, and once per run.
#include <libgimp/gimp.h>

#include <cstring>
#include <string>

#include "drawable_render.h"
#include "look_dialog.h"
#include "look_effect.h"
#include "tintora_files.h"

namespace {

using namespace tintora;

// Run also keeps its LastValues under this name, so the two gimp data calls must go on using the
// same one.
constexpr const char* ProcedureName = "plug-in-tintora";

// The run's arguments after the run mode, the image and the drawable.
enum Argument { LookArgument = 3, HueArgument, SaturationArgument, LightnessArgument, Arguments };

// What "Repeat" and "Re-show" start from, kept by GIMP between runs.
struct LastValues {
  // A fixed array, since GIMP keeps the whole struct as plain bytes and a std::string would store
  // only its pointer. It holds a look of at most 4095 bytes and its terminator.
  char look[4096];
  gimp::MasterAmounts shift;
};

std::string Range(host::WholeLimits limits) {
  return std::to_string(limits.min) + ".." + std::to_string(limits.max);
}

// The help strings are named locals because the parameter definitions hold only their c_str()
// pointers, which must stay valid until gimp_install_procedure returns.
void Query() {
  const std::string lookHelp =
      "A look of the library by name (tintora preset list), or a preset or saved settings file; "
      "empty for the effect's defaults";
  const std::string hueHelp = "Degrees the look's master hue turns, " + Range(gimp::HueShiftLimits);
  const std::string saturationHelp =
      "Added to the look's master saturation; the sum stays within " +
      Range(gimp::MasterLimits(gimp::MasterSaturationKey));
  const std::string lightnessHelp = "Added to the look's master lightness; the sum stays within " +
                                    Range(gimp::MasterLimits(gimp::MasterLightnessKey));
  // Run reads its arguments by position, so this order must agree with Argument: look is entry 3
  // and lightness entry 6. An entry added here needs its enumerator before Arguments, or Run
  // refuses noninteractive calls for their count.
  const GimpParamDef arguments[] = {
      {GIMP_PDB_INT32, const_cast<gchar*>("run-mode"),
       const_cast<gchar*>("The run mode { RUN-INTERACTIVE (0), RUN-NONINTERACTIVE (1) }")},
      {GIMP_PDB_IMAGE, const_cast<gchar*>("image"), const_cast<gchar*>("The image")},
      {GIMP_PDB_DRAWABLE, const_cast<gchar*>("drawable"),
       const_cast<gchar*>("The drawable to filter")},
      {GIMP_PDB_STRING, const_cast<gchar*>("look"), const_cast<gchar*>(lookHelp.c_str())},
      {GIMP_PDB_INT32, const_cast<gchar*>("hue"), const_cast<gchar*>(hueHelp.c_str())},
      {GIMP_PDB_INT32, const_cast<gchar*>("saturation"),
       const_cast<gchar*>(saturationHelp.c_str())},
      {GIMP_PDB_INT32, const_cast<gchar*>("lightness"), const_cast<gchar*>(lightnessHelp.c_str())},
  };
  gimp_install_procedure(
      ProcedureName, "Hue, saturation and lightness through a Tintora look",
      "Renders the drawable through tintora.plugin with a look and the master hue, saturation and "
      "lightness moved on top of it, at the image's own precision; only the selection changes.",
      "Tintora developers", "Tintora developers", "2026", "_Tintora...", "RGB*", GIMP_PLUGIN,
      G_N_ELEMENTS(arguments), 0, arguments, nullptr);
  gimp_plugin_menu_register(ProcedureName, "<Image>/Filters/Colors");
}

// The image's file, or its name when it has none, for messages.
std::string ImageName(int32_t image) {
  gchar* file = gimp_image_get_filename(image);
  if (file == nullptr) file = gimp_image_get_name(image);
  std::string name = file != nullptr ? file : "the image";
  g_free(file);
  return name;
}

// The effect opens before the undo group starts, so a look that cannot be opened leaves no step in
// the undo history. The group ends before the error is looked at, since one left open would take
// in the user's later steps as well. An empty result means success.
std::string Filter(int32_t image, int32_t drawable, const gimp::LookChoice& choice) {
  const gimp::TintoraFiles files = gimp::FindTintoraFiles();
  std::string error;
  std::unique_ptr<gimp::LookEffect> effect = gimp::LookEffect::Open(files, choice, &error);
  if (effect == nullptr) return error;
  gimp_progress_init("Tintora");
  gimp_image_undo_group_start(image);
  error = gimp::RenderDrawable(*effect, drawable);
  gimp_image_undo_group_end(image);
  return error.empty() ? "" : ImageName(image) + ": " + error;
}

// The results are static because GIMP reads them after Run has returned; message keeps the text
// that values[1] points to.
void Run(const gchar* /*name*/, gint count, const GimpParam* params, gint* resultCount,
         GimpParam** results) {
  static GimpParam values[2];
  static std::string message;
  *resultCount = 1;
  *results = values;
  values[0].type = GIMP_PDB_STATUS;
  values[0].data.d_status = GIMP_PDB_SUCCESS;
  gegl_init(nullptr, nullptr);

  const auto mode = GimpRunMode(params[0].data.d_int32);
  const int32_t image = params[1].data.d_image;
  const int32_t drawable = params[2].data.d_drawable;
  // Zeroed first: when no run has stored anything, gimp_get_data leaves it untouched, and the run
  // starts from the defaults with no shift.
  LastValues last{};
  gimp_get_data(ProcedureName, &last);
  last.look[sizeof last.look - 1] = '\0';
  gimp::LookChoice choice = {last.look, last.shift};
  std::string error;
  gimp::LookChoice given;
  if (count == Arguments) {
    const gchar* look = params[LookArgument].data.d_string;
    given = {look != nullptr ? look : "",
             {params[HueArgument].data.d_int32, params[SaturationArgument].data.d_int32,
              params[LightnessArgument].data.d_int32}};
  }
  // A noninteractive call uses its own arguments alone. The other modes begin from the stored
  // values, and GIMP_RUN_WITH_LAST_VALS takes them to Filter as they are, without the dialog.
  if (mode == GIMP_RUN_NONINTERACTIVE) {
    choice = given;
    if (count != Arguments) {
      values[0].data.d_status = GIMP_PDB_CALLING_ERROR;
      error = "takes " + std::to_string(Arguments) + " arguments, not " + std::to_string(count);
    }
  } else if (mode == GIMP_RUN_INTERACTIVE &&
             (!given.look.empty() || given.shift.hue != 0 || given.shift.saturation != 0 ||
              given.shift.lightness != 0)) {
    // A script that names a look starts the dialog from it; the menu gives
    // none, and the dialog starts from the last run.
    choice = given;
  }
  // The dialog gets choice by pointer, so what it leaves there is what Filter renders. Cancelling
  // returns the status alone, with no message.
  if (mode == GIMP_RUN_INTERACTIVE &&
      !gimp::RunLookDialog(image, drawable, gimp::FindTintoraFiles(), &choice)) {
    values[0].data.d_status = GIMP_PDB_CANCEL;
    return;
  }
  if (error.empty()) error = Filter(image, drawable, choice);
  if (!error.empty()) {
    // A calling error set above stays; only a status still at success becomes an execution error.
    if (values[0].data.d_status == GIMP_PDB_SUCCESS) {
      values[0].data.d_status = GIMP_PDB_EXECUTION_ERROR;
    }
    message = "tintora gimp: " + error;
    *resultCount = 2;
    values[1].type = GIMP_PDB_STRING;
    values[1].data.d_string = const_cast<gchar*>(message.c_str());
    return;
  }
  if (mode != GIMP_RUN_NONINTERACTIVE) gimp_displays_flush();
  // Reached only after a successful render, so a failed or cancelled run does not change what the
  // next one starts from. A look of 4096 bytes or more is not stored and the earlier values stay;
  // after a shorter one the zeros of the memset end the text.
  if (choice.look.size() < sizeof last.look) {
    std::memset(last.look, 0, sizeof last.look);
    std::memcpy(last.look, choice.look.data(), choice.look.size());
    last.shift = choice.shift;
    gimp_set_data(ProcedureName, &last, sizeof last);
  }
}

}  // namespace

const GimpPlugInInfo PLUG_IN_INFO = {nullptr, nullptr, Query, Run};

MAIN()
