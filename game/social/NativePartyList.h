#pragma once
// The player's party at the HUD's left edge.
//
// NativePartyList's static functions read the state's "partyStatus" into a
// Party, make the texts the list shows and announces, find which members
// stand in sight, and find the free band at the left edge of the HUD where
// the list fits beside the fixed HUD controls. They keep no state.
//
// Overlay is the HUD view that shows it: a translucent rounded panel with an
// optional header line (the shared-experience bonus and the level range)
// and one row per member with a crown for the leader, the name and thin
// health and mana meters; members who do not share the bonus are drawn at
// half opacity. A tap on the row of a member in sight calls the member
// callback. It is laid out, translated and drawn again only when something
// it shows changes.
//
// UI thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "droid/data/json.h"
#include "droid/graphics/geometry.h"
#include "droid/graphics/paint.h"
#include "droid/view/view.h"
#include "game/common/TextSize.h"
#include "game/session/NativeHudGeometry.h"

namespace droid {
class Canvas;
class Context;
class MotionEvent;
class Typeface;
}  // namespace droid

namespace orvek {

class I18n;

class NativePartyList {
 public:
  NativePartyList() = delete;

  struct Member {
    // "id" as its text, whatever its JSON kind.
    std::string id;
    std::string name;
    bool leader = false;
    // False for a member who does not share the experience bonus.
    bool eligible = true;
    // False for a member the server says is not in the game now: the list
    // marks the row and shows no meters for what it cannot know.
    bool online = true;
    double hpFraction = 0;
    double mpFraction = 0;
    int64_t hp = 0;
    int64_t maxHp = 0;
    int64_t mp = 0;
    int64_t maxMp = 0;
  };

  struct Party {
    // Never empty.
    std::vector<Member> members;
    // The state carries a shared-experience block.
    bool shared = false;
    bool active = false;
    // Only while the bonus is active.
    std::optional<int64_t> bonusPercent;
    // Both or neither.
    std::optional<int64_t> minLevel;
    std::optional<int64_t> maxLevel;
  };

  // Where the list goes, in HUD units from the viewport's top-left corner:
  // its box (x always 10, y the band's top), the factor it is shrunk by (in
  // (0, 1]) and the free band it was put in.
  struct Placement {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
    float scale = 1;
    float top = 0;
    float bottom = 0;
  };

  class Overlay;

  // The left and right edges of the column the list stands in, its top and
  // bottom margin, and the clearance kept around a control.
  static constexpr float LEFT = 10;
  static constexpr float WIDTH = 112;
  static constexpr float MARGIN = 8;
  static constexpr float CLEARANCE = 6;
  // The size in pixels under which the list draws no text: capitals of 8
  // pixels.
  static constexpr float SMALLEST_TEXT = kSmallestText;

  // The most members the list and the party window show: those past it,
  // however many a server sends, are left out.
  static constexpr int SHOWN = 10;

  // The party of the state; none without "partyStatus" or members. Its
  // first SHOWN members, names cut to a name's length. IllegalStateException
  // "Invalid party member" for one of them that is not an object.
  static std::optional<Party> parse(const droid::JSONObject& snapshot);
  // A JSON integer or finite real as a double; 0 for anything else.
  static double number(const droid::Obj& value);
  // A finite number rounded half up (12.5 gives 13, -2.5 gives -2) and
  // saturated to 64 bits; empty for anything else.
  static std::optional<int64_t> whole(const droid::Obj& value);
  // value / max clamped to [0, 1]; 0 unless both are numbers and max > 0.
  static double fraction(const droid::Obj& value, const droid::Obj& max);
  // A member count: a finite number rounded up and saturated; else 0.
  static int64_t count(const droid::Obj& value);
  // The list's height in HUD units for n rows, with or without the header.
  static float height(int count, bool header);
  // The bonus and the level range joined by " · "; "" without a shared block.
  static std::string header(const Party& party, const I18n& i18n);
  // The row as announced: the member's name and meters, then the leader,
  // ineligible and offline marks, joined by ", ".
  static std::string label(const Member& member, const I18n& i18n);
  // Whether the entity id names a member of the state's party (also past
  // the members the list shows); false without a party. Never throws.
  static bool member(const droid::JSONObject& snapshot, const std::string& id);
  // The ids of the members that stand among the state's player entities,
  // in byte order.
  static std::set<std::string> sight(const droid::JSONObject& snapshot, const Party& party);
  // The band for the list: the first free gap from the top in which it fits
  // whole; without one, the largest gap with the list shrunk into it.
  // IllegalStateException "HUD has no free band for the party list" when no
  // gap has any height.
  static Placement layout(float viewportHeight,
                          const std::vector<NativeHudGeometry::Bounds>& controls, int count,
                          bool header);
};

class NativePartyList::Overlay : public droid::View {
 public:
  using MemberCallback = std::function<void(const std::string& id)>;

  // Hidden until a party shows. The callback must be set
  // (IllegalArgumentException otherwise).
  Overlay(droid::Context* context, std::shared_ptr<I18n> i18n, const NativeHudGeometry& geometry,
          std::shared_ptr<droid::Typeface> nameFace, std::shared_ptr<droid::Typeface> headerFace,
          MemberCallback onMember);
  ~Overlay() override;

  // Shows the state's party, or hides without one. A state that changes
  // nothing shown (positions, other entities) does nothing. Without a free
  // band the overlay hides and forgets what it showed, and the failure
  // propagates; the next state lays it out again.
  void update(const droid::JSONObject& snapshot);

  bool performClick() override;
  void onDraw(droid::Canvas& canvas) override;
  bool onTouchEvent(droid::MotionEvent& event) override;

  // floor(v x HUD unit + 0.5).
  int px(float v) const;
  // The size in pixels of a text `size` list units high: never under
  // SMALLEST_TEXT, however small the HUD or the list's band.
  float textSize(float size) const;
  // The colour with its alpha multiplied by the factor (rounded half up).
  static uint32_t alpha(uint32_t colour, double factor);
  // The index of the first row rectangle holding the view point, else -1.
  int hit(float x, float y) const;

  std::shared_ptr<I18n> i18n;
  // Taken at construction; the HUD is rebuilt for another size.
  NativeHudGeometry geometry;
  MemberCallback onMember;
  std::shared_ptr<droid::Typeface> nameFace;
  std::shared_ptr<droid::Typeface> headerFace;
  droid::Paint fillPaint{droid::Paint::ANTI_ALIAS_FLAG | droid::Paint::FILTER_BITMAP_FLAG};
  // Anti-alias, bitmap filter and subpixel text.
  droid::TextPaint textPaint{0x83};
  droid::Path crownPath;
  droid::RectF scratch;

  std::optional<Party> party;
  std::optional<Placement> placement;
  std::string headerText;
  // Everything shown, as one text: equal inputs give equal keys.
  std::string key;
  std::set<std::string> inSight;
  // One per member: the hit rectangle in view pixels of a member in sight.
  std::vector<std::optional<droid::RectF>> rows;
  int pressed = -1;

 private:
  // The clearance search's input: the geometry's controls, taken once.
  std::vector<NativeHudGeometry::Bounds> controls_;
  // Forgets the party and hides.
  void clear();
  float baseline(float top, float height) const;
  void shadow(float unit, int alpha);
  void meter(droid::Canvas& canvas, float left, float top, float right, float height,
             double fraction, uint32_t from, uint32_t to, double factor);
};

}  // namespace orvek
