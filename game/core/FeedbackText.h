#pragma once
// The player's-language message for an action the server refused. The
// server writes its "error" texts in Portuguese: a text with a translation
// of its own (by digest) is shown translated, rune level requirements and
// loot refusals are rebuilt from keys with localized numbers and names, and
// anything else becomes one of two generic failure texts.

#include <memory>
#include <string>

namespace orvek {

class I18n;

class FeedbackText {
 public:
  FeedbackText() = delete;

  static std::string actionError(const std::string& text, const std::shared_ptr<I18n>& i18n);
  // The text is one the server words a refusal with, in any of the languages
  // it writes (its digest is among the known refusals): it is shown as a
  // refusal whatever flag came with it.
  static bool refusal(const std::string& text, const I18n& i18n);
  // A loot refusal in the player's language; any other text unchanged.
  static std::string lootError(const std::string& text, const std::shared_ptr<I18n>& i18n);
};

}  // namespace orvek
