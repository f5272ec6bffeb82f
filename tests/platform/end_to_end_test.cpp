// The real host with the framework's UI host and a test activity, under Xvfb.
#include <SDL2/SDL.h>
#include <dirent.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stb/stb_image.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "droid/app/activity.h"
#include "droid/app/dialog.h"
#include "droid/app/ui_host.h"
#include "droid/content/looper.h"
#include "droid/content/resources.h"
#include "droid/graphics/bitmap.h"
#include "droid/view/view_group.h"
#include "droid/view/view_misc.h"
#include "platform/ui_client.h"
#include "platform/util.h"
#include "support/temp_dir.h"
#include "support/vulkan_validation.h"

namespace {

std::vector<std::string> capturesIn(const std::string& dir) {
  std::vector<std::string> shots;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (std::string(e->d_name).rfind("orvek-", 0) == 0) shots.push_back(e->d_name);
    closedir(d);
  }
  std::sort(shots.begin(), shots.end());
  return shots;
}

// An activity whose content is one plain colour, with an alert dialog on top.
class DialogActivity : public droid::Activity {
 public:
  std::shared_ptr<droid::AlertDialog> dialog;
  std::vector<std::uint32_t> layer;  // the UI host's layer when the activity stopped
  int width = 0, height = 0;

  void onCreate(droid::Bundle*) override {
    auto content = std::make_shared<droid::FrameLayout>(this);
    content->setBackgroundColor(static_cast<int>(0xff2a4d69));
    setContentView(content);
    dialog = droid::AlertDialog::Builder(this)
                 .setTitle(droid::CharSequence("Orvek Devizu"))
                 .setMessage(droid::CharSequence("Conexão perdida. Tentar de novo?"))
                 .setPositiveButton(droid::CharSequence("Sim"), nullptr)
                 .setNegativeButton(droid::CharSequence("Não"), nullptr)
                 .show();
  }
  void onStop() override {
    std::shared_ptr<droid::Bitmap> bitmap = droid::UiHost::get()->layer();
    if (!bitmap) return;
    width = bitmap->getWidth();
    height = bitmap->getHeight();
    const int stride = bitmap->stride() / 4;
    const std::uint32_t* px = bitmap->pixelsBGRA();
    for (int y = 0; y < height; ++y)
      layer.insert(layer.end(), px + y * stride, px + y * stride + width);
  }
  // The dialog's window would outlast the run, on top of the next run's
  // activity in this process.
  void onDestroy() override {
    if (dialog) dialog->dismiss();
    droid::Activity::onDestroy();
  }
};

// Both presenters draw the same frame.
class EndToEndPresenter : public ::testing::TestWithParam<const char*> {};

// Vulkan runs on lavapipe with the Khronos validation layer logging into the
// folder; the log must stay empty.
void validateVulkan(const testing_support::TempDir& dir) {
  const std::string icd = testing_support::lavapipeIcd();
  ASSERT_FALSE(icd.empty()) << "lavapipe ICD not installed";
  testing_support::validateInto(dir.path(), icd);
  // Kept loaded, so that the leak checker still reaches the layer's and the
  // driver's lasting state after the loader lets go of them.
  ASSERT_NE(dlopen("libVkLayer_khronos_validation.so", RTLD_NOW | RTLD_NODELETE), nullptr);
  ASSERT_NE(dlopen("libvulkan_lvp.so", RTLD_NOW | RTLD_NODELETE), nullptr);
}

