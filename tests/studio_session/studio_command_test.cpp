// The command the studio shows beside a saved preset names the image and the
// preset byte for byte, in text the page can show: a name that is not UTF-8
// would otherwise reach the page with U+FFFD in its place, and the pasted
// command would name another file.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "runtime/core/world.h"
#include "runtime/images/image_io.h"
#include "runtime/session/session.h"
#include "studio/output_folder.h"
#include "studio/studio_session.h"

namespace tintora::studio {
namespace {

TEST(StudioCommand, NamesFilesThatAreNotUtf8ByteForByte) {
  const std::filesystem::path root =
      std::filesystem::path(::testing::TempDir()) / "tintora_studio_command" / "caf\xc3\xa9";
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root / "out");
  const std::string image = (root / "plate\xff.png").string();
  host::OwnedWorld world;
  ASSERT_EQ(host::OwnedWorld::Make(4, 3, host::PixelFormatForBits(8), world), 0);
  ASSERT_EQ(host::WriteImage(*world.record(), image), "");
  StudioOptions options;
  ASSERT_EQ(PrepareOutputFolder((root / "out").string(), &options.outputFolder), "");
  host::SessionRequest request;
  request.pluginPath = TINTORA_PLUGIN_PATH;
  request.controls = true;
  std::string error;
  const std::unique_ptr<host::Session> host = host::Session::Open(request, &error);
  ASSERT_NE(host, nullptr) << error;
  const std::unique_ptr<StudioSession> studio = StudioSession::Open(
      host->GetInstance(), host->Panel(), host->Control(), image, options, &error);
  ASSERT_NE(studio, nullptr) << error;

  const std::string command = studio->RenderCommand(root / "out" / "look\xfe.json");
  // Text the page shows as it is: no byte needs replacing.
  EXPECT_NO_THROW(nlohmann::json(command).dump()) << command;
  const std::string folder = root.string();
  EXPECT_NE(command.find(" '" + folder + "/plate'$'\\xff''.png' "), std::string::npos) << command;
  EXPECT_NE(command.find(" --preset '" + folder + "/out/look'$'\\xfe''.json'"), std::string::npos)
      << command;
}

}  // namespace
}  // namespace tintora::studio
