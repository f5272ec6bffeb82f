#pragma once
// Everything that floats above the actors of the world scene, drawn once per
// frame as quads appended to the world view's list after all actors: names
// in the bitmap name font with their health bars, title lines with a moving
// colour gradient, guild-war emblems, bars and markers, the hint icons of
// non-player characters, level-up banners, outlined names and speech
// bubbles. It remembers where the names of non-player characters were
// drawn, so that a touch finds the character.
//
// Outlined text is rasterised once per code point into a texture of three
// cells (sharp, slightly blurred, widely blurred) and laid out once per
// distinct text. Both caches are bounded (least recently used first out). A
// glyph leaving its cache takes the cached runs that use it along, so that
// no more glyph textures live than the cache holds; its texture is released
// once nothing draws with it any more, at the start of the next frame (when
// no quad of the frame in progress can still name it), and only through the
// presenter that made it while that one is current.
//
// UI thread only, inside the world view's render.

#include <array>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "droid/graphics/paint.h"
#include "droid/lang/text.h"
#include "game/art/NativeNameLayout.h"
#include "game/art/OverheadSpeech.h"
#include "game/world/WorldView.h"

namespace droid {
class Bitmap;
}

namespace orvek {

class LevelUpVisual;
class NameFont;
struct NativeNameRendererNames;

class NativeNameRenderer {
 public:
  using Label = WorldView::Label;
  using Texture = WorldView::Texture;
  using NameLine = NativeNameLayout::NameLine;

  // The presenters keep at most 1000 live textures, which the scene's own
  // share: the glyphs stay well below that.
  static constexpr size_t RUN_LIMIT = 512;
  static constexpr size_t GLYPH_LIMIT = 512;
  // The names whose font codes are kept (no texture each, about 150 bytes):
  // a crowd of thousands in view finds its names again every frame.
  static constexpr size_t CODE_LIMIT = 8192;
  static constexpr float FLOW_PERIOD = 134.44444f;

  // The outlined glyph of one code point.
  struct Glyph {
    Glyph() = default;
    Glyph(const Glyph&) = delete;
    Glyph& operator=(const Glyph&) = delete;
    // Hands the texture id to the renderer's release list.
    ~Glyph();

    // Three cells side by side; empty for a glyph without ink.
    std::shared_ptr<Texture> texture;
    float advance = 0;
    int width = 0;
    int height = 0;
    int pad = 0;
    std::shared_ptr<std::vector<unsigned>> released;
  };

  // A laid-out outlined text.
  struct Run {
    std::vector<std::shared_ptr<Glyph>> glyphs;
    // Where each glyph's pen stands from the run's start, in whole pixels:
    // the text shaped as one line, so that letters keep the font's spacing
    // and kerning and a space between words keeps its width.
    std::vector<float> pens;
    float width = 0;
    std::string text;
  };

  // One touch area of the frame.
  struct HitBox {
    std::string key;
    float left = 0, top = 0, right = 0, bottom = 0;
  };

  explicit NativeNameRenderer(WorldView* view);
  ~NativeNameRenderer();
  NativeNameRenderer(const NativeNameRenderer&) = delete;
  NativeNameRenderer& operator=(const NativeNameRenderer&) = delete;

