#pragma once
// The in-game overlay over the world view: one view tree built for one size
// of the activity's HUD host frame and refreshed from every state snapshot.
// The constructor creates the children in a fixed order (their drawing
// order) and places them at the HUD geometry's rectangles; `update` refreshes
// them in a fixed order, each step on its own, so that one failing step is
// recorded and the rest still runs. Three timers run on the UI thread while
// the HUD is attached: the cooldown refresh, the frame-rate pill and the
// status refresh.
//
// Everything here runs on the UI thread. The connection's flag and
// round-trip time and the world view's paused flag and frame counter are
// written by other threads and read as atomic values.

#include <array>
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "droid/content/looper.h"
#include "droid/data/json.h"
#include "droid/graphics/geometry.h"
#include "droid/graphics/paint.h"
#include "droid/view/image_view.h"
#include "droid/view/view_group.h"
#include "game/common/TextSize.h"
#include "game/hud/HudFrame.h"
#include "game/input/DirectionPadInput.h"
#include "game/input/HudControls.h"
#include "game/session/NativeHudGeometry.h"
#include "game/social/NativePartyList.h"

namespace droid {
class Bitmap;
class ColorFilter;
class Button;
class Drawable;
class LinearLayout;
class Shader;
class TextView;
class Typeface;
}  // namespace droid

namespace orvek {

class Backpack;
class CommandContext;
class GuildHud;
class NativeBattleList;
class NativeBossBar;
class NativeMinimap;

class NativeHud : public HudFrame, public HudControls {
 public:
  // The folder of the HUD art; a button named N shows KIT + "hud-btn-" + N + ".webp".
  static const std::string KIT;
  // No HUD text is drawn smaller, in pixels, at any size.
  static constexpr float SMALLEST_TEXT = kSmallestText;

  // What the frame-rate pill samples: the world view (its identity), its
  // paused flag and its count of presented frames.
  struct FrameSource {
    const void* view = nullptr;
    const std::atomic<bool>* paused = nullptr;
    const std::atomic<unsigned long long>* frames = nullptr;
  };

  // Builds the whole overlay for a host frame of width x height pixels
  // (both positive) and refreshes it with the activity's latest snapshot.
  NativeHud(CommandContext* activity, int width, int height);
  ~NativeHud() override;

  void onAttachedToWindow() override;
  void onDetachedFromWindow() override;
  // The status icons stand after the pills, which grow past their design
  // widths where their texts need it.
  void onMeasure(int widthMeasureSpec, int heightMeasureSpec) override;

  // Refreshes every control from the snapshot; an empty handle does nothing.
  void update(const droid::JSONObject& snapshot);
  // Puts the minimap back in this HUD's frame, where a newer HUD that took it
  // over did not come to stand.
  void keepMinimap();

  // --- Read-outs ------------------------------------------------------------------

  // The ping pill from the activity's connection.
  void updateConnection();
  // The chat badge for `count` unread lines; a count already shown in the
  // same language leaves it as it is.
  void setChatUnread(int count);
  // The mark of the letters not yet read, on the mail button, or on the
  // shortcuts toggle while the row is folded away.
  void setUnreadLetters(int count);
  // Shown: the direction pad lets go of its touch and returns to rest.
  void setChatVisible(bool shown);
  // The direction pad returns to rest (the activity's pause, leaving the
  // world, a stop of all movement, a walk to a chosen tile, a lost
  // connection, a floor change).
  void resetJoystick() override;

  // --- Target card and boss bar ----------------------------------------------------

  // The target card or the boss bar is shown.
  bool targetShown() const;
  // The boss bar's rectangle as the HUD lays it out (HUD units), in the
  // card's place, reaching down over the card while the card stands below
  // it; nothing while the bar is hidden.
  std::optional<NativeHudGeometry::Bounds> bossBarBounds() const;
  // The party list's rectangle (HUD units) while it shows, else nothing.
  std::optional<NativeHudGeometry::Bounds> partyListBounds() const;
  // Adds the screen rectangles (pixels) of what the HUD shows over the world:
  // each control, bar, card and list on screen, what a layer laid over the
  // HUD shows (the tutorial's card) and what the war overlay paints. The
  // world's labels are not drawn under them.
  void labelCover(std::vector<droid::Rect>& out) const;

