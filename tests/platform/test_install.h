#pragma once
// A complete installation folder for host tests: the packaged fonts and the
// resources of the source tree, a small translation bundle, and stand-ins
// for the other files the installation check looks for.

#include <filesystem>
#include <fstream>
#include <string>

namespace testing_support {

inline void layOutTestInstall(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  const fs::path source = ORVEK_SOURCE_DIR;
  fs::create_directories(root / "assets" / "i18n");
  fs::create_directories(root / "assets" / "ui");
  fs::create_directory_symlink(source / "assets" / "fonts", root / "assets" / "fonts");
  fs::create_directory_symlink(source / "res", root / "res");
  // A bundle the translation service accepts: one key in the three languages.
  std::ofstream(root / "assets" / "i18n" / "main.json")
      << R"({"test.window": {"pt-BR": "Janela", "en": "Window", "es": "Ventana"}})";
  std::ofstream(root / "assets" / "ui" / "window.webp") << "RIFF";
  // What the game activity shows first: the update screen in the window skin,
  // then the sign-in card, with their texts.
  fs::create_directory_symlink(source / "assets" / "hud-cartoon", root / "assets" / "hud-cartoon");
  for (const char* bundle : {"auth.json", "game.json"}) {
    fs::create_symlink(
        source / "assets" / "i18n" /
            (bundle == std::string("game.json") ? std::string("main.json") : std::string(bundle)),
        root / "assets" / "i18n" / bundle);
  }
}

}  // namespace testing_support
