// The process-wide cache of rasterised glyph masks.

#include "droid/graphics/glyph_cache.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <list>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace droid::gfx {

namespace {

std::atomic<TextRoute> gRoute{TextRoute::kMasks};

// Bookkeeping per entry (list and map nodes, key, image record), counted
// against the budget with the mask's pixels.
constexpr size_t kEntryOverhead = 160;

struct KeyHash {
  size_t operator()(const GlyphKey& k) const {
    uint64_t h = 0xcbf29ce484222325ull;
    auto mix = [&h](uint64_t v) {
      h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
      h *= 0x100000001b3ull;
    };
    mix(k.font);
    mix(k.glyph);
    mix(std::bit_cast<uint64_t>(k.phaseX));
    mix(std::bit_cast<uint64_t>(k.phaseY));
    mix(std::bit_cast<uint64_t>(k.fontScale));
    mix(std::bit_cast<uint64_t>(k.scaleX));
    mix(std::bit_cast<uint64_t>(k.deviceX));
    mix(std::bit_cast<uint64_t>(k.deviceY));
    mix(static_cast<uint64_t>(k.alone));
    return static_cast<size_t>(h ^ (h >> 29));
  }
};

// Whether the outline, mapped by m, has only horizontal and vertical edges on
// the rasteriser's grid of 1/256 pixel.
bool rectilinear(const PathData& path, const Matrix2D& m) {
  const uint8_t* cmds = path.cmds();
  const PointD* pts = path.vertices();
  auto fixed = [&m](const PointD& p, long long& x, long long& y) {
    PointD d = m.map(p.x, p.y);
    x = std::llround(d.x * 256);
    y = std::llround(d.y * 256);
  };
  long long sx = 0, sy = 0, cx = 0, cy = 0;
  bool open = false;
  auto edge = [&](long long x, long long y) { return x == cx || y == cy; };
  for (size_t i = 0; i < path.size(); i++) {
    long long x, y;
    switch (cmds[i]) {
      case PathData::kMove:
        if (open && !edge(sx, sy)) return false;
        fixed(pts[i], x, y);
        sx = cx = x;
        sy = cy = y;
        open = true;
        break;
      case PathData::kOn:
        fixed(pts[i], x, y);
        if (!edge(x, y)) return false;
        cx = x;
        cy = y;
        break;
      case PathData::kClose:
        if (open && !edge(sx, sy)) return false;
        cx = sx;
        cy = sy;
        break;
      default:
        return false;  // a curve
    }
  }
  return !open || edge(sx, sy);
}

size_t costOf(const GlyphMask& m) {
  auto bytes = [](const Image& i) {
    return static_cast<size_t>(i.stride()) * static_cast<size_t>(i.height());
  };
  size_t n = kEntryOverhead + bytes(m.analytic) + m.forces.size();
  if (!m.sampled.sameAs(m.analytic)) n += bytes(m.sampled);
  return n;
}

// Fills the path (in image pixels) into a new A8 image, non-zero rule.
bool fillA8(const PathData& path, int width, int height, Image& out) {
  if (!out.create(width, height, Format::kA8)) return false;
  Context c;
  if (!c.begin(out)) return false;
  c.setFillColor(0xFFFFFFFF);
  c.setFillRule(FillRule::kNonZero);
  c.fillPath(path);
  c.end();
  return true;
}

// Contours of no area, in image pixels.
// A zigzag of short slanted edges at the left edge, two starting in every
// row: the rasteriser samples every row.
void addZigzag(PathData& p, int height) {
  std::vector<PointD> pts;
  for (int i = 0; i <= 2 * height; i++) pts.push_back({0.25 + 0.5 * (i & 1), 0.5 * i});
  p.moveTo(pts[0].x, pts[0].y);
  for (size_t i = 1; i < pts.size(); i++) p.lineTo(pts[i].x, pts[i].y);
  for (size_t i = pts.size() - 1; i-- > 0;) p.lineTo(pts[i].x, pts[i].y);
  p.close();
}

// Two slanted bands from row 0 to the last row, starting at column x0. Their
// long edges start and end only in the first and last rows and cross pixel
// columns in every row, so the sampled and the analytic coverage of a row
// differ.
constexpr double kProbeSlopes[2] = {1.37, 2.71};
int probeWidth(int height) {
  double w = 0;
  for (double s : kProbeSlopes) w += 4 + s * (height - 1);
  return static_cast<int>(std::ceil(w)) + 2;
}
void addProbe(PathData& p, double x0, int height) {
  const double y0 = 0.5, y1 = height - 0.5;
  for (double s : kProbeSlopes) {
    const double dx = s * (y1 - y0);
    p.moveTo(x0, y0);
    p.lineTo(x0 + 2, y0);
    p.lineTo(x0 + 2 + dx, y1);
    p.lineTo(x0 + dx, y1);
    p.close();
    x0 += 4 + dx;
  }
}

// The probe alone, filled as is (every row but the first and last
// analytic) and with every row sampled; the same for every glyph of a
// height, so kept per height.
struct ProbeRefs {
  Image analytic;
  Image sampled;
};

std::shared_ptr<const ProbeRefs> makeProbeRefs(int height) {
  auto refs = std::make_shared<ProbeRefs>();
  const int pw = probeWidth(height);
  PathData alone, sampled;
  addProbe(alone, 1, height);
  addZigzag(sampled, height);
  addProbe(sampled, 1, height);
  if (!fillA8(alone, pw, height, refs->analytic) || !fillA8(sampled, pw, height, refs->sampled))
    return nullptr;
  return refs;
}

std::shared_ptr<const ProbeRefs> probeRefs(int height) {
  constexpr int kKeptHeights = 96;  // at most about 2.4 MB kept
  if (height >= kKeptHeights) return makeProbeRefs(height);
  static std::mutex mutex;
  static std::shared_ptr<const ProbeRefs> kept[kKeptHeights];
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (kept[height]) return kept[height];
  }
  auto refs = makeProbeRefs(height);
  std::lock_guard<std::mutex> lock(mutex);
  if (!kept[height]) kept[height] = refs;
  return kept[height];
}

