// Shaping with HarfBuzz and the system fallback fonts, glyph outlines, and the
// cache of shaped texts that lets unchanged text be drawn again without
// shaping.

#include "droid/graphics/text_shape.h"

#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <mutex>
#include <string_view>
#include <vector>

#include "droid/graphics/geometry.h"
#include "droid/graphics/paint.h"
#include "droid/lang/exceptions.h"

namespace droid::gfx {

namespace {

const char* kNotInitialized = "Typeface::initialize não foi chamado (fontes Roboto não carregadas)";

// Code points that never decide the font of a run.
bool layoutNeutral(uint32_t c) {
  return c <= 32 || (c >= 127 && c <= 159) || c == 0xAD || (c >= 0x200B && c <= 0x200F) ||
         (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x2064) ||
         (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF;
}

// Code points that draw nothing and take no advance (the space is visible).
bool invisible(uint32_t c) { return c != 32 && layoutNeutral(c); }

// A font at a size as the canvas needs it: glyph outlines from the face's
// outline cache, scaled from design units (y up) to user units (y down).
// The cache's slots keep theirs faceless while unused.
class FaceGlyphs final : public GlyphSource {
 public:
  FaceGlyphs(std::shared_ptr<FontFace> face, double scale)
      : face_(std::move(face)), scale_(scale) {}
  void appendGlyph(uint32_t glyphId, const Matrix2D& m, PathData& out) const override {
    PathData o = face_->outline(glyphId);
    const uint8_t* cmds = o.cmds();
    const PointD* pts = o.vertices();
    size_t n = o.size();
    auto at = [&](size_t i) { return m.map(pts[i].x * scale_, -pts[i].y * scale_); };
    for (size_t i = 0; i < n; i++) {
      switch (cmds[i]) {
        case PathData::kMove: {
          PointD p = at(i);
          out.moveTo(p.x, p.y);
          break;
        }
        case PathData::kOn: {
          PointD p = at(i);
          out.lineTo(p.x, p.y);
          break;
        }
        case PathData::kQuad:
          if (i + 1 < n) {
            PointD c = at(i), p = at(i + 1);
            out.quadTo(c.x, c.y, p.x, p.y);
            i++;
          }
          break;
        case PathData::kCubic:
          if (i + 2 < n) {
            PointD c1 = at(i), c2 = at(i + 1), p = at(i + 2);
            out.cubicTo(c1.x, c1.y, c2.x, c2.y, p.x, p.y);
            i += 2;
          }
          break;
        case PathData::kClose:
          out.close();
          break;
      }
    }
  }
  bool cacheIdentity(uint64_t& id, double& scale) const override {
    id = face_->uniqueId();
    scale = scale_;
    return true;
  }
  // Another face or scale for a source no one else holds. Its identity is
  // the face's, never reused by another face, so that caches of its glyphs
  // see a new source.
  void reset(std::shared_ptr<FontFace> face, double scale) {
    face_ = std::move(face);
    scale_ = scale;
  }

 private:
  std::shared_ptr<FontFace> face_;
  double scale_;
};

// The paint's OpenType feature list: "tag value" items separated by commas,
// tags optionally quoted; a later item overrides an earlier one.
void parseFeatures(const std::string& s, std::vector<hb_feature_t>& out) {
  size_t i = 0, n = s.size();
  while (i <= n) {
    size_t end = s.find(',', i);
    if (end == std::string::npos) end = n;
    size_t k = i;
    while (k < end && (s[k] == ' ' || s[k] == '\t')) k++;
    char quote = 0;
    if (k < end && (s[k] == '\'' || s[k] == '"')) quote = s[k++];
    std::string tagText;
    while (k < end && tagText.size() < 4 && s[k] != ' ' && !(quote && s[k] == quote)) {
      tagText.push_back(s[k++]);
    }
    if (quote && k < end && s[k] == quote) k++;
    if (tagText.size() == 4) {
      while (k < end && s[k] == ' ') k++;
      size_t vEnd = end;
      while (vEnd > k && (s[vEnd - 1] == ' ' || s[vEnd - 1] == '\t')) vEnd--;
      std::string value = s.substr(k, vEnd - k);
      uint32_t v = 0;
      if (value.empty() || value == "on") {
        v = 1;
      } else if (value == "off") {
        v = 0;
      } else {
        for (char ch : value) {
          if (ch < '0' || ch > '9') break;
          v = v * 10 + static_cast<uint32_t>(ch - '0');
        }
      }
      hb_tag_t t = HB_TAG(tagText[0], tagText[1], tagText[2], tagText[3]);
      bool replaced = false;
      for (auto& f : out) {
        if (f.tag == t) {
          f.value = v;
          replaced = true;
        }
      }
      if (!replaced) out.push_back({t, v, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END});
    }
    i = end + 1;
  }
}

void setFeature(std::vector<hb_feature_t>& fs, hb_tag_t t, uint32_t v) {
  for (auto& f : fs) {
    if (f.tag == t) {
      f.value = v;
      return;
    }
  }
  fs.push_back({t, v, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END});
}

struct BufferHolder {
  hb_buffer_t* buf = hb_buffer_create();
  ~BufferHolder() { hb_buffer_destroy(buf); }
};

// ---- Shaped-text cache ----

// What a shaping depends on besides its text and features.
struct ShapeParams {
  uint64_t face = 0;
  int weight = 0;
  bool fakeBold = false, fakeItalic = false;
  int flags = 0;
  float size = 0, scaleX = 0, skewX = 0, spacing = 0;
  bool operator==(const ShapeParams&) const = default;
};

// A shaping's inputs as looked up: views of the text and features (the
// cache's slots own their copies) and their hash.
struct ShapeKeyView {
  std::u16string_view text;
  std::string_view features;
  ShapeParams params;
  size_t hash = 0;
};

size_t hashOf(std::u16string_view text, std::string_view features, const ShapeParams& p) {
  size_t h = std::hash<std::u16string_view>()(text);
  auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
  mix(std::hash<uint64_t>()(p.face));
  mix(static_cast<size_t>(p.weight) * 4 + p.fakeBold * 2 + p.fakeItalic);
  mix(static_cast<size_t>(p.flags));
  mix(std::hash<float>()(p.size));
  mix(std::hash<float>()(p.scaleX));
  mix(std::hash<float>()(p.skewX));
  mix(std::hash<float>()(p.spacing));
  mix(std::hash<std::string_view>()(features));
  // Spread over the low bits, which pick the index's cell.
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  return h;
}

// The UTF-16 units of text whose shaping fits a slot's storage as made.
constexpr size_t kSlotRoom = 24;

// A run's storage kept aside while the slot's shaping needs fewer runs.
struct SpareRun {
  GlyphRun run;
  bool held = false;
};

// The glyphs a run holds without growing.
size_t roomOf(const GlyphRun& run) {
  return std::min(run.glyphs.capacity(), run.positions.capacity());
}

// One entry's storage: the copy of its key and its shaping, made with room
// for a short text and shaped into again for every text it holds after.
struct ShapeSlot {
  std::shared_ptr<Shaped> shaped;
  SpareRun spare;
  std::u16string text;
  std::string features;
  ShapeParams params;
  size_t hash = 0;
  size_t bytes = 0;  // what its lists hold, as counted when it was last entered
};

GlyphRun roomyRun() {
  GlyphRun run;
  run.font = std::make_shared<FaceGlyphs>(nullptr, 0.0);
  run.glyphs.reserve(kSlotRoom);
  run.positions.reserve(kSlotRoom);
  return run;
}

std::shared_ptr<Shaped> roomyShaped() {
  auto shaped = std::make_shared<Shaped>();
  shaped->runs.reserve(1);
  shaped->advances.reserve(kSlotRoom);
  return shaped;
}

// The slot's storage made as new: room for a short text in one run.
void makeRoom(ShapeSlot& slot) {
  slot.shaped = roomyShaped();
  slot.spare = {roomyRun(), true};
  std::u16string().swap(slot.text);
  slot.text.reserve(kSlotRoom);
  std::string().swap(slot.features);
}

size_t bytesOf(const ShapeSlot& slot) {
  auto runBytes = [](const GlyphRun& r) {
    return r.glyphs.capacity() * sizeof(uint32_t) + r.positions.capacity() * sizeof(PointD);
  };
  size_t bytes = slot.text.capacity() * sizeof(char16_t) + slot.features.capacity();
  if (slot.spare.held) bytes += runBytes(slot.spare.run);
  if (slot.shaped) {
    bytes += slot.shaped->advances.capacity() * sizeof(float) +
             slot.shaped->runs.capacity() * sizeof(GlyphRun);
    for (const auto& run : slot.shaped->runs) bytes += runBytes(run);
  }
  return bytes;
}

// The cache of shaped texts: kEntries slots made with the cache, an
// open-addressed index of slot numbers, and the entries in order of use by
// links between slots. A miss shapes into a slot taken out of the cache (a
// free one, else the least recently used entry), so that shaping short
// texts anew makes no allocation once the cache exists.
class ShapeCache {
 public:
  static constexpr uint32_t kEntries = kShapeCacheEntries;
  static constexpr size_t kLongestText = kShapeCacheLongestText;
  static constexpr size_t kUnits = kShapeCacheUnits;
  // What the slots may hold in all beyond their storage as made; past it, a
  // slot that grew is made anew when it is taken.
  static constexpr size_t kGrownBytes = size_t{8} << 20;
  static constexpr uint32_t kNone = UINT32_MAX;

  ShapeCache() : slots_(kEntries), cells_(kCells, kNone) {
    for (auto& slot : slots_) makeRoom(slot);
    baseBytes_ = bytesOf(slots_[0]);
    for (auto& slot : slots_) slot.bytes = baseBytes_;
    for (uint32_t list : {kLru, kFree}) next_[list] = prev_[list] = list;
    for (uint32_t s = kEntries; s-- > 0;) pushFront(kFree, s);
  }

  std::shared_ptr<const Shaped> find(const ShapeKeyView& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    const uint32_t s = locate(key);
    if (s == kNone) return nullptr;
    unlink(s);
    pushFront(kLru, s);
    stats_.cached++;
    return slots_[s].shaped;
  }

  // A slot taken out of the cache to shape into: no other thread reaches it
  // until put() or giveBack(). slot is kNone when every slot is being
  // shaped into.
  struct Taken {
    uint32_t slot = kNone;
    bool held = false;   // its shaping is held by a caller: shape into a new one
    bool renew = false;  // its storage grew and is let go
  };
  Taken take() {
    std::lock_guard<std::mutex> lock(mutex_);
    Taken t;
    if (next_[kFree] != kFree) {
      t.slot = next_[kFree];
      unlink(t.slot);
    } else if (prev_[kLru] != kLru) {
      // The least recently used entry no caller holds, among the last few;
      // else the last.
      t.slot = prev_[kLru];
      uint32_t s = t.slot;
      for (int i = 0; i < kScan && s != kLru; i++, s = prev_[s]) {
        if (slots_[s].shaped.use_count() == 1) {
          t.slot = s;
          break;
        }
      }
      drop(t.slot);
    } else {
      return t;
    }
    ShapeSlot& slot = slots_[t.slot];
    t.held = slot.shaped.use_count() != 1;
    // Whoever let go of it last is done with it before it is shaped again.
    if (!t.held) std::atomic_thread_fence(std::memory_order_acquire);
    t.renew = grown_ > kGrownBytes && slot.bytes > baseBytes_;
    return t;
  }

  ShapeSlot& slot(uint32_t s) { return slots_[s]; }

  // Enters the taken slot, which holds key and its shaping, and hands out
  // the shaping. A key entered meanwhile by another thread stays; the slot
  // is then free.
  std::shared_ptr<const Shaped> put(uint32_t s, const ShapeKeyView& key) {
    ShapeSlot& slot = slots_[s];
    const size_t bytes = bytesOf(slot);
    std::lock_guard<std::mutex> lock(mutex_);
    count(key.text.size());
    grown_ = grown_ - grownOf(slot.bytes) + grownOf(bytes);
    slot.bytes = bytes;
    std::shared_ptr<const Shaped> out = slot.shaped;
    if (locate(key) != kNone) {
      pushFront(kFree, s);
      return out;
    }
    enter(s);
    while (units_ > kUnits && prev_[kLru] != s) {
      const uint32_t last = prev_[kLru];
      drop(last);
      pushFront(kFree, last);
    }
    return out;
  }

  // Empties the cache, every slot free with its storage as made (a test's
  // start, whatever earlier tests left in it or still hold).
  void resetForTesting() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::fill(cells_.begin(), cells_.end(), kNone);
    for (uint32_t list : {kLru, kFree}) next_[list] = prev_[list] = list;
    for (uint32_t s = kEntries; s-- > 0;) {
      makeRoom(slots_[s]);
      slots_[s].bytes = baseBytes_;
      pushFront(kFree, s);
    }
    units_ = 0;
    grown_ = 0;
    stats_.longest = 0;
  }

  // Frees a taken slot whose shaping failed.
  void giveBack(uint32_t s) {
    std::lock_guard<std::mutex> lock(mutex_);
    pushFront(kFree, s);
  }

  ShapeStats stats() {
    std::lock_guard<std::mutex> lock(mutex_);
    return stats_;
  }
  // Counts a shaping that was not kept.
  void countShaped(size_t units) {
    std::lock_guard<std::mutex> lock(mutex_);
    count(units);
  }

 private:
  static constexpr size_t kCells = 2 * kEntries;  // the index is at most half full
  static constexpr uint32_t kLru = kEntries, kFree = kEntries + 1;  // the lists' heads
  static constexpr int kScan = 8;

  // Counts one text shaped anew, under the lock.
  void count(size_t units) {
    stats_.shaped++;
    stats_.units += static_cast<long long>(units);
    stats_.longest = std::max(stats_.longest, static_cast<long long>(units));
  }

  size_t grownOf(size_t bytes) const { return bytes > baseBytes_ ? bytes - baseBytes_ : 0; }

  uint32_t locate(const ShapeKeyView& key) const {
    for (size_t i = key.hash & (kCells - 1);; i = (i + 1) & (kCells - 1)) {
      const uint32_t s = cells_[i];
      if (s == kNone) return kNone;
      const ShapeSlot& e = slots_[s];
      if (e.hash == key.hash && e.params == key.params && e.text == key.text &&
          e.features == key.features) {
        return s;
      }
    }
  }
  // Indexes the slot as the most recently used entry.
  void enter(uint32_t s) {
    size_t i = slots_[s].hash & (kCells - 1);
    while (cells_[i] != kNone) i = (i + 1) & (kCells - 1);
    cells_[i] = s;
    pushFront(kLru, s);
    units_ += slots_[s].text.size();
  }
  // Takes the entry out of the index and the order of use.
  void drop(uint32_t s) {
    size_t i = slots_[s].hash & (kCells - 1);
    while (cells_[i] != s) i = (i + 1) & (kCells - 1);
    // Later cells of the probe sequence move back into the gap, unless their
    // home cell lies after it.
    for (size_t j = (i + 1) & (kCells - 1); cells_[j] != kNone; j = (j + 1) & (kCells - 1)) {
      const size_t home = slots_[cells_[j]].hash & (kCells - 1);
      if (((j - home) & (kCells - 1)) >= ((j - i) & (kCells - 1))) {
        cells_[i] = cells_[j];
        i = j;
      }
    }
    cells_[i] = kNone;
    unlink(s);
    units_ -= slots_[s].text.size();
  }
  void unlink(uint32_t s) {
    next_[prev_[s]] = next_[s];
    prev_[next_[s]] = prev_[s];
  }
  void pushFront(uint32_t list, uint32_t s) {
    next_[s] = next_[list];
    prev_[s] = list;
    prev_[next_[list]] = s;
    next_[list] = s;
  }

  std::mutex mutex_;
  std::vector<ShapeSlot> slots_;
  std::vector<uint32_t> cells_;  // slot numbers, kNone where empty
  // Two lists linked through the slots: the entries, most recently used
  // first, and the free slots. A taken slot is in neither.
  std::array<uint32_t, kEntries + 2> next_{}, prev_{};
  ShapeStats stats_;
  size_t units_ = 0;
  size_t baseBytes_ = 0;
  size_t grown_ = 0;
};

ShapeCache& shapeCache() {
  static auto* c = new ShapeCache();
  return *c;
}

// The thread's working lists of a shaping, kept from one to the next (a list
// past kScratchUnits is let go after use).
constexpr size_t kScratchUnits = 4096;
struct ShapeScratch {
  std::vector<int> fontOf;
  std::vector<hb_feature_t> features;
  Shaped trial;  // a trial measurement's result
  int trialDepth = 0;
};

ShapeScratch& shapeScratch() {
  thread_local ShapeScratch scratch;
  return scratch;
}

// The run's glyph source for the face at the scale: its own, changed, when no
// one else holds it.
void placeGlyphs(std::shared_ptr<const GlyphSource>& font, std::shared_ptr<FontFace> face,
                 double scale) {
  if (font && font.use_count() == 1) {
    // Whoever let go of it last is done with it before it changes.
    std::atomic_thread_fence(std::memory_order_acquire);
    // Every source in a shaping is a FaceGlyphs made here.
    const_cast<FaceGlyphs&>(static_cast<const FaceGlyphs&>(*font)).reset(std::move(face), scale);
    return;
  }
  font = face ? std::make_shared<FaceGlyphs>(std::move(face), scale) : nullptr;
}

// Shapes into out, reusing its lists, and its spare run's when given (which
// takes the first run out lets go of). Without glyph sources the runs carry
// no font: enough for measuring, not for drawing.
void shapeInto(std::u16string_view text, const Paint& paint, const Typeface::Impl& impl,
               Shaped& out, bool glyphSources, SpareRun* spare) {
  size_t n = text.size();
  out.advances.assign(n, 0.0f);
  size_t runsUsed = 0;
  double size = paint.textSize < 0 ? 0 : paint.textSize;
  int effectiveWeight = impl.fakeBold ? 700 : impl.weight;

  double s = static_cast<double>(paint.letterSpacing) * size * paint.textScaleX;
  double lead = 0, trail = 0;
  if (s != 0) {
    if (paint.flags & Paint::LINEAR_TEXT_FLAG) {
      lead = 0.5 * s;
    } else {
      s = std::round(s);
      lead = std::floor(0.5 * s);
    }
    trail = s - lead;
  }

  std::shared_ptr<const Coverage> primary = coverageOf(*impl.face);
  const std::vector<FallbackFace>* fallbacks = nullptr;

  // Font index per unit: 0 the primary face, i > 0 fallback entry i - 1.
  ShapeScratch& scratch = shapeScratch();
  std::vector<int>& fontOf = scratch.fontOf;
  fontOf.assign(n, 0);
  int carried = 0;
  for (size_t i = 0; i < n;) {
    int units = 1;
    uint32_t cp = codePointAt(text, i, &units);
    if (!layoutNeutral(cp)) {
      if (primary->has(cp)) {
        carried = 0;
      } else {
        if (!fallbacks) fallbacks = &fallbackFaces();
        carried = 0;
        for (size_t f = 0; f < fallbacks->size(); f++) {
          if ((*fallbacks)[f].coverage->has(cp)) {
            carried = static_cast<int>(f) + 1;
            break;
          }
        }
      }
    }
    for (int u = 0; u < units && i + u < n; u++) fontOf[i + u] = carried;
    i += units;
  }

  std::vector<hb_feature_t>& features = scratch.features;
  features.clear();
  if (!paint.fontFeatureSettings.empty()) parseFeatures(paint.fontFeatureSettings, features);
  if (paint.letterSpacing != 0) {
    setFeature(features, HB_TAG('l', 'i', 'g', 'a'), 0);
    setFeature(features, HB_TAG('c', 'l', 'i', 'g'), 0);
  }

  thread_local BufferHolder holder;
  hb_buffer_t* buf = holder.buf;
  double pen = 0;
  for (size_t a = 0; a < n;) {
    size_t b = a + 1;
    while (b < n && fontOf[b] == fontOf[a]) b++;
    int index = fontOf[a];
    const std::shared_ptr<FontFace>& face =
        index == 0 ? impl.face : (*fallbacks)[static_cast<size_t>(index - 1)].face;
    if (!face || !face->font()) throw RuntimeException("Falha ao criar a fonte");

    if (runsUsed == out.runs.size()) {
      if (spare && spare->held) {
        out.runs.push_back(std::move(spare->run));
        spare->held = false;
      } else {
        out.runs.emplace_back();
      }
    } else if (spare && spare->held && roomOf(spare->run) > roomOf(out.runs[runsUsed])) {
      std::swap(spare->run, out.runs[runsUsed]);  // the roomier storage in use
      placeGlyphs(spare->run.font, nullptr, 0);
    }
    GlyphRun& run = out.runs[runsUsed];
    run.glyphs.clear();
    run.positions.clear();
    if (paint.flags & Paint::FAKE_BOLD_TEXT_FLAG) {
      run.fakeBold = true;
      run.skewX = paint.textSkewX - (index == 0 && impl.fakeItalic ? 0.25 : 0.0);
    } else if (index != 0) {
      run.fakeBold = effectiveWeight >= 600;
      run.skewX = paint.textSkewX;
    } else {
      run.fakeBold = impl.fakeBold;
      run.skewX = paint.textSkewX - (impl.fakeItalic ? 0.25 : 0.0);
    }
    run.scaleX = paint.textScaleX;
    double u = size / face->unitsPerEm();
    if (glyphSources) {
      placeGlyphs(run.font, face, u);
    } else {
      run.font = nullptr;
    }

    hb_buffer_clear_contents(buf);
    hb_buffer_set_flags(buf,
                        static_cast<hb_buffer_flags_t>(HB_BUFFER_FLAG_REMOVE_DEFAULT_IGNORABLES |
                                                       (a == 0 ? HB_BUFFER_FLAG_BOT : 0) |
                                                       (b == n ? HB_BUFFER_FLAG_EOT : 0)));
    hb_buffer_add_utf16(buf, reinterpret_cast<const uint16_t*>(text.data()), static_cast<int>(n),
                        static_cast<unsigned>(a), static_cast<int>(b - a));
    hb_buffer_guess_segment_properties(buf);
    hb_buffer_set_direction(buf, HB_DIRECTION_LTR);
    hb_shape(face->font(), buf, features.data(), static_cast<unsigned>(features.size()));
    unsigned count = 0;
    hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buf, &count);
    hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, nullptr);
    run.glyphs.reserve(count);
    run.positions.reserve(count);

