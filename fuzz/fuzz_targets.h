// The fuzz targets. Each runs one input through a part of the plug-in or the
// host and aborts, with a line on stderr, when the input breaks a promise the
// code makes; the sanitizers catch the rest. The same functions drive
// libFuzzer and the replay of the stored corpus in the test suite.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tintora::fuzz {

// Sequences of ArbitraryDataCallback requests through EffectMainExtra.
int FuzzArbitraryData(const uint8_t* data, size_t size);
// A "Channel Range" value and colourise parameters through UpdateAdjustState,
// then pixels of one depth through the matching kernel.
int FuzzRender(const uint8_t* data, size_t size);
// Draw, click and drag events on the "Channel Range" control.
int FuzzControlEvents(const uint8_t* data, size_t size);
// The host's readers of saved settings and of presets.
int FuzzSettingsFile(const uint8_t* data, size_t size);
int FuzzPresetFile(const uint8_t* data, size_t size);
// An image file through the host's reader, its colour channels to a world and
// back, and the writer.
int FuzzImageFile(const uint8_t* data, size_t size);

}  // namespace tintora::fuzz