TEST_P(EndToEndPresenter, DialogCaptureMatchesTheLayer) {
  const std::string renderer = GetParam();
  testing_support::TempDir qa("orvek-e2e-qa");
  testing_support::TempDir vk("orvek-e2e-vk");
  if (renderer == "vulkan") {
    ASSERT_NO_FATAL_FAILURE(validateVulkan(vk));
  }
  std::shared_ptr<DialogActivity> activity;
  const int code = platform::run(
      {"--" + renderer, "--window=640x480", "--qa-screenshot=" + qa.path(),
       "--qa-screenshot-every=0.8", "--qa-exit-after=3", "--qa-frame-log=" + qa.file("frames.log")},
      [&] {
        activity = std::make_shared<DialogActivity>();
        return activity;
      });
  ASSERT_EQ(code, 0);
  ASSERT_TRUE(activity);
  EXPECT_TRUE(activity->isDestroyed());
  ASSERT_TRUE(activity->dialog && activity->dialog->titleView);
  ASSERT_EQ(activity->width, 640);
  ASSERT_EQ(activity->height, 480);

  // The QA frame log has its one-second line.
  std::ifstream log(qa.file("frames.log"));
  std::string line;
  ASSERT_TRUE(std::getline(log, line));
  EXPECT_EQ(line.rfind("{\"fps\":", 0), 0u) << line;
  EXPECT_NE(line.find(",\"limit\":0,\"monitor\":60}"), std::string::npos) << line;

  const std::vector<std::string> shots = capturesIn(qa.path());
  ASSERT_GE(shots.size(), 2u);
  const std::string last = qa.file(shots.back());
  // Kept beside the test binary for a look by eye.
  std::filesystem::copy_file(
      last, std::string(ORVEK_BINARY_DIR) + "/tests/platform/end-to-end-" + renderer + ".png",
      std::filesystem::copy_options::overwrite_existing);
  std::vector<std::uint8_t> png = platform::detail::readFile(last);
  int w = 0, h = 0, n = 0;
  unsigned char* rgba =
      stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &w, &h, &n, 4);
  ASSERT_NE(rgba, nullptr);
  ASSERT_EQ(w, 640);
  ASSERT_EQ(h, 480);
  // The whole window is the layer over the background colour (the activity
  // is opaque, so the capture is the layer itself).
  int differing = 0, colours = 0;
  std::uint32_t first = activity->layer[0];
  for (int i = 0; i < w * h; ++i) {
    const std::uint32_t p = activity->layer[static_cast<std::size_t>(i)];
    if (p != first) ++colours;
    const int a = static_cast<int>(p >> 24);
    const int want[4] = {static_cast<int>((p >> 16) & 255) + 0x16 * (255 - a) / 255,
                         static_cast<int>((p >> 8) & 255) + 0x0E * (255 - a) / 255,
                         static_cast<int>(p & 255) + 0x20 * (255 - a) / 255, 255};
    const unsigned char* got = rgba + static_cast<std::size_t>(i) * 4;
    for (int c = 0; c < 4; ++c)
      if (std::abs(got[c] - want[c]) > 1) {
        if (differing++ < 5)
          ADD_FAILURE() << "pixel " << i % w << "," << i / w << " channel " << c << ": "
                        << int(got[c]) << " != " << want[c];
      }
  }
  stbi_image_free(rgba);
  EXPECT_EQ(differing, 0);
  // The dialog really is in the picture: far more than one colour.
  EXPECT_GT(colours, 1000);
  if (renderer == "vulkan") {
    EXPECT_EQ(testing_support::validationMessages(vk.path()), "") << "validation messages";
  }
}

INSTANTIATE_TEST_SUITE_P(EndToEnd, EndToEndPresenter, ::testing::Values("opengl", "vulkan"),
                         [](const auto& info) { return std::string(info.param); });

void push(const SDL_Event& e) { SDL_PushEvent(const_cast<SDL_Event*>(&e)); }

void pushKey(SDL_EventType type, SDL_Scancode sc, SDL_Keycode sym, int repeat) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.scancode = sc;
  e.key.keysym.sym = sym;
  e.key.repeat = static_cast<Uint8>(repeat);
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  push(e);
}

// A focusable view that takes typed characters and mouse presses.
class Target : public droid::View {
 public:
  using View::View;
  std::vector<char32_t> chars;
  std::vector<droid::MotionEvent> touches;
  bool onCharTyped(char32_t c) override {
    chars.push_back(c);
    return true;
  }
  bool onTouchEvent(droid::MotionEvent& e) override {
    touches.push_back(e);
    return true;
  }
};

class InputActivity : public droid::Activity {
 public:
  std::shared_ptr<Target> target;
  std::vector<droid::KeyEvent> downs, ups;
  std::vector<bool> focus;
  int configurations = 0, pauses = 0, resumes = 0;
  droid::Configuration configuration;
  droid::Handler handler;

  void onCreate(droid::Bundle*) override {
    target = std::make_shared<Target>(this);
    target->setFocusable(true);
    target->setFocusableInTouchMode(true);
    setContentView(target);
    target->requestFocus();
  }
  void onResume() override {
    ++resumes;
    if (resumes > 1) return;
    // Once the first frames have laid the window out.
    handler.postDelayed(droid::Runnable([] { pushInput(); }), 300);
    // The window's new size reaches the activity before it finishes.
    handler.postDelayed(droid::Runnable([] { pushBack(); }), 1500);
  }
  void onPause() override { ++pauses; }
  static void pushInput() {
    pushKey(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a, 0);
    for (int i = 0; i < 3; ++i) pushKey(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a, 1);
    pushKey(SDL_KEYUP, SDL_SCANCODE_A, SDLK_a, 0);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::snprintf(text.text.text, sizeof text.text.text, "%s", "\xF0\x9F\x98\x80");
    push(text);
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.button = SDL_BUTTON_LEFT;
    press.button.x = 30;
    press.button.y = 40;
    push(press);
    press.type = SDL_MOUSEBUTTONUP;
    push(press);
    SDL_Event window{};
    window.type = SDL_WINDOWEVENT;
    window.window.event = SDL_WINDOWEVENT_MINIMIZED;
    push(window);
    window.window.event = SDL_WINDOWEVENT_RESTORED;
    push(window);
    window.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    push(window);
    SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), 400, 300);
  }
  static void pushBack() {
    // Escape is the back key: its release finishes the activity, which ends
    // the loop long before the QA exit.
    pushKey(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0);
    pushKey(SDL_KEYUP, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0);
  }
  bool onKeyDown(int, droid::KeyEvent& e) override {
    downs.push_back(e);
    return false;
  }
  bool onKeyUp(int, droid::KeyEvent& e) override {
    ups.push_back(e);
    return false;
  }
  void onWindowFocusChanged(bool has) override { focus.push_back(has); }
  void onConfigurationChanged(droid::Configuration& c) override {
    ++configurations;
    configuration = c;
  }
};

