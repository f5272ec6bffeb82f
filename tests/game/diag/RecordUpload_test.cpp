// The old crash text's import, the upload tick, the upload of the record
// files against the local world and the support report's send.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "diag_support.h"
#include "droid/content/concurrent.h"
#include "droid/lang/exceptions.h"
#include "droid/lang/system.h"
#include "game/common/Json.h"
#include "game/diag/Diagnostics.h"
#include "game/net/Api.h"
#include "game/net/local_world.h"

namespace orvek {
namespace {

namespace fs = std::filesystem;
using diag_test::eventually;
using diag_test::exists;
using diag_test::TempDir;
using diag_test::writeText;

// In nanoseconds, the unit of System::nanoTime, from which the tick tests subtract it.
constexpr long long SECOND = 1'000'000'000LL;

std::vector<unsigned char> bytes(const std::string& text) {
  return std::vector<unsigned char>(text.begin(), text.end());
}

// The arguments are put into the JSON without escaping, so they must not contain quotes or
// backslashes. Some tests compare a file with this exact text, so its spacing and key order matter
// too.
std::string crashRecord(const std::string& thread, const std::string& className,
                        bool legacy = false) {
  return R"({"schema":1,"package":"devizu.orvek.client","code":70,"kind":"crash","exceptions":[{"class":")" +
         className + R"(","frames":[]}],"thread":")" + thread + R"(","legacy":)" +
         (legacy ? "true" : "false") + "}";
}

// --- The old crash text ------------------------------------------------------------

TEST(LegacyCrashText, LinesBecomeExceptionsAndFrames) {
  TempDir dir;
  Diagnostics diagnostics{droid::File(dir.path())};
  // In the second case the nine-digit number, the names without a usable dot and the "x" are
  // dropped, which leaves two frames. The last dot before the colon separates class from method,
  // so "game.net.Link.read" gives "game.net.Link" and "read". In the case with "my-mod" the hyphen
  // makes only the class "unknown"; the method "run$1" is kept.
  const struct {
    std::string text;
    std::string exceptions;
  } cases[] = {
      {"", "[]"},
      // Eight digits at most, a dot before the colon that is not the first
      // character; the frame line tolerates a carriage return, a class line
      // does not.
      {"game.Main\n  Main.run:99999999\n  Main.run:123456789\n  run:5\n  .run:5\n"
       "  game.net.Link.read:-42\r\n  Main.run:x\n",
       R"([{"class":"game.Main","frames":[{"class":"Main","method":"run","line":99999999},)"
       R"({"class":"game.net.Link","method":"read","line":-42}]}])"},
      {"Main\r\n  A.b:1\n", "[]"},
      // Frames before any class, other lines, unsafe names.
      {"  A.b:1\nCaused by: x\nMain\n   my-mod.run$1:3\n",
       R"([{"class":"Main","frames":[)"
       R"({"class":"unknown","method":"run$1","line":3}]}])"},
      // A fifth class line is ignored; its frames go to the fourth.
      {"A\nB\nC\nD\nE\n  E.e:5\n",
       R"([{"class":"A","frames":[]},{"class":"B","frames":[]},{"class":"C","frames":[]},)"
       R"({"class":"D","frames":[{"class":"E","method":"e","line":5}]}])"},
  };
  for (const auto& c : cases) {
    // Whatever the text holds, even nothing, legacy returns a whole crash record. The old text
    // names no thread, so that is "unknown".
    const droid::JSONObject record = diagnostics.legacy(bytes(c.text));
    EXPECT_EQ(record.getJSONArray("exceptions").toString(), c.exceptions) << c.text;
    EXPECT_TRUE(record.getBoolean("legacy"));
    EXPECT_EQ(record.getString("thread"), "unknown");
    EXPECT_EQ(record.getString("kind"), "crash");
  }
  // At most 24 frames.
  std::string many = "Main\n";
  for (int i = 0; i < 30; ++i) many += "  Main.run:" + std::to_string(i) + "\n";
  EXPECT_EQ(diagnostics.legacy(bytes(many))
                .getJSONArray("exceptions")
                .getJSONObject(0)
                .getJSONArray("frames")
                .length(),
            24);
}

