#pragma once
// A look at every text drawn on one thread, for a check that reads whole
// frames: a watch installed on a thread hears of each text a canvas draws
// there, and of each text a drawer places glyph by glyph itself, with its
// size and where it lies, in its target's pixels. With no watch installed a
// drawn text costs one check of a thread-local pointer.

#include <string>

#include "droid/graphics/gfx.h"

namespace droid {

class Bitmap;

struct TextSeen {
  std::string text;  // UTF-8
  // The glyphs' size: the text size times the vertical scale onto the
  // target.
  float size = 0;
  // The glyphs' box, and the clip they were drawn through (the whole box
  // of a drawer that clips nothing).
  gfx::Box ink;
  gfx::BoxI clip;
  // The paint's alpha, 0 to 255.
  int alpha = 255;
  // The bitmap drawn into; null for a drawer's own glyphs (the scene's).
  const Bitmap* target = nullptr;

  // Some of the box lies outside the clip and some inside it (a pixel's
  // slack for antialiasing).
  bool clipped() const;
  // None of it lies inside the clip: nothing was drawn.
  bool hidden() const;
};

class TextWatch {
 public:
  virtual ~TextWatch();
  virtual void seen(const TextSeen& text) = 0;
};

namespace gfx {

// This thread's watch, or null.
TextWatch* textWatch();

}  // namespace gfx

// Installs a watch on this thread for its own lifetime (the one before it
// comes back after).
class WatchingText {
 public:
  explicit WatchingText(TextWatch& watch);
  ~WatchingText();
  WatchingText(const WatchingText&) = delete;
  WatchingText& operator=(const WatchingText&) = delete;

 private:
  TextWatch* before_;
};

}  // namespace droid
