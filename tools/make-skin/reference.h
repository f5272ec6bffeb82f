#pragma once
// The art windows' content: the reference layout with its plates, tabs,
// check boxes and coins under <content>/game-assets/reference-ui-cartoon/,
// and the board art strips under <content>/game-assets/royal-windows/.

#include <filesystem>

namespace tools {

bool writeReferenceKit(const char* tool, const std::filesystem::path& content);

}  // namespace tools
