#pragma once
// The real activity with the hunting contracts over a signed content store:
// the reward icons as the local world serves them, and creature sprite
// sheets drawn here (a south-facing first frame with a known visible box).
// Helpers make catalogues, "hunts" data and find the open window's views.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "droid/app/dialog.h"
#include "droid/app/window.h"
#include "droid/data/io.h"
#include "droid/graphics/bitmap.h"
#include "droid/view/buttons.h"
#include "droid/view/linear_layout.h"
#include "droid/view/progress.h"
#include "droid/view/text_view.h"
#include "droid/view/view_group.h"
#include "game/common/Json.h"
#include "game/core/activity_fixture.h"
#include "game/core/main_activity_probe.h"
#include "game/diag/FailureLog.h"
#include "game/features/NativeHunts.h"
#include "game/support/content_store.h"
#include "support/data_home.h"
#include "support/view_tree.h"
#include "support/window_golden.h"

namespace orvek::test {

// A sheet of `rows` rows of one `w` x `h` frame; the south row (0) holds an
// opaque box at (x, y) of bw x bh, the other rows a full box.
inline std::vector<uint8_t> sheet(int w, int h, int rows, int x, int y, int bw, int bh) {
  auto bitmap = droid::Bitmap::createBitmap(w, h * rows, droid::Bitmap::ARGB_8888);
  bitmap->eraseColor(0);
  for (int py = y; py < y + bh; ++py) {
    for (int px = x; px < x + bw; ++px) bitmap->setPixel(px, py, static_cast<int>(0xFF8A5A2Cu));
  }
  for (int row = 1; row < rows; ++row) {
    for (int py = row * h; py < (row + 1) * h; ++py) {
      for (int px = 0; px < w; ++px) bitmap->setPixel(px, py, static_cast<int>(0xFF224488u));
    }
  }
  std::vector<uint8_t> png;
  bitmap->compressToBytes(droid::Bitmap::PNG, 100, png);
  return png;
}

inline std::vector<uint8_t> generated(const std::string& path) {
  return droid::Files::readAllBytes(
      droid::File(std::string(ORVEK_SOURCE_DIR) + "/tests/server/world/generated" + path));
}

class HuntsTest : public ActivityTest, public testing_support::ViewTree {
 protected:
  // The sprite sheets of the content store.
  static constexpr const char* kPlain = "/game-assets/test/plain.png";
  static constexpr const char* kTall = "/game-assets/test/tall.png";
  static constexpr const char* kDot = "/game-assets/test/dot.png";
  static constexpr const char* kClear = "/game-assets/test/clear.png";
  static constexpr const char* kRat = "/game-assets/monsters/rat.webp";

  void configure(MainActivity::Setup& setup) override {
    store.putWorldHudArt();
    store.put("/game-assets/items/prismatic-core.webp",
              generated("/game-assets/items/prismatic-core.webp"));
    store.put(kRat, generated(kRat));
    store.put(kPlain, sheet(32, 32, 4, 6, 2, 20, 28));
    store.put(kTall, sheet(32, 48, 1, 6, 4, 20, 40));
    store.put(kDot, sheet(32, 32, 2, 3, 5, 1, 1));
    store.put(kClear, sheet(32, 32, 1, 0, 0, 0, 0));
    setup.updater = store.install();
  }
  void SetUp() override {
    ActivityTest::SetUp();
    activity->i18n->setLanguage("en");
    screen(1280, 720);
    catalogue(creatures(3));
  }
  void TearDown() override {
    activity->closeDialog();
    advance(0);
    ActivityTest::TearDown();
  }

  NativeHunts& hunts() { return *MainActivityProbe::hunts(*activity); }
  void screen(int width, int height) { host->setSurfaceSize(width, height, 1.0f); }
  // Runs the queued turns and lays the window out.
  void settle() {
    advance(0);
    testing_support::settleFrames(*host);
  }

  // --- Catalogue and data ------------------------------------------------------------

