/*
 * Drives SharedPreferences through its calls and checks the outcome both in memory and as exact
 * JSON text on disk. Each store has a name and one file of that name in the prefs folder, and
 * handles opened under one name share their values. An edit reaches memory at once; commit()
 * reports whether the file was written, while apply() leaves the write to a queue. A test that
 * reads a file after apply() therefore flushes or shuts down the writer first. Tests that expect
 * log lines create LogLines before the call that fails.
 */
#include "droid/content/preferences.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "droid/lang/exceptions.h"
#include "test_support.h"

namespace {

using droid::SharedPreferences;
using droid::detail::preferences;
using testing_support::readText;
using testing_support::writeText;

// XDG_DATA_HOME must be set before a test runs: getenv gives null for an unset name, and a
// std::string cannot be built from null. It must also point to a scratch place, since SetUp
// deletes this folder with all it holds.
std::string prefsFolder() {
  return std::string(std::getenv("XDG_DATA_HOME")) + "/Orvek Devizu/prefs";
}
std::string fileOf(const std::string& name) { return prefsFolder() + "/" + name + ".json"; }

// The mask drops the file type bits and keeps the nine permission bits. The result of stat is not
// looked at: for a path that does not exist the zeroed struct gives mode 0, which no expected mode
// here equals.
unsigned modeOf(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st.st_mode & 0777;
}

// Every test starts with no store open and no store file, whatever the tests
// before it left.
class Preferences : public ::testing::Test {
 protected:
  void SetUp() override {
    // Deleting the files alone would not be enough, as an open store keeps its values in memory
    // and can write them out again.
    droid::detail::forgetPreferencesForTests();
    std::filesystem::remove_all(prefsFolder());
  }
};

// Opens a store whose file already holds the text.
SharedPreferences openWith(const std::string& name, const std::string& text) {
  // The text has to be on disk before the store is opened, or there would be nothing to load. Use
  // a name the test has not opened yet, because a second open of the same name shares the values
  // already in memory.
  std::filesystem::create_directories(prefsFolder());
  writeText(fileOf(name), text);
  return preferences(name);
}

TEST_F(Preferences, WritesTheExactFileText) {
  SharedPreferences prefs = preferences("preferences");
  ASSERT_TRUE(prefs.edit()
                  .putString("language", "pt-BR")
                  .putFloat("effectsVolume", 0.5f)
                  .putBoolean("effectsMuted", false)
                  .commit());
  // The keys come out sorted, not in the order they were put. Each value sits in an object whose
  // single key names its kind, the indent is one space a level, and no newline follows the last
  // brace.
  EXPECT_EQ(readText(fileOf("preferences")),
            "{\n"
            " \"effectsMuted\": {\n"
            "  \"boolean\": false\n"
            " },\n"
            " \"effectsVolume\": {\n"
            "  \"float\": 0.5\n"
            " },\n"
            " \"language\": {\n"
            "  \"string\": \"pt-BR\"\n"
            " }\n"
            "}");
  // Only the owner may read or write the file, and only the owner may enter the folder.
  EXPECT_EQ(modeOf(fileOf("preferences")), 0600u);
  EXPECT_EQ(modeOf(prefsFolder()), 0700u);
  // The text is first written under the .tmp name and then moved onto the real one, so a finished
  // commit leaves nothing behind.
  EXPECT_FALSE(std::filesystem::exists(fileOf("preferences") + ".tmp"));
}

TEST_F(Preferences, KindsAndNumberText) {
  SharedPreferences prefs = preferences("kinds");
  // The set with a repeated "x" and the empty set are both deliberate inputs: the checks below
  // show that neither is tidied up or dropped.
  prefs.edit()
      .putFloat("f", 0.1f)
      .putFloat("two", 2.0f)
      .putLong("big", 5000000000LL)
      .putInt("neg", -1)
      .putStringSet("set", {"x", "x", "y"})
      .putStringSet("none", {})
      .commit();
  // getInt keeps the low 32 bits of a larger number: 5000000000 - 4294967296 = 705032704.
  EXPECT_EQ(prefs.getInt("big", 0), 705032704);
  // Int and long share the one kind "integer", so either getter reads what the other put.
  EXPECT_EQ(prefs.getLong("neg", 0), -1);
  EXPECT_EQ(prefs.getFloat("f", 0), 0.1f);
  // A string set behaves as a list here: order and duplicates are kept.
  EXPECT_EQ(prefs.getStringSet("set", {}), (std::vector<std::string>{"x", "x", "y"}));
  EXPECT_EQ(prefs.getStringSet("absent", {"d"}), (std::vector<std::string>{"d"}));
  std::string text = readText(fileOf("kinds"));
  // The float is widened to double before it is printed, so 0.1f shows the digits of its nearest
  // float value. Reading them back and narrowing gives exactly 0.1f again.
  EXPECT_NE(text.find("\"float\": 0.10000000149011612"), std::string::npos) << text;
  // A whole float is printed without a fraction. Its kind key still says "float", which is why
  // getFloat can read it back below.
  EXPECT_NE(text.find("\"float\": 2\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\"integer\": 5000000000"), std::string::npos) << text;
  EXPECT_NE(text.find("\"set\": [\n   \"x\",\n   \"x\",\n   \"y\"\n  ]"), std::string::npos);
  EXPECT_NE(text.find("\"set\": []"), std::string::npos) << text;

  // The same text read back gives the same values.
  SharedPreferences again = openWith("kinds-again", text);
  EXPECT_EQ(again.getFloat("f", 0), 0.1f);
  EXPECT_EQ(again.getFloat("two", 0), 2.0f);
  EXPECT_EQ(again.getLong("big", 0), 5000000000LL);
  EXPECT_EQ(again.getStringSet("set", {}), (std::vector<std::string>{"x", "x", "y"}));
}

TEST_F(Preferences, WrongKindFailsWithTheClassCastText) {
  SharedPreferences prefs = preferences("wrong");
  prefs.edit().putFloat("k", 0.1f).putString("s", "v").apply();
  // Returns the message of the exception, or "no failure" when the read returns normally, so that
  // a read which wrongly succeeds shows up as a text mismatch.
  auto failure = [&](auto read) -> std::string {
    try {
      read();
    } catch (const droid::RuntimeException& e) {
      return e.what();
    }
    return "no failure";
  };
  EXPECT_EQ(failure([&] { prefs.getString("k", ""); }),
            "java.lang.ClassCastException: preference \"k\" is not a String");
  // The kind named in the message is the one the getter asked for, not the one stored.
  EXPECT_EQ(failure([&] { prefs.getInt("s", 0); }),
            "java.lang.ClassCastException: preference \"s\" is not a Integer");
  EXPECT_EQ(failure([&] { prefs.getBoolean("s", false); }),
            "java.lang.ClassCastException: preference \"s\" is not a Boolean");
  EXPECT_EQ(failure([&] { prefs.getStringSet("k", {}); }),
            "java.lang.ClassCastException: preference \"k\" is not a Set");
  EXPECT_EQ(prefs.getString("s", ""), "v");  // unchanged
}

TEST_F(Preferences, EditSemantics) {
  // Two handles of one name: edits go through a and are checked through b, which proves that they
  // share one set of values.
  SharedPreferences a = preferences("edits");
  SharedPreferences b = preferences("edits");
  EXPECT_TRUE(a.getAll().empty());
  a.edit().putString("old", "1").putString("older", "2").apply();
  a.edit().putString("a", "new").clear().apply();  // clear comes first, wherever it stands
  EXPECT_EQ(b.getString("a", ""), "new");
  EXPECT_FALSE(b.contains("old"));
  // Within one edit the last call for a key wins: "k" is removed and then put, so it stays; "j" on
  // the next line is put and then removed, so it goes.
  a.edit().remove("k").putBoolean("k", true).remove("j").apply();
  a.edit().putBoolean("j", true).remove("j").apply();
  EXPECT_TRUE(b.getBoolean("k", false));
  EXPECT_FALSE(b.contains("j"));
  {
    // An editor that goes away without apply() or commit() changes nothing.
    auto dropped = a.edit();
    dropped.putString("never", "x");
  }
  EXPECT_FALSE(b.contains("never"));
  // An editor can be used again after apply().
  auto reused = a.edit();
  reused.putInt("n", 1).apply();
  reused.putInt("m", 2).apply();
  auto all = b.getAll();
  // What is left is a, k, m and n: clear() took the two old keys, "j" was removed and "never" was
  // not applied. The list is sorted by key, as "m" was put after "n".
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0].first, "a");
  EXPECT_EQ(all[1].first, "k");
  EXPECT_EQ(all[2].first, "m");
  EXPECT_EQ(all[3].first, "n");
}

