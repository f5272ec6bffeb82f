// Keys typed into the real window reach the game activity through the UI
// host's dispatch, and F12 leaves a picture in the Pictures folder (Xvfb).
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "droid/content/looper.h"
#include "droid/view/view_misc.h"
#include "game/core/FeedbackQueue.h"
#include "game/core/MainActivity.h"
#include "platform/ui_client.h"
#include "support/temp_dir.h"

// Modules that SDL and Mesa load stay mapped until exit, so that the leak
// checker can name (and the suppressions match) the driver's allocations.
extern "C" int dlclose(void*) { return 0; }

namespace orvek {
namespace {

void pushKey(SDL_EventType type, SDL_Scancode code, int repeat = 0) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.scancode = code;
  e.key.repeat = static_cast<Uint8>(repeat);
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  SDL_PushEvent(&e);
}

// The real activity, in the world with a state, that notes what its key
// handlers answered and ends the run once the screenshot notice came.
class WindowedActivity : public MainActivity {
 public:
  using MainActivity::MainActivity;

  void onResume() override {
    MainActivity::onResume();
    if (started) return;
    started = true;
    gameBuilt = true;
    snapshot = droid::JSONObject(R"({"player": {"x": 10, "y": 10, "floor": 7}})");
    // Once the first frames have laid the window out.
    handler.postDelayed(droid::Runnable([] {
                          pushKey(SDL_KEYDOWN, SDL_SCANCODE_D);
                          pushKey(SDL_KEYDOWN, SDL_SCANCODE_W);
                          pushKey(SDL_KEYDOWN, SDL_SCANCODE_W, 1);
                          pushKey(SDL_KEYUP, SDL_SCANCODE_D);
                          pushKey(SDL_KEYDOWN, SDL_SCANCODE_F12);
                        }),
                        300);
    handler.postDelayed(watch, 400);
  }
  bool onKeyDown(int keyCode, droid::KeyEvent& event) override {
    const bool handled = MainActivity::onKeyDown(keyCode, event);
    downs.push_back({keyCode, handled});
    if (keyCode == 51) heldAfterW = commands().heldDirectionKeys;
    return handled;
  }
  bool onKeyUp(int keyCode, droid::KeyEvent& event) override {
    const bool handled = MainActivity::onKeyUp(keyCode, event);
    ups.push_back({keyCode, handled});
    return handled;
  }

  bool started = false;
  std::vector<std::pair<int, bool>> downs, ups;
  std::vector<int> heldAfterW;
  std::string notice;
  droid::Runnable watch{[this] {
    if (!feedback->recent.empty()) {
      notice = feedback->recent.back().key;
      gameBuilt = false;
      platform::quit(0);
      return;
    }
    handler.postDelayed(watch, 50);
  }};
};

TEST(KeysInTheWindow, KeysReachTheActivityAndF12SavesAPicture) {
  testing_support::TempDir dir("orvek-keys-window");
  std::ofstream(dir.file("user-dirs.dirs"))
      << "XDG_PICTURES_DIR=\"" << dir.path() << "/Imagens\"\n";
  setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
  std::shared_ptr<WindowedActivity> activity;
  const int code = platform::run({"--opengl", "--window=320x240", "--qa-exit-after=20"}, [&] {
    MainActivity::Setup setup;
    setup.apiBase = "https://127.0.0.1:9";
    activity = std::make_shared<WindowedActivity>(std::move(setup));
    return activity;
  });
  ASSERT_EQ(code, 0);
  ASSERT_TRUE(activity);
  // D then W: both held in order, the repeat not twice; D's release handled.
  EXPECT_EQ(activity->heldAfterW, (std::vector<int>{32, 51}));
  using Key = std::pair<int, bool>;
  ASSERT_GE(activity->downs.size(), 4u);
  EXPECT_EQ(activity->downs[0], Key(32, true));
  EXPECT_EQ(activity->downs[1], Key(51, true));
  EXPECT_EQ(activity->downs[2], Key(51, true));
  EXPECT_EQ(activity->downs[3], Key(142, true));
  ASSERT_FALSE(activity->ups.empty());
  EXPECT_EQ(activity->ups[0], Key(32, true));

  // The picture lies in "Imagens/Orvek Devizu", and the notice names it so.
  EXPECT_EQ(activity->notice, "info:Captura de tela salva em Imagens/Orvek Devizu.");
  std::vector<std::filesystem::path> pictures;
  for (const auto& entry :
       std::filesystem::directory_iterator(dir.path() + "/Imagens/Orvek Devizu")) {
    pictures.push_back(entry.path());
  }
  ASSERT_EQ(pictures.size(), 1u);
  EXPECT_EQ(pictures[0].extension(), ".png");
  std::ifstream png(pictures[0], std::ios::binary);
  char magic[8] = {};
  png.read(magic, 8);
  EXPECT_EQ(std::string(magic + 1, 3), "PNG");
}

}  // namespace
}  // namespace orvek
