/*
 * Exercises the log file end to end: where it is created, how its lines look, who may read it,
 * when it is rotated and how long a message may grow. The logger keeps its state per process, so
 * the logging runs in forked children that get their own environment, and the parent then checks
 * the files they left behind. A fixture gives each file test a fresh temporary root, and tests
 * that need an older log put it there before the child starts. The last two tests call the folder
 * lookup and the prefix formatter without a log file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "droid/lang/subprocess.h"
#include "droid/lang/system.h"

namespace fs = std::filesystem;

namespace {

class LogFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the X characters in place, so the pattern has to be a writable array
    // rather than a pointer to a literal.
    char pattern[] = "/tmp/orvek-log-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    logs_ = root_ + "/Orvek Devizu/logs";
  }
  void TearDown() override { fs::remove_all(root_); }

  // Logs in a child whose data folder lies under root_, in a zone 3 h behind UTC.
  testing_support::ChildResult logInChild(const std::function<void()>& body) {
    // POSIX zone strings count the hours to add to local time to reach UTC, so the positive 3
    // means behind UTC.
    return testing_support::runInChild({{"XDG_DATA_HOME", root_.c_str()}, {"TZ", "<-03>3"}}, [&] {
      // Earlier tests of this process may have read the zone already.
      tzset();
      body();
      return std::string();
    });
  }

  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // Only the logs folder is created, so the path must lie directly in it. The filler 'x' lets a
  // test tell old content from newly logged lines.
  void makeFile(const std::string& path, size_t size) {
    fs::create_directories(logs_);
    std::ofstream out(path, std::ios::binary);
    out << std::string(size, 'x');
  }

  std::string root_;
  std::string logs_;
};

// The local time of a zone 3 h behind UTC, as a log line writes it (seconds).
std::string minus3(time_t t) {
  // Shifting the time and formatting it as UTC gives the child's local time without touching the
  // zone of the parent process.
  t -= 3 * 3600;
  tm utc{};
  gmtime_r(&t, &utc);
  char b[32];
  strftime(b, sizeof b, "%Y-%m-%d %H:%M:%S", &utc);
  return b;
}

// Splits a log line into its time stamp (to the second), thread id column,
// level letter and the text after the letter; false when the prefix is malformed.
struct Line {
  std::string stamp;
  std::string idColumn;
  char level = 0;
  std::string rest;
};
bool parseLine(const std::string& line, Line& out) {
  // "YYYY-MM-DD hh:mm:ss.mmm " then the id column, " L ", the rest.
  static const char kShape[] = "0000-00-00 00:00:00.000 ";
  // sizeof counts the terminator, so the shape gives 25 and the minimum is 32: 24 characters of
  // time, at least 5 of thread id and 3 for the level between its blanks.
  if (line.size() < sizeof kShape + 7) return false;
  for (size_t i = 0; i + 1 < sizeof kShape; ++i) {
    const bool digit = line[i] >= '0' && line[i] <= '9';
    // A '0' in the shape stands for any digit; every other character must match exactly.
    if (kShape[i] == '0' ? !digit : line[i] != kShape[i]) return false;
  }
  const size_t idStart = sizeof kShape - 1;
  // The padding is skipped first, because a short id such as "   42" would otherwise seem to end
  // at its first blank. A line with nothing but blanks here yields npos and is refused below.
  const size_t idEnd = line.find(' ', line.find_first_not_of(' ', idStart));
  // The length test comes before the index, so a line that breaks off after the id is never read
  // past its end.
  if (idEnd == std::string::npos || idEnd + 3 > line.size() || line[idEnd + 2] != ' ') {
    return false;
  }
  out.stamp = line.substr(0, 19);
  out.idColumn = line.substr(idStart, idEnd - idStart);
  out.level = line[idEnd + 1];
  out.rest = line.substr(idEnd + 3);
  return true;
}

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1) {
    lines.push_back(text.substr(start, nl - start));
  }
  // After the loop start lies just behind the last line feed, which is the end of the text only if
  // the final line was terminated.
  EXPECT_EQ(start, text.size()) << "the file ends inside a line";
  return lines;
}

TEST_F(LogFileTest, LinesCarryLocalTimeThreadIdLevelTagAndMessage) {
  const time_t before = time(nullptr);
  auto r = logInChild([] {
    // The id is taken inside the child, since the forked process has a thread id of its own.
    const std::string id = std::to_string(gettid());
    droid::Log::e("OrvekRender", id);
    droid::Log::w("W", "warn");
    droid::Log::i("I", "two\nlines");
    droid::Log::d("", "");
  });
  const time_t after = time(nullptr);
  ASSERT_EQ(r.status, 0);
  const std::vector<std::string> lines = splitLines(read(logs_ + "/orvek-devizu.log"));
  // Four calls give five lines, because the line feed inside the third message splits it.
  ASSERT_EQ(lines.size(), 5u);
  Line first, warn, info, debug;
  ASSERT_TRUE(parseLine(lines[0], first)) << lines[0];
  // A busy machine may take seconds to run the child: any second in between.
  bool stampInRange = false;
  for (time_t t = before; t <= after; ++t) stampInRange = stampInRange || first.stamp == minus3(t);
  EXPECT_TRUE(stampInRange) << first.stamp;
  EXPECT_GE(first.idColumn.size(), 5u);
  EXPECT_EQ(first.level, 'E');
  // The message is the child's thread id: the column shows the same number.
  const size_t digits = first.idColumn.find_first_not_of(' ');
  EXPECT_EQ("OrvekRender: " + first.idColumn.substr(digits), first.rest);
  ASSERT_TRUE(parseLine(lines[1], warn)) << lines[1];
  EXPECT_EQ(warn.level, 'W');
  EXPECT_EQ(warn.rest, "W: warn");
  ASSERT_TRUE(parseLine(lines[2], info)) << lines[2];
  EXPECT_EQ(info.level, 'I');
  EXPECT_EQ(info.rest, "I: two");
  EXPECT_EQ(lines[3], "lines");  // an embedded line feed starts a line without prefix
  ASSERT_TRUE(parseLine(lines[4], debug)) << lines[4];
  EXPECT_EQ(debug.level, 'D');
  EXPECT_EQ(debug.rest, ": ");
}

TEST_F(LogFileTest, FoldersAndFileArePrivate) {
  ASSERT_EQ(logInChild([] {
              // An inherited umask such as 077 would turn a requested 0666 into 0600 and hide too
              // wide a mode. With the mask cleared, the bits on disk are the ones the logger
              // itself chose.
              umask(0);
              droid::Log::i("T", "m");
            }).status,
            0);
  struct stat st {};
  ASSERT_EQ(stat((root_ + "/Orvek Devizu").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(stat(logs_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(stat((logs_ + "/orvek-devizu.log").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(LogFileTest, MissingParentsAreCreated) {
  const std::string deep = root_ + "/a/b";
  auto r = testing_support::runInChild({{"XDG_DATA_HOME", deep.c_str()}}, [] {
    droid::Log::i("T", "m");
    return std::string();
  });
  ASSERT_EQ(r.status, 0);
  EXPECT_TRUE(fs::exists(deep + "/Orvek Devizu/logs/orvek-devizu.log"));
}

TEST_F(LogFileTest, FileOfExactlyEightMiBIsKept) {
  // The limit is inclusive: 8 * 1024 * 1024 = 8388608 bytes are still appended to, while one byte
  // more causes a rotation in the next test.
  makeFile(logs_ + "/orvek-devizu.log", 8388608);
  ASSERT_EQ(logInChild([] { droid::Log::i("T", "m"); }).status, 0);
  EXPECT_FALSE(fs::exists(logs_ + "/orvek-devizu.old.log"));
  const std::string text = read(logs_ + "/orvek-devizu.log");
  ASSERT_GT(text.size(), 8388608u);
  EXPECT_EQ(text.substr(text.size() - 5), "T: m\n");
}

TEST_F(LogFileTest, LargerFileIsRotatedOverThePreviousOne) {
  makeFile(logs_ + "/orvek-devizu.old.log", 10);
  makeFile(logs_ + "/orvek-devizu.log", 8388609);
  ASSERT_EQ(logInChild([] { droid::Log::i("T", "m"); }).status, 0);
  // The 10-byte file planted under the old name is gone, replaced by the full log.
  EXPECT_EQ(fs::file_size(logs_ + "/orvek-devizu.old.log"), 8388609u);
  const std::string text = read(logs_ + "/orvek-devizu.log");
  EXPECT_EQ(text.find('x'), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 5), "T: m\n");
}

TEST_F(LogFileTest, RunningLogRotatesOnceItPassesTheLimit) {
  ASSERT_EQ(logInChild([&] {
              droid::Log::i("T", "first");
              // This grows the file through a separate stream, which is closed at the end of the
              // statement, so the bytes are in the file before the second call. That call must
              // notice the size and rotate before it writes.
              std::ofstream(logs_ + "/orvek-devizu.log", std::ios::app)
                  << std::string(9000000, 'x');
              droid::Log::i("T", "second");
            }).status,
            0);
  EXPECT_GT(fs::file_size(logs_ + "/orvek-devizu.old.log"), 9000000u);
  const std::string text = read(logs_ + "/orvek-devizu.log");
  EXPECT_EQ(text.find("first"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 10), "T: second\n");
}

TEST_F(LogFileTest, LongRunStaysNearTheLimitWithOneOldFile) {
  const std::string message(999, 'm');
  // With a five-column id a line takes 32 + 3 + 999 + 1 = 1035 bytes. A file passes the limit
  // after 8105 lines, so 20000 lines rotate twice and the second rotation replaces the first old
  // file.
  constexpr int kLines = 20000;  // about 20 MB of lines
  ASSERT_EQ(logInChild([&] {
              for (int i = 0; i < kLines; ++i) droid::Log::i("T", message);
            }).status,
            0);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(logs_)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"orvek-devizu.log", "orvek-devizu.old.log"}));
  // At most one line beyond the limit, never the whole run.
  const uintmax_t line = 1100;
  EXPECT_LE(fs::file_size(logs_ + "/orvek-devizu.log"), 8388608u + line);
  EXPECT_LE(fs::file_size(logs_ + "/orvek-devizu.old.log"), 8388608u + line);
  // The old file lies above the limit because rotation waits until the size has passed it.
  EXPECT_GT(fs::file_size(logs_ + "/orvek-devizu.old.log"), 8388608u);
}

TEST_F(LogFileTest, AHugeMessageIsCutToOneBoundedLine) {
  // 50 MB in one message; the cut falls inside a two-byte character.
  const std::string huge = std::string(65535, 'a') + "\xC3\xA9" + std::string(50000000, 'b');
  ASSERT_EQ(logInChild([&] {
              droid::Log::i("T", huge);
              droid::Log::i("T", "next");
            }).status,
            0);
  const std::vector<std::string> lines = splitLines(read(logs_ + "/orvek-devizu.log"));
  ASSERT_EQ(lines.size(), 2u);
  Line first;
  ASSERT_TRUE(parseLine(lines[0], first));
  // The two-byte character starts at offset 65535. Keeping just its first byte would leave broken
  // UTF-8, so the whole character goes and a three-byte ellipsis marks the cut.
  EXPECT_EQ(first.rest, "T: " + std::string(65535, 'a') + "\xE2\x80\xA6");
  EXPECT_EQ(lines[1].substr(lines[1].size() - 7), "T: next");
  // Uncut, the first message would have passed the limit and the second call would have rotated
  // the file.
  EXPECT_FALSE(fs::exists(logs_ + "/orvek-devizu.old.log"));
}

TEST_F(LogFileTest, WithoutDataFolderNothingIsEverWritten) {
  auto r = testing_support::runInChild({{"XDG_DATA_HOME", nullptr}, {"HOME", nullptr}}, [&] {
    droid::Log::e("T", "no folder");
    // The first call found no folder, and that outcome lasts for the process: a valid folder set
    // afterwards is not picked up.
    setenv("XDG_DATA_HOME", root_.c_str(), 1);
    droid::Log::e("T", "still none");
    return std::string("done");
  });
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, "done");
  EXPECT_FALSE(fs::exists(root_ + "/Orvek Devizu"));
}

TEST(DataFolder, XdgThenHome) {
  auto folder = [](const char* xdg, const char* home) {
    return testing_support::runInChild({{"XDG_DATA_HOME", xdg}, {"HOME", home}},
                                       [] { return droid::core::dataFolder(); })
        .output;
  };
  EXPECT_EQ(folder("/x/data", "/home/u"), "/x/data/Orvek Devizu");
  EXPECT_EQ(folder(nullptr, "/home/u"), "/home/u/.local/share/Orvek Devizu");
  // An empty or a relative XDG_DATA_HOME counts as unset and falls back to HOME.
  EXPECT_EQ(folder("", "/home/u"), "/home/u/.local/share/Orvek Devizu");
  EXPECT_EQ(folder("relative", "/home/u"), "/home/u/.local/share/Orvek Devizu");
  EXPECT_EQ(folder(nullptr, nullptr), "");
}

TEST(LogPrefix, ThreadIdPadding) {
  // Ids are padded on the left to five columns; a longer one widens the column instead of being
  // cut, as 1234567 shows below.
  EXPECT_EQ(droid::core::logPrefix(2024, 3, 5, 9, 7, 4, 120, 42, 'I'),
            "2024-03-05 09:07:04.120    42 I ");
  EXPECT_EQ(droid::core::logPrefix(999, 12, 31, 23, 59, 59, 999, 1234567, 'E'),
            "0999-12-31 23:59:59.999 1234567 E ");
}

}  // namespace
