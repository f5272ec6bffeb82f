#include "droid/lang/paths.h"

#include <errno.h>
#include <gtest/gtest.h>

namespace {

TEST(PathsTest, LongPathWritesForwardSlashesOnly) {
  EXPECT_EQ(droid::core::longPath("a\\b/c\\"), "a/b/c/");
  EXPECT_EQ(droid::core::longPath("..\\x\\.\\y"), "../x/./y");
  EXPECT_EQ(droid::core::longPath(""), "");
  // Length plays no part on this system: a long path keeps its form.
  std::string longOne(300, 'a');
  longOne += "\\b";
  EXPECT_EQ(droid::core::longPath(longOne), std::string(300, 'a') + "/b");
}

TEST(PathsTest, LastErrorTextEndsInTheCode) {
  EXPECT_EQ(droid::core::lastErrorText(ENOENT), "No such file or directory (2)");
  EXPECT_EQ(droid::core::lastErrorText(EACCES), "Permission denied (13)");
  // No description: the text begins with the blank.
  EXPECT_EQ(droid::core::lastErrorText(99999), " (99999)");
  EXPECT_EQ(droid::core::lastErrorText(-1), " (-1)");
}

}  // namespace
