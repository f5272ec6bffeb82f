#pragma once
// The game menu's tile pictures: <content>/game-assets/menu/{shop,ranking,
// tasks,pass}.webp, progression/backpack-v1.webp and hud-reference/
// board-nav-settings.webp for the local world, and the packaged
// <assets>/plunder/market.png and wallet.png of the market and wallet tiles.

#include <filesystem>

namespace tools {

bool writeMenuArt(const char* tool, const std::filesystem::path& assets,
                  const std::filesystem::path& content);

}  // namespace tools