TEST_F(Preferences, NonFiniteFloatIsRefusedWhenPut) {
  SharedPreferences prefs = preferences("finite");
  auto editor = prefs.edit();
  editor.putFloat("ok", 1.5f);
  // The refusal comes from putFloat itself and not from the later commit, so the caller learns of
  // it at the call that passed the bad value.
  for (float bad : {std::nanf(""), INFINITY, -INFINITY}) {
    EXPECT_THROW(editor.putFloat("bad", bad), droid::IllegalArgumentException);
  }
  try {
    // No failure is added for a normal return, because the loop above has already required
    // -INFINITY to throw.
    editor.putFloat("bad", -INFINITY);
  } catch (const droid::IllegalArgumentException& e) {
    EXPECT_STREQ(e.what(), "Forbidden numeric value: -Infinity");
  }
  // The refused puts leave the editor usable, and nothing of them reaches the store.
  EXPECT_TRUE(editor.commit());
  EXPECT_FALSE(prefs.contains("bad"));
  EXPECT_TRUE(prefs.edit().putString("later", "x").commit());  // the store still writes
  EXPECT_NE(readText(fileOf("finite")).find("later"), std::string::npos);
}

TEST_F(Preferences, OnlyTheNewestOfQueuedTextsIsWritten) {
  std::mutex mutex;
  std::condition_variable cv;
  bool blocking = true;
  bool busy = false;
  std::vector<std::string> writes;
  // The hook sees the path of each write. It captures locals of this test by reference, so it has
  // to be taken out again before they end.
  droid::detail::setPreferencesWriteHookForTests([&](const std::string& path) {
    std::unique_lock<std::mutex> lock(mutex);
    writes.push_back(path);
    if (path == fileOf("busy") && blocking) {
      busy = true;
      cv.notify_all();
      // Waiting releases the mutex, which lets the test thread take it while the writer is held
      // here.
      cv.wait(lock, [&] { return !blocking; });
    }
  });
  preferences("busy").edit().putInt("x", 1).apply();
  {
    std::unique_lock<std::mutex> lock(mutex);
    // Goes on only once the writer is held inside the write of "busy". Otherwise some of the five
    // edits below could be written before the others were queued.
    cv.wait(lock, [&] { return busy; });
  }
  SharedPreferences five = preferences("five");
  for (int i = 1; i <= 5; ++i) five.edit().putInt("v", i).apply();
  {
    // The flag changes under the mutex, so the hook cannot miss the wake-up between testing the
    // flag and going to sleep.
    std::lock_guard<std::mutex> lock(mutex);
    blocking = false;
    cv.notify_all();
  }
  // Waits for the queue to empty. After that the writer no longer touches the list of paths, which
  // is read below without the lock.
  droid::detail::flushPreferences();
  droid::detail::setPreferencesWriteHookForTests(nullptr);
  // Five queued texts for one file lead to a single write, which holds the last value, 5.
  EXPECT_EQ(writes, (std::vector<std::string>{fileOf("busy"), fileOf("five")}));
  EXPECT_NE(readText(fileOf("five")).find("\"integer\": 5"), std::string::npos);
}

