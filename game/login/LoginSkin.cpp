/*
 * Builds the views and backgrounds of the pre-game screens from the colours, typefaces and unit of
 * one skin. The view builders share styleButton() for captions and chunky() for raised
 * backgrounds, and chunky() in turn stacks several face() gradients, one for each button state.
 * Check marks and chevrons are drawn as Stroke lines that scale with their bounds. Nothing is
 * cached: a call makes fresh objects, and the click actions are copied into the listeners.
 */
#include "game/login/LoginSkin.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "droid/graphics/canvas.h"
#include "droid/graphics/geometry.h"
#include "droid/graphics/paint.h"
#include "droid/view/buttons.h"
#include "droid/view/edit_text.h"
#include "droid/view/progress.h"
#include "droid/view/text_view.h"
#include "game/core/MainActivity.h"

namespace orvek::login {

namespace {

// The platform's attribute ids for view states; a negated id in a state list asks for the state to
// be off.
constexpr int STATE_PRESSED = 0x010100A7;
constexpr int STATE_ENABLED = 0x0101009E;

// A stroked polyline in unit coordinates (0..1 of the bounds).
class Stroke : public droid::Drawable {
 public:
  // The width is in pixels and does not scale with the bounds, unlike the points. The size is what
  // the drawable reports as its natural size, where -1 means it has none.
  Stroke(int color, float width, std::vector<std::pair<float, float>> points, int size)
      : color_(color), width_(width), points_(std::move(points)), size_(size) {}
  void draw(droid::Canvas& canvas) override {
    const droid::Rect& b = getBounds();
    // Empty bounds give nothing to scale into, and one point makes no line.
    if (b.width() <= 0 || b.height() <= 0 || points_.size() < 2) return;
    droid::Paint paint;
    paint.setAntiAlias(true);
    paint.setColor(color_);
    paint.setStyle(droid::Paint::STROKE);
    paint.setStrokeWidth(width_);
    paint.setStrokeCap(droid::Paint::ROUND);
    paint.setStrokeJoin(droid::Paint::ROUND_JOIN);
    droid::Path path;
    for (size_t i = 0; i < points_.size(); ++i) {
      // A point is scaled by the bounds and then moved to their corner: with left 10 and width 20,
      // 0.5 lands on 20.
      const float x = static_cast<float>(b.left) + points_[i].first * static_cast<float>(b.width());
      const float y =
          static_cast<float>(b.top) + points_[i].second * static_cast<float>(b.height());
      if (i == 0) {
        path.moveTo(x, y);
      } else {
        path.lineTo(x, y);
      }
    }
    canvas.drawPath(path, paint);
  }
  void setAlpha(int) override {}
  void setColorFilter(std::shared_ptr<droid::ColorFilter>) override {}
  // The platform's value for translucent, since the area around the line shows what lies behind
  // it.
  int getOpacity() const override { return -3; }
  int getIntrinsicWidth() const override { return size_; }
  int getIntrinsicHeight() const override { return size_; }

