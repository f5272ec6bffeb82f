/*
 * Finds finished blur masks by an exact key and recycles the storage of entries that leave the
 * store. The hash is a quick filter in front of a field-by-field comparison, and both take doubles
 * by their bits. Entries move between entries_ and spare_ by splicing, which keeps their nodes and
 * key storage, and bytes_ counts entries_ alone. After a miss, reclaim can lend out old pixels and
 * insert then fills the entry they came from; until that insert, reclaimed_ stops a second loan.
 */
#include "droid/graphics/mask_cache.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>

namespace droid {

namespace {

// Doubles are compared by their bits: equal bits give equal arithmetic, so a
// hit never depends on how -0 or a NaN would compare.
uint64_t bits(double v) { return std::bit_cast<uint64_t>(v); }

// A word at a time (a key's path can hold thousands of them): a multiply
// and a shift per word, in the words' order.
struct Hasher {
  uint64_t h = 14695981039346656037ull;
  void add(uint64_t v) {
    h = (h ^ v) * 0x9E3779B97F4A7C15ull;
    // A multiply carries bits upwards only, so the shift folds the high ones back down for the
    // next word.
    h ^= h >> 29;
  }
  void add(double v) { add(bits(v)); }
};

bool same(const gfx::Matrix2D& a, const gfx::Matrix2D& b) {
  return bits(a.m00) == bits(b.m00) && bits(a.m01) == bits(b.m01) && bits(a.m10) == bits(b.m10) &&
         bits(a.m11) == bits(b.m11) && bits(a.m20) == bits(b.m20) && bits(a.m21) == bits(b.m21);
}

bool same(const gfx::StrokeOptions& a, const gfx::StrokeOptions& b) {
  return bits(a.width) == bits(b.width) && bits(a.miterLimit) == bits(b.miterLimit) &&
         a.join == b.join && a.cap == b.cap && a.transformBefore == b.transformBefore;
}

}  // namespace

void MaskKey::setPath(const gfx::PathData& path) {
  // Both arrays get path.size() elements, which hash relies on when it indexes pts by the command
  // count.
  cmds.assign(path.cmds(), path.cmds() + path.size());
  pts.assign(path.vertices(), path.vertices() + path.size());
}

uint64_t MaskKey::hash() const {
  Hasher h;
  // Route takes bits 0 to 7, the four flags bits 8 to 11, the fill rule starts at bit 12 and the
  // blur style has the upper half. Route 1 with fill alone gives 0x101 in the low half.
  h.add(static_cast<uint64_t>(route) | static_cast<uint64_t>(fill) << 8 |
        static_cast<uint64_t>(stroke) << 9 | static_cast<uint64_t>(aliased) << 10 |
        static_cast<uint64_t>(inverse) << 11 | static_cast<uint64_t>(fillRule) << 12 |
        static_cast<uint64_t>(static_cast<uint32_t>(blurStyle)) << 32);
  h.add(sigma);
  h.add(fakeBold);
  h.add(strokeOptions.width);
  h.add(strokeOptions.miterLimit);
  h.add(static_cast<uint64_t>(strokeOptions.join) | static_cast<uint64_t>(strokeOptions.cap) << 8 |
        static_cast<uint64_t>(strokeOptions.transformBefore) << 16);
  for (double v : {matrix.m00, matrix.m01, matrix.m10, matrix.m11, matrix.m20, matrix.m21})
    h.add(v);
  // The height goes through uint32_t so that a negative one cannot sign-extend over the width.
  h.add(static_cast<uint64_t>(static_cast<uint32_t>(width)) << 32 | static_cast<uint32_t>(height));
  h.add(static_cast<uint64_t>(cmds.size()));
  for (size_t i = 0; i < cmds.size(); i++) {
    h.add(static_cast<uint64_t>(cmds[i]));
    h.add(pts[i].x);
    h.add(pts[i].y);
  }
  return h.h;
}

bool MaskKey::operator==(const MaskKey& o) const {
  // The scalars come first, so unequal keys mostly leave before the vectors are walked.
  if (route != o.route || fill != o.fill || stroke != o.stroke || aliased != o.aliased ||
      inverse != o.inverse || fillRule != o.fillRule || blurStyle != o.blurStyle ||
      bits(sigma) != bits(o.sigma) || bits(fakeBold) != bits(o.fakeBold) ||
      !same(strokeOptions, o.strokeOptions) || !same(matrix, o.matrix) || width != o.width ||
      height != o.height || cmds != o.cmds || pts.size() != o.pts.size()) {
    return false;
  }
  for (size_t i = 0; i < pts.size(); i++) {
    if (bits(pts[i].x) != bits(o.pts[i].x) || bits(pts[i].y) != bits(o.pts[i].y)) return false;
  }
  return true;
}

gfx::Image MaskCache::find(const MaskKey& key) {
  uint64_t h = key.hash();
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    // Two keys may share a hash, so the full comparison has the last word.
    if (it->hash != h || !(it->key == key)) continue;
    // Splicing relinks the node without copying its key or mask; the hit is then at the front.
    if (it != entries_.begin()) entries_.splice(entries_.begin(), entries_, it);
    hits_++;
    return entries_.front().mask;
  }
  return {};
}

