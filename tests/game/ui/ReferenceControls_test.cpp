// The controls of reference windows: styled labels and titles, groups, tab
// buttons, check boxes, inputs and the disabled look.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "droid/lang/casemap.h"
#include "droid/lang/exceptions.h"
#include "droid/view/edit_text.h"
#include "droid/view/image_view.h"
#include "droid/view/text_view.h"
#include "game/art/RarityArt.h"
#include "game/i18n/I18n.h"
#include "game/ui/CartoonSkin.h"
#include "game/ui/ReferenceWindow.h"
#include "kit_fixture.h"
#include "support/error_of.h"

namespace orvek::test {
namespace {

using ::test::errorOf;

// The cast is unchecked, so pass only views placed in a frame layout. The reference points into
// parameters the view holds: do not keep it after the view goes or gets new parameters.
const droid::FrameLayout::LayoutParams& paramsOf(const droid::View& view) {
  return *static_cast<droid::FrameLayout::LayoutParams*>(view.getLayoutParams().get());
}

// Gives each test a fresh window on the kit's activity. The tests add controls through the
// window's own calls, then read sizes, margins and drawables back from the returned views or from
// the children of its root.
class ReferenceControlsTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    // Needs the activity, so it must follow the base set-up.
    window = std::make_shared<ReferenceWindow>(activity.get(), "window");
  }
  droid::JSONObject style(const std::string& json) { return droid::JSONObject(json); }
  std::shared_ptr<ReferenceWindow> window;
};

