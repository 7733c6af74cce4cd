// What a file's colour means next to its alpha: straight (colour as seen,
// alpha beside it) or premultiplied (colour already multiplied by alpha, as
// OpenEXR and most rendered TIFFs store it). The effect grades straight
// colour, so premultiplied colour is divided by alpha before it and
// multiplied again after it.
#pragma once

#include <string>
#include <string_view>

namespace tintora::host {

enum class AlphaMode {
  Auto,           // as the file's header or format says
  Premultiplied,  // whatever the file says
  Straight,
};

// "auto", "premultiplied" or "straight"; false for anything else.
bool ParseAlphaMode(std::string_view text, AlphaMode* mode);
const char* AlphaModeName(AlphaMode mode);

// The words an error shows for a value ParseAlphaMode refuses.
inline constexpr const char* AlphaModeChoices = "auto, premultiplied or straight";

// Whether colour is taken as premultiplied, given what the file's header says.
inline bool TakesPremultiplied(AlphaMode mode, bool headerSaysPremultiplied) {
  return mode == AlphaMode::Auto ? headerSaysPremultiplied : mode == AlphaMode::Premultiplied;
}

}  // namespace tintora::host
