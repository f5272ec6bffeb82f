// Keys typed into the real window reach the game activity through the UI
// host's dispatch, and F12 leaves a picture in the Pictures folder (Xvfb).
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "droid/app/window.h"
#include "droid/content/looper.h"
#include "droid/view/text_view.h"
#include "droid/view/view_group.h"
#include "droid/view/view_misc.h"
#include "game/core/FeedbackQueue.h"
#include "game/core/MainActivity.h"
#include "game/core/main_activity_probe.h"
#include "platform/ui_client.h"
#include "support/temp_dir.h"
#include "support/view_tree.h"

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
    const auto& recent = MainActivityProbe::feedback(*this)->recent;
    if (!recent.empty()) {
      notice = recent.back().key;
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

// Types keys into the window through the X server, as a keyboard does
// (xdotool's key names).
void typeKeys(const std::string& keys) {
  const std::string title = SDL_GetWindowTitle(SDL_GL_GetCurrentWindow());
  const std::string command =
      "xdotool search --name '^" + title + "$' windowfocus --sync key " + keys;
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// The real activity, in the world with a state, through which a script of
// key presses runs one at a time: each step sets the scene, types its keys
// once the scene is drawn, and ends when its press has been taken.
class ScriptedActivity : public MainActivity {
 public:
  using MainActivity::MainActivity;

  struct Step {
    const char* name;
    std::function<void()> scene;
    std::string keys;
    std::function<bool()> taken;
    std::function<void()> check;
  };

  void onResume() override {
    MainActivity::onResume();
    if (started) return;
    started = true;
    gameBuilt = true;
    snapshot = droid::JSONObject(R"({"player": {"id": "p1", "x": 10, "y": 10, "floor": 7}})");
    handler.postDelayed(begin, 300);
  }
  bool onKeyDown(int keyCode, droid::KeyEvent& event) override {
    const bool handled = MainActivity::onKeyDown(keyCode, event);
    downs.push_back({keyCode, handled});
    return handled;
  }
  void onBackPressed() override {
    ++backs;
    MainActivity::onBackPressed();
  }

  std::vector<Step> steps;
  size_t at = 0;
  bool started = false;
  long long deadline = 0;
  std::vector<std::pair<int, bool>> downs;
  int backs = 0;

  droid::Runnable begin{[this] {
    if (at == steps.size()) {
      gameBuilt = false;
      platform::quit(0);
      return;
    }
    steps[at].scene();
    handler.postDelayed(type, 200);
  }};
  droid::Runnable type{[this] {
    typeKeys(steps[at].keys);
    deadline = droid::SystemClock::uptimeMillis() + 5000;
    handler.postDelayed(wait, 20);
  }};
  droid::Runnable wait{[this] {
    Step& step = steps[at];
    const bool taken = step.taken();
    if (!taken && droid::SystemClock::uptimeMillis() < deadline) {
      handler.postDelayed(wait, 20);
      return;
    }
    if (taken) {
      SCOPED_TRACE(step.name);
      step.check();
    } else {
      ADD_FAILURE() << step.name << ": the press was not taken";
    }
    ++at;
    handler.post(begin);
  }};
};

// Escape from the keyboard: a window over the game closes as on Back and
// the game does not see the key; in the world the command layer's Escape
// runs (target dropped, "stop"); the capture dialog takes Escape and
// Ctrl+Escape as Escape; outside the world Escape goes back.
TEST(KeysInTheWindow, EscapeIsEscapeWhereTakenAndBackWhereNot) {
  std::shared_ptr<ScriptedActivity> activity;
  const int code = platform::run({"--opengl", "--window=640x480", "--qa-exit-after=60"}, [&] {
    MainActivity::Setup setup;
    setup.apiBase = "https://127.0.0.1:9";
    activity = std::make_shared<ScriptedActivity>(std::move(setup));
    ScriptedActivity* a = activity.get();
    const auto captured = [a] {
      std::vector<std::string> shown;
      if (a->commands().keyDialog) {
        shown = testing_support::ViewTree::texts(a->commands().keyDialog->getWindow()->decor.get());
      }
      return shown;
    };
    a->steps = {
        {"a window over the game",
         [a] {
           a->targetId = "m1";
           a->show("Janela", std::make_shared<droid::View>(a), "test");
         },
         "Escape", [a] { return !a->openDialog; },
         [a] {
           EXPECT_EQ(a->targetId, "m1");
           EXPECT_TRUE(a->downs.empty());
           EXPECT_EQ(a->backs, 0);
         }},
        {"the world", [a] { a->targetId = "m1"; }, "Escape", [a] { return a->targetId.empty(); },
         [a] {
           using Key = std::pair<int, bool>;
           EXPECT_EQ(a->downs, std::vector<Key>{Key(111, true)});
           EXPECT_EQ(a->backs, 0);
         }},
        {"Ctrl+Escape in the capture dialog",
         [a] {
           a->account = "a1";
           a->characterId = "c1";
           a->commands().openSetKey("target", "");
         },
         "ctrl+Escape",
         [a, captured] {
           const std::vector<std::string> shown = captured();
           return std::find(shown.begin(), shown.end(), "Ctrl+Escape") != shown.end();
         },
         [a] { EXPECT_TRUE(a->commands().keyDialog->isShowing()); }},
        {"Escape in the capture dialog", [] {}, "Escape", [a] { return !a->commands().keyDialog; },
         [a] {
           EXPECT_EQ(a->downs.size(), 1u) << "the game saw none of the dialog's keys";
           EXPECT_EQ(a->backs, 0);
         }},
        {"outside the world", [a] { a->gameBuilt = false; }, "Escape",
         [a] { return a->backs == 1; },
         [a] {
           using Key = std::pair<int, bool>;
           ASSERT_EQ(a->downs.size(), 3u);
           EXPECT_EQ(a->downs[1], Key(111, false));
           EXPECT_EQ(a->downs[2], Key(4, false));
         }},
    };
    return activity;
  });
  ASSERT_EQ(code, 0);
  ASSERT_TRUE(activity);
  EXPECT_EQ(activity->at, activity->steps.size());
}

}  // namespace
}  // namespace orvek
