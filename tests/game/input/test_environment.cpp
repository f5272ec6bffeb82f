// Every test process gets its own install folder: the project's fonts,
// resources and translation bundles, a bundle of the test catalogue's texts,
// and room for the packaged item pictures, which each test lays out itself.
#include "game/input/test_environment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "droid/content/assets.h"
#include "game/i18n/I18nCatalog.h"
#include "support/temp_dir.h"

namespace orvek::test {

namespace {

std::unique_ptr<testing_support::TempDir> folder;

void text(std::ofstream& out, const std::string& pt, const std::string& en, bool last = false) {
  out << " \"" << I18nCatalog::key(pt) << R"(": {"pt-BR": ")" << pt << R"(", "en": ")" << en
      << R"(", "es": ")" << pt << "\"}" << (last ? "" : ",");
}

class InstallFolder : public ::testing::Environment {
 public:
  void SetUp() override {
    folder = std::make_unique<testing_support::TempDir>("orvek-input-install");
    const std::string source = ORVEK_SOURCE_DIR;
    const std::string assets = folder->mkdirs("assets");
    const std::string i18n = folder->mkdirs("assets/i18n");
    for (const char* bundle : {"main.json", "input.json", "catalog.json"}) {
      std::filesystem::create_symlink(source + "/assets/i18n/" + bundle, i18n + "/" + bundle);
    }
    std::ofstream out(i18n + "/input-test.json");
    out << "{";
    text(out, "Espada", "Sword");
    text(out, "Uma lâmina.", "A blade.");
    text(out, "Escudo", "Shield");
    text(out, "Poção", "Potion");
    text(out, "Pedra", "Stone", true);
    out << "}";
    out.close();
    // Every other packaged asset as it is; the item pictures are the tests' own.
    for (const auto& entry : std::filesystem::directory_iterator(source + "/assets")) {
      const std::string name = entry.path().filename().string();
      if (name == "i18n" || name == "treasure" || name == "survival-icons.png") continue;
      std::filesystem::create_symlink(entry.path(), assets + "/" + name);
    }
    std::filesystem::create_symlink(source + "/res", folder->file("res"));
    droid::detail::setInstallDirForTesting(folder->path());
  }
  void TearDown() override { folder.reset(); }
};

::testing::Environment* const installation = ::testing::AddGlobalTestEnvironment(new InstallFolder);

}  // namespace

std::string packagedAsset(const std::string& name) { return folder->file("assets/" + name); }

}  // namespace orvek::test
