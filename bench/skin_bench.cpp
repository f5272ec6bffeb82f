// The cartoon skin on the real game activity at 1280 x 720: a framed window
// with its ribbon, close button and 20 raised buttons, repainted whole each
// frame, against the same window built from the framework's own widgets (a
// plain rounded panel and material buttons). And the skin's drawables alone
// on a canvas, with the allocations made while they draw, against the bare
// canvas calls they make. Allocations are counted by a replaced operator new.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bench/counting_new.h"
#include "bench/support/game_activity.h"
#include "droid/app/ui_host.h"
#include "droid/graphics/bitmap.h"
#include "droid/graphics/canvas.h"
#include "droid/view/buttons.h"
#include "droid/view/linear_layout.h"
#include "droid/view/text_view.h"
#include "droid/view/view_group.h"
#include "game/core/MainActivity.h"
#include "game/ui/CartoonSkin.h"
#include "support/temp_dir.h"

namespace {

using orvek::CartoonSkin;
using orvek::MainActivity;

// The grid is four rows of five, and the five is also written out in addButtons and in Drawables,
// so changing this count alone would break the numbering and the placing of the buttons.
constexpr int kButtons = 20;

// The game activity over a private data folder and an install folder that
// links the source tree's assets, as the client starts it (no network).
struct Game {
  // The data and install folders are members with initialisers, so they exist before this body
  // starts the activity. Both windows are built here once and kept, so no benchmark times their
  // construction.
  Game() {
    host = bench_support::typefacesOnHost();
    activity = bench_support::startActivity({});
    skinned = skinWindow();
    plain = plainWindow();
  }

  std::shared_ptr<droid::View> skinWindow() {
    auto skin = activity->cartoon();
    auto root = std::make_shared<droid::FrameLayout>(activity.get());
    root->setBackground(CartoonSkin::backdrop());
    auto panel = activity->col();
    panel->setBackground(skin->frame());
    panel->setPadding(56, 40, 56, 40);
    auto heading = activity->row();
    heading->setGravity(17);
    activity->space(heading.get(), skin->ribbon("Mercador", 26), -2, 62);
    activity->space(heading.get(), skin->close({}), 48, 51);
    activity->space(panel.get(), heading, -1, -2);
    // The kinds repeat in steps of three: items 1, 4 and 7 share kind 0, items 2, 5 and 8 kind 1.
    // The lambda may capture by reference because addButtons calls it before returning and doesn't
    // keep it.
    addButtons(panel.get(), [&](int i) -> std::shared_ptr<droid::View> {
      return skin->button("Item " + std::to_string(i + 1), static_cast<CartoonSkin::Kind>(i % 3),
                          {});
    });
    return place(root, panel);
  }

  // Padding, title height, button grid and placing match skinWindow, so the two repaint times
  // differ by the backgrounds and widgets. There is no close button on this side.
  std::shared_ptr<droid::View> plainWindow() {
    auto root = std::make_shared<droid::FrameLayout>(activity.get());
    root->setBackgroundColor(static_cast<int>(0xFF2A1A0Eu));
    auto panel = activity->col();
    auto box = std::make_shared<droid::GradientDrawable>();
    box->setColor(static_cast<int>(0xFFFBF3DAu));
    box->setStroke(6, static_cast<int>(0xFF2B1A10u));
    box->setCornerRadius(24);
    panel->setBackground(box);
    panel->setPadding(56, 40, 56, 40);
    auto title = std::make_shared<droid::TextView>(activity.get());
    title->setText("Mercador");
    title->setTextSize(0, 26);
    title->setGravity(17);
    activity->space(panel.get(), title, -1, 62);
    addButtons(panel.get(), [&](int i) -> std::shared_ptr<droid::View> {
      auto button = std::make_shared<droid::Button>(activity.get());
      button->setText("Item " + std::to_string(i + 1));
      return button;
    });
    return place(root, panel);
  }

  // Calls make once per cell, row by row, with a running index: row 2, column 3 gives 2 * 5 + 3 =
  // 13, which the callers label "Item 14".
  template <class Make>
  void addButtons(droid::LinearLayout* panel, Make make) {
    for (int r = 0; r < 4; ++r) {
      auto row = activity->row();
      for (int c = 0; c < kButtons / 4; ++c) activity->space(row.get(), make(r * 5 + c), 170, -2);
      activity->space(panel, row, -1, -2);
    }
  }

