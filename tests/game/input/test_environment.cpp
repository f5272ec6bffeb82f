// Every test process gets its own install folder: the project's fonts,
// resources and translation bundles, a bundle of the test catalogue's texts,
// and room for the packaged item pictures, which each test lays out itself.
#include "game/input/test_environment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "game/i18n/I18nCatalog.h"
#include "support/install_folder.h"

namespace orvek::test {

namespace {

std::string folder;

void text(std::ofstream& out, const std::string& pt, const std::string& en, bool last = false) {
  out << " \"" << I18nCatalog::key(pt) << R"(": {"pt-BR": ")" << pt << R"(", "en": ")" << en
      << R"(", "es": ")" << pt << "\"}" << (last ? "" : ",");
}

void layOut(testing_support::TempDir& dir) {
  folder = dir.path();
  for (const char* bundle :
       {"main.json", "input.json", "catalog.json", "board.json", "character.json"}) {
    testing_support::linkFromSource(dir, std::string("assets/i18n/") + bundle);
  }
  // The battle list's texts: every HUD builds one.
  testing_support::linkFromSource(dir, "assets/i18n/battle.json");
  // The guild-war overlay's texts: every HUD builds one.
  testing_support::linkFromSource(dir, "assets/i18n/gvg.json");
  std::ofstream out(dir.file("assets/i18n/input-test.json"));
  out << "{";
  text(out, "Espada", "Sword");
  text(out, "Uma lâmina.", "A blade.");
  text(out, "Escudo", "Shield");
  text(out, "Poção", "Potion");
  text(out, "Pedra", "Stone", true);
  out << "}";
  out.close();
  // Every other packaged asset as it is; the item pictures are the tests' own.
  for (const auto& entry : std::filesystem::directory_iterator(ORVEK_SOURCE_DIR "/assets")) {
    const std::string name = entry.path().filename().string();
    if (name == "i18n" || name == "treasure" || name == "survival-icons.png") continue;
    testing_support::linkFromSource(dir, "assets/" + name);
  }
  testing_support::linkFromSource(dir, "res");
}

::testing::Environment* const installation = ::testing::AddGlobalTestEnvironment(
    new testing_support::InstallFolder("orvek-input-install", layOut));

}  // namespace

std::string packagedAsset(const std::string& name) { return folder + "/assets/" + name; }

}  // namespace orvek::test
