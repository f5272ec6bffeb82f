#pragma once
// A fixture for tests that put windows on the real UI host: a 1280 x 720
// surface at density 1, a main-looper drain, one render step, and a view of
// a fixed measured size.

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

#include "droid/app/ui_host.h"
#include "droid/content/looper.h"
#include "droid/view/view.h"

namespace testing_support {

class HostedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host = droid::UiHost::get();
    host->resetForTesting();
    host->setSurfaceSize(1280, 720, 1.0f);
  }
  void TearDown() override {
    drain();
    // A set-up that failed before the host was made leaves nothing to reset.
    if (host != nullptr) host->resetForTesting();
    drain();
  }

  // Runs every entry of the main looper that is due by now.
  static void drain() {
    droid::Looper::getMainLooper()->runDue(std::numeric_limits<long long>::max() / 2);
  }
  bool render() {
    std::vector<droid::Rect> out;
    return host->render(out);
  }
  int stackSize() const { return static_cast<int>(host->windows().size()); }

  droid::UiHost* host = nullptr;
};

// A view that always measures to its fixed size (clamped by the measure bounds).
class FixedView : public droid::View {
 public:
  FixedView(int w, int h) : droid::View(nullptr), w(w), h(h) {}
  void onMeasure(int widthSpec, int heightSpec) override {
    setMeasuredDimension(resolveSize(w, widthSpec), resolveSize(h, heightSpec));
  }
  int w, h;
};

}  // namespace testing_support