TEST(EndToEnd, InputReachesTheViewsAndTheActivity) {
  std::shared_ptr<InputActivity> activity;
  const auto start = std::chrono::steady_clock::now();
  const int code = platform::run({"--opengl", "--window=320x240", "--qa-exit-after=20"}, [&] {
    activity = std::make_shared<InputActivity>();
    return activity;
  });
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_EQ(code, 0);
  ASSERT_TRUE(activity);
  EXPECT_TRUE(activity->finishing);
  EXPECT_TRUE(activity->isDestroyed());
  EXPECT_LT(seconds, 15);

  // A held key repeats 0, 1, 2, 3 and carries its character and virtual key.
  ASSERT_GE(activity->downs.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    const droid::KeyEvent& e = activity->downs[static_cast<std::size_t>(i)];
    EXPECT_EQ(e.action, 0);
    EXPECT_EQ(e.keyCode, 29);
    EXPECT_EQ(e.repeatCount, i);
    EXPECT_EQ(e.scanCode, 65);
    EXPECT_EQ(e.character, 'a');
    EXPECT_GT(e.eventTime, 0);
  }
  ASSERT_FALSE(activity->ups.empty());
  EXPECT_EQ(activity->ups[0].keyCode, 29);
  EXPECT_EQ(activity->ups[0].repeatCount, 0);

  // The emoji arrives as one character.
  EXPECT_EQ(activity->target->chars, (std::vector<char32_t>{0x1F600}));

  // The press and release reach the view under the pointer as mouse events.
  ASSERT_EQ(activity->target->touches.size(), 2u);
  const droid::MotionEvent& down = activity->target->touches[0];
  EXPECT_EQ(down.action, 0);
  EXPECT_EQ(down.buttonState, 1);
  ASSERT_EQ(down.pointers.size(), 1u);
  EXPECT_EQ(down.pointers[0].toolType, 3);
  EXPECT_FLOAT_EQ(down.pointers[0].x, 30);
  EXPECT_FLOAT_EQ(down.pointers[0].y, 40);
  const droid::MotionEvent& up = activity->target->touches[1];
  EXPECT_EQ(up.action, 1);
  EXPECT_EQ(up.buttonState, 0);
  EXPECT_EQ(up.downTime, down.downTime);

  // Minimising and restoring at the same size pauses and resumes once and
  // changes no configuration; the new size does, once. (The host pauses
  // again at shut-down.)
  EXPECT_EQ(activity->resumes, 2);
  EXPECT_EQ(activity->pauses, 2);
  EXPECT_EQ(activity->configurations, 1);
  EXPECT_EQ(activity->configuration.screenWidthDp, 400);
  EXPECT_EQ(activity->configuration.screenHeightDp, 300);
  EXPECT_EQ(activity->configuration.orientation, 2);

  // Losing activation reaches the activity once, as false.
  ASSERT_FALSE(activity->focus.empty());
  EXPECT_FALSE(activity->focus.back());
  EXPECT_FALSE(activity->windowFocus);
}

// A window whose drawing would hold the UI thread for seconds a frame: many
// cells, each slow to draw, as a huge server-laid-out window is.
class SlowCell : public droid::View {
 public:
  using droid::View::View;
  void onDraw(droid::Canvas&) override {
    drawing = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  static inline std::atomic<bool> drawing{false};
};

class SlowActivity : public droid::Activity {
 public:
  void onCreate(droid::Bundle*) override {
    auto content = std::make_shared<droid::FrameLayout>(this);
    for (int i = 0; i < 200; ++i)
      content->addView(std::make_shared<SlowCell>(this),
                       std::make_shared<droid::FrameLayout::LayoutParams>(-1, -1));
    setContentView(content);
  }
};

TEST(EndToEnd, ASignalToEndDuringALongFrameEndsTheClientPromptly) {
  SlowCell::drawing = false;
  // Drawn whole, a frame takes ten seconds; the signal comes once it began.
  std::atomic<bool> signalled{false};
  std::chrono::steady_clock::time_point sent;
  std::thread signaller([&] {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!SlowCell::drawing && std::chrono::steady_clock::now() < giveUp)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    sent = std::chrono::steady_clock::now();
    signalled = true;
    kill(getpid(), SIGTERM);
  });
  std::shared_ptr<SlowActivity> activity;
  const int code = platform::run({"--opengl", "--window=320x240", "--qa-exit-after=60"}, [&] {
    activity = std::make_shared<SlowActivity>();
    return activity;
  });
  const auto ended = std::chrono::steady_clock::now();
  signaller.join();
  ASSERT_TRUE(signalled);
  EXPECT_TRUE(SlowCell::drawing);
  EXPECT_EQ(code, 0);
  ASSERT_TRUE(activity);
  EXPECT_TRUE(activity->isDestroyed());
  // Within the frame's drawing budget and a cell or two, not the frame's ten seconds.
  EXPECT_LT(std::chrono::duration<double>(ended - sent).count(), 4.0);
}

}  // namespace
