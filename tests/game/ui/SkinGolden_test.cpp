// One of each skin widget on the activity's window, drawn by the real UI
// host at 1280 × 720 and compared with a checked picture.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "droid/view/buttons.h"
#include "droid/view/edit_text.h"
#include "droid/view/linear_layout.h"
#include "droid/view/progress.h"
#include "droid/view/view_group.h"
#include "game/core/activity_fixture.h"
#include "game/ui/CartoonSkin.h"
#include "support/golden_image.h"

namespace orvek {
namespace {

// Builds a single screen of skin widgets, group by group, from the activity's own skin and
// compares the drawn window layer with a stored image. The widgets go into rows, the rows into one
// framed panel, and the panel over the backdrop. All of it shares one picture, so a change to a
// text, a size or the order of the calls moves its neighbours too and calls for a new golden
// image.
class SkinGolden : public test::ActivityTest {};

// A plain view showing one drawable.
std::shared_ptr<droid::View> showing(MainActivity* activity, std::shared_ptr<droid::Drawable> d) {
  // A bare view has no content to measure, so the callers below pass a fixed width and height for
  // it.
  auto view = std::make_shared<droid::View>(activity);
  view->setBackground(std::move(d));
  return view;
}

TEST_F(SkinGolden, OneOfEachWidget) {
  MainActivity* a = activity.get();
  const auto skin = activity->cartoon();
  // A reference into the skin, not a copy: it holds only while the skin lives.
  const CartoonPalette& p = skin->palette;

  auto root = std::make_shared<droid::FrameLayout>(a);
  root->setBackground(CartoonSkin::backdrop());
  auto panel = activity->col();
  panel->setBackground(skin->frame());
  panel->setPadding(skin->u(56), skin->u(40), skin->u(56), skin->u(40));
  // 1200 × 660 with margins of 40 and 30 leaves the same border on both sides of the 1280 × 720
  // window: 40 + 1200 + 40 and 30 + 660 + 30.
  auto placed = std::make_shared<droid::FrameLayout::LayoutParams>(1200, 660);
  placed->leftMargin = 40;
  placed->topMargin = 30;
  root->addView(panel, placed);

  auto heading = activity->row();
  // 17 is Android's centre gravity, both ways.
  heading->setGravity(17);
  // The last two numbers are width and height: -2 wraps the content, -1 fills the parent, others
  // are fixed sizes.
  activity->space(heading.get(), skin->ribbon("Orvek Devizu", 26), -2, 62);
  activity->space(heading.get(), skin->close({}), 48, 51);
  activity->space(panel.get(), heading, -1, -2);

  auto texts = activity->row();
  activity->space(texts.get(), skin->label("Rótulo", 16, p.ink, 800), -2, -2);
  activity->space(texts.get(), skin->section("Seção"), -2, -2);
  activity->space(texts.get(), skin->help("Uma ajuda"), -2, -2);
  activity->space(texts.get(), skin->strip("Faixa"), -2, -2);
  activity->space(texts.get(), skin->key("Q"), -2, -2);
  activity->space(texts.get(), skin->plaque("125"), -2, -2);
  // The title makes room for its accents itself.
  activity->space(texts.get(), skin->title("Título", 24), -2, -2);
  activity->space(panel.get(), texts, -1, -2);

  auto buttons = activity->row();
  activity->space(buttons.get(), skin->button("Base", CartoonSkin::Kind::Base, {}), -2, -2);
  activity->space(buttons.get(), skin->button("Ouro", CartoonSkin::Kind::Gold, {}), -2, -2);
  activity->space(buttons.get(), skin->button("Vermelho", CartoonSkin::Kind::Red, {}), -2, -2);
  // The same kind as "Ouro" above, so the two differ in the picture by text and by the disabled
  // look alone.
  auto off = skin->button("Desligado", CartoonSkin::Kind::Gold, {});
  off->setEnabled(false);
  activity->space(buttons.get(), off, -2, -2);
  activity->space(buttons.get(), skin->tab("Aba", true, {}), -2, -2);
  activity->space(buttons.get(), skin->tab("Outra", false, {}), -2, -2);
  activity->space(buttons.get(), skin->choice("Escolhido", true, {}), -2, -2);
  activity->space(buttons.get(), skin->choice("Não", false, {}), -2, -2);
  activity->space(panel.get(), buttons, -1, -2);

  auto controls = activity->row();
  activity->space(controls.get(), skin->toggle("Ligado", true), -2, -2);
  activity->space(controls.get(), skin->toggle("Desligado", false), -2, -2);
  activity->space(controls.get(), skin->slider(100, 30), 300, -2);
  // Stopped at 60 of 100 so that the filled part and the empty part are both in the picture.
  auto bar = skin->bar(p.good);
  bar->setMax(100);
  bar->setProgress(60);
  activity->space(controls.get(), bar, 240, 22);
  activity->space(panel.get(), controls, -1, -2);

  auto panels = activity->row();
  activity->space(panels.get(), skin->field("Nome do herói"), 300, -2);
  activity->space(panels.get(), showing(a, skin->card()), 120, 64);
  activity->space(panels.get(), showing(a, skin->group()), 120, 64);
  activity->space(panels.get(), showing(a, skin->dark(12)), 120, 64);
  activity->space(panels.get(), showing(a, skin->chunky(CartoonSkin::Kind::Red, 14, 4)), 120, 64);
  auto tick = std::make_shared<droid::CheckBox>(a);
  // Checked below, because the box has to be on for the mark to be in the picture.
  tick->setButtonDrawable(std::make_shared<CartoonSkin::Tick>(p.ink, p.good, skin->unit(), 30));
  tick->setChecked(true);
  activity->space(panels.get(), tick, -2, -2);
  activity->space(panels.get(),
                  showing(a, std::make_shared<CartoonSkin::Chevron>(p.ink, skin->u(3), false)), 64,
                  46);
  activity->space(panels.get(),
                  showing(a, std::make_shared<CartoonSkin::Chevron>(p.ink, skin->u(3), true)), 64,
                  46);
  activity->space(panel.get(), panels, -1, -2);

  activity->setContentView(root);
  // The frame has to run after the content view is set and before the layer is read, or the
  // picture would not hold these widgets.
  frame();
  EXPECT_TRUE(testing_support::matchesGolden(
      *host->layer(), std::string(ORVEK_SOURCE_DIR) + "/tests/game/ui/golden/skin_widgets.png",
      "skin_widgets"));
}

}  // namespace
}  // namespace orvek