  // Places the frame's labels so that each reads as its owner's: a label
  // stands where its middle is no nearer another character's body than its
  // owner's (one on the same spot aside), clear of every other character's
  // body (4 dp across), of the labels placed before it (10 dp across, the space
  // of more than a word), of the war bars and markers and of the windows
  // over the world (the world view's `covered_`), wholly inside the view
  // (4 dp from its sides and top). It keeps its place above its owner when
  // it may, else stands on top of what it meets, at most two name lines
  // above its own place, else beside its owner's head (right, then left,
  // 4 dp from the body; below a window lying across the head, lower beside
  // the body, still above the feet); with no such place it is hidden whole
  // (its speech still shows, by its owner). The player's own label (`selfId`) is placed first, then
  // the selected target's (`targetId`), then the others from the nearest to the player; without the
  // player's label, in list order; pets' labels after all others. War bars and the war marker keep
  // their places.
  void separate(std::vector<Label>& labels, const NativeNameRendererNames& names,
                const std::string& selfId, const std::string& targetId);
  void separate(std::vector<Label>& labels, const NativeNameRendererNames& names) {
    separate(labels, names, std::string(), std::string());
  }
  // The frame's overhead layer.
  void draw(const std::vector<Label>& labels, const NativeNameRendererNames& names,
            OverheadSpeech& speech, long long now, bool animated);
  // The key of the last drawn touch area holding the point; empty for none.
  std::string speakerAt(float x, float y) const;
  // Forgets every presenter resource (the owner has released them when its
  // presenter was still current); the next frame makes them again.
  void clear();
  // Every texture id held for the current presenter: glyphs, the white
  // texture, the atlas and the evicted glyphs not released yet.
  std::vector<unsigned> heldTextures() const;

  // --- Parts of the frame -------------------------------------------------------

  NameLine nameLine(const Label& label, const std::string& text);
  NameLine orvekname(const Label& label, const std::string& text) {
    return orvekname(label, codesOf(text));
  }
  // The same for the name font's codes of a text.
  NameLine orvekname(const Label& label, const std::vector<int>& codes);
  // The name font's codes of the name a label shows (for a monster or an
  // NPC its display name, which may throw as displayName does), from the
  // label's kept measure while it holds: the same kept label, this
  // renderer and, for a display name, the same table.
  const std::vector<int>& shownCodes(const Label& label, const NativeNameRendererNames& names);
  // The width of the name a label shows, kept the same way (and in the
  // label itself): a pet's outlined name in pixels, another's in the name
  // font's pixels.
  float shownWidth(Label& label, const NativeNameRendererNames& names);
  void flow(const NameLine& line, const std::vector<int>& codes, int row,
            const std::vector<int>& colours, float period, float phase);
  // Tells this thread's text watch, if any, of a line of the name font
  // drawn from `left`, `top` at the line's scale.
  void seenInNameFont(const NameLine& line, const std::vector<int>& codes, float left, float top);
  void title(const NameLine& line, int group, int row, float phase);
  int titles(const Label& label) const;
  void levelUp(const Label& label, const NameLine& line, long long now);
  // The skull icon of the colour at the line's icon place, once decoded.
  void skull(const NameLine& line, const std::string& colour);
  void bubble(const std::vector<std::string>& lines, float x, float y, float alpha);
  void text(const Run& run, float x, float y, int colour, int shadow) {
    text(run, x, y, colour, shadow, 1);
  }
  void text(const Run& run, float x, float y, int colour, int shadow, float alpha);
  std::shared_ptr<Run> run(const std::string& text);
  std::shared_ptr<Glyph> glyph(int codePoint);
  void solid(float x, float y, float w, float h, int colour) { solid(x, y, w, h, colour, 1); }
  void solid(float x, float y, float w, float h, int colour, float alpha);
  void tint(const std::shared_ptr<Texture>& texture, float x, float y, float w, float h, float srcX,
            float srcY, float srcW, float srcH, int colour) {
    tint(texture, x, y, w, h, srcX, srcY, srcW, srcH, colour, 1);
  }
  void tint(const std::shared_ptr<Texture>& texture, float x, float y, float w, float h, float srcX,
            float srcY, float srcW, float srcH, int colour, float alpha);

  // --- Resources, made on first use -----------------------------------------------

  std::shared_ptr<Texture> white();
  std::shared_ptr<Texture> fontTexture();
  std::shared_ptr<droid::Bitmap> fontBitmap();
  NameFont& bitmapFont();

  // --- Members ----------------------------------------------------------------------

