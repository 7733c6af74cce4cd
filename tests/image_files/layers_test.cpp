// Several layers graded with one look in one run: --layer repeated or a
// comma list renders each named layer as it renders alone, and keeps every
// other channel bit for bit.

#include "image_fixtures.h"

namespace image_files {
namespace {

const OIIO::TypeDesc Half = OIIO::TypeHalf;
const OIIO::TypeDesc Float = OIIO::TypeFloat;

// Z is the only float among halves, so the bytes compared differ in size by channel. The emission
// layer is there to be left alone when the other two are graded.
const std::vector<Channel> Aovs = {{"R", Half},          {"G", Half},          {"B", Half},
                                   {"A", Half},          {"Z", Float},         {"diffuse.R", Half},
                                   {"diffuse.G", Half},  {"diffuse.B", Half},  {"specular.R", Half},
                                   {"specular.G", Half}, {"specular.B", Half}, {"emission.R", Half},
                                   {"emission.G", Half}, {"emission.B", Half}};

// The dot is part of the match, so "diffuse" does not claim a channel such as "diffuse2.R", and
// plain "R" belongs to no layer.
bool StartsWithAny(const std::string& name, const std::vector<std::string>& layers) {
  for (const std::string& layer : layers) {
    if (name.starts_with(layer + ".")) return true;
  }
  return false;
}

using Layers = ImageFileTest;

TEST_F(Layers, EachNamedLayerIsGradedAndTheRestKept) {
  const Level aovs = Filled(MakeSpec(20, 12, Aovs), 5);
  Write(Path("aovs.exr"), aovs);
  // The comparison starts from the file as read back, not from `aovs`, so any change the writer
  // itself makes, such as in channel order, is on both sides. at() throws on an empty result,
  // which fails the test.
  const Level before = Read(Path("aovs.exr")).at(0).at(0);
  const std::vector<std::string> graded = {"diffuse", "specular"};
  std::vector<Level> alone;
  for (const std::string& layer : graded) {
    // Each layer is written as a plain RGB image and rendered without --layer, which gives the
    // reference for its graded channels.
    alone.push_back(RenderedAlone(
        Pick(aovs, {layer + ".R", layer + ".G", layer + ".B"}, {"R", "G", "B"}), layer + ".exr"));
  }
  // The three spellings must give the same image. The last also reverses the order and repeats a
  // layer, so grading "specular" twice would show.
  for (const char* option : {"--layer diffuse,specular", "--layer diffuse --layer specular",
                             "--layer specular,diffuse,specular"}) {
    SCOPED_TRACE(option);
    const ProgramRun run = Render(Path("aovs.exr"), Path("out.exr"), option);
    ASSERT_EQ(run.status, 0) << run.out;
    const Level after = Read(Path("out.exr")).at(0).at(0);
    EXPECT_EQ(after.spec.channelnames, before.spec.channelnames);
    EXPECT_EQ(ChannelTypes(after.spec), ChannelTypes(before.spec));
    for (const std::string& name : before.spec.channelnames) {
      SCOPED_TRACE(name);
      if (!StartsWithAny(name, graded)) {
        EXPECT_EQ(ChannelBytes(after, name), ChannelBytes(before, name));
        continue;
      }
      // The index follows the order of `graded`, in which `alone` was filled.
      const size_t which = name.starts_with("diffuse.") ? 0 : 1;
      // The reference has plain names, so the layer and its dot are cut off: "diffuse.R" is
      // compared with "R".
      EXPECT_EQ(ChannelBytes(after, name),
                ChannelBytes(alone[which], name.substr(name.find('.') + 1)));
      // Guards against a look that does nothing, where the comparison above would pass on ungraded
      // pixels.
      EXPECT_NE(ChannelBytes(after, name), ChannelBytes(before, name));
    }
  }
}

TEST_F(Layers, UnknownLayerIsRefusedNamingTheFileAndItsLayers) {
  Write(Path("aovs.exr"), Filled(MakeSpec(8, 6, Aovs)));
  Write(Path("plain.exr"), Filled(MakeSpec(8, 6, {{"R", Half}, {"G", Half}, {"B", Half}})));
  struct Case {
    const char* file;
    const char* option;
    const char* named;  // in the error
  };
  // The first case also names a layer that does exist, and the whole run must still be refused.
  // The layers are expected in alphabetical order, although Aovs lists specular before emission.
  for (const Case& c : {Case{"aovs.exr", "--layer diffuse,glossy",
                             "no glossy.R, glossy.G and glossy.B channels; "
                             "its layers are diffuse, emission, specular"},
                        Case{"plain.exr", "--layer diffuse",
                             "no diffuse.R, diffuse.G and diffuse.B channels; it has no layers"}}) {
    SCOPED_TRACE(c.option);
    const ProgramRun run = Render(Path(c.file), Path("out.exr"), c.option);
    // The status is in the form the system's wait calls use, with the exit code in the second
    // byte: an exit with 1 arrives as 256.
    EXPECT_EQ(run.status >> 8, 1);
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 1u) << run.out;
    EXPECT_NE(lines[0].find(Path(c.file)), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(c.named), std::string::npos) << lines[0];
    EXPECT_FALSE(std::filesystem::exists(Path("out.exr")));
  }
  // An empty layer name is refused with exit code 2, unlike the 1 given for a layer the file
  // lacks, even though a valid layer stands beside it.
  const ProgramRun empty = Render(Path("aovs.exr"), Path("out.exr"), "--layer diffuse --layer ''");
  EXPECT_EQ(empty.status >> 8, 2) << empty.out;
}

}  // namespace
}  // namespace image_files
