#pragma once
// Reads of the player's stored settings that a value of another type cannot
// fail. Such a value (left by another build, or edited by hand) is recorded
// under "game" in the failure log of `folder`, removed, and the default
// stands in for it: one bad value never keeps a player out, and it is
// recorded once, since the next read finds nothing stored.
//
// The forms that take a context record in its files folder (getFilesDir).

#include <string>

#include "droid/content/preferences.h"
#include "droid/data/io.h"

namespace orvek {

class StoredSetting {
 public:
  StoredSetting() = delete;

  static bool flag(const droid::File& folder, droid::SharedPreferences& preferences,
                   const std::string& key, bool fallback);
  static int number(const droid::File& folder, droid::SharedPreferences& preferences,
                    const std::string& key, int fallback);
  static std::string text(const droid::File& folder, droid::SharedPreferences& preferences,
                          const std::string& key, const std::string& fallback);
  static float decimal(const droid::File& folder, droid::SharedPreferences& preferences,
                       const std::string& key, float fallback);

  template <class Context>
  static bool flag(Context* context, droid::SharedPreferences& preferences, const std::string& key,
                   bool fallback) {
    return flag(droid::File(context->getFilesDir()), preferences, key, fallback);
  }
  template <class Context>
  static int number(Context* context, droid::SharedPreferences& preferences, const std::string& key,
                    int fallback) {
    return number(droid::File(context->getFilesDir()), preferences, key, fallback);
  }
  template <class Context>
  static float decimal(Context* context, droid::SharedPreferences& preferences,
                       const std::string& key, float fallback) {
    return decimal(droid::File(context->getFilesDir()), preferences, key, fallback);
  }
  template <class Context>
  static std::string text(Context* context, droid::SharedPreferences& preferences,
                          const std::string& key, const std::string& fallback) {
    return text(droid::File(context->getFilesDir()), preferences, key, fallback);
  }
};

}  // namespace orvek