TEST(LegacyCrashText, IsImportedOnceAndDeleted) {
  TempDir dir;
  auto diagnostics = std::make_shared<Diagnostics>(droid::File(dir.path()));
  writeText(dir / "last-crash.txt", "");
  droid::Executor executor("legacy-test", 0);
  // prepare leaves the import to the executor, so the test polls for the text to vanish. The
  // record is read right after that, which requires it to be written before the text is deleted.
  // An empty text still leaves a record, with no exceptions in it.
  diagnostics->prepare(executor);
  ASSERT_TRUE(eventually([&] { return !exists(dir / "last-crash.txt"); }));
  const droid::JSONObject record(diag_test::readText(dir / "diagnostic-legacy.json"));
  EXPECT_EQ(record.getJSONArray("exceptions").length(), 0);
  EXPECT_TRUE(record.getBoolean("legacy"));

  // Only the first 8192 bytes are read: a class line cut there still counts.
  writeText(dir / "last-crash.txt", std::string(8186, '\n') + "Later\n" + std::string(100, 'x'));
  // 8186 newlines plus the six characters of "Later" and its newline fill the 8192 bytes exactly,
  // so the run of x lies beyond the limit and must leave no trace. This import runs on the calling
  // thread and replaces the record of the first one.
  diagnostics->importLegacy();
  EXPECT_FALSE(exists(dir / "last-crash.txt"));
  EXPECT_EQ(droid::JSONObject(diag_test::readText(dir / "diagnostic-legacy.json"))
                .getJSONArray("exceptions")
                .toString(),
            R"([{"class":"Later","frames":[]}])");
  executor.shutdownNow();
}

// --- The upload tick -----------------------------------------------------------------

// An executor whose worker is held until release(), so that what a tick
// queues stays countable.
class HeldExecutor {
 public:
  // The first task blocks the worker until released is set. Waiting for an empty queue proves that
  // the worker has taken it, so from then on queued() counts only what the test adds.
  HeldExecutor() {
    executor.execute(droid::Runnable([this] {
      std::unique_lock<std::mutex> hold(mutex);
      wake.wait(hold, [this] { return released; });
    }));
    eventually([this] { return executor.queued() == 0; });
  }
  // Releasing here frees the worker even when a failed assertion ends the test early. After an
  // explicit release() the second call changes nothing.
  ~HeldExecutor() {
    release();
    executor.shutdownNow();
  }
  // The flag changes under the mutex that the waiting task holds while testing it, so the wake-up
  // cannot be lost between its test and its sleep.
  void release() {
    std::lock_guard<std::mutex> hold(mutex);
    released = true;
    wake.notify_all();
  }
  droid::Executor executor{"tick-test", 0};
  std::mutex mutex;
  std::condition_variable wake;
  bool released = false;
};

// The figures are fixed because these tests look only at whether a task is queued, not at what it
// sends.
void tick(Diagnostics& diagnostics, const std::shared_ptr<Api>& api, droid::Executor& executor) {
  diagnostics.tick(api, executor, 10, 60.0f, 1280, 720, 2, 1, 2, 3, 4);
}

