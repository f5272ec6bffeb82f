#pragma once
// Small translation tables for the localisation tests: bundles from JSON
// texts, and services over fresh preference stores.

#include <atomic>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "droid/content/preferences.h"
#include "game/i18n/I18n.h"

namespace i18n_test {

// Bundles named by file, each decoded from its text.
inline orvek::I18n::Bundles bundlesOf(
    std::initializer_list<std::pair<std::string, std::string>> files) {
  orvek::I18n::Bundles bundles;
  for (const auto& [name, text] : files) bundles.put(name, orvek::I18n::decode(text));
  return bundles;
}

// One key with the three texts, as bundle text.
inline std::string entry(const std::string& key, const std::string& pt, const std::string& en,
                         const std::string& es) {
  return droid::JSONObject::quote(key) + ":{\"pt-BR\":" + droid::JSONObject::quote(pt) +
         ",\"en\":" + droid::JSONObject::quote(en) + ",\"es\":" + droid::JSONObject::quote(es) +
         "}";
}

// A store no other test has used.
inline droid::SharedPreferences freshPreferences() {
  static std::atomic<int> next{0};
  return droid::detail::preferences("i18n-test-" + std::to_string(next++));
}

inline std::shared_ptr<orvek::I18n> serviceOver(droid::SharedPreferences preferences,
                                                const std::string& bundle) {
  return std::make_shared<orvek::I18n>(std::move(preferences), bundlesOf({{"main.json", bundle}}));
}

inline std::shared_ptr<orvek::I18n> service(const std::string& bundle) {
  return serviceOver(freshPreferences(), bundle);
}

}  // namespace i18n_test
