#pragma once
// The HUD's own views: the badges, meters, buttons, hotkey slots, spell
// buttons and the direction pad that NativeHud builds and keeps. Included by
// the HUD's own sources, not by the areas that use the HUD.

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "droid/data/json.h"
#include "droid/graphics/geometry.h"
#include "droid/graphics/paint.h"
#include "droid/view/image_view.h"
#include "droid/view/view_group.h"
#include "game/hud/HudFrame.h"
#include "game/hud/NativeHud.h"
#include "game/input/DirectionPadInput.h"
#include "game/session/NativeHudGeometry.h"

namespace orvek {

// One controller badge: the glyphs of a control's trigger on a rounded
// plate.
class NativeHud::PadBadge : public droid::View {
 public:
  PadBadge(CommandContext* activity, float density);
  ~PadBadge() override;
  void onDraw(droid::Canvas& canvas) override;

  std::shared_ptr<droid::Typeface> typeface;
  float density;
  std::vector<PadModel::Token> tokens;
};

// A rounded bar filled from the left by a fraction.
class NativeHud::Meter : public droid::View {
 public:
  Meter(NativeHud* hud, std::vector<int> colours, float cornerFactor);
  ~Meter() override;
  // The fraction clamped to [0, 1] (not a number fills it); redraws on change.
  void set(double fraction);
  void onDraw(droid::Canvas& canvas) override;

  droid::Paint paint{droid::Paint::ANTI_ALIAS_FLAG};
  std::vector<int> colours;
  float cornerFactor;
  double value = 0;
  // The fill's gradient, made again only for another height.
  std::shared_ptr<droid::Shader> fill;
  float fillHeight = -1;
};

// A dark disc with a picture in its middle (the loot and guild buttons).
class NativeHud::RoundButton : public droid::View {
 public:
  RoundButton(NativeHud* hud, std::shared_ptr<droid::Bitmap> icon, const std::string& tag,
              const std::string& label, droid::Runnable runnable);
  ~RoundButton() override;
  void onDraw(droid::Canvas& canvas) override;

  droid::Paint paint;
  std::shared_ptr<droid::Bitmap> icon;
  droid::RectF iconRect;
};

// The toggle of the shortcut row beside the minimap: three lines while the
// row is hidden, a cross while it is shown (its activated state).
class NativeHud::ShortcutsButton : public droid::ImageButton {
 public:
  explicit ShortcutsButton(droid::Context* context);
  ~ShortcutsButton() override;
  void onDraw(droid::Canvas& canvas) override;

  droid::Paint paint;
};

// The on-screen cross for walking by touch or mouse: a knob that follows
// the first finger within a circle, the arrow of the current direction
// activated, and the direction handed to the activity's movement intent.
// Half transparent at rest. It takes every touch inside it itself.
class NativeHud::DirectionPad : public HudFrame {
 public:
  // The arrows' directions (dx, dy) in the order of `arrows`: up, right,
  // down, left; y grows downwards.
  static constexpr std::array<std::pair<int, int>, 4> directions = {
      {{0, -1}, {1, 0}, {0, 1}, {-1, 0}}};

  explicit DirectionPad(NativeHud* hud);
  ~DirectionPad() override;

  // True for every event.
  bool onTouchEvent(droid::MotionEvent& event) override;
  void onDetachedFromWindow() override;
  // Always true: the arrows and the knob never see a touch.
  bool onInterceptTouchEvent(droid::MotionEvent& event) override;

  // Moves the knob toward (x, y) in the pad's coordinates, at most
  // 0.28 x the pad's width from its centre.
  void dragThumb(float x, float y);
  // Shows a direction ((0, 0) for none) and hands it to the activity
  // when it changed.
  void steer(int dx, int dy);
  // Forgets the touch and returns to rest.
  void reset();

  NativeHud* hud;
  std::array<std::shared_ptr<droid::TextView>, 4> arrows;
  DirectionPadInput input;
  std::shared_ptr<droid::View> thumb;