  std::vector<HitBox> hitBoxes;
  // The areas that separate() has given to labels this frame.
  using Area = std::array<float, 4>;
  std::vector<Area> placedAreas_;
  // The order in which separate() places the labels: rank (0 the player's
  // own, 1 the target, 2 the others), distance from the player, index.
  struct Placing {
    int rank;
    float distance;
    std::uint32_t index;
  };
  std::vector<Placing> placing_;
  // The bubbles shown while a frame is drawn (see draw).
  std::vector<OverheadSpeech::Shown> shownSpeech_;
  // The placed areas by the squares of a grid they cover, so that finding
  // the first placed area a label meets looks at its neighbours only.
  class AreaGrid {
   public:
    void clear();
    // Lists `area`, which is the placed area of that index.
    void add(const Area& area, std::uint32_t index);
    // The index of the first area of `placed` that `area` meets; -1 for none.
    long long firstMet(const Area& area, const std::vector<Area>& placed) const;
    // Calls `visit(index)` for the listed areas that `area` meets (one may
    // come more than once) until it returns true; whether one did.
    template <class Visit>
    bool any(const Area& area, const std::vector<Area>& placed, Visit&& visit) const;

   private:
    // About a label across: most labels list in one or two squares.
    static constexpr float kSquare = 64;
    static constexpr std::size_t kBuckets = 4096;
    // An area over more squares than this across is looked at by every query.
    static constexpr long long kWide = 64;
    struct Span {
      long long left, top, right, bottom;
    };
    static Span span(const Area& area);
    static std::size_t bucket(long long column, long long row);
    // Every bucket's list is a chain through one pool of entries, kept from
    // frame to frame: a frame allocates only when it lists more than every
    // frame before it (a pool grown past kKeptEntries is let go at the next
    // clear).
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    static constexpr std::size_t kKeptEntries = 1 << 16;
    // An area's index and, beside it, the area itself, so that a walk
    // along a list reads one place.
    struct Entry {
      Area area;
      std::uint32_t index, next;
    };
    struct Chain {
      std::uint32_t first = kNone, last = kNone;
    };
    std::vector<Chain> buckets_;
    std::vector<Entry> entries_;
    std::vector<std::size_t> used_;
    std::vector<std::uint32_t> wide_;
  };
  AreaGrid placedGrid_;
  // The bodies of the labels' owners this frame, by label index (see
  // separate), and by the squares they cover.
  std::vector<Area> bodies_;
  AreaGrid bodyGrid_;
  WorldView* view;
  float density;
  droid::Paint paint;
  droid::Paint::FontMetrics metrics;
  std::shared_ptr<Texture> whiteTexture;
  std::shared_ptr<Texture> atlasTexture;
  std::shared_ptr<NameFont> nameFont;
  std::vector<std::vector<int>> staffCodes;
  std::vector<int> originCodes;
  // The level-up banners of the combat visuals; none until they exist.
  LevelUpVisual* banners = nullptr;

  // Glyphs and runs made so far (counters for tests and benchmarks).
  unsigned long long glyphsMade = 0;
  unsigned long long runsMade = 0;

  size_t cachedRuns() const { return runs_.size(); }
  size_t cachedGlyphs() const { return glyphs_.size(); }
  // Evicted glyph textures waiting for the next frame's release.
  size_t pendingReleases() const { return released_->size(); }
  // The labels the last draw() drew: those with room (see separate).
  size_t labelsDrawn() const { return labelsDrawn_; }

