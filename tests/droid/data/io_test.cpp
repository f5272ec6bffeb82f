#include "droid/data/io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "droid/data/streams.h"
#include "droid/lang/exceptions.h"
#include "test_util.h"

namespace {

using droid::File;
using droid::Files;
using testutil::bytesOf;
using testutil::expectThrows;
using testutil::TempDir;

TEST(FilePathTest, NormalisesSeparators) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"a//b/", "a/b"}, {"a\\\\b\\", "a/b"}, {"/", "/"},   {"\\", "/"}, {"//server", "/server"},
      {"", ""},         {"a\\b/c", "a/b/c"}, {"///", "/"},
  };
  for (const Case& c : cases) EXPECT_EQ(droid::normalizePath(c.in), c.out) << c.in;
}

TEST(FilePathTest, JoinsParentAndChild) {
  struct Case {
    const char* parent;
    const char* child;
    const char* path;
  } cases[] = {
      {"/data", "logs", "/data/logs"},
      {"/", "x", "/x"},
      {"/data/", "/logs/", "/data/logs"},
      {"\\data\\", "\\\\logs\\\\", "/data/logs"},
      {"/data", "", "/data"},
      {"", "x", "/x"},
      {"", "a/b", "/a/b"},
      {"rel", "a\\b", "rel/a/b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(File(c.parent, c.child).path, c.path) << c.parent << " + " << c.child;
  }
  EXPECT_EQ(File(File("/a"), "b").path, "/a/b");
}

TEST(FilePathTest, NameAndParent) {
  struct Case {
    const char* path;
    const char* name;
    const char* parent;
  } cases[] = {
      {"/a/b", "b", "/a"}, {"/a", "a", "/"},    {"/", "", ""},      {"a", "a", ""},
      {"", "", ""},        {"a/b/", "", "a/b"}, {"x\\y", "y", "x"}, {"/a\\b/c", "c", "/a\\b"},
  };
  for (const Case& c : cases) {
    File f(c.path);
    EXPECT_EQ(f.getName(), c.name) << c.path;
    EXPECT_EQ(f.getParent(), c.parent) << c.path;
    EXPECT_EQ(f.getParentFile().path, c.parent) << c.path;
  }
  // The one-text constructor keeps the text as typed; equality normalises.
  File typed("/a\\b/");
  EXPECT_EQ(typed.path, "/a\\b/");
  EXPECT_TRUE(typed == File("/a/b"));
  EXPECT_FALSE(File("/a/b") == File("/A/b"));
}

TEST(FilePathTest, AbsolutePathIsLexical) {
  char* cwd = ::getcwd(nullptr, 0);
  ASSERT_NE(cwd, nullptr);
  std::string here = cwd;
  ::free(cwd);
  std::string parent = File(here).getParent();
  EXPECT_EQ(File("x/./y/../z").getAbsolutePath(), here == "/" ? "/x/z" : here + "/x/z");
  EXPECT_EQ(File("").getAbsolutePath(), here);
  EXPECT_EQ(File("..").getAbsolutePath(), parent.empty() ? "/" : parent);
  EXPECT_EQ(File("/a//b/../c/").getAbsolutePath(), "/a/c");
  EXPECT_EQ(File("/../..").getAbsolutePath(), "/");
  EXPECT_EQ(File("\\a\\b").getAbsolutePath(), "/a/b");
}

TEST(FileTest, EmptyAndNulPathsNameNoFile) {
  for (const std::string& text : {std::string(), std::string("/tmp\0x", 6)}) {
    File f(text);
    EXPECT_FALSE(f.exists());
    EXPECT_FALSE(f.isDirectory());
    EXPECT_FALSE(f.isFile());
    EXPECT_FALSE(f.mkdir());
    EXPECT_FALSE(f.remove());
    EXPECT_EQ(f.length(), 0);
    EXPECT_EQ(f.lastModified(), 0);
    EXPECT_TRUE(f.list().empty());
  }
  expectThrows<droid::IOException>([] { Files::size(File("")); },
                                   "java.nio.file.NoSuchFileException: ");
  // "/tmp" followed by NUL must never reach the system as "/tmp".
  File nul(std::string("/tmp\0x", 6));
  EXPECT_FALSE(Files::deleteIfExists(nul));
  // (The message is cut at the NUL: exception texts are C strings.)
  expectThrows<droid::IOException>([&] { Files::readAllBytes(nul); }, "read /tmp");
  expectThrows<droid::FileNotFoundException>([&] { droid::FileInputStream in(nul); }, "/tmp");
}

TEST(FileTest, QueriesAndTimes) {
  TempDir dir;
  File file(dir / "f.bin");
  Files::write(file, bytesOf("hello"));
  EXPECT_TRUE(file.exists());
  EXPECT_TRUE(file.isFile());
  EXPECT_FALSE(file.isDirectory());
  EXPECT_EQ(file.length(), 5);
  EXPECT_EQ(Files::size(file), 5);
  EXPECT_EQ(testutil::modeOf(file.path), 0600u);

  File folder(dir.path());
  EXPECT_TRUE(folder.isDirectory());
  EXPECT_EQ(folder.length(), 0);
  EXPECT_GT(Files::size(folder), 0);

  EXPECT_TRUE(file.setLastModified(1500));
  EXPECT_EQ(file.lastModified(), 1500);
  EXPECT_TRUE(file.setLastModified(1700000000123LL));
  EXPECT_EQ(file.lastModified(), 1700000000123LL);
  EXPECT_TRUE(folder.setLastModified(2000));
  EXPECT_EQ(folder.lastModified(), 2000);
  EXPECT_FALSE(File(dir / "missing").setLastModified(1));
  expectThrows<droid::IllegalArgumentException>([&] { file.setLastModified(-1); }, "Negative time");
}

TEST(FileTest, CreatesFilesAndFolders) {
  TempDir dir;
  File file(dir / "new");
  EXPECT_TRUE(file.createNewFile());
  EXPECT_FALSE(file.createNewFile());
  EXPECT_EQ(testutil::modeOf(file.path), 0600u);
  expectThrows<droid::IOException>([&] { File(dir / "no/such").createNewFile(); },
                                   "No such file or directory");

  File folder(dir / "d");
  EXPECT_TRUE(folder.mkdir());
  EXPECT_FALSE(folder.mkdir());
  EXPECT_EQ(testutil::modeOf(folder.path), 0700u);

  File deep(dir / "x\\y/z");
  EXPECT_TRUE(deep.mkdirs());
  EXPECT_TRUE(File(dir / "x/y/z").isDirectory());
  EXPECT_EQ(testutil::modeOf(dir / "x/y"), 0700u);
  EXPECT_FALSE(deep.mkdirs());
  EXPECT_FALSE(File(dir / "new/below").mkdirs());
}

TEST(FileTest, RenameRemoveAndList) {
  TempDir dir;
  File a(dir / "a"), b(dir / "b");
  Files::writeString(a, "A");
  Files::writeString(b, "B");
  EXPECT_TRUE(a.renameTo(b));
  EXPECT_FALSE(a.exists());
  EXPECT_EQ(Files::readString(b), "A");
  EXPECT_FALSE(a.renameTo(File("")));

  File sub(dir / "sub");
  ASSERT_TRUE(sub.mkdir());
  Files::writeString(File(sub, "inner"), "");
  std::vector<std::string> names = File(dir.path()).list();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"b", "sub"}));
  std::vector<File> files = File(dir.path() + "/").listFiles();
  ASSERT_EQ(files.size(), 2u);
  for (const File& f : files) EXPECT_EQ(f.getParent(), dir.path());
  EXPECT_TRUE(b.list().empty());

  EXPECT_FALSE(sub.remove());  // not empty
  EXPECT_TRUE(File(sub, "inner").remove());
  EXPECT_TRUE(sub.remove());
  EXPECT_TRUE(b.remove());
  EXPECT_FALSE(b.remove());
}

