#pragma once
// The stat icons of item rows: <content>/game-assets/item-stats/*.webp and
// the item card's own set under <content>/game-assets/item-tooltip-v2/stats/.

#include <filesystem>

namespace tools {

bool writeItemStatArt(const char* tool, const std::filesystem::path& content);

}  // namespace tools