TEST(UploadTick, NeedsASignedInClientAndTenSeconds) {
  TempDir dir;
  auto diagnostics = std::make_shared<Diagnostics>(droid::File(dir.path()));
  auto api = std::make_shared<Api>("https://127.0.0.1:9");
  HeldExecutor held;

  // Nobody signed in: nothing, however long the game runs.
  for (int i = 0; i < 5; ++i) {
    // The last tick is put 60 s back each time, so the interval cannot be what holds the upload
    // off; only the missing token can.
    diagnostics->setLastUploadTickForTesting(droid::System::nanoTime() - 60 * SECOND);
    tick(*diagnostics, api, held.executor);
  }
  EXPECT_EQ(held.executor.queued(), 0);
  EXPECT_FALSE(diagnostics->uploading());

  // Signed in: the first tick starts one task; the next, under 10 s later,
  // none.
  {
    // The token is changed under the mutex that belongs to it, as the API object is shared with
    // the upload task.
    std::lock_guard<std::mutex> hold(api->csrfMutex);
    api->csrfToken = "token";
  }
  // Zero makes the next tick due at once. The accepted tick then stores its own time, which is why
  // the value read below is greater than 0.
  diagnostics->setLastUploadTickForTesting(0);
  tick(*diagnostics, api, held.executor);
  EXPECT_EQ(held.executor.queued(), 1);
  EXPECT_TRUE(diagnostics->uploading());
  const int64_t accepted = diagnostics->lastUploadTick();
  EXPECT_GT(accepted, 0);
  // This tick comes too early and also meets a running upload. The step after it moves the time 11
  // s back, so that only the uploading flag is left to stop it.
  tick(*diagnostics, api, held.executor);
  EXPECT_EQ(held.executor.queued(), 1);

  // Due again while the upload still waits: none, and the time stays.
  const int64_t past = droid::System::nanoTime() - 11 * SECOND;
  diagnostics->setLastUploadTickForTesting(past);
  tick(*diagnostics, api, held.executor);
  EXPECT_EQ(held.executor.queued(), 1);
  // A tick turned away by the flag must not renew the time; otherwise each one would put off the
  // next upload by another ten seconds.
  EXPECT_EQ(diagnostics->lastUploadTick(), past);

  // The task ends (the web API cannot be reached) and frees the flag.
  held.release();
  ASSERT_TRUE(eventually([&] { return !diagnostics->uploading(); }));
}

// The flag is raised before the task is handed over, so a refusal by the executor has to lower it
// again, or no later tick could start an upload. The time of the attempt is kept, which leaves ten
// seconds between tries even while tasks are refused.
TEST(UploadTick, ARefusedTaskFreesTheFlag) {
  TempDir dir;
  auto diagnostics = std::make_shared<Diagnostics>(droid::File(dir.path()));
  auto api = std::make_shared<Api>("https://127.0.0.1:9");
  api->csrfToken = "token";
  droid::Executor executor("refusing", 0);
  executor.shutdown();
  tick(*diagnostics, api, executor);
  EXPECT_FALSE(diagnostics->uploading());
  EXPECT_GT(diagnostics->lastUploadTick(), 0);
  // A later due tick tries again.
  diagnostics->setLastUploadTickForTesting(0);
  tick(*diagnostics, api, executor);
  EXPECT_FALSE(diagnostics->uploading());
}

// --- Upload and send against the local world ------------------------------------------

class Upload : public ::testing::Test {
 protected:
  void SetUp() override {
    // The world gets only the path of the script here; each test writes the file later through
    // answers() and may replace it between two uploads. The client is already signed in when the
    // test body starts.
    world = std::make_unique<test::LocalWorld>(test::LocalWorld::UpdateKey::LEAVE,
                                               std::vector<std::string>{"--diagnostics", script});
    api = world->signIn();
    diagnostics = std::make_shared<Diagnostics>(droid::File(dir.path()));
  }
  // Maps a record kind to a status or a special behaviour of the world. Kinds that are not named
  // are accepted with 200, so "{}" accepts everything.
  void answers(const std::string& json) { writeText(script, json); }
  // The kinds of the records the world took, in order, and their status.
  std::vector<std::string> received() const {
    std::vector<std::string> out;
    for (const droid::JSONObject& line : world->log()) {
      // The world logs other requests as well, so only the diagnostics path is kept. The list
      // grows over the whole test and is not reset by a second flush.
      if (line.optString("path") != "/api/game/diagnostics") continue;
      out.push_back(line.optString("record") + " " + std::to_string(line.optInt("status", 0)));
    }
    return out;
  }
  // The bodies the world kept, oldest first.
  std::vector<droid::JSONObject> kept() const {
    std::vector<droid::JSONObject> out;
    // The files are numbered from 001, and the first missing number ends the list.
    for (int n = 1;; ++n) {
      char name[32];
      std::snprintf(name, sizeof name, "diagnostics/%03d.json", n);
      if (!exists(world->dir.file(name))) return out;
      out.emplace_back(diag_test::readText(world->dir.file(name)));
    }
  }
  void record(const std::string& name, const std::string& text) { writeText(dir / name, text); }

