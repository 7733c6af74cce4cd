// The session's files: saved into the output folder, listed, and opened
// from it or from the library of looks.

#include "studio/studio_session.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "runtime/core/frame_list.h"
#include "runtime/core/frame_pattern.h"
#include "runtime/settings/preset_library.h"
#include "runtime/settings/settings_io.h"
#include "studio/output_folder.h"
#include "studio/program_command.h"
#include "studio/session_failures.h"

namespace tintora::studio {
namespace {

// The files the studio writes, and opens.
constexpr std::initializer_list<const char*> ImageExtensions = {"png", "tif", "tiff",
                                                                "exr", "jpg", "jpeg"};
constexpr std::initializer_list<const char*> SettingsExtensions = {"json"};

// Compares what follows the last dot, in lower case: "SHOT.EXR" and a bare ".exr" both match
// "exr", while a name without a dot matches nothing. RenderNameLocked relies on the bare form.
bool HasExtension(const std::string& name, std::initializer_list<const char*> known) {
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  std::string extension = name.substr(dot + 1);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  for (const char* one : known) {
    if (extension == one) return true;
  }
  return false;
}

// The writers name the file by the path they were given; the user knows it
// by the folder's own path.
std::string AsShown(std::string message, const OutputPath& target) {
  // Only the first mention of the path is replaced; a message without it is returned as it came.
  const size_t at = message.find(target.writePath);
  if (at != std::string::npos) message.replace(at, target.writePath.size(), target.path.string());
  return message;
}

// Compares device and inode, not names, so a symbolic or hard link to the same file counts as that
// file. The first name is looked up relative to the open folder. When either file cannot be
// examined the answer is false.
bool SameFile(int folder, const std::string& name, const std::string& other) {
  struct stat one {};
  struct stat two {};
  return fstatat(folder, name.c_str(), &one, 0) == 0 && stat(other.c_str(), &two) == 0 &&
         one.st_dev == two.st_dev && one.st_ino == two.st_ino;
}

}  // namespace

// Checks the extension against the kind, resolves the name in the output folder, and then writes
// settings, a preset or a render. The path in `written` is set on success alone, and is the one
// the user knows, not the one written through.
Failure StudioSession::Save(SaveKind kind, const std::string& name, bool overwrite,
                            std::filesystem::path* written) {
  if (kind == SaveKind::Render && !HasExtension(name, ImageExtensions)) {
    return Refused("an image name ends in .png, .tif, .tiff, .exr, .jpg or .jpeg");
  }
  if (kind != SaveKind::Render && !HasExtension(name, SettingsExtensions)) {
    return Refused("settings and presets are saved as .json files");
  }
  // Under the lock, so that two saves of one new name do not both find it free.
  std::lock_guard<std::mutex> lock(mutex_);
  const OutputPath target = ResolveOutputName(*folder_, name);
  if (!target.error.empty()) return Refused(target.error);
  // This comes before the question of overwriting, so that agreeing to replace a file cannot
  // replace the image being edited.
  if (target.exists && SameFile(folder_->Handle(), name, imageInfo_.path)) {
    return Refused("\"" + name + "\" is the image being edited");
  }
  if (target.exists && !overwrite) {
    return Failure{409, "\"" + name + "\" already exists; it is replaced only when asked"};
  }
  std::string failed;
  if (kind == SaveKind::Settings) {
    failed = host::SaveSettings(instance_, target.writePath);
  } else if (kind == SaveKind::Preset) {
    failed = host::SavePreset(instance_, target.writePath);
  } else {
    const EffectWorld* rendered = nullptr;
    Failure failure = RenderedLocked(true, &rendered);
    if (!failure.ok()) return failure;
    host::WriteImageOptions write;
    write.source = &imageInfo_;
    // A converted render says the space it holds, as `tintora render`'s do.
    host::ImageFileInfo labelled;
    if (conversion_.Converts()) {
      labelled = imageInfo_;
      // The label goes on a copy of the file's description, so that imageInfo_ goes on describing
      // the image as it was read.
      auto file = std::make_shared<host::ImageFile>(*imageInfo_.file);
      for (host::ImageLevel& level : file->subimages[size_t(imageInfo_.subimage)].levels) {
        level.spec.attribute("oiio:ColorSpace", conversion_.spaces.output);
      }
      labelled.file = std::move(file);
      // `labelled` is declared outside this block because write.source points to it until
      // WriteImage returns.
      write.source = &labelled;
    }
    failed = host::WriteImage(*rendered, target.writePath, write);
  }
  if (!failed.empty()) return Failure{500, AsShown(failed, target)};
  *written = target.path;
  return {};
}

// Builds the command that renders the whole sequence. With the prefix "/plates/shot.", width 4,
// the suffix ".exr" and the preset "/out/look.json", the input is "/plates/shot.%04d.exr" and the
// output "/out/look.%04d.exr".
std::string StudioSession::SequenceCommandLocked(const std::filesystem::path& preset) const {
  // The pattern without any frame list of its own, which --frames gives.
  const host::FramePattern pattern = host::ParseFramePattern(options_.sequence).pattern;
  // A '%' is a directive only in the file's name; folders are taken as
  // they are.
  const auto escaped = [](const std::string& text) {
    // The text is split after its last slash: "a%b/c%d" becomes "a%b/c%%d". Left single, a percent
    // sign in the file's name would be read as the start of a directive.
    const size_t name = text.rfind('/') == std::string::npos ? 0 : text.rfind('/') + 1;
    std::string out = text.substr(0, name);
    for (char c : text.substr(name)) out += c == '%' ? std::string("%%") : std::string(1, c);
    return out;
  };
  // A width of 0 means numbers without padding, and gives a plain "%d".
  const std::string directive =
      pattern.width == 0 ? "%d" : "%0" + std::to_string(pattern.width) + "d";
  std::error_code ignored;
  const std::filesystem::path input = std::filesystem::absolute(
      escaped(pattern.prefix) + directive + escaped(pattern.suffix), ignored);
  std::filesystem::path output = preset;
  output.replace_extension();
  // The suffix after the frame number is often the extension alone (".exr"),
  // which a path would take for a hidden file's name.
  const size_t dot = pattern.suffix.rfind('.');
  // The suffix is cut at its last dot, so "_left.exr" adds ".exr" alone. Without a dot the frames
  // are named as PNG files.
  output +=
      "." + directive + escaped(dot == std::string::npos ? ".png" : pattern.suffix.substr(dot));
  // The times are copied out and sorted, so the list runs upwards whatever order the session holds
  // its frames in.
  std::vector<int32_t> frames;
  for (const PlateFrame& frame : options_.frames) frames.push_back(frame.time);
  std::sort(frames.begin(), frames.end());
  return ShellQuoted(ProgramCommand()) + " render " + ShellQuoted(input.string()) + " " +
         ShellQuoted(output.string()) + " --frames " + host::FrameListText(frames) + " --preset " +
         ShellQuoted(preset.string()) +
         (options_.layer.empty() ? "" : " --layer " + ShellQuoted(options_.layer)) +
         ColourArgumentsLocked();
}

// An image "plate.exr" suggests "render.exr". A format that Save would refuse, or no extension at
// all, suggests "render.png", so that the suggested name can be saved.
std::string StudioSession::RenderNameLocked() const {
  // The image's own format, where the studio saves that format.
  const std::string extension = imagePath_.extension().string();
  return "render" + (HasExtension(extension, ImageExtensions) ? extension : std::string(".png"));
}

// Gives the command that repeats the current render from a saved preset. A session with frames
// gets the sequence form; otherwise the output lies beside the preset under its name, so
// "/out/look.json" and an EXR image give "/out/look.exr".
std::string StudioSession::RenderCommand(const std::filesystem::path& preset) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!options_.frames.empty()) return SequenceCommandLocked(preset);
  // The image's own format: a PNG of a float plate would lose its range
  // and every channel but the colour.
  std::filesystem::path output = preset;
  output.replace_extension(imagePath_.has_extension() ? imagePath_.extension()
                                                      : std::filesystem::path(".png"));
  std::string command = ShellQuoted(ProgramCommand()) + " render " +
                        ShellQuoted(imagePath_.string()) + " " + ShellQuoted(output.string()) +
                        " --preset " + ShellQuoted(preset.string());
  if (!options_.layer.empty()) command += " --layer " + ShellQuoted(options_.layer);
  if (instance_.Time() != 0) command += " --time " + std::to_string(instance_.Time());
  return command + ColourArgumentsLocked();
}

