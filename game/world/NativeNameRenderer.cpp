// The overhead layer of the world scene: names, bars, titles, hints, war
// markers and speech bubbles as tinted quads.
#include "game/world/NativeNameRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string_view>
#include <unordered_set>

#include "droid/content/assets.h"
#include "droid/content/context.h"
#include "droid/content/resources.h"
#include "droid/graphics/bitmap.h"
#include "droid/graphics/canvas.h"
#include "droid/graphics/geometry.h"
#include "droid/graphics/shader.h"
#include "droid/graphics/text_watch.h"
#include "droid/graphics/typeface.h"
#include "droid/lang/exceptions.h"
#include "droid/lang/jstr.h"
#include "droid/lang/unicode.h"
#include "game/art/LevelUpVisual.h"
#include "game/art/NameFont.h"
#include "game/art/OverheadSpeech.h"
#include "game/character/OriginTitle.h"
#include "game/character/StaffTitle.h"
#include "game/labels/NativeStatusIcons.h"
#include "game/net/Api.h"
#include "game/world/NativeNameRendererNames.h"
#include "game/world/WorldViewRecords.h"
#include "platform/platform.h"
#include "render/backend.h"

namespace orvek {
namespace {

// Whether two areas (left, top, right, bottom) overlap.
bool overlaps(const std::array<float, 4>& a, const std::array<float, 4>& b) {
  // The comparisons are strict, so areas that share an edge do not meet: one ending at 110 and one
  // starting at 110 are apart. separate() relies on this when it rests a label exactly on top of
  // what it met. A side that is not a number makes the test false.
  return a[0] < b[2] && b[0] < a[2] && a[1] < b[3] && b[1] < a[3];
}
std::array<float, 4> areaOf(const droid::Rect& r) {
  return {static_cast<float>(r.left), static_cast<float>(r.top), static_cast<float>(r.right),
          static_cast<float>(r.bottom)};
}

constexpr const char* kOutlineFont = "fonts/Roboto-variable.ttf";
const std::string kWarSprites = "gvg/sprites.webp";
constexpr int kTintFlag = 16;

// Whether `text` is `word`: its length first, so that a frame's many
// comparisons of a label's kind mostly end there.
bool is(const std::string& text, std::string_view word) { return std::string_view(text) == word; }

bool startsWith(const std::string& text, const char* prefix) {
  return droid::jstr::startsWith(text, prefix);
}

// The one outline typeface of the process.
std::shared_ptr<droid::Typeface> outlineFace(droid::Context* context) {
  // Loaded through the first context that asks and then shared, so the assets of later contexts
  // are not read for it.
  static std::shared_ptr<droid::Typeface> face;
  if (!face) {
    auto family = droid::Typeface::createFromAsset(
        const_cast<droid::AssetManager&>(context->getAssets()), kOutlineFont);
    face = droid::Typeface::create(family, 700, false);
  }
  return face;
}

}  // namespace

// The texture is not freed here. Its id joins the shared list, and releaseEvicted() frees it at
// the start of a later frame, because quads already recorded in the current frame may still draw
// from it.
NativeNameRenderer::Glyph::~Glyph() {
  if (texture && released) released->push_back(texture->id);
}

NativeNameRenderer::NativeNameRenderer(WorldView* owner)
    : view(owner),
      density(owner->getContext()->getResources().getDisplayMetrics().density),
      paint(droid::Paint::ANTI_ALIAS_FLAG | droid::Paint::FILTER_BITMAP_FLAG | 0x80),
      staffCodes(StaffTitle::TITLES.size()),
      originCodes(NameFont::cp1252(OriginTitle::TEXT)),
      released_(std::make_shared<std::vector<unsigned>>()) {
  // Room for the boxes of the names and hints a view shows, made once: a
  // frame that shows one NPC more than any before does not allocate.
  hitBoxes.reserve(64);
  paint.setColor(static_cast<int>(0xFFFFFFFFu));
  paint.setTypeface(outlineFace(owner->getContext()));
  // The metrics read below belong to this face and size. text() and glyph() both place baselines
  // by them, so a change of size or face needs the metrics read again and the glyph and run caches
  // emptied.
  paint.setTextSize(11 * density);
  paint.getFontMetrics(&metrics);
}

NativeNameRenderer::~NativeNameRenderer() = default;

// --- Frame ----------------------------------------------------------------------------

void NativeNameRenderer::draw(const std::vector<Label>& labels,
                              const NativeNameRendererNames& names, OverheadSpeech& speech,
                              long long now, bool animated) {
  // Ids queued by dropped glyphs are freed before the first quad of the frame is recorded. Labels
  // are then drawn in list order, and the bubbles follow in a second pass so that they lie over
  // the names. Hit boxes are rebuilt here too, so speakerAt() answers for the last drawn frame.
  releaseEvicted();
  hitBoxes.clear();
  flowCount_ = 0;
  labelsDrawn_ = 0;
  for (const Label& label : labels) {
    if (label.hidden) continue;
    const std::string& kind = label.kind;
    if (is(kind, "warPlayer")) {
      warBar(label);
    } else if (is(kind, "warSelf")) {
      warSelf(label);
    } else if (is(kind, "pet")) {
      // Held by the cache while it draws: nothing in text() makes a run.
      const std::shared_ptr<Run>* cached = runs_.find(label.name);
      const Run& r = cached ? **cached : *run(label.name);
      text(r, label.x - r.width / 2, label.y - 16 * density, 0xe4dcaf, 0x152014);
    } else if (is(kind, "npc")) {
      npcStyle(label, shownCodes(label, names));
    } else {
      standard(label, shownCodes(label, names), now, animated);
    }
    ++labelsDrawn_;
  }
  // The bubbles are taken once for the frame: most labels have none.
  speech.shown(now, shownSpeech_);
  if (!shownSpeech_.empty()) {
    bubbleAreas_.clear();
    for (size_t i = 0; i < labels.size(); ++i) speechBubble(labels, i, now);
  }
  shownSpeech_.clear();
}

void NativeNameRenderer::AreaGrid::clear() {
  // Resets just the buckets that were filled, so clearing costs what the last use put in and not
  // the whole table.
  for (const std::size_t b : used_) buckets_[b] = Chain();
  used_.clear();
  wide_.clear();
  entries_.clear();
  // The lists normally keep their memory from frame to frame; one that grew past this size for an
  // unusual crowd gives it back.
  if (entries_.capacity() > kKeptEntries) {
    entries_.shrink_to_fit();
    used_.shrink_to_fit();
    wide_.shrink_to_fit();
  }
}

NativeNameRenderer::AreaGrid::Span NativeNameRenderer::AreaGrid::span(const Area& area) {
  // A side that is not a number meets nothing and lands on square 0; one
  // far out stands on the last square, so that its area counts as wide.
  const auto square = [](float v) {
    const float s = std::floor(v / kSquare);
    if (std::isnan(s)) return 0LL;
    return static_cast<long long>(std::clamp(s, -1e9f, 1e9f));
  };
  const Span out{square(area[0]), square(area[1]), square(area[2]), square(area[3])};
  // A side that is not a number becomes square 0 and can swap the order of the two sides. Sorting
  // them keeps the loops over rows and columns running upward: squares 5 and 0 become 0 to 5.
  return {std::min(out.left, out.right), std::min(out.top, out.bottom),
          std::max(out.left, out.right), std::max(out.top, out.bottom)};
}

std::size_t NativeNameRenderer::AreaGrid::bucket(long long column, long long row) {
  // The products are unsigned, so negative squares wrap in a defined way. The mask needs kBuckets
  // to be a power of two. Squares that share a bucket cost extra overlap tests but no wrong
  // answers, since each entry carries its own area.
  const auto h = static_cast<std::uint64_t>(column) * 0x9E3779B97F4A7C15ULL ^
                 static_cast<std::uint64_t>(row) * 0xC2B2AE3D27D4EB4FULL;
  return static_cast<std::size_t>((h ^ (h >> 29)) & (kBuckets - 1));
}

// Indices have to be added in rising order. firstMet() leaves a chain at the first index that
// cannot improve its result, which would skip earlier areas if the order were broken.
void NativeNameRenderer::AreaGrid::add(const Area& area, std::uint32_t index) {
  if (buckets_.empty()) buckets_.resize(kBuckets);
  const Span s = span(area);
  // An area this large is kept in one flat list that both searches walk first. Others cover at
  // most kWide squares each way, which bounds the entries one area can make.
  if (s.right - s.left >= kWide || s.bottom - s.top >= kWide) {
    wide_.push_back(index);
    return;
  }
  for (long long row = s.top; row <= s.bottom; ++row) {
    for (long long column = s.left; column <= s.right; ++column) {
      const std::size_t b = bucket(column, row);
      Chain& chain = buckets_[b];
      // An area is listed once in a bucket that several of its squares share.
      if (chain.last != kNone && entries_[chain.last].index == index) continue;
      // Chains link entries by their position in the vector, not by pointer, because the vector
      // moves its contents as it grows.
      const auto at = static_cast<std::uint32_t>(entries_.size());
      entries_.push_back({area, index, kNone});
      if (chain.last == kNone) {
        used_.push_back(b);
        chain.first = at;
      } else {
        entries_[chain.last].next = at;
      }
      chain.last = at;
    }
  }
}

// Finds the lowest index among the placed areas that overlap the given one, or -1. The result is
// the one a plain scan of the whole list from its start would give, whatever order the squares are
// visited in.
long long NativeNameRenderer::AreaGrid::firstMet(const Area& area,
                                                 const std::vector<Area>& placed) const {
  long long first = -1;
  // Every list holds its indices in rising order: a list is left at the
  // first index that cannot be earlier than the one found.
  // Whether the search can stop at the placed area `i`.
  const auto meets = [&](std::uint32_t i) {
    if (first >= 0 && i >= first) return true;
    const Area& p = placed[i];
    if (overlaps(area, p)) {
      first = i;
      return true;
    }
    return false;
  };
  for (const std::uint32_t i : wide_)
    if (meets(i)) break;
  if (buckets_.empty()) return first;
  const Span s = span(area);
  // Walking the squares of a wide area could cost more than testing the placed areas directly. An
  // index already found in the wide list bounds this scan.
  if (s.right - s.left >= kWide || s.bottom - s.top >= kWide) {
    // A wide label looks at every placed area.
    for (std::uint32_t i = 0; i < placed.size() && (first < 0 || i < first); ++i) {
      const Area& p = placed[i];
      if (overlaps(area, p)) first = i;
    }
    return first;
  }
  for (long long row = s.top; row <= s.bottom; ++row) {
    for (long long column = s.left; column <= s.right; ++column) {
      for (std::uint32_t at = buckets_[bucket(column, row)].first; at != kNone;) {
        const Entry& e = entries_[at];
        if (first >= 0 && e.index >= first) break;
        const Area& p = e.area;
        if (overlaps(area, p)) {
          first = e.index;
          break;
        }
        at = e.next;
      }
    }
  }
  return first;
}

// Calls visit for overlapping areas until it returns true. An area listed in several buckets can
// be visited more than once and the order is not that of the indices, so visit must accept repeats
// and must not depend on order.
template <class Visit>
bool NativeNameRenderer::AreaGrid::any(const Area& area, const std::vector<Area>& placed,
                                       Visit&& visit) const {
  const auto met = [&](const Area& p) { return overlaps(area, p); };
  for (const std::uint32_t i : wide_)
    if (met(placed[i]) && visit(i)) return true;
  if (buckets_.empty()) return false;
  const Span s = span(area);
  if (s.right - s.left >= kWide || s.bottom - s.top >= kWide) {
    for (std::uint32_t i = 0; i < placed.size(); ++i)
      if (met(placed[i]) && visit(i)) return true;
    return false;
  }
  for (long long row = s.top; row <= s.bottom; ++row) {
    for (long long column = s.left; column <= s.right; ++column) {
      for (std::uint32_t at = buckets_[bucket(column, row)].first; at != kNone;) {
        const Entry& e = entries_[at];
        if (met(e.area) && visit(e.index)) return true;
        at = e.next;
      }
    }
  }
  return false;
}

// Prepares a placing pass: makes the labels visible again, records one body per label under the
// same index, reserves the areas of the war labels and sorts the rest into placing order. An entry
// of -1 in labelAreas_ means that the label holds no area.
void NativeNameRenderer::order(std::vector<Label>& labels, const std::string& selfId,
                               const std::string& targetId) {
  placedAreas_.clear();
  placedGrid_.clear();
  placing_.clear();
  labelAreas_.assign(labels.size(), -1);
  bodies_.clear();
  bodyGrid_.clear();
  const float tile = view->tileSize.load();
  // The same rounding as in warBar() and warSelf(), so that the reserved areas match what is
  // drawn. A tile of 40 gives 1, one of 42 gives 2, and small tiles stay at 1.
  const float s = std::max(1.0f, std::floor(tile / 28 + 0.5f));
  // The player's anchor, when the player's own label is among them.
  const Label* self = nullptr;
  for (size_t i = 0; i < labels.size(); ++i) {
    Label& label = labels[i];
    label.hidden = false;
    // Each owner's body as drawn; one told none stands in the cell under
    // its label's anchor.
    Area body = label.body;
    // Written as a negation so that sides that are not numbers also take the fallback. With a tile
    // of 50 and an anchor at (100, 80), the body spans 80 to 120 across and starts at 86.
    if (!(body[2] > body[0]) || !(body[3] > body[1])) {
      const float top = label.y + 0.12f * tile;
      body = {label.x - 0.4f * tile, top, label.x + 0.4f * tile,
              top + std::max(view->characterHeight_, 0.5f) * tile};
    }
    bodies_.push_back(body);
    bodyGrid_.add(body, static_cast<std::uint32_t>(i));
    const bool own = !selfId.empty() && label.id == selfId;
    if (own && !self) self = &label;
    if (is(label.kind, "warPlayer") || is(label.kind, "warSelf")) {
      // War bars and markers keep their places, and the others keep clear.
      const float cx = std::floor(label.x + 0.5f), cy = std::floor(label.y + 0.5f);
      Area area{cx - 12 * s, cy - 5 * s, cx + 12 * s, cy};
      if (is(label.kind, "warSelf")) {
        const std::shared_ptr<Run>* cached = runs_.find(label.name);
        const float half = (cached ? (*cached)->width : run(label.name)->width) / 2;
        // The war marker's area is widened to its name when that is broader than the arrow, and
        // reaches up over the line of text that warSelf() draws above it.
        area = {std::min(area[0], cx - half), cy - 6 * s - 16 * density,
                std::max(area[2], cx + half), cy};
      }
      labelAreas_[i] = static_cast<long long>(placedAreas_.size());
      placedGrid_.add(area, static_cast<std::uint32_t>(placedAreas_.size()));
      placedAreas_.push_back(area);
      continue;
    }
    // A pet's label yields to every other name.
    const int rank = own                                         ? 0
                     : !targetId.empty() && label.id == targetId ? 1
                     : is(label.kind, "pet")                     ? 3
                                                                 : 2;
    placing_.push_back({rank, 0, static_cast<std::uint32_t>(i)});
  }
  // Without the player's label there is nothing to measure distance from. The target loses its
  // precedence, distances stay 0 and the index decides within a rank.
  if (!self) {
    // In list order then, the pets' labels last.
    for (Placing& p : placing_) p.rank = p.rank == 3 ? 3 : 2;
  } else {
    for (Placing& p : placing_) {
      const float dx = labels[p.index].x - self->x, dy = labels[p.index].y - self->y;
      const float d = dx * dx + dy * dy;
      // A distance that is not a number would break the consistent ordering that std::sort
      // requires, so such a label goes last within its rank.
      p.distance = std::isnan(d) ? std::numeric_limits<float>::infinity() : d;
    }
  }
  // The index as last key makes the order total. std::sort does not keep equal elements in place,
  // so without it labels at equal distance could trade places between frames.
  std::sort(placing_.begin(), placing_.end(), [](const Placing& a, const Placing& b) {
    if (a.rank != b.rank) return a.rank < b.rank;
    if (a.distance != b.distance) return a.distance < b.distance;
    return a.index < b.index;
  });
}

// Moves the labels so that their names do not cover one another, or hides those that find no room.
// Each is tried above its owner, lifted step by step, then to the right and left of the body.
// Earlier labels in placing_ keep their places, so rank decides who yields. It writes the
// positions that draw() uses and the areas that speechBubble() avoids, and so has to run before
// draw() on the same list.
void NativeNameRenderer::separate(std::vector<Label>& labels, const NativeNameRendererNames& names,
                                  const std::string& selfId, const std::string& targetId) {
  order(labels, selfId, targetId);
  const float tile = view->tileSize.load();
  const std::vector<droid::Rect>& covers = view->covered_.rects();
  // Names keep a space apart across from bodies, and a wider one from
  // names beside them, so that two never read as one.
  const float gap = 4 * density, across = 10 * density;
  const float margin = 4 * density;
  const float viewWidth = static_cast<float>(view->getWidth());
  const int scale = NativeNameLayout::scale(tile);

  for (const Placing& p : placing_) {
    Label& label = labels[p.index];
    const Area& own = bodies_[p.index];
    const bool pet = is(label.kind, "pet");
    // The label's area at a height: its name, the lines and hints above it
    // and its bar, with a pixel of air below (an outlined pet name: its
    // text box); left, top, right, bottom. What the line reads besides its
    // height is read once.
    int width = 0, textHeight = 0, percent = 0;
    float runWidth = 0;
    try {
      runWidth = shownWidth(label, names);
    } catch (const std::exception&) {
      continue;  // the drawing reports it
    }
    if (!pet) {
      const NameFont& font = bitmapFont();
      width = static_cast<int>(runWidth);
      textHeight = font.textHeight();
      percent = NativeNameLayout::healthPercent(label.hp, label.maxHp);
    }
    const bool npc = is(label.kind, "npc");
    const int lines = npc || pet ? 0 : titles(label);
    // Half the width of the hint icons that npcStyle() draws: one icon of 24 gives 12, and two
    // with a space of 2 between them make 50, so 25 each side.
    const float hints = !npc || label.hint < 0 ? 0 : (label.secondHint >= 0 ? 25 : 12) * density;
    const auto areaAt = [&](float x, float y) -> Area {
      if (pet) return {x - runWidth / 2, y - 16 * density, x + runWidth / 2, y + 1};
      const NameLine line = NativeNameLayout::nameLine(x, y, width, textHeight, percent, scale);
      const float above = npc ? (label.hint >= 0 ? 26 * density : 0)
                              : static_cast<float>(line.nameTop - line.titleY(lines));
      return {std::min(static_cast<float>(std::min(line.nameLeft, line.barLeft)), x - hints),
              static_cast<float>(line.nameTop) - above,
              std::max(static_cast<float>(
                           std::max(line.nameLeft + line.nameWidth, line.barLeft + line.barWidth)),
                       x + hints),
              static_cast<float>(line.barTop + line.barHeight) + 1};
    };

    // How far it may stand above its own place: two of its name lines (its
    // name and bar, or the pet's text).
    float reach = 2 * (16 * density + 1);
    if (!pet) {
      const NameLine line =
          NativeNameLayout::nameLine(label.x, label.y, width, textHeight, percent, scale);
      reach = 2.0f * static_cast<float>(line.barTop + line.barHeight + 1 - line.nameTop);
    }

    // The top of the first thing the area may not meet (less the space it
    // keeps from it); NaN for none.
    const auto obstacle = [&](const Area& area) {
      // Windows are tested first, then bodies, then labels already placed. What is found first
      // decides the next lift; the others are met on later tries if they are still in the way.
      for (const droid::Rect& r : covers) {
        if (r.isEmpty()) continue;
        if (overlaps(area, areaOf(r))) return static_cast<float>(r.top);
      }
      float top = std::numeric_limits<float>::quiet_NaN();
      // The area is widened only to the sides, so a name may rest directly on a body but keeps a
      // space from one standing next to it.
      bodyGrid_.any({area[0] - gap, area[1], area[2] + gap, area[3]}, bodies_,
                    [&](std::uint32_t i) {
                      const Area& b = bodies_[i];
                      // Another label may carry a body with the very same sides, as when two
                      // labels belong to one figure. It counts as the owner's own and does not
                      // block.
                      if (i == p.index || b == own) return false;
                      top = b[1];
                      return true;
                    });
      if (!std::isnan(top)) return top;
      const long long met = placedGrid_.firstMet(
          {area[0] - across, area[1], area[2] + across, area[3]}, placedAreas_);
      return met >= 0 ? placedAreas_[static_cast<size_t>(met)][1] : top;
    };
    // Whether another's body is nearer the area's middle than its owner's.
    const auto nearerAnother = [&](const Area& area) {
      const float cx = (area[0] + area[2]) / 2, cy = (area[1] + area[3]) / 2;
      const auto away = [&](const Area& b) {
        const float dx = (b[0] + b[2]) / 2 - cx, dy = (b[1] + b[3]) / 2 - cy;
        return dx * dx + dy * dy;
      };
      const float mine = away(own);
      // A distance that is not a number counts as nearer to another, so such a place is refused.
      if (!(mine >= 0)) return true;
      // Only a body whose middle lies within that distance can be nearer.
      const float r = std::sqrt(mine);
      return bodyGrid_.any({cx - r, cy - r, cx + r, cy + r}, bodies_, [&](std::uint32_t i) {
        const Area& b = bodies_[i];
        return i != p.index && b != own && away(b) < mine;
      });
    };
    const auto inside = [&](const Area& area) {
      // The bottom of the view is not tested here; only the top and the two sides need the margin.
      return area[1] >= margin && area[0] >= margin && area[2] <= viewWidth - margin;
    };

    // Never cut at the view's edge: a label that reaches into the view is
    // moved inside it, by whole pixels, across and down from the top edge
    // (a war structure's picture stands in view well past its own cell).
    const float homeX = label.x;
    if (const Area rest = areaAt(label.x, label.y); rest[2] > 0 && rest[0] < viewWidth) {
      float shift = 0;
      // A label too wide for the view is aligned to the left margin, so its beginning stays
      // readable. Rounding goes inward: with a view of 400, a margin of 8 and a right side at 430,
      // the shift is -38 and the label ends at 392.
      if (rest[0] < margin || rest[2] - rest[0] > viewWidth - 2 * margin) {
        shift = std::ceil(margin - rest[0]);
      } else if (rest[2] > viewWidth - margin) {
        shift = std::floor(viewWidth - margin - rest[2]);
      }
      label.x += shift;
      if (rest[1] < margin && rest[3] > 0) label.y += std::ceil(margin - rest[1]);
    }
    const float home = label.y;
    // Reserves the area and moves the label in one step. The number stored in labelAreas_ must be
    // the position the area is about to take, so it is read before the push.
    const auto place = [&](const Area& area, float x, float y) {
      labelAreas_[p.index] = static_cast<long long>(placedAreas_.size());
      placedGrid_.add(area, static_cast<std::uint32_t>(placedAreas_.size()));
      placedAreas_.push_back(area);
      label.x = x;
      label.y = y;
    };

    // Above its owner: in its own place or on top of what it meets.
    bool placed = false;
    float lift = 0;
    // Each pass climbs over one obstacle, and what has been cleared lies below from then on. The
    // sum of the three counts is therefore enough, and it also ends the loop if a lift stops
    // making headway.
    for (size_t tries = 0; tries <= placedAreas_.size() + covers.size() + bodies_.size() + 1;
         ++tries) {
      const Area area = areaAt(label.x, home - lift);
      if (lift > 0 && area[1] < margin) break;
      // A label wholly above the view shows nothing wherever it goes: it
      // stays there, so that a tall crowd costs what the view holds.
      if (area[3] <= 0) {
        placed = true;
        // The label counts as placed but reserves no area, so nothing else has to avoid it.
        label.y = home - lift;
        break;
      }
      const float blocked = obstacle(area);
      if (std::isnan(blocked)) {
        // Free, but read as another's there: higher only goes further.
        if (nearerAnother(area)) break;
        place(area, label.x, home - lift);
        placed = true;
        break;
      }
      // The lift brings the bottom of the label to the top of the obstacle. An area from 100 to
      // 120 that meets something at 110 rises by 10 and ends at 110, where the two merely touch.
      const float more = area[3] - blocked;
      if (!(more > 0)) break;
      lift += more;
      // Past this height the name would stand too far from its owner, so the places beside the
      // body are tried instead.
      if (!(lift <= reach)) break;
    }
    if (placed) continue;

    // Beside its owner's head, its top at the head's, as close to it as to
    // any other body: the wider space is kept from other names.
    const Area rest = areaAt(homeX, home);
    // The places beside the body start from the anchor before its sideways shift, with the label's
    // top level with the body's. For a body from 100 to 140, a gap of 8 and a label whose left
    // side is at 95, the first offset is 53 and the label starts at 148.
    const float down = own[1] - rest[1];
    // A window over the world across the head (the boss bar over a figure
    // standing under it) leaves the place lower beside the body, below the
    // window, while the label still ends above the feet.
    for (const float dx : {own[2] + gap - rest[0], own[0] - gap - rest[2]}) {
      float drop = down;
      // The first try stands level with the head; the second comes only after the label was
      // dropped below the windows it met.
      for (int tries = 0; tries < 2 && !placed; ++tries) {
        const Area area{rest[0] + dx, rest[1] + drop, rest[2] + dx, rest[3] + drop};
        if (inside(area) && std::isnan(obstacle(area)) && !nearerAnother(area)) {
          place(area, homeX + dx, home + drop);
          placed = true;
          break;
        }
        float below = area[1];
        for (const droid::Rect& r : covers) {
          if (!r.isEmpty() && overlaps(area, areaOf(r)))
            below = std::max(below, static_cast<float>(r.bottom) + margin);
        }
        // No window was met, so another body, a label or the view's edge is in the way and going
        // lower is not tried. The side is also given up when the label would end below its owner's
        // feet.
        if (!(below > area[1]) || rest[3] + drop + (below - area[1]) > own[3]) break;
        drop += below - area[1];
      }
      if (placed) break;
    }
    if (placed) continue;
    // A hidden label reserves no area, so later labels may use the space. draw() skips it, but a
    // speech bubble of the same owner can still be shown, which is why the anchor is put back.
    label.hidden = true;
    label.x = homeX;
    label.y = home;
  }
}

std::string NativeNameRenderer::speakerAt(float x, float y) const {
  // Searched from the back, so that where boxes overlap the one drawn last wins. The right and
  // bottom sides are excluded, so two boxes side by side do not both claim the point on their
  // common edge. An empty string means that nothing was hit.
  for (auto box = hitBoxes.rbegin(); box != hitBoxes.rend(); ++box) {
    if (!(box->right > box->left) || !(box->bottom > box->top)) continue;
    if (x >= box->left && x < box->right && y >= box->top && y < box->bottom) return box->key;
  }
  return std::string();
}

void NativeNameRenderer::clear() {
  // Glyphs dropped now were made by the old presenter: their ids go to a list
  // nobody releases.
  released_ = std::make_shared<std::vector<unsigned>>();
  // Both caches have to go, since runs hold glyphs as well. The name font's widths stay: they were
  // read from the picture's pixels and do not depend on a presenter.
  hitBoxes.clear();
  codes_.clear();
  runs_.clear();
  glyphs_.clear();
  whiteTexture.reset();
  atlasTexture.reset();
  presenter_ = nullptr;
}

std::vector<unsigned> NativeNameRenderer::heldTextures() const {
  std::unordered_set<const Glyph*> seen;
  std::vector<unsigned> ids;
  const auto add = [&](const std::shared_ptr<Glyph>& g) {
    if (g && g->texture && seen.insert(g.get()).second) ids.push_back(g->texture->id);
  };
  glyphs_.each(add);
  // A glyph pushed out of its cache while a run was still being built lives on in that run alone,
  // so the runs are searched too. The set keeps a glyph shared by several runs from being listed
  // twice.
  runs_.each([&](const std::shared_ptr<Run>& r) {
    for (const auto& g : r->glyphs) add(g);
  });
  if (whiteTexture) ids.push_back(whiteTexture->id);
  if (atlasTexture) ids.push_back(atlasTexture->id);
  ids.insert(ids.end(), released_->begin(), released_->end());
  return ids;
}

void NativeNameRenderer::releaseEvicted() {
  if (released_->empty()) return;
  // Texture ids mean something only to the presenter that made them. If the view or the platform
  // has moved to another one, the ids are dropped without a call, because the same number could
  // belong to a different texture there.
  if (presenter_ != nullptr && view->backend_ == presenter_ && presenter_ == platform::backend()) {
    for (unsigned id : *released_) presenter_->release(id);
  }
  released_->clear();
}

// --- Styles ---------------------------------------------------------------------------

const std::string& NativeNameRenderer::displayName(const Label& label,
                                                   const NativeNameRendererNames& names) {
  // The result may refer to levelled_, a buffer that the next call overwrites, so it has to be
  // used or copied before that. Ids with one of the three prefixes below show the label's own
  // name, unless the label is a monster's.
  const bool monster = is(label.kind, "monster");
  if (!monster && (startsWith(label.id, "npc-genesis-") || startsWith(label.id, "companion-") ||
                   startsWith(label.id, "eclipse-"))) {
    return label.name;
  }
  // The buffer serves first as the lookup key, so that no new string is made per label: a type
  // "wolf" of a monster is looked up as "monsters/wolf".
  levelled_.assign(monster ? "monsters/" : "npcs/");
  levelled_.append(label.typeId);
  const auto found = names.names.find(levelled_);
  if (found == names.names.end())
    throw droid::IllegalStateException("Display actor definition is missing: " + label.typeId);
  if (!monster) return found->second;
  // The number format is made again only when the locale changes. For a name "Wolf", a short word
  // "Lv" and level 12 the text becomes the name, a middle dot and "Lv 12".
  if (!formatReady_ || !(formatLocale_ == names.locale)) {
    format_ = droid::NumberFormat::getIntegerInstance(names.locale);
    formatLocale_ = names.locale;
    formatReady_ = true;
  }
  levelled_.assign(found->second);
  levelled_.append(" \u00b7 ");
  levelled_.append(names.levelShort);
  levelled_.push_back(' ');
  levelled_.append(format_.format(static_cast<long long>(label.level)));
  return levelled_;
}

// Gives the label's kept measure, or null when there is none or its version is 0, which stands for
// not kept. A new version or another renderer marks both the codes and the width as unread, so
// callers must check those flags before using a value.
WorldView::LabelMeasure* NativeNameRenderer::measureOf(const Label& label) {
  WorldView::LabelMeasure* m = label.measure.get();
  if (m == nullptr || label.keptVersion == 0) return nullptr;
  if (m->version != label.keptVersion || m->by != this) {
    m->version = label.keptVersion;
    m->by = this;
    m->codesRead = m->widthRead = false;
  }
  return m;
}

const std::vector<int>& NativeNameRenderer::shownCodes(const Label& label,
                                                       const NativeNameRendererNames& names) {
  const bool display = is(label.kind, "monster") || is(label.kind, "npc");
  // A display name holds for its table alone; one of a table without a
  // number is not kept.
  const unsigned long long table = display ? names.serial : 0;
  WorldView::LabelMeasure* m = display && table == 0 ? nullptr : measureOf(label);
  // The codes are valid only for the table they were read from. The reference returned here or
  // below points into the measure or the codes cache, so it should be used before either changes.
  if (m && m->codesRead && m->names == table) return m->codes;
  const std::vector<int>& codes = codesOf(display ? displayName(label, names) : label.name);
  if (m == nullptr) return codes;
  // The codes and the width share one table number. Once it moves to the new table, a width from
  // the old one would look current, so it is marked unread first.
  if (m->names != table) m->widthRead = false;
  m->codes.assign(codes.begin(), codes.end());
  m->names = table;
  m->codesRead = true;
  return m->codes;
}

float NativeNameRenderer::shownWidth(Label& label, const NativeNameRendererNames& names) {
  const bool pet = is(label.kind, "pet");
  const bool display = !pet && (is(label.kind, "monster") || is(label.kind, "npc"));
  const unsigned long long table = display ? names.serial : 0;
  // The quickest of three levels: the width on the label itself, then the one in its measure, then
  // a fresh measurement. The version, the renderer and the name table must all agree, and a table
  // numbered 0 is not accepted for display names.
  if (label.widthOf != 0 && label.widthOf == label.keptVersion && label.widthBy == this &&
      label.widthNames == table && (!display || table != 0))
    return label.width;
  WorldView::LabelMeasure* m = display && table == 0 ? nullptr : measureOf(label);
  float width = 0;
  if (m && m->widthRead && m->names == table) {
    width = m->width;
  } else {
    // A pet's name is measured as an outlined run, the other names in the bitmap font, in the way
    // they are later drawn.
    width = pet ? run(label.name)->width
                : static_cast<float>(bitmapFont().width(shownCodes(label, names)));
    if (m) {
      m->width = width;
      m->names = table;
      m->widthRead = true;
    }
  }
  if (m) {
    label.widthOf = label.keptVersion;
    label.widthBy = this;
    label.widthNames = table;
    label.width = width;
  }
  return width;
}

void NativeNameRenderer::standard(const Label& label, const std::vector<int>& codes, long long now,
                                  bool animated) {
  // Draws the name and bar first and stacks the titles upward from them: the origin title on row
  // 1, the staff title on the next free row and the war rank above both. titles() has to count the
  // same rows, since bubbles, banners and label areas are placed by it.
  const NameLine line = orvekname(label, codes);
  if (!label.skull.empty()) skull(line, label.skull);
  if (label.originTitle) {
    flow(line, originCodes, 1, OriginTitle::FLOW, FLOW_PERIOD, OriginTitle::shift(now, animated));
  }
  const bool staff = StaffTitle::TITLES.at(static_cast<size_t>(label.staffGroup)).has_value();
  if (staff) {
    title(line, label.staffGroup, label.originTitle ? 2 : 1, StaffTitle::shift(now, animated));
  }
  if (label.warRank != 0) {
    const float size = 4.0f * static_cast<float>(line.lineHeight);
    // The rank picture takes two rows, hence the 2. With both titles present it lands on row 4. At
    // a line height of 10 it is 40 wide and high and starts 10 above that row's top; rank 1 reads
    // its picture from texel row 87 * 32 = 2784.
    const int n = 2 + (label.originTitle ? 1 : 0) + (staff ? 1 : 0);
    view->quad(view->texture(kWarSprites), label.x - size / 2,
               static_cast<float>(line.titleY(n)) - size / 4, size, size, 672,
               static_cast<float>((84 + 3 * label.warRank) * 32), 96, 96, 1, 0);
  }
  levelUp(label, line, now);
}

void NativeNameRenderer::skull(const NameLine& line, const std::string& colour) {
  // The path for a colour is built once and then kept, so a frame with many skulls does not build
  // strings.
  auto path = skullPaths_.find(colour);
  if (path == skullPaths_.end())
    path = skullPaths_.emplace(colour, NativeStatusIcons::skullUrl(colour)).first;
  const std::shared_ptr<Texture> icon = view->texture(path->second);
  if (!icon) return;
  const auto size = static_cast<float>(line.iconSize);
  view->quad(icon, static_cast<float>(line.iconLeft), static_cast<float>(line.iconTop), size, size,
             0, 0, static_cast<float>(icon->width), static_cast<float>(icon->height), 1, 0);
}

void NativeNameRenderer::npcStyle(const Label& label, const std::vector<int>& codes) {
  const NameLine line = orvekname(label, codes);
  if (label.hint >= 0) {
    static const std::string kHints = WorldView::kReadingMarker;
    if (const std::shared_ptr<Texture> hints = view->texture(kHints)) {
      const float size = 24 * density;
      // Two icons of 24 with a space of 2 make 50. At density 2 the pair is 100 wide, starts 50
      // left of the anchor, and the second icon starts 52 further on.
      const float total = (label.secondHint >= 0 ? 50 : 24) * density;
      const float top = static_cast<float>(line.nameTop) - 26 * density;
      float left = label.x - total / 2;
      for (const int hint : {label.hint, label.secondHint}) {
        if (hint < 0) break;
        view->quad(hints, left, top, size, size, static_cast<float>(hint * 32), 0, 32, 32, 1, 0);
        // Icons and the name get separate boxes with the same key, so a point on either leads
        // speakerAt() to the same NPC.
        hitBoxes.push_back({label.id, left, top, left + size, top + size});
        left += 26 * density;
      }
    }
  }
  hitBoxes.push_back({label.id, static_cast<float>(line.nameLeft), static_cast<float>(line.nameTop),
                      static_cast<float>(line.nameLeft + line.nameWidth),
                      static_cast<float>(line.barTop + line.barHeight)});
}

void NativeNameRenderer::warBar(const Label& label) {
  const float s = std::max(1.0f, std::floor(view->tileSize.load() / 28 + 0.5f));
  const float cx = std::floor(label.x + 0.5f), cy = std::floor(label.y + 0.5f);
  const float percent = static_cast<float>(NativeNameLayout::healthPercent(label.hp, label.maxHp));
  // The bar is 22 units wide inside its one-unit frame. At 50 percent and a scale of 2 the fill is
  // 22 of 44 pixels; at 0 percent solid() draws nothing and the dark frame remains.
  const float fill = std::floor(percent * s * 22 / 100 + 0.5f);
  const bool blue = label.warSide == 0;
  solid(cx - 12 * s, cy - 5 * s, 24 * s, 5 * s, 0x140c13);
  solid(cx - 11 * s, cy - 4 * s, fill, 3 * s, blue ? 0x0096f6 : 0xe82320);
  solid(cx - 11 * s, cy - 4 * s, fill, s, blue ? 0x6adfff : 0xff7861);
}

void NativeNameRenderer::warSelf(const Label& label) {
  const float s = std::max(1.0f, std::floor(view->tileSize.load() / 28 + 0.5f));
  const float cx = std::floor(label.x + 0.5f), cy = std::floor(label.y + 0.5f);
  const std::shared_ptr<Run> r = run(label.name);
  text(*r, cx - r->width / 2, cy - 6 * s - 16 * density, 0xffffff, 0x100914);
  // Builds an arrow pointing down from five rows, each 4 units narrower than the one above. The
  // dark rows measure 22, 18, 14, 10 and 6; the yellow ones lie 2 units inside them, and the last
  // row has none, which leaves a dark tip.
  for (int k = 0; k < 5; ++k) {
    const float y = cy - 5 * s + static_cast<float>(k) * s;
    const float kk = static_cast<float>(k);
    tint(white(), cx - 11 * s + 2 * kk * s, y, (22 - 4 * kk) * s, s, 0, 0, 1, 1, 0x26170a);
    if (k < 4) solid(cx - 9 * s + 2 * kk * s, y, (18 - 4 * kk) * s, s, 0xffc329);
  }
}

// Places and draws the bubble of one label. It starts above the name and is moved until it meets
// nothing, at most eight times; after that it takes its last place even if something still
// overlaps. The windows are checked again after every move.
void NativeNameRenderer::speechBubble(const std::vector<Label>& labels, size_t index,
                                      long long now) {
  const Label& label = labels[index];
  if (label.speechKey.empty()) return;
  const OverheadSpeech::Speech* said = OverheadSpeech::find(shownSpeech_, label.speechKey);
  if (!said) return;
  const float alpha = static_cast<float>(said->alpha(now));
  if (!(alpha > 0)) return;
  // Only the vertical places of this line are used, so the plain name serves here even when a
  // different one is displayed.
  const NameLine line = nameLine(label, label.name);
  float y0;
  if (is(label.kind, "npc")) {
    y0 = static_cast<float>(line.nameTop) - (label.hint >= 0 ? 26 * density : 0);
  } else {
    y0 = static_cast<float>(line.titleY(titles(label)));
  }
  float y = y0 - 2 * density;
  // Read whole and by its speaker: clear of the windows over the world and
  // the view's top (below them), of the other labels and the bubbles drawn
  // before it (above them, or below once it was moved down, its speaker's
  // label among them).
  const float d = density, margin = 4 * d;
  // The areas belong to the list last given to separate(). With a list of another length the
  // indices would not match, so label areas are then ignored altogether.
  const bool known = labelAreas_.size() == labels.size();
  const long long own = known ? labelAreas_[index] : -1;
  const std::vector<droid::Rect>& covers = view->covered_.rects();
  bool lowered = false;
  Area box = bubbleBox(said->lines, label.x, y);
  for (size_t tries = 0; tries < 8; ++tries) {
    float down = box[1] < margin ? margin - box[1] : 0;
    for (const droid::Rect& r : covers) {
      if (!r.isEmpty() && overlaps(box, areaOf(r)))
        down = std::max(down, static_cast<float>(r.bottom) + margin - box[1]);
    }
    if (down > 0) {
      // Once a bubble has been pushed down, it keeps moving down past labels and other bubbles.
      // Going up again would bring it back under the same window and waste the remaining tries.
      y += down;
      lowered = true;
      box = bubbleBox(said->lines, label.x, y);
      continue;
    }
    const Area* met = nullptr;
    for (size_t i = 0; known && i < labels.size() && !met; ++i) {
      const long long at = labelAreas_[i];
      // Once moved down, its speaker's own label is in the way as any other:
      // the bubble stands under it, never across the name it belongs to.
      if (at < 0 || labels[i].hidden || (!lowered && (i == index || at == own))) continue;
      if (overlaps(box, placedAreas_[static_cast<size_t>(at)]))
        met = &placedAreas_[static_cast<size_t>(at)];
    }
    for (size_t i = 0; i < bubbleAreas_.size() && !met; ++i)
      if (overlaps(box, bubbleAreas_[i])) met = &bubbleAreas_[i];
    if (!met) break;
    // A space of one density unit is kept on the side it leaves by. With that unit at 2, a bubble
    // ending at 100 and a label starting at 90, the shift is -12 and the bubble ends at 88.
    const float shift = lowered ? (*met)[3] + d - box[1] : (*met)[1] - d - box[3];
    y += shift;
    box = bubbleBox(said->lines, label.x, y);
  }
  // A bubble moved past the view's edge would lose its lines there: with no
  // room left for it whole, it is not drawn.
  if (box[0] < 0 || box[1] < 0 || box[2] > static_cast<float>(view->getWidth()) ||
      box[3] > static_cast<float>(view->getHeight()))
    return;
  bubbleAreas_.push_back(box);
  bubble(said->lines, label.x, y, alpha);
}

NativeNameRenderer::Area NativeNameRenderer::bubbleBody(const std::vector<std::string>& lines,
                                                        float x, float y) {
  const float d = density;
  float widest = 0;
  // At most a few lines: their runs are looked up again rather than kept.
  for (const std::string& line : lines) widest = std::max(widest, run(line)->width);
  // Seven units of padding on each side, 15 per line and 8 more in height, with 5 left below for
  // the tail. At density 2, one line of width 100 and y at 200, the body is 128 by 46 and runs
  // from 144 down to 190.
  const float W = widest + 14 * d;
  const float H = static_cast<float>(lines.size()) * 15 * d + 8 * d;
  const float B = y - 5 * d, T = B - H;
  float L = x - W / 2;
  // The left limit is applied last, so a bubble wider than the view starts at the left margin and
  // runs out on the right. speechBubble() then finds it outside the view and leaves it out.
  L = std::max(std::min(L, static_cast<float>(view->getWidth()) - W - 4 * d), 4 * d);
  return {L, T, L + W, B};
}

NativeNameRenderer::Area NativeNameRenderer::bubbleBox(const std::vector<std::string>& lines,
                                                       float x, float y) {
  const float d = density;
  const Area body = bubbleBody(lines, x, y);
  // Its border a pixel out, its tail below.
  return {body[0] - d, body[1] - d, body[2] + d, body[3] + 5 * d};
}

// --- Name font --------------------------------------------------------------------------

const std::vector<int>& NativeNameRenderer::codesOf(const std::string& text) {
  if (const std::vector<int>* cached = codes_.find(text)) return *cached;
  return codes_.put(text, NameFont::cp1252(text));
}

// Computes the same layout that orvekname() draws with, without drawing anything.
NativeNameRenderer::NameLine NativeNameRenderer::nameLine(const Label& label,
                                                          const std::string& text) {
  const NameFont& font = bitmapFont();
  return NativeNameLayout::nameLine(label.x, label.y, font.width(codesOf(text)), font.textHeight(),
                                    NativeNameLayout::healthPercent(label.hp, label.maxHp),
                                    NativeNameLayout::scale(view->tileSize.load()));
}

NativeNameRenderer::NameLine NativeNameRenderer::orvekname(const Label& label,
                                                           const std::vector<int>& codes) {
  const NameFont& font = bitmapFont();
  const int percent = NativeNameLayout::healthPercent(label.hp, label.maxHp);
  const NameLine line =
      NativeNameLayout::nameLine(label.x, label.y, font.width(codes), font.textHeight(), percent,
                                 NativeNameLayout::scale(view->tileSize.load()));
  // One colour, chosen by the health percentage, fills the bar and tints the letters. The black
  // bar goes down before the fill, because later quads lie on top.
  const int colour = NativeNameLayout::healthColor(percent);
  solid(static_cast<float>(line.barLeft), static_cast<float>(line.barTop),
        static_cast<float>(line.barWidth), static_cast<float>(line.barHeight), 0x000000);
  solid(static_cast<float>(line.fillLeft), static_cast<float>(line.fillTop),
        static_cast<float>(line.fillWidth), static_cast<float>(line.fillHeight), colour);
  const std::shared_ptr<Texture> atlas = fontTexture();
  const float scale = static_cast<float>(line.scale);
  float pen = static_cast<float>(line.nameLeft);
  seenInNameFont(line, codes, pen, static_cast<float>(line.nameTop));
  for (size_t i = 0; i < codes.size(); ++i) {
    const int c = codes[i];
    const int w = font.widths[static_cast<size_t>(c)];
    // Spaces and codes without a width need no quad but still move the pen.
    if (c != 32 && w > 0) {
      tint(atlas, pen, static_cast<float>(line.nameTop), static_cast<float>(w) * scale,
           static_cast<float>(line.lineHeight), static_cast<float>(font.sourceX(c)),
           static_cast<float>(font.sourceY(c)), static_cast<float>(w),
           static_cast<float>(font.textHeight()), colour);
    }
    // Spacing goes between letters and not after the last. With a width of 5, a spacing of 1 and a
    // scale of 2, the next letter starts 12 pixels further on.
    if (i + 1 < codes.size()) pen += scale * static_cast<float>(w + font.spacing.first);
  }
  return line;
}

void NativeNameRenderer::flow(const NameLine& line, const std::vector<int>& codes, int row,
                              const std::vector<int>& colours, float period, float phase) {
  const NameFont& font = bitmapFont();
  const std::shared_ptr<Texture> atlas = fontTexture();
  // The columns' colours, made once per title and phase.
  FlowColumns* flow = nullptr;
  for (size_t i = 0; i < flowCount_; ++i) {
    FlowColumns& f = flows_[i];
    // The lists are compared by address, not by content, which is quick but needs them to stay in
    // place and unchanged for the frame. Labels with the same title in one frame then share one
    // set of colours.
    if (f.codes == &codes && f.colours == &colours && f.period == period && f.phase == phase) {
      flow = &f;
      break;
    }
  }
  if (flow == nullptr) {
    // At 32 sets the list starts over at its first slot. The slots and their column buffers are
    // reused, so a steady scene stops allocating.
    if (flowCount_ >= 32) flowCount_ = 0;
    if (flowCount_ == flows_.size()) flows_.emplace_back();
    flow = &flows_[flowCount_++];
    flow->codes = &codes;
    flow->colours = &colours;
    flow->period = period;
    flow->phase = phase;
    flow->column.clear();
    int g = 0;
    for (size_t i = 0; i < codes.size(); ++i) {
      const int w = font.widths[static_cast<size_t>(codes[i])];
      for (int j = 0; j < w; ++j) {
        // Columns that fall in the space between letters are created here as well but are not
        // drawn; they keep the positions in step with the letters.
        flow->column.resize(std::max(flow->column.size(), static_cast<size_t>(g + j + 1)));
        flow->column[static_cast<size_t>(g + j)] =
            StaffTitle::flow(colours, period, static_cast<float>(g + j) + 0.5f + phase);
      }
      if (i + 1 < codes.size()) g += w + font.spacing.first;
    }
  }
  const float x0 = static_cast<float>(line.titleX(font.width(codes)));
  const float y = static_cast<float>(line.titleY(row));
  const float scale = static_cast<float>(line.scale);
  seenInNameFont(line, codes, x0, y);
  // A title is drawn one texel column at a time, because a quad has a single tint and the colour
  // changes along the text. This walk must advance exactly as the one above, or the columns would
  // get their neighbours' colours.
  int g = 0;
  for (size_t i = 0; i < codes.size(); ++i) {
    const int c = codes[i];
    const int w = font.widths[static_cast<size_t>(c)];
    if (c != 32 && w > 0) {
      for (int j = 0; j < w; ++j) {
        tint(atlas, x0 + static_cast<float>(g + j) * scale, y, scale,
             static_cast<float>(line.lineHeight), static_cast<float>(font.sourceX(c) + j),
             static_cast<float>(font.sourceY(c)), 1, static_cast<float>(font.textHeight()),
             flow->column[static_cast<size_t>(g + j)]);
      }
    }
    if (i + 1 < codes.size()) g += w + font.spacing.first;
  }
}

void NativeNameRenderer::seenInNameFont(const NameLine& line, const std::vector<int>& codes,
                                        float left, float top) {
  droid::TextWatch* watch = droid::gfx::textWatch();
  // Without a watch nothing is built, so a normal frame does not pay for turning codes back into
  // text.
  if (!watch) return;
  const float scale = static_cast<float>(line.scale);
  droid::TextSeen seen;
  seen.text = NameFont::utf8(codes);
  seen.size = static_cast<float>(NameFont::FACE) * scale;
  seen.ink = {left, top, left + static_cast<float>(bitmapFont().width(codes)) * scale,
              top + static_cast<float>(line.lineHeight)};
  seen.clip = {0, 0, view->getWidth(), view->getHeight()};
  watch->seen(seen);
}

void NativeNameRenderer::title(const NameLine& line, int group, int row, float phase) {
  const auto& entry = StaffTitle::TITLES.at(static_cast<size_t>(group));
  std::vector<int>& codes = staffCodes.at(static_cast<size_t>(group));
  // The codes are made on first use and stay in the same element, whose address flow() uses to
  // recognise them. A group without a title leaves the list empty, and flow() then draws no
  // letters.
  if (codes.empty() && entry) codes = NameFont::cp1252(*entry);
  flow(line, codes, row, StaffTitle::FLOW, FLOW_PERIOD, phase);
}

// Counts the rows above the name. A war rank counts as two because its picture is taller than a
// line, so a label with both titles and a rank has four.
int NativeNameRenderer::titles(const Label& label) const {
  return (StaffTitle::TITLES.at(static_cast<size_t>(label.staffGroup)) ? 1 : 0) +
         (label.warRank != 0 ? 2 : 0) + (label.originTitle ? 1 : 0);
}

void NativeNameRenderer::levelUp(const Label& label, const NameLine& line, long long now) {
  if (banners == nullptr) return;
  const int frame = banners->frame(label.id, now);
  if (frame < 0) return;
  const LevelUpVisual::Banner* banner = banners->banner(label.id, now);
  if (banner == nullptr) return;
  const int n = titles(label);
  const float scale = static_cast<float>(line.scale);
  const float top = LevelUpVisual::top(static_cast<float>(line.nameTop),
                                       static_cast<float>(line.titleY(n)), n != 0, scale);
  const float fw = static_cast<float>(banner->frameWidth);
  // Frames lie side by side in the sheet: with a frame width of 48, frame 2 starts at texel 96.
  // The scale matches that of the name below.
  view->quad(view->texture(banner->url), static_cast<float>(line.centerX) - fw * scale / 2, top,
             fw * scale, 32 * scale, static_cast<float>(frame) * fw, 0, fw, 32, 1, 0);
}

// --- Bubbles and outlined text ------------------------------------------------------------

void NativeNameRenderer::bubble(const std::vector<std::string>& lines, float x, float y,
                                float alpha) {
  const float d = density;
  const auto [L, T, R, B] = bubbleBody(lines, x, y);
  const float W = R - L, H = B - T;
  // The tail follows the speaker but stays 6 units from either end. This keeps both pieces of the
  // bottom border, which stop 2 units from the corners and 4 from the tail's middle, from getting
  // a negative width.
  const float tx = std::max(std::min(x, R - 6 * d), L + 6 * d);
  const int body = 0x241529, border = 0xb99258;
  const float bodyAlpha = 0.78f * alpha, borderAlpha = 0.9f * alpha;
  // The body is made of strips that touch but do not overlap. They are translucent, so an overlap
  // would show as a darker band. The shorter first and last strips leave the corners cut.
  solid(L + 2 * d, T, W - 4 * d, 2 * d, body, bodyAlpha);
  solid(L, T + 2 * d, W, H - 4 * d, body, bodyAlpha);
  solid(L + 2 * d, B - 2 * d, W - 4 * d, 2 * d, body, bodyAlpha);
  solid(L + 2 * d, T - d, W - 4 * d, d, border, borderAlpha);
  solid(L - d, T + 2 * d, d, H - 4 * d, border, borderAlpha);
  solid(R, T + 2 * d, d, H - 4 * d, border, borderAlpha);
  solid(L + 2 * d, B, tx - 4 * d - (L + 2 * d), d, border, borderAlpha);
  solid(tx + 4 * d, B, R - 2 * d - (tx + 4 * d), d, border, borderAlpha);
  solid(L, T, d, d, border, borderAlpha);
  solid(R - d, T, d, d, border, borderAlpha);
  solid(L, B - d, d, d, border, borderAlpha);
  solid(R - d, B - d, d, d, border, borderAlpha);
  // The tail narrows in steps of 8, 5 and 2 units and is 5 units high in total, which brings its
  // tip down to y, the bottom of bubbleBox().
  solid(tx - 4 * d, B, 8 * d, 2 * d, body, bodyAlpha);
  solid(tx - 2.5f * d, B + 2 * d, 5 * d, 2 * d, body, bodyAlpha);
  solid(tx - d, B + 4 * d, 2 * d, d, body, bodyAlpha);
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::shared_ptr<Run> r = run(lines[i]);
    text(*r, L + (W - r->width) / 2, T + 3.5f * d + 15 * d * static_cast<float>(i), 0xfff2dc,
         0x08040c, alpha);
  }
}