 private:
  void handle(droid::MotionEvent& event);
};

// One of the eleven hotkey slots: the bound item's icon, its count in the
// backpack, a grey look while it cannot be used and its countdown; a
// transparent button on top takes the clicks.
class NativeHud::Slot {
 public:
  Slot(NativeHud* hud, int index);
  // Shows the current state of binding `index`.
  void update(int index);
  // The same with the activity's backpack index at hand (the refresh of
  // every slot takes it once).
  void update(int index, const Backpack& backpack);

  NativeHud* hud;
  // The view placed on the HUD.
  std::shared_ptr<droid::FrameLayout> frame;
  std::shared_ptr<droid::ImageView> icon;
  std::shared_ptr<droid::TextView> quantityLabel;
  std::shared_ptr<droid::TextView> cooldownLabel;
  std::shared_ptr<droid::Button> button;
  // What the icon shows now; the drawable is rebuilt only when it changes.
  std::string artKey;
  bool greyed = false;
  // How many drawables this slot has built.
  int drawableBuilds = 0;

  // What the refresh made before and what it made it from, so that it is
  // made again only when that changes: the empty-slot text (index and
  // language) and the item's record with its art key (base id, owned row,
  // catalogue and language). The row and the catalogue are held, so their
  // identity cannot pass to a newer object; both are replaced, never
  // edited, once shown (the catalogue's texts change only with the
  // language).
  struct Made {
    std::string emptyText, emptyLanguage;
    int emptyIndex = -1;
    bool known = false;
    std::string base, language;
    droid::JSONObject row{nullptr}, catalog{nullptr};
    droid::JSONObject item{nullptr};
    std::string artKey;
    // The description and the count text, and the count they show.
    std::string description, quantity;
    long long count = 0;
    bool described = false;
  } made;
};

// A round button of one of the class's five combat spells.
class NativeHud::SpellButton {
 public:
  // The spell's art in a dark disc, dimmed while the spell is locked.
  class Face : public droid::View {
   public:
    explicit Face(NativeHud* hud);
    ~Face() override;
    void onDraw(droid::Canvas& canvas) override;

    NativeHud* hud;
    droid::Paint paint;
    droid::Path path;
    droid::RectF destination;
    std::shared_ptr<droid::Bitmap> bitmap;
    bool locked = false;
    std::shared_ptr<droid::ColorFilter> lockedFilter;
  };

  SpellButton(NativeHud* hud, int index, const NativeHudGeometry::Bounds& bounds);
  void update();

  NativeHud* hud;
  int index;
  std::shared_ptr<droid::FrameLayout> frame;
  std::shared_ptr<Face> face;
  std::shared_ptr<droid::TextView> cooldownLabel;
  std::string artKey;
  // How many bitmaps the face was given, and how many times the spell
  // was read from the catalogue.
  int artBuilds = 0;
  int spellReads = 0;

 private:
  // What the refresh read of the catalogue and the player: the spell of
  // the button, its art key, its name and its locked description, read
  // again only when the catalogue, the class, the god slot's spell or the
  // language changed, so that a refresh without a change allocates
  // nothing.
  struct Made {
    droid::JSONObject catalog{nullptr};
    std::string classId;
    std::string godId;
    droid::JSONObject spell{nullptr};
    std::string artKey;
    std::string name;
    long long required = 1;
    std::string language;
    std::string lockedDescription;
    bool known = false;
    bool described = false;
  };
  Made made;
};

// The god class's weapon inside the basic-attack button.
class NativeHud::GodAttackFace : public droid::View {
 public:
  explicit GodAttackFace(NativeHud* hud);
  ~GodAttackFace() override;
  void onDraw(droid::Canvas& canvas) override;

  NativeHud* hud;
  droid::Paint paint;
  std::shared_ptr<droid::Bitmap> bitmap;
  droid::RectF destination;
};

}  // namespace orvek
