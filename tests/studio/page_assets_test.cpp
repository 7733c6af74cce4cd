#include "studio/page_assets.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace tintora::studio {
namespace {

const PageAsset* Find(std::string_view path) {
  for (const PageAsset& asset : PageAssets()) {
    if (asset.path == path) return &asset;
  }
  return nullptr;
}

// A browser runs a module only when it is served as JavaScript, and fails
// the whole page when one it imports is not there.
TEST(PageAssets, EveryModuleTheScriptsImportIsServedAsJavaScript) {
  const PageAsset* page = Find("/");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->contentType, "text/html; charset=utf-8");
  const std::regex loaded(R"((?:src="|from '\./)/?([\w-]+\.js)[\"'])");
  int imports = 0;
  for (const PageAsset& asset : PageAssets()) {
    const std::string body(asset.body);
    for (auto match = std::sregex_iterator(body.begin(), body.end(), loaded);
         match != std::sregex_iterator(); ++match) {
      const std::string path = "/" + (*match)[1].str();
      const PageAsset* module = Find(path);
      ASSERT_NE(module, nullptr) << asset.path << " loads " << path;
      EXPECT_EQ(module->contentType, "text/javascript; charset=utf-8") << path;
      ++imports;
    }
  }
  EXPECT_GT(imports, 1);
}

}  // namespace
}  // namespace tintora::studio