void NativeNameRenderer::text(const Run& r, float x, float y, int colour, int shadow, float alpha) {
  // Centres the font's height in a line of 16 density units; ascent is negative, so subtracting it
  // moves down from the top. At density 1, with an ascent of -10 and a descent of 3, the baseline
  // is 11.5 below y.
  const float baseline =
      y + (16 * density - (metrics.descent - metrics.ascent)) / 2 - metrics.ascent;
  // The run starts on a whole pixel, as its pens are: a glyph half a pixel
  // off would fall to either side of it, one letter one way and the next the
  // other.
  x = std::floor(x + 0.5f);
  if (droid::TextWatch* watch = droid::gfx::textWatch()) {
    droid::TextSeen seen;
    seen.text = r.text;
    seen.size = paint.getTextSize();
    seen.ink = {x, baseline + metrics.ascent, x + r.width, baseline + metrics.descent};
    seen.clip = {0, 0, view->getWidth(), view->getHeight()};
    seen.alpha = static_cast<int>(std::lround(255 * std::clamp(alpha, 0.0f, 1.0f)));
    watch->seen(seen);
  }
  // The shadows of the whole run are drawn before its first letter, otherwise the shadow of one
  // letter would darken the one before it.
  for (size_t i = 0; i < r.glyphs.size(); ++i) {
    const Glyph& g = *r.glyphs[i];
    if (!g.texture) continue;
    const float px = x + r.pens[i] - static_cast<float>(g.pad);
    const float py = baseline + metrics.top - static_cast<float>(g.pad);
    const float w = static_cast<float>(g.width), h = static_cast<float>(g.height);
    // The glyph's picture holds three cells side by side. The narrow blur in the second cell is
    // drawn twice, shifted up left and down right; the wide blur in the third once, in place. The
    // sharp cell follows in the next loop.
    tint(g.texture, px - density, py - density, w, h, w, 0, w, h, shadow, alpha);
    tint(g.texture, px + density, py + density, w, h, w, 0, w, h, shadow, alpha);
    tint(g.texture, px, py, w, h, 2 * w, 0, w, h, shadow, alpha);
  }
  for (size_t i = 0; i < r.glyphs.size(); ++i) {
    const Glyph& g = *r.glyphs[i];
    if (!g.texture) continue;
    const float w = static_cast<float>(g.width), h = static_cast<float>(g.height);
    tint(g.texture, x + r.pens[i] - static_cast<float>(g.pad),
         baseline + metrics.top - static_cast<float>(g.pad), w, h, 0, 0, w, h, colour, alpha);
  }
}

