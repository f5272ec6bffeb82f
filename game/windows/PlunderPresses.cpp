// The presses of a server-laid-out window's nodes, and the prompts and
// confirmations an action may ask for.

#include "game/windows/PlunderPresses.h"

#include <utility>

#include "droid/app/dialog.h"
#include "droid/lang/exceptions.h"
#include "droid/lang/jstr.h"
#include "droid/lang/system.h"
#include "droid/view/buttons.h"
#include "droid/view/edit_text.h"
#include "droid/view/view_group.h"
#include "game/common/Json.h"
#include "game/i18n/I18n.h"
#include "game/input/CommandContext.h"
#include "game/input/PlayerCommands.h"
#include "game/itemcard/UpgradePress.h"
#include "game/session/ActionSender.h"
#include "game/session/Notices.h"
#include "game/session/WindowShell.h"
#include "game/ui/Immersive.h"
#include "game/windows/PlunderWindow.h"

namespace orvek {

namespace {

using droid::JSONObject;

// Position of the string alternative in the variant behind droid::Obj. textOf() compares index()
// with it and also passes it to std::get, so it must follow a reordering of those alternatives.
constexpr int STRING_KIND = 5;

// The member as text; JSONException when it is anything else.
std::string textOf(const JSONObject& object, const std::string& key) {
  // opt() keeps the member's kind, so {"confirm": 5} throws below instead of being shown as the
  // text "5".
  const droid::Obj value = object.opt(key);
  if (value.index() != STRING_KIND) {
    throw droid::JSONException("JSONObject[\"" + key + "\"] is not a string.");
  }
  return std::get<STRING_KIND>(static_cast<const droid::ObjVariant&>(value));
}

// The runnable as a failure boundary: what it throws is recorded.
droid::Runnable guarded(CommandContext* activity, std::function<void()> body) {
  // The runnable owns the body but holds the activity as a raw pointer, so the activity has to
  // outlive it. Only std::exception and types derived from it are caught.
  return droid::Runnable([activity, body = std::move(body)] {
    try {
      body();
    } catch (const std::exception& e) {
      activity->failure(e);
    }
  });
}

// The question is taken out of the payload before sending, so "confirm" itself does not go out
// with the action. The listener works on its own copies, since this call returns before the user
// answers.
void submit(CommandContext* activity, const std::string& type, JSONObject payload) {
  if (!payload.has("confirm")) {
    activity->actions().action(type, payload);
    return;
  }
  const std::string question = textOf(payload, "confirm");
  payload.remove("confirm");
  droid::AlertDialog::Builder builder(activity);
  builder.setMessage(question);
  builder.setNegativeButton(activity->t("item.collection.back"), nullptr);
  builder.setPositiveButton(activity->t("trade.confirm"),
                            [activity, type, payload](droid::Dialog*, int) {
                              activity->actions().action(type, payload);
                            });
  const std::shared_ptr<droid::AlertDialog> dialog = builder.create();
  Immersive::show(dialog.get());
}

// Asks for one value and stores it in the payload under the name that "input" holds. A "confirm"
// member stays in the payload, so submit() asks that question after the value was entered.
void prompt(CommandContext* activity, const std::string& type, JSONObject payload) {
  const std::string key = textOf(payload, "input");
  const bool custom = payload.has("prompt");
  const std::string question = custom ? textOf(payload, "prompt") : activity->t("plunder.price");
  payload.remove("input");
  payload.remove("prompt");

  auto field = std::make_shared<droid::EditText>(activity);
  field->setSingleLine(true);
  field->setHint(question);
  droid::AlertDialog::Builder builder(activity);
  if (custom) {
    builder.setMessage(question);
  } else {
    builder.setTitle(question);
  }
  builder.setView(field);
  builder.setNegativeButton(activity->t("item.collection.back"), nullptr);
  // The listener is null here because AlertDialog dismisses itself after a listener given to the
  // builder; the one set below on the button itself can keep the dialog open on bad input.
  builder.setPositiveButton(activity->t("plunder.continue"), nullptr);
  const std::shared_ptr<droid::AlertDialog> dialog = builder.create();
  Immersive::show(dialog.get());
  // The button exists only once the dialog has been shown, so this has to follow
  // Immersive::show().
  droid::Button* positive = dialog->getButton(droid::AlertDialog::BUTTON_POSITIVE);
  // The dialog holds the button, which holds this check: both weakly.
  const std::weak_ptr<droid::AlertDialog> held = dialog;
  const std::weak_ptr<droid::EditText> weakField = field;
  if (positive) {
    positive->setOnClickListener(
        [activity, held, weakField, key, custom, question, type, payload](droid::View*) {
          const std::shared_ptr<droid::AlertDialog> shown = held.lock();
          const std::shared_ptr<droid::EditText> entry = weakField.lock();
          if (!shown || !entry) return;
          try {
            const std::string text = droid::jstr::trim(entry->text.toString());
            // Each press starts from a fresh copy, so a refused entry leaves the captured payload
            // as it was for the next try.
            JSONObject sent = Json::copy(payload);
            if (custom) {
              if (text.empty()) {
                activity->notices().toast(question);
                return;
              }
              sent.put(key, text);
            } else {
              const long long value = PlunderWindow::price(text);
              if (value < 0) {
                activity->notices().toast(activity->t("plunder.invalid_price"), true);
                return;
              }
              sent.put(key, value);
            }
            // The prompt goes away first, so a confirmation opened by submit() does not stack on
            // top of it.
            shown->dismiss();
            submit(activity, type, sent);
          } catch (const std::exception& e) {
            activity->failure(e);
          }
        });
  }
  field->requestFocus();
}

}  // namespace

// Parses a whole decimal number and returns it when it lies in 1..MAX_PRICE, else -1. "250" builds
// 2, 25, 250; "", "-", "+5" and "2.5" give -1, and "-3" parses but fails the range check at the
// end.
long long PlunderWindow::price(const std::string& text) {
  size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) i = 1;
  if (i >= text.size()) return -1;
  unsigned long long digits = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return -1;
    digits = digits * 10 + static_cast<unsigned>(c - '0');
    // Checking after each digit keeps the next multiplication far inside 64 bits, however long the
    // text is.
    if (digits > 0xFFFFFFFFull) return -1;
  }
  if (digits > 0x7FFFFFFFull + (negative ? 1 : 0)) return -1;
  const long long value =
      negative ? -static_cast<long long>(digits) : static_cast<long long>(digits);
  if (value < 1 || value > MAX_PRICE) return -1;
  return value;
}

