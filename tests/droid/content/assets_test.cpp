/*
 * Checks the asset manager against a small tree that is built in a temporary folder for each
 * fixture test: how names become paths, which names are refused, and how folders are listed and
 * files read. The expected lists and texts follow from what SetUp writes, so a change there has to
 * be matched in the tests. The last two tests do without the fixture and cover the process-wide
 * manager and the install folder it starts from.
 */
#include "droid/content/assets.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "droid/lang/exceptions.h"
#include "test_support.h"

namespace {

using droid::AssetManager;
using testing_support::TempDir;
using testing_support::writeText;

class AssetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    writeText(dir.file("assets/i18n/main.json"), "{}");
    // Two traits matter here. The capital E (0x45) sorts before the m of main.json (0x6D) by
    // bytes, and the text starts with a UTF-8 byte order mark.
    writeText(dir.file("assets/i18n/Extra.json"), "\xEF\xBB\xBF{\"a\":1}");
    std::filesystem::create_directories(dir.file("assets/i18n/old"));
    writeText(dir.file("assets/empty.bin"), "");
    // Lies beside the assets folder, not in it, so "../secret.txt" names a file that exists and
    // its refusal cannot be mistaken for a missing file.
    writeText(dir.file("secret.txt"), "outside");
  }
  TempDir dir;
  AssetManager manager() const { return AssetManager(dir.file("assets")); }
};

TEST_F(AssetsTest, PathsJoinUnderTheRoot) {
  AssetManager a = manager();
  const std::string root = dir.file("assets");
  EXPECT_EQ(a.absolutePath(""), root);
  EXPECT_EQ(a.absolutePath("fonts/Roboto-variable.ttf"), root + "/fonts/Roboto-variable.ttf");
  EXPECT_EQ(a.absolutePath("fonts\\Roboto-variable.ttf"), root + "/fonts/Roboto-variable.ttf");
  // Dots inside a longer segment are plain characters; a check for ".." anywhere in the name would
  // wrongly refuse this one.
  EXPECT_EQ(a.absolutePath("a..b/c."), root + "/a..b/c.");
}

TEST_F(AssetsTest, NamesThatCouldLeaveTheFolderAreRefused) {
  AssetManager a = manager();
  // The last name needs its explicit length of 3: built from the bare literal, the string would
  // end at the zero byte and be just "a".
  const std::vector<std::string> refused = {"../x",
                                            "../secret.txt",
                                            "i18n/../../secret.txt",
                                            "..",
                                            "a\\..\\..\\b",
                                            "/etc/passwd",
                                            "\\secret",
                                            "/",
                                            std::string("a\0b", 3)};
  for (const std::string& name : refused) {
    try {
      a.absolutePath(name);
      ADD_FAILURE() << name << " was accepted";
    } catch (const droid::FileNotFoundException& e) {
      EXPECT_STREQ(e.what(), name.c_str());
    }
    EXPECT_THROW(a.readAll(name), droid::FileNotFoundException) << name;
    EXPECT_THROW(a.open(name), droid::FileNotFoundException) << name;
    // The two queries answer a refused name with false or an empty list, where the calls above
    // throw.
    EXPECT_FALSE(a.exists(name)) << name;
    EXPECT_TRUE(a.list(name).empty()) << name;
  }
}

TEST_F(AssetsTest, ListIsSortedByBytes) {
  AssetManager a = manager();
  EXPECT_EQ(a.list("i18n"), (std::vector<std::string>{"Extra.json", "main.json", "old"}));
  EXPECT_EQ(a.list("i18n/"), a.list("i18n"));
  EXPECT_EQ(a.list(""), (std::vector<std::string>{"empty.bin", "i18n"}));
  EXPECT_TRUE(a.list("missing").empty());
  EXPECT_TRUE(a.list("empty.bin").empty());
}

TEST_F(AssetsTest, ReadingFilesAndFolders) {
  AssetManager a = manager();
  EXPECT_TRUE(a.exists("i18n/main.json"));
  EXPECT_FALSE(a.exists("i18n/old"));
  EXPECT_FALSE(a.exists("i18n/none.json"));
  EXPECT_EQ(a.readText("i18n/Extra.json"), "\xEF\xBB\xBF{\"a\":1}");  // the mark stays
  EXPECT_TRUE(a.readAll("empty.bin").empty());
  EXPECT_EQ(a.open("i18n/main.json")->readAllBytes(), (std::vector<std::uint8_t>{'{', '}'}));
  for (const std::string name : {"i18n/old", "i18n/none.json"}) {
    try {
      a.open(name);
      ADD_FAILURE() << name;
    } catch (const droid::FileNotFoundException& e) {
      EXPECT_EQ(e.what(), name);  // the name as passed, not the path
    }
    EXPECT_THROW(a.readText(name), droid::FileNotFoundException);
  }
}

TEST(Assets, ProcessManagerUsesTheInstallFolder) {
  // The process's manager is made once, at its first use: in a process of its
  // own, whatever the tests before this one used.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        [] {
          // std::exit does not unwind the stack, so the folder lives in an inner lambda, whose
          // return runs its destructor first.
          TempDir dir;
          writeText(dir.file("assets/ui/window.webp"), "w");
          droid::detail::setInstallDirForTesting(dir.path());
          EXPECT_EQ(droid::detail::installDir(), dir.path());
          const AssetManager& a = droid::detail::assets();
          EXPECT_EQ(&a, &droid::detail::assets());
          EXPECT_EQ(a.root(), dir.file("assets"));
          EXPECT_EQ(a.readText("ui/window.webp"), "w");
        }();
        std::exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(Assets, InstallFolderIsTheProgramsFolder) {
  std::string folder = droid::detail::installDir();
  EXPECT_TRUE(std::filesystem::exists(folder + "/droid_content_tests")) << folder;
}

}  // namespace