std::shared_ptr<NativeNameRenderer::Run> NativeNameRenderer::run(const std::string& text) {
  if (std::shared_ptr<Run>* cached = runs_.find(text)) return *cached;
  auto made = std::make_shared<Run>();
  made->text = text;
  const std::u16string units = droid::jstr::toU16(text);
  // The glyphs are drawn one by one, each where the whole line shaped puts
  // it: the rounded-up advance of each letter alone would widen every gap
  // between letters until a space reads as one of them.
  std::vector<float> advances;
  paint.getTextWidths(text, advances);
  // The loop below reads one advance per UTF-16 unit. Filling up with zeros keeps it within the
  // list if fewer came back.
  advances.resize(units.size(), 0.0f);
  float shaped = 0;
  for (size_t i = 0; i < units.size(); ++i) {
    // The running sum stays unrounded and only the pen is rounded, so the error does not build up:
    // three advances of 5.4 give pens 0, 5 and 11 and a width of 17.
    made->pens.push_back(std::round(shaped));
    char32_t cp = units[i];
    shaped += advances[i];
    // Two surrogate units form one code point and one glyph, and both advances are added: D83D and
    // DE00 become 1F600. A surrogate without its partner goes on as a glyph of its own.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
      shaped += advances[i];
    }
    made->glyphs.push_back(glyph(static_cast<int>(cp)));
  }
  // Whole pixels, as the paint measures a line, so that a centred run keeps
  // to the pixel grid.
  made->width = std::ceil(shaped);
  ++runsMade;
  return runs_.put(text, std::move(made));
}

