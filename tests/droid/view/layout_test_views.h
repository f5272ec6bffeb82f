#pragma once
// Small views of fixed content size (and optional baseline) for layout tests.

#include <memory>

#include "droid/view/fake_host.h"
#include "droid/view/view.h"

namespace droid::test {

class Box : public View {
 public:
  Box(int w, int h, int baseline = -1) : View(nullptr), w(w), h(h), baseline(baseline) {}
  void onMeasure(int widthSpec, int heightSpec) override {
    ++measures;
    setMeasuredDimension(resolveSizeAndState(w, widthSpec, 0),
                         resolveSizeAndState(h, heightSpec, 0));
  }
  int getBaseline() const override { return baseline; }
  int w, h, baseline;
  int measures = 0;
};

}  // namespace droid::test