  // The order of these members matters: script is built from scratch, so scratch has to come
  // first. Destruction runs in reverse, so the world goes before the directory that holds its
  // script.
  TempDir scratch;
  const std::string script = scratch / "answers.json";
  TempDir dir;
  std::unique_ptr<test::LocalWorld> world;
  std::shared_ptr<Api> api;
  std::shared_ptr<Diagnostics> diagnostics;
};

const char* const METRICS_RECORD = R"({"schema":1,"kind":"metrics","fps":60})";
const char* const TRACE_RECORD = R"({"schema":1,"kind":"trace","area":"inventory"})";

// A 500 is taken as temporary and leaves the file for later, while 400 and 413 condemn the record
// itself, which moves to ".bad" with its text intact. The files go in a fixed order, legacy,
// crash, metrics, trace, and a failure does not stop those behind it.
TEST_F(Upload, DeliveredRecordsGoRefusedOnesAreSetAsideOthersStay) {
  record("diagnostic-legacy.json", crashRecord("unknown", "Legacy"));
  record("diagnostic-crash.json", crashRecord("main", "Crash"));
  record("diagnostic-metrics.json", METRICS_RECORD);
  record("diagnostic-trace-inventory.json", TRACE_RECORD);
  answers(R"({"crash": 500, "metrics": 400, "trace": 413})");
  diagnostics->flush(api);
  EXPECT_EQ(received(),
            (std::vector<std::string>{"crash 500", "crash 500", "metrics 400", "trace 413"}));
  EXPECT_TRUE(exists(dir / "diagnostic-legacy.json"));
  EXPECT_TRUE(exists(dir / "diagnostic-crash.json"));
  EXPECT_FALSE(exists(dir / "diagnostic-metrics.json"));
  EXPECT_EQ(diag_test::readText(dir / "diagnostic-metrics.json.bad"), METRICS_RECORD);
  EXPECT_EQ(diag_test::readText(dir / "diagnostic-trace-inventory.json.bad"), TRACE_RECORD);

  // The refused records are not sent again; delivered ones are deleted.
  answers("{}");
  diagnostics->flush(api);
  // Four requests came from the first flush and two from this one. The metrics and trace records
  // add none, since their files now end in ".bad".
  EXPECT_EQ(received().size(), 6u);
  EXPECT_EQ(received()[4], "crash 200");
  EXPECT_FALSE(exists(dir / "diagnostic-legacy.json"));
  EXPECT_FALSE(exists(dir / "diagnostic-crash.json"));
  EXPECT_EQ(diagnostics->pendingFailures(), 0);
}

// Without any HTTP answer there is no verdict on the record, so it must stay under its own name
// with its text unchanged, as after a 500.
TEST_F(Upload, AnUnreachableServerKeepsEveryRecord) {
  record("diagnostic-crash.json", crashRecord("main", "Crash"));
  auto refused = std::make_shared<Api>("https://127.0.0.1:9");
  refused->csrfToken = "token";
  diagnostics->flush(refused);
  EXPECT_EQ(diag_test::readText(dir / "diagnostic-crash.json"), crashRecord("main", "Crash"));
}

TEST_F(Upload, ARecordRewrittenDuringItsPostStaysForTheNextUpload) {
  record("diagnostic-crash.json", crashRecord("main", "First"));
  answers(R"({"crash": {"delay": 1.5}})");
  std::thread upload([&] { diagnostics->flush(api); });
  // The world has the body and holds its answer: a new crash comes.
  const bool arrived = eventually([&] { return exists(world->dir.file("diagnostics/001.json")); });
  // At this point the first body is stored by the world but its answer is held back for 1.5 s. The
  // later 200 applies to the first text only, so flush may not delete the file that now holds the
  // second.
  record("diagnostic-crash.json", crashRecord("worker", "Second"));
  upload.join();
  // The result is checked only after the join, because leaving the test with a joinable
  // std::thread would end the whole program.
  ASSERT_TRUE(arrived);
  EXPECT_EQ(diag_test::readText(dir / "diagnostic-crash.json"), crashRecord("worker", "Second"));
  answers("{}");
  diagnostics->flush(api);
  EXPECT_FALSE(exists(dir / "diagnostic-crash.json"));
  ASSERT_EQ(kept().size(), 2u);
  EXPECT_EQ(kept()[1].getString("thread"), "worker");
}

