#pragma once
// Small helpers shared by the files of the pre-game interface.

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "droid/view/edit_text.h"
#include "droid/view/linear_layout.h"

namespace orvek::loginkit {

// Hands every change of an input's text to a function.
class TextChanged : public droid::TextWatcher {
 public:
  explicit TextChanged(std::function<void(const droid::CharSequence&)> changed)
      : changed_(std::move(changed)) {}
  void onTextChanged(const droid::CharSequence& text, int, int, int) override {
    if (changed_) changed_(text);
  }

 private:
  std::function<void(const droid::CharSequence&)> changed_;
};

inline std::string textOf(const std::shared_ptr<droid::EditText>& field) {
  return field ? field->text.toString() : std::string();
}

// Linear layout parameters in pixels, without gravity.
inline std::shared_ptr<droid::LinearLayout::LayoutParams> params(int width, int height,
                                                                 float weight = 0) {
  auto p = std::make_shared<droid::LinearLayout::LayoutParams>(width, height, weight);
  p->gravity = -1;
  return p;
}

}  // namespace orvek::loginkit

namespace orvek {

// The interface's own files, the only ones that include this header, use the
// kit's names unqualified.
using loginkit::params;
using loginkit::TextChanged;
using loginkit::textOf;

}  // namespace orvek
