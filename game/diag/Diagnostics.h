#pragma once
// The process-wide diagnostics of the client.
//
// The object keeps small JSON records, one file per kind, directly in the
// files folder. Every record starts with the envelope {"schema", "package",
// "code", "kind"}, is at most 8000 bytes (frames of a crash description are
// dropped to get there), and is written through a ".next" file that replaces
// the record by a rename, so a reader never sees half of one. Texts from the
// machine reach a record only through identifier() or label().
//
// install() creates the one instance and the crash capture of the process: a
// crash (a fatal signal or std::terminate) leaves the record
// "diagnostic-crash.json" and a "crash" entry in the failure log, then the
// process dies as it would have without capture.

#include <array>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "droid/data/io.h"
#include "droid/data/json.h"

namespace orvek {

class Diagnostics {
 public:
  static constexpr int RECORD_LIMIT = 8000;
  static constexpr int READ_LIMIT = 8192;
  static constexpr int IDENTIFIER_LIMIT = 192;
  static constexpr const char* CRASH = "diagnostic-crash.json";

  // Keeps its records in the given files folder.
  explicit Diagnostics(const droid::File& filesFolder);
  // Keeps its records in the context's files folder.
  template <class Context>
  explicit Diagnostics(Context* context) : Diagnostics(droid::File(context->getFilesDir())) {}
  Diagnostics(const Diagnostics&) = delete;
  Diagnostics& operator=(const Diagnostics&) = delete;

  const droid::File& filesFolder() const { return files_; }
  const std::string& package() const { return package_; }
  // Serialises every read, write and deletion of the diagnostic files.
  std::recursive_mutex& recordLock() const { return recordLock_; }

  // A new record envelope of the kind ("crash", "metrics", "trace", "report").
  droid::JSONObject base(const std::string& kind) const;
  // The record's compact UTF-8 text, at most RECORD_LIMIT bytes: frames are
  // removed from the record itself, from the end of the last exception first.
  // IOException "Diagnostic bound" when no frame is left to drop.
  std::vector<uint8_t> bounded(const droid::JSONObject& record) const;
  // Writes the bounded record as the file `name` of the files folder.
  void save(const std::string& name, const droid::JSONObject& record);
  // The whole file; IOException "Diagnostic bound" beyond READ_LIMIT bytes.
  std::vector<uint8_t> read(const droid::File& file);
  // The record `name` as a JSON object; an empty handle when there is none.
  // A record that cannot be read or parsed is set aside and gives an empty
  // handle, so it never blocks the records after it.
  droid::JSONObject load(const std::string& name);
  // Renames a broken record file to its name + ".bad" (replacing an older
  // one) and logs why.
  void setAside(const droid::File& file, const std::string& reason);

  // The text when it is a dotted identifier ("[A-Za-z_$][A-Za-z0-9_.$]*") of
  // at most 192 characters, else "unknown".
  static std::string identifier(const std::string& text);
  // The text with every character outside [A-Za-z0-9 ._+()-] replaced by "_",
  // trimmed and cut to `maximum` characters; "unknown" when nothing is left.
  static std::string label(const std::string& text, int maximum);

  // --- Loop and frame samples ----------------------------------------------
  //
  // Two rings that the game activity feeds on the UI thread: one beat of the
  // main loop every 250 ms (uptime, the world view's presented-frame count
  // and what the screen showed: 0 no world or paused, 1 covered by a window,
  // 2 uncovered) and one sample per drawn UI frame. Sample n lives in slot
  // n mod the ring's size; the counts are never reset. No lock, no
  // allocation.

  static constexpr int BEATS = 128;
  static constexpr int FRAMES = 512;

  void beat(long long time, long long presented, int state);
  void frame(long long time, float ms);

  std::array<int64_t, BEATS> beatTime{};
  std::array<int64_t, BEATS> beatPresented{};
  std::array<int, BEATS> beatState{};
  int64_t beatCount = 0;
  std::array<int64_t, FRAMES> frameTime{};
  std::array<float, FRAMES> frameMs{};
  int64_t frameCount = 0;

  // --- Crash capture ---------------------------------------------------------

  // Creates the instance and installs the crash handlers on the first call;
  // every call returns the one instance (a later folder changes nothing).
  // Called on the UI thread: a crash on the main looper's thread is recorded
  // as "main", any other as "worker".
  static std::shared_ptr<Diagnostics> install(const droid::File& filesFolder);
  template <class Context>
  static std::shared_ptr<Diagnostics> install(Context* context) {
    return install(droid::File(context->getFilesDir()));
  }
  // The installed instance, empty before install().
  static std::shared_ptr<Diagnostics> instance();

  // {"exceptions": [...]}: the exception and its causes, outermost first (at
  // most 4), each {"class", "frames"} with at most 24 native frames.
  static droid::JSONObject exception(const std::exception& failure);
  // NullPointerException "error" for an empty pointer; a value that is not a
  // std::exception is one exception of class "unknown" without frames.
  static droid::JSONObject exception(std::exception_ptr failure);

  // Records the failure as a crash, as the handlers do, then ends the process
  // at once with exit code 10. For a thread's last-chance catch.
  [[noreturn]] static void uncaught(const std::string& thread, std::exception_ptr failure);
  [[noreturn]] static void uncaught(const std::string& thread, const std::exception& failure);

  // Gives the calling thread its own signal stack (threads started with
  // pthread_create get one by themselves once capture is linked in).
  static void attachThread();

 private:
  friend struct CrashAccess;

  droid::File files_;
  std::string package_ = "devizu.orvek.client";
  mutable std::recursive_mutex recordLock_;
  void (*previousTerminate_)() = nullptr;
};

}  // namespace orvek
