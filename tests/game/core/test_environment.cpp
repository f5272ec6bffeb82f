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
#include "support/temp_dir.h"

namespace {

class InstallFolder : public ::testing::Environment {
 public:
  void SetUp() override {
    dir_ = std::make_unique<testing_support::TempDir>("orvek-core-install");
    const std::string assets = dir_->mkdirs("assets");
    dir_->mkdirs("assets/i18n");
    std::ofstream(dir_->file("assets/i18n/core-test.json"))
        << R"({"test.hello": {"pt-BR": "Olá, %1$s", "en": "Hello, %1$s", "es": "Hola, %1$s"},)"
        << R"( "test.plain": {"pt-BR": "Janela", "en": "Window", "es": "Ventana"},)"
        // A server text of the catalogue, under its digest key.
        << " \"" << orvek::I18nCatalog::key("Espada")
        << R"(": {"pt-BR": "Espada", "en": "Sword", "es": "Espada"}})";
    const std::string source = ORVEK_SOURCE_DIR;
    std::filesystem::create_symlink(source + "/assets/fonts", assets + "/fonts");
    // The shared texts, the sign-in texts and the window skin of the game.
    for (const char* bundle : {"main.json", "auth.json"}) {
      std::filesystem::create_symlink(source + "/assets/i18n/" + bundle,
                                      assets + "/i18n/" + bundle);
    }
    std::filesystem::create_symlink(source + "/assets/hud-cartoon", assets + "/hud-cartoon");
    std::filesystem::create_symlink(source + "/assets/ui", assets + "/ui");
    std::filesystem::create_symlink(source + "/res", dir_->file("res"));
    droid::detail::setInstallDirForTesting(dir_->path());
  }
  void TearDown() override { dir_.reset(); }

 private:
  std::unique_ptr<testing_support::TempDir> dir_;
};

// gtest owns the environment and sets it up once tests start.
::testing::Environment* const installation = ::testing::AddGlobalTestEnvironment(new InstallFolder);

}  // namespace
