#pragma once
// Shared pieces of the drawable tests: a recording owner, a configurable
// probe drawable and pixel helpers.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "droid/graphics/drawable.h"

namespace droid::testing {

// An owner that records what its drawables ask of it.
class FakeOwner : public Drawable::Callback {
 public:
  struct Scheduled {
    Drawable* who;
    Runnable what;
    long long when;
  };

  void invalidateDrawable(Drawable& who) override { invalidated.push_back(&who); }
  void scheduleDrawable(Drawable& who, const Runnable& what, long long when) override {
    scheduled.push_back({&who, what, when});
  }
  void unscheduleDrawable(Drawable& who, const Runnable& what) override {
    unscheduled.push_back({&who, what, 0});
  }

  std::vector<Drawable*> invalidated;
  std::vector<Scheduled> scheduled;
  std::vector<Scheduled> unscheduled;
};

// A drawable whose answers a test sets, and which counts what it is told.
class Probe : public Drawable {
 public:
  void draw(Canvas&) override { draws++; }
  void setAlpha(int a) override { alpha = a; }
  int getAlpha() const override { return alpha; }
  void setColorFilter(std::shared_ptr<ColorFilter> f) override { filter = std::move(f); }
  int getIntrinsicWidth() const override { return width; }
  int getIntrinsicHeight() const override { return height; }
  bool getPadding(Rect& out) const override {
    out = padding;
    return hasPadding;
  }
  bool isStateful() const override { return stateful; }
  void jumpToCurrentState() override { jumps++; }
  void onBoundsChange(const Rect&) override { boundsChanges++; }
  bool onStateChange(const std::vector<int>&) override {
    stateChanges++;
    return stateful;
  }
  bool onLevelChange(int) override {
    levelChanges++;
    return levelAnswer;
  }

  int alpha = 255;
  std::shared_ptr<ColorFilter> filter;
  int width = -1, height = -1;
  Rect padding;
  bool hasPadding = false;
  bool stateful = false;
  bool levelAnswer = false;
  int draws = 0, jumps = 0, boundsChanges = 0, stateChanges = 0, levelChanges = 0;
};

inline std::shared_ptr<Bitmap> surface(int w, int h) {
  return Bitmap::createBitmap(w, h, Bitmap::ARGB_8888);
}

// The stored premultiplied 0xAARRGGBB word of a pixel.
inline uint32_t px(const std::shared_ptr<Bitmap>& b, int x, int y) {
  return b->pixelsBGRA()[y * (b->stride() / 4) + x];
}

inline uint32_t premul(uint32_t argb) { return gfx::premultiplyColor(argb); }

// Within 1 per channel (the rasteriser rounds).
inline ::testing::AssertionResult near(uint32_t got, uint32_t want) {
  for (int s = 0; s < 32; s += 8) {
    int g = static_cast<int>((got >> s) & 0xFF), w = static_cast<int>((want >> s) & 0xFF);
    if (std::abs(g - w) > 1) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "got 0x%08X want 0x%08X", got, want);
      return ::testing::AssertionFailure() << buf;
    }
  }
  return ::testing::AssertionSuccess();
}

// The box of pixels with any alpha: left, top, right, bottom (exclusive).
inline Rect painted(const std::shared_ptr<Bitmap>& b) {
  Rect r(1 << 30, 1 << 30, -1, -1);
  for (int y = 0; y < b->getHeight(); y++) {
    for (int x = 0; x < b->getWidth(); x++) {
      if (px(b, x, y) >> 24) {
        r.left = std::min(r.left, x);
        r.top = std::min(r.top, y);
        r.right = std::max(r.right, x + 1);
        r.bottom = std::max(r.bottom, y + 1);
      }
    }
  }
  if (r.right < 0) r.setEmpty();
  return r;
}

inline std::string str(const Rect& r) {
  return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " +
         std::to_string(r.right) + ", " + std::to_string(r.bottom) + ")";
}

}  // namespace droid::testing