  // --- Controls --------------------------------------------------------------------

  // The skill record of spell `index` (0 to 4): the god slots for "deus",
  // else the class's five abilities by required level. Inconsistent data
  // throws IllegalStateException.
  droid::JSONObject classSpell(int index) override;
  // The skill of support `index` (0 heal, 1 speed); an empty object when
  // the catalogue has none.
  droid::JSONObject supportSkill(int index) override;
  // The view placed on the HUD for a control name (the view a key press
  // clicks and a badge stands by); none for a control this HUD has no view for.
  std::shared_ptr<droid::View> keybindControl(const std::string& control) const override;
  bool cancelling() const override { return cancelMode; }
  bool controlAt(float x, float y) const override;
  int hotbarSlotAt(float x, float y) const override;
  // The same, plus the eleven slots as "slot.N" and the controller-only controls.
  std::shared_ptr<droid::View> padControl(const std::string& control) const override;
  // The button of slot entry `index` (0 to 10); null when absent.
  std::shared_ptr<droid::View> slotButton(int index) const override;
  // The key label of hotbar slot `index` (0 to 6, else out of range).
  void setSlotKey(int index, const std::string& text) override;
  // Records the key label of a control (empty removes it) and places its badge.
  void setKeyBadge(const std::string& control, const std::string& text) override;
  // Replaces the controller badges (the glyphs of each control's first
  // trigger) and whether a controller is in use; badges of controls no
  // longer named go.
  void setPadBadges(const std::map<std::string, std::vector<PadModel::Token>>& badges,
                    bool present) override;
  // Forgets the key labels of an activity that goes away.
  static void forgetKeyBadges(const CommandContext* activity);

  // --- Placement helpers, also for the layers laid over the HUD ---------------------

  // floor(length × unit + 0.5).
  int px(float length) const;
  // Adds the view at (x, y, width, height) in HUD units; the HUD itself as
  // the parent means `content`.
  void add(droid::FrameLayout* parent, const std::shared_ptr<droid::View>& view, float x, float y,
           float width, float height);
  // An empty frame that clips neither its children nor to its padding
  // (a HudFrame with the HUD's reach).
  std::shared_ptr<droid::FrameLayout> frame();
  static std::shared_ptr<droid::TextView> text(CommandContext* activity, const std::string& text,
                                               float size, int colour, int weight);
  // The styled text button used outside the HUD frame.
  static std::shared_ptr<droid::Button> button(CommandContext* activity, const std::string& text,
                                               droid::Runnable runnable);

  // The world view that the frame-rate pill samples; none by default (the
  // activity holds no world view yet).
  std::function<FrameSource()> frameSource;
  NativeHudGeometry geometry;
  // Pixels per HUD unit.
  float unit;
  // The frame that holds the HUD's views.
  std::shared_ptr<droid::FrameLayout> content;
  // The players, monsters and NPCs in sight, over the party list's right.
  std::shared_ptr<NativeBattleList> battleList;

 private:
  // The HUD's own views (NativeHudParts.h, and NativeHudTargetCard.h for the
  // card). The war overlay and the boss bar place themselves through the HUD
  // and move its panels, so they share this side; the tests reach it through
  // their probe.
  class PadBadge;
  class Meter;
  class RoundButton;
  class ShortcutsButton;
  class TargetCard;
  class DirectionPad;
  class Slot;
  class SpellButton;
  class GodAttackFace;
  friend class GuildHud;
  friend class NativeBossBar;
  friend struct NativeHudProbe;

  // --- Read-outs ------------------------------------------------------------------