TEST_F(Preferences, ApplyAfterShutdownWritesAtOnce) {
  // The writer stays stopped for the rest of the process: in a process of its
  // own, so that the tests after this one still queue their writes.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Failed EXPECT lines in the child do not reach the parent by themselves. The child turns them
  // into exit code 1, which ExitedWithCode(0) rejects.
  EXPECT_EXIT(
      {
        [] {
          droid::detail::flushPreferences();  // nothing queued: returns at once
          SharedPreferences prefs = preferences("gameResume");
          prefs.edit().putString("account", "a").apply();
          droid::detail::shutdownPreferences();
          EXPECT_NE(readText(fileOf("gameResume")).find("\"a\""),
                    std::string::npos);  // queue finished
          // With the writer stopped, apply() writes the file before it returns, so the text can be
          // read without a flush.
          prefs.edit().putString("account", "b").apply();
          EXPECT_NE(readText(fileOf("gameResume")).find("\"b\""), std::string::npos);
          prefs.edit().clear().apply();
          EXPECT_EQ(readText(fileOf("gameResume")), "{}");
        }();
        std::exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(Preferences, UnreadableFilesNameTheFailureNotTheText) {
  testing_support::LogLines log;
  // The text is valid JSON, but its top level is an array where the store needs an object.
  SharedPreferences array = openWith("array", "[\"sealed-session-token\"]");
  SharedPreferences empty = openWith("empty", "");
  // A folder under the file's name makes the read itself fail, so the log names a java.io
  // exception and not a JSON one.
  std::filesystem::create_directories(fileOf("folder"));
  SharedPreferences folder = preferences("folder");
  EXPECT_TRUE(array.getAll().empty());
  EXPECT_TRUE(empty.getAll().empty());
  EXPECT_TRUE(folder.getAll().empty());
  std::vector<std::string> lines = log.lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0],
            "E SharedPreferences: Cannot read " + fileOf("array") + ": org.json.JSONException");
  EXPECT_EQ(lines[1],
            "E SharedPreferences: Cannot read " + fileOf("empty") + ": org.json.JSONException");
  // Only the start is compared, because the rest of the exception's name is left open here.
  EXPECT_EQ(
      lines[2].rfind("E SharedPreferences: Cannot read " + fileOf("folder") + ": java.io.", 0), 0u)
      << lines[2];
  // The log names the file and the kind of failure; no piece of the stored text may appear in it.
  for (const auto& line : lines) EXPECT_EQ(line.find("sealed"), std::string::npos);
}

TEST_F(Preferences, ReadingPicksKindsAndSkipsBadValues) {
  testing_support::LogLines log;
  SharedPreferences prefs = openWith("mixed", R"({
    "both": {"integer": 3, "string": "s"},
    "dbl": {"double": 1.5},
    "bare": 7,
    "two": {"float": 2},
    "cut": {"integer": 1.9},
    "digits": {"integer": "42"},
    "bad": {"integer": "abc"},
    "huge": {"float": "Infinity"},
    "flag": {"boolean": "TRUE"},
    "set": {"set": ["a", 1]}
  })");
  // When an entry has several kinds, the string is preferred to the integer.
  EXPECT_EQ(prefs.getString("both", ""), "s");
  // An unknown kind and a value without a kind object are skipped quietly: neither adds to the two
  // log lines counted below.
  EXPECT_FALSE(prefs.contains("dbl"));
  EXPECT_FALSE(prefs.contains("bare"));
  EXPECT_EQ(prefs.getFloat("two", 0), 2.0f);
  // Numbers are converted leniently: 1.9 is cut to 1, the text "42" gives 42, "TRUE" counts as
  // true in capitals, and the number 1 in a set becomes the text "1".
  EXPECT_EQ(prefs.getLong("cut", 0), 1);
  EXPECT_EQ(prefs.getLong("digits", 0), 42);
  EXPECT_TRUE(prefs.getBoolean("flag", false));
  EXPECT_EQ(prefs.getStringSet("set", {}), (std::vector<std::string>{"a", "1"}));
  // One bad value falls back to its default; the rest of the file stays.
  EXPECT_EQ(prefs.getLong("bad", -3), -3);
  // The text "Infinity" stands for a number, but not a finite one, so the entry is dropped and
  // logged like "bad".
  EXPECT_FALSE(prefs.contains("huge"));
  std::vector<std::string> lines = log.lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "E SharedPreferences: Cannot read \"bad\" of " + fileOf("mixed") +
                          ": org.json.JSONException");
  EXPECT_EQ(lines[1].find("abc"), std::string::npos);
  EXPECT_TRUE(prefs.edit().commit());  // and the store writes again
}

