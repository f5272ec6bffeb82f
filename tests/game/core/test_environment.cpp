// Every test process gets its own install folder: a small translation bundle
// of its own beside the project's fonts and resources. (Its data folder comes
// with every test binary.)
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "droid/content/assets.h"
#include "game/i18n/I18nCatalog.h"
#include "support/install_folder.h"

namespace {

void layOut(testing_support::TempDir& dir) {
  dir.mkdirs("assets/i18n");
  std::ofstream(dir.file("assets/i18n/core-test.json"))
      << R"({"test.hello": {"pt-BR": "Olá, %1$s", "en": "Hello, %1$s", "es": "Hola, %1$s"},)"
      << R"( "test.plain": {"pt-BR": "Janela", "en": "Window", "es": "Ventana"},)"
      // A server text of the catalogue, under its digest key.
      << " \"" << orvek::I18nCatalog::key("Espada")
      << R"(": {"pt-BR": "Espada", "en": "Sword", "es": "Espada"}})";
  // The fonts, the shared texts, the sign-in texts, the command texts, the
  // local world's texts, the character screens' texts, the conversations'
  // texts, the item rows' and the attribute board's texts, the window skin,
  // the HUD's packaged art, the sound cues and the combat visuals' sheets of
  // the game.
  for (const char* name :
       {"assets/fonts", "assets/i18n/main.json", "assets/i18n/auth.json", "assets/i18n/input.json",
        "assets/i18n/catalog.json", "assets/i18n/character.json", "assets/i18n/genesis.json",
        "assets/i18n/item.json", "assets/i18n/board.json", "assets/hud-cartoon", "assets/ui",
        "assets/gvg", "assets/treasure", "assets/survival-icons.png", "assets/orvek-audio.json",
        "assets/orvek-cues", "assets/native-effects.json", "assets/plunder", "res"}) {
    testing_support::linkFromSource(dir, name);
  }
  // The battle list's texts: every HUD builds one.
  testing_support::linkFromSource(dir, "assets/i18n/battle.json");
  // The guild-war overlay's texts: every HUD builds one.
  testing_support::linkFromSource(dir, "assets/i18n/gvg.json");
  // The HUD tutorial's texts: every game build makes one.
  testing_support::linkFromSource(dir, "assets/i18n/tutorial.json");
  // The event texts and the events log's title.
  testing_support::linkFromSource(dir, "assets/i18n/feature.json");
  // The texts of every window a server's data opens (HostileTexts).
  for (const char* name :
       {"chat", "hunt", "npc", "party", "ranking", "inventory", "shop", "social", "trade"}) {
    testing_support::linkFromSource(dir, std::string("assets/i18n/") + name + ".json");
  }
}

// gtest owns the environment and sets it up once tests start.
::testing::Environment* const installation = ::testing::AddGlobalTestEnvironment(
    new testing_support::InstallFolder("orvek-core-install", layOut));

}  // namespace
