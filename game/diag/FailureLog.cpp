/*
 * Describes failures as JSON entries and keeps them in a list that is held in memory and stored as
 * one file. An entry is built first, without the lock; then, under the lock of the process-wide
 * state, the target file's list is loaded unless it is already held, the entry is merged in and
 * `unwritten` is set. The write follows at once for the calls that ask for it, else on the writer
 * thread. A successful write clears the flag, so of several queued writes the first can store all
 * entries and the later ones find nothing to do.
 */
#include "game/diag/FailureLog.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <typeinfo>
#include <unordered_set>

#include "droid/data/streams.h"
#include "droid/lang/jstr.h"
#include "droid/lang/numbers.h"
#include "droid/lang/system.h"
#include "droid/lang/unicode.h"
#include "game/common/Saturated.h"
#include "game/net/Api.h"
#include "game/net/BuildInfo.h"

namespace orvek {

namespace {

constexpr int TEXT_LIMIT = 300;
// Depths 0 to 2 are described, each with a heading, at most 8 frame lines and one line for the
// rest, so a trace has at most 30 lines.
constexpr int TRACE_DEPTH = 3;
constexpr size_t TRACE_FRAMES = 8;
const char* const TAG = "OrvekDiag";

// Calls `fn` with the held std::exception; `fallback` for an empty pointer or
// any other thrown value.
template <class Result, class Fn>
Result withException(const std::exception_ptr& failure, Result fallback, Fn fn) {
  if (!failure) return fallback;
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    // Runs inside the handler, where the reference is valid. What `fn` itself throws goes to the
    // caller, as the handler below only covers the rethrow.
    return fn(e);
  } catch (...) {
    return fallback;
  }
}

// The log's process-wide state; everything in it is guarded by `lock`.
struct State {
  // Not recursive: code that holds it must not call add() or read(), which take it themselves.
  std::mutex lock;
  bool loaded = false;
  droid::File loadedFrom;
  std::vector<droid::JSONObject> entries;
  // True while `entries` holds a change that no write has stored yet.
  bool unwritten = false;
};

State& state() {
  // Created on first use and never deleted, so a thread that still records while the process exits
  // does not meet a destroyed mutex or list.
  static State* const instance = new State();
  return *instance;
}

SerialWorker& writer() {
  static SerialWorker* const worker = new SerialWorker("Orvek-FailureLog", 0);
  return *worker;
}

// The caller holds the lock. After a failed write `unwritten` stays true, so the entries wait in
// memory for the next write.
void writeQuietly(State& s, const droid::File& target) {
  try {
    FailureLog::write(target, s.entries);
    s.unwritten = false;
  } catch (const droid::IOException& e) {
    droid::Log::w(TAG, std::string("Failure log not written: ") + e.what());
  }
}

// The entries the file stores (FailureLog::read without the log's state).
std::vector<droid::JSONObject> readStored(const droid::File& file) {
  std::vector<droid::JSONObject> list;
  if (!file.isFile()) return list;
  const std::vector<uint8_t> bytes = droid::Files::readAllBytes(file);
  try {
    droid::JSONArray array(droid::jstr::fromUtf8Bytes(bytes));
    const int n = array.length();
    list.reserve(n);
    // One element that is not an object makes the whole file unreadable; the JSON failure is kept
    // as the cause of the IOException, the type loadLocked() handles.
    for (int i = 0; i < n; ++i) list.push_back(array.getJSONObject(i));
  } catch (const droid::JSONException&) {
    throw droid::IOException("Failure log unreadable", std::current_exception());
  }
  return list;
}

// Puts the log of `target` into the state, under its lock. An unreadable
// file is set aside as ".bad" and the log restarts with a "log" entry.
void loadLocked(State& s, const droid::File& target, long long at) {
  if (s.loaded && s.loadedFrom == target) return;
  // What the previous file has not stored yet goes there before it is left.
  if (s.loaded && s.unwritten) writeQuietly(s, s.loadedFrom);
  std::vector<droid::JSONObject> list;
  try {
    list = readStored(target);
  } catch (const droid::IOException& e) {
    list.clear();
    FailureLog::merge(list, FailureLog::entry("log", e, at));
    droid::File bad(target.getPath() + ".bad");
    const bool moved = target.renameTo(bad);
    droid::Log::w(TAG, std::string("Failure log unreadable (") + e.what() + ")" +
                           (moved ? ", set aside as " + bad.getName() : ""));
  }
  s.entries = std::move(list);
  s.loadedFrom = target;
  s.loaded = true;
  s.unwritten = !s.entries.empty();
}

void addLocked(State& s, const droid::File& target, const droid::JSONObject& entry) {
  // Loading comes first because it may replace the whole list; an entry merged before it would be
  // lost or land in another file's log.
  loadLocked(s, target, entry.optLong("at", 0));
  FailureLog::merge(s.entries, entry);
  s.unwritten = true;
}

}  // namespace

