#pragma once
// Vulkan under test runs on Mesa's lavapipe with the Khronos validation layer:
// the process's loader is pointed at lavapipe with the layer on, and the layer
// writes every error and warning into "validation.log" in a test's folder,
// which must stay empty.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace testing_support {

// Mesa's lavapipe ICD file, "" when it is not installed.
inline std::string lavapipeIcd() {
  for (const auto& e : std::filesystem::directory_iterator("/usr/share/vulkan/icd.d")) {
    if (e.path().filename().string().rfind("lvp_icd", 0) == 0) return e.path().string();
  }
  return {};
}

// Writes the layer's settings into the folder and points the loader at the
// ICD with the validation layer on, logging into the folder.
inline void validateInto(const std::filesystem::path& folder, const std::string& icd) {
  const std::filesystem::path settings = folder / "vk_layer_settings.txt";
  std::ofstream(settings) << "khronos_validation.debug_action = VK_DBG_LAYER_ACTION_LOG_MSG\n"
                          << "khronos_validation.report_flags = error,warn\n"
                          << "khronos_validation.log_filename = "
                          << (folder / "validation.log").string() << "\n";
  setenv("VK_LAYER_SETTINGS_PATH", settings.c_str(), 1);
  setenv("VK_INSTANCE_LAYERS", "VK_LAYER_KHRONOS_validation", 1);
  setenv("VK_ICD_FILENAMES", icd.c_str(), 1);
}

// What the layer logged into the folder, "" for nothing.
inline std::string validationMessages(const std::filesystem::path& folder) {
  std::ifstream in(folder / "validation.log");
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace testing_support
