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
#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "droid/content/concurrent.h"
#include "droid/data/io.h"
#include "droid/data/json.h"

namespace orvek {

class Api;

class Diagnostics : public std::enable_shared_from_this<Diagnostics> {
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
  // load() that also gives the bytes read.
  droid::JSONObject load(const std::string& name, std::vector<uint8_t>& bytes);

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
  static constexpr const char* TRACE = "diagnostic-trace-inventory.json";

  void beat(long long time, long long presented, int state);
  void frame(long long time, float ms);

  // Rounds half up to one decimal (2.25 gives 2.3, -2.25 gives -2.2). A value
  // that is not finite, or whose tenths do not fit 64 bits, gives 0: the JSON
  // writer refuses what is not a number.
  static double tenth(double x);

  // The recent-performance section, from the beats and frames of the 30
  // seconds before `now`: the world's frame rate over uncovered intervals
  // ("fps", the newest second's "fpsLatest", the lowest "fpsMin"), intervals
  // without a new frame ("stalls"), the longest gap between beats, the
  // covered time, and the UI frame times with the frames longer than one
  // refresh period ("uiSlow") and two ("uiJanky"), each plus 0.5 ms. At most
  // 127 beat intervals and 512 frames are read. UI thread.
  droid::JSONObject recent(long long now, float refreshHz, long long presented,
                           float fpsSinceStart) const;

  // The periodic "metrics" record of the world view; "fps" is 0 unless it is
  // a positive number. Any thread.
  droid::JSONObject metrics(long long presentedFrames, float fps, int width, int height, int camera,
                            long long animationDefinitions, long long visibleAnimatedTiles,
                            long long animatedUvTransitions, long long animationClockSteps) const;
  // The inventory window's "trace" record ("area" "inventory"); the numbers
  // as given, or 0 for one that is not finite. Any thread.
  droid::JSONObject trace(long long frames, long long slow, long long janky, float worstMs,
                          float p90Ms, float refreshHz, float worldFps, int items, int columns,
                          int animated) const;
  // Saves the trace record as TRACE on the executor. A failed save, or an
  // executor that refuses the task, loses the record and nothing else.
  void saveTrace(droid::Executor& executor, const droid::JSONObject& record);

  // --- Report sections -------------------------------------------------------
  //
  // Pure functions of the values the support report collects; texts from the
  // machine go through label().

  // {"manufacturer", "model", "android", "sdk", "abi"}.
  static droid::JSONObject device(const std::string& manufacturer, const std::string& model,
                                  const std::string& release, int sdk, const std::string& abi);
  // {"api", "gpu", "vulkan", "gles", "width", "height", "camera", "targetFps",
  // "refreshHz"}: the renderer "Vulkan" is "vulkan", "OpenGL" and "OpenGL ES"
  // are "gles", "" is "none"; any other name throws IllegalArgumentException
  // "Renderer " + name.
  static droid::JSONObject render(const std::string& renderer, const std::string& adapter,
                                  int vulkanVersion, int glVersion, int width, int height,
                                  int camera, int targetFps, float refreshHz);
  // The adapter's name: the description up to " · ", labelled to 64.
  static std::string gpu(const std::string& adapter);
  // "major.minor" of major << 16 | minor.
  static std::string gles(int version);
  // "major.minor" of a Vulkan version word; "none" for a negative one.
  static std::string vulkan(int version);
  // {"state", "pingMs", "sinceMessageMs"}: "devizu" when online, else
  // "connecting" for a connection being opened, else "offline"; a ping that
  // is not finite and a negative time since the last message are null.
  static droid::JSONObject network(bool present, bool connecting, bool online, double pingMs,
                                   long long sinceMessageMs);
  // Memory in bytes; the process's resident and graphics memory arrive in KiB.
  static droid::JSONObject memory(long long deviceTotal, long long deviceAvailable,
                                  long long deviceThreshold, bool lowMemory,
                                  long long processPssKiB, long long processGraphicsKiB,
                                  long long javaHeap, long long javaHeapMax, long long nativeHeap);
  // {"data", "game", "gameFiles", "cache", "codeCache"} from size().
  static droid::JSONObject storage(const droid::File& data, const droid::File& game,
                                   const droid::File& cache, const droid::File& codeCache);
  // {bytes, files} under the folder, symbolic links left out; what cannot be
  // read counts nothing, and a folder that cannot be opened gives {0, 0}.
  static std::vector<long long> size(const droid::File& folder);

  // The machine's highest Vulkan version word (-1 without a loader, an
  // instance or a device) and its OpenGL version, major << 16 | minor (0
  // without a display or a context). Each is probed once per process; later
  // calls return the first answer. The OpenGL probe makes a hidden window:
  // call it on the thread that runs SDL's video (the UI thread).
  static int deviceVulkanVersion();
  static int deviceGlVersion();