// --- Describing --------------------------------------------------------------

std::string NativeFrame::toString() const {
  return module + "+0x" + droid::jstr::toHexString(offset);
}

std::string FailureLog::className(const std::exception& e) {
  if (auto* t = dynamic_cast<const droid::Throwable*>(&e)) return t->javaName();
  const char* raw = typeid(e).name();
  if (*raw == '*') ++raw;
  int status = 0;
  // The demangler allocates its result with malloc, so it is copied and freed here.
  // "St13runtime_error" becomes "std::runtime_error"; a name it cannot read is returned mangled.
  char* readable = abi::__cxa_demangle(raw, nullptr, nullptr, &status);
  if (status != 0 || readable == nullptr) {
    std::free(readable);
    return raw;
  }
  std::string name(readable);
  std::free(readable);
  return name;
}

std::string FailureLog::className(std::exception_ptr failure) {
  return withException<std::string>(failure, "unknown",
                                    [](const std::exception& e) { return className(e); });
}

std::optional<std::string> FailureLog::message(const std::exception& e) {
  std::string text = e.what();
  if (text.empty()) return std::nullopt;
  return text;
}

std::optional<std::string> FailureLog::message(std::exception_ptr failure) {
  return withException<std::optional<std::string>>(
      failure, std::nullopt, [](const std::exception& e) { return message(e); });
}

std::exception_ptr FailureLog::cause(const std::exception& e) {
  // Only a droid::Throwable gives a cause here; a std::nested_exception is not followed, so such a
  // chain ends at the outer exception.
  if (auto* t = dynamic_cast<const droid::Throwable*>(&e)) return t->getCause();
  return nullptr;
}

std::exception_ptr FailureLog::cause(std::exception_ptr failure) {
  return withException<std::exception_ptr>(failure, nullptr,
                                           [](const std::exception& e) { return cause(e); });
}

int FailureLog::httpStatus(const std::exception& e) {
  if (auto* h = dynamic_cast<const Api::HttpFailure*>(&e)) return h->status;
  return -1;
}

int FailureLog::httpStatus(std::exception_ptr failure) {
  return withException<int>(failure, -1, [](const std::exception& e) { return httpStatus(e); });
}

std::vector<NativeFrame> FailureLog::frames(const std::exception& e) {
  if (auto* c = dynamic_cast<const NativeCrash*>(&e)) return c->frames;
  return {};
}

// The visitor gets an exception with its depth, 0 for `e` itself, and stops the walk by returning
// false. The walk also ends at a cause that is not a std::exception, and at an object seen before,
// so a chain that loops back does not run forever.
void FailureLog::forEachInChain(const std::exception& e,
                                const std::function<bool(const std::exception&, int)>& visit) {
  std::unordered_set<const void*> seen;
  std::vector<std::exception_ptr> alive;  // keeps every rethrown cause until the walk ends
  const std::exception* current = &e;
  for (int depth = 0; current != nullptr; ++depth) {
    if (!seen.insert(current).second || !visit(*current, depth)) break;
    std::exception_ptr next = cause(*current);
    current = nullptr;
    if (next) {
      // Stored before the rethrow because `current` points into the exception after the handler
      // has ended; without this owner it could dangle, and a freed address could be reused and
      // look like one already seen.
      alive.push_back(next);
      try {
        std::rethrow_exception(next);
      } catch (const std::exception& c) {
        current = &c;  // the object lives on in `alive`
      } catch (...) {
      }
    }
  }
}

droid::JSONArray FailureLog::trace(const std::exception& e) {
  droid::JSONArray lines;
  forEachInChain(e, [&](const std::exception& current, int depth) {
    if (depth == TRACE_DEPTH) return false;
    std::string heading = depth > 0 ? "Caused by: " : "";
    heading += className(current);
    const std::string text = cut(current.what(), TEXT_LIMIT);
    if (!text.empty()) heading += ": " + text;
    lines.put(heading);
    const std::vector<NativeFrame> stack = frames(current);
    for (size_t i = 0; i < stack.size() && i < TRACE_FRAMES; ++i) {
      lines.put("  at " + stack[i].toString());
    }
    if (stack.size() > TRACE_FRAMES) {
      lines.put("  \u2026 " + std::to_string(stack.size() - TRACE_FRAMES));
    }
    return true;
  });
  return lines;
}