TEST_F(ReferenceControlsTest, TextSizesFollowTheScaleAndShrinkToHalf) {
  // A style size of 20 at scale 1.5 is drawn at 30 and may shrink to half of that, 15.
  window->scale = 1.5f;
  const auto sized =
      window->label("Gold", style(R"({"size": 20, "color": "#2B1A10"})"), 0, 0, 100, 40);
  EXPECT_EQ(sized->effectiveTextSize(), 30.0f);
  EXPECT_EQ(sized->autoSizeMinTextSize, 15.0f);
  EXPECT_EQ(sized->autoSizeMaxTextSize, 30.0f);
  EXPECT_EQ(sized->gravity, 0x800003 | 0x10);
  // Never under 11 pixels: a size whose half is smaller shrinks to 11, a
  // smaller size is drawn at 11 and does not shrink.
  const auto small =
      window->label("Gold", style(R"({"size": 10, "color": "#2B1A10"})"), 0, 0, 100, 40);
  // 10 × 1.5 = 15, whose half, 7.5, is raised to the floor of 11; the text can therefore shrink
  // only from 15 to 11.
  EXPECT_EQ(small->autoSizeMinTextSize, 11.0f);
  EXPECT_EQ(small->autoSizeMaxTextSize, 15.0f);
  const auto bare = window->label("Gold", style(R"({"color": "#2B1A10"})"), 0, 0, 100, 40);
  EXPECT_EQ(bare->effectiveTextSize(), 11.0f);
  EXPECT_EQ(bare->autoSizeTextType, 0);
  // Without a size the conversion itself gives 1, even at scale 1.5. The floor of 11 seen on the
  // label above is applied later, when the label is built.
  EXPECT_EQ(window->px(style("{}")), 1.0f);
}

TEST_F(ReferenceControlsTest, LinesAlignmentAndUpperCase) {
  const struct {
    int lines;
    int maxLines;
    bool scrolling;
  } cases[] = {{0, 1, false}, {-2, 1, false}, {1, 1, false}, {3, 3, true}};
  // Zero and negative counts fall back to a single line. Horizontal scrolling is checked only for
  // the single-line cases; the three-line case makes no claim about it.
  for (const auto& c : cases) {
    const auto label =
        window->label("a b c",
                      style(R"({"size": 20, "color": "#2B1A10", "align": "right", "lines": )" +
                            std::to_string(c.lines) + "}"),
                      0, 0, 100, 40);
    EXPECT_EQ(label->maxLines, c.maxLines) << c.lines;
    if (!c.scrolling) {
      EXPECT_FALSE(label->horizontallyScrolling) << c.lines;
    }
    EXPECT_EQ(label->gravity, 0x800005 | 0x10);
  }
  // Upper-casing follows the activity's current language, so the language is switched before the
  // label is made. The literal result also proves that accented letters and ñ are raised, which a
  // plain ASCII conversion would miss.
  activity->changeLanguage("es");
  ASSERT_EQ(activity->i18n->code(), "es");
  const std::string text = "añadir ítem";
  const auto upper =
      window->label(text, style(R"({"color": "#2B1A10", "upper": true})"), 0, 0, 10, 10);
  EXPECT_EQ(upper->text.toString(), droid::jstr::toUpperCase(text, droid::Locale("es")));
  EXPECT_EQ(upper->text.toString(), "AÑADIR ÍTEM");
}

TEST_F(ReferenceControlsTest, TitlesAreOutlinedInTheTitleFont) {
  const auto title = window->label(
      "Trade", style(R"({"size": 40, "weight": 900, "color": "#FFFFFF"})"), 0, 0, 300, 60);
  // The title look depends on the text colour being the palette's on-colour, so this premise is
  // checked first. The second label has the same size and weight but a dark colour, and gets
  // neither outline nor title font. The title uses weight 400 of its font although the style asks
  // for 900.
  ASSERT_EQ(window->palette.onColor, static_cast<int>(0xFFFFFFFFu));
  EXPECT_TRUE(dynamic_cast<CartoonSkin::Outlined*>(title.get()));
  EXPECT_EQ(title->paint.getTypeface(), activity->cartoon()->typeface(CartoonSkin::LUCKIEST, 400));
  const auto plain = window->label(
      "Trade", style(R"({"size": 40, "weight": 900, "color": "#2B1A10"})"), 0, 0, 300, 60);
  EXPECT_FALSE(dynamic_cast<CartoonSkin::Outlined*>(plain.get()));
  EXPECT_EQ(plain->paint.getTypeface(), activity->cartoon()->typeface(CartoonSkin::NUNITO, 900));
  // An explicit colour wins over the style's.
  const auto explicitColour = window->label("x", style(R"({"color": "#2B1A10"})"), 0, 0, 10, 10,
                                            static_cast<int>(0xFF112233u));
  EXPECT_EQ(static_cast<uint32_t>(explicitColour->getCurrentTextColor()), 0xFF112233u);
}

TEST_F(ReferenceControlsTest, StyleFailures) {
  EXPECT_EQ(errorOf([&] { window->label("x", style(R"({"color": "bluish"})"), 0, 0, 1, 1); }),
            "Unknown color");
  // A style with no colour at all fails with the same message as one whose colour cannot be read.
  EXPECT_EQ(errorOf([&] { window->label("x", style("{}"), 0, 0, 1, 1); }), "Unknown color");
  // The cache is shared between windows, so the entry must go before the second window is made;
  // the fixture's own window was already built by then.
  ReferenceWindow::layoutCache.remove("titleFont");
  const auto bare = std::make_shared<ReferenceWindow>(activity.get(), "window");
  EXPECT_EQ(errorOf([&] { bare->label("x", style(R"({"color": "#FFFFFF"})"), 0, 0, 1, 1); }),
            "Reference UI layout is missing: titleFont");
  // Taken from this one window's art table, not from the shared cache. The message names the
  // missing table entry.
  bare->arts.remove("tab");
  EXPECT_EQ(errorOf([&] { bare->button("x", "tab", 0, 0, 10, 10, 12, droid::Runnable()); }),
            "Reference UI layout is missing: tab");
}

TEST_F(ReferenceControlsTest, AGroupThatIsTooWideShrinksItsCaptionByOneFactor) {
  const droid::JSONObject s = style(R"({"size": 24, "color": "#2B1A10"})");
  const std::string text = "A rather long caption for a coin";
  const float t = window->measure(text, s);
  const std::vector<float> rect = {100, 50, 200, 40};
  // The group adds its art before its caption, so the child count taken beforehand is the index of
  // the art.
  const size_t before = static_cast<size_t>(window->root->getChildCount());
  const auto caption = window->group("coin-gold", {32, 32}, 6, text, s, rect);
  // This leaves 200 − 32 − 6 − 24 = 138 for the caption. A text measuring 276 would get the factor
  // 0.5: art, gap and caption then take 32 + 6 + 138 = 176, the art starts at 100 + (200 − 176) /
  // 2 = 112 and the caption at 150.
  const float room = 200 - 32 - 6 - 24;
  // If the text fitted, no shrinking would take place and the checks below would prove nothing.
  ASSERT_GT(t, room);
  const float f = room / t;
  EXPECT_NEAR(caption->effectiveTextSize(), std::max(1.0f, window->px(s) * f), 1e-4);
  // The factor already makes the caption fit, so the view's own automatic shrinking stays off and
  // cannot reduce it a second time.
  EXPECT_EQ(caption->autoSizeTextType, 0);
  // The art and the caption are centred together in the rectangle.
  const droid::View* art = window->root->getChildAt(static_cast<int>(before));
  const float artLeft = 100 + (200 - (32 + 6 + t * f)) * 0.5f;
  EXPECT_EQ(paramsOf(*art).leftMargin, window->p(artLeft));
  EXPECT_EQ(paramsOf(*caption).leftMargin, window->p(artLeft + 32 + 6));
  // The width is the difference between two converted edges, not a converted width, so the right
  // edge lands where that coordinate itself converts to. The caption gets 4 units more than its
  // scaled text.
  EXPECT_EQ(paramsOf(*caption).width,
            window->p(artLeft + 38 + t * f + 4) - window->p(artLeft + 38));
  // A short caption keeps its size.
  const auto shortCaption = window->group("coin-gold", {32, 32}, 6, "9", s, rect);
  EXPECT_EQ(shortCaption->effectiveTextSize(), window->px(s));
}

TEST_F(ReferenceControlsTest, TabKindsPickTheirArt) {
  const struct {
    const char* kind;
    const char* art;
  } cases[] = {{"gold-big", "tab-gold"},   {"tab-gold", "tab-gold"}, {"gold", "tab-gold"},
               {"tab-blue", "tab-purple"}, {"", "tab-purple"},       {"Gold", "tab-purple"}};
  // Kinds are matched exactly, including case: "Gold" is not "gold" and falls back to the purple
  // art, as does an empty kind.
  for (const auto& c : cases) {
    const int before = window->root->getChildCount();
    int clicks = 0;
    // The listener refers to a counter that lives for one pass of the loop. The button stays in
    // the window afterwards, so it must be clicked only within its own pass.
    const auto area = window->button("Buy", c.kind, 10, 10, 200, 60, 20,
                                     droid::Runnable([&clicks] { ++clicks; }));
    // A button adds three children in a fixed order: the sliced art, the caption and, on top, the
    // area that takes the click. The lookups below rely on that order.
    ASSERT_EQ(window->root->getChildCount(), before + 3);
    auto* slice = dynamic_cast<ReferenceWindow::HSlice*>(
        window->root->getChildAt(before)->getBackground().get());
    ASSERT_NE(slice, nullptr) << c.kind;
    EXPECT_EQ(slice->bitmap, window->bitmap(c.art)) << c.kind;
    EXPECT_EQ(slice->left, 30);
    EXPECT_EQ(slice->right, 30);
    auto* caption = static_cast<droid::TextView*>(window->root->getChildAt(before + 1));
    EXPECT_EQ(caption->getCurrentTextColor(), window->palette.ink);
    EXPECT_EQ(caption->gravity, 1 | 0x10);
    EXPECT_EQ(area->contentDescription, "Buy");
    EXPECT_TRUE(area->performClick());
    EXPECT_EQ(clicks, 1);
  }
}

TEST_F(ReferenceControlsTest, CheckBoxesSwitchImagesBeforeTheirListener) {
  const auto check = window->newCheck(true, 100, 100, {0, -6}, {0, 0}, "quickLoot", 1.5f);
  EXPECT_TRUE(check->ticked);
  EXPECT_EQ(check->on->getVisibility(), droid::View::VISIBLE);
  // Invisible rather than gone: the hidden image keeps its place in the layout.
  EXPECT_EQ(check->off->getVisibility(), droid::View::INVISIBLE);
  int changes = 0;
  bool onShownDuringListener = true;
  // Capturing by reference keeps the check box from owning itself through its listener. The flag
  // starts as true, so a listener that never ran, or ran before the images switched, fails the
  // check below.
  check->changed = droid::Runnable([&] {
    ++changes;
    onShownDuringListener = check->on->getVisibility() == droid::View::VISIBLE;
  });
  check->set(false);
  check->set(true);
  EXPECT_EQ(changes, 0) << "set never runs the listener";
  check->toggle();
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(check->ticked);
  EXPECT_FALSE(onShownDuringListener) << "the images switched first";

  droid::View* area = window->root->findViewWithTag(droid::Obj(std::string("quickLoot")));
  ASSERT_NE(area, nullptr);
  const auto off = window->bitmap("checkbox-off");
  // The touch area is wider than the picture by 10 on each side: it starts at 90 for a box at 100.
  // An off picture 40 pixels wide would give 40 × 1.5 + 20 = 80, reaching from 90 to 170.
  const float w = static_cast<float>(off->getWidth()) * 1.5f + 20;
  EXPECT_EQ(paramsOf(*area).width, window->p(90 + w) - window->p(90));
  EXPECT_EQ(paramsOf(*area).leftMargin, window->p(90));
  // A click on the area behaves like a toggle, not a set: the listener runs a second time and the
  // box goes from unticked back to ticked.
  EXPECT_TRUE(area->performClick());
  EXPECT_EQ(changes, 2);
  EXPECT_TRUE(check->ticked);
}

TEST_F(ReferenceControlsTest, InputsAndTheDisabledLook) {
  const auto field = window->input(
      "12", style(R"({"size": 22, "color": "#2B1A10", "hint": "#A4927A", "align": "center"})"), 10,
      10, 200, 40, "amount");
  EXPECT_EQ(field->text.toString(), "12");
  EXPECT_EQ(field->hint.toString(), "amount");
  EXPECT_EQ(static_cast<uint32_t>(field->hintTextColor), 0xFFA4927Au);
  EXPECT_TRUE(field->singleLine);
  EXPECT_TRUE(field->selectAllOnFocus);
  EXPECT_FALSE(field->getBackground());
  EXPECT_EQ(field->gravity, 1 | 0x10);
  EXPECT_EQ(field->imeOptions, 0x10000006);
  // Typed text and hint follow the scale, but never under 11 pixels.
  for (const auto& [scale, drawn] : {std::pair{1.5f, 33.0f}, std::pair{0.25f, 11.0f}}) {
    window->scale = scale;
    EXPECT_EQ(window->input("", style(R"({"size": 22, "color": "#2B1A10"})"), 0, 0, 200, 40, "")
                  ->effectiveTextSize(),
              drawn)
        << scale;
  }

  const auto control = window->hit(0, 0, 50, 50, "Send", droid::Runnable());
  // The call does two things: it disables the control itself and lays a cover over the rectangle.
  // The cover has to be the last child, so that it is drawn above what was added before.
  const auto layer = window->disabled({0, 0, 50, 50}, control);
  EXPECT_FALSE(control->isEnabled());
  EXPECT_EQ(window->root->getChildAt(window->root->getChildCount() - 1), layer.get());
  auto* cover = dynamic_cast<droid::GradientDrawable*>(layer->getBackground().get());
  ASSERT_NE(cover, nullptr);
  // The top byte of the colour is its alpha; 115 of 255 leaves the control showing through at a
  // little under half cover.
  EXPECT_EQ(static_cast<uint32_t>(cover->solidColor) >> 24, 115u);
}

TEST_F(ReferenceControlsTest, RarityFramesFollowTheCellSize) {
  const auto cell = window->image(10, 10, 100, 80);
  // The frame follows the shorter side of the cell as placed, in pixels. With a shorter side of
  // 200 the border is 10 and the line floor(10 / 3 + 0.5) = 3; for very small cells the line stays
  // at least 1.
  const int m = std::min(paramsOf(*cell).width, paramsOf(*cell).height);
  window->markRarity(*cell, droid::JSONObject(R"({"id": "a1", "rarity": "Mítico"})"));
  auto* frame = dynamic_cast<RarityArt*>(cell->getForeground().get());
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->rarity().framed);
  const int border = static_cast<int>(std::floor(m * 0.05 + 0.5));
  EXPECT_EQ(frame->lineWidth(), std::max(1, static_cast<int>(std::floor(border / 3.0 + 0.5))));
  // The same cell is marked again on purpose: a rarity without a frame has to remove the earlier
  // one, or a reused cell would keep the look of its previous item.
  window->markRarity(*cell, droid::JSONObject(R"({"id": "a2", "rarity": "Comum"})"));
  EXPECT_FALSE(cell->getForeground()) << "a rarity without a frame";
}

// A window whose content also holds an item sheet of 16 x 8 pixels.
class ItemArtTest : public ReferenceControlsTest {
 protected:
  void configure(MainActivity::Setup& setup) override {
    auto sheet = droid::Bitmap::createBitmap(16, 8, droid::Bitmap::ARGB_8888);
    sheet->eraseColor(static_cast<int>(0xFF3060C0u));
    std::vector<uint8_t> png;
    // A failed assertion here returns from this function only, leaving the base configuration
    // undone.
    ASSERT_TRUE(sheet->compressToBytes(droid::Bitmap::PNG, 100, png));
    // The picture is stored under the path that the items name as their icon, before the base
    // configuration runs.
    store.put("/game-assets/items/sheet.png", png);
    ReferenceControlsTest::configure(setup);
  }
};

TEST_F(ItemArtTest, ItemPicturesAndTheirFailures) {
  const auto w = std::make_shared<ReferenceWindow>(activity.get(), "window");
  // The frame is 8 x 8 at the origin, the left half of the sheet.
  const droid::JSONObject sword(
      R"({"id":"s1","icon":"/game-assets/items/sheet.png","sx":0,"sy":0,"frameWidth":8,"frameHeight":8})");
  const auto view = w->icon(sword, 10, 10, 40, 40);
  ASSERT_TRUE(view);
  EXPECT_TRUE(view->getDrawable());
  EXPECT_TRUE(w->itemArt(sword, 2, 2)) << "an icon larger than its box takes the larger form";

  // An item without an icon is named in the message by its id; one whose picture cannot be found
  // is named by the path.
  EXPECT_EQ(::test::failure<droid::IllegalStateException>(
                [&] { w->itemArt(droid::JSONObject(R"({"id":"x"})"), 40, 40); }),
            "Missing item art: x");
  // Caught by hand because the test needs the exception object to look at its cause as well as its
  // message.
  try {
    w->itemArt(droid::JSONObject(R"({"icon":"/game-assets/items/none.png"})"), 40, 40);
    ADD_FAILURE() << "a picture that is not there gave art";
  } catch (const droid::IllegalStateException& e) {
    EXPECT_STREQ(e.what(), "Missing item art: /game-assets/items/none.png");
    EXPECT_TRUE(e.getCause()) << "the lookup's failure is kept as the cause";
  }
}

}  // namespace
}  // namespace orvek::test
