// A test of the studio's session on the real plug-in: a folder of the test's
// own with an output folder in it, and a session of the plug-in with its
// controls, as `tintora studio` opens them. The test's folder and target
// define TINTORA_PLUGIN_PATH.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "runtime/session/session.h"
#include "studio/output_folder.h"
#include "studio/studio_session.h"

namespace tintora::studio {

class StudioSessionTest : public ::testing::Test {
 protected:
  // `prefix` keeps the test's folder apart from other suites' ones.
  void OpenFolderAndPlugin(const std::string& prefix) {
    root_ = std::filesystem::path(::testing::TempDir()) /
            (prefix + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "out");
    ASSERT_EQ(PrepareOutputFolder((root_ / "out").string(), &options_.outputFolder), "");
    host::SessionRequest request;
    request.pluginPath = TINTORA_PLUGIN_PATH;
    request.controls = true;
    std::string error;
    host_ = host::Session::Open(request, &error);
    ASSERT_NE(host_, nullptr) << error;
  }

  std::filesystem::path root_;
  StudioOptions options_;
  std::unique_ptr<host::Session> host_;
};

}  // namespace tintora::studio
