// Every test process of the host gets its own data folder and an
// installation folder of its own: the packaged fonts and the resources of the
// source tree, with stand-ins for the other files the installation check
// looks for.
#include <filesystem>
#include <fstream>

#include "droid/app/assets.h"
#include "support/temp_dir.h"

namespace {

const testing_support::PrivateDataHome dataHome("orvek-host-data");

struct TestInstallation {
  testing_support::TempDir dir{"orvek-host-install"};
  TestInstallation() {
    namespace fs = std::filesystem;
    const fs::path root = dir.path();
    const fs::path source = ORVEK_SOURCE_DIR;
    fs::create_directories(root / "assets" / "i18n");
    fs::create_directories(root / "assets" / "ui");
    fs::create_directory_symlink(source / "assets" / "fonts", root / "assets" / "fonts");
    fs::create_directory_symlink(source / "res", root / "res");
    std::ofstream(root / "assets" / "i18n" / "main.json") << "{}";
    std::ofstream(root / "assets" / "ui" / "window.webp") << "RIFF";
    droid::detail::setInstallDirForTesting(dir.path());
  }
};

const TestInstallation installation;

}  // namespace