// Takes no lock, as it reads folder_ and options_ but neither the instance nor the image. Files
// that OpenFile would refuse by their extension are left out, and so are looks that came with an
// error.
nlohmann::json StudioSession::Files() {
  nlohmann::json files = nlohmann::json::array();
  for (const std::string& name : PlainFileNames(*folder_)) {
    if (HasExtension(name, ImageExtensions)) {
      files.push_back({{"name", name}, {"kind", "image"}});
    } else if (HasExtension(name, SettingsExtensions)) {
      files.push_back({{"name", name}, {"kind", "settings"}});
    }
  }
  nlohmann::json looks = nlohmann::json::array();
  if (!options_.looks.empty()) {
    for (const host::LibraryLook& look : host::FindableLooks(options_.looks)) {
      if (look.error.empty())
        looks.push_back({{"name", look.name}, {"description", look.description}});
    }
  }
  return {{"folder", folder_->Path().string()}, {"files", files}, {"looks", looks}};
}

// An image replaces the one being edited, and no step is recorded here for it; a settings file
// changes the instance as one step that undo takes back. The extension alone decides between the
// two.
Failure StudioSession::OpenFile(const std::string& name) {
  const bool image = HasExtension(name, ImageExtensions);
  if (!image && !HasExtension(name, SettingsExtensions)) {
    return Refused("\"" + name + "\" is neither an image nor settings");
  }
  std::lock_guard<std::mutex> lock(mutex_);
  if (control_.Dragging()) return Failure{409, "the control is being dragged"};
  const OutputPath target = ResolveOutputName(*folder_, name);
  if (!target.error.empty()) return Refused(target.error);
  if (!target.exists) return Refused("\"" + name + "\" is not in the output folder");
  if (image) {
    // The first path is the one to read by and the second the one to show; SetColour passes the
    // same pair when it reads the image again.
    const std::string failed = LoadImageLocked(target.writePath, target.path);
    if (!failed.empty()) return Refused(AsShown(failed, target));
    return {};
  }
  std::string refused;
  std::vector<std::string> notes;
  // Two kinds of trouble come back apart: a returned failure means the current settings could not
  // be captured, while text in `refused` means the file itself was not accepted.
  if (Failure failure = LoadSettingsStepLocked(target.writePath, &refused, &notes); !failure.ok()) {
    return failure;
  }
  if (!refused.empty()) return Refused(AsShown(refused, target));
  // The notes are replaced after a successful load alone, so a refused file leaves those of the
  // last one standing.
  lookNotes_.clear();
  for (std::string& note : notes) lookNotes_.push_back(AsShown(std::move(note), target));
  return {};
}