 private:
  int color_;
  float width_;
  std::vector<std::pair<float, float>> points_;
  int size_;
};

// The gradient with an ink outline behind buttons and the ribbon. A darken of 0.12 takes 12% off
// the red, green and blue of a local copy of the colours, so the skin's own stay as they are.
std::shared_ptr<droid::GradientDrawable> face(CartoonSkin& skin, CartoonSkin::Kind kind,
                                              float radius, float darken) {
  std::vector<int> colors = skin.colors(kind);
  if (darken > 0) {
    for (int& c : colors) {
      const auto shade = [darken](int v) {
        // A factor between 0 and 1 keeps the channel within 0 to 255, so the shifts below cannot
        // spill into a neighbour: 200 at 0.12 becomes 176.
        return static_cast<int>(std::lround(v * (1 - darken)));
      };
      c = (c & static_cast<int>(0xFF000000u)) | (shade((c >> 16) & 0xFF) << 16) |
          (shade((c >> 8) & 0xFF) << 8) | shade(c & 0xFF);
    }
  }
  // The gradient gets at least two colours: a single one is doubled, and an empty list falls back
  // to cream.
  if (colors.size() < 2) colors.resize(2, colors.empty() ? skin.palette.cream : colors[0]);
  auto drawable =
      std::make_shared<droid::GradientDrawable>(droid::GradientDrawable::TOP_BOTTOM, colors);
  drawable->setCornerRadius(static_cast<float>(skin.u(radius)));
  // A small unit may round the outline down to nothing, so it is held at one pixel or more.
  drawable->setStroke(std::max(1, skin.u(3)), skin.palette.ink);
  return drawable;
}

void styleButton(CartoonSkin& skin, droid::Button& button, int color, float size) {
  button.setAllCaps(false);
  button.setTypeface(skin.text(900));
  // Unit 0 means pixels, so the text follows the skin's unit and not the system's font scale.
  button.setTextSize(0, size * skin.unit());
  button.setTextColor(CartoonSkin::enabledColors(color));
  button.setIncludeFontPadding(false);
  button.setGravity(17);
  // The bottom padding is 2 units larger than the top one, which lifts the caption a little above
  // the middle.
  button.setPadding(skin.u(14), skin.u(8), skin.u(14), skin.u(10));
}

}  // namespace

std::shared_ptr<droid::TextView> label(CartoonSkin& skin, const std::string& text, float size,
                                       int color, int weight) {
  auto view = std::make_shared<droid::TextView>(skin.activity);
  view->setText(text);
  view->setTypeface(skin.text(weight));
  view->setTextSize(0, size * skin.unit());
  view->setTextColor(color);
  view->setIncludeFontPadding(false);
  return view;
}

std::shared_ptr<droid::TextView> title(CartoonSkin& skin, const std::string& text, float size) {
  auto view = std::make_shared<droid::TextView>(skin.activity);
  view->setText(text);
  view->setTypeface(skin.title());
  view->setTextSize(0, size * skin.unit());
  view->setTextColor(skin.palette.ink);
  view->setSingleLine(true);
  view->setGravity(17);
  // The text shrinks in steps of one pixel down to half its size. With size 20 and unit 2 the
  // range is 20 to 40 pixels; the two lower limits keep it positive and not empty, as the platform
  // demands.
  view->setAutoSizeTextTypeUniformWithConfiguration(
      std::max(1, static_cast<int>(size * 0.5f * skin.unit())),
      std::max(2, static_cast<int>(size * skin.unit())), 1, 0);
  return view;
}

std::shared_ptr<droid::GradientDrawable> box(CartoonSkin& skin, int color, float stroke,
                                             float radius) {
  auto drawable = std::make_shared<droid::GradientDrawable>();
  drawable->setColor(color);
  drawable->setCornerRadius(static_cast<float>(skin.u(radius)));
  if (stroke > 0) drawable->setStroke(std::max(1, skin.u(stroke)), skin.palette.ink);
  return drawable;
}

std::shared_ptr<droid::Drawable> fieldBox(CartoonSkin& skin) {
  return box(skin, static_cast<int>(0xFFFFFBEEu), 3, 14);
}

std::shared_ptr<droid::EditText> field(CartoonSkin& skin, const std::string& hint) {
  auto input = std::make_shared<droid::EditText>(skin.activity);
  input->setSingleLine(true);
  input->setHint(droid::CharSequence(hint));
  input->setHintTextColor(skin.palette.hint);
  input->setTextColor(skin.palette.ink);
  input->setTypeface(skin.text(700));
  input->setTextSize(0, 16 * skin.unit());
  input->setBackground(fieldBox(skin));
  return input;
}

std::shared_ptr<droid::Button> button(CartoonSkin& skin, const std::string& text,
                                      CartoonSkin::Kind kind, droid::Runnable onClick) {
  auto view = std::make_shared<droid::Button>(skin.activity);
  view->setText(text);
  // The Base face takes the ink caption, and the other kinds take the palette's colour for
  // coloured faces.
  styleButton(skin, *view,
              kind == CartoonSkin::Kind::Base ? skin.palette.ink : skin.palette.onColor, 17);
  pressOn(*view, chunky(skin, kind, 18, 4));
  view->setOnClickListener([onClick](droid::View*) { onClick.run(); });
  return view;
}

std::shared_ptr<droid::Button> choice(CartoonSkin& skin, const std::string& caption, bool selected,
                                      droid::Runnable action) {
  auto view = std::make_shared<droid::Button>(skin.activity);
  view->setText(caption);
  styleButton(skin, *view, skin.palette.ink, 14);
  pressOn(*view, selected ? chunky(skin, CartoonSkin::Kind::Gold, 14, 3)
                          : chunky(skin, CartoonSkin::Kind::Base, 14, 3));
  const int size = skin.u(14);
  // An unselected choice shows an empty box with a clear fill. It has the same size as the check
  // mark, so the caption does not move when the selection changes.
  std::shared_ptr<droid::Drawable> mark =
      selected ? check(skin.palette.ink, static_cast<float>(size)) : box(skin, 0, 2, 4);
  // setCompoundDrawables uses the bounds a drawable already has, so they are set first; with empty
  // bounds the check mark would draw nothing.
  mark->setBounds(0, 0, size, size);
  view->setCompoundDrawables(mark, nullptr, nullptr, nullptr);
  view->setCompoundDrawablePadding(skin.u(4));
  view->setSelected(selected);
  view->setOnClickListener([action](droid::View*) { action.run(); });
  return view;
}

std::shared_ptr<droid::Button> tab(CartoonSkin& skin, const std::string& text, bool selected,
                                   droid::Runnable action) {
  auto view = std::make_shared<droid::Button>(skin.activity);
  view->setText(text);
  styleButton(skin, *view, selected ? skin.palette.onColor : skin.palette.ink, 16);
  pressOn(*view, chunky(skin, selected ? CartoonSkin::Kind::Gold : CartoonSkin::Kind::Base, 14, 3));
  view->setSelected(selected);
  view->setOnClickListener([action](droid::View*) { action.run(); });
  return view;
}

std::shared_ptr<droid::ProgressBar> bar(CartoonSkin& skin, int color) {
  auto view = std::make_shared<droid::ProgressBar>(skin.activity, nullptr,
                                                   droid::ProgressBar::HORIZONTAL_STYLE);
  view->setProgressTintList(droid::ColorStateList::valueOf(color));
  view->setBackground(box(skin, skin.palette.cream, 2, 8));
  return view;
}

std::shared_ptr<droid::Drawable> frame(CartoonSkin& skin) {
  return box(skin, skin.palette.cream, 4, 22);
}

std::shared_ptr<droid::Drawable> backdrop(CartoonSkin& skin) {
  auto drawable = std::make_shared<droid::GradientDrawable>(
      droid::GradientDrawable::TOP_BOTTOM,
      std::vector<int>{CartoonPalette::alpha(skin.palette.ink, 0.85f), skin.palette.ink});
  return drawable;
}

std::shared_ptr<droid::View> ribbon(CartoonSkin& skin, const std::string& text, float size) {
  std::shared_ptr<droid::TextView> view = title(skin, text, size);
  // title() colours its text in ink, so the white is set after it.
  view->setTextColor(static_cast<int>(0xFFFFFFFFu));
  auto art = face(skin, CartoonSkin::Kind::Red, 12, 0);
  view->setBackground(art);
  view->setPadding(skin.u(24), 0, skin.u(24), skin.u(4));
  return view;
}

std::shared_ptr<droid::Drawable> chunky(CartoonSkin& skin, CartoonSkin::Kind kind, float radius,
                                        float) {
  // A state list shows the first entry that matches, so the empty one, which matches in any state,
  // has to come last.
  auto list = std::make_shared<droid::StateListDrawable>();
  list->addState({STATE_PRESSED}, face(skin, kind, radius, 0.12f));
  auto disabled = face(skin, kind, radius, 0);
  // The disabled face is a drawable of its own because the alpha of 140 out of 255 would otherwise
  // dim the resting face too.
  disabled->setAlpha(140);
  list->addState({-STATE_ENABLED}, disabled);
  list->addState({}, face(skin, kind, radius, 0));
  return list;
}

void pressOn(droid::View& view, std::shared_ptr<droid::Drawable> drawable) {
  view.setBackground(std::move(drawable));
}

// The line is 15% of the size wide: at size 20 it is 3 pixels and turns at about (8.4, 15.2).
std::shared_ptr<droid::Drawable> check(int color, float size) {
  return std::make_shared<Stroke>(
      color, 0.15f * size,
      std::vector<std::pair<float, float>>{{0.18f, 0.52f}, {0.42f, 0.76f}, {0.84f, 0.26f}},
      static_cast<int>(size));
}

// The two directions mirror each other around the middle. The size of -1 leaves the extent to the
// view that shows it.
std::shared_ptr<droid::Drawable> chevron(int color, float width, bool right) {
  std::vector<std::pair<float, float>> points =
      right ? std::vector<std::pair<float, float>>{{0.35f, 0.2f}, {0.68f, 0.5f}, {0.35f, 0.8f}}
            : std::vector<std::pair<float, float>>{{0.65f, 0.2f}, {0.32f, 0.5f}, {0.65f, 0.8f}};
  return std::make_shared<Stroke>(color, width, std::move(points), -1);
}

}  // namespace orvek::login
