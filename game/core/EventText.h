#pragma once
// The player's text of one server event. The server names a translation key
// and its arguments when it can; otherwise the event carries the server's own
// Portuguese text, and the fixed texts and patterns the server is known to
// write are mapped to keys of the bundles. Anything else is shown as written.
//
// No state: any thread that may use the translation service may call it.

#include <functional>
#include <memory>
#include <string>

#include "droid/data/json.h"

namespace orvek {

class I18n;

class EventText {
 public:
  EventText() = delete;

  // Told the key when the server names a key the bundles lack (the event's
  // own text is shown instead).
  using Missing = std::function<void(const std::string& key)>;

  // The text of the event (an object row, or any value by its text form),
  // said to a reader of the sex ("female" or "male") where its text has a
  // form for each. A "messageKey" or feedback "key" whose arguments are not an array throws
  // droid::NullPointerException "event format arguments"; a money argument
  // that is not a number throws droid::IllegalArgumentException.
  static std::string eventText(const droid::Obj& event, const std::shared_ptr<I18n>& i18n,
                               const Missing& missing = nullptr,
                               const std::string& sex = std::string());

  // Whether the event tells of something that came to the player (a letter
  // arrived or waits to be read) rather than how an act of hers went: its
  // notice wears no mark of success.
  static bool news(const droid::JSONObject& row);

  // Longest text, in UTF-16 units, that the patterns are tried on; a longer
  // one matches none of them.
  static constexpr int kLongestMatched = 10000;
};

}  // namespace orvek
