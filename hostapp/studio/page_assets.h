// The page's files (HTML, CSS, JavaScript), built into the program from
// hostapp/studio/page so that the studio needs nothing beside it.
#pragma once

#include <string_view>

namespace tintora::studio {

struct PageAsset {
  std::string_view path;  // as requested, e.g. "/studio.js"
  std::string_view contentType;
  std::string_view body;
};

// The file served at `path` ("/" is the page itself); null for others.
const PageAsset* FindPageAsset(std::string_view path);

}  // namespace tintora::studio