// The 9000 spaces are too long for a record and the other text does not parse. Both are set aside
// on the device without a request, so the world sees the metrics record alone. Files ending in
// ".bad" no longer count as pending failures.
TEST_F(Upload, UnreadableRecordsAreSetAsideAndTheRestStillGo) {
  record("diagnostic-legacy.json", std::string(9000, ' '));
  record("diagnostic-crash.json", "{not json");
  record("diagnostic-metrics.json", METRICS_RECORD);
  answers("{}");
  diagnostics->flush(api);
  EXPECT_EQ(received(), (std::vector<std::string>{"metrics 200"}));
  EXPECT_TRUE(exists(dir / "diagnostic-legacy.json.bad"));
  EXPECT_TRUE(exists(dir / "diagnostic-crash.json.bad"));
  EXPECT_FALSE(exists(dir / "diagnostic-metrics.json"));
  EXPECT_EQ(diagnostics->pendingFailures(), 0);
}

// Records with odd fields still count as pending, but only acceptable values reach the summary. An
// empty exception list gives the class "unknown", the hyphen in "my-thread" turns the thread into
// "unknown", and a legacy value of 1 is no boolean and reads as false.
TEST_F(Upload, FailureSummariesAreNeutralForOddRecords) {
  record("diagnostic-legacy.json", R"({"kind":"crash","exceptions":[]})");
  record("diagnostic-crash.json", R"({"kind":"crash","thread":"my-thread","legacy":1,)"
                                  R"("exceptions":[{"class":"java.io.IOException"}]})");
  EXPECT_EQ(diagnostics->pendingFailures(), 2);
  EXPECT_EQ(diagnostics->failures().toString(),
            R"([{"legacy":false,"thread":"unknown","class":"unknown"},)"
            R"({"legacy":false,"thread":"unknown","class":"java.io.IOException"}])");
  fs::remove(dir / "diagnostic-legacy.json");
  record("diagnostic-crash.json", crashRecord("main", "Crash"));
  EXPECT_EQ(diagnostics->pendingFailures(), 1);
  EXPECT_EQ(diagnostics->failures().toString(),
            R"([{"legacy":false,"thread":"main","class":"Crash"}])");
}

// The smallest live section that still puts a key of its own into the report.
const droid::JSONObject live() { return Json::obj("version", "1.0.74"); }

TEST_F(Upload, TheReportCarriesTheSummaryOfTheCrashRecordsItSent) {
  record("diagnostic-legacy.json", crashRecord("unknown", "Legacy", true));
  record("diagnostic-crash.json", crashRecord("main", "Crash"));
  answers("{}");
  const droid::JSONObject reply =
      diagnostics->send(api, live(), Json::obj("processPss", 1), Json::obj("data", 2));
  EXPECT_TRUE(Diagnostics::receipt(reply));
  EXPECT_EQ(received(), (std::vector<std::string>{"crash 200", "crash 200", "report 200"}));
  const droid::JSONObject report = kept().back();
  EXPECT_EQ(
      report.getJSONObject("failures").toString(),
      R"({"pending":2,"sent":2,"recent":[{"legacy":true,"thread":"unknown","class":"Legacy"},)"
      R"({"legacy":false,"thread":"main","class":"Crash"}]})");
  // The keys of the live section, here only "version", come right after the common ones and before
  // memory and storage.
  EXPECT_EQ(report.keys(), (std::vector<std::string>{"schema", "package", "code", "kind", "version",
                                                     "memory", "storage", "failures"}));

  // Nothing pending; and records the server keeps failing stay unsent.
  diagnostics->send(api, live(), Json::obj(), Json::obj());
  EXPECT_EQ(kept().back().getJSONObject("failures").toString(),
            R"({"pending":0,"sent":0,"recent":[]})");
  record("diagnostic-crash.json", crashRecord("main", "Crash"));
  answers(R"({"crash": 500})");
  diagnostics->send(api, live(), Json::obj(), Json::obj());
  // The report goes out although the crash record was refused. The default of -1 makes a missing
  // "sent" key fail the test instead of passing as 0.
  EXPECT_EQ(kept().back().getJSONObject("failures").optInt("sent", -1), 0);
}