bool sameRow(const Image& a, int ax, const Image& b, int bx, int row, int width) {
  return std::memcmp(a.row(row) + ax, b.row(row) + bx, static_cast<size_t>(width)) == 0;
}

// Rasterises the glyph at the key's phase. Null when the outline reaches
// implausibly far from the origin.
std::shared_ptr<const GlyphMask> rasterise(const GlyphSource& font, const GlyphKey& k) {
  auto out = std::make_shared<GlyphMask>();
  PathData path;
  font.appendGlyph(k.glyph, Matrix2D{k.scaleX, 0, 0, 1, 0, 0}, path);
  Box cb;
  if (path.empty() || !path.controlBox(cb)) return out;
  const Matrix2D device{k.deviceX, 0, 0, k.deviceY, k.phaseX, k.phaseY};
  Box db = mapBox(device, cb);
  if (!(std::isfinite(db.x0) && std::isfinite(db.y0) && std::isfinite(db.x1) &&
        std::isfinite(db.y1))) {
    return nullptr;
  }
  // Outlines of real fonts stay within a few ems of the origin.
  const double reach = 4 * std::min(k.em, kMaxMaskedTextSize) + 16;
  if (db.x0 < -reach || db.y0 < -reach || db.x1 > reach || db.y1 > reach) return nullptr;
  // The glyph's box, one pixel more on each side; and one row more at the
  // top and bottom where the helper contours below start and end.
  BoxI box = roundOut(db);
  box = {box.x0 - 1, box.y0 - 2, box.x1 + 1, box.y1 + 2};
  const int w = box.width(), h = box.height();
  out->rectilinear = rectilinear(path, device);
  Matrix2D local = device;
  local.m20 -= box.x0;
  local.m21 -= box.y0;
  path.transform(local);
  out->left = box.x0;
  out->top = box.y0;

  if (k.alone) {
    if (!fillA8(path, w, h, out->analytic)) return nullptr;
    out->sampled = out->analytic;
    out->forces.assign(static_cast<size_t>(h), 0);
    return out;
  }
  // The glyph with the probe beside it: its own columns are the glyph as it
  // fills alone (the probe forces only the first and last rows, which it
  // does not reach), the probe's columns show which rows were sampled.
  PathData probed = path;
  addProbe(probed, w + 1, h);
  const int pw = probeWidth(h);
  Image g;
  std::shared_ptr<const ProbeRefs> refs = probeRefs(h);
  if (!refs || !fillA8(probed, w + pw, h, g) || !out->analytic.create(w, h, Format::kA8)) {
    return nullptr;
  }
  for (int r = 0; r < h; r++) std::memcpy(out->analytic.row(r), g.row(r), static_cast<size_t>(w));
  const Image& a = refs->analytic;
  const Image& s = refs->sampled;
  // Where the probe beside the glyph came out sampled, the glyph forced the
  // row. A row whose probe looks the same both ways counts as forced: in
  // running text nearly every row is sampled.
  out->forces.assign(static_cast<size_t>(h), 0);
  bool analyticInk = false;  // a row the glyph covers that was not sampled
  for (int r = 1; r + 1 < h; r++) {
    const bool analyticRow = sameRow(g, w, a, 0, r, pw) && !sameRow(a, 0, s, 0, r, pw);
    out->forces[static_cast<size_t>(r)] = analyticRow ? 0 : 1;
    if (analyticRow && !analyticInk) {
      const uint8_t* p = out->analytic.row(r);
      analyticInk = std::any_of(p, p + w, [](uint8_t v) { return v != 0; });
    }
  }
  // The sampled form differs only in rows that were not sampled alone.
  if (!analyticInk) {
    out->sampled = out->analytic;
  } else {
    PathData sampled = path;
    addZigzag(sampled, h);
    if (!fillA8(sampled, w, h, out->sampled)) return nullptr;
  }
  return out;
}

