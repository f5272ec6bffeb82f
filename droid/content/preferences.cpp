/*
 * Keeps named key-value stores in memory and mirrors each to a JSON file. Handles and editors of
 * one name share a single Impl from the registry; reads touch only its map, while an editor
 * collects changes and applies them in one step. That step yields the store's full text with a
 * rising generation number, which goes to a background writer (apply) or is written by the caller
 * (commit). The generation decides between competing writes, so an older text never replaces a
 * newer one that this process has written. Shutdown drains the queue, and later writes run on the
 * calling thread.
 */
#include "droid/content/preferences.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <limits>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "droid/content/support.h"
#include "droid/data/io.h"
#include "droid/lang/exceptions.h"
#include "droid/lang/paths.h"
#include "droid/lang/system.h"

namespace droid {

namespace {
constexpr const char* kTag = "SharedPreferences";

// Kinds of stored values, by the Obj variant index.
constexpr std::size_t kBool = 2;
// Shared by putInt and putLong, so a value stored through one can be read through the other's
// getter.
constexpr std::size_t kLong = 3;
constexpr std::size_t kDouble = 4;
constexpr std::size_t kString = 5;
// A set is held as a JSONArray of strings.
constexpr std::size_t kSet = 7;

std::string callFailure(const char* call, int code) {
  return std::string(call) + ": " + core::lastErrorText(code);
}
}  // namespace

// One store, shared by its handles, its editors and the queued jobs. Two locks keep slow disk work
// from blocking readers: valuesMutex guards the values and generation, writeMutex guards the file
// and writtenGeneration.
struct SharedPreferences::Impl {
  std::string name;
  std::string path;
  mutable std::mutex valuesMutex;
  std::map<std::string, Obj> values;  // std::string's order is byte-wise
  unsigned long long generation = 0;
  std::mutex writeMutex;
  // The newest generation known to be on disk. 0 means that nothing has been written yet, since
  // the first change gets generation 1.
  unsigned long long writtenGeneration = 0;
};

namespace detail {

struct PreferencesAccess {
  static SharedPreferences make(std::shared_ptr<SharedPreferences::Impl> impl) {
    return SharedPreferences(std::move(impl));
  }
};

// Wraps each value in an object that names its kind, so that reading back can tell an integer from
// a float: key "volume" with the integer 3 becomes {"volume": {"integer": 3}}.
std::string preferencesText(const std::vector<std::pair<std::string, Obj>>& values) {
  JSONObject root;
  for (const auto& [key, value] : values) {
    JSONObject kind;
    switch (value.index()) {
      case kBool:
        kind.put("boolean", value);
        break;
      case kLong:
        kind.put("integer", value);
        break;
      case kDouble:
        kind.put("float", value);
        break;
      case kString:
        kind.put("string", value);
        break;
      case kSet:
        kind.put("set", value);
        break;
      default:
        // Continues the for loop, not just the switch, so a value of another kind is left out of
        // the text altogether.
        continue;
    }
    root.put(key, kind);
  }
  return root.toString(1);
}

}  // namespace detail

namespace {

// Reach the hook only with writeHookMutex held; the setter and the writing thread may be different
// threads.
std::function<void(const std::string&)>& writeHook() {
  static std::function<void(const std::string&)> hook;
  return hook;
}
std::mutex& writeHookMutex() {
  static std::mutex m;
  return m;
}

void logError(const std::string& message) { detail::logError(kTag, message); }

// Reads one stored value; throws JSONException when its kind member cannot be
// converted. False when the member holds none of the five kinds.
bool readValue(const JSONObject& v, Obj& out) {
  // The kinds are tried in a fixed order and the first one present wins, even if the object holds
  // several.
  if (v.has("string")) {
    out = v.getString("string");
  } else if (v.has("boolean")) {
    out = v.getBoolean("boolean");
  } else if (v.has("integer")) {
    out = v.getLong("integer");
  } else if (v.has("float")) {
    double d = v.getDouble("float");
    // A non-finite value could never be written back: it would stop every
    // later write of the store.
    if (!std::isfinite(d)) throw JSONException("Forbidden numeric value: " + Obj(d).toString());
    out = d;
  } else if (v.has("set")) {
    JSONArray file = v.getJSONArray("set");
    JSONArray set;
    // Each element is read as a string, so one that cannot be converted rejects the whole set, not
    // just itself.
    for (int i = 0; i < file.length(); ++i) set.put(file.getString(i));
    out = set;
  } else {
    return false;
  }
  return true;
}

// The values of a file text. A value that cannot be read is left out (it
// falls back to its default) and logged by key, never by content.
std::map<std::string, Obj> parse(const std::string& text, const std::string& path) {
  // An exception from this line passes through to openFile and costs the whole file; one inside
  // the loop costs a single key.
  JSONObject root(text);
  std::map<std::string, Obj> values;
  for (const std::string& key : root.keys()) {
    JSONObject v = root.optJSONObject(key);
    // An entry that is not an object is skipped without a log line.
    if (!v) continue;
    try {
      Obj value;
      if (readValue(v, value)) values[key] = std::move(value);
    } catch (const std::exception& e) {
      logError("Cannot read \"" + key + "\" of " + path + ": " + detail::failureClass(e));
    }
  }
  return values;
}

std::string dataFolder() {
  std::string folder = core::dataFolder();
  if (folder.empty()) throw std::runtime_error("Pasta LocalAppData indisponível.");
  if (!core::makePrivateFolders(folder))
    throw std::runtime_error("Não foi possível criar " + folder);
  return folder;
}

// Runs before the store is put in the registry, so no other thread can see it and its values need
// no lock. A missing file leaves the store empty; a missing data folder throws to the caller.
void openFile(SharedPreferences::Impl& store) {
  std::string folder = dataFolder() + "/prefs";
  core::makePrivateFolders(folder);  // a failure shows at the first write
  store.path = folder + "/" + store.name + ".json";
  if (!detail::query(store.path).exists) return;
  try {
    std::vector<std::uint8_t> bytes = Files::readAllBytes(File(store.path));
    store.values = parse(std::string(bytes.begin(), bytes.end()), store.path);
  } catch (const std::exception& e) {
    // The values are stored as the callers gave them (a secret is sealed by
    // its caller before it is put), so the log names the failure's class and
    // never quotes the file.
    logError("Cannot read " + store.path + ": " + detail::failureClass(e));
    store.values.clear();
  }
}

// A single write may accept only part of the text: if 4096 of 10000 bytes are taken, the loop goes
// on with the other 5904. A result of 0 counts as failure, so the loop cannot spin.
bool writeAll(int fd, const std::string& text) {
  const char* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

// Replaces the store's file with the text: written to "<file>.tmp" (0600),
// flushed to disk, moved over the file, and the folder flushed, so the file is
// never seen half-written.
bool writeFile(SharedPreferences::Impl& store, const std::string& text,
               unsigned long long generation) {
  // Held for the whole write, because the writer thread and a commit may both get here for one
  // store and would share the same temporary file.
  std::lock_guard<std::mutex> lock(store.writeMutex);
  // Each text is the full state, so a newer one on disk already covers this one: once generation 5
  // is written, a late generation 4 reports success without touching the file.
  if (store.writtenGeneration >= generation) return true;
  {
    std::function<void(const std::string&)> hook;
    {
      std::lock_guard<std::mutex> hookLock(writeHookMutex());
      // Copied out so that the hook runs without writeHookMutex and may itself replace the hook.
      // The store's writeMutex is still held during the call.
      hook = writeHook();
    }
    if (hook) hook(store.path);
  }
  const std::string temp = store.path + ".tmp";
  int fd = detail::openPath(temp, O_WRONLY | O_CREAT | O_TRUNC);
  if (fd < 0) {
    logError("Couldn't create " + store.path + " (" + callFailure("open", errno) + ")");
    return false;
  }
  std::string failure;
  // The mode given to open counts only when a file is created; a leftover temporary file would
  // keep its old rights. This comes before the text goes in.
  if (::fchmod(fd, 0600) != 0) {
    failure = callFailure("fchmod", errno);
  } else if (!writeAll(fd, text)) {
    failure = callFailure("write", errno);
  } else if (::fsync(fd) != 0) {
    failure = callFailure("fsync", errno);
  }
  // Close can report a delayed write error, so it counts too, but it does not hide an earlier
  // cause.
  if (::close(fd) != 0 && failure.empty()) failure = callFailure("close", errno);
  // Reached with a complete, flushed file only; after any earlier failure the previous file stays
  // in place.
  if (failure.empty() && ::rename(temp.c_str(), store.path.c_str()) != 0) {
    failure = callFailure("rename", errno);
  }
  if (!failure.empty()) {
    logError("Couldn't write " + store.path + " (" + failure + ")");
    ::unlink(temp.c_str());
    return false;
  }
  // The move itself reaches the disk with the folder's entry.
  std::string folder = File(store.path).getParent();
  int dir = detail::openPath(folder, O_RDONLY | O_DIRECTORY);
  if (dir < 0 || ::fsync(dir) != 0) {
    logError("Couldn't write " + store.path + " (" + callFailure("fsync", errno) + ")");
    if (dir >= 0) ::close(dir);
    return false;
  }
  ::close(dir);
  // Raised only after the folder is flushed. After a failure the old number stays, so the same
  // generation can be tried again.
  store.writtenGeneration = generation;
  return true;
}

// The preferences writer: one thread that writes queued store texts, skipping
// those a newer text of the same store has already superseded.
class Writer {
 public:
  struct Job {
    // Keeps the store alive until its write is done, even if the registry has let go of it.
    std::shared_ptr<SharedPreferences::Impl> store;
    std::string text;
    unsigned long long generation = 0;
  };

  static Writer& get() {
    static Writer writer;
    return writer;
  }

  ~Writer() { stop(); }

  void enqueue(Job job) {
    std::unique_lock<std::mutex> lock(mutex_);
    // After stop no worker can be relied on, so the caller writes the text itself, holding mutex_
    // as it does.
    if (stop_) {
      writeFile(*job.store, job.text, job.generation);
      return;
    }
    // The thread starts with the first job, so a process that only reads preferences never has
    // one.
    if (!thread_.joinable()) thread_ = std::thread([this] { work(); });
    queue_.push_back(std::move(job));
    ++queued_;
    lock.unlock();
    workCondition_.notify_one();
  }

  void flush() {
    std::unique_lock<std::mutex> lock(mutex_);
    // Waits only for jobs queued so far: with queued_ 7 and done_ 5 it returns after two more,
    // however many are added meanwhile. This works because one thread takes the jobs in order.
    unsigned long long target = queued_;
    doneCondition_.wait(lock, [&] { return done_ >= target; });
  }

  // Lets the worker finish what is queued, then joins it. The flag is set under the lock so that
  // the worker cannot miss it between testing its condition and going to sleep; the lock is
  // released before the join because the worker needs it to finish.
  void stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    workCondition_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

 private:
  Writer() = default;

  void work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      workCondition_.wait(lock, [&] { return stop_ || !queue_.empty(); });
      // Empty here means stop was asked for; with jobs left the loop goes on, so stopping loses
      // none.
      if (queue_.empty()) return;
      Job job = std::move(queue_.front());
      queue_.pop_front();
      bool superseded = false;
      // With generations 3, 4 and 5 of one store waiting, 3 and 4 are skipped and only 5 is
      // written.
      for (const Job& later : queue_) {
        if (later.store == job.store && later.generation > job.generation) {
          superseded = true;
          break;
        }
      }
      if (!superseded) {
        // Disk work runs without the lock, so apply on another thread does not wait for it.
        lock.unlock();
        try {
          writeFile(*job.store, job.text, job.generation);
        } catch (...) {
          // An exception that left the thread's function would end the process.
          detail::logFailure(kTag, "Preferences write", std::current_exception());
        }
        lock.lock();
      }
      // Counts skipped and failed jobs as well; otherwise flush would wait forever for them.
      ++done_;
      doneCondition_.notify_all();
      lock.unlock();
      job = Job{};  // the store and text go outside the lock
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable workCondition_;
  std::condition_variable doneCondition_;
  std::deque<Job> queue_;
  std::thread thread_;
  unsigned long long queued_ = 0;
  unsigned long long done_ = 0;
  bool stop_ = false;
};

std::mutex registryMutex;

std::map<std::string, std::shared_ptr<SharedPreferences::Impl>>& registry() {
  static std::map<std::string, std::shared_ptr<SharedPreferences::Impl>> stores;
  return stores;
}

[[noreturn]] void wrongType(const std::string& key, const char* kind) {
  throw RuntimeException("java.lang.ClassCastException: preference \"" + key + "\" is not a " +
                         kind);
}

// Applies an editor's changes and returns the write job of the new state.
Writer::Job applyChanges(const std::shared_ptr<SharedPreferences::Impl>& store,
                         std::vector<std::pair<std::string, Obj>>& changes, bool& clear) {
  // One lock covers all changes, the text and the new generation. Readers see either none or all
  // of an edit, and a higher generation always holds the newer state.
  std::lock_guard<std::mutex> lock(store->valuesMutex);
  // Clearing comes first wherever clear() was called, so a value put in the same edit survives it.
  if (clear) store->values.clear();
  for (auto& [key, value] : changes) {
    // Index 0 is the empty Obj that remove() records as its mark for deletion.
    if (value.index() == 0) {
      store->values.erase(key);
    } else {
      store->values[key] = std::move(value);
    }
  }
  // Leaves the editor empty, so using it again does not repeat these changes.
  changes.clear();
  clear = false;
  std::vector<std::pair<std::string, Obj>> all(store->values.begin(), store->values.end());
  Writer::Job job{store, detail::preferencesText(all), ++store->generation};
  return job;
}

}  // namespace

namespace detail {

// The registry lock is held while the file is read, so two first callers of one name cannot load
// two separate stores.
SharedPreferences preferences(const std::string& name) {
  std::lock_guard<std::mutex> lock(registryMutex);
  auto& entry = registry()[name];
  // If openFile throws, the entry stays null and the next call for this name tries again.
  if (!entry) {
    auto store = std::make_shared<SharedPreferences::Impl>();
    store->name = name;
    openFile(*store);
    entry = std::move(store);
  }
  return PreferencesAccess::make(entry);
}

void flushPreferences() { Writer::get().flush(); }

void shutdownPreferences() { Writer::get().stop(); }

void forgetPreferencesForTests() {
  // Pending writes must land first, or a store opened again would read an outdated file. Handles
  // that still exist keep their old Impl.
  Writer::get().flush();
  std::lock_guard<std::mutex> lock(registryMutex);
  registry().clear();
}

void setPreferencesWriteHookForTests(std::function<void(const std::string& path)> hook) {
  std::lock_guard<std::mutex> lock(writeHookMutex());
  writeHook() = std::move(hook);
}

}  // namespace detail

std::string SharedPreferences::getString(const std::string& key, const std::string& def) const {
  std::lock_guard<std::mutex> lock(impl_->valuesMutex);
  auto it = impl_->values.find(key);
  if (it == impl_->values.end()) return def;
  // The default covers only a missing key; a value of another kind throws instead. The other typed
  // getters follow the same rule.
  if (it->second.index() != kString) wrongType(key, "String");
  return std::get<kString>(it->second);
}

int SharedPreferences::getInt(const std::string& key, int def) const {
  std::lock_guard<std::mutex> lock(impl_->valuesMutex);
  auto it = impl_->values.find(key);
  if (it == impl_->values.end()) return def;
  if (it->second.index() != kLong) wrongType(key, "Integer");
  // Keeps the low 32 bits of the stored value: 4294967301 (2^32 + 5) comes back as 5.
  return static_cast<int>(static_cast<std::uint32_t>(std::get<kLong>(it->second)));
}

long long SharedPreferences::getLong(const std::string& key, long long def) const {
  std::lock_guard<std::mutex> lock(impl_->valuesMutex);
  auto it = impl_->values.find(key);
  if (it == impl_->values.end()) return def;
  if (it->second.index() != kLong) wrongType(key, "Long");
  return std::get<kLong>(it->second);
}

float SharedPreferences::getFloat(const std::string& key, float def) const {
  std::lock_guard<std::mutex> lock(impl_->valuesMutex);
  auto it = impl_->values.find(key);
  if (it == impl_->values.end()) return def;
  if (it->second.index() != kDouble) wrongType(key, "Float");
  double d = std::get<kDouble>(it->second);
  // Beyond the float range the nearest float is the infinity of that sign.
  constexpr double kMax = std::numeric_limits<float>::max();
  // Tested before the cast, because converting a double outside the float range is undefined; 1e39
  // gives infinity.
  if (d > kMax) return std::numeric_limits<float>::infinity();
  if (d < -kMax) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(d);
}

bool SharedPreferences::getBoolean(const std::string& key, bool def) const {
  std::lock_guard<std::mutex> lock(impl_->valuesMutex);
  auto it = impl_->values.find(key);
  if (it == impl_->values.end()) return def;
  if (it->second.index() != kBool) wrongType(key, "Boolean");
  return std::get<kBool>(it->second);
}

std::vector<std::string> SharedPreferences::getStringSet(
    const std::string& key, const std::vector<std::string>& def) const {
  std::lock_guard<std::mutex> lock(impl_->valuesMutex);
  auto it = impl_->values.find(key);
  if (it == impl_->values.end()) return def;
  if (it->second.index() != kSet) wrongType(key, "Set");
  const JSONArray& set = std::get<kSet>(it->second);
  std::vector<std::string> out;
  out.reserve(static_cast<std::size_t>(set.length()));
  for (int i = 0; i < set.length(); ++i) out.push_back(set.getString(i));
  return out;
}

bool SharedPreferences::contains(const std::string& key) const {
  std::lock_guard<std::mutex> lock(impl_->valuesMutex);
  return impl_->values.count(key) > 0;
}

// Returns a copy in byte-wise key order, which later edits do not change.
std::vector<std::pair<std::string, Obj>> SharedPreferences::getAll() const {
  std::lock_guard<std::mutex> lock(impl_->valuesMutex);
  return {impl_->values.begin(), impl_->values.end()};
}

SharedPreferences::Editor SharedPreferences::edit() { return Editor(impl_); }

using Editor = SharedPreferences::Editor;

// Only records the change. Nothing is visible to readers until apply or commit, and when a key is
// changed twice the later entry wins.
Editor& Editor::putString(const std::string& key, const std::string& value) {
  changes_.emplace_back(key, Obj(value));
  return *this;
}

Editor& Editor::putInt(const std::string& key, int value) {
  changes_.emplace_back(key, Obj(static_cast<long long>(value)));
  return *this;
}

Editor& Editor::putLong(const std::string& key, long long value) {
  changes_.emplace_back(key, Obj(value));
  return *this;
}

Editor& Editor::putFloat(const std::string& key, float value) {
  // Refused here because readValue rejects non-finite numbers as well, and the failure then
  // reaches the caller who supplied the value.
  if (!std::isfinite(value)) {
    throw IllegalArgumentException("Forbidden numeric value: " +
                                   Obj(static_cast<double>(value)).toString());
  }
  // Widening to double is exact, so getFloat returns the same float.
  changes_.emplace_back(key, Obj(static_cast<double>(value)));
  return *this;
}

Editor& Editor::putBoolean(const std::string& key, bool value) {
  changes_.emplace_back(key, Obj(value));
  return *this;
}

// The strings are stored in the order given, with duplicates kept.
Editor& Editor::putStringSet(const std::string& key, const std::vector<std::string>& values) {
  JSONArray set;
  for (const std::string& v : values) set.put(v);
  changes_.emplace_back(key, Obj(set));
  return *this;
}

Editor& Editor::remove(const std::string& key) {
  changes_.emplace_back(key, Obj());
  return *this;
}

Editor& Editor::clear() {
  clear_ = true;
  return *this;
}

// Readers see the changes when this returns; the file follows later, and a failed write is only
// logged.
void Editor::apply() { Writer::get().enqueue(applyChanges(store_, changes_, clear_)); }

bool Editor::commit() {
  Writer::Job job = applyChanges(store_, changes_, clear_);
  // Lets the jobs queued earlier finish, then writes this one on the calling thread, so the result
  // tells whether this state or a newer one reached the disk.
  Writer::get().flush();
  return writeFile(*job.store, job.text, job.generation);
}

}  // namespace droid
