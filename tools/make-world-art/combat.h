#pragma once
// The combat art: the packaged effect sheets with the digit font's widths,
// the classic effect sheets, the digit font, the critical readout, the
// level-up and skill-up banners, blood pools, the attacker square, the
// counterattack icon and the catalogue's top-down effect sheets.

#include <filesystem>

namespace combat {

// Content images under `content` (its "game-assets/…"); the packaged files
// ("native-effects.json", "plunder/stat-counterattack.png") under
// `packaged` when it is not empty.
bool write(const char* tool, const std::filesystem::path& content,
           const std::filesystem::path& packaged);

}  // namespace combat
