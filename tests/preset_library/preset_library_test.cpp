// The shipped presets and their lookup by name: the lookup on folders of the
// test's own, the presets through the built program.

#include "runtime/settings/preset_library.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/images/image_io.h"
#include "runtime/settings/json_reading.h"
#include "runtime/settings/preset_format.h"
#include "test_support/run_program.h"

namespace {

namespace fs = std::filesystem;
using tintora::host::OwnedWorld;

class PresetLibraryTest : public ::testing::Test {
 protected:
  // Each test gets a folder named after itself, so tests running side by side do not meet. Remains
  // of an earlier run are removed first, since a leftover output file would spoil the checks that
  // no file was written.
  void SetUp() override {
    folder = fs::path(::testing::TempDir()) /
             ("tintora_presets_" +
              std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  std::string Path(const std::string& name) const { return (folder / name).string(); }
  void Write(const std::string& name, const std::string& text) const {
    // A name may contain a folder, such as "a/shared.json", which has to exist before the stream
    // can open the file.
    fs::create_directories((folder / name).parent_path());
    std::ofstream(folder / name) << text;
  }

  fs::path folder;
};

// The program with an environment variable set: "NAME=VALUE".
ProgramRun TintoraWith(const std::string& variable, const std::string& arguments) {
  // The shell takes NAME=VALUE before a command as an assignment for that command alone, so the
  // test process keeps its own environment. The value is not quoted and must not contain spaces.
  return RunProgram(variable + " " + TINTORA_CLI_PATH, arguments);
}

size_t CountOf(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

std::vector<std::string> ShippedNames() {
  return tintora::host::PresetNames(TINTORA_PRESETS_SOURCE);
}

// Every hue at three saturations and lightnesses, so that each look finds
// colours to change.
std::string WriteHueSweep(const std::string& path) {
  // Six sectors of 12 columns make the width, one for each sixth of the hue circle. The nine rows
  // raise the lowest channel from 30 to 110, which changes saturation and lightness.
  constexpr int32_t Width = 72, Height = 9;
  OwnedWorld world;
  EXPECT_EQ(OwnedWorld::Make(Width, Height, PixelFormatArgb8, world), 0);
  for (int32_t y = 0; y < Height; ++y) {
    for (int32_t x = 0; x < Width; ++x) {
      // For x = 18 and y = 0 the sector is 1, within is 6 * 255 / 12 = 127 and low is 30. Then
      // down is 225 - 195 * 127 / 255 = 128, and the pixel is red 128, green 225, blue 30.
      // Channels stay between 30 and 225, so a look can both darken and brighten them.
      const int32_t sector = x / 12, within = (x % 12) * 255 / 12, low = 30 + y * 10;
      const int32_t up = low + (225 - low) * within / 255, down = 225 - (225 - low) * within / 255;
      const int32_t channels[6][3] = {{225, up, low},   {down, 225, low}, {low, 225, up},
                                      {low, down, 225}, {up, low, 225},   {225, low, down}};
      const int32_t* c = channels[sector];
      world.Row<Pixel8>(y)[x] = Pixel8{255, uint8_t(c[0]), uint8_t(c[1]), uint8_t(c[2])};
    }
  }
  EXPECT_EQ(tintora::host::WriteImage(*world.record(), path), "") << path;
  return path;
}

bool SameImage(const std::string& a, const std::string& b) {
  const tintora::host::ImageReadResult first = tintora::host::ReadImage(a);
  const tintora::host::ImageReadResult second = tintora::host::ReadImage(b);
  EXPECT_EQ(first.error, "") << a;
  EXPECT_EQ(second.error, "") << b;
  const EffectWorld& x = *first.world.record();
  const EffectWorld& y = *second.world.record();
  // Different sizes end the comparison here, before rows of one image are read with the other's
  // dimensions.
  if (x.width != y.width || x.height != y.height) return false;
  for (int32_t row = 0; row < x.height; ++row) {
    // Rows are found through rowBytes, which may be larger than the pixels need. Only width *
    // sizeof(Pixel8) bytes are compared, so padding cannot make equal images differ. The cast
    // keeps the product from overflowing 32 bits.
    const auto* p = static_cast<const uint8_t*>(x.data) + ptrdiff_t(row) * x.rowBytes;
    const auto* q = static_cast<const uint8_t*>(y.data) + ptrdiff_t(row) * y.rowBytes;
    if (!std::equal(p, p + x.width * sizeof(Pixel8), q)) return false;
  }
  return true;
}

TEST(PresetLibrary, ShipsAboutADozenDescribedPresetsWithPlainNames) {
  const std::vector<std::string> names = ShippedNames();
  EXPECT_GE(names.size(), 12u);
  size_t files = 0;
  for (const auto& entry : fs::directory_iterator(TINTORA_PRESETS_SOURCE)) {
    // The comparison adds 1 for a .json file and 0 for anything else. PresetNames leaves out files
    // with a bad name, so such a file makes this count larger than the list.
    files += entry.path().extension() == ".json";
  }
  EXPECT_EQ(files, names.size()) << "a preset file whose name is not a preset name";
  for (const std::string& name : names) {
    const std::string path = std::string(TINTORA_PRESETS_SOURCE) + "/" + name + ".json";
    std::string text;
    ASSERT_EQ(tintora::host::ReadTextFile(path, &text), "");
    std::vector<std::string> outOfRange;
    // Values beyond a control's range do not make the parse fail; they are gathered in outOfRange,
    // which is why it is checked apart from the result.
    const tintora::host::ParseResult<tintora::host::Preset> read =
        tintora::host::ParsePreset(text, path, &outOfRange);
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_FALSE(read.value->description.empty()) << name;
    // A shipped look is one the controls can make: it opens without a note.
    EXPECT_TRUE(outOfRange.empty()) << outOfRange.front();
  }
}

TEST(PresetLibrary, BadNamesAreNeverLookedUp) {
  const fs::path root = fs::path(::testing::TempDir()) / "tintora_presets_bad_names";
  fs::remove_all(root);
  fs::create_directories(root / "library" / "sub");
  // These are the files that bad names would lead to: "../outside" to outside.json, "look.json" to
  // look.json.json and "Look" to Look.json. If they were absent, a lookup that joined the name
  // unchecked would fail as well and the test would prove nothing.
  for (const char* file : {"library/look.json", "library/sub/look.json", "outside.json",
                           "library/Look.json", "library/look.json.json"}) {
    std::ofstream(root / file) << "{}";
  }
  const fs::path library = root / "library";
  // Each would reach a file through the library folder if it were joined to
  // it; none is a file here, and each is said to be none.
  for (const char* value :
       {"../outside", "sub/look", "look.json", "Look", "./look", "look ", "/look", "look\n"}) {
    EXPECT_FALSE(tintora::host::IsPresetName(value)) << value;
    const tintora::host::PresetLookup found = tintora::host::FindPreset(value, library);
    EXPECT_EQ(found.path, "") << value;
    EXPECT_EQ(found.error.find("\"" + std::string(value) + "\": no such file"), 0u) << found.error;
  }
  // ".." is a folder, and the reader says what is wrong with it.
  EXPECT_EQ(tintora::host::FindPreset("..", library).path, "..");
  const tintora::host::PresetLookup found = tintora::host::FindPreset("look", library);
  EXPECT_EQ(found.path, (library / "look.json").string());
  // The list follows the same rule as the lookup: Look.json, look.json.json and the file in the
  // subfolder are left out.
  EXPECT_EQ(tintora::host::PresetNames(library), std::vector<std::string>{"look"});
}

TEST_F(PresetLibraryTest, EveryShippedPresetRendersByNameAsItsFileDoes) {
  const std::string in = WriteHueSweep(Path("in.png"));
  for (const std::string& name : ShippedNames()) {
    // The name is resolved in the library beside the program, the file comes from the source
    // folder, so equal images also show that the library holds the same presets.
    const std::string byName = Path(name + ".png"), byFile = Path(name + "_file.png");
    ProgramRun run = Tintora("render " + in + " " + byName + " --preset " + name);
    ASSERT_EQ(run.status, 0) << name << "\n" << run.out;
    run = Tintora("render " + in + " " + byFile + " --preset " + TINTORA_PRESETS_SOURCE + "/" +
                  name + ".json");
    ASSERT_EQ(run.status, 0) << name << "\n" << run.out;
    EXPECT_TRUE(SameImage(byName, byFile)) << name;
    // Without this, a preset that was ignored in both runs would pass the comparison above.
    EXPECT_FALSE(SameImage(byName, in)) << name << " changes nothing";
  }
}

TEST_F(PresetLibraryTest, ListShowsEveryNameWithItsDescription) {
  ProgramRun run = Tintora("preset list");
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("teal-orange  "), std::string::npos) << run.out;
  // The library is found from the program's place: for /x/bin/tintora it is
  // /x/share/tintora/presets.
  const std::string library =
      fs::path(TINTORA_CLI_PATH).parent_path().parent_path() / "share/tintora/presets";
  EXPECT_NE(run.out.find("Every colour grey except the reds  "), std::string::npos) << run.out;
  // The folder ends each line, and the next check finds no more lines than presets, so there is no
  // heading or other output.
  EXPECT_EQ(size_t(CountOf(run.out, "  " + library + "\n")), ShippedNames().size()) << run.out;
  EXPECT_EQ(size_t(std::count(run.out.begin(), run.out.end(), '\n')), ShippedNames().size());
}

TEST_F(PresetLibraryTest, UnknownNameIsRefusedListingTheLibrary) {
  const std::string in = WriteHueSweep(Path("in.png"));
  // The three commands that take a preset name here must refuse it alike, and the two that write a
  // file must do so before creating it.
  for (const std::string& command :
       {"render " + in + " " + Path("out.png") + " --preset teal-orangey",
        "lut -o " + Path("out.cube") + " --preset teal-orangey",
        std::string("preset show teal-orangey")}) {
    ProgramRun run = Tintora(command);
    // The status is in the form the system's wait call gives, with the exit code in the second
    // byte, so exit code 1 reads as 256.
    EXPECT_EQ(run.status, 1 << 8) << command;
    EXPECT_NE(run.out.find("no file or library preset named \"teal-orangey\""), std::string::npos)
        << run.out;
    for (const std::string& name : ShippedNames()) {
      EXPECT_NE(run.out.find(name), std::string::npos) << name << " not listed:\n" << run.out;
    }
    EXPECT_FALSE(fs::exists(Path("out.png")) || fs::exists(Path("out.cube")));
  }
}

TEST_F(PresetLibraryTest, AFileOfThatNameWinsOverTheLibrary) {
  Write("vivid", R"({"master": {"lightness": -50}})");
  const std::string in = WriteHueSweep(Path("in.png"));
  // The file has no extension and is found as a plain relative path, so the program has to run
  // inside its folder.
  const std::string inFolder = "cd " + folder.string() + " && ";
  ProgramRun run =
      RunProgram(inFolder + TINTORA_CLI_PATH, "render in.png local.png --preset vivid");
  ASSERT_EQ(run.status, 0) << run.out;
  // The expected image uses the same single setting without a preset. If the library's vivid had
  // been taken, the two would differ.
  run = Tintora("render " + in + " " + Path("expected.png") + " --set master.lightness=-50");
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_TRUE(SameImage(Path("local.png"), Path("expected.png")));
}

// TINTORA_LOOK_PATH's folders come first, in order, then the library; the
// same name rules hold in each.
TEST_F(PresetLibraryTest, TheLookPathIsSearchedInOrderBeforeTheLibrary) {
  // "shared" is in all three folders and shows which is searched first; the only-… files show
  // which folders are searched at all; Upper.json breaks the name rule and must stay hidden.
  Write("a/shared.json", "{}");
  Write("a/only-a.json", "{}");
  Write("b/shared.json", "{}");
  Write("b/only-b.json", "{}");
  Write("b/Upper.json", "{}");
  Write("library/shared.json", "{}");
  Write("library/only-library.json", "{}");
  const fs::path library = folder / "library";
  // An empty folder in `found` means that the name must not be found. The cases cover an unset
  // path, two folders in both orders, empty parts as in "b::a:", which are skipped, and a folder
  // that does not exist, which is passed over.
  const struct {
    std::string path;
    std::vector<std::pair<std::string, std::string>> found;  // name, folder
  } cases[] = {
      {"", {{"shared", "library"}, {"only-library", "library"}, {"only-a", ""}}},
      {Path("a") + ":" + Path("b"),
       {{"shared", "a"}, {"only-a", "a"}, {"only-b", "b"}, {"only-library", "library"}}},
      {Path("b") + "::" + Path("a") + ":", {{"shared", "b"}, {"only-a", "a"}}},
      {Path("missing") + ":" + Path("a"), {{"shared", "a"}, {"Upper", ""}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // Set in this process, because the lookup is called directly here and reads the variable anew
    // for each case.
    setenv(tintora::host::LookPathVariable, c.path.c_str(), 1);
    for (const auto& [name, where] : c.found) {
      const tintora::host::PresetLookup found = tintora::host::FindPreset(name, library);
      if (where.empty()) {
        EXPECT_EQ(found.path, "") << name;
        EXPECT_NE(found.error, "") << name;
      } else {
        EXPECT_EQ(found.path, (folder / where / (name + ".json")).string()) << name;
        EXPECT_EQ(tintora::host::FindLook(name, library), found.path) << name;
      }
    }
  }
  // The folders are given as b, then a, but the list is sorted by name, so only-a comes first.
  // "shared" appears once, from b, the first folder that has it.
  setenv(tintora::host::LookPathVariable, (Path("b") + ":" + Path("a")).c_str(), 1);
  std::vector<std::pair<std::string, std::string>> listed;
  for (const tintora::host::LibraryLook& look : tintora::host::FindableLooks(library)) {
    listed.emplace_back(look.name, fs::path(look.folder).filename().string());
  }
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"only-a", "a"}, {"only-b", "b"}, {"only-library", "library"}, {"shared", "b"}};
  EXPECT_EQ(listed, expected);
  // The variable belongs to the whole process, so a later test would search these folders if it
  // stayed set.
  unsetenv(tintora::host::LookPathVariable);
}

// A near miss is answered with the looks it is nearest to; a file that is
// not there says so.
TEST_F(PresetLibraryTest, NearMissesNameTheNearestLooks) {
  const std::string in = WriteHueSweep(Path("in.png"));
  // A look outside the library, so the cases can show that near misses are sought in the look path
  // as well.
  Write("show/teal-orange-v2.json", R"({"description": "The show's", "master": {"hue": 5}})");
  // A value that cannot be a preset name, because of a capital, a dot or a slash, is answered as a
  // missing file; a well-formed name is answered as an unknown preset, followed by the places
  // searched. "zzzzzzzz" is near to nothing and so gets no suggestion.
  const struct {
    std::string value;
    std::string says;
  } cases[] = {
      {"Teal-Orange", "\"Teal-Orange\": no such file; the nearest look is teal-orange"},
      {"teal-orange.json", "\"teal-orange.json\": no such file; the nearest look is teal-orange"},
      {"looks/Teal_Orange.json", "no such file; the nearest look is teal-orange"},
      {"teal-ornage",
       "no file or library preset named \"teal-ornage\"; the nearest look is teal-orange;"},
      {"teal-orange-v3", "the nearest look is teal-orange-v2; TINTORA_LOOK_PATH (" + Path("show") +
                             ") and the library ("},
      {"sepai", "the nearest look is sepia;"},
      {"zzzzzzzz", "no file or library preset named \"zzzzzzzz\"; TINTORA_LOOK_PATH"},
      {"nothing.json", "\"nothing.json\": no such file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const ProgramRun run =
        TintoraWith("TINTORA_LOOK_PATH=" + Path("show"),
                    "render " + in + " " + Path("out.png") + " --preset " + c.value);
    EXPECT_EQ(run.status, 1 << 8) << run.out;
    EXPECT_NE(run.out.find(c.says), std::string::npos) << run.out;
    // The whole answer is one line, however much it has to name.
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
    EXPECT_FALSE(fs::exists(Path("out.png")));
  }
}

// A show's look renders by name as its file does, and is listed with its
// folder.
TEST_F(PresetLibraryTest, AShowsLookRendersByNameAndIsListed) {
  // The library has a vivid too, so this one tests that a show's look takes its place.
  Write("show/vivid.json", R"({"description": "The show's vivid", "master": {"lightness": -50}})");
  const std::string in = WriteHueSweep(Path("in.png"));
  const std::string environment = "TINTORA_LOOK_PATH=" + Path("show");
  ProgramRun run =
      TintoraWith(environment, "render " + in + " " + Path("named.png") + " --preset vivid");
  ASSERT_EQ(run.status, 0) << run.out;
  // Run without the variable and with a full path, so this image depends on the file alone.
  run = Tintora("render " + in + " " + Path("file.png") + " --preset " + Path("show/vivid.json"));
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_TRUE(SameImage(Path("named.png"), Path("file.png")));
  run = TintoraWith(environment, "preset list");
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("The show's vivid"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("  " + Path("show") + "\n"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("Every colour richer"), std::string::npos)
      << run.out;  // the library's, hidden
}

}  // namespace
