#pragma once
// Failures of the client, described and kept.
//
// The describing half turns any exception into a class name, a message, its
// causes, an HTTP status, native frames, a trace of text lines and one failure
// entry (a JSON object). It is pure and may run on any thread, also one that
// is handling a crash.
//
// The storing half keeps the most recent failures in the small file
// "diagnostic-failures.json" of the files folder: at most 40 entries, oldest
// first, a failure that repeats at once counted into the last entry. Every
// operation may be called from any thread; writes happen on the worker
// "Orvek-FailureLog" (record) or before returning (recordNow).
//
// The forms that take a context read its files folder (getFilesDir); the forms
// that take a folder are for callers that hold the folder itself.

#include <array>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "droid/data/io.h"
#include "droid/data/json.h"
#include "droid/lang/exceptions.h"

namespace orvek {

// One native stack frame: the file name of the module that holds the code
// address and the address's offset into it ("unknown" and the absolute
// address when no module holds it).
struct NativeFrame {
  std::string module;
  long long offset = 0;

  // module + "+0x" + the offset in lower-case hexadecimal.
  std::string toString() const;
};

// The exception that carries a native crash: named after its exception code
// ("EXCEPTION_ACCESS_VIOLATION"), with the call stack, innermost first.
class NativeCrash : public droid::RuntimeException {
 public:
  NativeCrash(const std::string& message, std::string codeName, std::vector<NativeFrame> stack)
      : droid::RuntimeException(message), name(std::move(codeName)), frames(std::move(stack)) {}
  const char* javaName() const noexcept override { return name.c_str(); }

  std::string name;
  std::vector<NativeFrame> frames;
};

class FailureLog {
 public:
  FailureLog() = delete;

  // The stages under which a failure may be recorded.
  static constexpr std::array<std::string_view, 11> STAGES = {
      "update",     "install", "account", "catalog", "start",   "world",
      "connection", "game",    "crash",   "log",     "worldMap"};
  // The log file inside the files folder.
  static constexpr const char* FILE = "diagnostic-failures.json";
  // The most entries the log keeps.
  static constexpr int LIMIT = 40;

  // --- Describing ------------------------------------------------------------

  // javaName() for the droid family, else the readable C++ type name.
  static std::string className(const std::exception& e);
  // "unknown" for an empty pointer or a value that is not a std::exception.
  static std::string className(std::exception_ptr failure);
  // what(), or nothing when it is empty.
  static std::optional<std::string> message(const std::exception& e);
  static std::optional<std::string> message(std::exception_ptr failure);
  // The cause held by a droid::Throwable; empty otherwise.
  static std::exception_ptr cause(const std::exception& e);
  static std::exception_ptr cause(std::exception_ptr failure);
  // Calls visit with the failure and then each cause in turn (depth 0, 1, …),
  // each exception once, until visit answers false or the chain ends.
  static void forEachInChain(const std::exception& e,
                             const std::function<bool(const std::exception&, int)>& visit);
  // The status of a web API failure; -1 otherwise.
  static int httpStatus(const std::exception& e);
  static int httpStatus(std::exception_ptr failure);
  // The frames of a NativeCrash; none otherwise.
  static std::vector<NativeFrame> frames(const std::exception& e);
  // Heading and frame lines of the exception and at most two causes.
  static droid::JSONArray trace(const std::exception& e);
  static droid::JSONArray trace(std::exception_ptr failure);
  // One line of at most `limit` UTF-16 units, then "…" when it was longer.
  // Line breaks become spaces, the ends are trimmed, and a surrogate pair is
  // never split (the cut moves before it).
  static std::string cut(const std::string& text, int limit);
  // The name itself when it is one of STAGES; IllegalArgumentException
  // "Failure stage " + name otherwise.
  static std::string stage(const std::string& name);

  static droid::JSONObject entry(const std::string& stage, const std::string& error, int status,
                                 const std::string& message, const droid::JSONArray& trace,
                                 long long at);
  static droid::JSONObject entry(const std::string& stage, const std::exception& failure,
                                 long long at);
  // NullPointerException "error" for an empty pointer.
  static droid::JSONObject entry(const std::string& stage, std::exception_ptr failure,
                                 long long at);

  // --- Storing ---------------------------------------------------------------

  // Same stage, error, message, status and version (times, counts and traces
  // are not compared).
  static bool same(const droid::JSONObject& a, const droid::JSONObject& b);
  // Counts the entry into the last one when it is the same failure, else
  // appends it; then drops the oldest beyond LIMIT.
  static void merge(std::vector<droid::JSONObject>& list, const droid::JSONObject& entry);
  // The entries of a log file, with what the log holds for it and has not
  // written yet (a record's write waits for the writer thread) written
  // first; none when it does not exist. IOException
  // "Failure log unreadable" (with the JSON failure as cause) when it is not a
  // JSON array of objects; read errors pass on.
  static std::vector<droid::JSONObject> read(const droid::File& file);
  // Replaces the log file by the list, through a ".next" file and a rename.
  static void write(const droid::File& file, const std::vector<droid::JSONObject>& list);
  // Adds an entry to the log of the folder: written before returning when
  // `now`, else on the writer thread.
  static void add(const droid::File& folder, const droid::JSONObject& entry, bool now);

  // Records at the current time, written later.
  static void record(const droid::File& folder, const std::string& stage,
                     std::exception_ptr failure);
  static void record(const droid::File& folder, const std::string& stage,
                     const std::exception& failure);
  // Records with a given time, written later.
  static void record(const droid::File& folder, const std::string& stage,
                     const std::exception& failure, long long at);
  static void record(const droid::File& folder, const std::string& stage,
                     std::exception_ptr failure, long long at);
  // Records and writes the file before returning.
  static void recordNow(const droid::File& folder, const std::string& stage,
                        const std::exception& failure, long long at);
  static void recordNow(const droid::File& folder, const std::string& stage,
                        std::exception_ptr failure, long long at);
  // recordNow for a crashing thread: when the log is busy (its lock is held by
  // any thread, the calling one included) nothing is recorded and the result
  // is false; it never waits.
  static bool tryRecordNow(const droid::File& folder, const std::string& stage,
                           const std::exception& failure, long long at);
  static bool tryRecordNow(const droid::File& folder, const std::string& stage,
                           std::exception_ptr failure, long long at);
  // A failure given as texts, without status or trace, written later.
  static void note(const droid::File& folder, const std::string& stage, const std::string& error,
                   const std::string& message);

  // The same operations for a context (anything with getFilesDir()). A null
  // context records nothing.
  template <class Context>
  static void record(Context* context, const std::string& stage, std::exception_ptr failure) {
    if (context != nullptr) record(droid::File(context->getFilesDir()), stage, failure);
  }
  template <class Context>
  static void record(Context* context, const std::string& stage, const std::exception& failure) {
    if (context != nullptr) record(droid::File(context->getFilesDir()), stage, failure);
  }
  template <class Context>
  static void note(Context* context, const std::string& stage, const std::string& error,
                   const std::string& message) {
    if (context != nullptr) note(droid::File(context->getFilesDir()), stage, error, message);
  }
};

}  // namespace orvek
