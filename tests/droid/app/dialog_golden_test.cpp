// An activity with an alert dialog (title, message, two buttons) composed by
// the UI host into its 1280 x 720 layer bitmap, compared with a golden image.

#include <gtest/gtest.h>

#include <memory>

#include "droid/app/activity.h"
#include "droid/app/dialog.h"
#include "droid/content/assets.h"
#include "droid/graphics/bitmap.h"
#include "droid/graphics/typeface.h"
#include "droid/view/buttons.h"
#include "droid/view/linear_layout.h"
#include "droid/view/text_view.h"
#include "support/golden_image.h"
#include "support/project_fonts.h"
#include "ui_fixture.h"

namespace droid {
namespace {

const char* kGolden = ORVEK_SOURCE_DIR "/tests/droid/app/golden/alert_dialog.png";

// A screen of the activity: a title, a line of text and two buttons on a
// dark background.
std::shared_ptr<View> screen(Context* context) {
  auto column = std::make_shared<LinearLayout>(context);
  column->setOrientation(LinearLayout::VERTICAL);
  column->setGravity(49);  // top, centred horizontally: the dialog leaves it visible
  column->setPadding(0, 60, 0, 0);
  column->setBackgroundColor(static_cast<int>(0xFF1E3A4Cu));
  auto title = std::make_shared<TextView>(context);
  title->setText("Orvek Devizu");
  title->setTextSize(2, 48);
  title->setTextColor(static_cast<int>(0xFFFFFFFFu));
  column->addView(title, std::make_shared<LinearLayout::LayoutParams>(-2, -2));
  auto line = std::make_shared<TextView>(context);
  line->setText("Escolha um personagem para entrar no mundo.");
  line->setTextSize(2, 18);
  line->setTextColor(static_cast<int>(0xFFB0C4D0u));
  column->addView(line, std::make_shared<LinearLayout::LayoutParams>(-2, -2));
  for (const char* label : {"Jogar", "Configurações"}) {
    auto b = std::make_shared<Button>(context);
    b->setText(label);
    auto lp = std::make_shared<LinearLayout::LayoutParams>(240, -2);
    lp->topMargin = 12;
    column->addView(b, lp);
  }
  return column;
}

class DialogGolden : public testing_support::HostedTest {
 protected:
  void SetUp() override {
    HostedTest::SetUp();
    testing_support::useProjectFonts();
  }
};

TEST_F(DialogGolden, ActivityWithAlertDialog) {
  Activity activity;
  activity.setContentView(screen(&activity));
  activity.performCreate(nullptr);
  activity.performResume();
  auto dialog = AlertDialog::Builder(&activity)
                    .setTitle("Sair do jogo?")
                    .setMessage("Seu progresso foi salvo. Deseja mesmo sair agora?")
                    .setNegativeButton("Cancelar", nullptr)
                    .setPositiveButton("Sair", nullptr)
                    .show();
  for (int i = 0; i < 4 && host->needsFrame(); ++i) render();
  std::shared_ptr<Bitmap> layer = host->layer();
  ASSERT_NE(layer, nullptr);
  ASSERT_EQ(layer->getWidth(), 1280);
  ASSERT_EQ(layer->getHeight(), 720);

  EXPECT_TRUE(testing_support::matchesGolden(*layer, kGolden, "alert_dialog"));
  dialog->dismiss();
  activity.performPause();
  activity.performDestroy();
}

}  // namespace
}  // namespace droid