    long prev = -1;
    for (unsigned g = 0; g < count; g++) {
      size_t p = std::clamp<size_t>(infos[g].cluster, a, b - 1);
      uint32_t cp = codePointAt(text, p, nullptr);
      if (prev >= 0 && static_cast<size_t>(prev) != p && s != 0 &&
          !invisible(codePointAt(text, static_cast<size_t>(prev), nullptr))) {
        out.advances[static_cast<size_t>(prev)] += static_cast<float>(trail);
        pen += trail;
      }
      if (invisible(cp)) {
        prev = static_cast<long>(p);
        continue;
      }
      if (s != 0 && (prev < 0 || static_cast<size_t>(prev) != p)) {
        out.advances[p] += static_cast<float>(lead);
        pen += lead;
      }
      double gx = pen + (pos ? pos[g].x_offset * u * paint.textScaleX : 0);
      double gy = pos ? -pos[g].y_offset * u : 0;
      run.glyphs.push_back(infos[g].codepoint);
      run.positions.push_back({gx, gy});
      if (pos) {
        double adv = pos[g].x_advance * u * paint.textScaleX;
        out.advances[p] += static_cast<float>(adv);
        pen += adv;
      }
      prev = static_cast<long>(p);
    }
    if (prev >= 0 && s != 0 && !invisible(codePointAt(text, static_cast<size_t>(prev), nullptr))) {
      out.advances[static_cast<size_t>(prev)] += static_cast<float>(trail);
      pen += trail;
    }
    if (!run.glyphs.empty()) runsUsed++;
    a = b;
  }
  // The roomiest of the runs let go is kept aside, holding no face.
  for (size_t i = runsUsed; spare && i < out.runs.size(); i++) {
    if (!spare->held || roomOf(out.runs[i]) > roomOf(spare->run)) {
      spare->run = std::move(out.runs[i]);
      spare->held = true;
      placeGlyphs(spare->run.font, nullptr, 0);
    }
  }
  out.runs.resize(runsUsed);
  out.advance = static_cast<float>(pen);
  if (fontOf.capacity() > kScratchUnits) std::vector<int>().swap(fontOf);
}

