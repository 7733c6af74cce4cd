// The page's files (HTML, CSS, JavaScript), built into the program from
// hostapp/studio/page so that the studio needs nothing beside it.
#pragma once

#include <span>
#include <string_view>

namespace tintora::studio {

struct PageAsset {
  std::string_view path;  // as requested, e.g. "/studio.js"
  std::string_view contentType;
  std::string_view body;
};

// Every file of the page, each served at its path ("/" is the page itself).
std::span<const PageAsset> PageAssets();

}  // namespace tintora::studio
