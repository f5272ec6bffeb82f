// An activity with an alert dialog (title, message, two buttons) composed by
// the UI host into its 1280 x 720 layer bitmap, compared with a golden image.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "droid/app/activity.h"
#include "droid/app/assets.h"
#include "droid/app/dialog.h"
#include "droid/graphics/bitmap.h"
#include "droid/graphics/typeface.h"
#include "droid/view/buttons.h"
#include "droid/view/linear_layout.h"
#include "droid/view/text_view.h"
#include "ui_fixture.h"

namespace droid {
namespace {

const char* kGolden = ORVEK_SOURCE_DIR "/tests/droid/app/golden/alert_dialog.png";
const char* kActualDir = ORVEK_BINARY_DIR "/golden-out";

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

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
    detail::setFallbackFontsForTesting({});
    AssetManager assets(ORVEK_SOURCE_DIR "/assets");
    Typeface::initialize(assets);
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

  std::vector<uint8_t> png;
  ASSERT_TRUE(layer->compressToBytes(Bitmap::PNG, 100, png));
  if (std::getenv("ORVEK_UPDATE_GOLDEN")) writeFile(kGolden, png);
  auto golden = BitmapFactory::decodeFile(kGolden);
  ASSERT_NE(golden, nullptr) << "missing golden image; run with ORVEK_UPDATE_GOLDEN=1";
  ASSERT_EQ(golden->getWidth(), layer->getWidth());
  ASSERT_EQ(golden->getHeight(), layer->getHeight());
  int off = 0;
  for (int y = 0; y < layer->getHeight(); y++) {
    for (int x = 0; x < layer->getWidth(); x++) {
      const auto a = static_cast<uint32_t>(layer->getPixel(x, y));
      const auto b = static_cast<uint32_t>(golden->getPixel(x, y));
      for (int shift = 0; shift < 32; shift += 8) {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d > 1 || d < -1) off++;
      }
    }
  }
  if (off != 0) {
    std::filesystem::create_directories(kActualDir);
    writeFile(std::string(kActualDir) + "/alert_dialog.png", png);
  }
  EXPECT_EQ(off, 0) << "channels differing by more than 1; actual image in " << kActualDir;
  dialog->dismiss();
  activity.performPause();
  activity.performDestroy();
}

}  // namespace
}  // namespace droid