TEST_F(Preferences, KeysWithEscapesRoundTrip) {
  // The key holds a quote, a backslash, a slash, a tab, a control character and a letter of two
  // UTF-8 bytes.
  const std::string key = std::string("q\"b\\s/t\tc") + '\x01' + "\xC3\xA9";
  SharedPreferences prefs = preferences("escapes");
  prefs.edit().putString(key, "v/1").commit();
  std::string text = readText(fileOf("escapes"));
  EXPECT_NE(text.find("\"q\\\"b\\\\s\\/t\\tc\\u0001\xC3\xA9\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"v\\/1\""), std::string::npos);
  SharedPreferences again = openWith("escapes-again", text);
  EXPECT_EQ(again.getString(key, ""), "v/1");
}

TEST_F(Preferences, ApplyWithoutChangesRewritesTheFile) {
  SharedPreferences prefs = preferences("same");
  prefs.edit().putInt("x", 1).commit();
  std::filesystem::remove(fileOf("same"));
  // An edit without changes still queues a write of everything in memory, which brings the deleted
  // file back.
  prefs.edit().apply();
  droid::detail::flushPreferences();
  EXPECT_EQ(readText(fileOf("same")), "{\n \"x\": {\n  \"integer\": 1\n }\n}");
}

}  // namespace

