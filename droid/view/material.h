#pragma once
// The built-in widgets' look, painted in code: button and field backgrounds,
// rounded panels, check and radio marks, the error icon, the switch, and the
// text colour lists of the dark theme. Every factory returns a new instance.

#include <memory>

#include "droid/graphics/drawable.h"

namespace droid {

// The drawable states these drawables read.
namespace t2::material {

inline constexpr int STATE_ENABLED = StateSet::ENABLED;
inline constexpr int STATE_FOCUSED = StateSet::FOCUSED;
inline constexpr int STATE_PRESSED = StateSet::PRESSED;
inline constexpr int STATE_CHECKED = StateSet::CHECKED;
inline constexpr int STATE_ACTIVATED = StateSet::ACTIVATED;
// The accent colour: focus, checked marks and the switch.
inline constexpr int ACCENT = static_cast<int>(0xFFE6B75A);

class ButtonDrawable : public Drawable {
 public:
  explicit ButtonDrawable(bool borderless) : borderless(borderless) {}
  void draw(Canvas& canvas) override;
  void setAlpha(int a) override;
  int getAlpha() const override { return alpha; }
  bool getPadding(Rect& padding) const override;
  void getOutline(Outline& outline) const override;
  bool isStateful() const override { return true; }
  bool onStateChange(const std::vector<int>& state) override;

  bool borderless;
  int alpha = 255;

 private:
  RectF face() const;
};

class FieldDrawable : public Drawable {
 public:
  explicit FieldDrawable(bool spinner) : spinner(spinner) {}
  void draw(Canvas& canvas) override;
  bool getPadding(Rect& padding) const override;
  bool isStateful() const override { return true; }
  bool onStateChange(const std::vector<int>& state) override;

  bool spinner;
};

class RoundDrawable : public Drawable {
 public:
  RoundDrawable(int color, float radius, int inset, Rect padding)
      : color(color), radius(radius), inset(inset), padding(padding) {}
  void draw(Canvas& canvas) override;
  int getOpacity() const override { return TRANSLUCENT; }
  bool getPadding(Rect& out) const override;
  void getOutline(Outline& outline) const override;

  int color;
  float radius;
  int inset;
  Rect padding;
};

class CheckDrawable : public Drawable {
 public:
  explicit CheckDrawable(bool radio) : radio(radio) {}
  void draw(Canvas& canvas) override;
  int getIntrinsicWidth() const override;
  int getIntrinsicHeight() const override;
  bool isStateful() const override { return true; }
  bool onStateChange(const std::vector<int>& state) override;

  bool radio;
};

class ErrorDrawable : public Drawable {
 public:
  void draw(Canvas& canvas) override;
  int getIntrinsicWidth() const override;
  int getIntrinsicHeight() const override;
};

class SwitchDrawable : public Drawable {
 public:
  void draw(Canvas& canvas) override;
  int getIntrinsicWidth() const override;
  int getIntrinsicHeight() const override;
  bool isStateful() const override { return true; }
  bool onStateChange(const std::vector<int>& state) override;
};

std::shared_ptr<Drawable> buttonBackground();
std::shared_ptr<Drawable> borderlessButtonBackground();
std::shared_ptr<Drawable> editTextBackground();
std::shared_ptr<Drawable> spinnerBackground();
std::shared_ptr<Drawable> popupBackground();
std::shared_ptr<Drawable> dialogBackground();
std::shared_ptr<Drawable> toastBackground();
std::shared_ptr<Drawable> checkBoxButton();
std::shared_ptr<Drawable> radioButton();
std::shared_ptr<Drawable> errorIcon();
std::shared_ptr<ColorStateList> primaryTextColors();
std::shared_ptr<ColorStateList> secondaryTextColors();

// n dp as a whole number of pixels at the UI density.
int dp(float n);

}  // namespace t2::material

}  // namespace droid