  // The pill's text while connected: the round trip rounded half up, then
  // " ms"; "—" while none is known (not a finite number).
  static std::string roundTrip(double rtt);
  // The frame-rate pill at the uptime `now`.
  void updateFps(int64_t now);
  // The frame-rate pill's text: the rate, or "—" for a negative one (none
  // measured yet), then " FPS".
  static std::string fpsText(int rate);
  // floor(frames × 1000 / ms + 0.5) in single precision; -1 for a negative
  // count or a span that is not positive.
  static int framesPerSecond(int64_t frames, int64_t ms);
  // The mark of the party invitations that wait for an answer: on the party
  // button, or on the shortcuts toggle while the row is folded away.
  void setPartyInvites(int count);

  // --- Target card, boss bar and status row ----------------------------------------

  // Where the target card and the boss bar end (HUD units).
  float targetBottom() const;
  // Drops the selected target: clears it, sends "cancelAttack" and refreshes.
  void cancelTarget();
  // The status icon row, the event bonus pill and the status timer.
  void refreshStatus(const droid::JSONObject& snapshot);

  // --- Toggles and the shortcut row -------------------------------------------------

  void refreshToggles();
  void refreshMinimapShortcuts();
  void refreshMinimapVisibility();
  void layoutShortcutRow();

  // --- Hotbar, spells and supports -------------------------------------------------

  // The frame of the seven hotbar slots and their key labels.
  void buildHotbar();
  // Slots 7 to 10 as floating hotkeys over a HUD of width x height pixels.
  void buildFloatingSlots(int width, int height);
  // Builds support button `index` at the rectangle.
  void support(int index, const NativeHudGeometry::Bounds& bounds);
  void refreshSupport(int index);
  // The centred square of a support's art that its face shows.
  static droid::Rect supportSource(int width, int height);
  // Every slot, support and spell button, each on its own.
  void refreshCooldowns();
  // The countdown text of `seconds` (above 0).
  std::string cooldownCaption(double seconds);

  // --- Key and controller badges ----------------------------------------------------

  // Where a badge of width x height goes in `content` for the view, and
  // whether the view can be seen.
  bool badgeSpot(droid::View* view, const std::string& control, int width, int height, int& x,
                 int& y);
  // Moves a badge of width x height at (x, y) so that it covers no more
  // than a corner of the view's rectangle (half its width and half its
  // height; a strip along one edge stays), out across the nearer edges,
  // and keeps it inside the HUD.
  void keepToCorner(const droid::Rect& view, int width, int height, int& x, int& y) const;
  void placeKeyBadge(const std::string& control);
  // Every key badge, then every controller badge, in name order.
  void placeKeyBadges();
  void placePadBadge(const std::string& control);
  void placePadBadges();
  // The key labels per activity; they outlive a HUD rebuilt for a new size.
  static std::unordered_map<const CommandContext*, std::map<std::string, std::string>> keyBadges;

  // --- Placement helpers ------------------------------------------------------------

  void add(const std::shared_ptr<droid::View>& view, const NativeHudGeometry::Bounds& bounds);
  // A single-line, shadowed label.
  std::shared_ptr<droid::TextView> label(const std::string& text, float size, int colour,
                                         int weight);
  std::shared_ptr<droid::TextView> label(const std::string& text, float size, int colour) {
    return label(text, size, colour, 700);
  }
  // A small red disc for a count, hidden until it has one.
  std::shared_ptr<droid::TextView> countBadge(const std::string& tag);
  // Puts the party and mail marks on the views that show them now: the
  // party's on its button's top right corner, the mail's on its button's,
  // and while the row is folded away both on the shortcuts toggle, the
  // mail's on its top left corner.
  void placeMarks();
  // Puts one mark over a corner of `owner` (shown with a count of 1 or more,
  // hidden without an owner).
  void placeMark(droid::TextView& mark, int count, const std::shared_ptr<droid::View>& owner,
                 bool left);

  // --- Button factories -------------------------------------------------------------

  // The art button KIT + "hud-btn-" + name + ".webp" at the rectangle, clipped
  // to its inscribed ellipse.
  std::shared_ptr<droid::View> button(const std::string& name,
                                      const NativeHudGeometry::Bounds& bounds,
                                      droid::Runnable runnable, const std::string& label);
  // An arrow that turns over at image level 1; the caller adds it.
  std::shared_ptr<droid::ImageButton> foldButton(const std::string& name, droid::Runnable runnable);

