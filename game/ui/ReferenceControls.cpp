// The controls placed on reference windows: labels in named text styles
// (ordinary texts and outlined titles), hit areas, painted tab buttons, check
// boxes, text inputs and the disabled look.

#include <algorithm>
#include <cmath>
#include <utility>

#include "droid/graphics/bitmap.h"
#include "droid/graphics/drawable.h"
#include "droid/graphics/paint.h"
#include "droid/lang/casemap.h"
#include "droid/lang/exceptions.h"
#include "droid/lang/jstr.h"
#include "droid/view/edit_text.h"
#include "droid/view/image_view.h"
#include "droid/view/text_view.h"
#include "droid/view/view_misc.h"
#include "game/art/RarityArt.h"
#include "game/common/Saturated.h"
#include "game/i18n/I18n.h"
#include "game/session/GameContext.h"
#include "game/session/WindowShell.h"
#include "game/ui/CartoonSkin.h"
#include "game/ui/NativeGameplayWindows.h"
#include "game/ui/ReferenceWindow.h"

namespace orvek {

namespace {

using droid::Gravity;

// The done action, 6, joined with the platform flag 0x10000000 that keeps the keyboard from
// opening its full-screen extract editor.
constexpr int IME_DONE_NO_EXTRACT = 0x10000006;

// Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2, where std::round would give -3.
int nearest(float x) { return static_cast<int>(std::floor(x + 0.5f)); }

// The pressed look shared by hit areas: a rounded ink highlight at 12 %.
std::shared_ptr<droid::Drawable> pressedLook(int ink, float radius) {
  auto pressed = std::make_shared<droid::GradientDrawable>();
  pressed->setColor(CartoonPalette::alpha(ink, 0.12f));
  pressed->setCornerRadius(radius);
  auto states = std::make_shared<droid::StateListDrawable>();
  // The first state set that matches wins and an empty one matches every state, so the pressed
  // look has to be added before the clear one.
  states->addState({droid::StateSet::PRESSED}, pressed);
  states->addState({}, std::make_shared<droid::ColorDrawable>(0));
  return states;
}

}  // namespace

std::shared_ptr<droid::Typeface> ReferenceWindow::font(int weight) {
  return activity->windows().cartoon()->typeface(layout_.optString("font"), weight);
}

namespace {

// A label's paint for the style: at the size it draws, never under the
// smallest size.
droid::Paint labelPaint(ReferenceWindow& window, const droid::JSONObject& style) {
  droid::Paint paint;
  paint.setTypeface(window.font(intOf(style, "weight", 400)));
  paint.setTextSize(
      std::max(window.px(style), static_cast<float>(NativeGameplayWindows::SMALLEST)));
  return paint;
}

}  // namespace

// Measures in real pixels and divides by the window's scale to get layout units: 90 pixels at
// scale 0.5 are 180 units.
float ReferenceWindow::measure(const std::string& text, const droid::JSONObject& style) {
  return labelPaint(*this, style).measureText(text) / scale;
}

// The ascent is negative, so the subtraction adds both parts. Whole pixels are rounded up before
// scaling: ascent -18.5 and descent 5.2 make 23.7, so 24 pixels, or 48 units at scale 0.5. The
// lower bound avoids a division by zero.
float ReferenceWindow::lineHeight(const droid::JSONObject& style) {
  const droid::Paint paint = labelPaint(*this, style);
  return std::ceil(paint.descent() - paint.ascent()) / std::max(scale, 0.0001f);
}

// The colour alone decides on the title look: text() builds the outlined view and styleText()
// takes the title typeface from this same test, so both calls for one label must be given the same
// colour.
bool ReferenceWindow::outlined(int colour) const { return colour == palette.onColor; }

void ReferenceWindow::styleText(droid::TextView& view, const droid::JSONObject& style) {
  styleText(view, style, color(style.optString("color")));
}

// Titles take the title font at weight 400, whatever weight the style names; their stroke comes
// from text().
void ReferenceWindow::styleText(droid::TextView& view, const droid::JSONObject& style, int colour) {
  if (outlined(colour)) {
    view.setTypeface(
        activity->windows().cartoon()->typeface(o(layout_, "titleFont").optString("family"), 400));
  } else {
    view.setTypeface(font(intOf(style, "weight", 400)));
  }
  view.setTextColor(colour);
  view.setIncludeFontPadding(false);
  view.setTextSize(0, px(style));
  view.setPadding(0, 0, 0, 0);
}

// Creates the view but leaves it unstyled; label() runs styleText() on it next. The stroke width
// is a share of the text size, so the outline shrinks with the window.
std::shared_ptr<droid::TextView> ReferenceWindow::text(const droid::JSONObject& style, int colour) {
  if (!outlined(colour)) return std::make_shared<droid::TextView>(activity);
  const droid::JSONObject titleFont = o(layout_, "titleFont");
  const float size = px(style);
  return std::make_shared<CartoonSkin::Outlined>(
      activity, color(titleFont.optString("stroke")),
      size * static_cast<float>(titleFont.optDouble("strokeWidth", 0)), 0.08f * size);
}

std::shared_ptr<droid::TextView> ReferenceWindow::label(const std::string& text,
                                                        const droid::JSONObject& style, float x,
                                                        float y, float w, float h) {
  return label(text, style, x, y, w, h, nullptr, nullptr);
}

std::shared_ptr<droid::TextView> ReferenceWindow::label(const std::string& text,
                                                        const droid::JSONObject& style, float x,
                                                        float y, float w, float h, int colour) {
  return label(text, style, x, y, w, h, &colour, nullptr);
}

std::shared_ptr<droid::TextView> ReferenceWindow::label(const std::string& text,
                                                        const droid::JSONObject& style, float x,
                                                        float y, float w, float h,
                                                        const int* colour,
                                                        const std::string* align) {
  const int lines = intOf(style, "lines", 1);
  const std::string shown =
      style.optBoolean("upper", false)
          ? droid::jstr::toUpperCase(text, droid::Locale(activity->i18n->code()))
          : text;
  const int c = colour ? *colour : color(style.optString("color"));
  auto view = this->text(style, c);
  if (colour) {
    styleText(*view, style, *colour);
  } else {
    styleText(*view, style);
  }
  view->setText(shown);
  view->setMaxLines(std::max(1, lines));
  if (lines <= 1) view->setHorizontallyScrolling(false);
  view->setGravity(gravity(align ? *align : style.optString("align", "left")) |
                   Gravity::CENTER_VERTICAL);
  // However small the window is drawn, its texts are not drawn under the
  // smallest size.
  const int s = nearest(px(style));
  NativeGameplayWindows::autoSize(view.get(), nearest(static_cast<float>(s) * 0.5f), s);
  atView(view, x, y, w, h);
  return view;
}

std::shared_ptr<droid::TextView> ReferenceWindow::label(const std::string& text,
                                                        const droid::JSONObject& style) {
  const std::vector<float> r = rect(style);
  return label(text, style, r[0], r[1], r[2], r[3]);
}

std::shared_ptr<droid::TextView> ReferenceWindow::text(const std::string& text, float x, float y,
                                                       float w, float h, float size, int colour,
                                                       int weight) {
  droid::JSONObject style;
  style.put("size", static_cast<double>(size));
  style.put("weight", weight);
  style.put("color", CartoonPalette::hex(colour));
  const std::string left = "left";
  return label(text, style, x, y, w, h, &colour, &left);
}

std::shared_ptr<droid::TextView> ReferenceWindow::group(const std::string& name,
                                                        const std::vector<float>& size, float gap,
                                                        const std::string& text,
                                                        const droid::JSONObject& style,
                                                        const std::vector<float>& rect) {
  const int colour = color(style.optString("color"));
  return group(name, size, gap, text, style, rect, colour);
}

// Picture, gap and caption are centred as one in the rectangle. Take a rectangle 200 wide, a
// picture 40 wide and a gap of 10: the room is 126. A caption of 100 fits, the whole is 150 wide
// and the picture starts 25 in. A caption of 180 gets the factor 0.7 and a width of 126, so the
// whole is 176 wide and starts 12 in.
std::shared_ptr<droid::TextView> ReferenceWindow::group(
    const std::string& name, const std::vector<float>& size, float gap, const std::string& text,
    const droid::JSONObject& style, const std::vector<float>& rect, int colour) {
  const float t = measure(text, style);
  const float aw = size.at(0), ah = size.at(1);
  const float x = rect.at(0), y = rect.at(1), w = rect.at(2), h = rect.at(3);
  const float room = w - aw - gap - 24;
  float factor = 1;
  float captionWidth = t;
  if (t > room) {
    // With an empty text and a picture wider than the rectangle, t is 0 and the room is negative;
    // the check keeps that case from dividing by zero.
    factor = t > 0 ? room / t : 1;
    captionWidth = t * factor;
  }
  const float artLeft = x + (w - (aw + gap + captionWidth)) * 0.5f;
  art(name, artLeft, y + (h - ah) * 0.5f, aw, ah);
  const std::string left = "left";
  auto caption = label(text, style, artLeft + aw + gap, y, captionWidth + 4, h, &colour, &left);
  // label() has set up automatic sizing, under which a view ignores a set text size, so it is
  // switched off before the shrunk size goes in. The lower bound of 1 pixel also catches a zero or
  // negative factor.
  caption->setAutoSizeTextTypeWithDefaults(0);
  caption->setTextSize(0, std::max(1.0f, px(style) * factor));
  return caption;
}

// Draws nothing until it is pressed, so it can lie over art and labels. Callers may tag the
// returned view or hand it to disabled().
std::shared_ptr<droid::View> ReferenceWindow::hit(float x, float y, float w, float h,
                                                  const std::string& name, droid::Runnable action) {
  auto view = std::make_shared<droid::View>(activity);
  view->setClickable(true);
  view->setFocusable(true);
  view->contentDescription = name;
  view->setForeground(pressedLook(palette.ink, static_cast<float>(p(16))));
  view->setOnClickListener([action = std::move(action)](droid::View*) {
    // A copy: the action may close the window that holds this listener.
    const droid::Runnable run = action;
    run.run();
  });
  atView(view, x, y, w, h);
  return view;
}

std::shared_ptr<droid::View> ReferenceWindow::hit(const std::vector<float>& rect,
                                                  const std::string& name, droid::Runnable action) {
  return hit(rect.at(0), rect.at(1), rect.at(2), rect.at(3), name, std::move(action));
}

std::shared_ptr<droid::View> ReferenceWindow::button(const std::string& text,
                                                     const std::string& kind, float x, float y,
                                                     float w, float h, float size,
                                                     droid::Runnable action) {
  const bool gold = droid::jstr::startsWith(kind, "gold") || kind == "tab-gold";
  const droid::JSONArray slice = o(arts, "tab").optJSONArray("slice");
  art3(gold ? "tab-gold" : "tab-purple", x, y, w, h, slice);
  droid::JSONObject style;
  style.put("size", static_cast<double>(size));
  style.put("weight", 700);
  style.put("color", CartoonPalette::hex(palette.ink));
  style.put("align", "center");
  const std::string center = "center";
  // The caption keeps 20 units clear of each end, so a tab 200 wide leaves it 160.
  label(text, style, x + 20, y, w - 40, h, nullptr, &center);
  return hit(x, y, w, h, text, std::move(action));
}

// --- Check boxes ----------------------------------------------------------------------------

ReferenceWindow::Check::Check(ReferenceWindow& window, float x, float y,
                              const std::vector<float>& onOffset,
                              const std::vector<float>& offOffset, float factor) {
  // The bitmaps are read for their sizes. The two pictures may differ, so each has its own offset
  // and is drawn at its own pixel size times factor: 48 pixels at 0.5 become 24 units.
  const auto onArt = window.bitmap("checkbox-on");
  const auto offArt = window.bitmap("checkbox-off");
  on = window.art("checkbox-on", x + onOffset.at(0), y + onOffset.at(1),
                  static_cast<float>(onArt->getWidth()) * factor,
                  static_cast<float>(onArt->getHeight()) * factor);
  off = window.art("checkbox-off", x + offOffset.at(0), y + offOffset.at(1),
                   static_cast<float>(offArt->getWidth()) * factor,
                   static_cast<float>(offArt->getHeight()) * factor);
  // An empty action lets toggle() run before an owner has given its own.
  changed = droid::Runnable([] {});
}

// Does not run changed, so code can set the box without triggering the owner's action. The hidden
// picture is invisible rather than gone and keeps its place.
void ReferenceWindow::Check::set(bool value) {
  ticked = value;
  on->setVisibility(value ? droid::View::VISIBLE : droid::View::INVISIBLE);
  off->setVisibility(value ? droid::View::INVISIBLE : droid::View::VISIBLE);
}

// The new state is stored before the owner's action runs, so that action reads the new value from
// ticked.
void ReferenceWindow::Check::toggle() {
  set(!ticked);
  const droid::Runnable run = changed;
  run.run();
}

std::shared_ptr<ReferenceWindow::Check> ReferenceWindow::newCheck(
    bool ticked, float x, float y, const std::vector<float>& onOffset,
    const std::vector<float>& offOffset, const std::string& name, float factor) {
  auto check = std::make_shared<Check>(*this, x, y, onOffset, offOffset, factor);
  const auto offArt = bitmap("checkbox-off");
  // The tap area surrounds the unticked picture with 10 more units on each side: 40 pixels at
  // factor 1 give 60 units. Its action shares ownership of the box, which therefore lives as long
  // as the listener does.
  const auto area = hit(x + offOffset.at(0) - 10, y + offOffset.at(1) - 10,
                        static_cast<float>(offArt->getWidth()) * factor + 20,
                        static_cast<float>(offArt->getHeight()) * factor + 20, name,
                        droid::Runnable([check] { check->toggle(); }));
  area->setTag(droid::Obj(name));
  check->set(ticked);
  return check;
}

// --- Inputs and the disabled look --------------------------------------------------------------

std::shared_ptr<droid::EditText> ReferenceWindow::input(const std::string& text,
                                                        const droid::JSONObject& style, float x,
                                                        float y, float w, float h,
                                                        const std::string& hint) {
  auto field = std::make_shared<droid::EditText>(activity);
  // Must come before the size below, since styleText() sets a size without the lower bound.
  styleText(*field, style);
  // However small the window is drawn, what is typed and the hint are not
  // drawn under the smallest size.
  field->setTextSize(0, std::max(px(style), static_cast<float>(NativeGameplayWindows::SMALLEST)));
  field->setText(text);
  field->setHint(droid::CharSequence(hint));
  if (style.has("hint")) field->setHintTextColor(color(style.optString("hint")));
  field->setSingleLine(true);
  field->setBackground(nullptr);
  field->setSelectAllOnFocus(true);
  field->setGravity(gravity(style.optString("align", "left")) | Gravity::CENTER_VERTICAL);
  field->setImeOptions(IME_DONE_NO_EXTRACT);
  atView(field, x, y, w, h);
  return field;
}

std::shared_ptr<droid::Drawable> ReferenceWindow::itemArt(const droid::JSONObject& item, float w,
                                                          float h) {
  const std::string name = item.has("id") ? item.optString("id") : item.optString("icon");
  const std::string message = "Missing item art: " + name;
  std::shared_ptr<droid::Drawable> picture;
  try {
    const std::shared_ptr<droid::Bitmap> bitmap = activity->icon(item);
    if (bitmap) {
      // Compared in screen pixels, and one side is enough: a bitmap of 128 by 128 counts as larger
      // in a place of 90 by 140.
      const bool larger = bitmap->getWidth() > p(w) || bitmap->getHeight() > p(h);
      picture = activity->itemDrawable(item, larger);
    }
  } catch (const std::exception&) {
    throw droid::IllegalStateException(message, std::current_exception());
  }
  // Reached with nothing when the bitmap, or the drawable made from it, is null, so callers get a
  // picture or an exception, not null.
  if (!picture) throw droid::IllegalStateException(message);
  return picture;
}

std::shared_ptr<droid::ImageView> ReferenceWindow::icon(const droid::JSONObject& item, float x,
                                                        float y, float w, float h) {
  // Fetched before the image view is placed: if the art is missing, the exception leaves no empty
  // view in the window.
  const std::shared_ptr<droid::Drawable> picture = itemArt(item, w, h);
  const std::shared_ptr<droid::ImageView> view = image(x, y, w, h);
  view->setImageDrawable(picture);
  return view;
}

void ReferenceWindow::markRarity(droid::View& view, const droid::JSONObject& item) {
  // The frame follows the shorter side in the layout parameters, so the view has to be placed
  // first. An 80 by 100 view gives 4 and, from 9.6, 10. Without parameters both come to 0.
  const auto& params = view.getLayoutParams();
  const int m = params ? std::min(params->width, params->height) : 0;
  view.setForeground(RarityArt::frame(item, 0, palette.ink, nearest(static_cast<float>(m) * 0.05f),
                                      nearest(static_cast<float>(m) * 0.12f)));
}

std::shared_ptr<droid::View> ReferenceWindow::disabled(
    const std::vector<float>& rect, const std::shared_ptr<droid::View>& control) {
  // A null control gets the look alone. The cover laid on top has no tap handling of its own, and
  // taking it away does not enable the control again.
  if (control) control->setEnabled(false);
  auto cover = std::make_shared<droid::GradientDrawable>();
  cover->setColor(CartoonPalette::alpha(palette.paper, 0.45f));
  cover->setCornerRadius(static_cast<float>(p(14)));
  auto layer = std::make_shared<droid::View>(activity);
  layer->setBackground(cover);
  atView(layer, rect.at(0), rect.at(1), rect.at(2), rect.at(3));
  return layer;
}

}  // namespace orvek