std::shared_ptr<NativeNameRenderer::Glyph> NativeNameRenderer::glyph(int codePoint) {
  if (std::shared_ptr<Glyph>* cached = glyphs_.find(codePoint)) return *cached;
  auto made = std::make_shared<Glyph>();
  const std::string s = droid::jstr::fromCodePoint(static_cast<char32_t>(codePoint));
  made->advance = paint.measureText(s);
  droid::Rect bounds;
  paint.getTextBounds(s, 0, static_cast<int>(droid::jstr::toU16(s).size()), bounds);
  // A character without ink, such as a space, gets no texture; text() skips it and the pens keep
  // its room.
  if (!bounds.isEmpty()) {
    // The padding gives the blurred copies room to spread without being cut off or running into
    // the next cell. text() subtracts it again when it places the quad.
    const int pad = static_cast<int>(std::ceil(4 * density));
    const int width = 2 * pad + static_cast<int>(std::ceil(made->advance));
    const int height = 2 * pad + static_cast<int>(std::ceil(metrics.bottom - metrics.top));
    auto bitmap = droid::Bitmap::createBitmap(3 * width, height, droid::Bitmap::ARGB_8888);
    {
      droid::Canvas canvas(bitmap);
      droid::Paint p = paint;
      // Puts the top of the font at the padding in each cell. text() computes its quads from the
      // same metric, so the two must change together.
      const float baseline = static_cast<float>(pad) - metrics.top;
      canvas.drawText(s, static_cast<float>(pad), baseline, p);
      p.setMaskFilter(
          std::make_shared<droid::BlurMaskFilter>(density, droid::BlurMaskFilter::NORMAL));
      canvas.drawText(s, static_cast<float>(pad + width), baseline, p);
      p.setMaskFilter(
          std::make_shared<droid::BlurMaskFilter>(3 * density, droid::BlurMaskFilter::NORMAL));
      canvas.drawText(s, static_cast<float>(pad + 2 * width), baseline, p);
    }
    made->texture = std::make_shared<Texture>(
        Texture{WorldView::upload(view->backend_, bitmap), 3 * width, height});
    bitmap->recycle();
    // Remembered with the upload, since releaseEvicted() returns ids only to the presenter that
    // made them.
    presenter_ = view->backend_;
    made->pad = pad;
    made->width = width;
    made->height = height;
    made->released = released_;
  }
  ++glyphsMade;
  if (glyphs_.size() >= GLYPH_LIMIT) {
    // Cached runs that use the evicted glyph are dropped with it, otherwise they would keep its
    // texture alive beyond the limit. The local pointer holds the glyph until the search is done;
    // its destructor then queues the texture id.
    const std::shared_ptr<Glyph> oldest = glyphs_.takeOldest();
    runs_.eraseIf([&](const std::shared_ptr<Run>& r) {
      return std::find(r->glyphs.begin(), r->glyphs.end(), oldest) != r->glyphs.end();
    });
  }
  return glyphs_.put(codePoint, std::move(made));
}

