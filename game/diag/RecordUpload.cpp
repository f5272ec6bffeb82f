// The upload of the record files to the web API, the import of the crash
// text that older clients left behind, and the summaries of the crash
// records that the support report shows.
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <variant>

#include "droid/data/streams.h"
#include "droid/lang/exceptions.h"
#include "droid/lang/jregex.h"
#include "droid/lang/jstr.h"
#include "droid/lang/numbers.h"
#include "droid/lang/system.h"
#include "droid/lang/unicode.h"
#include "game/common/Json.h"
#include "game/diag/CrashRecord.h"
#include "game/diag/Diagnostics.h"
#include "game/diag/FailureLog.h"
#include "game/net/Api.h"

namespace orvek {

namespace {

constexpr int LEGACY_EXCEPTIONS = 4;
constexpr int LEGACY_FRAMES = 24;

bool isClassLine(const std::string& line) {
  return !line.empty() && detail::isIdentifier(line.data(), line.size());
}

// Whether the text is "-?[0-9]{1,8}".
bool isLineNumber(const std::string& text) {
  const size_t start = !text.empty() && text[0] == '-' ? 1 : 0;
  const size_t digits = text.size() - start;
  // A lone minus leaves no digits and fails. At most eight digits keep the value well within a
  // long: "-2" and "12345678" pass, "123456789" does not.
  if (digits < 1 || digits > 8) return false;
  for (size_t i = start; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

// Exactly `count` bytes of the file; EOFException when it ends early.
std::vector<unsigned char> readExactly(const droid::File& file, int count) {
  droid::FileInputStream in(file);
  std::vector<unsigned char> bytes(static_cast<size_t>(count));
  int done = 0;
  try {
    // One read may deliver fewer bytes than asked for, so the next goes on from `done`.
    while (done < count) {
      const int n = in.read(bytes.data(), done, count - done);
      if (n < 0) throw droid::EOFException("");
      done += n;
    }
  } catch (...) {
    in.close();
    throw;
  }
  in.close();
  return bytes;
}

// Clears the upload flag however the task ends.
struct UploadDone {
  std::atomic<uint8_t>& flag;
  ~UploadDone() { flag.exchange(0); }
};

}  // namespace

const std::array<const char*, 2> Diagnostics::FAILURES = {Diagnostics::LEGACY, Diagnostics::CRASH};
const std::array<const char*, 4> Diagnostics::RECORDS = {Diagnostics::LEGACY, Diagnostics::CRASH,
                                                         Diagnostics::METRICS, Diagnostics::TRACE};

// Turns the old text into a crash record line by line: a class line opens an exception entry, and
// the indented lines after it become its frames. A line of any other form is skipped, so a damaged
// text still gives a record, at worst one with no exceptions.
droid::JSONObject Diagnostics::legacy(const std::vector<unsigned char>& text) const {
  droid::JSONObject record = base("crash");
  record.put("legacy", true);
  record.put("thread", "unknown");
  droid::JSONArray exceptions;
  droid::JSONArray frames(nullptr);
  const std::string decoded = droid::jstr::fromUtf8Bytes(text);
  for (const std::string& line : droid::jstr::split(decoded, "\n", 0)) {
    if (isClassLine(line) && exceptions.length() < LEGACY_EXCEPTIONS) {
      frames = droid::JSONArray();
      // The entry takes the array while it is still empty, and the frame lines that follow fill it
      // through `frames`.
      exceptions.put(orvek::Json::obj("class", identifier(line), "frames", frames));
      continue;
    }
    if (!frames || !droid::jstr::startsWith(line, "  ")) continue;
    const std::string t = droid::jstr::trim(line);
    const int colon = droid::jstr::lastIndexOf(t, u':');
    if (colon < 0) continue;
    const int dot = droid::jstr::lastIndexOf(droid::jstr::substring(t, 0, colon), u'.');
    if (dot <= 0) continue;
    const std::string number = droid::jstr::substring(t, colon + 1);
    if (!isLineNumber(number) || frames.length() >= LEGACY_FRAMES) continue;
    frames.put(orvek::Json::obj("class", identifier(droid::jstr::substring(t, 0, dot)), "method",
                                identifier(droid::jstr::substring(t, dot + 1, colon)), "line",
                                droid::jstr::parseLong(number, 10)));
  }
  record.put("exceptions", exceptions);
  return record;
}

// Runs from `prepare` and again at the start of each upload task; once the text has been removed,
// a call returns at once.
void Diagnostics::importLegacy() {
  std::lock_guard<std::recursive_mutex> hold(recordLock_);
  const droid::File text(files_, LEGACY_TEXT);
  if (!text.isFile()) return;
  try {
    const long long length = text.length();
    // A text longer than READ_LIMIT is cut to its first READ_LIMIT bytes, and a negative length
    // counts as 0.
    const int count =
        static_cast<int>(length < READ_LIMIT ? (length < 0 ? 0 : length) : READ_LIMIT);
    save(LEGACY, legacy(readExactly(text, count)));
    // Only after `save` has returned: if it throws, the text must still be there to import.
    text.remove();
  } catch (const std::exception& e) {
    // The text stays for the next attempt.
    droid::Log::w("OrvekDiag",
                  std::string("Old crash text not imported: ") + FailureLog::className(e));
  } catch (...) {
    droid::Log::w("OrvekDiag", "Old crash text not imported");
  }
}

// Needs an instance held by a shared_ptr, since shared_from_this throws otherwise. An exception
// from the executor reaches the caller here, unlike in `tick`.
void Diagnostics::prepare(droid::Executor& executor) {
  std::shared_ptr<Diagnostics> self = shared_from_this();
  executor.execute(droid::Runnable([self] { self->importLegacy(); }));
}

// Can be called often: it returns early unless there is an api with a token, the period has passed
// and no earlier upload is still running. The work itself, network included, is handed to the
// executor with the figures as they were at this call.
void Diagnostics::tick(const std::shared_ptr<Api>& api, droid::Executor& executor,
                       long long presentedFrames, float fps, int width, int height, int camera,
                       long long animationDefinitions, long long visibleAnimatedTiles,
                       long long animatedUvTransitions, long long animationClockSteps) {
  if (!api) return;
  {
    std::lock_guard<std::mutex> hold(api->csrfMutex);
    if (api->csrfToken.empty()) return;
  }
  const long long now = droid::System::nanoTime();
  if (now - lastUploadTick_ < UPLOAD_PERIOD_NANOS) return;
  uint8_t idle = 0;
  // The exchange lets one caller through until the flag is cleared. It comes before the time is
  // stored, so a tick that finds an upload still running leaves the time alone and the next tick
  // may try again.
  if (!uploading_.compare_exchange_strong(idle, 1)) return;
  lastUploadTick_ = now;
  std::shared_ptr<Diagnostics> self = shared_from_this();
  try {
    executor.execute(droid::Runnable([self, api, presentedFrames, fps, width, height, camera,
                                      animationDefinitions, visibleAnimatedTiles,
                                      animatedUvTransitions, animationClockSteps] {
      UploadDone done{self->uploading_};
      try {
        // Import and metrics come before `flush`, so that what they write goes out in this same
        // upload.
        self->importLegacy();
        if (presentedFrames > 0 && std::isfinite(fps)) {
          try {
            self->save(METRICS, self->metrics(presentedFrames, fps, width, height, camera,
                                              animationDefinitions, visibleAnimatedTiles,
                                              animatedUvTransitions, animationClockSteps));
          } catch (const droid::IOException&) {
            // A metrics record over the bound is not written; the rest goes.
          }
        }
        self->flush(api);
      } catch (const std::exception& e) {
        droid::Log::w("OrvekDiag", "Upload ended early: " + FailureLog::className(e));
      } catch (...) {
        droid::Log::w("OrvekDiag", "Upload ended early");
      }
    }));
  } catch (...) {
    // A refused task frees the flag; the time stays.
    uploading_.exchange(0);
  }
}

// Uploads each record that loads and removes its file once the call has succeeded. Each name has
// its own try, so a failure with one still leaves the others their turn.
void Diagnostics::flush(const std::shared_ptr<Api>& api) {
  for (const char* name : RECORDS) {
    try {
      std::vector<uint8_t> sent;
      const droid::JSONObject record = load(name, sent);
      if (!record) continue;
      bool refused = false;
      int status = 0;
      try {
        // The record lock is not taken until the call is over, so a slow request does not keep
        // other threads from the records; the price is the comparison with `sent` below.
        api->call(UPLOAD_PATH, record);
      } catch (const Api::HttpFailure& failure) {
        // 400 and 413 reject the record itself, and the same bytes would meet the same answer, so
        // it is set aside. Any other status, such as 503, goes to the outer catch and leaves the
        // file for a retry.
        if (failure.status != 400 && failure.status != 413) throw;
        refused = true;
        status = failure.status;
      }
      std::lock_guard<std::recursive_mutex> hold(recordLock_);
      const droid::File file(files_, name);
      // A record rewritten meanwhile is newer: it stays for the next upload.
      if (!file.isFile() || read(file) != sent) continue;
      if (refused) {
        setAside(file, "refused with HTTP " + std::to_string(status));
      } else {
        file.remove();
      }
    } catch (const std::exception& e) {
      // The record stays for a later upload.
      droid::Log::w("OrvekDiag",
                    std::string("Record ") + name + " not uploaded: " + FailureLog::className(e));
    }
  }
}

// Counts files by presence, 0 to 2, without loading them, so it can exceed the length of
// `failures`, which passes over a record that does not load.
int Diagnostics::pendingFailures() const {
  std::lock_guard<std::recursive_mutex> hold(recordLock_);
  int count = 0;
  for (const char* name : FAILURES) {
    if (droid::File(files_, name).isFile()) ++count;
  }
  return count;
}

droid::JSONArray Diagnostics::failures() {
  std::lock_guard<std::recursive_mutex> hold(recordLock_);
  droid::JSONArray out;
  for (const char* name : FAILURES) {
    const droid::JSONObject record = load(name);
    if (!record) continue;
    // A record of an unexpected shape is summarised neutrally.
    const droid::JSONArray exceptions = record.optJSONArray("exceptions");
    const droid::JSONObject first = exceptions && exceptions.length() > 0
                                        ? exceptions.optJSONObject(0)
                                        : droid::JSONObject(nullptr);
    const droid::Obj thread = record.opt("thread");
    const droid::Obj legacy = record.opt("legacy");
    const droid::Obj className = first ? first.opt("class") : droid::Obj();
    out.put(orvek::Json::obj(
        "legacy", std::holds_alternative<bool>(legacy) && std::get<bool>(legacy), "thread",
        std::holds_alternative<std::string>(thread) ? identifier(std::get<std::string>(thread))
                                                    : std::string("unknown"),
        "class",
        std::holds_alternative<std::string>(className)
            ? identifier(std::get<std::string>(className))
            : std::string("unknown")));
  }
  return out;
}

droid::JSONObject Diagnostics::report(const droid::JSONObject& live,
                                      const droid::JSONObject& memory,
                                      const droid::JSONObject& storage,
                                      const droid::JSONObject& failures) const {
  droid::JSONObject record = base("report");
  orvek::Json::merge(record, live);
  orvek::Json::merge(record, orvek::Json::objv({droid::Obj("memory"), droid::Obj(memory),
                                                droid::Obj("storage"), droid::Obj(storage),
                                                droid::Obj("failures"), droid::Obj(failures)}));
  return record;
}

bool Diagnostics::receipt(const droid::JSONObject& reply) {
  if (!reply) return false;
  if (!droid::jstr::matches(reply.optString("reference", ""), REFERENCE)) return false;
  const double at = reply.optDouble("receivedAt", 0.0);
  return std::isfinite(at) && at > 0 && at < RECEIPT_END;
}

droid::JSONObject Diagnostics::send(const std::shared_ptr<Api>& api, const droid::JSONObject& live,
                                    const droid::JSONObject& memory,
                                    const droid::JSONObject& storage) {
  // Taken before the upload, because `flush` removes the files these summaries are read from.
  const droid::JSONArray recent = failures();
  flush(api);
  const long long pending = recent.length();
  const long long left = pendingFailures();
  // Two failures found and one file left after the upload give pending 2 and sent 1. The floor at
  // 0 covers a higher count afterwards: none found and one left would give -1.
  const droid::JSONObject summary =
      orvek::Json::obj("pending", pending, "sent", std::max(0LL, pending - left), "recent", recent);
  const droid::JSONObject record = report(live, memory, storage, summary);
  // Comes before the call, so that an exception here keeps the report from going out.
  bounded(record);
  droid::JSONObject reply = api->call(UPLOAD_PATH, record);
  if (!receipt(reply)) throw droid::IOException("Diagnostic receipt");
  return reply;
}

}  // namespace orvek
