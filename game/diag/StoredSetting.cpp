/*
 * Reads settings of four types through one shared helper that handles a failed read. Each public
 * method wraps its typed getter in a lambda and hands it to the helper, which returns the value
 * or, after logging the failure and dropping the key, the fallback.
 */
#include "game/diag/StoredSetting.h"

#include <exception>

#include "droid/lang/exceptions.h"
#include "game/diag/FailureLog.h"

namespace orvek {

namespace {

// The getter comes in as a callable so that it runs inside the try block. Only a RuntimeException
// is handled; anything else passes to the caller. The original exception is attached as the cause,
// which must happen inside the handler, while it is still current.
template <class Value, class Read>
Value read(const droid::File& folder, droid::SharedPreferences& preferences, const std::string& key,
           const Value& fallback, const Read& get) {
  try {
    return get();
  } catch (const droid::RuntimeException&) {
    // The store names the key and the type it wanted, never the value.
    FailureLog::record(
        folder, "game",
        droid::IllegalStateException("unreadable stored setting " + key, std::current_exception()));
    // Only this key is removed; the other settings stay.
    preferences.edit().remove(key).apply();
    return fallback;
  }
}

}  // namespace

bool StoredSetting::flag(const droid::File& folder, droid::SharedPreferences& preferences,
                         const std::string& key, bool fallback) {
  return read(folder, preferences, key, fallback,
              [&] { return preferences.getBoolean(key, fallback); });
}

int StoredSetting::number(const droid::File& folder, droid::SharedPreferences& preferences,
                          const std::string& key, int fallback) {
  return read(folder, preferences, key, fallback,
              [&] { return preferences.getInt(key, fallback); });
}

// The result type follows from the fallback, here a std::string returned by value.
std::string StoredSetting::text(const droid::File& folder, droid::SharedPreferences& preferences,
                                const std::string& key, const std::string& fallback) {
  return read(folder, preferences, key, fallback,
              [&] { return preferences.getString(key, fallback); });
}

float StoredSetting::decimal(const droid::File& folder, droid::SharedPreferences& preferences,
                             const std::string& key, float fallback) {
  return read(folder, preferences, key, fallback,
              [&] { return preferences.getFloat(key, fallback); });
}

}  // namespace orvek
