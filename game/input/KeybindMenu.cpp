// The keybind menu of a HUD control (its right click) and the capture
// dialog that rebinds the control's key chord: it waits for one press,
// names the chord, tells whether it is refused, which control loses it or
// which fixed keyboard action it covers, and saves, resets or closes.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "droid/app/dialog.h"
#include "droid/app/window.h"
#include "droid/graphics/drawable.h"
#include "droid/view/buttons.h"
#include "droid/view/linear_layout.h"
#include "droid/view/menus.h"
#include "droid/view/text_view.h"
#include "droid/view/view_misc.h"
#include "game/common/Json.h"
#include "game/input/CommandContext.h"
#include "game/input/HudControls.h"
#include "game/input/NativeBindingPicker.h"
#include "game/input/PlayerCommands.h"
#include "game/session/GameState.h"
#include "game/session/WindowShell.h"
#include "game/ui/NativeGameplayWindows.h"

namespace orvek {

namespace {

using droid::KeyEvent;

using droid::Gravity;

using Chord = PlayerCommands::KeyChord;
using Pending = std::shared_ptr<std::optional<Chord>>;

// Text sizes go through activity.dp before they reach setTextSize, so they are handed over as raw
// pixels; another unit would make the platform scale them a second time.
constexpr int kPixels = droid::TypedValue::COMPLEX_UNIT_PX;
constexpr float kDisabledAlpha = 0.45f;

// The number after the prefix, minus one; -1 when the name has another
// prefix or no number.
int indexAfter(const std::string& name, const std::string& prefix) {
  if (name.rfind(prefix, 0) != 0 || name.size() == prefix.size()) return -1;
  int value = 0;
  for (size_t i = prefix.size(); i < name.size(); ++i) {
    // The bound is tested before each further digit, so value never passes 1000 * 10 + 9 = 10009
    // and cannot overflow. One character that is no digit rejects the whole name.
    if (name[i] < '0' || name[i] > '9' || value > 1000) return -1;
    value = value * 10 + (name[i] - '0');
  }
  // Control names count from 1 and the callers index from 0: "spell3" gives 2, while "slot0" gives
  // -1, the same as no match.
  return value - 1;
}

// The label of the control, the last entry of that name; "" for none.
std::string controlLabel(CommandContext* activity, const std::string& name) {
  std::string label;
  for (const auto& c : PlayerCommands::keyControls()) {
    if (c.name == name) label = activity->t(c.caption);
  }
  return label;
}

// Keys that only modify another key, or no key at all.
bool modifierOnly(int code) {
  // The capture listener skips these codes, so holding Ctrl on the way to Ctrl+K neither shows a
  // chord nor disturbs the one already pending.
  return code == KeyEvent::KEYCODE_UNKNOWN || code == KeyEvent::KEYCODE_ALT_LEFT ||
         code == KeyEvent::KEYCODE_ALT_RIGHT || code == KeyEvent::KEYCODE_SHIFT_LEFT ||
         code == KeyEvent::KEYCODE_SHIFT_RIGHT || code == KeyEvent::KEYCODE_TAB ||
         code == KeyEvent::KEYCODE_CTRL_LEFT || code == KeyEvent::KEYCODE_CTRL_RIGHT;
}

// The fixed keyboard action a bare key runs, as a translation key; "" for
// none.
std::string coveredAction(const Chord& chord) {
  // One modifier is enough to end the check: E alone gives the interact key, Shift+E gives "". The
  // result only picks the hint text; it does not stop the chord from being saved.
  if (chord.ctrl || chord.alt || chord.shift) return "";
  switch (chord.keyCode) {
    case KeyEvent::KEYCODE_E:
      return "keybind.action.interact";
    case KeyEvent::KEYCODE_F:
      return "keybind.action.item_f";
    case KeyEvent::KEYCODE_K:
      return "keybind.action.spells";
    case KeyEvent::KEYCODE_Q:
      return "keybind.action.item_q";
    case KeyEvent::KEYCODE_R:
      return "keybind.action.item_r";
    default:
      return "";
  }
}

std::shared_ptr<droid::GradientDrawable> rounded(int fill, int strokeWidth, int stroke,
                                                 float radius) {
  auto drawable = std::make_shared<droid::GradientDrawable>();
  drawable->setColor(fill);
  drawable->setStroke(strokeWidth, stroke);
  drawable->setCornerRadius(radius);
  return drawable;
}

void enable(droid::View& save, bool on) {
  save.setEnabled(on);
  // The button's colours are set by hand and do not change with its state, so the alpha is what
  // shows that it is disabled.
  save.setAlpha(on ? 1.0f : kDisabledAlpha);
}

}  // namespace

// Collects label and action pairs that fit the control, then shows them as a popup at the anchor.
// The rebinding entry is added for every control; the others depend on the name and, for the spell
// entry, on the player's class.
void PlayerCommands::keybindMenu(const std::string& control, droid::View* anchor) {
  HudControls* hud = activity.hudControls();
  if (!state.gameBuilt || !hud) return;
  // At most one of the two is 0 or more, since a name starts with one prefix at most. "target"
  // gives -1 for both.
  const int spell = indexAfter(control, "spell");
  const int slot = indexAfter(control, "slot");
  // This lookup can throw; the click listener set in attachKeybinds catches it. Nothing has been
  // dismissed or built by then, so a menu already open stays as it was.
  const std::string spellName = spell >= 0 ? hud->classSpell(spell).optString("name") : "";
  std::vector<std::pair<std::string, droid::Runnable>> entries;
  if (control == "profile") {
    entries.emplace_back(activity.t("hud.game_menu"),
                         droid::Runnable([this] { activity.windows().menu(); }));
  }
  if (spell >= 0 && Json::text(state.player(), "classId") == "deus") {
    entries.emplace_back(activity.t("keybind.menu.god_spell"),
                         droid::Runnable([this, spell] { activity.windows().godSlots(spell); }));
  }
  if (slot >= 0) {
    entries.emplace_back(activity.t("keybind.menu.configure"), droid::Runnable([this, slot] {
                           NativeBindingPicker::open(&activity, slot);
                         }));
  }
  entries.emplace_back(activity.t("keybind.set_key"), droid::Runnable([this, control, spellName] {
                         openSetKey(control, spellName);
                       }));

  if (keyMenu) keyMenu->dismiss();
  keyMenu = std::make_shared<droid::PopupMenu>(&activity, anchor);
  for (size_t i = 0; i < entries.size(); ++i) {
    // The item id is the index into entries, which is how the click listener finds the action
    // again.
    const int id = static_cast<int>(i);
    keyMenu->getMenu().add(0, id, id, entries[i].first);
  }
  // The listener captures its own copy of entries, because the local vector is gone by the time an
  // item is clicked.
  keyMenu->setOnMenuItemClickListener([entries](droid::MenuItem* item) {
    const int id = item->getItemId();
    if (id >= 0 && id < static_cast<int>(entries.size())) {
      // A local copy of the action does not depend on the listener's vector while it runs.
      const droid::Runnable action = entries[static_cast<size_t>(id)].second;
      action.run();
    }
    return true;
  });
  keyMenu->show();
}

// Builds the dialog from top to bottom, then installs the key listener that does the capturing.
// The listener and the Save button share one pending chord: a press writes it, Save reads it, and
// the keybind table stays untouched until Save or Reset is clicked.
void PlayerCommands::openSetKey(const std::string& control, const std::string& detail) {
  const std::string label = controlLabel(&activity, control);
  // The detail is the spell's name when keybindMenu found one, so a spell control shows its label,
  // a dot and the spell it holds now.
  const std::string caption = detail.empty() ? label : label + " · " + detail;

  // Theme 0 lets the platform pick the default dialog theme of the context.
  auto dialog = std::make_shared<droid::Dialog>(&activity, 0);
  std::shared_ptr<droid::LinearLayout> column = activity.col();
  column->setBackground(rounded(static_cast<int>(0xF724152E), activity.dp(2),
                                static_cast<int>(0xFFC49B5D), static_cast<float>(activity.dp(10))));
  column->setPadding(activity.dp(16), activity.dp(14), activity.dp(16), activity.dp(12));

  auto text = [this](const std::string& value, float size, int color, int weight) {
    auto view = std::make_shared<droid::TextView>(&activity);
    view->setText(value);
    view->setTypeface(NativeGameplayWindows::font(&activity, weight));
    view->setTextSize(kPixels, static_cast<float>(activity.dp(size)));
    view->setTextColor(color);
    view->setGravity(Gravity::CENTER);
    view->setIncludeFontPadding(false);
    return view;
  };
  // This helper and the button helper below hold local variables by reference, so they may only be
  // called while this method runs and must not be stored in a listener.
  auto add = [this, &column](const std::shared_ptr<droid::View>& child, float bottom) {
    auto params = std::make_shared<droid::LinearLayout::LayoutParams>(
        droid::LayoutParams::MATCH_PARENT, droid::LayoutParams::WRAP_CONTENT);
    params->bottomMargin = activity.dp(bottom);
    column->addView(child, params);
  };
  // At least one pixel, so that the outline does not vanish when dp rounds down to 0.
  const int stroke = std::max(1, activity.dp(1.5f));

  add(text(activity.t("keybind.set_key"), 16, static_cast<int>(0xFFF6D18A), 700), 4);
  add(text(caption, 13, static_cast<int>(0xFFE1CDE0), 400), 10);
  // Only the first chord is shown: a zoomIn on its three defaults reads "+", with no word of the
  // numpad key. An unbound control gives "" and shows the waiting text instead.
  const std::string current = keyLabel(keybind(control));
  std::shared_ptr<droid::TextView> keyView =
      text(current.empty() ? activity.t("keybind.dialog.waiting") : current, 20,
           static_cast<int>(0xFFFFF3D6), 700);
  auto keyBox = std::make_shared<droid::GradientDrawable>();
  keyBox->setColor(static_cast<int>(0xFF160D1D));
  keyBox->setStroke(stroke, static_cast<int>(0xFFC49B5D), static_cast<float>(activity.dp(5)),
                    static_cast<float>(activity.dp(4)));
  keyBox->setCornerRadius(static_cast<float>(activity.dp(8)));
  keyView->setBackground(keyBox);
  keyView->setPadding(activity.dp(8), activity.dp(12), activity.dp(8), activity.dp(12));
  keyView->setMinHeight(activity.dp(46));
  add(keyView, 8);
  std::shared_ptr<droid::TextView> hint =
      text(activity.t("keybind.dialog.prompt"), 12, static_cast<int>(0xFFCFB3CF), 400);
  // The hint changes with each press; the minimum height keeps the buttons below from moving when
  // a text is shorter.
  hint->setMinHeight(activity.dp(34));
  add(hint, 10);

  std::shared_ptr<droid::LinearLayout> buttons = activity.row();
  buttons->setGravity(Gravity::CENTER);
  auto button = [this, &buttons, stroke](const std::string& caption, bool primary,
                                         droid::Runnable action) {
    auto view = std::make_shared<droid::Button>(&activity);
    view->setText(caption);
    view->setAllCaps(false);
    view->setTypeface(NativeGameplayWindows::font(&activity, 700));
    view->setTextSize(kPixels, static_cast<float>(activity.dp(13)));
    view->setTextColor(static_cast<int>(0xFFFFE9C6));
    view->setMinWidth(activity.dp(78));
    view->setMinimumWidth(activity.dp(78));
    // TextView and View each keep a minimum height of their own, so both are cleared for the
    // padding to decide the button's height.
    view->setMinHeight(0);
    view->setMinimumHeight(0);
    view->setPadding(activity.dp(10), activity.dp(7), activity.dp(10), activity.dp(7));
    // Removes the platform's press animation, which would otherwise raise the flat button and cast
    // a shadow.
    view->setStateListAnimator(nullptr);
    view->setBackground(
        primary ? rounded(static_cast<int>(0xFF7A4A1E), stroke, static_cast<int>(0xFFC49B5D),
                          static_cast<float>(activity.dp(7)))
                : rounded(static_cast<int>(0xFF3A2242), stroke, static_cast<int>(0xFF8B6179),
                          static_cast<float>(activity.dp(7))));
    view->setOnClickListener([action](droid::View*) { action.run(); });
    auto params = std::make_shared<droid::LinearLayout::LayoutParams>(
        droid::LayoutParams::WRAP_CONTENT, droid::LayoutParams::WRAP_CONTENT);
    params->leftMargin = activity.dp(4);
    params->rightMargin = activity.dp(4);
    buttons->addView(view, params);
    return view;
  };
  // Empty until an acceptable chord is pressed. It lives on the heap because the listeners use it
  // long after this method has returned.
  const Pending pending = std::make_shared<std::optional<Chord>>();
  auto close = [this] {
    if (keyDialog) keyDialog->dismiss();
  };
  std::shared_ptr<droid::Button> save = button(activity.t("keybind.dialog.save"), true,
                                               droid::Runnable([this, control, pending, close] {
                                                 // Guards the dereference below, whatever state the
                                                 // button is in.
                                                 if (!*pending) return;
                                                 setKeybind(control, **pending);
                                                 close();
                                               }));
  button(activity.t("keybind.dialog.reset"), false, droid::Runnable([this, control, close] {
           resetKeybind(control);
           close();
         }));
  button(activity.t("keybind.dialog.cancel"), false, droid::Runnable(close));
  add(buttons, 0);
  // Nothing is pending yet. Saving stays off even if the control already has a chord, until a new
  // one is pressed.
  enable(*save, false);

  // The views are the dialog's own; the listener holds them weakly so that
  // the dialog does not keep itself alive through its listener.
  std::weak_ptr<droid::Button> saveRef = save;
  std::weak_ptr<droid::TextView> keyRef = keyView, hintRef = hint;
  dialog->setOnKeyListener([this, control, pending, saveRef, keyRef, hintRef](
                               droid::Dialog* which, int code, droid::KeyEvent& event) {
    // Releases are swallowed as well, so the dialog's views never see half of a key press.
    if (event.getAction() != droid::KeyEvent::ACTION_DOWN) return true;
    const bool ctrl = event.isCtrlPressed(), alt = event.isAltPressed();
    // Escape and Back close the dialog while they come bare; neither is
    // ever a chord then.
    if ((code == droid::KeyEvent::KEYCODE_ESCAPE || code == droid::KeyEvent::KEYCODE_BACK) &&
        !ctrl && !alt) {
      which->dismiss();
      return true;
    }
    if (modifierOnly(code)) return true;
    const std::shared_ptr<droid::Button> save = saveRef.lock();
    const std::shared_ptr<droid::TextView> keyView = keyRef.lock(), hint = hintRef.lock();
    if (!save || !keyView || !hint) return true;
    const Chord chord{code, ctrl, alt, event.isShiftPressed()};
    keyView->setText(keyLabel(chord));
    if (reservedKey(chord)) {
      // Drops a chord accepted earlier. Otherwise pressing J and then W would show W as refused
      // while Save still stored J.
      pending->reset();
      enable(*save, false);
      hint->setText(activity.t("keybind.dialog.reserved"));
      return true;
    }
    *pending = chord;
    enable(*save, true);
    const std::string holder = boundControl(chord);
    const std::string covered = coveredAction(chord);
    // Losing another control's chord is reported before a covered action: if "heal" holds E,
    // pressing E for "loot" names "heal", not the interact action. A chord the control already
    // holds counts as its own and is not reported as taken.
    if (!holder.empty() && holder != control) {
      hint->setText(activity.t("keybind.dialog.taken", controlLabel(&activity, holder)));
    } else if (!covered.empty()) {
      hint->setText(activity.t("keybind.dialog.covers", activity.t(covered)));
    } else {
      hint->setText(activity.t("keybind.dialog.free"));
    }
    return true;
  });
  // A plain pointer, used only for comparing. A shared one captured by the dialog's own listener
  // would keep the dialog alive.
  droid::Dialog* own = dialog.get();
  dialog->setOnDismissListener([this, own](droid::Dialog*) {
    // A dialog opened after this one keeps its handle.
    if (keyDialog.get() == own) keyDialog.reset();
  });

  dialog->setContentView(column);
  droid::Window* window = dialog->getWindow();
  // A fully transparent window background lets the column's rounded corners show.
  window->setBackgroundDrawable(std::make_shared<droid::ColorDrawable>(0));
  const int surface = activity.getResources().getDisplayMetrics().widthPixels;
  // At most 320 dp wide, with 32 dp left free on narrow screens. If dp doubles its argument, a
  // 1080 px screen gives min(640, 1016) = 640 and a 600 px one min(640, 536) = 536.
  window->setLayout(std::min(activity.dp(320), surface - activity.dp(32)),
                    droid::LayoutParams::WRAP_CONTENT);
  // The member keeps the dialog alive after this method returns, and close finds it there, so it
  // is set before the dialog is shown.
  keyDialog = dialog;
  dialog->show();
}

}  // namespace orvek
