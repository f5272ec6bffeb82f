/*
 * Checks how FailureLog keeps failures as a JSON array in one file per folder. Many tests write
 * through recordNow and then parse the file; others queue through record or note and poll until
 * the text arrives, or call merge on a plain list with no file at all. Entries that are not on
 * disk yet survive between the static calls, so the tests that write each take a fresh TempDir and
 * start from an empty log. Broken, missing and unwritable files and a change of folder have tests
 * of their own.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diag_support.h"
#include "droid/lang/exceptions.h"
#include "game/diag/FailureLog.h"
#include "game/net/Api.h"

namespace orvek {
namespace {

using diag_test::TempDir;

droid::JSONArray logOf(const TempDir& dir) {
  return droid::JSONArray(diag_test::readText(dir.file(FailureLog::FILE)));
}

// Only the last entry is a candidate for merging. Three equal failures at 100, 200 and 300 give
// one entry with count 3, "at" 100 and "last" 300. B then ends the run, so the same failure at 500
// opens a third entry with count 1 instead of raising the first one to 4.
TEST(FailureLogStoreTest, RepeatsAreCountedIntoTheLastEntry) {
  TempDir dir;
  const droid::File folder(dir.path());
  const droid::IOException a("A");
  FailureLog::recordNow(folder, "connection", a, 100);
  FailureLog::recordNow(folder, "connection", a, 200);
  FailureLog::recordNow(folder, "connection", a, 300);
  droid::JSONArray log = logOf(dir);
  ASSERT_EQ(log.length(), 1);
  EXPECT_EQ(log.getJSONObject(0).getInt("count"), 3);
  EXPECT_EQ(log.getJSONObject(0).getLong("at"), 100);
  EXPECT_EQ(log.getJSONObject(0).getLong("last"), 300);

  FailureLog::recordNow(folder, "connection", droid::IOException("B"), 400);
  FailureLog::recordNow(folder, "connection", a, 500);
  log = logOf(dir);
  ASSERT_EQ(log.length(), 3);
  EXPECT_EQ(log.getJSONObject(2).getInt("count"), 1);
  EXPECT_EQ(log.getJSONObject(2).getLong("at"), 500);
}

TEST(FailureLogStoreTest, SamenessIgnoresTracesButNotStatus) {
  std::vector<droid::JSONObject> list;
  FailureLog::merge(list, FailureLog::entry("game", droid::IOException("x"), 1));
  // Built from parts, this entry equals the one made from the exception in stage, class and
  // message, with -1 standing for no status. Only its empty trace and its time differ, and neither
  // keeps the two apart.
  FailureLog::merge(
      list, FailureLog::entry("game", "java.io.IOException", -1, "x", droid::JSONArray(), 2));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].getInt("count"), 2);
  // The first trace stays.
  EXPECT_EQ(list[0].getJSONArray("trace").length(), 1);

  // A status of 404 instead of none makes a new entry, and below a different stage with the same
  // status makes another, so the list grows to 2 and then 3.
  FailureLog::merge(
      list, FailureLog::entry("game", "java.io.IOException", 404, "x", droid::JSONArray(), 3));
  EXPECT_EQ(list.size(), 2u);
  FailureLog::merge(
      list, FailureLog::entry("start", "java.io.IOException", 404, "x", droid::JSONArray(), 4));
  EXPECT_EQ(list.size(), 3u);

  // A stored entry without a count counts as one occurrence.
  droid::JSONObject stored = FailureLog::entry("game", "E", -1, "m", droid::JSONArray(), 5);
  stored.remove("count");
  std::vector<droid::JSONObject> old{stored};
  FailureLog::merge(old, FailureLog::entry("game", "E", -1, "m", droid::JSONArray(), 6));
  EXPECT_EQ(old[0].getInt("count"), 2);
}

// Each message is different, so nothing merges and 41 calls would give 41 entries. The oldest is
// dropped: index 0 holds "failure 2" and index 39 "failure 41".
TEST(FailureLogStoreTest, KeepsTheFortyLatestFailures) {
  TempDir dir;
  const droid::File folder(dir.path());
  for (int i = 1; i <= 41; ++i) {
    FailureLog::recordNow(folder, "game", droid::IOException("failure " + std::to_string(i)), i);
  }
  const droid::JSONArray log = logOf(dir);
  ASSERT_EQ(log.length(), 40);
  EXPECT_EQ(log.getJSONObject(0).getString("message"), "failure 2");
  EXPECT_EQ(log.getJSONObject(39).getString("message"), "failure 41");
}

// The four texts fail in different ways: a root that is no array, an existing but empty file,
// elements that are not objects, and an array cut short. In each case the log restarts with a
// "log" entry carrying the time of the new failure, followed by that failure, and the old text is
// kept unchanged under the ".bad" name.
TEST(FailureLogStoreTest, UnreadableLogRestartsWithALogEntryAndIsSetAside) {
  for (const std::string& content : {std::string("{\"a\":1}"), std::string(""),
                                     std::string("[1,2]"), std::string("[{\"at\":1},")}) {
    TempDir dir;
    diag_test::writeText(dir.file(FailureLog::FILE), content);
    FailureLog::recordNow(droid::File(dir.path()), "world", droid::IOException("new"), 77);
    const droid::JSONArray log = logOf(dir);
    ASSERT_EQ(log.length(), 2) << content;
    const droid::JSONObject first = log.getJSONObject(0);
    EXPECT_EQ(first.getString("stage"), "log");
    EXPECT_EQ(first.getString("error"), "java.io.IOException");
    EXPECT_EQ(first.getString("message"), "Failure log unreadable");
    EXPECT_EQ(first.getLong("at"), 77);
    EXPECT_EQ(
        first.getJSONArray("trace").optString(1).rfind("Caused by: org.json.JSONException", 0), 0u);
    EXPECT_EQ(log.getJSONObject(1).getString("message"), "new");
    EXPECT_EQ(diag_test::readText(dir.file(std::string(FailureLog::FILE) + ".bad")), content);
  }
}

// A missing file is a normal start and reads as no entries, while a file with the wrong root makes
// read throw with the parse error as its cause. The ".next" check makes sure that a finished write
// leaves no such file beside the log.
TEST(FailureLogStoreTest, MissingLogStartsEmptyAndReadGivesTheEntries) {
  TempDir dir;
  const droid::File file(droid::File(dir.path()), FailureLog::FILE);
  EXPECT_TRUE(FailureLog::read(file).empty());
  FailureLog::recordNow(droid::File(dir.path()), "update", droid::IOException("u"), 9);
  const auto entries = FailureLog::read(file);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].getString("stage"), "update");
  EXPECT_FALSE(diag_test::exists(file.getPath() + ".next"));
  diag_test::writeText(file.getPath(), "{}");
  try {
    FailureLog::read(file);
    FAIL() << "no exception";
  } catch (const droid::IOException& e) {
    EXPECT_STREQ(e.what(), "Failure log unreadable");
    EXPECT_TRUE(e.getCause());
  }
}

TEST(FailureLogStoreTest, RecordWritesOnTheWorkerThread) {
  TempDir dir;
  const droid::File folder(dir.path());
  FailureLog::record(folder, "account",
                     std::make_exception_ptr(Api::HttpFailure(401, "Sessão expirada")));
  // record returns before the file has to exist, so the test polls for the message text. The
  // search also shows that the non-ASCII letter is stored as itself and not as an escape.
  ASSERT_TRUE(diag_test::eventually([&] {
    return diag_test::readText(dir.file(FailureLog::FILE)).find("Sess\u00e3o") != std::string::npos;
  }));
  const droid::JSONObject e = logOf(dir).getJSONObject(0);
  EXPECT_EQ(e.getInt("status"), 401);
  EXPECT_EQ(e.getString("error"), "devizu.orvek.client.Api$HttpFailure");
}

// A record's write waits for the writer thread; a read meanwhile gives the
// log as it stands, the record in it.
TEST(FailureLogStoreTest, AReadRightAfterARecordFindsIt) {
  TempDir dir;
  const droid::File folder(dir.path());
  const droid::File file(folder, FailureLog::FILE);
  // Fifty rounds give the race between writer and reader many chances to show. The failure is the
  // same each time, so round i must find one entry with count i; a read that relied on the file
  // alone could still see an earlier count.
  for (int i = 1; i <= 50; ++i) {
    FailureLog::record(folder, "game", droid::IOException("again"), i);
    const std::vector<droid::JSONObject> entries = FailureLog::read(file);
    ASSERT_EQ(entries.size(), 1u) << i;
    EXPECT_EQ(entries[0].getInt("count"), i);
  }
}

// The first entry is only queued with record, and the direct write to the other folder follows at
// once. Moving to a new folder must therefore store what is pending for the old one.
TEST(FailureLogStoreTest, SwitchingFoldersKeepsWhatTheFirstHadNotWritten) {
  TempDir one;
  TempDir two;
  FailureLog::record(droid::File(one.path()), "game", droid::IOException("first"), 1);
  FailureLog::recordNow(droid::File(two.path()), "game", droid::IOException("second"), 2);
  // The first folder's entry was stored when the log moved to the second.
  const droid::JSONArray first = logOf(one);
  ASSERT_EQ(first.length(), 1);
  EXPECT_EQ(first.getJSONObject(0).getString("message"), "first");
  EXPECT_EQ(logOf(two).length(), 1);
  // Coming back reloads the first file and adds to it.
  FailureLog::recordNow(droid::File(one.path()), "game", droid::IOException("third"), 3);
  EXPECT_EQ(logOf(one).length(), 2);
}

// The folder does not exist at first, so the write fails; recordNow neither throws nor creates the
// folder. The entry stays in memory, and once the directory is there the next record writes both,
// "one" before "two".
TEST(FailureLogStoreTest, AFailedWriteKeepsTheEntriesForTheNextOne) {
  TempDir dir;
  const std::string folder = dir.file("files");
  FailureLog::recordNow(droid::File(folder), "game", droid::IOException("one"), 1);
  EXPECT_FALSE(diag_test::exists(folder));
  std::filesystem::create_directory(folder);
  FailureLog::recordNow(droid::File(folder), "game", droid::IOException("two"), 2);
  const droid::JSONArray log(diag_test::readText(folder + "/" + FailureLog::FILE));
  ASSERT_EQ(log.length(), 2);
  EXPECT_EQ(log.getJSONObject(0).getString("message"), "one");
}

// An unaccepted stage and a null exception_ptr are refused before a file is made. A thrown value
// that is no exception object, here the int 5, is still recorded, with "unknown" as its class.
TEST(FailureLogStoreTest, BadStagesAndEmptyFailuresRecordNothing) {
  TempDir dir;
  const droid::File folder(dir.path());
  EXPECT_THROW(FailureLog::recordNow(folder, "x", droid::IOException("e"), 1),
               droid::IllegalArgumentException);
  EXPECT_THROW(FailureLog::recordNow(folder, "game", std::exception_ptr(), 1),
               droid::NullPointerException);
  EXPECT_FALSE(diag_test::exists(dir.file(FailureLog::FILE)));
  FailureLog::recordNow(folder, "game", std::make_exception_ptr(5), 1);
  EXPECT_EQ(logOf(dir).getJSONObject(0).getString("error"), "unknown");
}

// The file is awaited first and its content second, because note may return before either is
// there. An absent status is left out of the entry altogether, not stored as -1.
TEST(FailureLogStoreTest, NoteRecordsTextsWithoutStatusOrTrace) {
  TempDir dir;
  FailureLog::note(droid::File(dir.path()), "install", "Installer", "missing");
  ASSERT_TRUE(diag_test::eventually([&] { return diag_test::exists(dir.file(FailureLog::FILE)); }));
  ASSERT_TRUE(diag_test::eventually([&] { return logOf(dir).length() == 1; }));
  const droid::JSONObject e = logOf(dir).getJSONObject(0);
  EXPECT_EQ(e.getString("error"), "Installer");
  EXPECT_EQ(e.getJSONArray("trace").length(), 0);
  EXPECT_FALSE(e.has("status"));
}

}  // namespace
}  // namespace orvek