  std::shared_ptr<droid::View> place(const std::shared_ptr<droid::FrameLayout>& root,
                                     const std::shared_ptr<droid::View>& panel) {
    // Centres the panel in 1280 x 720: (1280 - 1040) / 2 = 120 and (720 - 600) / 2 = 60. Drawables
    // repeats the resulting bounds as literals, so both must change together.
    auto lp = std::make_shared<droid::FrameLayout::LayoutParams>(1040, 600);
    lp->leftMargin = 120;
    lp->topMargin = 60;
    root->addView(panel, lp);
    return root;
  }

  // Shows the window and lets its layout and state animations settle.
  void show(const std::shared_ptr<droid::View>& root) {
    activity->setContentView(root);
    std::vector<droid::Rect> out;
    host->render(out);
    // The cap stops an animation that never ends from hanging the benchmark. With the render
    // above, that makes at most 101 frames.
    for (int i = 0; i < 100 && host->needsFrame(); ++i) host->render(out);
  }

  // Declared before the activity so that the folders are made first and, in a destructor, would be
  // removed last.
  testing_support::PrivateDataHome home{"orvek-bench-data"};
  bench_support::InstallFolder install{"orvek-bench-install"};
  droid::UiHost* host = nullptr;
  std::shared_ptr<MainActivity> activity;
  std::shared_ptr<droid::View> skinned;
  std::shared_ptr<droid::View> plain;
};

Game& game() {
  // Made on first use, shared by the benchmarks and never deleted, so no activity teardown runs at
  // process exit.
  static Game* g = new Game();
  return *g;
}

void repaint(benchmark::State& state, const std::shared_ptr<droid::View>& root) {
  Game& g = game();
  g.show(root);
  std::vector<droid::Rect> out;
  // Read after show, so that the allocations of layout and settling stay out of the count.
  const long long before = allocations.load();
  for (auto _ : state) {
    // Marks the whole view dirty on each pass, so render repaints the full window and not just
    // what changed since the last frame.
    g.host->addDirty(droid::Rect(0, 0, 1280, 720));
    g.host->render(out);
  }
  countAllocations(state, before);
}

void BM_SkinWindowRepaint(benchmark::State& state) { repaint(state, game().skinned); }
BENCHMARK(BM_SkinWindowRepaint)->Unit(benchmark::kMillisecond);

void BM_PlainWindowRepaint(benchmark::State& state) { repaint(state, game().plain); }
BENCHMARK(BM_PlainWindowRepaint)->Unit(benchmark::kMillisecond);

// The window's drawables, placed as in the window, drawn straight onto a
// 1280 x 720 canvas.
struct Drawables {
  Drawables() {
    auto skin = game().activity->cartoon();
    frame = skin->frame();
    // The panel's place in the window: 120 + 1040 = 1160 and 60 + 600 = 660.
    frame->setBounds(120, 60, 1160, 660);
    ribbon = skin->ribbon();
    ribbon->setBounds(480, 100, 800, 162);
    close = std::make_shared<CartoonSkin::Close>(skin->palette.ink, skin->palette.red,
                                                 skin->text(900), 1.0f);
    close->setBounds(810, 100, 858, 151);
    for (int i = 0; i < kButtons; ++i) {
      auto face = skin->chunky(static_cast<CartoonSkin::Kind>(i % 3), 15, 4);
      // Steps of 176 and 60 leave gaps of 6 and 8 pixels between faces of 170 x 52. Face 7 is in
      // column 2, row 1: x = 180 + 2 * 176 = 532, y = 200 + 60 = 260.
      const int x = 180 + (i % 5) * 176, y = 200 + (i / 5) * 60;
      face->setBounds(x, y, x + 170, y + 52);
      face->setState({0x0101009E});
      faces.push_back(face);
    }
    // The surface is already there, since its member initialiser runs before this body.
    canvas.setBitmap(surface);
  }
  std::shared_ptr<droid::Bitmap> surface =
      droid::Bitmap::createBitmap(1280, 720, droid::Bitmap::ARGB_8888);
  droid::Canvas canvas;
  std::shared_ptr<CartoonSkin::Frame> frame;
  std::shared_ptr<CartoonSkin::Ribbon> ribbon;
  std::shared_ptr<CartoonSkin::Close> close;
  std::vector<std::shared_ptr<CartoonSkin::Chunky>> faces;
};

void BM_SkinDrawables(benchmark::State& state) {
  Drawables d;
  // Nothing has been drawn yet, so whatever a drawable allocates on its first draw is counted too.
  const long long before = allocations.load();
  for (auto _ : state) {
    d.frame->draw(d.canvas);
    d.ribbon->draw(d.canvas);
    d.close->draw(d.canvas);
    for (auto& face : d.faces) face->draw(d.canvas);
  }
  countAllocations(state, before);
}
BENCHMARK(BM_SkinDrawables)->Unit(benchmark::kMillisecond);

// The peer: the same canvas calls, made by hand with shaders made once, so
// that any allocation above this count would be the drawables' own.
void BM_SameCanvasCalls(benchmark::State& state) {
  // Lends its art, shaders and text settings to the calls below. None of its drawables is drawn
  // here, so those fields must already be filled by construction, bounds and state.
  Drawables d;
  const droid::Bitmap& frameArt = *d.frame->art;
  const droid::Bitmap& ribbonArt = *d.ribbon->art;
  droid::Paint filtered(2);
  droid::Paint smooth(3);
  droid::Paint text(3);
  text.setTypeface(d.close->textPaint.getTypeface());
  text.setTextSize(d.close->textPaint.getTextSize());
  text.setTextAlign(droid::Paint::CENTER);
  const std::string cross = "\xC3\x97";
  droid::Rect src(0, 0, 90, 90), dst;
  droid::RectF rect;
  // Two calls for each gap between neighbouring columns and between neighbouring rows, plus five.
  // With 5 columns and 4 rows that is 1 + 8 + 6 + 4 = 19.
  const int frameCalls = 1 + 2 * static_cast<int>(d.frame->columns.size() - 1) +
                         2 * static_cast<int>(d.frame->rows.size() - 1) + 4;
  const long long before = allocations.load();
  for (auto _ : state) {
    for (int i = 0; i < frameCalls; ++i) {
      // Source and target are both 90 x 90, so these copies are unscaled; each lands one pixel
      // further right.
      dst.set(120 + i, 60, 210 + i, 150);
      d.canvas.drawBitmap(frameArt, &src, dst, &filtered);
    }
    for (int i = 0; i < 3; ++i) {
      dst.set(480 + i * 100, 100, 580 + i * 100, 162);
      d.canvas.drawBitmap(ribbonArt, &src, dst, &filtered);
    }
    smooth.setColor(static_cast<int>(0xFF2B1A10u));
    d.canvas.drawCircle(834, 128, 24, smooth);
    d.canvas.drawCircle(834, 125, 24, smooth);
    smooth.setShader(d.close->shader);
    // Radius 21 over 24 leaves a ring of 3 pixels in the flat colour.
    d.canvas.drawCircle(834, 125, 21, smooth);
    // A shader overrides the paint's colour, so it must be cleared before the flat shapes that
    // follow.
    smooth.setShader(nullptr);
    text.setStyle(droid::Paint::STROKE);
    d.canvas.drawText(cross, 834, 135, text);
    // Filled last, so that the glyph covers the inner half of its stroke.
    text.setStyle(droid::Paint::FILL);
    d.canvas.drawText(cross, 834, 135, text);
    for (auto& face : d.faces) {
      const droid::Rect& b = face->getBounds();
      smooth.setColor(static_cast<int>(0xFF2B1A10u));
      // For a face from 200 to 252 the lower shape spans 204 to 252, the upper one 200 to 248, and
      // the shaded one, inset by 3, 203 to 245. Its radius of 12 is 15 - 3, which keeps the border
      // even round the corners.
      rect.set(static_cast<float>(b.left), static_cast<float>(b.top) + 4,
               static_cast<float>(b.right), static_cast<float>(b.bottom));
      d.canvas.drawRoundRect(rect, 15, 15, smooth);
      rect.set(static_cast<float>(b.left), static_cast<float>(b.top), static_cast<float>(b.right),
               static_cast<float>(b.bottom) - 4);
      d.canvas.drawRoundRect(rect, 15, 15, smooth);
      smooth.setShader(face->shader);
      rect.inset(3, 3);
      d.canvas.drawRoundRect(rect, 12, 12, smooth);
      smooth.setShader(nullptr);
    }
  }
  countAllocations(state, before);
}
BENCHMARK(BM_SameCanvasCalls)->Unit(benchmark::kMillisecond);

}  // namespace