void MaskCache::insert(const MaskKey& key, const gfx::Image& mask) {
  if (mask.empty()) return;
  // A stride of 100 and 40 rows count 4000 bytes, and a path of 10 commands adds 10 * (1 +
  // sizeof(PointD)). Unused vector capacity is not counted.
  size_t bytes = static_cast<size_t>(mask.stride()) * static_cast<size_t>(mask.height()) +
                 key.cmds.size() * (1 + sizeof(gfx::PointD));
  if (bytes > kMaxEntryBytes) return;
  uint64_t h = key.hash();
  if (!spare_.empty() || entries_.size() >= kMaxEntries) {
    // A reclaimed entry, or the one that would go first: its node and its
    // key's storage take the new one. That storage stays up to kKeptPoints
    // (so that a text's shadow, stored again in an entry a small path took
    // meanwhile, finds its room as before); a larger one goes.
    if (!spare_.empty()) {
      // A spare entry's bytes are not in bytes_, so only the other branch subtracts.
      entries_.splice(entries_.begin(), spare_, spare_.begin());
    } else {
      bytes_ -= entries_.back().bytes;
      entries_.splice(entries_.begin(), entries_, std::prev(entries_.end()));
    }
    reclaimed_ = false;
    Entry& e = entries_.front();
    if (e.key.cmds.capacity() > std::max(kKeptPoints, key.cmds.size())) e.key = MaskKey();
    e.hash = h;
    e.key = key;
    e.mask = mask;
    e.bytes = bytes;
  } else {
    entries_.push_front({h, key, mask, bytes});
  }
  bytes_ += bytes;
  // An entry is at most a quarter of kMaxBytes, so this stops before it reaches the new one at the
  // front.
  while (entries_.size() > kMaxEntries || bytes_ > kMaxBytes) {
    bytes_ -= entries_.back().bytes;
    entries_.pop_back();
  }
}

gfx::Image MaskCache::reclaim() {
  if (reclaimed_) return {};
  if (spare_.empty()) {
    if (entries_.size() < kMaxEntries) return {};
    bytes_ -= entries_.back().bytes;
    spare_.splice(spare_.begin(), entries_, std::prev(entries_.end()));
  }
  reclaimed_ = true;
  // The entry stays first in spare_ without its mask, where the next insert picks it up.
  return std::move(spare_.front().mask);
}

void MaskCache::makeRoom() {
  // Both lists count towards the limit, so a second call adds nothing.
  while (entries_.size() + spare_.size() < kMaxEntries) {
    // Appending at the back leaves a reclaimed entry first, as reclaimed_ requires.
    Entry& e = spare_.emplace_back();
    e.key.cmds.reserve(kRoomPoints);
    e.key.pts.reserve(kRoomPoints);
    e.mask.create(static_cast<int>(kRoomMaskBytes), 1, gfx::Format::kA8);
  }
}

bool MaskCache::seenBefore(const MaskKey& key) {
  const uint64_t h = key.hash();
  for (uint64_t& r : recent_) {
    if (r != h) continue;
    // The match is used up: the key has to miss twice more before it is reported again.
    r = 0;
    return true;
  }
  // A ring: after slot 63 the next note overwrites slot 0, the oldest.
  recent_[nextRecent_] = h;
  nextRecent_ = (nextRecent_ + 1) % kRecent;
  return false;
}

// The hit count survives, and nextRecent_ may stay where it is because all slots are equal again.
void MaskCache::clear() {
  entries_.clear();
  spare_.clear();
  reclaimed_ = false;
  recent_.fill(0);
  bytes_ = 0;
}

}  // namespace droid