Failure StudioSession::OpenLook(const std::string& name) {
  // Without a library there is nothing to search, and the empty result is refused like an unknown
  // name.
  const std::string file = options_.looks.empty() ? "" : host::FindLook(name, options_.looks);
  if (file.empty()) return Refused("\"" + name + "\" is not a look of the library");
  std::lock_guard<std::mutex> lock(mutex_);
  if (control_.Dragging()) return Failure{409, "the control is being dragged"};
  std::string refused;
  std::vector<std::string> notes;
  if (Failure failure = LoadSettingsStepLocked(file, &refused, &notes); !failure.ok()) {
    return failure;
  }
  if (!refused.empty()) return Failure{500, refused};
  lookNotes_ = std::move(notes);
  return {};
}

// Loads a file of settings or a preset as one step, for OpenFile and OpenLook, which hold mutex_.
// A file that is not accepted still returns success here, with the reason in `refused`, so callers
// must look at both. The panel is reloaded and the step kept in that case too, so that they follow
// whatever the instance holds after the attempt.
Failure StudioSession::LoadSettingsStepLocked(const std::string& path, std::string* refused,
                                              std::vector<std::string>* notes) {
  host::InstanceSettings before;
  if (Failure failure = CaptureLocked(&before); !failure.ok()) return failure;
  host::RangeCheck check;
  *refused = host::LoadSettingsOrPreset(instance_, path, nullptr, &check);
  *notes = std::move(check.notes);
  panel_.ReloadValues();
  ++generation_;
  KeepStepLocked(before);
  return {};
}

}  // namespace tintora::studio