namespace {

TEST_F(Preferences, WriteFailuresAreLoggedAndReported) {
  SharedPreferences prefs = preferences("blocked");
  // Puts a good file in place first, so that the failed write below has older text to leave
  // untouched.
  prefs.edit().putInt("x", 1).commit();
  testing_support::LogLines log;
  // The temporary name is taken by a folder: the file cannot be made.
  std::filesystem::create_directories(fileOf("blocked") + ".tmp");
  EXPECT_FALSE(prefs.edit().putInt("x", 2).commit());
  EXPECT_EQ(prefs.getInt("x", 0), 2);  // memory keeps the edit
  // The write failed before the real file was touched, so it still holds the old value while
  // memory is already ahead.
  EXPECT_NE(readText(fileOf("blocked")).find("\"integer\": 1"), std::string::npos);
  std::filesystem::remove(fileOf("blocked") + ".tmp");

  // The file's name is taken by a folder that is not empty: the move fails
  // and the temporary file goes.
  std::filesystem::remove(fileOf("blocked"));
  std::filesystem::create_directories(fileOf("blocked") + "/inside");
  EXPECT_FALSE(prefs.edit().putInt("x", 3).commit());
  EXPECT_FALSE(std::filesystem::exists(fileOf("blocked") + ".tmp"));
  std::filesystem::remove_all(fileOf("blocked"));
  // This edit is empty: the 3 in the file comes from the failed commit, whose value stayed in
  // memory.
  EXPECT_TRUE(prefs.edit().commit());  // the next write tries again
  EXPECT_NE(readText(fileOf("blocked")).find("\"integer\": 3"), std::string::npos);

  std::vector<std::string> lines = log.lines();
  // One line for each failed commit, in order: making the temporary file, then the move. The texts
  // after "open: " and "rename: " come from the system and are not compared.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(
      lines[0].rfind("E SharedPreferences: Couldn't create " + fileOf("blocked") + " (open: ", 0),
      0u)
      << lines[0];
  EXPECT_EQ(
      lines[1].rfind("E SharedPreferences: Couldn't write " + fileOf("blocked") + " (rename: ", 0),
      0u)
      << lines[1];
}

}  // namespace
