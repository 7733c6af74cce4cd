// The Python bindings: numpy arrays and Python objects in, the effect's
// results out, and every error the host reports raised as an exception with
// the host's message.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "array_worlds.h"
#include "effect.h"
#include "plugin_lookup.h"
#include "runtime/core/alpha_mode.h"
#include "runtime/core/mix_blend.h"
#include "runtime/settings/look_ranges.h"

namespace py = pybind11;

namespace tintora::python {

namespace {

// A value host::IsMix refuses never reaches the host, whose SetMix takes only 0..1. The
// constructor and the property setter both pass through here, so they raise the same ValueError.
void CheckMix(double mix) {
  if (!host::IsMix(mix)) {
    // Going through a Python float gives the number as Python spells it: 1.5 reads "1.5", where
    // std::to_string would give "1.500000".
    throw py::value_error(std::string("mix: ") + host::MixExpected + ", not " +
                          std::string(py::str(py::float_(mix))));
  }
}

// The check throws before the effect is touched, so a refused value leaves the earlier mix in
// force.
void SetMix(Effect& effect, double mix) {
  CheckMix(mix);
  effect.SetMix(mix);
}

// The conversions an effect's renders make: none unless the caller names the
// array's space or a working space, as arrays carry no header that could say.
host::ColourConversion PlanColour(const std::optional<std::string>& colorspace,
                                  const std::optional<std::string>& working,
                                  const std::optional<std::string>& outColorspace,
                                  const std::optional<std::filesystem::path>& config,
                                  std::shared_ptr<const host::ColourConfig>* openedConfig) {
  // Without a named input space the other three options have nothing to act on, so they are
  // refused rather than silently ignored.
  if (!colorspace.has_value()) {
    if (working.has_value() || outColorspace.has_value() || config.has_value()) {
      throw py::value_error(
          "colorspace: name the space the images hold to convert them (an array cannot say)");
    }
    // An empty conversion, with `openedConfig` left null: the null config is what makes
    // Effect::LutProblem answer at once that a grid will do.
    return {};
  }
  const std::string path = host::ChooseColourConfigPath(config.has_value() ? config->string() : "",
                                                        FindShippedColourConfig(ModuleDirectory()));
  const host::ColourConfig::Opened opened = host::ColourConfig::Open(path);
  // The two failures keep separate exception types, as the class's help text promises: a config
  // that cannot be opened is a RuntimeError, a space that cannot be planned with it a ValueError.
  if (opened.config == nullptr) throw std::runtime_error(opened.error);
  host::ColourRequest request;
  request.config = path;
  request.input = *colorspace;
  request.working = working.value_or("");
  request.output = outColorspace.value_or("");
  host::ColourConversion conversion;
  const std::string error = host::PlanColourConversion(*opened.config, request, {}, &conversion);
  if (!error.empty()) throw py::value_error(error);
  *openedConfig = opened.config;
  // The config is handed out only once the plan has succeeded. The effect holds a share of it for
  // its whole life, since LutProblem asks it about the spaces long after this function has
  // returned.
  return conversion;
}

// The factory behind Effect(...) in Python. The cheap checks of the arguments come first, so a bad
// mix or an unknown colour space is reported without loading the plug-in. The Python object takes
// over the returned pointer.
std::unique_ptr<Effect> OpenEffect(const std::optional<std::filesystem::path>& plugin, bool strict,
                                   const std::optional<std::string>& colorspace,
                                   const std::optional<std::string>& working,
                                   const std::optional<std::string>& outColorspace,
                                   const std::optional<std::filesystem::path>& config, double mix) {
  CheckMix(mix);
  std::shared_ptr<const host::ColourConfig> colourConfig;
  host::ColourConversion colour =
      PlanColour(colorspace, working, outColorspace, config, &colourConfig);
  std::string path;
  if (plugin.has_value()) {
    path = plugin->string();
  } else {
    PluginSearch found = FindPlugin(ModuleDirectory());
    // The message already lists the paths tried, so it is raised as it stands.
    if (!found.error.empty()) throw std::runtime_error(found.error);
    path = std::move(found.path);
  }
  std::string error;
  std::unique_ptr<Effect> effect = Effect::Open(path, strict, &error);
  if (effect == nullptr) throw std::runtime_error(error);
  // SetColour takes no lock. That holds here because no other thread can have the effect before
  // this function returns; a call on a live effect would race with a render reading the
  // conversion.
  effect->SetColour(std::move(colour), std::move(colourConfig));
  effect->SetMix(mix);
  return effect;
}

// For errors with no better type. An empty text is the host functions' sign of success.
void ThrowIfFailed(const std::string& error) {
  if (!error.empty()) throw std::runtime_error(error);
}

// Each value taken outside its control's limits, as a UserWarning.
void Warn(const std::vector<std::string>& notes) {
  const py::object warn = py::module_::import("warnings").attr("warn");
  // Under a warnings filter of "error" this call raises, which ends the loop and leaves the
  // function as a C++ exception. Callers therefore have to mind what they have changed before they
  // call it.
  for (const std::string& note : notes) warn(note, py::handle(PyExc_UserWarning));
}

// `check` carries the strict flag in and the notes on values outside their limits out. One object
// serves both, so the flag must be set before the call.
void Load(Effect& effect, const std::filesystem::path& path) {
  host::RangeCheck check;
  check.strict = effect.Strict();
  const std::string error = effect.Load(path.string(), &check);
  // Only a strict refusal is a ValueError: the file was readable but held values outside their
  // limits. Without notes, or when not strict, the same kind of text means a file that could not
  // be used and falls through to RuntimeError.
  if (!error.empty() && check.strict && !check.notes.empty()) throw py::value_error(error);
  ThrowIfFailed(error);
  // Effect::Load reads and applies the file in one step, so the notes exist only after the
  // settings have changed. SetPreset parses separately and can warn first.
  Warn(check.notes);
}

// Spells a shape as Python prints a tuple, so messages match what the caller sees in
// `array.shape`: "(480, 640, 3)", and "(5,)" with its comma for a single dimension.
std::string ShapeText(const py::array& array) {
  std::string text = "(";
  for (py::ssize_t i = 0; i < array.ndim(); ++i) {
    text += (i > 0 ? ", " : "") + std::to_string(array.shape(i));
  }
  return text + (array.ndim() == 1 ? ",)" : ")");
}

// These tests compare the dtype and convert nothing. A float64 array, or a uint16 one in the other
// byte order, matches none of them and gets the error instead of a silent copy.
ArraySamples SamplesOf(const py::array& array) {
  if (py::isinstance<py::array_t<uint8_t>>(array)) return ArraySamples::UInt8;
  if (py::isinstance<py::array_t<uint16_t>>(array)) return ArraySamples::UInt16;
  if (py::isinstance<py::array_t<float>>(array)) return ArraySamples::Float;
  throw py::value_error(
      "expected an array of dtype uint8, uint16 or float32 (native byte order), "
      "got " +
      std::string(py::str(array.dtype())));
}

// The array as an image the host can take, or ValueError saying why not.
ArrayImage CheckedImage(const py::array& array) {
  const std::string expected =
      "expected an array of shape (height, width, 3) or (height, width, 4)";
  // The number of dimensions has to be settled first: asking for shape(2) of an array with fewer
  // than three raises an index error of pybind11's own, without this message.
  if (array.ndim() != 3) throw py::value_error(expected + ", got shape " + ShapeText(array));
  if (array.shape(2) != 3 && array.shape(2) != 4) {
    throw py::value_error(expected + ", got " + std::to_string(array.shape(2)) + " channels");
  }
  // From here on width and height are at least 1, so a render has at least one band to run.
  if (array.shape(0) == 0 || array.shape(1) == 0) {
    throw py::value_error("expected an image of at least one pixel, got shape " + ShapeText(array));
  }
  // The host counts rows and columns in int32_t. Refusing a side above 2147483647 here is what
  // keeps the casts below exact.
  constexpr py::ssize_t MaxSide = std::numeric_limits<int32_t>::max();
  if (array.shape(0) > MaxSide || array.shape(1) > MaxSide) {
    throw py::value_error("an image of shape " + ShapeText(array) + " is too large");
  }
  ArrayImage image;
  image.samples = SamplesOf(array);
  // An ArrayImage passes on a pointer and the sizes but no strides, so the samples must lie packed
  // row after row. A transposed image, or a view of each second column, would be read at the wrong
  // places.
  if ((array.flags() & py::array::c_style) == 0) {
    throw py::value_error(
        "expected a C-contiguous array (numpy.ascontiguousarray makes one), got strides that "
        "are not");
  }
  // ArrayImage has one pointer for both input and output, hence the cast. It says nothing about
  // whether the array may be written to, which CheckedOutput tests for itself.
  image.data = const_cast<void*>(array.data());
  image.height = int32_t(array.shape(0));
  image.width = int32_t(array.shape(1));
  image.channels = int32_t(array.shape(2));
  // `premultiplied` is left to the callers, as nothing in the array tells it: Render sets it from
  // `alpha`, and CheckedOutput copies it from the input.
  return image;
}

// The array `out=` names for a render of `input`: one of the same shape and
// dtype, writable, either the input itself or apart from it (a render
// writes each row once it has read it, so a partial overlap would read
// results as input).
ArrayImage CheckedOutput(const py::array& input, const ArrayImage& image, py::array& out) {
  ArrayImage output;
  try {
    output = CheckedImage(out);
  } catch (const py::value_error& error) {
    // The checks are those of the input, so the prefix is what tells the caller which of the two
    // arrays is at fault.
    throw py::value_error(std::string("out: ") + error.what());
  }
  // CheckedImage has passed both arrays, so each has exactly three dimensions and comparing three
  // entries stays within both shapes.
  if (output.samples != image.samples || !std::equal(out.shape(), out.shape() + 3, input.shape())) {
    throw py::value_error("out: expected an array of shape " + ShapeText(input) + " and dtype " +
                          std::string(py::str(input.dtype())) + ", got shape " + ShapeText(out) +
                          " and dtype " + std::string(py::str(out.dtype())));
  }
  // The pixels are written through a raw pointer, which NumPy's read-only flag does not stop, so
  // the flag has to be asked here.
  if (!out.writeable()) throw py::value_error("out: expected a writable array");
  const auto* in = static_cast<const uint8_t*>(image.data);
  auto* to = static_cast<const uint8_t*>(output.data);
  const py::ssize_t bytes = input.nbytes();
  // Both arrays are packed and equal in size, so each covers `bytes` bytes from its start, end
  // excluded. With 100 bytes and the input at 1000, an output at 1100 is apart because 1100 < 1100
  // is false, while one at 1050 passes both tests and is refused. Equal starts mean rendering in
  // place.
  if (to != in && to < in + bytes && in < to + bytes) {
    throw py::value_error(
        "out: expected the image itself or an array apart from it, got one "
        "overlapping it");
  }
  // The band pass looks at the output's flag, not the input's, when it decides whether to keep the
  // input's colour where alpha is 0.
  output.premultiplied = image.premultiplied;
  return output;
}

py::array Render(Effect& effect, const py::array& array, int32_t time, const std::string& alpha,
                 std::optional<py::array> out) {
  ArrayImage input = CheckedImage(array);
  // Arrays carry no header that could say: straight unless told.
  host::AlphaMode mode = host::AlphaMode::Auto;
  // Auto is refused even when the text parses to it, so what passes is a choice the caller made.
  if (!host::ParseAlphaMode(alpha, &mode) || mode == host::AlphaMode::Auto) {
    throw py::value_error("alpha: expected \"straight\" or \"premultiplied\", not \"" + alpha +
                          "\"");
  }
  input.premultiplied = mode == host::AlphaMode::Premultiplied;
  // Copying `*out` copies a reference, not pixels: the caller gets back the very array passed as
  // `out`. Otherwise a new packed array is made with the input's shape and dtype.
  py::array result =
      out.has_value() ? *out
                      : py::array(array.dtype(), {array.shape(0), array.shape(1), array.shape(2)});
  // An array made just above matches the input by construction, so only the caller's own goes
  // through CheckedOutput.
  const ArrayImage output =
      out.has_value() ? CheckedOutput(array, input, result)
                      : ArrayImage{result.mutable_data(), input.height,  input.width,
                                   input.channels,        input.samples, input.premultiplied};
  std::string error;
  {
    // Other Python threads run during the render, so nothing called in this block may touch a
    // Python object. The order also prevents a deadlock: a thread may wait for the effect's mutex
    // while holding the GIL, but the render holding that mutex finishes without needing the GIL.
    // `array` and `result` keep both buffers alive meanwhile.
    py::gil_scoped_release release;
    error = effect.Render(input, output, time);
  }
  // Thrown once the GIL is held again. A new array is dropped on failure, while one given as `out`
  // keeps the bands already written.
  ThrowIfFailed(error);
  return result;
}

// Goes through the preset's JSON text, so the dict has the shape of a preset file without a second
// description of the fields here.
py::object GetPreset(Effect& effect) {
  host::Preset preset;
  ThrowIfFailed(effect.CapturePreset(&preset));
  return py::module_::import("json").attr("loads")(host::PresetToJson(preset));
}

// The reverse path: the dict becomes JSON text for the host's preset parser. A value JSON cannot
// express raises Python's own error from dumps, before anything changes.
void SetPreset(Effect& effect, const py::dict& values) {
  const std::string text = py::str(py::module_::import("json").attr("dumps")(values));
  std::vector<std::string> notes;
  const host::ParseResult<host::Preset> read = host::ParsePreset(text, "preset", &notes);
  if (!read.ok()) throw py::value_error(read.error);
  // Parsing has touched no settings yet, so a strict refusal at this point leaves them as they
  // were.
  if (effect.Strict() && !notes.empty()) throw py::value_error(host::StrictRefusal(notes));
  // Before the settings change: a warning made an error leaves them as they were.
  Warn(notes);
  ThrowIfFailed(effect.ApplyPreset(*read.value));
}

py::array_t<float> Lut(Effect& effect, int32_t size, int32_t time) {
  // Checked before any work because the grid grows with the cube of the size: at 65 it has 274625
  // entries of 12 bytes, about 3.3 MB.
  if (size < host::MinLutSize || size > host::MaxLutSize) {
    throw py::value_error("a LUT of size " + std::to_string(size) + ": expected " +
                          std::to_string(host::MinLutSize) + ".." +
                          std::to_string(host::MaxLutSize));
  }
  // Asked before sampling, so a conversion that a grid cannot carry costs no render. It reads only
  // the colour plan, which is set when the effect is opened, and so needs no lock.
  if (const std::string problem = effect.LutProblem(); !problem.empty()) {
    throw py::value_error(problem);
  }
  host::LutGrid grid;
  std::string error;
  {
    // As in Render, other threads may run while the grid is sampled into plain C++ memory; the
    // numpy array is made only after the GIL is back.
    py::gil_scoped_release release;
    error = effect.SampleLut(size, time, &grid);
  }
  ThrowIfFailed(error);
  // The copy below treats the grid as a flat run of floats, which is right only while RgbValue is
  // three floats without padding.
  static_assert(sizeof(host::RgbValue) == 3 * sizeof(float));
  py::array_t<float> result(
      {py::ssize_t(size), py::ssize_t(size), py::ssize_t(size), py::ssize_t(3)});
  // Red runs fastest in the grid and the last axis fastest in the array, so a flat copy puts each
  // entry at [b, g, r]. At size 65, entry 1 lands at [0, 0, 1], entry 65 at [0, 1, 0] and entry
  // 4225 at [1, 0, 0]. The length comes from the grid, so it must hold exactly size * size * size
  // entries.
  std::memcpy(result.mutable_data(), grid.values.data(),
              grid.values.size() * sizeof(host::RgbValue));
  return result;
}

}  // namespace

}  // namespace tintora::python

