#pragma once
// The small parts of the controller control centre that paint themselves:
// the backdrop, the shade under an overlay, the close button, the
// connection status, a reading row of the test tab, the hint bar with its
// capture pulse, the text block of a confirmation, and the background of a
// list row. Setters store and redraw only on a change.
//
// UI thread only.

#include <functional>
#include <string>
#include <vector>

#include "game/pad/PadGlyph.h"
#include "game/pad/PadModel.h"
#include "game/pad/PadPart.h"

namespace orvek::PadCenterParts {

using Tokens = std::vector<PadModel::Token>;

// The list-row background of the centre's lists: gold-edged when selected.
void row(droid::Canvas& canvas, const droid::RectF& rect, bool selected);
// The outline of the focused row of a list.
void rowFocus(droid::Canvas& canvas, const droid::RectF& rect);
// A chip naming a binding: dark, its outline bright while `active`, the
// tokens fitted and centred.
void chip(droid::Canvas& canvas, const droid::RectF& rect, const Tokens& tokens,
          const PadStyle& style, bool active);

// The centre's background; takes the taps that reach it.
class Backdrop : public PadPart {
 public:
  using PadPart::PadPart;
  void paint(droid::Canvas& canvas) override;
};

// Darkens what lies under an overlay and takes every tap meant for it.
class Shade : public PadPart {
 public:
  using PadPart::PadPart;
  void paint(droid::Canvas& canvas) override;
};

// The close button: a tap or the controller's confirm asks to close.
class Close : public PadPart {
 public:
  Close(droid::Context* context, PadStyle* style, std::function<void()> close)
      : PadPart(context, style), close(std::move(close)) {}

  bool focusStop() const override { return true; }
  void tap(float x, float y) override;
  void activate() override;
  void paint(droid::Canvas& canvas) override;

  std::function<void()> close;
};

// "Connected" or "disconnected" with a coloured dot, ending at the right.
class Status : public PadPart {
 public:
  using PadPart::PadPart;
  bool touchable() const override { return false; }
  void paint(droid::Canvas& canvas) override;
  // Redraws only when the flag or the text changed.
  void set(bool connected, const std::string& text);

  bool connected = false;
  std::string text;
};

// A label on the left and a value of glyph tokens on the right of a row.
class Reading : public PadPart {
 public:
  Reading(droid::Context* context, PadStyle* style, std::string label)
      : PadPart(context, style), label(std::move(label)) {}

  bool touchable() const override { return false; }
  void paint(droid::Canvas& canvas) override;
  // Redraws only when the tokens differ from the shown ones.
  void set(const Tokens& value);

  std::string label;
  Tokens tokens;
};

// The hint line; while a capture runs, a dot that pulses once a second.
class Bar : public PadPart {
 public:
  using PadPart::PadPart;
  bool touchable() const override { return false; }
  void paint(droid::Canvas& canvas) override;
  // Each redraws only on a change.
  void setHint(const Tokens& value);
  void setCapture(bool on, float seconds);

  // The pulse after `seconds` of a capture: its radius (4 to 8) and alpha
  // (60 to 150).
  static void halo(float seconds, float& radius, int& alpha);

  Tokens hint;
  bool capturing = false;
  float elapsed = 0;   // seconds since the capture started
  float reserve = 90;  // kept free at the right end for the cancel button
};

// The body of a confirmation, wrapped and centred.
class Block : public PadPart {
 public:
  using PadPart::PadPart;
  bool touchable() const override { return false; }
  void paint(droid::Canvas& canvas) override;

  Tokens tokens;
};

}  // namespace orvek::PadCenterParts