ShapeKeyView keyOf(std::u16string_view text, const Paint& paint, const Typeface::Impl& impl) {
  ShapeKeyView key;
  key.text = text;
  key.features = paint.fontFeatureSettings;
  ShapeParams& p = key.params;
  p.face = impl.face->uniqueId();
  p.weight = impl.weight;
  p.fakeBold = impl.fakeBold;
  p.fakeItalic = impl.fakeItalic;
  p.flags = paint.flags & (Paint::FAKE_BOLD_TEXT_FLAG | Paint::LINEAR_TEXT_FLAG);
  p.size = paint.textSize;
  p.scaleX = paint.textScaleX;
  p.skewX = paint.textSkewX;
  p.spacing = paint.letterSpacing;
  key.hash = hashOf(key.text, key.features, p);
  return key;
}

// Shapes a text the cache has not got into a slot taken from it, and enters
// it; a text too long to keep, or no slot to take, is shaped apart.
std::shared_ptr<const Shaped> shapeAnew(const ShapeKeyView& key, const Paint& paint,
                                        const Typeface::Impl& impl) {
  ShapeCache& cache = shapeCache();
  const ShapeCache::Taken taken =
      key.text.size() <= ShapeCache::kLongestText ? cache.take() : ShapeCache::Taken{};
  if (taken.slot == ShapeCache::kNone) {
    auto out = std::make_shared<Shaped>();
    shapeInto(key.text, paint, impl, *out, true, nullptr);
    cache.countShaped(key.text.size());
    return out;
  }
  ShapeSlot& slot = cache.slot(taken.slot);
  try {
    if (taken.renew) {
      makeRoom(slot);
    } else if (taken.held) {
      slot.shaped = roomyShaped();
    }
    shapeInto(key.text, paint, impl, *slot.shaped, true, &slot.spare);
    slot.text.assign(key.text);
    slot.features.assign(key.features);
  } catch (...) {
    cache.giveBack(taken.slot);
    throw;
  }
  slot.params = key.params;
  slot.hash = key.hash;
  return cache.put(taken.slot, key);
}

}  // namespace

