// The party list's view: the key of what it shows, its placement and rows,
// its drawing and its touch.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <utility>

#include "droid/graphics/canvas.h"
#include "droid/graphics/text.h"
#include "droid/lang/exceptions.h"
#include "droid/view/view_group.h"
#include "droid/view/view_misc.h"
#include "game/i18n/I18n.h"
#include "game/social/NativePartyList.h"

namespace orvek {

namespace {

// Shows the party in three stages that share the overlay's fields. update reads a state, packs
// everything visible into a key and stops if the key is unchanged; otherwise it places the view,
// rebuilds the row rectangles and asks for a redraw. onDraw paints from the stored party and
// placement, and onTouchEvent tests the stored rectangles. Rectangles and drawing are computed
// separately from the same constants and scale, so a change to the row geometry has to be made in
// both.
constexpr uint32_t kPanel = 0x4D0E0812u;
constexpr uint32_t kHeaderActive = 0xFFFFD98Au;
constexpr uint32_t kHeaderIdle = 0x8CE8DCC8u;
// Colours written with six digits have no alpha of their own and go through withAlpha before use;
// those with eight digits already carry it.
constexpr uint32_t kShadow = 0x08040Cu;
constexpr uint32_t kCrown = 0xF3C75Fu;
constexpr uint32_t kName = 0xFFF4DEu;
constexpr uint32_t kOffline = 0xC8BEB4u;
constexpr uint32_t kTrack = 0x0A060Eu;
constexpr uint32_t kHealthTop = 0xFFFF6B70u;
constexpr uint32_t kHealthBottom = 0xFFDC0B17u;
constexpr uint32_t kManaTop = 0xFF59CFFFu;
constexpr uint32_t kManaBottom = 0xFF056CE4u;

// The first row's top and the step between rows, in HUD units.
constexpr float kFirstWithHeader = 16;
constexpr float kFirstWithout = 4;
// Equals the 19.5 units of a row plus the gap of 4 in NativePartyList::height; if they differ, the
// rows no longer fill the panel evenly.
constexpr float kRowStep = 23.5f;

int colour(uint32_t argb) { return static_cast<int>(argb); }

// An alpha in the top byte (unsigned, so 255 never reaches a sign bit).
uint32_t withAlpha(int alpha, uint32_t rgb) {
  // The colour's own top byte is dropped, which lets alpha() pass a complete ARGB value: 128 with
  // 0xFFFF6B70 gives 0x80FF6B70.
  return (static_cast<uint32_t>(alpha) & 0xFFu) << 24 | (rgb & 0xFFFFFFu);
}

// The key's fields: a text with its length before it, so that no two
// different inputs give one key; numbers by their bytes.
void text(std::string& key, const std::string& value) {
  // "ab" then "c" becomes 2:ab1:c, while "a" then "bc" becomes 1:a2:bc.
  key += std::to_string(value.size());
  key += ':';
  key += value;
}
template <class T>
void bytes(std::string& key, T value) {
  // A fixed width needs no separator. Use it only for plain numbers, since padding bytes in a
  // struct could make equal values differ.
  char raw[sizeof(T)];
  std::memcpy(raw, &value, sizeof(T));
  key.append(raw, sizeof(T));
}

}  // namespace

NativePartyList::Overlay::Overlay(droid::Context* context, std::shared_ptr<I18n> translations,
                                  const NativeHudGeometry& hudGeometry,
                                  std::shared_ptr<droid::Typeface> names,
                                  std::shared_ptr<droid::Typeface> headers, MemberCallback callback)
    : droid::View(context),
      i18n(std::move(translations)),
      geometry(hudGeometry),
      onMember(std::move(callback)),
      nameFace(std::move(names)),
      headerFace(std::move(headers)) {
  // Tests the member, because the parameter has already been moved from.
  if (!onMember) throw droid::IllegalArgumentException("The party list needs a member callback");
  setVisibility(GONE);
  setTag(droid::Obj(std::string("hud.party.list")));
  for (const NativeHudGeometry::Bounds* bounds : geometry.controls()) controls_.push_back(*bounds);
}

NativePartyList::Overlay::~Overlay() = default;

int NativePartyList::Overlay::px(float v) const {
  return static_cast<int>(std::floor(v * geometry.unit + 0.5f));
}

uint32_t NativePartyList::Overlay::alpha(uint32_t argb, double factor) {
  const double a = static_cast<double>(argb >> 24);
  // Half of 255 is 127.5, which becomes 128.
  return withAlpha(static_cast<int>(std::floor(a * factor + 0.5)), argb);
}

int NativePartyList::Overlay::hit(float x, float y) const {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // An empty slot is a member out of sight. The slots stay so that an index here is also an
    // index into party->members.
    if (!rows[i]) continue;
    const droid::RectF& r = *rows[i];
    // Left and top edges belong to the rectangle, right and bottom do not.
    if (r.left < r.right && r.top < r.bottom && r.left <= x && x < r.right && r.top <= y &&
        y < r.bottom) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

void NativePartyList::Overlay::clear() {
  setVisibility(GONE);
  party.reset();
  placement.reset();
  // An empty key matches no party, as a built key holds at least its length prefixes, so the next
  // party is laid out afresh. headerText and inSight may stay, since drawing and touch stop at the
  // empty party.
  key.clear();
  rows.clear();
  pressed = -1;
}

// --- Refresh -----------------------------------------------------------------------

void NativePartyList::Overlay::update(const droid::JSONObject& snapshot) {
  // Parsing comes before any field is changed, so if it throws, the overlay keeps showing the
  // previous state.
  std::optional<Party> next = NativePartyList::parse(snapshot);
  if (!next) {
    if (getVisibility() == GONE) return;
    clear();
    return;
  }
  std::set<std::string> seen = NativePartyList::sight(snapshot, *next);
  std::string line = NativePartyList::header(*next, *i18n);

  std::string made;
  made.reserve(key.size() + 64);
  // The language is part of the key because the announced text and the offline mark depend on it
  // even when the data stays the same.
  text(made, i18n->code());
  text(made, line);
  made += next->active ? 'T' : 'F';
  // The number of ids goes first, so the end of this list cannot be mistaken for the start of the
  // members.
  bytes(made, seen.size());
  for (const std::string& id : seen) text(made, id);
  for (const Member& m : next->members) {
    text(made, m.id);
    text(made, m.name);
    made += m.leader ? 'T' : 'F';
    made += m.eligible ? 'T' : 'F';
    made += m.online ? 'T' : 'F';
    bytes(made, m.hpFraction);
    bytes(made, m.mpFraction);
    bytes(made, m.hp);
    bytes(made, m.maxHp);
    bytes(made, m.mp);
    bytes(made, m.maxMp);
  }
  if (made == key) return;

  const int count = static_cast<int>(next->members.size());
  Placement found;
  try {
    found = NativePartyList::layout(geometry.height, controls_, count, !line.empty());
  } catch (const std::exception&) {
    // Nothing stale stays on screen; the next state tries again.
    clear();
    throw;
  }
  // Stored only after layout has succeeded; keeping the key earlier would make the next identical
  // state return without trying again.
  key = std::move(made);
  party = std::move(next);
  headerText = std::move(line);
  inSight = std::move(seen);

  // New layout parameters are set only when the box or scale differs. The band's top and bottom
  // are not compared, as the view is not positioned by them.
  if (!placement || placement->x != found.x || placement->y != found.y ||
      placement->width != found.width || placement->height != found.height ||
      placement->scale != found.scale) {
    placement = found;
    auto params =
        std::make_shared<droid::FrameLayout::LayoutParams>(px(found.width), px(found.height), -1);
    params->leftMargin = px(found.x);
    params->topMargin = px(found.y);
    params->rightMargin = 0;
    params->bottomMargin = 0;
    setLayoutParams(params);
  }

  const float s = geometry.unit * placement->scale;
  // Clears every slot first, so a member who has gone out of sight loses the old rectangle.
  rows.assign(party->members.size(), std::nullopt);
  // With a unit of 2, scale 1 and a header, the first row starts at 32 pixels and the second at
  // 79.
  float y = (headerText.empty() ? kFirstWithout : kFirstWithHeader) * s;
  for (std::size_t i = 0; i < party->members.size(); ++i) {
    if (inSight.count(party->members[i].id) != 0) {
      // Covers the 11 units of the name line; the meters beneath it do not react to a tap.
      rows[i] = droid::RectF(5 * s, y, 107 * s, y + 11 * s);
    }
    y += kRowStep * s;
  }

  std::string description = i18n->tv("party.list.title", {}) + ": ";
  for (std::size_t i = 0; i < party->members.size(); ++i) {
    if (i > 0) description += "; ";
    description += NativePartyList::label(party->members[i], *i18n);
  }
  contentDescription = std::move(description);

  if (getVisibility() != VISIBLE) setVisibility(VISIBLE);
  // Needed even when the box stayed the same, because a changed key means that something shown has
  // changed.
  invalidate();
}

// --- Drawing -----------------------------------------------------------------------

float NativePartyList::Overlay::textSize(float size) const {
  const float a = placement ? geometry.unit * placement->scale : geometry.unit;
  // In a strongly shrunk list the text can be larger than its row's scale, which is why the texts
  // of variable length are ellipsized to a measured width.
  return std::max(SMALLEST_TEXT, size * a);
}

// Centres the font's ascent-to-descent box in the given height. Typeface and size must be set on
// textPaint beforehand, as the metrics come from it. The ascent is negative: with ascent -8,
// descent 2, top 10 and height 12 the baseline is 10 + 1 + 8 = 19.
float NativePartyList::Overlay::baseline(float top, float height) const {
  droid::Paint::FontMetrics metrics;
  textPaint.getFontMetrics(&metrics);
  return top + (height - (metrics.descent - metrics.ascent)) / 2 - metrics.ascent;
}

void NativePartyList::Overlay::shadow(float unit, int shadowAlpha) {
  // The radius is kept above zero because a radius of 0 removes the shadow layer.
  textPaint.setShadowLayer(std::max(unit, 0.5f), 0, unit, colour(withAlpha(shadowAlpha, kShadow)));
}

void NativePartyList::Overlay::meter(droid::Canvas& canvas, float left, float top, float right,
                                     float height, double fraction, uint32_t from, uint32_t to,
                                     double factor) {
  const float radius = height / 2;
  // A shader left on the paint would take the place of the track's plain colour.
  fillPaint.setShader(nullptr);
  fillPaint.setColor(colour(withAlpha(static_cast<int>(std::floor(158 * factor + 0.5)), kTrack)));
  scratch = droid::RectF(left, top, right, top + height);
  canvas.drawRoundRect(scratch, radius, radius, fillPaint);
  // Zero, and NaN too, leaves just the track.
  if (!(fraction > 0)) return;
  const double end = static_cast<double>(left) + static_cast<double>(right - left) * fraction;
  scratch = droid::RectF(left, top, static_cast<float>(end), top + height);
  // The paint's alpha also applies to a shader, and the track has just set a translucent one.
  // Opaque here, so that the dimming comes from the gradient colours alone.
  fillPaint.setColor(colour(0xFF000000u));
  fillPaint.setShader(std::make_shared<droid::LinearGradient>(
      0.0f, top, 0.0f, top + height, colour(alpha(from, factor)), colour(alpha(to, factor)),
      droid::Shader::CLAMP));
  canvas.drawRoundRect(scratch, radius, radius, fillPaint);
  // fillPaint is shared with the panel and the crown, which need their plain colours.
  fillPaint.setShader(nullptr);
}

void NativePartyList::Overlay::onDraw(droid::Canvas& canvas) {
  if (!party || !placement) return;
  const float a = geometry.unit * placement->scale;

  fillPaint.setShader(nullptr);
  fillPaint.setColor(colour(kPanel));
  scratch = droid::RectF(0, 0, static_cast<float>(getWidth()), static_cast<float>(getHeight()));
  canvas.drawRoundRect(scratch, 5 * a, 5 * a, fillPaint);

  float g = kFirstWithout * a;
  if (!headerText.empty()) {
    textPaint.setTypeface(headerFace);
    textPaint.setTextSize(textSize(8));
    textPaint.setColor(colour(party->active ? kHeaderActive : kHeaderIdle));
    shadow(a, party->active ? 0xFF : 0x8C);
    // 102 units is the span from 5 to 107, the same left and right edges as the rows.
    const std::string shown =
        droid::TextUtils::ellipsize(headerText, textPaint, 102 * a, droid::TextUtils::END)
            .toString();
    canvas.drawText(shown, 5 * a, baseline(4 * a, 10 * a), textPaint);
    g = kFirstWithHeader * a;
  }

  const std::string offline = i18n->tv("party.list.offline", {});
  for (const Member& m : party->members) {
    // Being ineligible and being offline do not add up: either or both give 0.5, and so an alpha
    // of 128.
    const double f = m.eligible && m.online ? 1.0 : 0.5;
    const int A = static_cast<int>(std::floor(255 * f + 0.5));
    float nameLeft = 5 * a;
    if (m.leader) {
      const float mid = g + 2.5f * a;
      const float c = 5 * a;
      // The crown spans 5 to 13 units, leaving 2 before the name, which moves from 5 to 15.
      crownPath.reset();
      crownPath.moveTo(c, mid + 6 * a);
      crownPath.lineTo(c, mid + 1.5f * a);
      crownPath.lineTo(c + 2 * a, mid + 3.2f * a);
      crownPath.lineTo(c + 4 * a, mid);
      crownPath.lineTo(c + 6 * a, mid + 3.2f * a);
      crownPath.lineTo(c + 8 * a, mid + 1.5f * a);
      crownPath.lineTo(c + 8 * a, mid + 6 * a);
      crownPath.close();
      fillPaint.setShader(nullptr);
      fillPaint.setColor(colour(withAlpha(A, kShadow)));
      canvas.save();
      // The same path is drawn slightly lower as a shadow; save and restore keep that shift from
      // reaching the crown and the rows after it.
      canvas.translate(0, 0.6f * a);
      canvas.drawPath(crownPath, fillPaint);
      canvas.restore();
      fillPaint.setColor(colour(withAlpha(A, kCrown)));
      canvas.drawPath(crownPath, fillPaint);
      nameLeft = 15 * a;
    }

    // An offline member's mark stands at the row's right end, and the name
    // gives way to it.
    float nameRight = 107 * a;
    if (!m.online) {
      textPaint.setTypeface(headerFace);
      textPaint.setTextSize(textSize(8));
      shadow(a, A);
      textPaint.setColor(colour(withAlpha(A, kOffline)));
      // Measured after face and size are set, since both decide the width; the name then ends 3
      // units before the mark.
      const float width = textPaint.measureText(offline);
      canvas.drawText(offline, 107 * a - width, baseline(g, 11 * a), textPaint);
      nameRight = 107 * a - width - 3 * a;
    }
    // Set again for each row because the header or an offline mark may have left the other face
    // and size on the paint.
    textPaint.setTypeface(nameFace);
    textPaint.setTextSize(textSize(9.5f));
    shadow(a, A);
    textPaint.setColor(colour(withAlpha(A, kName)));
    const std::string name =
        droid::TextUtils::ellipsize(m.name, textPaint, std::max(0.0f, nameRight - nameLeft),
                                    droid::TextUtils::END)
            .toString();
    canvas.drawText(name, nameLeft, baseline(g, 11 * a), textPaint);

    // The server's last numbers of a member who left the game are not what
    // that member has now: the meters show their tracks alone.
    meter(canvas, 5 * a, g + 12.5f * a, 107 * a, 3 * a, m.online ? m.hpFraction : 0, kHealthTop,
          kHealthBottom, f);
    meter(canvas, 5 * a, g + 16.5f * a, 107 * a, 3 * a, m.online ? m.mpFraction : 0, kManaTop,
          kManaBottom, f);
    // Advances exactly as y does in update, keeping the painted rows over their hit rectangles.
    g += kRowStep * a;
  }
}

// --- Touch -------------------------------------------------------------------------

bool NativePartyList::Overlay::onTouchEvent(droid::MotionEvent& event) {
  const float x = event.getX();
  const float y = event.getY();
  const int action = event.getActionMasked();
  if (action == droid::MotionEvent::ACTION_DOWN) {
    pressed = hit(x, y);
    // Refusing a press outside the rows lets it go on to whatever lies beneath the list.
    return pressed >= 0;
  }
  if (pressed < 0) return false;
  if (action == droid::MotionEvent::ACTION_UP) {
    const int at = hit(x, y);
    const int was = pressed;
    // The view outlives its own call, whatever the listeners do.
    const std::shared_ptr<droid::View> alive = weak_from_this().lock();
    // Reset before the callbacks run, because they may bring in a new state and come back into
    // this view.
    pressed = -1;
    // A tap counts only when the finger lifts on the row it went down on. The bounds are checked
    // again because an update between the two may have changed the party.
    if (at >= 0 && at == was && party && static_cast<std::size_t>(at) < party->members.size()) {
      // A copy: the click listener may hand the overlay a new state.
      const std::string id = party->members[static_cast<std::size_t>(at)].id;
      if (inSight.count(id) != 0) {
        performClick();
        onMember(id);
      }
    }
    // The gesture began on a row, so its end is consumed even when no tap came of it.
    return true;
  }
  if (action == droid::MotionEvent::ACTION_CANCEL) {
    pressed = -1;
    return true;
  }
  // Moves keep the press, so a finger that slides off and returns to its row still taps.
  return true;
}

// Runs the ordinary click handling only; the member callback is called by onTouchEvent, which
// alone knows the row.
bool NativePartyList::Overlay::performClick() { return droid::View::performClick(); }

}  // namespace orvek