 private:
  // A map that forgets its least recently used entry beyond a limit.
  template <class Key, class Value>
  class Lru {
   public:
    explicit Lru(size_t limit) : limit_(limit) {}
    Value* find(const Key& key) {
      const auto found = index_.find(key);
      if (found == index_.end()) return nullptr;
      order_.splice(order_.begin(), order_, found->second);
      return &found->second->second;
    }
    Value& put(const Key& key, Value value) {
      order_.emplace_front(key, std::move(value));
      index_[key] = order_.begin();
      while (order_.size() > limit_) {
        index_.erase(order_.back().first);
        order_.pop_back();
      }
      return order_.front().second;
    }
    void clear() {
      index_.clear();
      order_.clear();
    }
    // Removes and returns the least recently used value.
    Value takeOldest() {
      Value value = std::move(order_.back().second);
      index_.erase(order_.back().first);
      order_.pop_back();
      return value;
    }
    template <class F>
    void eraseIf(F&& drop) {
      for (auto it = order_.begin(); it != order_.end();) {
        if (drop(it->second)) {
          index_.erase(it->first);
          it = order_.erase(it);
        } else {
          ++it;
        }
      }
    }
    size_t size() const { return order_.size(); }
    template <class F>
    void each(F&& visit) const {
      for (const auto& entry : order_) visit(entry.second);
    }

   private:
    size_t limit_;
    std::list<std::pair<Key, Value>> order_;
    std::unordered_map<Key, typename std::list<std::pair<Key, Value>>::iterator> index_;
  };

  void standard(const Label& label, const std::vector<int>& codes, long long now, bool animated);
  void npcStyle(const Label& label, const std::vector<int>& codes);
  // The start of separate: lists the owners' bodies and the war bars' and
  // markers' areas, and the order of placing.
  void order(std::vector<Label>& labels, const std::string& selfId, const std::string& targetId);
  // The label's measure when it belongs to the label's kept label and this
  // renderer (emptied when it held another's); null for none.
  WorldView::LabelMeasure* measureOf(const Label& label);
  void warBar(const Label& label);
  void warSelf(const Label& label);
  // The bubble of `labels[index]` among the frame's `shownSpeech_`, if it
  // has one.
  void speechBubble(const std::vector<Label>& labels, size_t index, long long now);
  // The area a bubble drawn at (x, y) covers, its border and tail with it.
  Area bubbleBox(const std::vector<std::string>& lines, float x, float y);
  // The bubble's body alone (left, top, right, bottom), its tail's tip at
  // (x, y): what it draws and what bubbleBox widens by its border and tail.
  Area bubbleBody(const std::vector<std::string>& lines, float x, float y);
  // The placed area of each label of the last separate (an index into
  // placedAreas_, -1 for none), and the bubbles drawn so far this frame.
  std::vector<long long> labelAreas_;
  std::vector<Area> bubbleAreas_;
  const std::string& displayName(const Label& label, const NativeNameRendererNames& names);
  void releaseEvicted();
  // The name-font codes of a text, kept like the runs.
  const std::vector<int>& codesOf(const std::string& text);

  Lru<int, std::shared_ptr<Glyph>> glyphs_{GLYPH_LIMIT};
  Lru<std::string, std::shared_ptr<Run>> runs_{RUN_LIMIT};
  Lru<std::string, std::vector<int>> codes_{CODE_LIMIT};
  // The colour of every font column of a title at one phase: all labels of
  // a frame that show the same title share them.
  struct FlowColumns {
    const std::vector<int>* codes = nullptr;
    const std::vector<int>* colours = nullptr;
    float period = 0;
    float phase = 0;
    std::vector<int> column;
  };
  std::vector<FlowColumns> flows_;
  size_t flowCount_ = 0;
  size_t labelsDrawn_ = 0;
  // Ids of evicted glyphs, released at the start of the next frame.
  std::shared_ptr<std::vector<unsigned>> released_;
  // The presenter that made the held textures.
  render::Backend* presenter_ = nullptr;
  // The monster name with its level, rebuilt per label (capacity kept).
  std::string levelled_;
  // The skull icon paths by colour, so that a frame of skulled names builds
  // no path text.
  std::unordered_map<std::string, std::string> skullPaths_;
  // The integer format of the table's locale.
  droid::Locale formatLocale_;
  droid::NumberFormat format_;
  bool formatReady_ = false;
};

}  // namespace orvek