droid::JSONArray FailureLog::trace(std::exception_ptr failure) {
  return withException<droid::JSONArray>(failure, droid::JSONArray(),
                                         [](const std::exception& e) { return trace(e); });
}

// Makes one line of at most `limit` UTF-16 units; the ellipsis comes on top, so "abcdef" cut to 3
// gives "abc" and the ellipsis, 4 units.
std::string FailureLog::cut(const std::string& text, int limit) {
  std::string line = droid::jstr::replace(text, u'\r', u' ');
  line = droid::jstr::replace(line, u'\n', u' ');
  line = droid::jstr::trim(line);
  if (droid::jstr::length(line) <= limit) return line;
  // A limit of 0 or less has no last character to look at, so this has to come before charAt().
  if (limit <= 0) return "\u2026";
  int end = limit;
  // Never leave half of a surrogate pair at the end.
  const char16_t before = droid::jstr::charAt(line, end - 1);
  const char16_t after = droid::jstr::charAt(line, end);
  // With limit 3 and a text of "ab", a surrogate pair and "c", units 2 and 3 are the pair's
  // halves; the cut moves back to 2 and keeps "ab".
  if (before >= 0xD800 && before <= 0xDBFF && after >= 0xDC00 && after <= 0xDFFF) --end;
  return droid::jstr::substring(line, 0, end) + "\u2026";
}

std::string FailureLog::stage(const std::string& name) {
  for (std::string_view s : STAGES) {
    if (s == name) return std::string(s);
  }
  // record() and its siblings build the entry first, so an unknown stage throws to their caller
  // before the log is touched.
  throw droid::IllegalArgumentException("Failure stage " + name);
}

droid::JSONObject FailureLog::entry(const std::string& stageName, const std::string& error,
                                    int status, const std::string& messageText,
                                    const droid::JSONArray& traceLines, long long at) {
  droid::JSONObject e;
  e.put("at", at);
  e.put("last", at);
  e.put("count", 1);
  e.put("stage", stage(stageName));
  e.put("version", BuildInfo::VERSION);
  e.put("error", cut(error, TEXT_LIMIT));
  e.put("message", cut(messageText, TEXT_LIMIT));
  if (traceLines) e.put("trace", traceLines);
  // Negative stands for no HTTP status and is left out; same() reads the gap as -1 again.
  if (status >= 0) e.put("status", status);
  return e;
}

droid::JSONObject FailureLog::entry(const std::string& stageName, const std::exception& failure,
                                    long long at) {
  return entry(stageName, className(failure), httpStatus(failure), failure.what(), trace(failure),
               at);
}

droid::JSONObject FailureLog::entry(const std::string& stageName, std::exception_ptr failure,
                                    long long at) {
  if (!failure) throw droid::NullPointerException("error");
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    return entry(stageName, e, at);
  } catch (...) {
    return entry(stageName, "unknown", -1, "", droid::JSONArray(), at);
  }
}

// --- Storing -----------------------------------------------------------------

bool FailureLog::same(const droid::JSONObject& a, const droid::JSONObject& b) {
  // Times, count and trace are not compared: a repeat with another trace still counts as the same
  // failure, and the first trace stays.
  return a.optString("stage") == b.optString("stage") &&
         a.optString("error") == b.optString("error") &&
         a.optString("message") == b.optString("message") &&
         intOf(a, "status", -1) == intOf(b, "status", -1) &&
         a.optString("version") == b.optString("version");
}

void FailureLog::merge(std::vector<droid::JSONObject>& list, const droid::JSONObject& entry) {
  // Only the newest entry is compared, which keeps the order of events: A, A, B, A becomes A with
  // count 2, B, then a new A.
  if (!list.empty() && same(list.back(), entry)) {
    droid::JSONObject& last = list.back();
    // A stored entry without a usable count stands for one occurrence.
    last.put("count", intOf(last, "count", 1) + 1);
    last.put("last", entry.optLong("last", entry.optLong("at", 0)));
    return;
  }
  // Above LIMIT the oldest entries go; it takes a loop because a stored file may bring in more
  // than one too many.
  list.push_back(entry);
  while (static_cast<int>(list.size()) > LIMIT) list.erase(list.begin());
}