// The size of the report is checked only after the pending records have gone, so a version of 8000
// characters costs the report but not the crash record.
TEST_F(Upload, AReportOverTheBoundSendsTheRecordsButNotItself) {
  record("diagnostic-crash.json", crashRecord("main", "Crash"));
  answers("{}");
  try {
    diagnostics->send(api, Json::obj("version", std::string(8000, 'v')), Json::obj(), Json::obj());
    FAIL() << "sent";
  } catch (const droid::IOException& e) {
    EXPECT_STREQ(e.what(), "Diagnostic bound");
  }
  EXPECT_EQ(received(), (std::vector<std::string>{"crash 200"}));
}

// An accepted request is not enough: send also checks the reply, and an unusable receipt is
// reported as an IOException, so the caller cannot take the report for delivered.
TEST_F(Upload, AMalformedReceiptFailsTheSend) {
  answers(R"({"report": "bad"})");
  try {
    diagnostics->send(api, live(), Json::obj(), Json::obj());
    FAIL() << "accepted";
  } catch (const droid::IOException& e) {
    EXPECT_STREQ(e.what(), "Diagnostic receipt");
  }
}

// A reference has exactly six characters, so five or seven fail. Lower case fails as well, and so
// do the letters I, L, O and U. The time may be a number or a numeric string but must be above 0,
// and 253402300800 is already too large. If either field is missing, the receipt is invalid.
TEST(Receipt, ReferenceAndTimeAreChecked) {
  const struct {
    const char* reply;
    bool valid;
  } cases[] = {
      {R"({"reference":"7K3M9Q","receivedAt":1718000000.5})", true},
      {R"({"reference":"7K3M9Q","receivedAt":"1718000000"})", true},
      {R"({"reference":"7k3m9q","receivedAt":1718000000.5})", false},
      {R"({"reference":"7K3M9I","receivedAt":1718000000.5})", false},
      {R"({"reference":"7K3M9L","receivedAt":1718000000.5})", false},
      {R"({"reference":"7K3M9O","receivedAt":1718000000.5})", false},
      {R"({"reference":"7K3M9U","receivedAt":1718000000.5})", false},
      {R"({"reference":"7K3M9","receivedAt":1718000000.5})", false},
      {R"({"reference":"7K3M9QA","receivedAt":1718000000.5})", false},
      {R"({"reference":"7K3M9Q","receivedAt":0})", false},
      {R"({"reference":"7K3M9Q","receivedAt":-5})", false},
      {R"({"reference":"7K3M9Q"})", false},
      {R"({"reference":"7K3M9Q","receivedAt":1e300})", false},
      {R"({"reference":"7K3M9Q","receivedAt":253402300800})", false},
      {R"({"receivedAt":1718000000.5})", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Diagnostics::receipt(droid::JSONObject(c.reply)), c.valid) << c.reply;
  }
}

TEST_F(Upload, ClosingTheClientEndsAnUploadInFlight) {
  answers(R"({"crash": {"delay": 10}})");
  record("diagnostic-crash.json", crashRecord("main", "Crash"));
  std::thread upload([&] { diagnostics->flush(api); });
  // Once the body has reached the world, the upload is certainly waiting for an answer that is
  // held back for 10 s, so the close below hits a request in flight.
  ASSERT_TRUE(eventually([&] { return exists(world->dir.file("diagnostics/001.json")); }));
  const auto start = std::chrono::steady_clock::now();
  api->close();
  upload.join();
  // Had close() not broken the request off, the join would have taken about 10 s. No answer
  // arrived, so the record counts as undelivered and its file stays.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  EXPECT_TRUE(exists(dir / "diagnostic-crash.json"));
}

}  // namespace
}  // namespace orvek
