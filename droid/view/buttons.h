#pragma once
// The built-in button, and the compound buttons with a two-state mark beside
// their text: the check box and the switch.

#include <functional>
#include <memory>

#include "droid/view/text_view.h"

namespace droid {

class Button : public TextView {
 public:
  explicit Button(Context* context);
  ~Button() override;
};

class CompoundButton : public Button {
 public:
  explicit CompoundButton(Context* context);
  ~CompoundButton() override;

  void setChecked(bool value);
  void setButtonDrawable(std::shared_ptr<Drawable> mark);

  bool performClick() override;
  void drawableStateChanged() override;
  void onDraw(Canvas& canvas) override;
  void onMeasure(int widthMeasureSpec, int heightMeasureSpec) override;

  bool checked = false;
  std::shared_ptr<Drawable> buttonDrawable;
  std::function<void(CompoundButton*, bool)> checkedChangeListener;

 private:
  void announce();
};

class CheckBox : public CompoundButton {
 public:
  explicit CheckBox(Context* context);
  ~CheckBox() override;
};

class Switch : public CompoundButton {
 public:
  explicit Switch(Context* context);
  ~Switch() override;
};

}  // namespace droid