void NativeNameRenderer::solid(float x, float y, float w, float h, int colour, float alpha) {
  // The negated tests also reject values that are not numbers, so callers can pass an empty fill
  // or border piece without checking it.
  if (!(w > 0) || !(h > 0) || !(alpha > 0)) return;
  tint(white(), x, y, w, h, 0, 0, 1, 1, colour, alpha);
}

void NativeNameRenderer::tint(const std::shared_ptr<Texture>& texture, float x, float y, float w,
                              float h, float srcX, float srcY, float srcW, float srcH, int colour,
                              float alpha) {
  const int before = view->records_->quadCount;
  view->quad(texture, x, y, w, h, srcX, srcY, srcW, srcH, alpha, kTintFlag);
  // The view may have recorded no quad for this call. Writing the colour anyway would tint the
  // quad before it, which belongs to something else.
  if (view->records_->quadCount == before) return;
  // The colour goes into the twelfth float of the quad just recorded. A float holds integers up to
  // 24 bits exactly, so the masked colour survives the conversion.
  view->records_
      ->quads[static_cast<size_t>(view->records_->quadCount - 1) * WorldView::kFloats + 11] =
      static_cast<float>(colour & 0xFFFFFF);
}

// --- Resources -----------------------------------------------------------------------------

std::shared_ptr<NativeNameRenderer::Texture> NativeNameRenderer::white() {
  // One white texel, stretched and tinted, serves for bars, borders and bubbles. It is made on
  // first use and again after clear().
  if (!whiteTexture) {
    auto bitmap = droid::Bitmap::createBitmap(1, 1, droid::Bitmap::ARGB_8888);
    bitmap->eraseColor(static_cast<int>(0xFFFFFFFFu));
    whiteTexture =
        std::make_shared<Texture>(Texture{WorldView::upload(view->backend_, bitmap), 1, 1});
    bitmap->recycle();
    presenter_ = view->backend_;
  }
  return whiteTexture;
}

