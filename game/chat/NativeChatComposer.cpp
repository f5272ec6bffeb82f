// The writing half of the chat popover: the input with its emoji and send
// buttons, the context and error lines, the recipient choice of the
// "private" tab, and the "chat" action.
#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include "droid/lang/jstr.h"
#include "droid/view/buttons.h"
#include "droid/view/edit_text.h"
#include "droid/view/linear_layout.h"
#include "droid/view/spinner.h"
#include "game/chat/ChatHost.h"
#include "game/chat/ChatText.h"
#include "game/chat/NativeChatPopover.h"
#include "game/common/Json.h"
#include "game/hud/NativeHud.h"
#include "game/input/CommandContext.h"
#include "game/session/ActionSender.h"
#include "game/session/GameState.h"
#include "game/ui/NativeGameplayWindows.h"

namespace orvek {
namespace {

constexpr int kListRow = 0x01090009;

class TextChanged final : public droid::TextWatcher {
 public:
  explicit TextChanged(std::function<void(const std::string&)> changed)
      : changed_(std::move(changed)) {}
  void onTextChanged(const droid::CharSequence& text, int, int, int) override {
    changed_(text.toString());
  }

 private:
  std::function<void(const std::string&)> changed_;
};

std::shared_ptr<droid::LinearLayout::LayoutParams> rowParams(int width, int height, float weight,
                                                             int leftMargin) {
  auto params = std::make_shared<droid::LinearLayout::LayoutParams>(width, height, weight);
  params->leftMargin = leftMargin;
  return params;
}

}  // namespace

void NativeChatPopover::buildComposer() {
  ChatHost* const owner = host;
  input = std::make_shared<droid::EditText>(activity);
  input->setSingleLine(true);
  input->setTypeface(NativeGameplayWindows::font(activity, 400));
  input->setTextSize(0, static_cast<float>(u(12)));
  input->setTextColor(static_cast<int>(0xFFFFEDCFu));
  input->setHintTextColor(static_cast<int>(0xFFB9A5BAu));
  input->setPadding(u(5), u(5), u(5), u(5));
  input->setBackground(NativeGameplayWindows::box(activity, static_cast<int>(0x8C211327u),
                                                  static_cast<int>(0xFF8B6179u), 6));
  input->setText(host->chatDraftText());
  // A line taken up again goes on where it ended.
  input->setSelection(droid::CharSequence(input->text).length());
  input->filters = {std::make_shared<droid::InputFilter::LengthFilter>(kInputUnits)};
  input->contentDescription = activity->t("main.chat.message");
  input->setTag(std::string("chat.input"));
  CommandContext* const context = activity;
  input->setOnFocusChangeListener([context](droid::View*, bool gained) {
    if (gained) context->stopMoving();
  });
  input->watchers.push_back(std::make_shared<TextChanged>([owner](const std::string& text) {
    owner->chatDraftText() = text;
    if (const auto popover = NativeChatPopover::open(owner)) popover->composer_();
  }));
  input->setOnEditorActionListener([owner](droid::TextView*, int, droid::KeyEvent*) {
    const auto popover = NativeChatPopover::open(owner);
    if (!popover) return true;
    if (droid::jstr::trim(popover->input->text.toString()).empty() || popover->transmit()) {
      popover->leave();
    }
    return true;
  });
  composerRow->addView(input, rowParams(0, u(32), 1.0f, 0));

  emojiButton = NativeHud::button(activity, "\u263B", droid::Runnable([owner] {
                                    const auto popover = NativeChatPopover::open(owner);
                                    if (!popover) return;
                                    // The face goes at the end, and the caret after it, so
                                    // that typing goes on behind it.
                                    droid::EditText& field = *popover->input;
                                    field.setText(field.text.toString() + "\u263A");
                                    NativeGameplayWindows::typeAtEnd(field);
                                  }));
  emojiButton->contentDescription = activity->t("chat.emoji");
  sendButton = NativeHud::button(activity, "\u27A4", droid::Runnable([owner] {
                                   if (const auto popover = NativeChatPopover::open(owner)) {
                                     popover->transmit();
                                   }
                                 }));
  sendButton->contentDescription = activity->t("main.chat.send");
  sendButton->setTag(std::string("chat.send"));
  for (const auto& button : {emojiButton, sendButton}) {
    button->setPadding(0, 0, 0, 0);
    button->setMinWidth(0);
    button->setMinHeight(0);
    button->setMinimumWidth(0);
    button->setMinimumHeight(0);
    composerRow->addView(button, rowParams(u(31), u(32), 0.0f, u(5)));
  }

  recipientChoice->setOnItemSelectedListener(
      std::make_shared<droid::LambdaItemSelected>([owner](int position) {
        const auto popover = NativeChatPopover::open(owner);
        if (!popover || popover->refilling) return;
        if (position < 0 || position >= static_cast<int>(popover->recipientIds.size())) return;
        popover->recipient = popover->recipientIds[position];
        popover->composer_();
      }));
}

void NativeChatPopover::refillRecipients(const droid::JSONObject& social) {
  const droid::JSONArray devizu = Json::array(social, "devizu");
  const std::string text = devizu.toString();
  if (text == devizuKey) return;
  devizuKey = text;
  refilling = true;
  const std::string selfId = Json::text(social, "selfId");
  recipientIds = {""};
  std::vector<std::string> labels = {activity->t("chat.choose_recipient")};
  for (const droid::JSONObject& o : Json::list(devizu)) {
    const std::string id = Json::text(o, "id");
    if (id == selfId) continue;
    recipientIds.push_back(id);
    labels.push_back(chattext::shown(Json::text(o, "name"), chattext::kNameUnits));
  }
  recipientChoice->setAdapter(std::make_shared<droid::ArrayAdapter>(activity, kListRow, labels));
  int selected = 0;
  for (size_t i = 0; i < recipientIds.size(); ++i) {
    if (recipientIds[i] == recipient) {
      selected = static_cast<int>(i);
      break;
    }
  }
  recipientChoice->setSelection(selected);
  refilling = false;
}

void NativeChatPopover::answerWhisper(const std::string& selfId) {
  // The newest private line another player sent: its sender is who a reply
  // goes to.
  const auto time = [](const droid::JSONObject& r) {
    const double t = r.optDouble("time", 0.0);
    return std::isnan(t) ? 0.0 : t;
  };
  const std::pair<std::string, droid::JSONObject>* newest = nullptr;
  for (const auto& entry : records) {
    const droid::JSONObject& r = entry.second;
    if (r.optString("kind") == "event" || r.optString("channel") != "private") continue;
    const std::string sender = Json::text(r, "senderId");
    if (sender.empty() || sender == selfId) continue;
    if (!newest || time(r) >= time(newest->second)) {
      newest = &entry;
    }
  }
  if (!newest || newest->first == lastWhisper) return;
  // Each line is taken up once: a player who then picks nobody, or someone
  // else, keeps that choice until another line comes.
  lastWhisper = newest->first;
  if (!recipient.empty()) return;
  const std::string sender = Json::text(newest->second, "senderId");
  const auto row = std::find(recipientIds.begin(), recipientIds.end(), sender);
  // A sender no longer online cannot be answered.
  if (row == recipientIds.end()) return;
  recipient = sender;
  refilling = true;
  recipientChoice->setSelection(static_cast<int>(row - recipientIds.begin()));
  refilling = false;
}

void NativeChatPopover::composer_() {
  const droid::JSONObject snapshot =
      activity->state().snapshot ? activity->state().snapshot : droid::JSONObject();
  if (tab == "events") {
    blockMessage = activity->t("chat.events_context");
  } else if (tab == "group" && Json::text(activity->state().player(), "team").empty()) {
    blockMessage = activity->t("chat.join_group");
  } else if (tab == "guild" &&
             Json::text(Json::object(Json::object(snapshot, "social"), "guild"), "id").empty()) {
    blockMessage = activity->t("chat.join_guild");
  } else if (tab == "private" && recipient.empty()) {
    blockMessage = activity->t("chat.choose_recipient");
  } else {
    blockMessage.clear();
  }
  // On "private" with no one chosen the choice's own first row asks for a
  // player: the line above it and the field's hint do not say it again.
  const bool choosing = tab == "private" && recipient.empty();
  contextText->setText(blockMessage);
  contextText->setVisibility(!blockMessage.empty() && tab != "events" && !choosing
                                 ? droid::View::VISIBLE
                                 : droid::View::GONE);
  recipientChoice->setVisibility(tab == "private" ? droid::View::VISIBLE : droid::View::GONE);
  composerRow->setVisibility(tab == "events" ? droid::View::GONE : droid::View::VISIBLE);
  // A composer that cannot write has no caret: the chat keeps the keyboard
  // on its panel instead, so that no letter reaches the game, and hands it
  // back to the field once the field can write again.
  const bool writable = blockMessage.empty();
  const bool held = root->hasFocus();
  input->setEnabled(writable);
  root->setFocusable(!writable);
  root->setFocusableInTouchMode(!writable);
  if (held) takeKeys();
  sendButton->setEnabled(writable && !droid::jstr::trim(input->text.toString()).empty());
  // The reason is said once, by the line above the list. The same hint
  // again draws nothing.
  std::string hint;
  if (writable || choosing) {
    hint = tab == "all" ? activity->t("chat.local_hint")
                        : activity->t("chat.channel_hint", activity->t("chat.channel." + tab));
  }
  if (!input->hint.spans.empty() || input->hint.text != hint) input->setHint(hint);
}

bool NativeChatPopover::transmit() {
  const std::string text = droid::jstr::trim(input->text.toString());
  if (text.empty() || !blockMessage.empty() || tab == "events") return false;
  if (chattext::codePoints(text) > kMessagePoints) {
    errorText->setText(activity->t("chat.max_length"));
    errorText->setVisibility(droid::View::VISIBLE);
    return false;
  }
  const std::string channel = tab == "all" ? "local" : tab;
  droid::JSONObject body = Json::obj("channel", channel, "text", text);
  if (channel == "private") body.put("recipient", recipient);
  errorText->setVisibility(droid::View::GONE);
  ChatHost* const owner = host;
  // The line went out trimmed: what is still in the composer is compared
  // trimmed too, so that a line typed with spaces around it is cleared, and
  // anything typed since the send stays.
  activity->actions().actionAfter(
      "chat", body, droid::Runnable([owner, text] {
        if (const auto popover = NativeChatPopover::open(owner)) {
          if (droid::jstr::trim(popover->input->text.toString()) == text) {
            popover->input->setText(std::string());
          }
        } else if (droid::jstr::trim(owner->chatDraftText()) == text) {
          owner->chatDraftText().clear();
        }
      }));
  return true;
}

void NativeChatPopover::takeKeys() {
  if (input->isEnabled()) {
    input->requestFocus();
  } else {
    root->requestFocus();
  }
}

void NativeChatPopover::leave() {
  // A chat the player opened by its button is a window to write in: it keeps
  // the keyboard after a send, until Escape or a press on the world.
  if (!ENTER.count(host)) return;
  root->clearFocus();
  ChatHost* const owner = host;
  std::weak_ptr<NativeChatPopover> self = shared_from_this();
  activity->handler.post(droid::Runnable([owner, self] {
    const auto popover = self.lock();
    if (popover && NativeChatPopover::open(owner) == popover && ENTER.count(owner)) {
      NativeChatPopover::closePanel(owner);
    }
  }));
}

void NativeChatPopover::openPrivate(ChatHost* host, const std::string& key) {
  if (isOpen(host)) closePanel(host);
  const GameState& state = host->chatContext().state();
  SELECTION[host] = {state.account, state.characterId, "private", key};
  toggle(host);
}

}  // namespace orvek
