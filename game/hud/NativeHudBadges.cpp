// The HUD views that stand for control names, the keyboard badges with
// each control's key label beside its view, and the controller badges with
// the glyphs of the bound controller input.

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "droid/graphics/canvas.h"
#include "droid/graphics/drawable.h"
#include "droid/graphics/paint.h"
#include "droid/view/buttons.h"
#include "droid/view/text_view.h"
#include "droid/view/view.h"
#include "game/hud/NativeHud.h"
#include "game/hud/NativeHudParts.h"
#include "game/hud/NativeMinimap.h"
#include "game/input/CommandContext.h"
#include "game/pad/PadGlyph.h"
#include "game/ui/NativeGameplayWindows.h"

namespace orvek {

namespace {

int roundPx(float value) { return static_cast<int>(std::floor(value + 0.5f)); }

// N of `prefix` + N when N is a whole number from 1 to `last`; 0 otherwise.
int numbered(const std::string& control, const std::string& prefix, int last) {
  // At most two characters may follow the prefix, so n stays under 100 and cannot overflow. With a
  // last of 7, "slot12" is read as 12 and then refused by the range check.
  if (control.size() <= prefix.size() || control.size() > prefix.size() + 2 ||
      control.compare(0, prefix.size(), prefix) != 0) {
    return 0;
  }
  int n = 0;
  for (size_t i = prefix.size(); i < control.size(); ++i) {
    if (control[i] < '0' || control[i] > '9') return 0;
    n = n * 10 + (control[i] - '0');
  }
  return n >= 1 && n <= last ? n : 0;
}

}  // namespace

// Static, so the labels outlast a single HUD built for the activity. The pointer serves just as a
// key and is not followed here; an entry stays until forgetKeyBadges drops it.
std::unordered_map<const CommandContext*, std::map<std::string, std::string>> NativeHud::keyBadges;

void NativeHud::forgetKeyBadges(const CommandContext* activity) { keyBadges.erase(activity); }

float NativeHud::density() const { return activity->getResources().getDisplayMetrics().density; }

// Pixels for one unit of badge size. At density 1 with a smallest text of 11 it gives 1.1: the
// text is 11 px and the 17-unit height, 18.7, rounds to 19 px. The gaps in badgeSpot use the plain
// density instead.
float NativeHud::badgeUnit() const {
  // The badge's text is 10 units: at a density under 1.1 it would be drawn
  // under the smallest text, so the whole badge grows with it.
  return std::max(density(), SMALLEST_TEXT / 10);
}

// A view that is not a text view, or one showing an empty text, is not a repeat, so placeKeyBadge
// keeps its badge.
bool NativeHud::repeatsItsControl(const droid::View* view, const std::string& text) {
  const auto* shown = dynamic_cast<const droid::TextView*>(view);
  if (!shown) return false;
  // The minimap's zoom buttons show a minus sign where their key is a hyphen.
  std::string sign = shown->text.toString();
  for (size_t at = sign.find("\u2212"); at != std::string::npos; at = sign.find("\u2212", at))
    sign.replace(at, std::string("\u2212").size(), "-");
  return !sign.empty() && sign == text;
}

// Null means that the name is unknown or that its view does not exist now; placeKeyBadge then
// shows no badge. Names count from 1 and the containers from 0, so "slot3" is slots[2].
std::shared_ptr<droid::View> NativeHud::keybindControl(const std::string& control) const {
  if (const int spell = numbered(control, "spell", 5)) {
    return static_cast<size_t>(spell) <= spells.size() ? spells[spell - 1]->frame : nullptr;
  }
  if (const int slot = numbered(control, "slot", 7)) {
    const auto& held = slots[static_cast<size_t>(slot - 1)];
    return held ? held->frame : nullptr;
  }
  if (control == "target") return attackButton;
  if (control == "loot") return lootButton;
  if (control == "heal") return supports[0];
  if (control == "speed") return supports[1];
  if (control == "inventory") return bagButton;
  if (control == "party") return partyButton;
  if (control == "mail") return mailButton;
  if (control == "events") return eventsButton;
  if (control == "menu") return menuButton;
  if (control == "follow") return followToggle;
  if (control == "pvp") return pvpToggle;
  if (control == "profile") return profileFrame;
  if (control == "zoomIn") return minimap ? minimap->zoomInButton : nullptr;
  if (control == "zoomOut") return minimap ? minimap->zoomOutButton : nullptr;
  return nullptr;
}

// Controller names write slots with a dot and reach 11, where keyboard names have no dot and stop
// at 7. "slot.9" gives the frame in slots[8]; "slot.12" gives null at once and is not tried as a
// keyboard name.
std::shared_ptr<droid::View> NativeHud::padControl(const std::string& control) const {
  if (control.rfind("slot.", 0) == 0) {
    const int slot = numbered(control, "slot.", 11);
    if (slot == 0) return nullptr;
    const auto& held = slots[static_cast<size_t>(slot - 1)];
    return held ? held->frame : nullptr;
  }
  if (control == "chat") return chatButton;
  if (control == "mapToggle") return mapToggle;
  if (control == "shortcutsToggle") return shortcutsToggle;
  return keybindControl(control);
}

std::shared_ptr<droid::View> NativeHud::slotButton(int index) const {
  if (index < 0 || index >= static_cast<int>(slots.size())) return nullptr;
  const auto& held = slots[static_cast<size_t>(index)];
  return held ? held->button : nullptr;
}

// Limits how much of the view the badge covers, then keeps it inside the HUD. All values are
// pixels, and x and y are changed in place.
void NativeHud::keepToCorner(const droid::Rect& view, int width, int height, int& x, int& y) const {
  const int w = view.width(), h = view.height();
  const int across = std::min(x + width, view.right) - std::max(x, view.left);
  const int down = std::min(y + height, view.bottom) - std::max(y, view.top);
  // A badge that overlaps a quarter or less of the view on either axis is not pushed out. A 30 by
  // 17 badge at 96, 96 on a 40 px square view at 100, 100 overlaps by 26 and 13, so it passes this
  // test.
  if (across > 0 && down > 0 && 4 * across > w && 4 * down > h) {
    if (2 * across > w + 1) {
      // The badge moves out toward the side its centre lies on until it covers half the width. In
      // that example 222 is under 240, so x becomes 100 + 20 - 30 = 90 and the overlap falls from
      // 26 to 20.
      x = 2 * x + width < view.left + view.right ? view.left + w / 2 - width : view.right - w / 2;
    }
    if (2 * down > h + 1) {
      y = 2 * y + height < view.top + view.bottom ? view.top + h / 2 - height : view.bottom - h / 2;
    }
  }
  // The outer max wins, so a badge larger than the HUD starts at 0 and runs over the far edge.
  x = std::max(0, std::min(x, px(geometry.width) - width));
  y = std::max(0, std::min(y, px(geometry.height) - height));
}

// Works out the badge's top-left corner in content's coordinates and returns whether the view and
// its parents below content are visible. x and y are set even when it returns false, so a hidden
// badge has its place too.
bool NativeHud::badgeSpot(droid::View* view, const std::string& control, int width, int height,
                          int& x, int& y) {
  int left = 0, top = 0, w = 0, h = 0;
  if (const auto params =
          std::dynamic_pointer_cast<droid::MarginLayoutParams>(view->getLayoutParams())) {
    // Margins are read instead of laid-out positions, so new margins from layoutShortcutRow count
    // at once, before the next layout pass.
    left = params->leftMargin;
    top = params->topMargin;
    w = params->width;
    h = params->height;
  }
  bool visible = view->getVisibility() == droid::View::VISIBLE;
  // Margins are relative to the direct parent, so they are added up on the way to content. One
  // hidden parent hides the badge, which is not its child and would otherwise stay on screen.
  for (droid::View* parent = view->getParent(); parent && parent != content.get() && parent != this;
       parent = parent->getParent()) {
    if (const auto params =
            std::dynamic_pointer_cast<droid::MarginLayoutParams>(parent->getLayoutParams())) {
      left += params->leftMargin;
      top += params->topMargin;
    }
    if (parent->getVisibility() != droid::View::VISIBLE) visible = false;
  }
  const float d = density();
  const int m = roundPx(4 * d);
  const int right = left + w, bottom = top + h;
  if (control == "profile") {
    // Left of the frame if the badge and its gap fit there, otherwise on the right. At density 2
    // the gap is 8 px, so a 40 px badge needs the frame to start at 48 or later.
    x = left >= width + m ? left - width - m : right + px(52);
    y = top + (px(15) - height) / 2;
  } else if (control == "target") {
    x = (left + right) / 2 - width / 2;
    y = bottom + roundPx(8 * d) - height;
  } else if (control == "loot") {
    x = right + m - width;
    y = bottom + m - height;
  } else if (control == "follow") {
    // The day clock ends just left of the follow toggle: the badge stays
    // over the toggle.
    x = left;
    y = top - m;
  } else if (std::any_of(
                 shortcutButtons.begin(), shortcutButtons.end(),
                 [view](const std::shared_ptr<droid::View>& b) { return b.get() == view; })) {
    // The shortcut row's buttons carry their counts on a top corner: the key
    // hangs from the lower one, clear of the counts of the whole row.
    x = left - m;
    y = bottom - m;
  } else {
    x = left - m;
    y = top - m;
  }
  keepToCorner(droid::Rect(left, top, right, bottom), width, height, x, y);
  return visible;
}

// The label is stored first because placeKeyBadge reads it back from the map. A control with no
// view now is ignored and nothing is stored; an empty text removes the label and, through
// placeKeyBadge, the badge.
void NativeHud::setKeyBadge(const std::string& control, const std::string& text) {
  if (!keybindControl(control)) return;
  auto& labels = keyBadges[activity];
  if (text.empty()) {
    labels.erase(control);
  } else {
    labels[control] = text;
  }
  placeKeyBadge(control);
}

void NativeHud::placeKeyBadge(const std::string& control) {
  const std::shared_ptr<droid::View> view = keybindControl(control);
  std::string text;
  if (const auto entry = keyBadges.find(activity); entry != keyBadges.end()) {
    if (const auto found = entry->second.find(control); found != entry->second.end()) {
      text = found->second;
    }
  }
  // A badge that would say what its button already shows is left out.
  const bool hidden = text.empty() || !view || repeatsItsControl(view.get(), text);
  std::shared_ptr<droid::TextView> badge;
  if (const auto held = keyBadgeViews.find(control); held != keyBadgeViews.end()) {
    if (hidden) {
      if (droid::ViewGroup* parent = held->second->getParent())
        parent->removeView(held->second.get());
      keyBadgeViews.erase(held);
      return;
    }
    badge = held->second;
  } else {
    if (hidden) return;
    const float d = badgeUnit();
    badge = std::make_shared<droid::TextView>(activity);
    badge->setTextColor(static_cast<int>(0xFFFFE9C6u));
    badge->setTypeface(NativeGameplayWindows::font(activity, 700));
    badge->setTextSize(0, 10 * d);
    badge->setIncludeFontPadding(false);
    badge->setSingleLine(true);
    badge->setGravity(droid::Gravity::CENTER);
    badge->setPadding(roundPx(5 * d), 0, roundPx(5 * d), 0);
    badge->setMinWidth(roundPx(16 * d));
    badge->setClickable(false);
    badge->setFocusable(false);
    auto background = std::make_shared<droid::GradientDrawable>();
    background->setColor(static_cast<int>(0xE6160D1Du));
    background->setCornerRadius(6 * d);
    background->setStroke(std::max(1, roundPx(d)), static_cast<int>(0xFFC49B5Du));
    badge->setBackground(background);
    badge->setTag(droid::Obj("hud.keybind." + control));
    keyBadgeViews[control] = badge;
  }
  badge->setText(text);
  const int height = roundPx(17 * badgeUnit());
  // With the width left free and the height fixed, this gives the natural width of the text just
  // set, at least 16 units. badgeSpot needs that width to align a badge by its centre or right
  // edge.
  badge->measure(droid::MeasureSpec::makeMeasureSpec(0, droid::MeasureSpec::UNSPECIFIED),
                 droid::MeasureSpec::makeMeasureSpec(height, droid::MeasureSpec::EXACTLY));
  const int width = badge->getMeasuredWidth();
  int x = 0, y = 0;
  const bool visible = badgeSpot(view.get(), control, width, height, x, y);
  const auto current =
      std::dynamic_pointer_cast<droid::FrameLayout::LayoutParams>(badge->getLayoutParams());
  // An unchanged place is not set again, since setting layout params asks for a new layout pass.
  const bool same = current && current->width == width && current->height == height &&
                    current->leftMargin == x && current->topMargin == y;
  if (!badge->getParent() || !same) {
    auto params = std::make_shared<droid::FrameLayout::LayoutParams>(width, height, -1);
    params->leftMargin = x;
    params->topMargin = y;
    if (badge->getParent()) {
      badge->setLayoutParams(params);
    } else {
      content->addView(badge, params);
    }
  }
  // Keyboard badges give way while a controller is present; placePadBadge tests the opposite, so
  // the two kinds take turns. The view is kept, merely hidden, for when the controller goes.
  badge->setVisibility(visible && !controllerPresent ? droid::View::VISIBLE : droid::View::GONE);
  badge->bringToFront();
}

void NativeHud::placeKeyBadges() {
  if (const auto entry = keyBadges.find(activity); entry != keyBadges.end()) {
    // A copy: placing never changes the texts, but the map is static.
    const std::map<std::string, std::string> labels = entry->second;
    for (const auto& [control, text] : labels) placeKeyBadge(control);
  }
  placePadBadges();
}

NativeHud::PadBadge::PadBadge(CommandContext* activity, float density)
    : droid::View(activity),
      typeface(NativeGameplayWindows::font(activity, 700)),
      density(density) {}

NativeHud::PadBadge::~PadBadge() = default;

void NativeHud::PadBadge::onDraw(droid::Canvas& canvas) {
  const float w = static_cast<float>(getWidth()), h = static_cast<float>(getHeight());
  const int s = roundPx(density);
  // A stroke is centred on the edge it follows, so the plate is drawn in by about half of it: at
  // density 2 the stroke is 2 px and the inset 1 px.
  const float inset = s > 1 ? static_cast<float>(s / 2) : 0.5f;
  const droid::RectF plate(inset, inset, w - inset, h - inset);
  droid::Paint paint(droid::Paint::ANTI_ALIAS_FLAG);
  paint.setStyle(droid::Paint::FILL);
  paint.setColor(static_cast<int>(0xE6160D1Du));
  canvas.drawRoundRect(plate, 6 * density, 6 * density, paint);
  paint.setStyle(droid::Paint::STROKE);
  paint.setStrokeWidth(static_cast<float>(std::max(s, 1)));
  paint.setColor(static_cast<int>(0xFFC49B5Du));
  canvas.drawRoundRect(plate, 6 * density, 6 * density, paint);
  droid::Paint text;
  text.setColor(static_cast<int>(0xFF000000u));
  text.setTypeface(typeface);
  // Must match the size of the measuring paint in placePadBadge, since the badge's width comes
  // from that measure.
  text.setTextSize(10 * density);
  text.setTextAlign(droid::Paint::CENTER);
  PadGlyph::draw(canvas, tokens, w / 2, h / 2 + 3.6f * density, text, 0);
}

void NativeHud::setPadBadges(const std::map<std::string, std::vector<PadModel::Token>>& badges,
                             bool present) {
  // A caller can hand back padBadgeTokens itself to change just the presence flag; the self-copy
  // is skipped then.
  if (&badges != &padBadgeTokens) padBadgeTokens = badges;
  controllerPresent = present;
  // Views whose control has lost its tokens are removed here, because placePadBadges walks the
  // tokens and would not come to them. erase returns the next element to go on with.
  for (auto held = padBadgeViews.begin(); held != padBadgeViews.end();) {
    if (padBadgeTokens.count(held->first)) {
      ++held;
      continue;
    }
    if (droid::ViewGroup* parent = held->second->getParent())
      parent->removeView(held->second.get());
    held = padBadgeViews.erase(held);
  }
  // The presence flag also shows or hides the keyboard badges, so those are placed too; that call
  // ends by placing the controller badges.
  placeKeyBadges();
}

void NativeHud::placePadBadge(const std::string& control) {
  const std::shared_ptr<droid::View> view = padControl(control);
  const auto entry = padBadgeTokens.find(control);
  const bool hidden = entry == padBadgeTokens.end() || !view;
  std::shared_ptr<PadBadge> badge;
  if (const auto held = padBadgeViews.find(control); held != padBadgeViews.end()) {
    if (hidden) {
      if (droid::ViewGroup* parent = held->second->getParent())
        parent->removeView(held->second.get());
      padBadgeViews.erase(held);
      return;
    }
    badge = held->second;
  } else {
    if (hidden) return;
    badge = std::make_shared<PadBadge>(activity, badgeUnit());
    badge->setClickable(false);
    badge->setFocusable(false);
    badge->setTag(droid::Obj("hud.padbadge." + control));
    padBadgeViews[control] = badge;
  }
  if (badge->tokens != entry->second) {
    badge->tokens = entry->second;
    badge->invalidate();
  }
  const float d = badgeUnit();
  droid::Paint paint;
  paint.setTypeface(badge->typeface);
  paint.setTextSize(10 * d);
  const int height = roundPx(17 * d);
  // Ten units of padding in all, with a minimum of 16 units. At a unit of 2, glyphs 14 px wide
  // give 14 + 20 = 34, over the minimum of 32.
  const int width =
      std::max(roundPx(PadGlyph::measure(badge->tokens, paint) + 10 * d), roundPx(16 * d));
  // A floating hotkey carries its badge in its own frame, at its top-left
  // corner, so the badge moves with it.
  droid::ViewGroup* parent = content.get();
  int x = 0, y = 0;
  // Stays true for a floating hotkey: its badge sits under the same parent as the view, so hiding
  // that parent hides the badge too.
  bool visible = true;
  int gravity = -1;
  if (control.rfind("slot.", 0) == 0 && numbered(control, "slot.", 11) >= 8 && view->getParent()) {
    parent = view->getParent();
    gravity = droid::Gravity::TOP | droid::Gravity::LEFT;
  } else {
    visible = badgeSpot(view.get(), control, width, height, x, y);
  }
  const auto current =
      std::dynamic_pointer_cast<droid::FrameLayout::LayoutParams>(badge->getLayoutParams());
  const bool same = current && current->width == width && current->height == height &&
                    current->leftMargin == x && current->topMargin == y;
  auto params = std::make_shared<droid::FrameLayout::LayoutParams>(width, height, gravity);
  params->leftMargin = x;
  params->topMargin = y;
  if (badge->getParent() != parent) {
    // A view can have one parent at a time, so the badge must leave the old one before it is added
    // to another.
    if (droid::ViewGroup* old = badge->getParent()) old->removeView(badge.get());
    parent->addView(badge, params);
  } else if (!same) {
    badge->setLayoutParams(params);
  }
  badge->setVisibility(visible && controllerPresent ? droid::View::VISIBLE : droid::View::GONE);
  badge->bringToFront();
}

void NativeHud::placePadBadges() {
  // A copy: placing never changes the tokens, but stays safe if it did.
  std::vector<std::string> controls;
  for (const auto& [control, tokens] : padBadgeTokens) controls.push_back(control);
  for (const std::string& control : controls) placePadBadge(control);
}

}  // namespace orvek
