// The activity's side of the chat popover: the chat command and the private
// chat, the Enter and Escape keys, and what the popover asks of the activity.
#include "game/chat/NativeChatPopover.h"
#include "game/common/Json.h"
#include "game/core/ChatUnread.h"
#include "game/core/MainActivity.h"
#include "game/hud/NativeHud.h"

namespace orvek {

void MainActivity::clearUnread() {
  chatUnread_->clear();
  if (hud_) hud_->setChatUnread(0);
}

// On the desktop a chat opened by a press (the HUD's button, a target
// card, a friend, the battle list) takes the keyboard at once, as Enter's
// does: the letters typed next are the line, not game keys. It stays open
// after a send, as a chat the button opened does.
void MainActivity::chat() {
  NativeChatPopover::toggle(this);
  if (!NativeChatPopover::isOpen(this)) return;
  clearUnread();
  NativeChatPopover::focusFromKeyboard(this, false);
}

void MainActivity::privateChat(const std::string& key) {
  NativeChatPopover::openPrivate(this, key);
  clearUnread();
  NativeChatPopover::focusFromKeyboard(this, false);
}

void MainActivity::chatFromKeyboard() {
  const bool opening = !NativeChatPopover::isOpen(this);
  if (opening) chat();
  NativeChatPopover::focusFromKeyboard(this, opening);
}

// Escape and Back cancel the line being typed, as they close the chat.
bool MainActivity::dismissChat() {
  if (!NativeChatPopover::isOpen(this)) return false;
  chatDraftText().clear();
  NativeChatPopover::dismiss(this);
  return true;
}

void MainActivity::refreshChat() { NativeChatPopover::refresh(this); }

std::string& MainActivity::chatDraftText() {
  // A line typed by one character is never offered to another.
  std::pair<std::string, std::string> owner{account, characterId};
  if (owner != chatDraftOwner_) {
    chatDraft_.clear();
    chatDraftOwner_ = std::move(owner);
  }
  return chatDraft_;
}

void MainActivity::chatTabShown(const std::string& tab) { chatUnread_->shown(tab); }

int MainActivity::chatTabUnread(const std::string& tab) const { return chatUnread_->tab(tab); }

std::string MainActivity::chatEventText(const droid::JSONObject& event) {
  return eventLine(droid::Obj(event));
}

}  // namespace orvek
