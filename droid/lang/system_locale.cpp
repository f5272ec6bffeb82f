// The user's locale: tags, their language and country, and the process
// default taken from the POSIX locale environment.

#include <cstdlib>
#include <string>
#include <vector>

#include "droid/lang/system.h"

namespace droid {

const Locale Locale::ROOT;
const Locale Locale::ENGLISH("en");
const Locale Locale::US("en", "US");

namespace core {

std::vector<std::string> subtags(const std::string& tag) {
  std::vector<std::string> pieces;
  std::string current;
  for (char c : tag) {
    if (c == '-' || c == '_') {
      pieces.push_back(std::move(current));
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  pieces.push_back(std::move(current));
  return pieces;
}

std::string localeTagFromPosix(const std::string& value) {
  // language[_territory][.codeset][@modifier]
  std::string name = value.substr(0, value.find_first_of(".@"));
  if (name.empty() || name == "C" || name == "POSIX") return "en-US";
  for (char& c : name) {
    if (c == '_') c = '-';
  }
  return name;
}

}  // namespace core

namespace {

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

std::string readDefaultTag() {
  // The precedence the C library itself gives to the message category.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return core::localeTagFromPosix(value);
  }
  return "en-US";
}

}  // namespace

std::string Locale::getLanguage() const {
  if (tag.empty() || tag == "und") return {};
  // The first subtag, cut out in place: number formatting asks for it on
  // every call, so it makes no list of the other subtags.
  std::string language(tag, 0, tag.find_first_of("-_"));
  for (char& c : language) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return language;
}

std::string Locale::getCountry() const {
  const std::vector<std::string> pieces = core::subtags(tag);
  for (size_t i = 1; i < pieces.size(); ++i) {
    const std::string& piece = pieces[i];
    if (piece.size() == 2 && isAsciiLetter(piece[0]) && isAsciiLetter(piece[1])) {
      std::string country = piece;
      for (char& c : country) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
      }
      return country;
    }
    if (piece.size() == 3 && isAsciiDigit(piece[0]) && isAsciiDigit(piece[1]) &&
        isAsciiDigit(piece[2])) {
      return piece;
    }
    if (piece.size() == 4) continue;  // a script subtag
    return {};
  }
  return {};
}

Locale Locale::getDefault() {
  // Read once; a later change of the environment is not seen.
  static const Locale defaultLocale(readDefaultTag());
  return defaultLocale;
}

}  // namespace droid
