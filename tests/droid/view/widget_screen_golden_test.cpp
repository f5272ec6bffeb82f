// A screen of the built-in widgets (a scrolled list of text rows, buttons in
// their normal, pressed and disabled looks, check boxes, switches and an
// image) laid out and drawn into a bitmap at densities 1 and 2, compared with
// golden images.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "droid/content/assets.h"
#include "droid/content/context.h"
#include "droid/graphics/bitmap.h"
#include "droid/graphics/canvas.h"
#include "droid/graphics/glyph_cache.h"
#include "droid/graphics/typeface.h"
#include "droid/view/buttons.h"
#include "droid/view/fake_host.h"
#include "droid/view/image_view.h"
#include "droid/view/linear_layout.h"
#include "droid/view/scroll_view.h"
#include "droid/view/text_view.h"
#include "support/golden_image.h"
#include "support/project_fonts.h"

namespace droid {
namespace {

using test::FakeHost;
using LP = LinearLayout::LayoutParams;

// Window and bitmap both take their size from these two, so the golden images are 320 x 490 pixels
// at density 1 and 640 x 980 at density 2.
constexpr int kWidthDp = 320;
constexpr int kHeightDp = 490;

// A 48 x 48 gem drawn in code: a gold disc with a dark facet and a highlight.
std::shared_ptr<Bitmap> gemBitmap() {
  auto bmp = Bitmap::createBitmap(48, 48, Bitmap::ARGB_8888);
  // Clears to transparent, so the corners outside the disc let the row behind the image show
  // through.
  bmp->eraseColor(0);
  Canvas c(bmp);
  Paint p(Paint::ANTI_ALIAS_FLAG);
  // With its alpha byte at 0xFF the colour does not fit a signed int, hence the unsigned literal
  // and the cast.
  p.setColor(static_cast<int>(0xFFE6B75Au));
  c.drawCircle(24, 24, 22, p);
  Path facet;
  facet.moveTo(24, 8);
  facet.lineTo(38, 24);
  facet.lineTo(24, 40);
  facet.lineTo(10, 24);
  facet.close();
  p.setColor(static_cast<int>(0xFF7A3B12u));
  c.drawPath(facet, p);
  p.setColor(static_cast<int>(0xCCFFFFFFu));
  c.drawCircle(19, 18, 4, p);
  return bmp;
}

// The host as the application sees it: views are made with a context whose
// resources carry the display metrics of the host's density.
class ScreenHost : public FakeHost {
 public:
  // scaledDensity equals density, so text sizes grow exactly as dp lengths do. At density 2 the
  // metrics report 192 dots per inch.
  explicit ScreenHost(float density) {
    hostDensity = density;
    metrics.density = density;
    metrics.scaledDensity = density;
    metrics.densityDpi = static_cast<int>(96 * density);
    metrics.xdpi = metrics.ydpi = 96 * density;
  }
  // Every non-null context gets the same metrics. The pointer refers to a member, so it is valid
  // only while this host lives.
  const DisplayMetrics* metricsOf(const Context* c) const override {
    return c ? &metrics : nullptr;
  }
  DisplayMetrics metrics;
};

// Construction leaves a tree that is built, attached, laid out and scrolled, ready for render().
// The members are public so that a test can change a view's state between the two.
class WidgetScreen {
 public:
  // build() already calls dp(), so d has to be set in the initialiser list and not after it.
  explicit WidgetScreen(float density) : host(density), d(density) {
    build();
    window = host.addWindow(root, Rect(0, 0, dp(kWidthDp), dp(kHeightDp)));
    // Layout must come before the scroll below, because how far the list can move depends on the
    // measured heights of the rows and of the viewport.
    host.layoutWindow(window);
    // Scrolled part-way down, so the list shows its scroll bar.
    scroll->scrollTo(0, dp(20));
  }