std::shared_ptr<droid::Bitmap> NativeNameRenderer::fontBitmap() {
  // The picture is decoded anew on each call and not kept, because its two users need it once
  // each: bitmapFont() for the pixels and fontTexture() for the upload.
  const std::shared_ptr<droid::InputStream> in =
      view->getContext()->getAssets().open(NameFont::TEXTURE);
  std::shared_ptr<droid::Bitmap> bitmap = droid::BitmapFactory::decodeStream(*in);
  if (!bitmap) throw droid::IllegalStateException("Não foi possível ler a fonte dos nomes.");
  return bitmap;
}

NameFont& NativeNameRenderer::bitmapFont() {
  // Made once, from the picture's pixels and the descriptor. The pixels are copied out before the
  // bitmap is recycled.
  if (!nameFont) {
    const std::shared_ptr<droid::Bitmap> atlas = fontBitmap();
    const int w = atlas->getWidth(), h = atlas->getHeight();
    std::vector<int> pixels(static_cast<size_t>(w) * h);
    atlas->getPixels(pixels.data(), 0, w, 0, 0, w, h);
    atlas->recycle();
    const std::vector<uint8_t> bytes =
        Api::read(view->getContext()->getAssets().open(NameFont::DESCRIPTOR), 4096);
    nameFont = std::make_shared<NameFont>(droid::jstr::fromUtf8Bytes(bytes), pixels, w, h);
  }
  return *nameFont;
}

std::shared_ptr<NativeNameRenderer::Texture> NativeNameRenderer::fontTexture() {
  // Unlike the widths, this texture belongs to the presenter, so clear() drops it and the next
  // name drawn uploads it again.
  if (!atlasTexture) {
    const std::shared_ptr<droid::Bitmap> atlas = fontBitmap();
    atlasTexture = std::make_shared<Texture>(
        Texture{WorldView::upload(view->backend_, atlas), atlas->getWidth(), atlas->getHeight()});
    atlas->recycle();
    presenter_ = view->backend_;
  }
  return atlasTexture;
}

}  // namespace orvek
