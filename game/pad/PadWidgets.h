#pragma once
// The kit's simple widgets: a painted panel, a label of text or glyph
// tokens, a push button with a named look, a check box and a horizontal
// slider with a formatted value. Setters change silently and only on a
// change (except `setLook`); callbacks report only the player's changes.
//
// UI thread only.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "droid/content/looper.h"
#include "game/pad/PadGlyph.h"
#include "game/pad/PadModel.h"
#include "game/pad/PadPart.h"

namespace orvek {

// A rounded box of a fill and a border.
class PadPanel : public PadPart {
 public:
  PadPanel(droid::Context* context, PadStyle* style, int fill, int border)
      : PadPart(context, style), fill(fill), border(border) {}

  bool touchable() const override { return false; }
  void paint(droid::Canvas& canvas) override;

  int fill;
  int border;
};

// Text or glyph tokens on one line, shrunk to the frame's width when wider.
class PadLabel : public PadPart {
 public:
  PadLabel(droid::Context* context, PadStyle* style, float size, int weight, int color,
           droid::Paint::Align align, float baseline)
      : PadPart(context, style),
        size(size),
        baseline(baseline),
        weight(weight),
        color(color),
        align(align) {}

  bool touchable() const override { return false; }
  void paint(droid::Canvas& canvas) override;

  void setColor(int value);
  // One text token of colour 0, drawn in the label's colour.
  void setText(const std::string& text);
  // Redraws only when the tokens differ.
  void setTokens(const std::vector<PadModel::Token>& value);

  float size;
  float letterSpacing = 0;
  float baseline;  // below the frame's top
  int weight;
  int color;  // also the colour of tokens of colour 0
  droid::Paint::Align align;
  int tint = 0;  // when not 0, the colour of every token
  std::vector<PadModel::Token> tokens;
};

// A push button; drawn translucent when disabled, its fill lighter while
// pressed.
class PadButton : public PadPart {
 public:
  struct Look {
    int fill;
    int border;
    int textColor;
    float textSize;
    int weight;
    float radius;  // corner radius
  };

  PadButton(droid::Context* context, PadStyle* style, const std::string& text, Look look,
            droid::Runnable action)
      : PadPart(context, style), look(look), text(text), action(std::move(action)) {}

  bool focusStop() const override { return isEnabled() && getVisibility() == VISIBLE; }
  void paint(droid::Canvas& canvas) override;
  void tap(float x, float y) override;
  // Runs the action when enabled; the action may replace itself or drop the
  // button.
  void activate() override;
  void setEnabled(bool value) override;

  void setText(const std::string& value);
  void setLook(const Look& value);

  Look look;
  std::string text;
  droid::Runnable action;
};

// A box with a tick and a label.
class PadCheck : public PadPart {
 public:
  // `changed` must be callable.
  PadCheck(droid::Context* context, PadStyle* style, std::string label,
           std::function<void(bool)> changed)
      : PadPart(context, style), label(std::move(label)), changed(std::move(changed)) {}

  bool focusStop() const override { return true; }
  void paint(droid::Canvas& canvas) override;
  void tap(float x, float y) override;
  // Flips the box and reports the new state.
  void activate() override;

  void setChecked(bool value);

  bool checked = false;
  std::string label;
  std::function<void(bool)> changed;
};

// A value from min to max in steps, picked on a track or moved by the
// controller's left and right.
class PadSlider : public PadPart {
 public:
  // Needs max > min, step >= 1, and callable `format` and `changed`. The
  // value starts at 0; the owner brings it into range with setValue.
  PadSlider(droid::Context* context, PadStyle* style, std::string label, int min, int max, int step,
            std::function<std::string(int)> format, std::function<void(int)> changed)
      : PadPart(context, style),
        label(std::move(label)),
        min(min),
        max(max),
        step(step),
        format(std::move(format)),
        changed(std::move(changed)) {}

  bool draggable() const override { return true; }
  bool focusStop() const override { return true; }
  void paint(droid::Canvas& canvas) override;
  void down(float x, float y) override;
  void move(float x, float y) override;
  // Left and right step the value (true also at the ends); up and down are
  // left to the screen.
  bool arrow(int dx, int dy) override;

  // The bar: 4 units high, 5 above the frame's bottom, 6 in from each side.
  droid::RectF track() const;
  // The value nearest the position on the track.
  void pick(float x);
  // Clamped into range; silent.
  void setValue(int v);

  int value = 0;
  std::string label;
  int min;
  int max;
  int step;
  std::function<std::string(int)> format;
  std::function<void(int)> changed;
};

}  // namespace orvek
