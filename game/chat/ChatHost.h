#pragma once
// What the chat popover needs of the game activity beyond its command
// context: the HUD, the saved chat text, the unread counter and the
// wording of events. The activity is the one implementation. UI thread.

#include <string>

#include "droid/data/json.h"

namespace orvek {

class CommandContext;
class NativeHud;

class ChatHost {
 public:
  virtual ~ChatHost() = default;

  virtual CommandContext& chatContext() = 0;
  // The HUD while one is built; null otherwise.
  virtual NativeHud* chatHud() = 0;
  // The text typed in the composer, kept across popovers.
  virtual std::string& chatDraftText() = 0;
  // The unread counter: the tab's messages count as read, and a tab's count.
  virtual void chatTabShown(const std::string& tab) = 0;
  virtual int chatTabUnread(const std::string& tab) const = 0;
  // The body of an event line.
  virtual std::string chatEventText(const droid::JSONObject& event) = 0;
};

}  // namespace orvek