  // --- Seams -----------------------------------------------------------------------

  // The selected target for the snapshot and the player's "target" key; by
  // default the world scene's target selection.
  std::function<droid::JSONObject(const droid::JSONObject& snapshot, const std::string& key)>
      targetOf;
  // Sends a game action; by default through the activity's action sender.
  std::function<void(const std::string& name, const droid::JSONObject& payload)> sendAction;
  // The same with a runnable for the server's success reply.
  std::function<void(const std::string& name, const droid::JSONObject& payload,
                     droid::Runnable onSuccess)>
      sendActionAfter;

  // --- Members ----------------------------------------------------------------------

  CommandContext* activity;
  std::shared_ptr<droid::TextView> pinLabel;
  std::shared_ptr<droid::TextView> nameLabel, levelLabel;
  std::shared_ptr<droid::TextView> hpText, mpText;
  std::shared_ptr<droid::TextView> bonusPill, diamondsPill, pingPill, fpsPill;
  std::shared_ptr<Meter> hpMeter, mpMeter, xpMeter;
  std::shared_ptr<droid::TextView> chatBadge;
  // What the badge says: the count and the language it was said in (none
  // before the first).
  int chatUnreadShown = 0;
  std::string chatUnreadCode;
  std::shared_ptr<droid::TextView> partyMark;
  int partyInvitesShown = 0;
  std::shared_ptr<droid::TextView> mailMark;
  int unreadLettersShown = 0;
  std::shared_ptr<droid::LinearLayout> pillRow;
  std::shared_ptr<NativeMinimap> minimap;
  std::shared_ptr<droid::LinearLayout> statusRow;
  // What the status row was last built from: icon indices, badge, hint.
  struct StatusSignature {
    std::vector<int> icons;
    std::string badge, hint;
    bool operator==(const StatusSignature&) const = default;
  };
  std::optional<StatusSignature> statusSignature;
  // The haste skills and the catalogue they were taken from, held so that
  // its identity stays its own; taken again for another catalogue.
  std::unordered_set<std::string> hasteSkills;
  droid::JSONObject hasteCatalog{nullptr};
  bool hasteKnown = false;
  std::shared_ptr<TargetCard> targetCard;
  std::shared_ptr<NativeBossBar> bossBar;
  // The war overlay's panels stand in the card's and the bar's place: both
  // are kept out of sight (not moved) until the panels close.
  bool targetHeld = false;
  // The party at the left edge; a tap on a member in sight selects that player.
  std::shared_ptr<NativePartyList::Overlay> partyList;
  // The guild-war overlay over the control layer, and the rank badge.
  std::shared_ptr<GuildHud> guildHud;
  bool chatVisible = false;
  std::shared_ptr<droid::TextView> mountSoon;
  // Pixels the shortcut row left of the mount button moves over, so that a
  // "soon" word wider than its disc lies under no other button.
  int rowShift = 0;
  droid::Runnable cooldownTick;
  std::vector<std::shared_ptr<droid::View>> shortcutButtons;
  bool minimapHidden = false;
  bool shortcutsHidden = true;
  std::shared_ptr<droid::View> bagButton;
  std::shared_ptr<droid::View> followToggle, pvpToggle;
  std::shared_ptr<ShortcutsButton> shortcutsToggle;
  std::shared_ptr<droid::ImageButton> mapToggle;
  bool lastFollow = false, followKnown = false;
  bool lastPvp = false, pvpKnown = false;
  droid::Runnable statusTick;
  std::shared_ptr<droid::Drawable> wifiIcon;
  bool connectedShown = false, connectionInitialised = false;
  int64_t fpsFrames = -1;
  int64_t fpsTime = 0;
  const void* fpsView = nullptr;
  droid::Runnable fpsTick;
  std::shared_ptr<droid::View> attackButton;
  std::shared_ptr<RoundButton> lootButton, guildButton;
  bool cancelMode = false;
  std::shared_ptr<droid::FrameLayout> profileFrame;
  std::shared_ptr<droid::View> mailButton, eventsButton, partyButton, menuButton, chatButton;
  // Added to the HUD itself at "joystick" and hidden.
  std::shared_ptr<DirectionPad> pad;
  // How many times a toggle face was built (the art is loaded only on a change).
  int faceBuilds = 0;
  // The eleven hotkey slots by binding index: 0 to 6 the hotbar, 7 to 10
  // the floating hotkeys.
  std::vector<std::shared_ptr<Slot>> slots = std::vector<std::shared_ptr<Slot>>(11);
  std::shared_ptr<droid::FrameLayout> hotbarFrame;
  std::vector<std::shared_ptr<droid::TextView>> keyLabels;
  // The floating hotkeys' own frames (the views that move) and the
  // preference prefix of each one's place.
  std::vector<std::shared_ptr<droid::FrameLayout>> floatingFrames;
  std::vector<std::string> floatingPrefixes;
  std::vector<std::shared_ptr<SpellButton>> spells;
  // Heal (0) and speed (1).
  std::vector<std::shared_ptr<droid::TextView>> supportLabels =
      std::vector<std::shared_ptr<droid::TextView>>(2);
  std::vector<std::shared_ptr<droid::FrameLayout>> supports =
      std::vector<std::shared_ptr<droid::FrameLayout>>(2);
  std::shared_ptr<GodAttackFace> godFace;
  // The keyboard badges that exist now.
  std::map<std::string, std::shared_ptr<droid::TextView>> keyBadgeViews;
  // A game controller is in use (its badges replace the keyboard's).
  bool controllerPresent = false;
  // The glyphs of the last setPadBadges, and the controller badges that
  // exist now.
  std::map<std::string, std::vector<PadModel::Token>> padBadgeTokens;
  std::map<std::string, std::shared_ptr<PadBadge>> padBadgeViews;