const Typeface::Impl& resolveTypeface(const Paint& paint) {
  if (paint.typeface && paint.typeface->impl && paint.typeface->impl->face) {
    return *paint.typeface->impl;
  }
  auto def = Typeface::DEFAULT;
  if (def && def->impl && def->impl->face) return *def->impl;
  throw IllegalStateException(kNotInitialized);
}

std::shared_ptr<const Shaped> shapeShared(std::u16string_view text, const Paint& paint) {
  if (text.empty()) {
    static const auto* empty = new std::shared_ptr<const Shaped>(std::make_shared<Shaped>());
    return *empty;
  }
  const Typeface::Impl& impl = resolveTypeface(paint);
  ShapeKeyView key = keyOf(text, paint, impl);
  if (auto hit = shapeCache().find(key)) return hit;
  return shapeAnew(key, paint, impl);
}

float shapeAdvances(std::u16string_view text, const Paint& paint, float* advances) {
  ShapeScratch& scratch = shapeScratch();
  if (scratch.trialDepth == 0 || text.empty()) {
    std::shared_ptr<const Shaped> shaped = shapeShared(text, paint);
    std::copy(shaped->advances.begin(), shaped->advances.end(), advances);
    return shaped->advance;
  }
  const Typeface::Impl& impl = resolveTypeface(paint);
  ShapeKeyView key = keyOf(text, paint, impl);
  ShapeCache& cache = shapeCache();
  if (auto hit = cache.find(key)) {
    std::copy(hit->advances.begin(), hit->advances.end(), advances);
    return hit->advance;
  }
  Shaped& trial = scratch.trial;
  shapeInto(text, paint, impl, trial, false, nullptr);
  cache.countShaped(text.size());
  std::copy(trial.advances.begin(), trial.advances.end(), advances);
  float total = trial.advance;
  if (trial.advances.capacity() > kScratchUnits) trial = Shaped();
  return total;
}

