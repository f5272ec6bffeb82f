// Shaping with HarfBuzz and the system fallback fonts, glyph outlines, and the
// cache of shaped texts that lets unchanged text be drawn again without
// shaping.

#include "droid/graphics/text_shape.h"

#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <list>
#include <mutex>
#include <string_view>
#include <unordered_map>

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

// What a shaping depends on, as a view of the text and features being
// looked up; the cache's keys own their copies.
struct ShapeKeyView {
  std::u16string_view text;
  uint64_t face = 0;
  int weight = 0;
  bool fakeBold = false, fakeItalic = false;
  int flags = 0;
  float size = 0, scaleX = 0, skewX = 0, spacing = 0;
  std::string_view features;
  bool operator==(const ShapeKeyView&) const = default;
};

struct ShapeKey {
  std::u16string text;
  uint64_t face = 0;
  int weight = 0;
  bool fakeBold = false, fakeItalic = false;
  int flags = 0;
  float size = 0, scaleX = 0, skewX = 0, spacing = 0;
  std::string features;

  explicit ShapeKey(const ShapeKeyView& v)
      : text(v.text),
        face(v.face),
        weight(v.weight),
        fakeBold(v.fakeBold),
        fakeItalic(v.fakeItalic),
        flags(v.flags),
        size(v.size),
        scaleX(v.scaleX),
        skewX(v.skewX),
        spacing(v.spacing),
        features(v.features) {}
  ShapeKeyView view() const {
    return {text, face,   weight, fakeBold, fakeItalic, flags,
            size, scaleX, skewX,  spacing,  features};
  }
};

// Hashes and compares stored keys and looked-up views alike, so that a
// lookup copies neither the text nor the features.
struct ShapeKeyHash {
  using is_transparent = void;
  size_t operator()(const ShapeKey& k) const { return (*this)(k.view()); }
  size_t operator()(const ShapeKeyView& k) const {
    size_t h = std::hash<std::u16string_view>()(k.text);
    auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    mix(std::hash<uint64_t>()(k.face));
    mix(static_cast<size_t>(k.weight) * 4 + k.fakeBold * 2 + k.fakeItalic);
    mix(static_cast<size_t>(k.flags));
    mix(std::hash<float>()(k.size));
    mix(std::hash<float>()(k.scaleX));
    mix(std::hash<float>()(k.skewX));
    mix(std::hash<float>()(k.spacing));
    mix(std::hash<std::string_view>()(k.features));
    return h;
  }
};

struct ShapeKeyEqual {
  using is_transparent = void;
  bool operator()(const ShapeKey& a, const ShapeKey& b) const { return a.view() == b.view(); }
  bool operator()(const ShapeKeyView& a, const ShapeKey& b) const { return a == b.view(); }
  bool operator()(const ShapeKey& a, const ShapeKeyView& b) const { return a.view() == b; }
};

class ShapeCache {
 public:
  static constexpr size_t kEntries = 4096;
  static constexpr size_t kLongestText = 4096;
  static constexpr size_t kUnits = 1 << 18;  // UTF-16 units held in all entries

  std::shared_ptr<const Shaped> find(const ShapeKeyView& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = map_.find(key);
    if (it == map_.end()) return nullptr;
    lru_.splice(lru_.begin(), lru_, it->second);
    stats_.cached++;
    return it->second->second;
  }
  void put(const ShapeKeyView& key, std::shared_ptr<const Shaped> value) {
    std::lock_guard<std::mutex> lock(mutex_);
    stats_.shaped++;
    if (key.text.size() > kLongestText || map_.find(key) != map_.end()) return;
    units_ += key.text.size();
    lru_.emplace_front(ShapeKey(key), std::move(value));
    map_.emplace(lru_.front().first, lru_.begin());
    while (map_.size() > kEntries || units_ > kUnits) {
      units_ -= lru_.back().first.text.size();
      map_.erase(lru_.back().first);
      lru_.pop_back();
    }
  }
  ShapeStats stats() {
    std::lock_guard<std::mutex> lock(mutex_);
    return stats_;
  }
  // Counts a shaping that was not kept.
  void countShaped() {
    std::lock_guard<std::mutex> lock(mutex_);
    stats_.shaped++;
  }

 private:
  using Entry = std::pair<ShapeKey, std::shared_ptr<const Shaped>>;
  std::mutex mutex_;
  std::list<Entry> lru_;
  std::unordered_map<ShapeKey, std::list<Entry>::iterator, ShapeKeyHash, ShapeKeyEqual> map_;
  ShapeStats stats_;
  size_t units_ = 0;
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

// Shapes into out, reusing its lists. Without glyph sources the runs carry no
// font: enough for measuring, not for drawing.
void shapeInto(std::u16string_view text, const Paint& paint, const Typeface::Impl& impl,
               Shaped& out, bool glyphSources) {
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

    if (runsUsed == out.runs.size()) out.runs.emplace_back();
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
    run.font = glyphSources ? std::make_shared<FaceGlyphs>(face, u) : nullptr;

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
  out.runs.resize(runsUsed);
  out.advance = static_cast<float>(pen);
  if (fontOf.capacity() > kScratchUnits) std::vector<int>().swap(fontOf);
}

ShapeKeyView keyOf(std::u16string_view text, const Paint& paint, const Typeface::Impl& impl) {
  ShapeKeyView key;
  key.text = text;
  key.face = impl.face->uniqueId();
  key.weight = impl.weight;
  key.fakeBold = impl.fakeBold;
  key.fakeItalic = impl.fakeItalic;
  key.flags = paint.flags & (Paint::FAKE_BOLD_TEXT_FLAG | Paint::LINEAR_TEXT_FLAG);
  key.size = paint.textSize;
  key.scaleX = paint.textScaleX;
  key.skewX = paint.textSkewX;
  key.spacing = paint.letterSpacing;
  key.features = paint.fontFeatureSettings;
  return key;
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
  ShapeCache& cache = shapeCache();
  if (auto hit = cache.find(key)) return hit;
  auto out = std::make_shared<Shaped>();
  shapeInto(text, paint, impl, *out, true);
  cache.put(key, out);
  return out;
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
  shapeInto(text, paint, impl, trial, false);
  cache.countShaped();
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
