#pragma once
// Shared preferences: named stores of typed settings, kept in memory for the
// whole run and mirrored in one JSON file per store ("<data folder>/prefs/
// <name>.json"). Edits reach memory at once; apply() leaves the file to the
// preferences writer thread, commit() writes it on the calling thread.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "droid/data/json.h"

namespace droid {

namespace detail {
struct PreferencesAccess;
}

class SharedPreferences {
 public:
  struct Impl;

  class Editor {
   public:
    Editor& putString(const std::string& key, const std::string& value);
    Editor& putInt(const std::string& key, int value);
    Editor& putLong(const std::string& key, long long value);
    // A NaN or infinite value is refused (IllegalArgumentException) and not
    // recorded: the file could not hold it.
    Editor& putFloat(const std::string& key, float value);
    Editor& putBoolean(const std::string& key, bool value);
    Editor& putStringSet(const std::string& key, const std::vector<std::string>& values);
    Editor& remove(const std::string& key);
    // Removes everything stored before this edit, wherever it stands in it.
    Editor& clear();
    // Applies to memory now and queues the file write.
    void apply();
    // Applies to memory now and writes the file here; whether it was written.
    bool commit();

   private:
    friend class SharedPreferences;
    explicit Editor(std::shared_ptr<Impl> store) : store_(std::move(store)) {}
    std::shared_ptr<Impl> store_;
    std::vector<std::pair<std::string, Obj>> changes_;
    bool clear_ = false;
  };

  std::string getString(const std::string& key, const std::string& def) const;
  int getInt(const std::string& key, int def) const;
  long long getLong(const std::string& key, long long def) const;
  float getFloat(const std::string& key, float def) const;
  bool getBoolean(const std::string& key, bool def) const;
  std::vector<std::string> getStringSet(const std::string& key,
                                        const std::vector<std::string>& def) const;
  bool contains(const std::string& key) const;
  // Every (key, value) in byte-wise key order.
  std::vector<std::pair<std::string, Obj>> getAll() const;
  Editor edit();

 private:
  friend struct detail::PreferencesAccess;
  explicit SharedPreferences(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}
  std::shared_ptr<Impl> impl_;
};

namespace detail {
// The store of that name, created and read from its file on first request.
SharedPreferences preferences(const std::string& name);
// Returns when every write queued before the call is finished.
void flushPreferences();
// Finishes the queue and stops the writer; later apply() calls write at once.
void shutdownPreferences();

// The file text of a store's values (one-space indent, no final line feed).
std::string preferencesText(const std::vector<std::pair<std::string, Obj>>& values);

// Test seam: called on the writing thread just before each file is written,
// with the store's file path.
void setPreferencesWriteHookForTests(std::function<void(const std::string& path)> hook);
// Test seam: waits for the queued writes, then drops every open store, so that
// the next request of a name reads its file anew.
void forgetPreferencesForTests();
}  // namespace detail

}  // namespace droid
