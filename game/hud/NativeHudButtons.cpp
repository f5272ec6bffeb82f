// The HUD's buttons: the art button, the text button, the round button, the
// follow and PvP toggles, the mount-soon marker, the shortcuts toggle and
// the layout of the shortcut row.

#include <algorithm>
#include <cmath>
#include <string>

#include "droid/graphics/canvas.h"
#include "droid/graphics/drawable.h"
#include "droid/graphics/paint.h"
#include "droid/graphics/shader.h"
#include "droid/view/buttons.h"
#include "droid/view/text_view.h"
#include "droid/view/view_misc.h"
#include "game/common/Json.h"
#include "game/diag/StoredSetting.h"
#include "game/hud/ActionFace.h"
#include "game/hud/NativeHud.h"
#include "game/hud/NativeHudParts.h"
#include "game/hud/NativeMinimap.h"
#include "game/input/CommandContext.h"
#include "game/input/TutorialSteps.h"
#include "game/session/GameState.h"
#include "game/session/WindowShell.h"
#include "game/ui/HudSkin.h"
#include "game/ui/NativeGameplayWindows.h"

namespace orvek {

namespace {

// An oval over the whole view.
class OvalOutline : public droid::ViewOutlineProvider {
 public:
  void getOutline(droid::View& view, droid::Outline& outline) override {
    outline.setOval(droid::Rect(0, 0, view.getWidth(), view.getHeight()));
  }
};

droid::View::OnClickListener clicks(droid::Runnable runnable) {
  return [runnable](droid::View*) { runnable.run(); };
}

}  // namespace

// The name picks the art. With no runnable the button is still clickable, so it takes touches
// instead of passing them to what lies under it.
std::shared_ptr<droid::View> NativeHud::button(const std::string& name,
                                               const NativeHudGeometry::Bounds& bounds,
                                               droid::Runnable runnable,
                                               const std::string& description) {
  auto view = frame();
  view->setBackground(activity->windows().hudSkin->pictureImage(activity->updater,
                                                                KIT + "hud-btn-" + name + ".webp"));
  view->setOutlineProvider(std::make_shared<OvalOutline>());
  view->setClipToOutline(true);
  view->contentDescription = description;
  view->setFocusable(true);
  view->setClickable(true);
  if (runnable) view->setOnClickListener(clicks(runnable));
  add(view, bounds);
  return view;
}

std::shared_ptr<droid::Button> NativeHud::button(CommandContext* activity, const std::string& text,
                                                 droid::Runnable runnable) {
  auto view = std::make_shared<droid::Button>(activity);
  view->setText(text);
  view->setAllCaps(false);
  view->setTypeface(NativeGameplayWindows::font(activity, 700));
  view->setTextSize(0, static_cast<float>(activity->hu(13)));
  view->setTextColor(static_cast<int>(0xFFFFE9C7u));
  // The text view and its base view each keep a minimum of their own and the larger one wins, so
  // both are set. The same goes for the zero widths below, without which the platform's minimum
  // could widen a short label.
  view->setMinHeight(activity->hu(38));
  view->setMinimumHeight(activity->hu(38));
  view->setMinWidth(0);
  view->setMinimumWidth(0);
  view->setPadding(activity->hu(13), activity->hu(7), activity->hu(13), activity->hu(7));
  auto background = std::make_shared<droid::GradientDrawable>(
      droid::GradientDrawable::TOP_BOTTOM,
      std::vector<int>{static_cast<int>(0xFF503053u), static_cast<int>(0xFF2D1932u)});
  background->setCornerRadius(static_cast<float>(activity->hu(8)));
  background->setStroke(std::max(1, activity->hu(1)), static_cast<int>(0xFF9B6A67u));
  view->setBackground(background);
  view->contentDescription = text;
  if (runnable) view->setOnClickListener(clicks(runnable));
  return view;
}

// A fold arrow with two image levels: 0 shows the art as it is, 1 shows it upside down, and
// refreshMinimapVisibility picks between them. Here the name becomes the tag and does not choose
// the art.
std::shared_ptr<droid::ImageButton> NativeHud::foldButton(const std::string& name,
                                                          droid::Runnable runnable) {
  auto view = std::make_shared<droid::ImageButton>(activity);
  auto& resources = activity->getResources();
  constexpr int FOLD = 0x7f020001;  // drawable-nodpi/hud_fold.png
  auto arrow = resources.getDrawable(FOLD);
  auto turned = std::make_shared<droid::RotateDrawable>();
  turned->setDrawable(resources.getDrawable(FOLD));
  // A rotate drawable turns between these two angles according to its level; with both at 180 it
  // stays half turned whatever level it gets.
  turned->setFromDegrees(180);
  turned->setToDegrees(180);
  turned->setPivotX(0.5f);
  turned->setPivotY(0.5f);
  auto levels = std::make_shared<droid::LevelListDrawable>();
  levels->addLevel(0, 0, arrow);
  levels->addLevel(1, 1, turned);
  view->setImageDrawable(levels);
  view->setScaleType(droid::ImageView::FIT_CENTER);
  view->setBackgroundColor(0);
  view->setPadding(px(1), 0, px(1), px(3));
  view->setTag(droid::Obj(name));
  if (runnable) view->setOnClickListener(clicks(runnable));
  return view;
}

// --- Round button ---------------------------------------------------------------------

NativeHud::RoundButton::RoundButton(NativeHud* hud, std::shared_ptr<droid::Bitmap> picture,
                                    const std::string& tag, const std::string& label,
                                    droid::Runnable runnable)
    : droid::View(hud->activity), icon(std::move(picture)) {
  // The round buttons share this one picture. A view's background is drawn before its content, so
  // onDraw lays the disc and the icon over the middle of it.
  setBackground(hud->activity->windows().hudSkin->pictureImage(hud->activity->updater,
                                                               KIT + "hud-btn-attack.webp"));
  setClickable(true);
  setFocusable(true);
  setTag(droid::Obj(tag));
  contentDescription = label;
  tooltipText = label;
  if (runnable) setOnClickListener(clicks(runnable));
}

NativeHud::RoundButton::~RoundButton() = default;

// Sizes follow the shorter side. For a 100 px view r is about 41.8 and s is 0.86 of that, 36, so
// the icon fills a 72 px square about the centre. A null icon leaves the bare disc.
void NativeHud::RoundButton::onDraw(droid::Canvas& canvas) {
  const auto w = static_cast<float>(getWidth()), h = static_cast<float>(getHeight());
  const float r = std::min(w, h) * 0.8369f * 0.5f;
  const float cx = w / 2, cy = h / 2;
  paint.setShader(
      std::make_shared<droid::LinearGradient>(0, cy - r, 0, cy + r, static_cast<int>(0xFF3E1F32u),
                                              static_cast<int>(0xFF261022u), droid::Shader::CLAMP));
  canvas.drawCircle(cx, cy, r, paint);
  // The paint is a member used again for the bitmap, so the disc's gradient is taken off it first.
  paint.setShader(nullptr);
  if (!icon) return;
  const float s = 2 * r * 0.86f * 0.5f;
  iconRect = droid::RectF(cx - s, cy - s, cx + s, cy + s);
  canvas.drawBitmap(*icon, nullptr, iconRect, &paint);
}

// --- Shortcuts button -------------------------------------------------------------------

NativeHud::ShortcutsButton::ShortcutsButton(droid::Context* context) : droid::ImageButton(context) {
  setBackground(nullptr);
}

NativeHud::ShortcutsButton::~ShortcutsButton() = default;

// Draws a cross while activated, which refreshMinimapShortcuts sets when the row is open, and
// three bars otherwise. The circles must go from large to small: at a radius of 50 the second
// reaches 47.5 and the third 44, which leaves a ring of 3.5 px.
void NativeHud::ShortcutsButton::onDraw(droid::Canvas& canvas) {
  const auto w = static_cast<float>(getWidth()), h = static_cast<float>(getHeight());
  const float R = std::min(w / 2, h / 2), cx = w / 2, cy = h / 2;
  // The last draw left the member paint on STROKE; without this the circles would come out as
  // outlines.
  paint.setStyle(droid::Paint::FILL);
  paint.setColor(static_cast<int>(0xDC160E1Du));
  canvas.drawCircle(cx, cy, R, paint);
  paint.setColor(static_cast<int>(0xFFEFAC4Du));
  canvas.drawCircle(cx, cy, 0.95f * R, paint);
  paint.setColor(static_cast<int>(isActivated() ? 0xFF64364Au : 0xFF301C31u));
  canvas.drawCircle(cx, cy, 0.88f * R, paint);
  paint.setStyle(droid::Paint::STROKE);
  paint.setColor(static_cast<int>(0xFFFFCC69u));
  paint.setStrokeWidth(0.14f * R);
  if (isActivated()) {
    canvas.drawLine(cx - 0.31f * R, cy - 0.31f * R, cx + 0.31f * R, cy + 0.31f * R, paint);
    canvas.drawLine(cx + 0.31f * R, cy - 0.31f * R, cx - 0.31f * R, cy + 0.31f * R, paint);
  } else {
    for (const float dy : {-0.29f, 0.0f, 0.29f}) {
      canvas.drawLine(cx - 0.37f * R, cy + dy * R, cx + 0.37f * R, cy + dy * R, paint);
    }
  }
}

// --- Toggles ------------------------------------------------------------------------------

void NativeHud::buildToggles() {
  // The listeners hold a weak pointer, so a click that comes after the HUD is gone does nothing,
  // and the views do not keep the HUD's handle alive.
  const std::weak_ptr<NativeHud*> weak = self_;
  auto toggle = [&](const std::string& tag, const std::string& flag,
                    const NativeHudGeometry::Bounds& bounds) {
    auto view = frame();
    view->setTag(droid::Obj(tag));
    view->setFocusable(true);
    view->setClickable(true);
    view->setOnClickListener([weak, flag](droid::View*) {
      auto self = weak.lock();
      if (!self) return;
      NativeHud* hud = *self;
      hud->guard([hud, &flag] {
        // The face follows the server's answer in the next snapshot.
        const droid::JSONObject player = hud->activity->state().player();
        // Read at the click, not when the toggle was built: with chaseMode false it sends enabled
        // true. Nothing is changed locally, so a second click before the state moves sends the
        // same value and does not undo the first.
        const bool on = player.optBoolean(flag, false);
        if (hud->sendAction) hud->sendAction(flag, Json::obj("enabled", !on));
      });
    });
    add(view, bounds);
    return view;
  };
  followToggle = toggle("hud.follow", "chaseMode", geometry.follow);
  pvpToggle = toggle("hud.pvp", "pvp", geometry.pvp);
}

// Each call builds a new drawable and counts it in faceBuilds, so refreshToggles calls it just on
// a change. Without a bitmap there is no size to take a square from, and the face gets null and an
// empty rectangle.
std::shared_ptr<droid::Drawable> NativeHud::toggleFace(const std::string& image) {
  ++faceBuilds;
  const auto bitmap =
      activity->windows().hudSkin->picture(activity->updater, KIT + "hud-btn-" + image + ".webp");
  // The centred square of the art in a round frame.
  return std::make_shared<ActionFace>(
      bitmap,
      bitmap ? ActionFace::centredSquare(bitmap->getWidth(), bitmap->getHeight()) : droid::Rect(),
      false);
}

void NativeHud::refreshToggles() {
  const droid::JSONObject player = activity->state().player();
  const bool chase = player.optBoolean("chaseMode", false);
  const bool pvp = player.optBoolean("pvp", false);
  // followKnown makes the first pass set a face even when the state equals the starting value of
  // lastFollow. After that an unchanged state costs no new face. pvpKnown does the same below.
  if (!followKnown || chase != lastFollow) {
    lastFollow = chase;
    followKnown = true;
    followToggle->setBackground(toggleFace(chase ? "follow-on" : "follow-off"));
    followToggle->contentDescription = activity->t(chase ? "hud.follow.on" : "hud.follow.off");
  }
  if (!pvpKnown || pvp != lastPvp) {
    lastPvp = pvp;
    pvpKnown = true;
    pvpToggle->setBackground(toggleFace(pvp ? "pvp-on" : "pvp-off"));
    pvpToggle->contentDescription = activity->t(pvp ? "hud.pvp.on" : "hud.pvp.off");
  }
}

// Builds the marker and works out rowShift, which layoutShortcutRow reads along with the marker
// itself, so this must run before the row is laid out.
void NativeHud::buildMountSoon() {
  const std::string caption = activity->t("character.pc.soon");
  mountSoon = text(activity, caption, 8, static_cast<int>(0xFFFFEDC8u), 700);
  mountSoon->setBackground(activity->windows().hudSkin->circle());
  mountSoon->contentDescription = caption;
  mountSoon->setGravity(droid::Gravity::CENTER);
  mountSoon->setShadowLayer(static_cast<float>(px(1)), 0, static_cast<float>(px(1)),
                            static_cast<int>(0xFF08040Cu));
  const int side = static_cast<int>(std::floor(0.12f * geometry.mount.width * unit + 0.5f));
  mountSoon->setPadding(side, 0, side, 0);
  mountSoon->setTag(droid::Obj(std::string("hud.mount")));
  NativeGameplayWindows::fit(mountSoon.get(), 2);
  // It shrinks to fit its disc, but never under the smallest text: a word
  // with no room in the disc at that size widens the badge about the disc's
  // centre.
  const int smallest = static_cast<int>(SMALLEST_TEXT);
  const int largest = static_cast<int>(mountSoon->autoSizeMaxTextSize);
  // The platform refuses an auto-size range whose maximum is not above its minimum, so that case
  // turns auto-sizing off and sets the size itself. Turning it off comes first, since a plain text
  // size is ignored while auto-sizing is on.
  if (largest > smallest) {
    mountSoon->setAutoSizeTextTypeUniformWithConfiguration(smallest, largest, 1, 0);
  } else {
    mountSoon->setAutoSizeTextTypeWithDefaults(0);
    mountSoon->setTextSize(0, SMALLEST_TEXT);
  }
  droid::Paint measure(mountSoon->paint);
  measure.setTextSize(SMALLEST_TEXT);
  float widest = 0;
  size_t start = 0;
  // Lines can break at blanks, so the widest single word decides. "very soon" is measured as 0 to
  // 4 and 5 to 9; then start is 10, past the size of 9, and the loop ends. An empty caption passes
  // once with an empty word.
  while (start <= caption.size()) {
    const size_t end = std::min(caption.find(' ', start), caption.size());
    widest = std::max(widest, measure.measureText(caption.substr(start, end - start)));
    start = end + 1;
  }
  const NativeHudGeometry::Bounds& disc = geometry.mount;
  // With 11 px text, 10 px of padding a side and a widest word of 60, need is 65 + 20 = 85, so an
  // 80 px disc gives way to a badge of 85. A word of 50 needs 75 and the disc's width stands.
  const int need = static_cast<int>(std::ceil(widest + 0.4f * SMALLEST_TEXT)) + 2 * side;
  const int width = std::max(px(disc.width), need);
  auto params = std::make_shared<droid::FrameLayout::LayoutParams>(width, px(disc.height), -1);
  // About the disc's centre, but never past the window's right edge; the
  // rest of the row moves over to keep its gap to the word.
  params->leftMargin =
      std::min(px(disc.x) - (width - px(disc.width)) / 2, px(geometry.width) - width);
  const NativeHudGeometry::Bounds& guild = geometry.guild;
  const int gap = px(disc.x) - px(guild.x + guild.width);
  // How far the badge's left edge has moved left of the disc's, in pixels. With the guild button
  // ending at 190, the disc at 200 and the badge at 192, it is 190 + 10 - 192 = 8.
  rowShift = std::max(0, px(guild.x + guild.width) + gap - params->leftMargin);
  params->topMargin = px(disc.y);
  content->addView(mountSoon, params);
}

void NativeHud::buildMinimapToggles() {
  if (activity->preferences) {
    shortcutsHidden = StoredSetting::flag(activity, *activity->preferences,
                                          preferenceKey("minimap.shortcutsHidden"), true);
    minimapHidden = StoredSetting::flag(activity, *activity->preferences,
                                        preferenceKey("minimap.hidden"), false);
  }
  shortcutsToggle = std::make_shared<ShortcutsButton>(activity);
  shortcutsToggle->setTag(droid::Obj(std::string("hud.shortcuts.toggle")));
  const std::weak_ptr<NativeHud*> weak = self_;
  shortcutsToggle->setOnClickListener([weak](droid::View*) {
    auto self = weak.lock();
    if (!self) return;
    NativeHud* hud = *self;
    hud->guard([hud] {
      hud->shortcutsHidden = !hud->shortcutsHidden;
      hud->storeFlag("minimap.shortcutsHidden", hud->shortcutsHidden);
      hud->refreshMinimapShortcuts();
    });
    if (TutorialSteps* tutorial = hud->activity->tutorial()) tutorial->sync(true);
  });
  add(shortcutsToggle, geometry.shortcuts);
  mapToggle = foldButton("hud.minimap.toggle", droid::Runnable([weak] {
                           auto self = weak.lock();
                           if (!self) return;
                           NativeHud* hud = *self;
                           hud->guard([hud] {
                             hud->minimapHidden = !hud->minimapHidden;
                             hud->storeFlag("minimap.hidden", hud->minimapHidden);
                             hud->refreshMinimapVisibility();
                           });
                           if (TutorialSteps* tutorial = hud->activity->tutorial()) {
                             tutorial->sync(true);
                           }
                         }));
  add(mapToggle, geometry.mapToggleBounds());
  // Both toggles must exist by now, along with the minimap, the guild button, the mount marker and
  // the follow and PvP toggles, since these calls use them.
  refreshMinimapShortcuts();
  refreshMinimapVisibility();
}

// Applies minimapHidden to the row, the map and the toggle. The flag has to be set before the
// call, as layoutShortcutRow reads it to decide on the shift.
void NativeHud::refreshMinimapVisibility() {
  layoutShortcutRow();
  minimap->setClockOnly(minimapHidden);
  mapToggle->setImageLevel(minimapHidden ? 1 : 0);
  const std::string text = activity->t(minimapHidden ? "hud.map.show" : "hud.map.hide");
  mapToggle->contentDescription = text;
  mapToggle->tooltipText = text;
  // The badges follow the views that moved or went.
  placeKeyBadges();
}

void NativeHud::refreshMinimapShortcuts() {
  for (const auto& view : shortcutButtons)
    view->setVisibility(shortcutsHidden ? droid::View::GONE : droid::View::VISIBLE);
  guildButton->setVisibility(shortcutsHidden || minimap->getVisibility() != droid::View::VISIBLE
                                 ? droid::View::GONE
                                 : droid::View::VISIBLE);
  layoutShortcutRow();
  shortcutsToggle->setActivated(!shortcutsHidden);
  const std::string text =
      activity->t(shortcutsHidden ? "hud.shortcuts.show" : "hud.shortcuts.hide");
  shortcutsToggle->contentDescription = text;
  shortcutsToggle->tooltipText = text;
  // Comes last, because badgeSpot reads the margins and visibility set above.
  placeKeyBadges();
}

// Works out each place from the geometry, the folded state and rowShift, not from the margins
// before, so running it again does not add up shifts.
void NativeHud::layoutShortcutRow() {
  mountSoon->setVisibility(shortcutsHidden ? droid::View::GONE : droid::View::VISIBLE);
  auto place = [this](const std::shared_ptr<droid::View>& view,
                      const NativeHudGeometry::Bounds& bounds, float shift, int over = 0) {
    auto params =
        std::dynamic_pointer_cast<droid::FrameLayout::LayoutParams>(view->getLayoutParams());
    if (!params) return;
    const int top = px(bounds.y - shift);
    // shift is in geometry units and goes through px with the bounds; over is already in pixels
    // and is taken off afterwards.
    const int left = px(bounds.x) - over;
    // The marker's left margin is left out of the test, since buildMountSoon may have put it away
    // from the disc's own place. A view that has not moved asks for no layout pass.
    if (params->topMargin == top && (view == mountSoon || params->leftMargin == left)) return;
    params->topMargin = top;
    // The mount button's word keeps the place it was built with.
    if (view != mountSoon) params->leftMargin = left;
    view->setLayoutParams(params);
  };
  // Folded, the row moves up under the clock.
  const bool shifted = minimapHidden && minimap->getVisibility() == droid::View::VISIBLE;
  const float toggles = shifted ? geometry.minimap.height - 28 : 0;
  // Brings the mail button to 5 units under the bag and moves the rest of the row by the same
  // amount. With the bag at 10 and 30 high, and mail at 160, row is 160 - 45 = 115.
  const float row = shifted ? geometry.mail.y - (geometry.bag.y + geometry.bag.height + 5) : 0;
  place(pvpToggle, geometry.pvp, toggles);
  place(followToggle, geometry.follow, toggles);
  place(mailButton, geometry.mail, row, rowShift);
  place(eventsButton, geometry.bell, row, rowShift);
  place(partyButton, geometry.party, row, rowShift);
  place(menuButton, geometry.menu, row, rowShift);
  place(guildButton, geometry.guild, row, rowShift);
  place(mountSoon, geometry.mount, row);
  placeMarks();
}

}  // namespace orvek
