#pragma once
// Blurred coverage masks kept between draws. A mask is a pure function of the
// geometry, its placement relative to the mask box, the box size and the blur,
// so a draw whose inputs equal a stored entry's exactly reuses its pixels
// instead of rasterising and blurring again (a window of like widgets draws
// the same elevation shadow many times per frame).

#include <array>
#include <cstddef>
#include <cstdint>
#include <list>
#include <vector>

#include "droid/graphics/gfx.h"

namespace droid {

// Everything a blurred mask is made from. Fields that do not apply stay at
// their defaults, so that equal inputs give equal keys.
struct MaskKey {
  uint8_t route = 0;  // 0: the paint's blur mask filter; 1: the paint's shadow
  bool fill = false, stroke = false, aliased = false, inverse = false;
  gfx::FillRule fillRule = gfx::FillRule::kNonZero;
  int blurStyle = 0;
  double sigma = 0;
  double fakeBold = 0;
  gfx::StrokeOptions strokeOptions;
  gfx::Matrix2D matrix;  // user space to mask pixels
  int width = 0, height = 0;
  std::vector<uint8_t> cmds;
  std::vector<gfx::PointD> pts;

  // Fills the geometry fields from a path.
  void setPath(const gfx::PathData& path);
  uint64_t hash() const;
  bool operator==(const MaskKey& o) const;
};

// A small least-recently-used store of A8 masks, bounded in entries and bytes.
// One per canvas; used on the canvas's thread only.
class MaskCache {
 public:
  static constexpr size_t kMaxEntries = 64;
  static constexpr size_t kMaxBytes = 4u << 20;
  static constexpr size_t kMaxEntryBytes = 1u << 20;

  // The stored mask for the key, or an empty image. The mask is shared:
  // callers that change pixels copy it first.
  gfx::Image find(const MaskKey& key);
  // Stores a mask made from the key (masks over the entry bound are not kept);
  // a full store gives its least recently used entry's room to the new one.
  void insert(const MaskKey& key, const gfx::Image& mask);
  // A full store takes out its least recently used entry, whose room the
  // next insert takes, and hands over that entry's mask to draw the new one
  // in (Image::recreate keeps its pixels' storage when no one else holds it).
  // Otherwise an empty image.
  gfx::Image reclaim();
  // Whether a mask of the key was missed before, among the last kRecent
  // misses: a mask is stored on its second sight, so that one drawn once (a
  // figure that changes) takes no room. Notes the key when it was not.
  bool seenBefore(const MaskKey& key);
  static constexpr size_t kRecent = 64;
  // Makes the room of a full store at once, for a canvas that lives long and
  // stores masks as the frames go (the UI host's): kMaxEntries entries, each
  // key with room for kRoomPoints commands and points and each mask for
  // kRoomMaskBytes, so that storing allocates nothing while the store fills
  // (a larger key or mask still grows its entry's room). Taken back by clear.
  static constexpr size_t kRoomPoints = 384;
  static constexpr size_t kRoomMaskBytes = 4096;
  // The most commands and points an entry's key keeps room for once a
  // smaller key takes the entry (under 5 MiB over the whole store).
  static constexpr size_t kKeptPoints = 4096;
  void makeRoom();
  void clear();
  size_t size() const { return entries_.size(); }
  size_t bytes() const { return bytes_; }
  // Finds that returned a stored mask.
  uint64_t hits() const { return hits_; }

 private:
  struct Entry {
    uint64_t hash;
    MaskKey key;
    gfx::Image mask;
    size_t bytes;
  };
  std::list<Entry> entries_;  // most recently used first
  // Entries out of the store whose room the next ones take: a reclaimed one,
  // or those makeRoom made (first the one reclaim handed out, if any).
  std::list<Entry> spare_;
  bool reclaimed_ = false;                  // spare_'s first entry's mask was handed out
  std::array<uint64_t, kRecent> recent_{};  // hashes of missed keys
  size_t nextRecent_ = 0;
  size_t bytes_ = 0;
  uint64_t hits_ = 0;
};

}  // namespace droid
