#pragma once
// The HUD overlay's pictures: the boss bar's frame and fill texture
// (<assets>/orvek-cues/), the status row icons (<content>/game-assets/
// status-icons/), the day-phase sky badges (<content>/game-assets/hud-sky/)
// and the minimap's default suns (<content>/game-assets/reference-ui-v3/).

#include <filesystem>

namespace tools {

bool writeOverlayArt(const char* tool, const std::filesystem::path& assets,
                     const std::filesystem::path& content);

}  // namespace tools