TEST(FilesTest, ListReportsMissingAndPlainFiles) {
  TempDir dir;
  Files::writeString(File(dir / "f"), "x");
  EXPECT_EQ(Files::list(File(dir.path())).size(), 1u);
  expectThrows<droid::IOException>([&] { Files::list(File(dir / "none")); },
                                   "java.nio.file.NoSuchFileException: " + dir / "none");
  expectThrows<droid::IOException>([&] { Files::list(File(dir / "f")); },
                                   "java.nio.file.NotDirectoryException: " + dir / "f");
}

TEST(FilesTest, CopyKeepsOrReplacesTheTarget) {
  TempDir dir;
  File src(dir / "src"), dst(dir / "dst");
  Files::writeString(src, "data");
  ASSERT_TRUE(src.setLastModified(86400000));
  Files::copy(src, dst, false);
  EXPECT_EQ(Files::readString(dst), "data");
  EXPECT_EQ(dst.lastModified(), 86400000);
  EXPECT_EQ(testutil::modeOf(dst.path), 0600u);

  expectThrows<droid::IOException>([&] { Files::copy(src, dst, false); },
                                   "java.nio.file.FileAlreadyExistsException: " + dst.path);
  Files::writeString(src, "new");
  Files::copy(src, dst, true);
  EXPECT_EQ(Files::readString(dst), "new");
  // Onto itself: the data stays.
  Files::copy(src, src, true);
  EXPECT_EQ(Files::readString(src), "new");

  File missing(dir / "missing");
  expectThrows<droid::FileNotFoundException>(
      [&] { Files::copy(missing, dst, true); },
      missing.path + " -> " + dst.path + " (No such file or directory)");
  expectThrows<droid::IOException>(
      [&] { Files::copy(File(dir.path()), File(dir / "copy"), false); },
      "copy " + dir.path() + " -> " + dir / "copy" + ": Access is denied");
  EXPECT_FALSE(File(dir / "copy").exists());
}