  // A catalogue creature "c<i>" named "Creature <i>", of level i + 1.
  static std::string creature(const std::string& id, const std::string& name, int level,
                              const std::string& url = kPlain) {
    std::string out = R"({"id": ")" + id + R"(", "name": ")" + name + R"(", )";
    if (level >= 0) out += R"("level": )" + std::to_string(level) + ", ";
    return out + R"("sprites": {"idle": {"url": ")" + url +
           R"(", "frameWidth": 32, "frameHeight": )" + (url == kTall ? "48" : "32") +
           R"(, "directions": ["S", "O", "N", "L"]}}})";
  }
  static std::vector<std::string> creatures(int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) {
      out.push_back(creature("c" + std::to_string(i), "Creature " + std::to_string(i), i + 1));
    }
    return out;
  }
  void catalogue(const std::vector<std::string>& monsters) {
    std::string list = "[";
    for (size_t i = 0; i < monsters.size(); ++i) list += (i ? "," : "") + monsters[i];
    activity->catalog = droid::JSONObject(R"({"monsters": )" + list + R"(], "items": [
          {"id": "prismatic-core", "name": "Prismatic Core",
           "icon": "/game-assets/items/prismatic-core.webp"},
          {"id": "pocao_vida", "name": "Health Potion"}]})");
  }
  // Offers of goals 10, 20, ...
  static std::string offers(int count) {
    std::string out = "[";
    for (int i = 0; i < count; ++i) {
      out += std::string(i ? "," : "") + R"({"goal": )" + std::to_string(10 * (i + 1)) +
             R"(, "xp": 100, "gold": 250, "points": 7})";
    }
    return out + "]";
  }
  // A species entry of difficulty and offers for every given id.
  static std::string species(const std::vector<std::string>& ids, int difficulty = 1,
                             int offerCount = 3) {
    std::string out = "{";
    for (size_t i = 0; i < ids.size(); ++i) {
      out += std::string(i ? "," : "") + "\"" + ids[i] + R"(": {"difficulty": )" +
             std::to_string(difficulty) + R"(, "offers": )" + offers(offerCount) + "}";
    }
    return out + "}";
  }
  // Full data: the species, the rules and the given extra members.
  static droid::JSONObject full(const std::string& speciesObject, const std::string& extra = "") {
    return droid::JSONObject(R"({"species": )" + speciesObject +
                             R"(, "enabled": true, "limit": 3, "rank": "hunt.rank.novice")" +
                             (extra.empty() ? "" : ", " + extra) + "}");
  }
  void snapshot(const std::string& state) { activity->snapshot = droid::JSONObject(state); }

  // --- The open window ---------------------------------------------------------------

  droid::View* root() {
    EXPECT_TRUE(activity->openDialog);
    return activity->openDialog ? activity->openDialog->getWindow()->getDecorView() : nullptr;
  }
  droid::View* view(const std::string& tag) {
    droid::View* top = root();
    return top ? top->findViewWithTag(droid::Obj(tag)) : nullptr;
  }
  droid::Button* button(const std::string& tag) { return dynamic_cast<droid::Button*>(view(tag)); }

  static const droid::LinearLayout::LayoutParams& params(const droid::View* view) {
    return *std::static_pointer_cast<droid::LinearLayout::LayoutParams>(view->getLayoutParams());
  }
  // The ids of the list's entries, in order.
  std::vector<std::string> entries() {
    std::vector<std::string> out;
    for (int i = 0; hunts().list && i < hunts().list->getChildCount(); ++i) {
      const std::string tag = hunts().list->getChildAt(i)->getTag().toString();
      if (tag.rfind("hunt.creature.", 0) == 0) out.push_back(tag.substr(14));
    }
    return out;
  }
  // The text views of the window on top of the host, in drawing order.
  std::vector<droid::TextView*> topTexts() { return allOf<droid::TextView>(topWindow(*host)); }
  droid::TextView* topText(const std::string& text) {
    for (droid::TextView* view : topTexts()) {
      if (view->text.toString() == text) return view;
    }
    return nullptr;
  }

  // Failures recorded under "game" whose entry holds the text, once the
  // log's worker has written them (up to 5 s).
  int recorded(const std::string& text, int wanted = 1) {
    auto count = [&] {
      int n = 0;
      for (const droid::JSONObject& f :
           FailureLog::read(droid::File(activity->getFilesDir(), FailureLog::FILE))) {
        if (f.toString().find(text) != std::string::npos) n += f.optInt("count", 1);
      }
      return n;
    };
    waitFor([&] { return count() >= wanted; }, 5000);
    return count();
  }
  // Lines that the log file gained since the test began and that hold the text.
  int logged(const std::string& text) const { return logSince.count(text); }

  ContentStore store;
  const testing_support::LogSince logSince;
};

}  // namespace orvek::test