// Carries out the client's own types first, then "input", then the plain send. The type is removed
// from a copy, as it travels as a separate argument and the node's action object must stay usable
// for the next press.
void PlunderPresses::send(CommandContext* activity, const JSONObject& action) {
  const std::string type = action.optString("type");
  JSONObject payload = Json::copy(action);
  payload.remove("type");
  if (type == "close") {
    activity->windows().closeDialog();
    return;
  }
  if (type == "shop") {
    // The real-money shop of the merchants; nothing goes to the world.
    activity->windows().merchants();
    return;
  }
  if (type == "info") {
    droid::AlertDialog::Builder builder(activity);
    builder.setMessage(payload.optString("message"));
    builder.setPositiveButton(activity->t("item.close"), nullptr);
    const std::shared_ptr<droid::AlertDialog> dialog = builder.create();
    Immersive::show(dialog.get());
    return;
  }
  if (payload.has("input")) {
    prompt(activity, type, payload);
    return;
  }
  submit(activity, type, payload);
}

void PlunderPresses::wire(CommandContext* activity, const JSONObject& node,
                          const std::shared_ptr<droid::FrameLayout>& box,
                          const std::string& words) {
  // Throws when "action" is missing or not an object; PlunderWindow::open() calls wire() only for
  // nodes that have the member.
  const JSONObject action = node.getJSONObject("action");
  std::string name;
  if (node.has("labelKey") && activity->i18n && activity->i18n->has(node.optString("labelKey"))) {
    name = activity->t(node.optString("labelKey"));
  } else if (node.has("label")) {
    name = node.optString("label");
  } else {
    name = words;
  }
  box->contentDescription = name;

  const std::weak_ptr<droid::FrameLayout> weakBox = box;
  if (node.has("double")) {
    const JSONObject twice = node.getJSONObject("double");
    // Time of the press still waiting to be judged, 0 for none. It is shared by the click listener
    // and the delayed check, which both read and reset it.
    const auto last = std::make_shared<long long>(0);
    box->setOnClickListener([activity, action, twice, last, weakBox](droid::View*) {
      guarded(activity, [&] {
        const long long now = droid::SystemClock::uptimeMillis();
        // With presses at 1000 and 1200 the gap is 200, so the double action goes out and the time
        // is cleared; the check due at 1310 then finds 0 instead of 1000 and sends nothing.
        if (*last != 0 && now - *last <= DOUBLE_MS) {
          *last = 0;
          send(activity, twice);
          return;
        }
        *last = now;
        const std::shared_ptr<droid::FrameLayout> container = weakBox.lock();
        if (!container) return;
        // This runs after the outer guard has returned, so it needs its own guard and captures by
        // value.
        container->postDelayed(guarded(activity,
                                       [activity, action, last, now, weakBox] {
                                         const std::shared_ptr<droid::FrameLayout> still =
                                             weakBox.lock();
                                         // A newer or consumed press, a destroyed box or one taken
                                         // off its window cancels the single action.
                                         if (*last != now || !still || !still->isAttachedToWindow())
                                           return;
                                         *last = 0;
                                         send(activity, action);
                                       }),
                               SINGLE_MS);
      }).run();
    });
  } else {
    const std::string slot = node.optString("inspectEquipment");
    if (node.optBoolean("close", false)) {
      box->setOnClickListener([activity, action](droid::View*) {
        guarded(activity, [&] {
          JSONObject payload = Json::copy(action);
          const std::string type = payload.optString("type");
          payload.remove("type");
          // Remembers the dialog the press came from. If another one is open by the time the
          // callback runs, the comparison fails and that other window stays open.
          const std::weak_ptr<droid::Dialog> pressedIn = activity->windows().openDialog;
          activity->actions().actionAfter(type, payload, droid::Runnable([activity, pressedIn] {
                                            const std::shared_ptr<droid::Dialog> dialog =
                                                pressedIn.lock();
                                            if (dialog && dialog == activity->windows().openDialog)
                                              activity->windows().closeDialog();
                                          }));
        }).run();
      });
    } else if (!slot.empty()) {
      box->setOnClickListener([activity, action, slot](droid::View* pressed) {
        guarded(activity, [&] {
          // An empty slot has no item to inspect, so the press ends here and the node's action is
          // not sent either. With an item, the action is handed to inspect() as its follow-up.
          const std::string id = activity->commands().equippedItemId(slot);
          if (id.empty()) return;
          activity->commands().inspect(
              Json::obj("id", id), true, slot, pressed,
              guarded(activity, [activity, action] { send(activity, action); }));
        }).run();
      });
    } else {
      box->setOnClickListener([activity, action](droid::View*) {
        guarded(activity, [&] { send(activity, action); }).run();
      });
    }
  }
  // Independent of the click handling above: a node may have a hold next to a single, double,
  // closing or inspecting press.
  if (node.has("hold")) {
    const JSONObject hold = node.getJSONObject("hold");
    UpgradePress::bind(box.get(), guarded(activity, [activity, hold] { send(activity, hold); }));
  }
}

}  // namespace orvek