TEST(FilesTest, MoveHonoursReplaceAndAtomic) {
  TempDir dir;
  File a(dir / "a"), b(dir / "b"), c(dir / "c");
  Files::writeString(a, "A");
  Files::writeString(b, "B");
  expectThrows<droid::IOException>([&] { Files::move(a, b, false, false); },
                                   "java.nio.file.FileAlreadyExistsException: " + b.path);
  EXPECT_EQ(Files::readString(b), "B");

  Files::move(a, c, false, false);
  EXPECT_FALSE(a.exists());
  EXPECT_EQ(Files::readString(c), "A");
  Files::move(c, b, true, false);
  EXPECT_EQ(Files::readString(b), "A");
  Files::writeString(a, "A2");
  Files::move(a, b, false, true);
  EXPECT_EQ(Files::readString(b), "A2");

  File folder(dir / "folder");
  ASSERT_TRUE(folder.mkdir());
  Files::move(folder, File(dir / "moved"), false, false);
  EXPECT_TRUE(File(dir / "moved").isDirectory());

  expectThrows<droid::FileNotFoundException>(
      [&] { Files::move(a, c, false, false); },
      a.path + " -> " + c.path + " (No such file or directory)");
}

TEST(FilesTest, MoveAcrossFileSystemsCopies) {
  // /dev/shm is a tmpfs on Linux; when /tmp shares its file system the move is
  // an ordinary rename and the test still checks the result.
  if (!File("/dev/shm").isDirectory()) GTEST_SKIP() << "no /dev/shm";
  TempDir dir;
  File src(dir / "src");
  Files::writeString(src, "payload");
  File dst("/dev/shm/orvek-move-" + std::to_string(::getpid()));
  Files::deleteIfExists(dst);
  Files::move(src, dst, false, false);
  EXPECT_FALSE(src.exists());
  EXPECT_EQ(Files::readString(dst), "payload");
  Files::writeString(src, "again");
  expectThrows<droid::IOException>([&] { Files::move(src, dst, false, false); },
                                   "java.nio.file.FileAlreadyExistsException: " + dst.path);
  Files::move(src, dst, true, false);
  EXPECT_EQ(Files::readString(dst), "again");
  EXPECT_TRUE(Files::deleteIfExists(dst));
}

TEST(FilesTest, DeleteIfExists) {
  TempDir dir;
  File folder(dir / "d");
  ASSERT_TRUE(folder.mkdir());
  Files::writeString(File(folder, "f"), "x");
  expectThrows<droid::IOException>([&] { Files::deleteIfExists(folder); },
                                   "java.nio.file.DirectoryNotEmptyException: " + folder.path);
  EXPECT_TRUE(Files::deleteIfExists(File(folder, "f")));
  EXPECT_TRUE(Files::deleteIfExists(folder));
  EXPECT_FALSE(Files::deleteIfExists(folder));
  EXPECT_FALSE(Files::deleteIfExists(File("")));
}