TrialShaping::TrialShaping() { shapeScratch().trialDepth++; }
TrialShaping::~TrialShaping() { shapeScratch().trialDepth--; }

Shaped shape(std::u16string_view text, const Paint& paint) {
  if (text.empty()) return {};
  return *shapeShared(text, paint);
}

ShapeStats shapeStats() { return shapeCache().stats(); }

// For tests only (declared where they use it): the cache emptied.
void resetShapeCacheForTesting() { shapeCache().resetForTesting(); }

void textOutline(const Shaped& shaped, const Paint& paint, double x, double y, PathData& path) {
  for (const auto& run : shaped.runs) {
    if (!run.font) continue;
    size_t count = std::min(run.glyphs.size(), run.positions.size());
    for (size_t i = 0; i < count; i++) {
      Matrix2D m{run.scaleX, 0, run.skewX, 1, x + run.positions[i].x, y + run.positions[i].y};
      run.font->appendGlyph(run.glyphs[i], m, path);
    }
  }
  bool underline = (paint.flags & Paint::UNDERLINE_TEXT_FLAG) != 0;
  bool strike = (paint.flags & Paint::STRIKE_THRU_TEXT_FLAG) != 0;
  if ((!underline && !strike) || !(shaped.advance > 0)) return;
  double size = paint.textSize;
  if (underline) {
    const FontFace& face = *resolveTypeface(paint).face;
    double e = face.unitsPerEm();
    double t = face.underlineThickness();
    double h, top;
    if (t >= 1) {
      h = size / e * t;
      // The font's underline position counts upwards from the baseline
      // (negative below it); y grows downwards here.
      top = y - face.underlinePosition() * size / e - h / 2;
    } else {
      h = size / 18;
      top = y + size / 9;
    }
    path.addRect(x, top, shaped.advance, h, true);
  }
  if (strike) path.addRect(x, y - size * 2 / 7, shaped.advance, size / 18, true);
}

void installTextServices() {
  static std::once_flag once;
  std::call_once(once, [] {
    auto s = std::make_shared<TextServices>();
    s->shape = [](std::u16string_view t, const Paint& p) { return shape(t, p); };
    s->shapeShared = [](std::u16string_view t, const Paint& p) { return shapeShared(t, p); };
    s->textOutline = [](const Shaped& sh, const Paint& p, double x, double y, PathData& out) {
      textOutline(sh, p, x, y, out);
    };
    setTextServices(std::move(s));
  });
}

}  // namespace droid::gfx
