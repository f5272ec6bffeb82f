#pragma once
// The network client's view of the translation service: texts for the player
// by key, with integer or text arguments, from any thread. The localisation
// service implements it; PassThroughTranslator stands in where no tables are
// loaded and gives the key itself.

#include <string>
#include <vector>

#include "droid/data/json.h"

namespace orvek {

class Translator {
 public:
  virtual ~Translator() = default;
  virtual bool has(const std::string& key) const = 0;
  // The key's text in the current language with the arguments put in.
  virtual std::string t(const std::string& key, const std::vector<droid::Obj>& args) const = 0;
  std::string t(const std::string& key) const { return t(key, {}); }
  // The key's text for a count of things in the count's grammatical number;
  // without plural forms, the key's own text.
  virtual std::string tpv(const std::string& key, double /*count*/,
                          const std::vector<droid::Obj>& args) const {
    return t(key, args);
  }
};

// The key, followed by the arguments in parentheses when there are any:
// "transport.update.missing(/a.png)". Knows no key.
class PassThroughTranslator : public Translator {
 public:
  bool has(const std::string&) const override { return false; }
  std::string t(const std::string& key, const std::vector<droid::Obj>& args) const override {
    if (args.empty()) return key;
    std::string out = key + "(";
    for (size_t i = 0; i < args.size(); ++i) {
      if (i) out += ", ";
      out += args[i].toString();
    }
    return out + ")";
  }
};

}  // namespace orvek