  std::array<int64_t, BEATS> beatTime{};
  std::array<int64_t, BEATS> beatPresented{};
  std::array<int, BEATS> beatState{};
  int64_t beatCount = 0;
  std::array<int64_t, FRAMES> frameTime{};
  std::array<float, FRAMES> frameMs{};
  int64_t frameCount = 0;

  // --- Record upload and the old crash text ---------------------------------
  //
  // The record files, in upload order: the imported old crash, the crash of
  // this client, the metrics, the inventory trace. A record leaves the
  // machine only through flush(), which tick() starts at most every 10 s
  // while someone is signed in and the support report runs once per send.
  // A record is deleted once the web API took it unchanged; one that the web
  // API refuses (400, 413) or that cannot be read is set aside as
  // "<name>.bad" and never sent again; any other failure keeps it.

  static constexpr const char* LEGACY = "diagnostic-legacy.json";
  static constexpr const char* METRICS = "diagnostic-metrics.json";
  static constexpr const char* LEGACY_TEXT = "last-crash.txt";
  static constexpr const char* UPLOAD_PATH = "/api/game/diagnostics";
  static constexpr long long UPLOAD_PERIOD_NANOS = 10'000'000'000LL;
  // The crash record files, in order.
  static const std::array<const char*, 2> FAILURES;
  // Every record file, in upload order.
  static const std::array<const char*, 4> RECORDS;

  // The record of an old crash text: class lines open an exception (at most
  // 4), "  class.method:line" lines add frames to the latest (at most 24).
  droid::JSONObject legacy(const std::vector<unsigned char>& text) const;
  // Turns LEGACY_TEXT (its first 8192 bytes) into the LEGACY record and
  // deletes the text; a failure leaves the text for the next attempt.
  void importLegacy();
  // Queues importLegacy on the executor; a refusal reaches the caller.
  void prepare(droid::Executor& executor);
  // Starts one upload task on the executor when one is due: someone is
  // signed in (the client's CSRF token), the last accepted tick is 10 s or
  // more ago and no upload runs. The figures are those of metrics(). UI
  // thread, four times a second: one lock, no allocation when nothing is due.
  void tick(const std::shared_ptr<Api>& api, droid::Executor& executor, long long presentedFrames,
            float fps, int width, int height, int camera, long long animationDefinitions,
            long long visibleAnimatedTiles, long long animatedUvTransitions,
            long long animationClockSteps);
  // Whether an upload task is queued or running.
  bool uploading() const { return uploading_.load() != 0; }
  // The System::nanoTime() of the last accepted tick (0 before the first);
  // tests move it to stand for time gone by.
  int64_t lastUploadTick() const { return lastUploadTick_; }
  void setLastUploadTickForTesting(int64_t nanos) { lastUploadTick_ = nanos; }
  // Posts every record file and deletes those delivered unchanged. Blocks
  // on the network; the caller's thread.
  void flush(const std::shared_ptr<Api>& api);
  // How many crash record files exist (0 to 2).
  int pendingFailures() const;
  // One {"legacy", "thread", "class"} per crash record file, in order; a
  // file that cannot be read is set aside and left out.
  droid::JSONArray failures();

  // --- Support report --------------------------------------------------------

  // What a receipt's "reference" must be, as a whole.
  static constexpr const char* REFERENCE = "[0-9A-HJKMNP-TV-Z]{6}";
  // Receipt times from this one on (year 10000) are refused.
  static constexpr double RECEIPT_END = 253402300800.0;
  // The "report" record: the envelope, the live snapshot's members, then
  // "memory", "storage" and "failures".
  droid::JSONObject report(const droid::JSONObject& live, const droid::JSONObject& memory,
                           const droid::JSONObject& storage,
                           const droid::JSONObject& failures) const;
  // Uploads the pending records, then posts the report and returns the
  // reply once its receipt passed the checks. IOException "Diagnostic
  // bound" for a report over RECORD_LIMIT bytes (not posted), "Diagnostic
  // receipt" for a reply without a valid reference and receipt time; every
  // other failure as thrown. Blocks on the network.
  droid::JSONObject send(const std::shared_ptr<Api>& api, const droid::JSONObject& live,
                         const droid::JSONObject& memory, const droid::JSONObject& storage);
  // Whether a reply is a valid receipt.
  static bool receipt(const droid::JSONObject& reply);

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
  std::atomic<uint8_t> uploading_{0};
  int64_t lastUploadTick_ = 0;
  void (*previousTerminate_)() = nullptr;
};

}  // namespace orvek
