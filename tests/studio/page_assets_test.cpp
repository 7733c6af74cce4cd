#include "studio/page_assets.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace tintora::studio {
namespace {

const PageAsset* Find(std::string_view path) {
  for (const PageAsset& asset : PageAssets()) {
    if (asset.path == path) return &asset;
  }
  return nullptr;
}

// The scripts a page or module loads: `src="/name.js"` and `from './name.js'`.
std::vector<std::string> LoadedScripts(const std::string& body) {
  std::vector<std::string> found;
  for (const std::string opening : {"src=\"", "from './"}) {
    for (size_t at = body.find(opening); at != std::string::npos; at = body.find(opening, at + 1)) {
      size_t start = at + opening.size();
      if (start < body.size() && body[start] == '/') ++start;
      size_t end = start;
      while (end < body.size() && (std::isalnum(static_cast<unsigned char>(body[end])) ||
                                   body[end] == '_' || body[end] == '-')) {
        ++end;
      }
      if (body.compare(end, 3, ".js") == 0 && end + 3 < body.size() &&
          (body[end + 3] == '"' || body[end + 3] == '\'')) {
        found.push_back(body.substr(start, end + 3 - start));
      }
    }
  }
  return found;
}

// A browser runs a module only when it is served as JavaScript, and fails
// the whole page when one it imports is not there.
TEST(PageAssets, EveryModuleTheScriptsImportIsServedAsJavaScript) {
  const PageAsset* page = Find("/");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->contentType, "text/html; charset=utf-8");
  int imports = 0;
  for (const PageAsset& asset : PageAssets()) {
    for (const std::string& name : LoadedScripts(std::string(asset.body))) {
      const std::string path = "/" + name;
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
