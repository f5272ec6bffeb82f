#pragma once
// Controller glyphs inside a line of text: glyph sequences (text pieces and
// face-button shapes, PadModel::Token) measured, fitted to a width, drawn at
// a pen position and baseline, built from plain text or from text with
// numbered placeholders, and broken into lines.
//
// Shapes and the four arrows "←↑→↓" inside text are stroked geometry in the
// token's colour, never font glyphs, sized from the paint's text size u: a
// shape advances 0.92 u, an arrow 0.8 u, any other run of text its
// `measureText` width. Every function uses that one width rule, so a drawn
// sequence is exactly as wide as its measured width.
//
// Static functions without state, called on the UI thread.

#include <string>
#include <vector>

#include "droid/graphics/canvas.h"
#include "droid/graphics/paint.h"
#include "game/pad/PadModel.h"

namespace orvek {

class PadGlyph {
 public:
  using Tokens = std::vector<PadModel::Token>;

  // The total advance of the sequence; 0 when empty.
  static float measure(const Tokens& tokens, const droid::Paint& paint);
  // Sets the paint's text size to `size` and, when the sequence is wider
  // than `maxWidth`, shrinks it in proportion (one step); returns the size
  // set.
  static float fit(const Tokens& tokens, droid::Paint& paint, float size, float maxWidth);
  // Draws the sequence from x (moved back by the whole width for a centred
  // or right-aligned paint) on the baseline. `color` 0 keeps each token's
  // colour; any other colour paints every token. The paint is not changed.
  static void draw(droid::Canvas& canvas, const Tokens& tokens, float x, float baseline,
                   const droid::Paint& paint, int color);
  // One text token, also for an empty text.
  static Tokens text(const std::string& text, int color);
  // The text with each placeholder byte 0x01 … 0x7F up to the number of
  // parts replaced by that part's tokens (kept as they are); the text
  // around them becomes text tokens of `color`.
  static Tokens rich(const std::string& text, const std::vector<Tokens>& parts, int color);
  // The lines of the sequence in `maxWidth`, broken after spaces; always at
  // least one line. A piece wider than the width stands alone on its line.
  static std::vector<Tokens> wrap(const Tokens& tokens, const droid::Paint& paint, float maxWidth);

 private:
  // The advance of one text token's text.
  static float advance(const std::string& text, const droid::Paint& paint);
};

}  // namespace orvek