class GlyphCache {
 public:
  std::shared_ptr<const GlyphMask> find(const GlyphKey& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = map_.find(key);
    if (it == map_.end()) {
      misses_++;
      return nullptr;
    }
    hits_++;
    lru_.splice(lru_.begin(), lru_, it->second);
    return it->second->mask;
  }

  // Keeps the mask (or the one another thread put first) and returns it.
  std::shared_ptr<const GlyphMask> put(const GlyphKey& key, std::shared_ptr<const GlyphMask> mask) {
    const size_t cost = costOf(*mask);
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = map_.find(key);
    if (it != map_.end()) return it->second->mask;
    if (cost > capacity_) return mask;
    lru_.push_front(Node{key, mask, cost});
    map_.emplace(key, lru_.begin());
    bytes_ += cost;
    evictTo(capacity_);
    return mask;
  }

  // Notes a key not in the cache; true when it had been noted before.
  // Allocates nothing: the notes' table is made with the cache.
  bool seenBefore(const GlyphKey& key) {
    uint64_t h = KeyHash()(key);
    if (h == 0) h = 1;  // 0 marks a free slot
    std::lock_guard<std::mutex> lock(mutex_);
    size_t slot = seenSlot(h);
    for (; seen_[slot] != 0; slot = (slot + 1) & (kSeenSlots - 1)) {
      if (seen_[slot] == h) return true;
    }
    if (seenCount_ >= kSeenLimit) {
      forgetSeen();
      slot = seenSlot(h);
    }
    seen_[slot] = h;
    seenCount_++;
    deferred_++;
    return false;
  }

  GlyphCacheStats stats() {
    std::lock_guard<std::mutex> lock(mutex_);
    GlyphCacheStats s;
    s.hits = hits_;
    s.misses = misses_;
    s.evictions = evictions_;
    s.deferred = deferred_;
    s.entries = map_.size();
    s.bytes = bytes_;
    s.capacity = capacity_;
    return s;
  }

  void setCapacity(size_t bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    capacity_ = bytes;
    evictTo(capacity_);
  }

  void clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    map_.clear();
    lru_.clear();
    forgetSeen();
    bytes_ = 0;
    hits_ = misses_ = evictions_ = deferred_ = 0;
  }

 private:
  struct Node {
    GlyphKey key;
    std::shared_ptr<const GlyphMask> mask;
    size_t cost;
  };

  static size_t seenSlot(uint64_t h) {
    return static_cast<size_t>((h * 0x9E3779B97F4A7C15ull) >> (64 - kSeenBits));
  }
  void forgetSeen() {
    if (seenCount_ == 0) return;
    std::fill_n(seen_.get(), kSeenSlots, uint64_t{0});
    seenCount_ = 0;
  }

  void evictTo(size_t limit) {
    while (bytes_ > limit && !lru_.empty()) {
      const Node& last = lru_.back();
      bytes_ -= last.cost;
      map_.erase(last.key);
      lru_.pop_back();
      evictions_++;
    }
  }

  std::mutex mutex_;
  std::list<Node> lru_;  // most recently used first
  std::unordered_map<GlyphKey, std::list<Node>::iterator, KeyHash> map_;
  // Hashes of keys looked up once and not made yet, open-addressed in twice
  // the slots they may fill; all are forgotten at once when kSeenLimit are
  // held and another comes.
  static constexpr size_t kSeenLimit = kGlyphsNotedAtMost;
  static constexpr int kSeenBits = std::bit_width(2 * kSeenLimit - 1);
  static constexpr size_t kSeenSlots = size_t{1} << kSeenBits;
  std::unique_ptr<uint64_t[]> seen_ = std::make_unique<uint64_t[]>(kSeenSlots);
  size_t seenCount_ = 0;
  size_t bytes_ = 0;
  size_t capacity_ = kDefaultGlyphCacheBytes;
  long long hits_ = 0, misses_ = 0, evictions_ = 0, deferred_ = 0;
};

GlyphCache& cache() {
  static GlyphCache* c = new GlyphCache();  // lives to the end, for late drawing threads
  return *c;
}

}  // namespace

void setTextRoute(TextRoute route) { gRoute.store(route, std::memory_order_relaxed); }
TextRoute textRoute() { return gRoute.load(std::memory_order_relaxed); }

GlyphLookup glyphMask(const GlyphSource& font, const GlyphKey& key, bool deferNew,
                      std::shared_ptr<const GlyphMask>& out) {
  out = cache().find(key);
  if (out) return GlyphLookup::kFound;
  if (deferNew && !cache().seenBefore(key)) return GlyphLookup::kDeferred;
  auto mask = rasterise(font, key);
  if (!mask) return GlyphLookup::kUnavailable;
  out = cache().put(key, std::move(mask));
  return GlyphLookup::kFound;
}

GlyphCacheStats glyphCacheStats() { return cache().stats(); }
void setGlyphCacheCapacity(size_t bytes) { cache().setCapacity(bytes); }
void clearGlyphCache() { cache().clear(); }

}  // namespace droid::gfx
