// The skin's factories: panels, raised faces, the press animation and the
// ready-made widgets nearly every window builds from. Each call makes new
// objects; sizes are skin units.

#include <algorithm>
#include <cmath>

#include "droid/lang/casemap.h"
#include "droid/view/animator.h"
#include "droid/view/buttons.h"
#include "droid/view/edit_text.h"
#include "droid/view/progress.h"
#include "droid/view/view_misc.h"
#include "game/i18n/I18n.h"
#include "game/session/GameContext.h"
#include "game/ui/CartoonSkin.h"
#include "game/ui/NativeGameplayWindows.h"

namespace orvek {

namespace {

using droid::Gravity;

// Halves go up, as in CartoonSkin::u, but the argument is already in pixels.
int round(float x) { return static_cast<int>(std::floor(x + 0.5f)); }

// The action moves into the listener, which keeps it for as long as the view holds that listener.
void onClick(droid::View& view, droid::Runnable action) {
  view.setOnClickListener([action = std::move(action)](droid::View*) { action.run(); });
}

}  // namespace

// --- Drawables -------------------------------------------------------------------------

std::shared_ptr<droid::GradientDrawable> CartoonSkin::box(int color, float stroke,
                                                          float radius) const {
  auto drawable = std::make_shared<droid::GradientDrawable>();
  drawable->setShape(droid::GradientDrawable::RECTANGLE);
  drawable->setColor(color);
  drawable->setCornerRadius(radius * unit());
  // The stroke is rounded to whole pixels while the corner radius keeps its fraction. At unit 0.1
  // a stroke of 3 would round to 0, so max keeps it at 1; a stroke of 0 sets none at all.
  if (stroke > 0) drawable->setStroke(std::max(1, u(stroke)), palette.ink);
  return drawable;
}

std::shared_ptr<droid::GradientDrawable> CartoonSkin::group() const {
  return box(static_cast<int>(0xFFFBF3DAu), 3, 18);
}

std::shared_ptr<droid::GradientDrawable> CartoonSkin::field() const {
  return box(static_cast<int>(0xFFFFFBEEu), 3, 14);
}

std::shared_ptr<droid::GradientDrawable> CartoonSkin::dark(float radius) const {
  return box(palette.ink, 0, radius);
}

void CartoonSkin::keepScrollBar(droid::ScrollView& area, int size, float radius, int left, int top,
                                int right, int bottom) const {
  auto thumb = std::make_shared<droid::GradientDrawable>();
  thumb->setColor(CartoonPalette::alpha(palette.ink, 0.55f));
  thumb->setCornerRadius(radius);
  // The insets come out of the bar's own width: a size of 10 with 2 at the left and 3 at the right
  // leaves a thumb 5 pixels wide. None of these numbers is multiplied by unit(), so the caller
  // scales them.
  area.setVerticalScrollbarThumbDrawable(
      std::make_shared<droid::InsetDrawable>(thumb, left, top, right, bottom));
  area.setScrollBarSize(size);
  area.setScrollbarFadingEnabled(false);
}

std::shared_ptr<CartoonSkin::Chunky> CartoonSkin::card() const {
  const float U = unit();
  // Depth and pressed depth are both 4 units, which is what keeps a card at the same height when
  // pressed. The list of stops is empty, as stops() gives for the other two-colour face.
  return std::make_shared<Chunky>(palette.ink,
                                  std::vector<int>{palette.cream, static_cast<int>(0xFFF3E5BFu)},
                                  std::vector<float>{}, 3 * U, 18 * U, 4 * U, 4 * U);
}

std::shared_ptr<CartoonSkin::Chunky> CartoonSkin::chunky(Kind kind, float radius,
                                                         float depth) const {
  const float U = unit();
  // The last argument is the depth left while pressed. At unit 2 a depth of 4 stands 8 pixels high
  // and goes down to 2. The sizes are fixed here in pixels, so a later change of unit needs a new
  // drawable.
  return std::make_shared<Chunky>(palette.ink, colors(kind), stops(kind), 3 * U, radius * U,
                                  depth * U, 1 * U);
}

std::shared_ptr<CartoonSkin::Frame> CartoonSkin::frame() const {
  // The 90 counts pixels of the artwork and is not scaled; the 40 is the corner's size on screen,
  // in skin units. frameRim() relies on both numbers, so change them together.
  return std::make_shared<Frame>(frameArt, 90, 40 * unit());
}

int CartoonSkin::frameRim() const {
  // Rounded up so that a partly covered pixel counts as rim. At unit 1.5 the corner is 60 pixels,
  // 60 × 49 / 90 is 32.67, and the rim is 33.
  return static_cast<int>(std::ceil(static_cast<float>(u(40)) * 49.0f / 90.0f));
}

std::shared_ptr<CartoonSkin::Ribbon> CartoonSkin::ribbon() const {
  return std::make_shared<Ribbon>(ribbonArt, 120);
}

std::shared_ptr<droid::GradientDrawable> CartoonSkin::backdrop() {
  return std::make_shared<droid::GradientDrawable>(
      droid::GradientDrawable::TOP_BOTTOM,
      std::vector<int>{static_cast<int>(0xFF3A2414u), static_cast<int>(0xFF170D06u)});
}

// The sink distance is read from the chunky once, here, so a face swapped in later needs another
// call. Release animates the translation back to 0, not to an earlier value, so a view set up this
// way cannot keep a vertical translation of its own.
void CartoonSkin::pressOn(droid::View* view, const std::shared_ptr<Chunky>& chunky) {
  view->setBackground(chunky);
  auto animator = std::make_shared<droid::StateListAnimator>();
  // The first matching entry is used, so this one must come before the empty one that matches
  // every state. It asks for enabled as well, so a disabled view stays up.
  animator->addState({droid::StateSet::PRESSED, droid::StateSet::ENABLED},
                     droid::ObjectAnimator::ofFloat(
                         view, droid::ViewPropertyAnimator::TRANSLATION_Y, chunky->pressDistance())
                         .setDuration(60));
  animator->addState(
      {}, droid::ObjectAnimator::ofFloat(view, droid::ViewPropertyAnimator::TRANSLATION_Y, 0)
              .setDuration(60));
  view->setStateListAnimator(std::move(animator));
}

// --- Views -----------------------------------------------------------------------------

std::shared_ptr<droid::TextView> CartoonSkin::label(const std::string& words, float size, int color,
                                                    int weight) {
  auto view = std::make_shared<droid::TextView>(activity);
  view->setText(words);
  view->setTextColor(color);
  view->setTypeface(text(weight));
  // Never drawn under the smallest size, however small the screen.
  view->setTextSize(droid::TypedValue::COMPLEX_UNIT_PX,
                    std::max(size * unit(), static_cast<float>(NativeGameplayWindows::SMALLEST)));
  view->setIncludeFontPadding(false);
  return view;
}

std::shared_ptr<droid::TextView> CartoonSkin::section(const std::string& words) {
  // Upper case by the rules of the interface language.
  const droid::Locale locale(activity->i18n->code());
  auto view = label(droid::jstr::toUpperCase(words, locale), 14, palette.label, 900);
  // Letter spacing is measured in ems, so 1/14 of a size 14 text is one skin unit: at unit 2 the
  // text is 28 pixels and the gap 2. If label() raises the text to the smallest size, the gap
  // grows with it.
  view->setLetterSpacing(1.0f / 14.0f);
  return view;
}

std::shared_ptr<droid::TextView> CartoonSkin::help(const std::string& words) {
  return label(words, 15, palette.help, 700);
}

std::shared_ptr<droid::TextView> CartoonSkin::strip(const std::string& words) {
  auto view = label(words, 15, palette.paper, 800);
  view->setBackground(box(palette.ink, 0, 14));
  view->setPadding(u(14), u(10), u(14), u(10));
  return view;
}

std::shared_ptr<droid::TextView> CartoonSkin::key(const std::string& words) {
  auto view = label(words, 14, palette.ink, 900);
  view->setGravity(Gravity::CENTER);
  view->setMinWidth(u(62));
  // The bottom padding is two units larger than the top, which lifts the caption away from the
  // base band under the face.
  view->setPadding(u(8), u(5), u(8), u(7));
  const float U = unit();
  view->setBackground(std::make_shared<Chunky>(
      palette.ink, std::vector<int>{palette.cream, static_cast<int>(0xFFF1E3BDu)},
      std::vector<float>{}, 3 * U, 10 * U, 3 * U, 3 * U));
  return view;
}

std::shared_ptr<droid::TextView> CartoonSkin::plaque(const std::string& words) {
  auto view = std::make_shared<droid::TextView>(activity);
  view->setText(words);
  view->setTextColor(palette.gold);
  view->setTypeface(title());
  // The size is set directly, so the lower limit that label() puts on text does not apply to a
  // plaque.
  view->setTextSize(droid::TypedValue::COMPLEX_UNIT_PX, 17 * unit());
  view->setIncludeFontPadding(false);
  view->setGravity(Gravity::CENTER);
  view->setMinWidth(u(64));
  view->setPadding(u(8), u(6), u(8), u(4));
  view->setBackground(box(palette.ink, 0, 10));
  return view;
}

std::shared_ptr<CartoonSkin::Outlined> CartoonSkin::title(const std::string& words, float size) {
  const float scaled = size * unit();
  // Outline and shadow follow the size asked for: size 26 at unit 2 gives a stroke of 10 pixels
  // and a shadow 4 lower. They are worked out once, so text that shrinks to fit keeps the
  // full-size outline.
  auto view = std::make_shared<Outlined>(activity, palette.ink, 5 * scaled / 26, 2 * scaled / 26);
  view->setText(words);
  view->setTextColor(static_cast<int>(0xFFFFFFFFu));
  view->setTypeface(title());
  // One line: a title too long for it even at half its size ends in "…".
  view->setMaxLines(1);
  view->setEllipsize(droid::TextUtils::END);
  view->setGravity(Gravity::CENTER);
  view->setIncludeFontPadding(false);
  const int whole = u(size);
  const int p = std::max(2, whole);
  view->setTextSize(droid::TypedValue::COMPLEX_UNIT_PX, static_cast<float>(p));
  // The smallest size must be above zero and below the largest, or the platform rejects the range.
  // Size 26 at unit 1.5 is 39 pixels and may shrink to 19; a size that rounds to 0 or 1 still gets
  // the range 1 to 2.
  view->setAutoSizeTextTypeUniformWithConfiguration(whole <= 3 ? 1 : p / 2, p, 1,
                                                    droid::TypedValue::COMPLEX_UNIT_PX);
  // The title face draws the accents of its capitals (Í, Â) above its
  // ascent, where the view's bounds would cut them off: room for them above
  // the line, which also centres the capitals between the view's edges, and
  // for the outline at the sides.
  droid::Paint::FontMetricsInt metrics;
  // Typeface and text size must be set by now, because the metrics are read from the view's paint.
  // Both values are negative above the baseline: an ascent of -40 and a top of -46 give 6 pixels
  // of padding.
  view->paint.getFontMetricsInt(&metrics);
  const int side = static_cast<int>(std::ceil(5 * scaled / 26));
  view->setPadding(side, std::max(0, metrics.ascent - metrics.top), side, 0);
  return view;
}

std::string CartoonSkin::bannerText(const std::string& words) const {
  return droid::jstr::toUpperCase(words, droid::Locale(activity->i18n->code()));
}

std::shared_ptr<CartoonSkin::Outlined> CartoonSkin::ribbon(const std::string& words, float size) {
  auto view = title(bannerText(words), size);
  view->setBackground(ribbon());
  // Replaces the padding that title() worked out, so it has to come after that call. The wide
  // sides keep the words off the ribbon's ends, and the 4 units below raise them a little.
  view->setPadding(u(46), 0, u(46), u(4));
  return view;
}

std::shared_ptr<droid::CheckBox> CartoonSkin::toggle(const std::string& words, bool checked) {
  auto view = std::make_shared<droid::CheckBox>(activity);
  view->setButtonDrawable(std::make_shared<Switch>(palette.ink, palette.good, unit()));
  view->setText(words);
  view->setTextColor(enabledColors(palette.ink));
  view->setTypeface(text(800));
  view->setTextSize(droid::TypedValue::COMPLEX_UNIT_PX, 16 * unit());
  view->setPadding(u(12), 0, 0, 0);
  view->setMinHeight(u(44));
  view->setChecked(checked);
  return view;
}

std::shared_ptr<droid::SeekBar> CartoonSkin::slider(int max, int progress) {
  auto view = std::make_shared<droid::SeekBar>(activity);
  // The maximum goes first because progress is clamped to it: with the platform's default of 100
  // still in place, a progress of 150 out of 200 would be cut to 100.
  view->setMax(max);
  view->setProgress(progress);
  view->setProgressDrawable(
      std::make_shared<Track>(palette.ink, palette.gold, palette.cream, unit()));
  view->setThumb(std::make_shared<Knob>(palette.ink, unit()));
  view->setBackground(nullptr);
  view->setPadding(u(16), 0, u(16), 0);
  return view;
}

std::shared_ptr<droid::ProgressBar> CartoonSkin::bar(int color) {
  auto view =
      std::make_shared<droid::ProgressBar>(activity, nullptr, droid::ProgressBar::HORIZONTAL_STYLE);
  // Both boxes have the same stroke and radius, so the fill lies exactly over the background,
  // which is drawn first. The clip shows the share of the fill that matches the progress; maximum
  // and progress are left to the caller.
  auto layers =
      std::make_shared<droid::LayerDrawable>(std::vector<std::shared_ptr<droid::Drawable>>{
          box(palette.cream, 3, 8), std::make_shared<droid::ClipDrawable>(
                                        box(color, 3, 8), 3, droid::ClipDrawable::HORIZONTAL)});
  // The progress bar finds its layers by these ids. Without the second one it could not tell which
  // layer to clip as progress changes.
  layers->setId(0, droid::ProgressBar::LAYER_BACKGROUND);
  layers->setId(1, droid::ProgressBar::LAYER_PROGRESS);
  view->setProgressDrawable(layers);
  return view;
}

std::shared_ptr<droid::Button> CartoonSkin::close(droid::Runnable action) {
  auto view = std::make_shared<droid::Button>(activity);
  view->setBackground(std::make_shared<Close>(palette.ink, palette.red, text(900), unit()));
  // The "×" is painted by the background and is not text, so a screen reader has only this
  // description to read.
  view->contentDescription = activity->t("main.window.close");
  // A button's style can bring minimum sizes, and the text view and its base view each keep their
  // own, so both pairs are cleared. The layout alone then decides the size.
  view->setMinHeight(0);
  view->setMinimumHeight(0);
  view->setMinWidth(0);
  view->setMinimumWidth(0);
  view->setPadding(0, 0, 0, 0);
  // Removes the press animation a platform button may bring, so nothing moves or lifts the round
  // face.
  view->setStateListAnimator(nullptr);
  onClick(*view, std::move(action));
  return view;
}

std::shared_ptr<droid::Button> CartoonSkin::button(const std::string& words, Kind kind,
                                                   float radius, droid::Runnable action) {
  const float U = unit();
  std::shared_ptr<droid::Button> view;
  if (kind == Kind::Red) {
    view = std::make_shared<OutlinedButton>(activity, palette.ink, 4 * U, 2 * U);
  } else {
    view = std::make_shared<droid::Button>(activity);
  }
  // A red button's caption is in the title face, whose capitals it takes
  // as a banner's title does.
  view->setText(kind == Kind::Red ? bannerText(words) : words);
  // Platform themes may capitalise button text; turning that off keeps Base and Gold captions as
  // written. Red captions are already upper-cased above.
  view->setAllCaps(false);
  // Keeps the words in their original case for screen readers, even where the caption shows
  // capitals.
  view->contentDescription = words;
  if (kind == Kind::Red) {
    view->setTypeface(title());
    view->setTextSize(droid::TypedValue::COMPLEX_UNIT_PX, 20 * U);
    view->setTextColor(enabledColors(palette.onColor));
  } else {
    view->setTypeface(text(800));
    view->setTextSize(droid::TypedValue::COMPLEX_UNIT_PX, 17 * U);
    view->setTextColor(enabledColors(palette.ink));
  }
  pressOn(view.get(), chunky(kind, radius, 4));
  view->setMinWidth(0);
  view->setMinimumWidth(0);
  view->setMinHeight(u(46));
  view->setMinimumHeight(u(46));
  // The 4 extra units at the bottom equal the depth given to chunky() above, so the caption is
  // centred on the raised face and not on face and base together. Change the two together.
  view->setPadding(u(14), u(6), u(14), u(10));
  onClick(*view, std::move(action));
  return view;
}

std::shared_ptr<droid::Button> CartoonSkin::button(const std::string& words, Kind kind,
                                                   droid::Runnable action) {
  return button(words, kind, 15, std::move(action));
}

std::shared_ptr<droid::Button> CartoonSkin::tab(const std::string& words, bool selected,
                                                droid::Runnable action) {
  // The face colour is chosen once, here. Calling setSelected on the view later changes its state
  // but not its colours, so a tab that changes selection has to be built again or given a new
  // background.
  auto view = button(words, selected ? Kind::Gold : Kind::Base, 16, std::move(action));
  view->setTextSize(droid::TypedValue::COMPLEX_UNIT_PX, 18 * unit());
  // Overrides the 46 units set by button(). Both minimums are raised, as there, so that they
  // agree.
  view->setMinHeight(u(52));
  view->setMinimumHeight(u(52));
  view->setSelected(selected);
  return view;
}

int CartoonSkin::choiceMarkRoom(float textSize) {
  // The two parts are rounded separately to match the mark's width and padding in choice(). At
  // text size 14 they are 8 and 6, together 14, where rounding the sum of 13.3 would give 13.
  return round(0.55f * textSize) + round(0.4f * textSize);
}

std::shared_ptr<droid::Button> CartoonSkin::choice(const std::string& words, bool chosen,
                                                   droid::Runnable action) {
  auto view = button(words, chosen ? Kind::Gold : Kind::Base, 15, std::move(action));
  view->setSelected(chosen);
  if (chosen) {
    // Read after button() has set the text size, since the mark is measured from it. At unit 2 the
    // text is 34 pixels, so the mark is 19 by 20 with a padding of 14.
    const float s = view->effectiveTextSize();
    auto mark = std::make_shared<Check>(palette.ink, s);
    // setCompoundDrawables uses the bounds a drawable already has, so they must be set first; with
    // empty bounds the mark would take no room.
    mark->setBounds(0, 0, round(0.55f * s), round(0.6f * s));
    view->setCompoundDrawables(nullptr, nullptr, mark, nullptr);
    view->setCompoundDrawablePadding(round(0.4f * s));
  }
  return view;
}

std::shared_ptr<droid::EditText> CartoonSkin::field(const std::string& hint) {
  auto view = std::make_shared<droid::EditText>(activity);
  view->setHint(droid::CharSequence(hint));
  view->setTextColor(palette.ink);
  view->setHintTextColor(palette.hint);
  view->setTypeface(text(700));
  view->setTextSize(droid::TypedValue::COMPLEX_UNIT_PX, 16 * unit());
  view->setSingleLine(true);
  view->setInputType(1);
  view->setPadding(u(12), u(8), u(12), u(8));
  // Without an argument this picks the overload that makes the inset panel, not the one being
  // defined here.
  view->setBackground(field());
  return view;
}

}  // namespace orvek