TEST(FilesTest, DeleteRecursivelyNeverFollowsLinks) {
  TempDir dir;
  File outside(dir / "outside");
  ASSERT_TRUE(outside.mkdir());
  Files::writeString(File(outside, "keep"), "precious");

  File tree(dir / "tree");
  ASSERT_TRUE(File(tree, "a/b/c").mkdirs());
  Files::writeString(File(tree, "a/b/c/f"), "1");
  Files::writeString(File(tree, "top"), "2");
  ASSERT_EQ(::symlink(outside.path.c_str(), (tree.path + "/a/link").c_str()), 0);
  ASSERT_EQ(::symlink((outside.path + "/keep").c_str(), (tree.path + "/filelink").c_str()), 0);
  ASSERT_EQ(::symlink("/nowhere/at/all", (tree.path + "/dangling").c_str()), 0);

  EXPECT_TRUE(Files::deleteRecursively(tree));
  EXPECT_FALSE(tree.exists());
  EXPECT_EQ(Files::readString(File(outside, "keep")), "precious");

  // A link named directly is removed as a link; its target stays.
  File link(dir / "link");
  ASSERT_EQ(::symlink(outside.path.c_str(), link.path.c_str()), 0);
  EXPECT_TRUE(Files::deleteRecursively(link));
  struct stat st;
  EXPECT_NE(::lstat(link.path.c_str(), &st), 0);
  EXPECT_EQ(Files::readString(File(outside, "keep")), "precious");

  File single(dir / "single");
  Files::writeString(single, "x");
  EXPECT_TRUE(Files::deleteRecursively(single));
  EXPECT_FALSE(Files::deleteRecursively(single));
}

TEST(FilesTest, CreateDirectories) {
  TempDir dir;
  File deep(dir / "a\\b/c");
  Files::createDirectories(deep);
  EXPECT_TRUE(File(dir / "a/b/c").isDirectory());
  EXPECT_EQ(testutil::modeOf(dir / "a"), 0700u);
  Files::createDirectories(deep);

  File plain(dir / "plain");
  Files::writeString(plain, "x");
  expectThrows<droid::IOException>([&] { Files::createDirectories(plain); },
                                   "java.nio.file.FileAlreadyExistsException: " + plain.path);
  expectThrows<droid::IOException>([&] { Files::createDirectories(File(plain, "below")); },
                                   "java.nio.file.FileAlreadyExistsException: " + plain.path);

  // Relative to the working folder.
  char* cwd = ::getcwd(nullptr, 0);
  ASSERT_NE(cwd, nullptr);
  ASSERT_EQ(::chdir(dir.path().c_str()), 0);
  Files::createDirectories(File("r\\s/t"));
  bool made = File(dir / "r/s/t").isDirectory();
  EXPECT_EQ(::chdir(cwd), 0);
  ::free(cwd);
  EXPECT_TRUE(made);
}

TEST(FilesTest, ReadAllBytesAndReadString) {
  TempDir dir;
  File missing(dir / "missing");
  expectThrows<droid::FileNotFoundException>([&] { Files::readAllBytes(missing); },
                                             missing.path + " (No such file or directory)");
  expectThrows<droid::IOException>([&] { Files::readAllBytes(File(dir.path())); },
                                   "read " + dir.path() + ": Access is denied");

  File big(dir / "big");
  std::vector<uint8_t> bytes(200000);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
  Files::write(big, bytes);
  EXPECT_EQ(Files::readAllBytes(big), bytes);

  File text(dir / "text");
  struct Case {
    std::vector<uint8_t> bytes;
    bool good;
  } cases[] = {
      {{}, true},
      {{0xEF, 0xBB, 0xBF, 'a', 0, 'b'}, true},
      {{0xF0, 0x9F, 0x98, 0x80, 0xE2, 0x82, 0xAC}, true},
      {{0xC3, 0x28}, false},
      {{0xED, 0xA0, 0x80}, false},
      {{'a', 0xE2, 0x82}, false},
      {{0xC0, 0xAF}, false},
      {{0xF4, 0x90, 0x80, 0x80}, false},
  };
  for (const Case& c : cases) {
    Files::write(text, c.bytes);
    if (c.good) {
      EXPECT_EQ(Files::readString(text), std::string(c.bytes.begin(), c.bytes.end()));
    } else {
      expectThrows<droid::IOException>(
          [&] { Files::readString(text); },
          "java.nio.charset.MalformedInputException: Input length = 1");
    }
  }
}

}  // namespace
