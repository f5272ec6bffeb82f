#pragma once
// The chat panel over the bottom-left corner of the game screen: the chat
// messages and game events of the latest state under six channel tabs,
// unread marks on the tabs, and the composer that writes to a channel or to
// one player. At most one popover per activity, made when the chat opens
// and dropped when it closes; the registries keyed by the activity keep
// what outlives it (the open popover, the remembered tab and recipient, a
// chat opened with Enter). UI thread only.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "droid/data/json.h"
#include "droid/graphics/text.h"
#include "droid/lang/ordered_map.h"

namespace droid {
class Button;
class EditText;
class LinearLayout;
class ScrollView;
class Spinner;
class TextView;
class View;
}  // namespace droid

namespace orvek {

class ChatHost;
class CommandContext;

class NativeChatPopover : public std::enable_shared_from_this<NativeChatPopover> {
 public:
  // The tab keys in tab order; except "all", also the channel they show.
  static const std::array<std::string, 6> CHANNELS;
  static constexpr size_t kRecords = 200;
  static constexpr size_t kShown = 100;
  static constexpr int kInputUnits = 480;
  static constexpr int kMessagePoints = 240;

  static bool isOpen(ChatHost* host);
  static std::optional<std::string> shownTab(ChatHost* host);
  static void toggle(ChatHost* host);
  // Closes the chat and remembers its tab and recipient.
  static void closePanel(ChatHost* host);
  // Closes the chat and forgets the remembered selection.
  static void dismiss(ChatHost* host);
  static void refresh(ChatHost* host);
  static void focusFromKeyboard(ChatHost* host, bool openedNow);
  // A press on the game at (x, y), in the pixels of the frame the chat lies
  // in: outside the open chat it takes the caret from the composer, so that
  // the keys are the game's again.
  static void pressedAt(ChatHost* host, float x, float y);
  // Opens the chat on the "private" tab writing to the key.
  static void openPrivate(ChatHost* host, const std::string& key);
  // Forgets everything kept for the host (it goes away).
  static void forget(ChatHost* host);
  // The open popover; null when closed.
  static std::shared_ptr<NativeChatPopover> open(ChatHost* host);

  NativeChatPopover(ChatHost* host, const std::shared_ptr<NativeChatPopover>& previous);
  NativeChatPopover(const NativeChatPopover&) = delete;
  NativeChatPopover& operator=(const NativeChatPopover&) = delete;

  void attach();
  void remove();
  void update();
  void rememberSelection();
  int u(float x) const;
  // The composer state of the shown tab.
  void composer_();
  // Sends the input as a "chat" action; true when it was handed on.
  bool transmit();
  // Gives the keyboard to the chat: to the composer when it can write, else
  // to the panel, where no key is typed and none reaches the game.
  void takeKeys();
  // Closes a chat opened with Enter; one opened by a press keeps the keys.
  void leave();
  // The line of a record as shown, with its spans.
  droid::CharSequence line(const droid::JSONObject& record, const std::string& selfId);

  ChatHost* host;
  CommandContext* activity;
  std::string sizeKey;
  int savedInputMode = 0;
  std::string tab = "all";
  std::string recipient;
  // The newest records, each as its line shows it (cut), at most kRecords.
  droid::LinkedHashMap<std::string, droid::JSONObject> records;
  std::vector<std::string> recipientIds;
  // The message list shows the records and tab as they are (set by a
  // change of the records, cleared by the list's rebuild), and its tab.
  bool listStale = true;
  std::string listTab;
  std::string devizuKey;
  std::string blockMessage;
  std::string lastTab;
  bool refilling = false;
  // The record key of the newest received private line taken up.
  std::string lastWhisper;
  // The list waits for its layout to show its bottom (set by a rebuild that
  // jumps, cleared by the first layout after it).
  std::shared_ptr<bool> bottomPending = std::make_shared<bool>(false);

  std::shared_ptr<droid::LinearLayout> root;
  std::vector<std::shared_ptr<droid::Button>> tabButtons;
  std::shared_ptr<droid::TextView> contextText;
  std::shared_ptr<droid::Spinner> recipientChoice;
  std::shared_ptr<droid::LinearLayout> messageList;
  std::shared_ptr<droid::ScrollView> scrollView;
  std::shared_ptr<droid::LinearLayout> composerRow;
  std::shared_ptr<droid::EditText> input;
  std::shared_ptr<droid::Button> emojiButton;
  std::shared_ptr<droid::Button> sendButton;
  std::shared_ptr<droid::TextView> errorText;

  static std::unordered_map<ChatHost*, std::shared_ptr<NativeChatPopover>> OPEN;
  static std::unordered_set<ChatHost*> ENTER;
  static std::unordered_map<ChatHost*, std::array<std::string, 4>> SELECTION;

 private:
  void buildComposer();
  void refillRecipients(const droid::JSONObject& social);
  // With no recipient chosen, a private line received since the last one
  // taken up chooses its sender (while that player is online).
  void answerWhisper(const std::string& selfId);
  static std::string makeSizeKey(ChatHost* host);

  // The unread count each tab's label shows (-1 before its first label).
  std::array<int, 6> labelledUnread{-1, -1, -1, -1, -1, -1};
};

}  // namespace orvek