// The name given here has to match the built library's file name, or Python's import does not find
// the module's entry point.
PYBIND11_MODULE(tintora, m) {
  using namespace tintora::python;
  m.doc() =
      "The Tintora effect (hue, saturation and lightness, as a whole or per colour range, or "
      "colourise) on numpy images, rendered by the plug-in through the same host and with the "
      "same pixel conversions as the `tintora render` program.";

  // With no holder named, pybind11 keeps the object in a std::unique_ptr, which is what OpenEffect
  // returns. The effect and its session go when the Python object does.
  py::class_<Effect>(m, "Effect",
                     "One instance of the effect: the plug-in loaded and set up as the program "
                     "sets it up, with the declared default settings.")
      .def(py::init(&OpenEffect), py::arg("plugin") = py::none(), py::arg("strict") = false,
           py::kw_only(), py::arg("colorspace") = py::none(), py::arg("working") = py::none(),
           py::arg("out_colorspace") = py::none(), py::arg("config") = py::none(),
           py::arg("mix") = tintora::host::FullMix,
           "Effect(plugin=None, strict=False, *, colorspace=None, working=None, "
           "out_colorspace=None, config=None, mix=1.0)\n\n"
           "Loads the plug-in file `plugin`; when None, the file TINTORA_PLUGIN names, else "
           "tintora.plugin found from this module's folder (../bin in a build tree, "
           "../../tintora when installed). Raises RuntimeError naming the places looked in when "
           "there is none, or saying why the plug-in did not load or set up. Settings (load(), "
           "preset) holding an amount outside -100..100 or an endpoint outside 0..359 are "
           "taken as the effect takes them, with a UserWarning for each value; with "
           "strict=True they raise ValueError and leave the settings unchanged.\n\n"
           "Colour: arrays are rendered as given unless `colorspace` names the space they "
           "hold (a space, alias or role of the OpenColorIO config `config`, by default the "
           "OCIO environment variable's, else the one Tintora ships). Then render() converts "
           "each image to `working` (by default the space itself when it is display-referred "
           "or data, else the config's color_timing role), applies the effect in float, and "
           "converts the result to `out_colorspace` (by default `colorspace`), as `tintora "
           "render --colorspace ... --working ...` does. An unknown space raises ValueError "
           "listing the config's spaces; a config that cannot be read, RuntimeError. `mix` is "
           "the starting value of the mix property.")
      .def_property_readonly(
          "colour_spaces",
          [](const Effect& effect) -> py::object {
            // No binding changes the colour plan after opening, so it is read without the lock.
            const tintora::host::ColourSpaces& spaces = effect.Colour().spaces;
            if (spaces.input.empty()) return py::none();
            return py::make_tuple(spaces.input, spaces.working, spaces.output);
          },
          "(colorspace, working, out_colorspace) as resolved in the config, or None when "
          "renders convert nothing.")
      .def_property_readonly("plugin", &Effect::PluginPath, "The plug-in file loaded.")
      .def("load", &Load, py::arg("path"),
           "load(path)\n\n"
           "Opens a readable preset or a saved settings file (keyframes included), or a look "
           "of the library by name (\"teal-orange\"), as `tintora render --preset` does. Raises "
           "RuntimeError naming the file when it cannot be "
           "read or holds bad settings; the settings are then unchanged. A value outside its "
           "control's limits is taken with a UserWarning naming the file, the key and what the "
           "effect uses, or, for an Effect(strict=True), raises ValueError.")
      .def_property("preset", &GetPreset, &SetPreset,
                    "The settings as a readable preset: a dict of the shape of a preset file "
                    "(\"channel\", \"master\", \"reds\" ... \"magentas\", \"colorize\"), with "
                    "the values at the time of the last render (0 before any). Setting it takes "
                    "such a dict (every key optional); "
                    "raises ValueError naming the key that is wrong. A value outside its "
                    "control's limits is taken with a UserWarning, or for an "
                    "Effect(strict=True) raises ValueError.")
      .def_property("mix", &Effect::Mix, &SetMix,
                    "How much of the effect's result render() keeps, 0..1: each colour channel "
                    "is blended with the source's by it, as `tintora render --mix` blends "
                    "(alpha as the effect leaves it; premultiplied images are blended "
                    "straight). 1 (the default) is the result alone, 0 the source. The host's, "
                    "not the effect's: a preset's \"mix\" sets it (load(), preset), and the "
                    "preset property holds it when it is not 1. Raises ValueError for a value "
                    "outside 0..1.")
      .def("render", &Render, py::arg("image"), py::arg("time") = 0, py::arg("alpha") = "straight",
           py::kw_only(), py::arg("out") = py::none(),
           "render(image, time=0, alpha=\"straight\", *, out=None) -> numpy.ndarray\n\n"
           "Renders an image of shape (height, width, 3) or (height, width, 4), C-contiguous, "
           "of dtype uint8 (processed at 8 bits), uint16 (0..65535, processed at 16 bits) or "
           "float32 (1.0 full intensity, processed at 32 bits), and returns a new array of the "
           "same shape and dtype, or `out` rendered into: a C-contiguous, writable array of the "
           "image's shape and dtype, the image itself to render in place (an array that only "
           "partly overlaps the image raises ValueError; on an error `out` may hold part of "
           "the result). The values are those `tintora render` writes for a file of "
           "the same samples: RGB images are given opaque alpha; channel 3 of RGBA images is "
           "alpha, and `alpha` says how the colour stands to it: \"straight\" (the default, "
           "graded as it is) or \"premultiplied\" (divided by alpha for the effect and "
           "multiplied again, in float, as `tintora render --alpha premultiplied` does; where "
           "alpha is 0 the colour stays as it was). `time` is the moment keyframed settings are "
           "taken at, in the settings' time units (as `--frames N` renders frame N at time N). "
           "Raises ValueError for an array it cannot take.")
      .def("lut", &Lut, py::arg("size") = tintora::host::DefaultLutSize, py::arg("time") = 0,
           "lut(size=65, time=0) -> numpy.ndarray\n\n"
           "The effect as a 3D LUT: a float32 array of shape (size, size, size, 3) whose "
           "element [b, g, r] is the rendered colour of (r, g, b) / (size - 1), sampled at "
           "float depth exactly as `tintora lut` samples it (so flattened it is the .cube "
           "file's order, red fastest). Size 2..129. With colour spaces (`colorspace=`) it takes "
           "the same as `tintora lut` with those options writes into a .cube: sampled over the "
           "working space's cube, the conversion to the output space baked into its values; "
           "raises ValueError when the input would need converting into the working space "
           "first (write a CLF LUT with `tintora lut`, or give working=\"raw\").");
}