  // Each call draws the current state of the views into a fresh bitmap, so two frames can be
  // compared separately and nothing of the first shows through in the second.
  std::shared_ptr<Bitmap> render() {
    auto bmp = Bitmap::createBitmap(dp(kWidthDp), dp(kHeightDp), Bitmap::ARGB_8888);
    bmp->eraseColor(Color::BLACK);
    Canvas canvas(bmp);
    root->drawWithTransform(canvas);
    return bmp;
  }

  // Rounds to the nearest pixel for lengths of zero or more: dp(150) at density 2 is 300.5 cut to
  // 300. The cast cuts toward zero, so a negative length would not round the same way.
  int dp(float n) const { return static_cast<int>(n * d + 0.5f); }

  Context context;  // outlives the views the host keeps
  ScreenHost host;
  float d;
  std::shared_ptr<LinearLayout> root;
  std::shared_ptr<ScrollView> scroll;
  std::shared_ptr<Button> pressed;
  ViewHost::Window* window = nullptr;

 private:
  std::shared_ptr<TextView> label(const std::string& text, float sp) {
    auto v = std::make_shared<TextView>(&context);
    v->setText(text);
    v->setTextSize(sp);
    v->setTextColor(Color::WHITE);
    return v;
  }

  // Only root, scroll and the button to be pressed are kept as fields. The other views are held by
  // their parents once the local pointers go.
  void build() {
    root = std::make_shared<LinearLayout>(&context);
    root->setOrientation(LinearLayout::VERTICAL);
    root->setBackgroundColor(static_cast<int>(0xFF212121u));
    root->setPadding(dp(12), dp(12), dp(12), dp(12));

    root->addView(label("Mochila do aventureiro", 18),
                  std::make_shared<LP>(LP::MATCH_PARENT, LP::WRAP_CONTENT));

    scroll = std::make_shared<ScrollView>(&context);
    scroll->setBackgroundColor(static_cast<int>(0xFF2C2C2Cu));
    auto rows = std::make_shared<LinearLayout>(&context);
    rows->setOrientation(LinearLayout::VERTICAL);
    const char* items[] = {"Poção de vida ×3", "Espada curta",   "Escudo de carvalho",
                           "Anel da coruja",   "Mapa rasgado",   "Tocha",
                           "Corda (15 m)",     "Pão de milho",   "Chave enferrujada",
                           "Pergaminho: Luz",  "Botas de couro", "Moedas: 127"};
    int i = 0;
    for (const char* item : items) {
      auto row = label(item, 14);
      row->setPadding(dp(10), dp(8), dp(10), dp(8));
      // The test sees i before the increment, so the first row keeps the list's background and the
      // second, fourth and so on get the lighter stripe.
      if (i++ % 2 == 1) row->setBackgroundColor(static_cast<int>(0xFF353535u));
      rows->addView(row, std::make_shared<LP>(LP::MATCH_PARENT, LP::WRAP_CONTENT));
    }
    scroll->addView(
        rows, std::make_shared<FrameLayout::LayoutParams>(LP::MATCH_PARENT, LP::WRAP_CONTENT));
    // The fixed height makes the list overflow. The vertical padding of twelve rows alone is 12 x
    // 16 = 192 dp against a 150 dp viewport, which leaves at least 42 dp to scroll, more than the
    // 20 dp the constructor asks for.
    auto scrollParams = std::make_shared<LP>(LP::MATCH_PARENT, dp(150));
    scrollParams->setMargins(0, dp(8), 0, dp(8));
    root->addView(scroll, scrollParams);

    auto buttons = std::make_shared<LinearLayout>(&context);
    auto use = std::make_shared<Button>(&context);
    use->setText("Usar");
    pressed = std::make_shared<Button>(&context);
    pressed->setText("Equipar");
    auto sell = std::make_shared<Button>(&context);
    sell->setText("Vender");
    sell->setEnabled(false);
    // Zero width with weight 1 shares the row equally whatever the captions' lengths: 320 less 24
    // of padding leaves 296 dp, about 98.7 for each button.
    for (const auto& b : {use, pressed, sell})
      buttons->addView(b, std::make_shared<LP>(0, LP::WRAP_CONTENT, 1));
    root->addView(buttons, std::make_shared<LP>(LP::MATCH_PARENT, LP::WRAP_CONTENT));

    auto remember = std::make_shared<CheckBox>(&context);
    remember->setText("Lembrar escolha");
    // One check box is on and the next is left off, so the image covers both looks; the switches
    // below are paired the same way.
    remember->setChecked(true);
    root->addView(remember, std::make_shared<LP>(LP::MATCH_PARENT, LP::WRAP_CONTENT));
    auto hints = std::make_shared<CheckBox>(&context);
    hints->setText("Mostrar dicas");
    root->addView(hints, std::make_shared<LP>(LP::MATCH_PARENT, LP::WRAP_CONTENT));

    auto sound = std::make_shared<Switch>(&context);
    sound->setText("Som ambiente");
    sound->setChecked(true);
    root->addView(sound, std::make_shared<LP>(LP::MATCH_PARENT, LP::WRAP_CONTENT));
    auto music = std::make_shared<Switch>(&context);
    music->setText("Música");
    root->addView(music, std::make_shared<LP>(LP::MATCH_PARENT, LP::WRAP_CONTENT));

    auto itemRow = std::make_shared<LinearLayout>(&context);
    // Centres the caption beside the image, which is the taller of the two.
    itemRow->setGravity(Gravity::CENTER_VERTICAL);
    auto image = std::make_shared<ImageView>(&context);
    image->setImageBitmap(gemBitmap());
    // The box follows the density but the bitmap does not: at density 2 it is 96 pixels wide for a
    // 48 pixel bitmap, so the image is drawn scaled.
    itemRow->addView(image, std::make_shared<LP>(dp(48), dp(48)));
    auto caption = label("Gema rara: +5 de sorte", 14);
    caption->setPadding(dp(12), 0, 0, 0);
    itemRow->addView(caption, std::make_shared<LP>(LP::WRAP_CONTENT, LP::WRAP_CONTENT));
    auto itemParams = std::make_shared<LP>(LP::MATCH_PARENT, LP::WRAP_CONTENT);
    itemParams->setMargins(0, dp(8), 0, 0);
    root->addView(itemRow, itemParams);
  }
};

class WidgetScreenGolden : public ::testing::TestWithParam<int> {
 protected:
  // The fonts must be chosen before a WidgetScreen is made, since its constructor already measures
  // text during layout.
  void SetUp() override { testing_support::useProjectFonts(); }
};

TEST_P(WidgetScreenGolden, MatchesGoldenImage) {
  const int density = GetParam();
  WidgetScreen screen(static_cast<float>(density));
  // Set after layout and never cleared, so both frames show the pressed look.
  screen.pressed->setPressed(true);
  const std::string name = "widget_screen_" + std::to_string(density) + "x";
  // The path is joined by literal concatenation, so ORVEK_SOURCE_DIR must expand to a string
  // literal.
  const std::string golden = ORVEK_SOURCE_DIR "/tests/droid/view/golden/" + name + ".png";
  // Drawn twice, as a window is: the second frame draws its text through
  // the glyph masks the first one left.
  EXPECT_TRUE(testing_support::matchesGolden(*screen.render(), golden, name));
  // Noted after the first frame. An unchanged count after the second shows that it deferred no
  // further glyphs, and the entries check shows that masks really were kept.
  const long long noted = gfx::glyphCacheStats().deferred;
  auto again = screen.render();
  EXPECT_GT(gfx::glyphCacheStats().entries, 0u);
  EXPECT_EQ(gfx::glyphCacheStats().deferred, noted);
  EXPECT_TRUE(testing_support::matchesGolden(*again, golden, name + "_again"));
}

// The suffix becomes part of the test name, giving density1 and density2.
INSTANTIATE_TEST_SUITE_P(Densities, WidgetScreenGolden, ::testing::Values(1, 2),
                         [](const auto& info) { return "density" + std::to_string(info.param); });

}  // namespace
}  // namespace droid
