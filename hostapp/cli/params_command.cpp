// `tintora params`: the parameters as the plug-in declares them to the host.
#include <cstdio>
#include <memory>
#include <string>

#include "command_options.h"
#include "commands.h"
#include "runtime/core/arbitrary_values.h"
#include "runtime/core/param_table.h"
#include "runtime/session/session.h"

namespace tintora::cli {

namespace {

struct ParamsOptions {
  host::SessionRequest session;
};

// A 16.16 value in whole units, with its fraction when it has one.
std::string Fixed(int32_t value) {
  // The remainder is 0 for negative whole values too, so -65536 gives "-1" and 1310720 gives "20".
  // Anything else gets four decimals: 98304 gives "1.5000".
  if (value % 65536 == 0) return std::to_string(value / 65536);
  char text[32];
  std::snprintf(text, sizeof(text), "%.4f", value / 65536.0);
  return text;
}

// `digits` is a minimum width, filled with zeros: 5 with two digits gives 0x05, and a larger value
// is written in full. The longest result, 0x and eight digits, fits the buffer with its
// terminator.
std::string Hex(uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof(text), "0x%0*X", digits, value);
  return text;
}

// Only the union member that matches p.type may be read, so each case keeps to its own. The
// instance and index are needed for arbitrary parameters alone, whose size has to be asked for.
std::string RangeOf(const ParamValue& p, host::Instance& instance, int32_t index) {
  switch (p.type) {
    case ParamTypePopup:
      // Choices count from 1, so a popup with three items reads 1..3, followed by the item text as
      // declared; a null item pointer prints as empty brackets.
      return "1.." + std::to_string(p.u.popup.numChoices) + " (" +
             (p.u.popup.items != nullptr ? p.u.popup.items : "") + ")";
    case ParamTypeCheckbox:
      return "0..1";
    case ParamTypeAngle:
      return "any (degrees)";
    case ParamTypeSlider:
      // Two ranges are shown because a slider may cover only part of what the parameter accepts.
      return Fixed(p.u.slider.validMin) + ".." + Fixed(p.u.slider.validMax) + " (slider " +
             Fixed(p.u.slider.sliderMin) + ".." + Fixed(p.u.slider.sliderMax) + ")";
    case ParamTypeArbitrary: {
      uint32_t size = 0;
      const int32_t err = host::FlatSizeOf(instance.Arbitrary(), index, &size);
      // A failed size query becomes part of the text, so one parameter's error does not end the
      // listing.
      if (err != 0) return "flat size unknown (error " + std::to_string(err) + ")";
      return std::to_string(size) + " flattened bytes, data id " +
             std::to_string(p.u.arbitrary.dataId);
    }
    default:
      return "-";
  }
}

std::string DefaultOf(const ParamValue& p) {
  switch (p.type) {
    case ParamTypePopup:
      return std::to_string(p.u.popup.defaultChoice);
    case ParamTypeCheckbox:
      return std::to_string(p.u.checkbox.defaultValue);
    case ParamTypeAngle:
      return Fixed(p.u.angle.defaultValue);
    case ParamTypeSlider:
      return Fixed(p.u.slider.defaultValue);
    case ParamTypeArbitrary:
      // The value is opaque here, so the text says only whether a default was declared.
      return p.u.arbitrary.defaultValue != nullptr ? "the plug-in's default value" : "none";
    default:
      return "-";
  }
}

std::string FlagsOf(const ParamValue& p) {
  // Both flag words are printed whole in hex, so bits without a name below can still be seen. The
  // names that follow cover just the bits tested here, and the size is added only for a custom
  // control.
  std::string flags = "ui " + Hex(p.uiFlags, 2) + " param " + Hex(uint32_t(p.paramFlags), 2);
  if ((p.uiFlags & UiFlagCustomControl) != 0) {
    flags += ", custom control " + std::to_string(p.uiWidth) + "x" + std::to_string(p.uiHeight);
  }
  if ((p.uiFlags & UiDisabled) != 0) flags += ", disabled";
  if ((p.paramFlags & ParamFlagReportChanges) != 0) flags += ", reports changes";
  return flags;
}

CommandResult RunParams(const ParamsOptions& options) {
  std::string error;
  // Opened directly instead of through OpenSession, since this command offers no settings whose
  // range notes would need printing.
  std::unique_ptr<host::Session> session = host::Session::Open(options.session, &error);
  if (session == nullptr) return Failed(error);
  host::Instance& instance = session->GetInstance();
  const host::Outcome& setup = session->ParamsSetup();
  const host::ParamStore& params = instance.Params();
  // Index 0 is the input layer, so it is left out of the count and the loop below starts at 1. The
  // setup's own numParams is printed beside the count as it was reported.
  std::printf("%d parameters (numParams %d, index 0 is the input layer)\n", params.Count() - 1,
              setup.numParams);
  for (int32_t i = 1; i < params.Count(); ++i) {
    const ParamValue& p = params.Declaration(i);
    std::string name = "\"" + std::string(p.name) + "\"";
    // The label belongs to the checkbox member of the union, so the type is tested before the
    // pointer is read.
    if (p.type == ParamTypeCheckbox && p.u.checkbox.label != nullptr) {
      name += std::string(" label \"") + p.u.checkbox.label + "\"";
    }
    std::printf("%d  id %d  %s  %s\n", i, p.id, name.c_str(), host::ParamTypeName(p.type));
    std::printf("    range: %s\n", RangeOf(p, instance, i).c_str());
    std::printf("    default: %s\n", DefaultOf(p).c_str());
    std::printf("    flags: %s\n", FlagsOf(p).c_str());
  }
  if (instance.CustomUi().has_value()) {
    std::printf("custom control registered, event interest %s\n",
                Hex(uint32_t(instance.CustomUi()->eventInterest), 1).c_str());
  }
  return {};
}

}  // namespace

void AddParamsCommand(CLI::App& app, CommandResult& result) {
  // Shared with the callback, which runs after this function has returned.
  auto options = std::make_shared<ParamsOptions>();
  CLI::App* params = app.add_subcommand(
      "params",
      "Lists the parameters the plug-in declares: index, identifier, name, type, range, "
      "default and flags");
  AddPluginOption(*params, options->session.pluginPath);
  params->callback([options, &result] { result = RunParams(*options); });
}

}  // namespace tintora::cli
