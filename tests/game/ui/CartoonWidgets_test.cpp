/*
 * Builds the widgets of the skin on a test activity and checks their sizes, colours, fonts, states
 * and drawn pixels. Most tests take a copy of the skin at a fixed unit, so an expected pixel count
 * is the size in units times that number. Backgrounds are cast to their drawable classes to read
 * the fields, and drawing is checked by rendering into a transparent bitmap. The last test goes
 * through the whole host instead, with mouse events, animation time and frames.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "droid/content/resources.h"
#include "droid/graphics/bitmap.h"
#include "droid/graphics/canvas.h"
#include "droid/view/animator.h"
#include "droid/view/buttons.h"
#include "droid/view/edit_text.h"
#include "droid/view/progress.h"
#include "game/core/activity_fixture.h"
#include "game/i18n/I18n.h"
#include "game/ui/CartoonSkin.h"

namespace orvek {
namespace {

constexpr int ENABLED = 0x0101009E;
constexpr int PRESSED = 0x010100A7;

// Builds one skin per test, after the base SetUp, because its constructor needs the activity.
// Tests that need round numbers derive a fixed copy from it with at().
class CartoonWidgetsTest : public test::ActivityTest {
 protected:
  void SetUp() override {
    ActivityTest::SetUp();
    skin = std::make_shared<CartoonSkin>(activity.get());
  }
  std::shared_ptr<CartoonSkin> skin;
};

TEST_F(CartoonWidgetsTest, PanelsAndBoxes) {
  const auto two = skin->at(2);
  const auto group = two->group();
  EXPECT_EQ(static_cast<uint32_t>(group->solidColor), 0xFFFBF3DAu);
  // Unit 2 doubles the sizes: a 3-unit outline is 6 pixels wide and an 18-unit corner has a radius
  // of 36.
  EXPECT_EQ(group->strokeWidth, 6);
  EXPECT_EQ(group->strokeColor, skin->palette.ink);
  EXPECT_FLOAT_EQ(group->cornerRadius, 36);
  EXPECT_EQ(two->field()->strokeWidth, 6);
  EXPECT_EQ(static_cast<uint32_t>(two->field()->solidColor), 0xFFFFFBEEu);
  EXPECT_EQ(two->dark(9)->strokeWidth, 0);
  EXPECT_EQ(two->dark(9)->solidColor, skin->palette.ink);
  // u(0.1) is 0, raised to one pixel.
  const auto thin = skin->at(1)->box(static_cast<int>(0xFF123456u), 0.1f, 4);
  EXPECT_EQ(thin->strokeWidth, 1);
  EXPECT_FLOAT_EQ(thin->cornerRadius, 4);
  // Static and without a unit: the two colours are constants, not palette entries.
  const auto backdrop = CartoonSkin::backdrop();
  EXPECT_EQ(backdrop->orientation, droid::GradientDrawable::TOP_BOTTOM);
  EXPECT_EQ(backdrop->colors,
            (std::vector<int>{static_cast<int>(0xFF3A2414u), static_cast<int>(0xFF170D06u)}));
}

TEST_F(CartoonWidgetsTest, RaisedFacesAndThePressAnimation) {
  const auto s = skin->at(2);
  // The arguments after the kind are the corner radius and the depth, both in units. The radius 16
  // becomes 32 pixels here.
  const auto base = s->chunky(CartoonSkin::Kind::Base, 16, 3);
  EXPECT_TRUE(base->stops.empty());
  EXPECT_EQ(base->colors.size(), 2u);
  EXPECT_FLOAT_EQ(base->radius, 32);
  const auto gold = s->chunky(CartoonSkin::Kind::Gold, 14, 4);
  EXPECT_EQ(gold->stops, (std::vector<float>{0, 0.55f, 1}));
  EXPECT_EQ(gold->colors[1], skin->palette.gold);
  EXPECT_FLOAT_EQ(gold->outline, 6);
  EXPECT_FLOAT_EQ(gold->pressDistance(), 6);  // sinks by 3 units
  const auto card = s->card();
  // With a press distance of 0, a card stays where it is when touched.
  EXPECT_FLOAT_EQ(card->pressDistance(), 0);
  EXPECT_EQ(card->colors[0], skin->palette.cream);

  auto view = std::make_shared<droid::View>(activity.get());
  CartoonSkin::pressOn(view.get(), gold);
  EXPECT_EQ(view->getBackground(), gold);
  // The animator is kept in a state slot beside the view, so the lookup can return null, and the
  // assertion has to come before the dereference.
  const auto* slot = droid::t2::findState<droid::t2::ListAnimator>(view.get());
  ASSERT_TRUE(slot && slot->animator);
  const auto& animator = slot->animator;
  ASSERT_EQ(animator->entries.size(), 2u);
  // The order of the entries matters. The first spec that matches the view's state wins and an
  // empty one matches every state, so the resting entry has to come last; placed first, it would
  // keep the button from ever sinking.
  EXPECT_EQ(animator->entries[0].spec, (std::vector<int>{PRESSED, ENABLED}));
  EXPECT_FLOAT_EQ(animator->entries[0].animator.value, 6);
  EXPECT_EQ(animator->entries[0].animator.duration, 60);
  EXPECT_EQ(animator->entries[0].animator.property, droid::ViewPropertyAnimator::TRANSLATION_Y);
  EXPECT_TRUE(animator->entries[1].spec.empty());
  EXPECT_FLOAT_EQ(animator->entries[1].animator.value, 0);

  EXPECT_FLOAT_EQ(s->frame()->size, 80);
  EXPECT_EQ(s->frame()->border, 90);
  EXPECT_EQ(s->frame()->art, skin->frameArt);
  EXPECT_EQ(s->ribbon()->cap, 120);
}

TEST_F(CartoonWidgetsTest, TitlesSizeThemselvesFromTheUnit) {
  struct Case {
    float unit, size;
    float textSize, minSize, maxSize;
  };
  // The text size is u(size) but at least 2, and automatic sizing runs from half of it, rounded
  // down, up to the whole. The floor of 2 keeps that range valid: a size of 1 would halve to a
  // minimum of 0, whereas 2 gives 1 to 2.
  const Case cases[] = {
      {1.6f, 26, 42, 21, 42},                   // floor(41.6 + 0.5)
      {1, 3, 3, 1, 3},                          // u(size) = 3: from 1
      {1, 4, 4, 2, 4},        {1, 1, 2, 1, 2},  // u(size) of 1 or 0: a text size of 2
      {1, 0.2f, 2, 1, 2},
  };
  for (const Case& c : cases) {
    const auto title = skin->at(c.unit)->title("Bolsa", c.size);
    EXPECT_FLOAT_EQ(title->effectiveTextSize(), c.textSize) << c.size;
    EXPECT_FLOAT_EQ(title->autoSizeMinTextSize, c.minSize) << c.size;
    EXPECT_FLOAT_EQ(title->autoSizeMaxTextSize, c.maxSize) << c.size;
    EXPECT_EQ(title->maxLines, 1);
    EXPECT_EQ(title->gravity, 17);
  }
  const auto title = skin->at(1.6f)->title("Bolsa", 26);
  EXPECT_EQ(title->outline.color, skin->palette.ink);
  // At unit 1.6 the outline is 5 units wide and its shadow lies 2 units lower. The offset stays at
  // 3.2 because it is not rounded to whole pixels as u() would do.
  EXPECT_FLOAT_EQ(title->outline.width, 8);
  EXPECT_FLOAT_EQ(title->outline.offset, 3.2f);
  EXPECT_EQ(static_cast<uint32_t>(title->getCurrentTextColor()), 0xFFFFFFFFu);
  // The title comes from a copy at another unit, yet has the very typeface of the original skin,
  // since the two share one cache.
  EXPECT_EQ(title->paint.getTypeface(), skin->title());
  EXPECT_FALSE(title->includeFontPadding);

  const auto ribbon = skin->at(1)->ribbon("Bolsa", 26);
  EXPECT_NE(std::dynamic_pointer_cast<CartoonSkin::Ribbon>(ribbon->getBackground()), nullptr);
  EXPECT_EQ(ribbon->getPaddingLeft(), 46);
  EXPECT_EQ(ribbon->getPaddingBottom(), 4);
}

// Every banner and red button reads in the title face's capitals, whatever
// case its text is written in, upper-cased by the rules of the interface
// language.
TEST_F(CartoonWidgetsTest, BannerTitlesReadInCapitals) {
  const struct {
    const char* code;
    const char* text;
    const char* shown;
  } cases[] = {
      {"pt-BR", "Enquetes e eventos", "ENQUETES E EVENTOS"},
      {"pt-BR", "Diário", "DIÁRIO"},
      {"es", "Tienda", "TIENDA"},
      {"en", "LOJA", "LOJA"},
  };
  for (const auto& c : cases) {
    activity->i18n->setLanguage(c.code);
    EXPECT_EQ(skin->ribbon(c.text, 26)->text.toString(), c.shown) << c.code;
    // A red button's caption is in the same face, and so in its capitals.
    const auto red = skin->button(c.text, CartoonSkin::Kind::Red, droid::Runnable());
    EXPECT_EQ(red->text.toString(), c.shown) << c.code;
    // The description keeps the text as it was written; the capitals belong to the look alone.
    EXPECT_EQ(red->contentDescription, c.text) << c.code;
  }
  activity->i18n->setLanguage("pt-BR");
}

TEST_F(CartoonWidgetsTest, ButtonsByKind) {
  // Unit 1.5 makes rounding visible: a caption of 17 units is 25.5 pixels high, while lengths that
  // pass through u() are whole, such as 46 units giving 69.
  const auto s = skin->at(1.5f);
  int clicks = 0;
  for (auto kind : {CartoonSkin::Kind::Base, CartoonSkin::Kind::Gold, CartoonSkin::Kind::Red}) {
    const auto button = s->button("Comprar", kind, [&clicks] { ++clicks; });
    const bool red = kind == CartoonSkin::Kind::Red;
    // The red kind alone gets the button class that outlines its caption. That goes together with
    // the title face and the larger size, 20 units against 17.
    EXPECT_EQ(std::dynamic_pointer_cast<CartoonSkin::OutlinedButton>(button) != nullptr, red);
    EXPECT_FLOAT_EQ(button->effectiveTextSize(), (red ? 20 : 17) * 1.5f);
    EXPECT_EQ(button->paint.getTypeface(), red ? s->title() : s->text(800));
    EXPECT_EQ(button->minHeight, s->u(46));
    // TextView and View each hold a minimum height of their own, so the button has to set both.
    EXPECT_EQ(button->getMinimumHeight(), s->u(46));
    EXPECT_EQ(button->minWidth, 0);
    EXPECT_FALSE(button->allCaps);
    EXPECT_EQ(button->contentDescription, "Comprar");
    EXPECT_EQ(button->getPaddingBottom(), s->u(10));
    const auto face = std::dynamic_pointer_cast<CartoonSkin::Chunky>(button->getBackground());
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->colors, s->colors(kind));
    EXPECT_FLOAT_EQ(face->radius, 15 * 1.5f);
    EXPECT_FLOAT_EQ(face->pressDistance(), 3 * 1.5f);
    // Clicked while still enabled, once for each kind, which makes up the count of 3 checked after
    // the loop.
    button->performClick();
    // A disabled caption is at 55 % alpha.
    const int caption = red ? skin->palette.onColor : skin->palette.ink;
    EXPECT_EQ(button->getCurrentTextColor(), caption);
    button->setEnabled(false);
    EXPECT_EQ(button->getCurrentTextColor(), CartoonPalette::alpha(caption, 0.55f));
    // The face learns that it is disabled from the state the button hands to its background; no
    // one sets the flag on it directly.
    EXPECT_FALSE(face->enabled);
  }
  EXPECT_EQ(clicks, 3);
  // An empty action does nothing.
  s->button("Nada", CartoonSkin::Kind::Base, droid::Runnable())->performClick();

  const auto on = s->tab("Bolsa", true, {});
  const auto off = s->tab("Bolsa", false, {});
  EXPECT_TRUE(on->isSelected());
  EXPECT_FALSE(off->isSelected());
  // A selected tab differs from the others in the colours of its face and in its selected flag;
  // the text size stays at 18 units, 27 pixels, so switching tabs does not change the size of the
  // captions.
  EXPECT_EQ(std::dynamic_pointer_cast<CartoonSkin::Chunky>(on->getBackground())->colors,
            s->colors(CartoonSkin::Kind::Gold));
  EXPECT_EQ(std::dynamic_pointer_cast<CartoonSkin::Chunky>(off->getBackground())->colors,
            s->colors(CartoonSkin::Kind::Base));
  EXPECT_FLOAT_EQ(on->effectiveTextSize(), 27);
  EXPECT_FLOAT_EQ(off->effectiveTextSize(), 27);
  EXPECT_EQ(on->minHeight, s->u(52));

  const auto plain = s->choice("Arco", false, {});
  EXPECT_FALSE(plain->isSelected());
  // Without a selection there is no mark at all, not a hidden one.
  EXPECT_EQ(plain->drawableRight, nullptr);
  const auto chosen = s->choice("Arco", true, {});
  EXPECT_TRUE(chosen->isSelected());
  const auto mark = std::dynamic_pointer_cast<CartoonSkin::Check>(chosen->drawableRight);
  ASSERT_NE(mark, nullptr);
  // s = 25.5: 14 × 15, 10 pixels from the text.
  EXPECT_EQ(mark->getBounds(), droid::Rect(0, 0, 14, 15));
  EXPECT_EQ(chosen->drawablePadding, 10);
  EXPECT_EQ(mark->color, skin->palette.ink);
}

TEST_F(CartoonWidgetsTest, DisabledFaceIsDrawnThroughALayer) {
  const auto button = skin->at(1)->button("Vender", CartoonSkin::Kind::Gold, {});
  button->setEnabled(false);
  const auto face = std::dynamic_pointer_cast<CartoonSkin::Chunky>(button->getBackground());
  // The button is never laid out here, so the face gets its bounds by hand; with empty bounds
  // there would be nothing to draw.
  face->setBounds(0, 0, 120, 50);
  auto bitmap = droid::Bitmap::createBitmap(120, 50, droid::Bitmap::ARGB_8888);
  bitmap->eraseColor(0);
  droid::Canvas canvas(bitmap);
  face->draw(canvas);
  // 0.55 * 255 gives 140 only if the finished face is faded as a whole. Were its parts faded one
  // by one, two of them lying over each other at this pixel would add up to about 203.
  EXPECT_EQ(static_cast<uint32_t>(bitmap->getPixel(60, 20)) >> 24, 140u);
  button->setEnabled(true);
  bitmap->eraseColor(0);
  face->draw(canvas);
  EXPECT_EQ(static_cast<uint32_t>(bitmap->getPixel(60, 20)) >> 24, 255u);
}

TEST_F(CartoonWidgetsTest, TextViews) {
  const auto s = skin->at(2);
  // The size is given in units and the last argument is the font weight, so 10 at unit 2 is 20
  // pixels in the weight 700.
  const auto label = s->label("Ouro", 10, skin->palette.gold, 700);
  EXPECT_EQ(label->text.text, "Ouro");
  EXPECT_FLOAT_EQ(label->effectiveTextSize(), 20);
  EXPECT_EQ(label->paint.getTypeface(), s->text(700));
  EXPECT_EQ(label->getCurrentTextColor(), skin->palette.gold);
  EXPECT_FALSE(label->includeFontPadding);

  // Section headings follow the interface language's case rules.
  const auto section = s->section("opções de ação");
  EXPECT_EQ(section->text.text, "OPÇÕES DE AÇÃO");
  EXPECT_EQ(section->getCurrentTextColor(), skin->palette.label);
  // Letter spacing is measured in ems, a share of the text size, so unlike the other sizes here it
  // does not grow with the unit.
  EXPECT_FLOAT_EQ(section->paint.getLetterSpacing(), 1.0f / 14.0f);

  EXPECT_EQ(s->help("x")->getCurrentTextColor(), skin->palette.help);
  const auto strip = s->strip("x");
  EXPECT_EQ(strip->getCurrentTextColor(), skin->palette.paper);
  EXPECT_EQ(strip->getPaddingTop(), 20);
  EXPECT_EQ(std::dynamic_pointer_cast<droid::GradientDrawable>(strip->getBackground())->solidColor,
            skin->palette.ink);
  const auto key = s->key("Q");
  // 62 units at unit 2. The minimum keeps a key with a single letter as wide as this; a longer
  // caption can still widen it.
  EXPECT_EQ(key->minWidth, 124);
  EXPECT_EQ(key->gravity, 17);
  // The drawable holds its depth in pixels: 3 units at unit 2.
  EXPECT_FLOAT_EQ(std::dynamic_pointer_cast<CartoonSkin::Chunky>(key->getBackground())->depth, 6);
  const auto plaque = s->plaque("12");
  EXPECT_EQ(plaque->getCurrentTextColor(), skin->palette.gold);
  EXPECT_EQ(plaque->paint.getTypeface(), s->title());
  EXPECT_FLOAT_EQ(plaque->effectiveTextSize(), 34);
  EXPECT_EQ(plaque->minWidth, 128);

  const auto field = s->field("Nome");
  EXPECT_EQ(field->hint.text, "Nome");
  EXPECT_TRUE(field->hint.spans.empty());
  EXPECT_EQ(field->hintTextColor, skin->palette.hint);
  EXPECT_EQ(field->getCurrentTextColor(), skin->palette.ink);
  EXPECT_TRUE(field->singleLine);
  EXPECT_EQ(field->inputType, 1);
  EXPECT_FLOAT_EQ(field->effectiveTextSize(), 32);
  EXPECT_EQ(field->getPaddingLeft(), 24);
}

TEST_F(CartoonWidgetsTest, TogglesSlidersBarsAndClose) {
  const auto s = skin->at(1);
  const auto toggle = s->toggle("Som", true);
  EXPECT_TRUE(toggle->checked);
  const auto sw = std::dynamic_pointer_cast<CartoonSkin::Switch>(toggle->buttonDrawable);
  ASSERT_NE(sw, nullptr);
  EXPECT_EQ(sw->on, skin->palette.good);
  EXPECT_EQ(toggle->minHeight, 44);
  EXPECT_FALSE(s->toggle("Som", false)->checked);

  const auto slider = s->slider(100, 30);
  EXPECT_EQ(slider->getMax(), 100);
  EXPECT_EQ(slider->getProgress(), 30);
  EXPECT_EQ(slider->getBackground(), nullptr);
  ASSERT_NE(std::dynamic_pointer_cast<CartoonSkin::Knob>(slider->getThumb()), nullptr);
  const auto track = std::dynamic_pointer_cast<CartoonSkin::Track>(slider->getProgressDrawable());
  ASSERT_NE(track, nullptr);
  // The progress bar turns its value into a drawable level out of 10000, so 30 of 100 arrives as
  // 3000.
  EXPECT_EQ(track->getLevel(), 3000);
  // 30 % of the inner track in gold.
  track->setBounds(0, 0, 206, 40);
  auto bitmap = droid::Bitmap::createBitmap(206, 40, droid::Bitmap::ARGB_8888);
  bitmap->eraseColor(0);
  droid::Canvas canvas(bitmap);
  track->draw(canvas);
  // A width of 206 leaves 200 pixels between outlines of 3, so 30 % ends at 3 + 60 = 63. The two
  // pixels read lie just on either side of that edge.
  EXPECT_EQ(bitmap->getPixel(61, 20), skin->palette.gold);
  EXPECT_EQ(bitmap->getPixel(65, 20), skin->palette.cream);

  const auto bar = s->bar(skin->palette.good);
  EXPECT_TRUE(bar->isHorizontal());
  const auto layers = std::dynamic_pointer_cast<droid::LayerDrawable>(bar->getProgressDrawable());
  ASSERT_NE(layers, nullptr);
  ASSERT_EQ(layers->getNumberOfLayers(), 2);
  // The ids matter as much as the order of the layers: the bar looks up its progress layer by id
  // and passes the level on to it, and the clip then shows that share of its width.
  EXPECT_EQ(layers->layers[0].id, droid::ProgressBar::LAYER_BACKGROUND);
  const auto clip = std::dynamic_pointer_cast<droid::ClipDrawable>(
      layers->findDrawableByLayerId(droid::ProgressBar::LAYER_PROGRESS));
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->gravity, 3);
  EXPECT_EQ(clip->orientation, droid::ClipDrawable::HORIZONTAL);

  int closed = 0;
  const auto close = s->close([&closed] { ++closed; });
  EXPECT_EQ(close->contentDescription, activity->t("main.window.close"));
  // Both minimums and the padding are cleared, so that the size of the button is decided by its
  // layout alone and not by defaults meant for captions.
  EXPECT_EQ(close->minHeight, 0);
  EXPECT_EQ(close->getMinimumWidth(), 0);
  EXPECT_EQ(close->getPaddingTop(), 0);
  const auto* slot = droid::t2::findState<droid::t2::ListAnimator>(close.get());
  // The cross does not sink when pressed. Having no slot and having an empty one both count as
  // having no animator.
  EXPECT_TRUE(slot == nullptr || slot->animator == nullptr);
  ASSERT_NE(std::dynamic_pointer_cast<CartoonSkin::Close>(close->getBackground()), nullptr);
  close->performClick();
  EXPECT_EQ(closed, 1);
}

TEST_F(CartoonWidgetsTest, OutlinedTextDrawsItsOutlineAndShadow) {
  // Draws a single letter in a bare view and returns the number of ink pixels, the number of white
  // ones and the lowest row with ink, or -1 if there is none.
  auto draw = [&](float offset, bool measured) {
    auto view =
        std::make_shared<CartoonSkin::Outlined>(activity.get(), skin->palette.ink, 4, offset);
    view->setText("W");
    view->setTextColor(static_cast<int>(0xFFFFFFFFu));
    view->setTextSize(0, 40);
    if (measured) {
      view->measure(droid::MeasureSpec::makeMeasureSpec(100, droid::MeasureSpec::EXACTLY),
                    droid::MeasureSpec::makeMeasureSpec(80, droid::MeasureSpec::EXACTLY));
      // The qualified name is needed because the text view has a member called layout, its text
      // layout, which hides the method of the same name.
      view->droid::View::layout(0, 0, 100, 80);
    }
    auto bitmap = droid::Bitmap::createBitmap(100, 80, droid::Bitmap::ARGB_8888);
    bitmap->eraseColor(0);
    droid::Canvas canvas(bitmap);
    view->onDraw(canvas);
    int ink = 0, white = 0;
    int lowestInk = -1;
    for (int y = 0; y < 80; ++y) {
      for (int x = 0; x < 100; ++x) {
        const int p = bitmap->getPixel(x, y);
        // Exact matches only, so blended pixels at the edges count for neither colour. Rows are
        // read from top to bottom, so the last one stored is the lowest.
        if (p == skin->palette.ink) ++ink, lowestInk = y;
        if (static_cast<uint32_t>(p) == 0xFFFFFFFFu) ++white;
      }
    }
    return std::make_tuple(ink, white, lowestInk);
  };
  // With no layout yet nothing is drawn.
  EXPECT_EQ(draw(0, false), std::make_tuple(0, 0, -1));
  const auto [ink, white, lowest] = draw(0, true);
  EXPECT_GT(ink, 0);
  EXPECT_GT(white, 0);
  // The shadow copy reaches lower than the outline alone.
  const auto [shadowInk, shadowWhite, shadowLowest] = draw(6, true);
  EXPECT_GT(shadowInk, ink);
  // The shadow lies 6 pixels lower; asking for 5 leaves one for the blending at the edge.
  EXPECT_GE(shadowLowest, lowest + 5);
  // The white text is drawn last, over outline and shadow, so adding a shadow must not cover any
  // of it.
  EXPECT_EQ(shadowWhite, white);
}

}  // namespace
}  // namespace orvek

namespace orvek {
namespace {

// The stroke and shadow are drawn once into a bitmap while the text, its
// colour and size stay: the same pixels as stroking the layout straight onto
// the canvas, and drawn anew when any of them changes.
TEST_F(CartoonWidgetsTest, OutlinedTextIsStrokedOnceUntilItChanges) {
  auto view = std::make_shared<CartoonSkin::Outlined>(activity.get(), skin->palette.ink, 4, 3);
  view->setTextColor(static_cast<int>(0xFFFFFFFFu));
  view->setTextSize(0, 30);
  view->setGravity(0x33);  // top left
  // New words need a new text layout, so the view is measured and placed again before it is drawn;
  // onDraw draws nothing without one.
  auto setText = [&](const std::string& words) {
    view->setText(words);
    view->measure(droid::MeasureSpec::makeMeasureSpec(200, droid::MeasureSpec::EXACTLY),
                  droid::MeasureSpec::makeMeasureSpec(60, droid::MeasureSpec::EXACTLY));
    view->droid::View::layout(0, 0, 200, 60);
  };
  // The view's drawing, or the outline's steps made by hand straight onto
  // the canvas (the view's text starts at its top-left with no padding).
  auto draw = [&](bool byHand) {
    // The view is 200x60 and is drawn 10 pixels in, which leaves a margin all round where a stroke
    // running past its edges is still compared.
    auto bitmap = droid::Bitmap::createBitmap(220, 80, droid::Bitmap::ARGB_8888);
    bitmap->eraseColor(0);
    droid::Canvas canvas(bitmap);
    canvas.translate(10, 10);
    if (!byHand) {
      view->onDraw(canvas);
      return bitmap;
    }
    // A reference to the view's own paint, not a copy. The style, stroke width and colour
    // therefore have to be put back at the end, or the next onDraw would start from the wrong
    // ones.
    droid::TextPaint& paint = view->paint;
    const int text = paint.getColor();
    paint.setStrokeJoin(droid::Paint::ROUND_JOIN);
    paint.setStrokeWidth(view->outline.width);
    // The outline takes over the alpha of the text: 0x80 / 255 is about 0.5, so a half-transparent
    // text gets a half-transparent outline.
    paint.setColor(CartoonPalette::alpha(
        view->outline.color, static_cast<float>(static_cast<uint32_t>(text) >> 24) / 255.0f));
    canvas.save();
    // From back to front: the shadow, filled and stroked at the offset, then the outline in place,
    // then the plain text. Another order would let the outline cover the letters.
    canvas.translate(0, view->outline.offset);
    paint.setStyle(droid::Paint::FILL_AND_STROKE);
    view->layout->draw(canvas);
    canvas.restore();
    paint.setStyle(droid::Paint::STROKE);
    view->layout->draw(canvas);
    paint.setStyle(droid::Paint::FILL);
    paint.setStrokeWidth(0);
    paint.setColor(text);
    view->layout->draw(canvas);
    return bitmap;
  };
  auto same = [&]() {
    auto a = draw(false), b = draw(true);
    int inked = 0;
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 220; ++x) {
        const uint32_t p = static_cast<uint32_t>(a->getPixel(x, y)),
                       q = static_cast<uint32_t>(b->getPixel(x, y));
        if (p != 0) ++inked;
        // Compares the four channels of a pixel one at a time. A difference of 1 is let through,
        // because going by way of a bitmap can round a blended colour differently from drawing
        // straight onto the canvas.
        for (int s = 0; s < 32; s += 8) {
          const int d = static_cast<int>((p >> s) & 0xFF) - static_cast<int>((q >> s) & 0xFF);
          if (d > 1 || d < -1) return false;
        }
      }
    // Two blank bitmaps would match as well, so something must have been drawn.
    return inked > 0;
  };
  setText("Mercador");
  EXPECT_TRUE(same());
  // The same drawing again with nothing changed: the pixels still match and the count below stays
  // at 1, so the bitmap was reused.
  EXPECT_TRUE(same());
  EXPECT_EQ(view->outline.cacheBuilds, 1u);
  setText("Ferreiro");
  EXPECT_TRUE(same());
  EXPECT_EQ(view->outline.cacheBuilds, 2u);
  // A translucent text colour gives a translucent outline.
  view->setTextColor(static_cast<int>(0x80FFFFFFu));
  EXPECT_TRUE(same());
  EXPECT_EQ(view->outline.cacheBuilds, 3u);
  // Written straight to the field, with no setter to announce it. The cache therefore has to
  // compare the width when it draws, or it would show the old stroke.
  view->outline.width = 6;
  EXPECT_TRUE(same());
  EXPECT_EQ(view->outline.cacheBuilds, 4u);
}

TEST_F(CartoonWidgetsTest, APressedButtonSinksOnTheHost) {
  int clicks = 0;
  const auto button = skin->at(2)->button("Ir", CartoonSkin::Kind::Gold, [&clicks] { ++clicks; });
  auto root = std::make_shared<droid::FrameLayout>(activity.get());
  // The button covers 100..300 by 100..200, so the events at (200, 150) hit its centre.
  auto lp = std::make_shared<droid::FrameLayout::LayoutParams>(200, 100);
  lp->leftMargin = 100;
  lp->topMargin = 100;
  root->addView(button, lp);
  activity->setContentView(root);
  frame();
  ASSERT_EQ(button->getHeight(), 100);
  EXPECT_FLOAT_EQ(button->getTranslationY(), 0);

  auto down = droid::test::mouse(droid::MotionEvent::ACTION_DOWN, 200, 150,
                                 droid::MotionEvent::BUTTON_PRIMARY);
  host->dispatchMotion(down);
  // Ten steps of 16 ms make 160 ms, well past the 60 ms of the press animation, so the value read
  // below is the final one.
  for (int i = 0; i < 10; ++i) {
    advance(16);
    frame();
  }
  // Depth 4 units sinking to 1: 3 units of 2 pixels.
  EXPECT_FLOAT_EQ(button->getTranslationY(), 6);
  const auto face = std::dynamic_pointer_cast<CartoonSkin::Chunky>(button->getBackground());
  EXPECT_TRUE(face->pressed);

  auto up = droid::test::mouse(droid::MotionEvent::ACTION_UP, 200, 150);
  // Letting go inside the button clears the pressed state, so the animator falls back to its
  // resting entry and the same release counts as one click.
  host->dispatchMotion(up);
  for (int i = 0; i < 10; ++i) {
    advance(16);
    frame();
  }
  EXPECT_FLOAT_EQ(button->getTranslationY(), 0);
  EXPECT_FALSE(face->pressed);
  EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace orvek
