// A shell window on a 1280 x 720 screen, with its ribbon and close button,
// holding one of each of the skin's widgets, composed by the UI host and
// compared with a golden image.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "droid/graphics/bitmap.h"
#include "droid/view/buttons.h"
#include "droid/view/edit_text.h"
#include "droid/view/linear_layout.h"
#include "droid/view/progress.h"
#include "game/core/activity_fixture.h"
#include "game/ui/CartoonSkin.h"
#include "game/ui/NativeGameplayWindows.h"
#include "support/golden_image.h"
#include "support/window_golden.h"

namespace orvek {
namespace {

using Kind = CartoonSkin::Kind;
constexpr int WRAP = droid::LayoutParams::WRAP_CONTENT;
constexpr int MATCH = droid::LayoutParams::MATCH_PARENT;

// Supplies the row-building helpers for the picture. A test fills rows inside one column, hands
// the column to the window shell and reads the composed screen back from the host.
class ShellGolden : public test::ActivityTest {
 protected:
  void TearDown() override {
    // Closing only starts the dismissal; the zero-length advance runs what it queued while the
    // activity still exists, before the base fixture takes it down.
    activity->closeDialog();
    advance(0);
    ActivityTest::TearDown();
  }
  // Adds the view to the row with a small gap before it.
  void put(droid::LinearLayout* row, const std::shared_ptr<droid::View>& view, int width = WRAP,
           int height = WRAP, float weight = 0) {
    auto params = std::make_shared<droid::LinearLayout::LayoutParams>(width, height, weight);
    // The count is read before the view is added, so the first view in a row gets no margin and
    // later ones get 10 pixels.
    params->leftMargin = row->getChildCount() == 0 ? 0 : 10;
    row->addView(view, params);
  }
  std::shared_ptr<droid::LinearLayout> line(droid::LinearLayout* column) {
    auto row = activity->row();
    // The row joins the column while still empty. Views put into it later still show, because the
    // column and the caller share the same row.
    NativeGameplayWindows::full(activity.get(), column, row, 8);
    return row;
  }
  // A small plain panel showing one of the skin's panel drawables.
  std::shared_ptr<droid::View> panel(std::shared_ptr<droid::Drawable> drawable) {
    auto view = std::make_shared<droid::View>(activity.get());
    view->setBackground(std::move(drawable));
    return view;
  }
};

TEST_F(ShellGolden, AWindowWithEachWidget) {
  auto backdrop = std::make_shared<droid::FrameLayout>(activity.get());
  // A fixed opaque colour behind the window keeps the uncovered part of the screen the same on
  // each run.
  backdrop->setBackgroundColor(static_cast<int>(0xFF3C6E47u));
  activity->setContentView(backdrop);

  CartoonSkin& skin = *activity->cartoon();
  const CartoonPalette& p = skin.palette;
  auto column = activity->col();

  auto texts = line(column.get());
  put(texts.get(), skin.label("Rótulo", 18, p.ink, 800));
  put(texts.get(), skin.section("Seção"));
  put(texts.get(), skin.help("Ajuda curta"));
  put(texts.get(), skin.strip("Faixa"));
  put(texts.get(), skin.key("Q"));
  put(texts.get(), skin.plaque("12"));

  auto titles = line(column.get());
  put(titles.get(), skin.title("Título", 26));
  auto toggle = skin.toggle("Som", true);
  put(titles.get(), toggle);
  put(titles.get(), skin.toggle("Música", false));

  auto meters = line(column.get());
  // Zero width with weight 1 makes the slider and the bar split the row's free width equally; only
  // their heights are given.
  put(meters.get(), skin.slider(100, 30), 0, skin.u(40), 1);
  auto bar = skin.bar(p.good);
  bar->setMax(100);
  bar->setProgress(65);
  put(meters.get(), bar, 0, skin.u(22), 1);

  auto buttons = line(column.get());
  put(buttons.get(), skin.button("Base", Kind::Base, {}));
  put(buttons.get(), skin.button("Ouro", Kind::Gold, {}));
  put(buttons.get(), skin.button("Vermelho", Kind::Red, {}));
  auto disabled = skin.button("Desligado", Kind::Base, {});
  // Disabled before the window is composed, so the picture records the disabled look beside the
  // enabled buttons.
  disabled->setEnabled(false);
  put(buttons.get(), disabled);

  auto tabs = line(column.get());
  put(tabs.get(), skin.tab("Aba", true, {}));
  put(tabs.get(), skin.tab("Outra", false, {}));
  put(tabs.get(), skin.choice("Escolhida", true, {}));
  put(tabs.get(), skin.choice("Opção", false, {}));

  auto panels = line(column.get());
  // These views have no content of their own to take a size from, so each is given 90 x 40. The
  // text field after them takes the width left over through its weight.
  put(panels.get(), panel(skin.group()), 90, 40);
  put(panels.get(), panel(skin.field()), 90, 40);
  put(panels.get(), panel(skin.dark(9)), 90, 40);
  put(panels.get(), panel(skin.card()), 90, 40);
  put(panels.get(), skin.field("Digite um nome"), 0, WRAP, 1);

  NativeGameplayWindows::full(activity.get(), column.get(),
                              NativeGameplayWindows::pager(
                                  activity.get(), 1, 3, [](int) {}, "golden"),
                              8);
  column->setLayoutParams(std::make_shared<droid::LinearLayout::LayoutParams>(MATCH, WRAP));

  NativeGameplayWindows::open(activity.get(), "Janela", column, "inventory");
  // The layer is read only after the frames have settled; an earlier read could catch the window
  // before its layout was finished.
  testing_support::settleFrames(*host);
  ASSERT_TRUE(activity->openDialog->isShowing());
  // Everything fits: the window is not shrunk.
  const std::shared_ptr<droid::Bitmap> layer = host->layer();
  // These checks stop the test instead of merely recording a failure, because the layer is
  // dereferenced below and the golden image covers the full 1280 x 720 screen, backdrop included.
  ASSERT_NE(layer, nullptr);
  ASSERT_EQ(layer->getWidth(), 1280);
  ASSERT_EQ(layer->getHeight(), 720);
  EXPECT_TRUE(testing_support::matchesGolden(
      *layer, ORVEK_SOURCE_DIR "/tests/game/ui/golden/shell_window.png", "shell_window"));
}

}  // namespace
}  // namespace orvek