std::vector<droid::JSONObject> FailureLog::read(const droid::File& file) {
  {
    // The log as it stands: what a record holds and its write on the writer
    // thread has not stored yet goes to the file first.
    State& s = state();
    // Released before the file is read. loadLocked() runs with this lock held, so it calls
    // readStored() instead; read() would block on itself there. If the write fails, the caller
    // gets the file's older content.
    std::lock_guard<std::mutex> hold(s.lock);
    if (s.loaded && s.loadedFrom == file && s.unwritten) writeQuietly(s, file);
  }
  return readStored(file);
}

void FailureLog::write(const droid::File& file, const std::vector<droid::JSONObject>& list) {
  droid::JSONArray array;
  for (const droid::JSONObject& e : list) array.put(e);
  const std::vector<uint8_t> bytes = droid::jstr::utf8Bytes(array.toString());
  const droid::File temporary(file.getPath() + ".next");
  // A list that could not be written whole (a full disk) is not left behind.
  droid::Files::writeReplacing(temporary, file, bytes);
}

void FailureLog::add(const droid::File& folder, const droid::JSONObject& entry, bool now) {
  const droid::File target(folder, FILE);
  State& s = state();
  std::unique_lock<std::mutex> hold(s.lock);
  addLocked(s, target, entry);
  if (now) {
    writeQuietly(s, target);
    return;
  }
  hold.unlock();
  try {
    const std::string path = target.getPath();
    writer().execute(droid::Runnable([path] {
      State& st = state();
      std::lock_guard<std::mutex> guard(st.lock);
      const droid::File file(path);
      // Checked again because the state may have changed since queueing: an earlier write may have
      // stored the entry, or another folder's log may be loaded, in which case loadLocked()
      // already tried to store this one.
      if (st.loaded && st.loadedFrom == file && st.unwritten) writeQuietly(st, file);
    }));
  } catch (const droid::RuntimeException&) {
    // A refused task leaves the entry in memory for the next write.
  }
}

void FailureLog::record(const droid::File& folder, const std::string& stageName,
                        std::exception_ptr failure) {
  const long long at = droid::System::currentTimeMillis();
  add(folder, entry(stageName, failure, at), false);
}

void FailureLog::record(const droid::File& folder, const std::string& stageName,
                        const std::exception& failure) {
  const long long at = droid::System::currentTimeMillis();
  add(folder, entry(stageName, failure, at), false);
}

void FailureLog::record(const droid::File& folder, const std::string& stageName,
                        const std::exception& failure, long long at) {
  add(folder, entry(stageName, failure, at), false);
}

void FailureLog::record(const droid::File& folder, const std::string& stageName,
                        std::exception_ptr failure, long long at) {
  add(folder, entry(stageName, failure, at), false);
}

void FailureLog::recordNow(const droid::File& folder, const std::string& stageName,
                           const std::exception& failure, long long at) {
  add(folder, entry(stageName, failure, at), true);
}

void FailureLog::recordNow(const droid::File& folder, const std::string& stageName,
                           std::exception_ptr failure, long long at) {
  add(folder, entry(stageName, failure, at), true);
}

namespace {

// Does not wait for the lock, so a caller that must not block gets false while another thread is
// using the log. True means the entry is in the list; the write after it may still have failed.
bool tryAddNow(const droid::File& folder, const droid::JSONObject& entry) {
  const droid::File target(folder, FailureLog::FILE);
  State& s = state();
  std::unique_lock<std::mutex> hold(s.lock, std::try_to_lock);
  if (!hold.owns_lock()) return false;
  addLocked(s, target, entry);
  writeQuietly(s, target);
  return true;
}

}  // namespace

bool FailureLog::tryRecordNow(const droid::File& folder, const std::string& stageName,
                              const std::exception& failure, long long at) {
  return tryAddNow(folder, entry(stageName, failure, at));
}

bool FailureLog::tryRecordNow(const droid::File& folder, const std::string& stageName,
                              std::exception_ptr failure, long long at) {
  return tryAddNow(folder, entry(stageName, failure, at));
}

void FailureLog::note(const droid::File& folder, const std::string& stageName,
                      const std::string& error, const std::string& messageText) {
  const long long at = droid::System::currentTimeMillis();
  // For a failure without an exception: -1 leaves the status out and the trace has no lines.
  add(folder, entry(stageName, error, -1, messageText, droid::JSONArray(), at), false);
}

}  // namespace orvek
