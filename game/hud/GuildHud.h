#pragma once
// The guild-war overlay of the HUD: one full-size view above the HUD's
// control layer that, while the player takes part in or watches a war,
// shows the score bar, the team panels, the treasury, the war map in the
// minimap's place (or the big map with its pings), the death and shield
// countdowns, the spectator's controls, the result screen and the black
// veil of the move into and out of the war's cave. It also owns the
// war-style rank badge beside the profile frame, shown outside wars too.
//
// The HUD builds one per HUD and feeds it the player object on every
// update. A touch off its own panels and controls is declined and goes on
// to the HUD's controls and the world beneath. UI thread only; the fade runs on the view's post
// queue on uptime milliseconds.

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "droid/data/json.h"
#include "droid/graphics/geometry.h"
#include "droid/graphics/paint.h"
#include "droid/view/image_view.h"
#include "droid/view/view.h"
#include "game/hud/HudFrame.h"
#include "game/hud/Stamps.h"

namespace droid {
class Bitmap;
class FrameLayout;
class LinearGradient;
class MotionEvent;
}  // namespace droid

namespace orvek {

class CommandContext;
class NativeHud;

class GuildHud : public droid::View, public HudFrame::SeeThrough {
 public:
  enum class Fade { None = 0, Out = 1, Hold = 2, In = 3 };

  // Ping kinds, treasury resources and result highlights, as key suffixes.
  static constexpr const char* ALERT[] = {"attack", "defend", "help", "retreat", "collect"};
  static constexpr const char* STOCK[] = {"gold", "wood", "stone", "iron", "crystal"};
  static constexpr const char* AWARD[] = {"mvp",      "striker", "guard", "healer",
                                          "gatherer", "builder", "siege"};
  // The rank badges that the sprite sheet holds.
  static constexpr int kMaxRank = 15;

  GuildHud(NativeHud* hud, droid::FrameLayout* profileFrame);
  ~GuildHud() override;

  void onDraw(droid::Canvas& canvas) override;
  bool onTouchEvent(droid::MotionEvent& event) override;
  void onDetachedFromWindow() override;

  // Takes one snapshot's player object.
  void accept(const droid::JSONObject& player);
  // Opens or closes the panels and the treasury (never the treasury alone)
  // and moves the HUD's panels below them. Does not redraw.
  void setPanels(bool panels, bool treasury);
  void beginFade(Fade state);
  void advanceFade();
  // Whether the overlay takes a touch at (x, y) in HUD units; commands run
  // only on release.
  bool touch(float x, float y, bool released);
  droid::RectF exitButton() const;
  // The areas the overlay paints over the world now, in HUD units: its
  // score panel with what is open under it, the map, the death box, the
  // result screen and the spectator's exit button. Empty outside a war.
  std::vector<droid::RectF> painted() const;
  // The score panel's column as it stands (HUD units): the panel, what is
  // open under it and a spectator's exit button.
  droid::RectF column() const;

  // The translation of "gvg." + key.
  std::string label(const std::string& key) const;
  // mm:ss of a number of seconds; negative counts read as 0.
  static std::string time(long long seconds);
  static std::string two(long long n);

  // Centre of a cell in the last map rectangle.
  float mapX(long long column) const;
  float mapY(long long row) const;

  NativeHud* hud;
  CommandContext* activity;
  droid::Paint paint;
  float hudWidth = 0, hudHeight = 0;
  float panelX = 0, panelY = 0, panelWidth = 0;
  std::shared_ptr<droid::LinearGradient> headerShader, badgeShader;
  droid::Path clip;
  std::shared_ptr<droid::Bitmap> mapArt, strip;
  // The big map's art at the size it is drawn and the outlines of the
  // outlined texts: a scaled draw of the whole art and the strokes of every
  // glyph outline were most of a frame of the overlay.
  ScaledArt bigMapArt;
  Stamps stamps;
  std::string pointKey;
  std::shared_ptr<droid::ImageView> rankBadge;
  int rank = 0;
  droid::JSONObject war{nullptr};
  long long selfX = 0, selfY = 0;
  int pingKind = 0;
  bool panelsOpen = false, treasuryOpen = false, bigMap = false, outlined = false;
  Fade fade = Fade::None;
  int64_t fadeStart = 0;
  droid::Runnable fadeRunnable;
  droid::RectF mapRect;
  // How many times the war art was decoded (once per war), and how many
  // records `accept` redrew for.
  int artDecodes = 0;
  int redraws = 0;
  // How many times the big map's board was made (see boardDrawn).
  int boards = 0;

  // The text as a line of `maxWidth` shows it at `size` (set on the paint):
  // a wider one shrinks to half its size at most, and past that keeps to
  // the width, ending in "…".
  static std::string fitted(droid::Paint& paint, const std::string& text, float size,
                            float maxWidth);
  // A count of the war under the key (a score, towers, kills) as the panels
  // draw it: 0 to nine digits; 0 when missing.
  static std::string count(const droid::JSONObject& object, const std::string& key);

 private:
  void score(droid::Canvas& canvas);
  void team(droid::Canvas& canvas, int side);
  void map(droid::Canvas& canvas);
  void treasury(droid::Canvas& canvas);
  void outcome(droid::Canvas& canvas);
  void spectatorControls(droid::Canvas& canvas);
  void text(droid::Canvas& canvas, const std::string& text, float x, float y, float size,
            float maxWidth, int colour);
  void box(droid::Canvas& canvas, float x, float y, float width, float height, int colour);
  // The device pixels wholly inside the face of a box (its rows between the
  // corners); false when the canvas's matrix or clip keeps no such box.
  bool faceBox(const droid::Canvas& canvas, float x, float y, float width, float height,
               droid::Rect& face) const;
  // The colour a box of this face colour leaves wholly inside its face.
  int faceOf(int colour);
  // The big map's veil and box, with the map's art over them, from the kept
  // board; false (nothing drawn) when the board cannot stand for them.
  bool boardDrawn(droid::Canvas& canvas, float x, float y, float width, float height);
  void plate(droid::Canvas& canvas, float x, float y, float width, float height, int colour);
  void icon(droid::Canvas& canvas, int cell, float x, float y, float size);
  void tower(droid::Canvas& canvas, float x, float y, float scale);
  void point(droid::Canvas& canvas, float x, float y, float radius, int colour);
  // The record's team of that side; an empty object past the list.
  droid::JSONObject teamOf(long long side) const;
  bool spectating() const;
  // The phase's text: its translation, or the raw text for an unknown one.
  std::string phaseText(const std::string& phase);
  // Runs one step as its own failure boundary.
  void guard(const char* stage, const std::function<void()>& step);
  // Records an unusable server value once per overlay.
  void unknown(const std::string& what);

  // The most failure texts and unknown values told apart.
  static constexpr size_t kRecordedBound = 64;
  std::set<std::string> recorded_;
  // The last face colour asked for and what it leaves.
  int faceColour_ = 0, face_ = 0;
  bool faceKnown_ = false;
  // The big map's face with its art, in device pixels from the origin, and
  // what it was drawn from.
  std::shared_ptr<droid::Bitmap> board_, boardArt_;
  droid::Matrix boardMatrix_;
  droid::Rect boardFace_;
  droid::RectF boardMap_;
  int boardFlags_ = 0;
  // Off, the big map is drawn in the plain order only (its tests' seam).
  bool boardKept_ = true;
  friend struct NativeHudProbe;
  std::shared_ptr<GuildHud*> self_;
};

}  // namespace orvek