  // Runs one step as its own failure boundary (the step is called in
  // place: a refresh's steps cost no allocation).
  template <class Step>
  void guard(Step&& step) {
    try {
      step();
    } catch (const std::exception& e) {
      failed(e);
    }
  }
  // Records a step's failure, once per HUD for the same failure.
  void failed(const std::exception& e);
  // The density the badges are placed at.
  float density() const;
  // The pixels of one unit of a badge's own size: the density, or more where
  // its text would be smaller than SMALLEST_TEXT.
  float badgeUnit() const;
  // Whether a key label says what its control's own text already shows.
  static bool repeatsItsControl(const droid::View* view, const std::string& text);
  void buildMountSoon();
  void buildToggles();
  void buildMinimapToggles();
  // The steps of the constructor.
  void buildTicks();
  void buildProfile();
  void buildPills();
  void buildMinimap();
  void buildShortcuts();
  void buildPad();
  void buildSideButtons();
  void buildActionButtons();
  void buildTargetCards();
  void buildLists();
  std::shared_ptr<droid::TextView> autoLabel(float size, int colour);
  std::shared_ptr<droid::TextView> pill(const std::string& key, float width, int colour);
  // Shows a new reading in a read-out pill. The pill keeps the width it was
  // measured at, so that a reading that fits it lays out the pill alone and
  // not the HUD; one that does not fit widens it (a layout of the HUD), and
  // so does `regrow`, for a reading of another kind (the connection lost or
  // back).
  static void showReading(droid::TextView& pill, const std::string& text, bool regrow = false);
  // Keeps each read-out pill at the width it was just measured at.
  void holdReadingWidths();
  std::shared_ptr<droid::Drawable> toggleFace(const std::string& image);
  // The per-character preference key of the name.
  std::string preferenceKey(const std::string& name) const;
  void storeFlag(const std::string& name, bool value);

  // Failure messages already recorded by this HUD.
  std::set<std::string> recorded_;
  // Held by the three runnables, which see the HUD through it weakly.
  std::shared_ptr<NativeHud*> self_;
};

}  // namespace orvek
