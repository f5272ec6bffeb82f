// The host's window, loop and input under Xvfb, driven by a test client.
#include <SDL2/SDL.h>
#include <dirent.h>
#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "droid/content/context.h"
#include "droid/content/looper.h"
#include "droid/content/support.h"
#include "droid/graphics/bitmap.h"
#include "platform/platform.h"
#include "platform/util.h"
#include "support/temp_dir.h"

namespace {

// Records what the host delivers so that a test can compare it afterwards. The factory given to
// run() hands the client over in a unique_ptr, so a test must not read the client once run() has
// returned: it copies the records into its own locals from onStop.
struct TestClient : platform::Client {
  // Either hook may stay empty, in which case it is skipped. The tests use onStart to push events
  // and query SDL while the window and its GL context exist, and onStop to take their results.
  std::function<void()> onStart, onStop;
  std::vector<platform::KeyInput> keys;
  std::vector<char32_t> chars;
  std::vector<bool> focusChanges;
  std::vector<platform::PointerInput> pointers;
  std::vector<float> wheels;
  // Null until setSurfaceSize() has run. layer() hands out a shared reference, so a holder keeps
  // the old bitmap alive when a resize replaces it here.
  std::shared_ptr<droid::Bitmap> bitmap;
  int width = 0, height = 0, frames = 0;
  bool stopped = false;

  void start() override {
    if (onStart) onStart();
  }
  void stop() override {
    stopped = true;
    if (onStop) onStop();
  }
  void pause() override {}
  void resume() override {}
  bool finishing() const override { return false; }
  // Makes a fresh bitmap for each size and paints it once; render() never touches the pixels. At w
  // = 320, columns 0 to 159 are opaque and 160 to 319 have alpha 0x80, so one image exercises both
  // the plain copy and the blend that QaCaptureMatchesTheLayer checks.
  void setSurfaceSize(int w, int h, float) override {
    width = w;
    height = h;
    bitmap = droid::Bitmap::createBitmap(w, h, droid::Bitmap::ARGB_8888);
    std::uint32_t* px = bitmap->mutablePixelsBGRA();
    // stride() counts bytes and px steps in 32-bit pixels, hence the division. Rows are addressed
    // by the stride and not by w, since a row may be longer than its visible pixels.
    const int stride = bitmap->stride() / 4;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        px[y * stride + x] = (x < w / 2 ? 0xff3366ccu : 0x80402010u);  // premultiplied
  }
  // Keeps asking for frames although the picture never changes. The frame rate, capture and
  // refused-frame tests depend on that steady supply.
  bool needsFrame() const override { return true; }
  // Marks the whole surface as damaged and reports a drawn frame. The counter goes up on entry, so
  // it counts the requests for a frame and not the frames shown.
  bool render(std::vector<droid::Rect>& damage) override {
    ++frames;
    damage.push_back(droid::Rect(0, 0, width, height));
    return true;
  }
  std::shared_ptr<droid::Bitmap> layer() const override { return bitmap; }
  void key(const platform::KeyInput& k) override { keys.push_back(k); }
  void character(char32_t c) override { chars.push_back(c); }
  void pointer(const platform::PointerInput& p) override { pointers.push_back(p); }
  // Drops the position and keeps the steps; WheelClient further down overrides this where the
  // position matters.
  void wheel(float, float, float steps) override { wheels.push_back(steps); }
  void focus(bool has) override { focusChanges.push_back(has); }
  // Stores the size last given to setSurfaceSize(), so a notice that came before its new size
  // would be recorded with the old one and fail the comparison.
  void configurationChanged() override { configurations.emplace_back(width, height); }
  std::vector<std::pair<int, int>> configurations;
  void controller(const droid::GameControllerState&) override {}
};

// Queues a key event that carries a scan code but no key symbol and no modifiers. SDL's repeat
// field is a mere flag (0 or 1); turning it into a running count is left to the host.
void pushKey(SDL_EventType type, SDL_Scancode sc, int repeat) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.scancode = sc;
  e.key.repeat = static_cast<Uint8>(repeat);
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  // SDL copies the event into its queue, so the local may go out of scope at once.
  SDL_PushEvent(&e);
}

TEST(HostRun, WindowOptionAndTimedExit) {
  TestClient* client = nullptr;
  int drawable[2] = {0, 0};
  bool maximized = true;
  const auto start = std::chrono::steady_clock::now();
  int code = platform::run({"--opengl", "--window=800x600", "--qa-exit-after=2.5"}, [&] {
    auto c = std::make_unique<TestClient>();
    client = c.get();
    // Capturing the test's locals by reference works because run() has not returned while the
    // hooks are called, so those locals still exist.
    c->onStart = [&] {
      // The window is found through the GL context, which must therefore be current on this thread
      // by the time start() is called.
      SDL_Window* w = SDL_GL_GetCurrentWindow();
      SDL_GL_GetDrawableSize(w, &drawable[0], &drawable[1]);
      maximized = (SDL_GetWindowFlags(w) & SDL_WINDOW_MAXIMIZED) != 0;
    };
    return c;
  });
  // The span covers start-up and shut-down as well as the 2.5 seconds asked for. The lower bound
  // leaves 0.1 s of slack for timer rounding, and the upper one is loose so that a slow machine
  // still passes.
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(code, 0);
  EXPECT_GE(seconds, 2.4);
  EXPECT_LT(seconds, 60);
  EXPECT_EQ(drawable[0], 800);
  EXPECT_EQ(drawable[1], 600);
  EXPECT_FALSE(maximized);
}

TEST(HostRun, AWindowLargerThanTheScreenTakesTheUsableArea) {
  int drawable[2] = {0, 0};
  SDL_Rect usable{0, 0, 0, 0};  // the test server's screen, whatever its size
  int code = platform::run({"--opengl", "--window=4000x3000", "--qa-exit-after=0.5"}, [&] {
    auto c = std::make_unique<TestClient>();
    c->onStart = [&] {
      SDL_GL_GetDrawableSize(SDL_GL_GetCurrentWindow(), &drawable[0], &drawable[1]);
      SDL_GetDisplayUsableBounds(0, &usable);
    };
    return c;
  });
  EXPECT_EQ(code, 0);
  // These three checks show that the test can prove something: the usable area was read, and it is
  // smaller than the window asked for in both directions. Otherwise the equalities below would say
  // nothing about the limit.
  ASSERT_GT(usable.w, 0);
  ASSERT_LT(usable.w, 4000);
  ASSERT_LT(usable.h, 3000);
  EXPECT_EQ(drawable[0], usable.w);
  EXPECT_EQ(drawable[1], usable.h);
}

TEST(HostRun, KeyRepeatsCharactersAndFocusLoss) {
  std::vector<platform::KeyInput> keys;
  std::vector<char32_t> chars;
  int code = platform::run({"--opengl", "--window=640x480", "--qa-exit-after=1"}, [&] {
    auto c = std::make_unique<TestClient>();
    TestClient* self = c.get();
    c->onStart = [] {
      // One fresh press and three flagged repeats of the same key must arrive as repeat counts 0,
      // 1, 2 and 3. Neither A nor keypad Enter gets a release here, so both are still held when
      // the focus goes.
      pushKey(SDL_KEYDOWN, SDL_SCANCODE_A, 0);
      for (int i = 0; i < 3; ++i) pushKey(SDL_KEYDOWN, SDL_SCANCODE_A, 1);
      pushKey(SDL_KEYDOWN, SDL_SCANCODE_KP_ENTER, 0);
      SDL_Event text{};
      text.type = SDL_TEXTINPUT;
      // The literal is split because a hex escape takes in as many hex digits as follow: written
      // as one, the final "a" would be read as part of the last escape.
      std::snprintf(text.text.text, sizeof text.text.text, "%s",
                    "\xF0\x9F\x98\x80"
                    "a");
      SDL_PushEvent(&text);
      // The loss of focus is the last event queued, so any key release recorded after it was made
      // by the host and not by this test.
      SDL_Event lost{};
      lost.type = SDL_WINDOWEVENT;
      lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
      SDL_PushEvent(&lost);
    };
    c->onStop = [self, &keys, &chars] {
      keys = self->keys;
      chars = self->chars;
    };
    return c;
  });
  EXPECT_EQ(code, 0);
  // Seven inputs: four presses of A, one of keypad Enter and the two releases made at the focus
  // loss. The assertion stops the test before the indexing below could run past the end.
  ASSERT_EQ(keys.size(), 7u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(keys[i].down);
    EXPECT_EQ(keys[i].keyCode, 29);   // A
    EXPECT_EQ(keys[i].scanCode, 65);  // its virtual key
    EXPECT_EQ(keys[i].repeat, i);
  }
  EXPECT_EQ(keys[4].keyCode, 160);  // keypad Enter
  // Losing focus releases both held keys with the codes they went down with.
  EXPECT_FALSE(keys[5].down);
  EXPECT_FALSE(keys[6].down);
  // The order of the two releases is left open. The sum is 189 whichever key comes first.
  EXPECT_EQ(keys[5].keyCode + keys[6].keyCode, 29 + 160);
  // A single text event holds two characters, and they must arrive as two calls: the four UTF-8
  // bytes become the one code point 0x1F600, then comes the plain letter.
  EXPECT_EQ(chars, (std::vector<char32_t>{0x1F600, U'a'}));
}

// The event's state field stays zero, so the type alone tells a press from a release.
void pushButton(SDL_EventType type, Uint8 button, int x, int y) {
  SDL_Event e{};
  e.type = type;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  SDL_PushEvent(&e);
}

TEST(HostRun, OneMouseButtonAtATimeHoverExitAndWheel) {
  std::vector<platform::PointerInput> pointers;
  std::vector<float> wheels;
  int code = platform::run({"--opengl", "--window=320x200", "--qa-exit-after=1"}, [&] {
    auto c = std::make_unique<TestClient>();
    TestClient* self = c.get();
    c->onStart = [] {
      // Motion with no button down, which must come out as a hover. The same struct is pushed
      // again below with a new x while y stays 6.
      SDL_Event move{};
      move.type = SDL_MOUSEMOTION;
      move.motion.x = 5;
      move.motion.y = 6;
      SDL_PushEvent(&move);
      pushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20);
      pushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 11, 21);  // ignored: left is held
      // The motion event's own button state stays zero, and pushed events don't change SDL's mouse
      // state. To report a drag here the host has to remember the press it was given.
      move.motion.x = 12;
      SDL_PushEvent(&move);
      pushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 11, 21);  // ignored too
      pushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 13, 22);
      SDL_Event leave{};
      leave.type = SDL_WINDOWEVENT;
      leave.window.event = SDL_WINDOWEVENT_LEAVE;
      SDL_PushEvent(&leave);
      SDL_Event wheel{};
      wheel.type = SDL_MOUSEWHEEL;
      // Just the precise field is filled and the integer y stays 0, so a host that read whole
      // steps would lose this quarter turn.
      wheel.wheel.preciseY = 0.25f;
      SDL_PushEvent(&wheel);
      wheel.wheel.preciseY = -1;
      SDL_PushEvent(&wheel);
    };
    c->onStop = [self, &pointers, &wheels] {
      pointers = self->pointers;
      wheels = self->wheels;
    };
    return c;
  });
  EXPECT_EQ(code, 0);
  // The server's own pointer may report a hover first, where it rests.
  while (!pointers.empty() && !(pointers[0].x == 5 && pointers[0].y == 6))
    pointers.erase(pointers.begin());
  // Five of the seven pushed pointer events remain: hover, left press, drag, left release and
  // hover exit. The right button's press and release leave no trace.
  ASSERT_EQ(pointers.size(), 5u);
  // In the order pushed: 7 is the hover, 0 the press, 2 the drag, 1 the release and 10 the hover
  // exit. The buttons below are those still held after each event, so the release already shows 0.
  const int actions[5] = {7, 0, 2, 1, 10};
  const int buttons[5] = {0, 1, 1, 0, 0};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(pointers[i].action, actions[i]) << i;
    EXPECT_EQ(pointers[i].button, buttons[i]) << i;
  }
  EXPECT_FLOAT_EQ(pointers[1].x, 10);
  EXPECT_FLOAT_EQ(pointers[1].y, 20);
  EXPECT_FLOAT_EQ(pointers[3].x, 13);
  // Hover events count from themselves; the press's time carries to its release.
  EXPECT_EQ(pointers[0].downTime, pointers[0].eventTime);
  // The drag and the release both point back to the press at index 1, which ties the three
  // together as one gesture.
  EXPECT_EQ(pointers[2].downTime, pointers[1].eventTime);
  EXPECT_EQ(pointers[3].downTime, pointers[1].eventTime);
  EXPECT_EQ(wheels, (std::vector<float>{0.25f, -1.0f}));
}

TEST(HostRun, WorkAnInputPostsRunsBeforeTheNextInput) {
  // A view answers a click from the looper; a key queued behind the click
  // must not overtake it, however many inputs wait at once.
  std::vector<std::string> order;
  int code = platform::run({"--opengl", "--window=320x200", "--qa-exit-after=1"}, [&] {
    // Stands in for a view: it posts its answer to a click instead of acting at once, while keys
    // and characters are noted immediately. The recorded order then shows when the looper ran
    // between the inputs.
    struct Poster : TestClient {
      std::vector<std::string>* order = nullptr;
      std::unique_ptr<droid::Handler> handler;
      void pointer(const platform::PointerInput& p) override {
        if (p.action != 1) return;  // the release clicks
        // Made at the first release and kept for the second, and bound explicitly to the main
        // looper.
        if (!handler) handler = std::make_unique<droid::Handler>(droid::Looper::getMainLooper());
        handler->post(droid::Runnable([this] { order->push_back("click"); }));
      }
      void key(const platform::KeyInput& k) override {
        if (k.down) order->push_back("key");
      }
      void character(char32_t) override { order->push_back("char"); }
    };
    auto poster = std::make_unique<Poster>();
    poster->order = &order;
    poster->onStart = [] {
      // The whole sequence is queued before the loop reads any of it. If the host drained the
      // queue first and ran posted work afterwards, the result would be char, key, click, click.
      pushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20);
      pushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 10, 20);
      SDL_Event text{};
      text.type = SDL_TEXTINPUT;
      std::snprintf(text.text.text, sizeof text.text.text, "%s", "a");
      SDL_PushEvent(&text);
      pushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20);
      pushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 10, 20);
      pushKey(SDL_KEYDOWN, SDL_SCANCODE_RETURN, 0);
    };
    return std::unique_ptr<TestClient>(std::move(poster));
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(order, (std::vector<std::string>{"click", "char", "click", "key"}));
}

TEST(HostRun, FrameRateLimitPacesTheFrames) {
  // mkdtemp() writes the real name over the X characters, so this must be a writable array and not
  // a pointer to a literal.
  char tmpl[] = "/tmp/orvek-fps-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string log = std::string(tmpl) + "/frames.log";
  // The limit of 3.8 seconds leaves room for a second line in the log, which is the one measured.
  int code = platform::run(
      {"--opengl", "--window=160x120", "--qa-exit-after=3.8", "--qa-frame-log=" + log}, [&] {
        auto c = std::make_unique<TestClient>();
        c->onStart = [] { platform::setFrameRate(10); };
        return c;
      });
  EXPECT_EQ(code, 0);
  std::ifstream in(log);
  std::string line;
  // The second line: the first one's window starts at the end of its first
  // frame, which it still counts.
  ASSERT_TRUE(std::getline(in, line));
  ASSERT_TRUE(std::getline(in, line));
  double fps = 0;
  ASSERT_EQ(std::sscanf(line.c_str(), "{\"fps\":%lf", &fps), 1) << line;
  // The bounds sit unevenly around the limit of 10: far below it, since a busy machine may fall
  // behind, but close above it, since the limit must hold the rate down.
  EXPECT_GT(fps, 6.0) << line;
  EXPECT_LT(fps, 11.5) << line;
  // The line must end with both rates. The 60 is the host's value for a display that reports none,
  // as the clipboard and refresh rate test also finds.
  EXPECT_NE(line.find("\"limit\":10,\"monitor\":60}"), std::string::npos) << line;
  std::system(("rm -rf '" + std::string(tmpl) + "'").c_str());
}

TEST(HostRun, ScreenshotGoesToThePicturesFolderOnce) {
  char tmpl[] = "/tmp/orvek-shot-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  // The unnamed stream is closed at the end of this statement, so the file is complete on disk
  // before run() can look up the pictures folder.
  std::ofstream(dir + "/user-dirs.dirs") << "XDG_PICTURES_DIR=\"" << dir << "/Imagens\"\n";
  // Must come before run(), so that the folder is looked up in the file just written and the
  // screenshot lands in the temporary directory.
  setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
  std::vector<std::string> paths, errors;
  int calls = 0;
  int code = platform::run(
      // The client ends once its capture is in; the time limit only bounds a
      // loaded machine's wait for the first frame.
      {"--opengl", "--window=160x120", "--qa-screenshot=" + dir + "/qa", "--qa-exit-after=20"},
      [&] {
        auto c = std::make_unique<TestClient>();
        c->onStart = [&] {
          // The callback ends the run through quit(0), so the usual run stops well before the
          // 20-second limit.
          platform::captureScreen([&](const std::string& path, const std::string& error) {
            ++calls;
            paths.push_back(path);
            errors.push_back(error);
            platform::quit(0);
          });
          // A second request while one waits is ignored.
          platform::captureScreen([&](const std::string&, const std::string&) { calls += 100; });
        };
        return c;
      });
  EXPECT_EQ(code, 0);
  // A callback from the second request would add 100, so 1 proves that the first one ran once and
  // the second not at all. It also ensures that errors[0] and paths[0] exist.
  ASSERT_EQ(calls, 1);
  EXPECT_EQ(errors[0], "");
  const std::string folder = dir + "/Imagens/Orvek Devizu/";
  // Searching backwards from position 0 can match at the very start and nowhere else, which makes
  // this a prefix test.
  ASSERT_EQ(paths[0].rfind(folder, 0), 0u) << paths[0];
  // The time in the name can't be predicted, so its length is compared with that of a sample: 6 +
  // 8 + 1 + 6 + 4 = 25 characters.
  EXPECT_EQ(paths[0].size() - folder.size(), std::string("orvek-20260101-000000.png").size());
  EXPECT_FALSE(platform::detail::readFile(paths[0]).empty());
  // The same frame also made the QA capture.
  int qaShots = 0;
  std::string qaName;
  if (DIR* d = opendir((dir + "/qa").c_str())) {
    while (dirent* e = readdir(d))
      if (std::string(e->d_name).rfind("orvek-", 0) == 0) {
        ++qaShots;
        qaName = e->d_name;
      }
    closedir(d);
  }
  EXPECT_EQ(qaShots, 1);
  // Both files carry the one time of the frame.
  const std::string stamp = paths[0].substr(folder.size(), 21);  // "orvek-YYYYMMDD-hhmmss"
  // The QA name goes on after the seconds, so just the shared first 21 characters are compared. If
  // no QA file was found, substr() yields an empty string and this fails without throwing.
  EXPECT_EQ(qaName.substr(0, 21), stamp);
  std::system(("rm -rf '" + dir + "'").c_str());
}

TEST(HostRun, ClipboardAndRefreshRateComeFromTheWindowSystem) {
  // Neither start value is one the test expects, so a run in which onStart never happened can't
  // pass.
  std::string pasted = "unset";
  float rate = 0;
  int code = platform::run({"--opengl", "--window=160x120", "--qa-exit-after=0.5"}, [&] {
    auto c = std::make_unique<TestClient>();
    c->onStart = [&] {
      // The text mixes a two-byte and a four-byte UTF-8 character with plain letters, so any loss
      // in conversion shows up when it is read back.
      droid::detail::clipboardService().setPrimaryClip({"label", "ol\u00e1 \U0001F600"});
      pasted = droid::detail::clipboardService().getText();
      rate = droid::detail::windowManagerService().getRefreshRate();
    };
    return c;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(pasted, "ol\u00e1 \U0001F600");
  EXPECT_EQ(rate, 60.0f);  // the test server reports no rate
  // Without the window system there is no clipboard.
  EXPECT_EQ(droid::detail::clipboardService().getText(), "");
}

TEST(HostRun, FullScreenTwiceReturnsToTheWindow) {
  std::vector<std::pair<int, int>> sizes;
  // Posted twice, once in each window state. It appends to sizes, so the entries are in the order
  // in which the delays expire.
  droid::Runnable measure([&] {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(SDL_GL_GetCurrentWindow(), &w, &h);
    sizes.emplace_back(w, h);
  });
  SDL_DisplayMode screen{};  // the test server's whole screen, whatever its size
  int code = platform::run({"--opengl", "--window=320x200", "--qa-exit-after=3.5"}, [&] {
    auto c = std::make_unique<TestClient>();
    c->onStart = [&] {
      SDL_GetDesktopDisplayMode(0, &screen);
      droid::Handler handler;
      // The steps run at 200, 800, 900 and 1500 ms. Each toggle gets 600 ms before the size is
      // read, because a window system applies such a change some time after the request. The exit
      // at 3.5 s leaves room for delays.
      handler.postDelayed(droid::Runnable([] { platform::toggleFullscreen(); }), 200);
      handler.postDelayed(measure, 800);
      handler.postDelayed(droid::Runnable([] { platform::toggleFullscreen(); }), 900);
      handler.postDelayed(measure, 1500);
    };
    return c;
  });
  EXPECT_EQ(code, 0);
  ASSERT_EQ(sizes.size(), 2u);
  // If the screen were no wider than the window, full screen could not be told from the windowed
  // state.
  ASSERT_GT(screen.w, 320);
  EXPECT_EQ(sizes[0], std::make_pair(screen.w, screen.h));
  EXPECT_EQ(sizes[1], std::make_pair(320, 200));
}

TEST(HostRun, PointerIconZeroHidesTheCursor) {
  std::vector<int> shown;
  // Each setCursor() call is followed by a query, which reads SDL's cursor state without changing
  // it. The two entries are therefore the states after hiding and after showing again.
  droid::Runnable check([&] {
    if (SDL_GetMouseFocus() == nullptr) return;  // the pointer is not over the window
    platform::setCursor(0);
    shown.push_back(SDL_ShowCursor(SDL_QUERY));
    platform::setCursor(1002);
    shown.push_back(SDL_ShowCursor(SDL_QUERY));
  });
  int code = platform::run({"--opengl", "--window=320x200", "--qa-exit-after=1.5"}, [&] {
    auto c = std::make_unique<TestClient>();
    c->onStart = [&] { droid::Handler().postDelayed(check, 500); };
    return c;
  });
  EXPECT_EQ(code, 0);
  // An empty list means that the check returned early, for want of a pointer over the window. The
  // test is then skipped, as nothing was measured.
  if (shown.empty()) GTEST_SKIP() << "the server's pointer is not over the window";
  EXPECT_EQ(shown, (std::vector<int>{SDL_DISABLE, SDL_ENABLE}));
}

// A world that fills its whole list of quads.
struct FullWorld : platform::FrameSource {
  // Appends 30000 records of 12 floats, 360000 in all, after whatever the list already holds. Both
  // w and h serve as divisors and must not be zero.
  void frame(render::Backend&, std::vector<float>& quads, int w, int h, long long) override {
    for (int i = 0; i < 30000; ++i) {
      // The remainders spread the quads over the surface: with w = 320 and h = 200, i = 321 lands
      // at x = 1, y = 121.
      const float q[12] = {
          1, static_cast<float>(i % w), static_cast<float>(i % h), 4, 4, 0, 0, 1, 1, 1, 0, 0};
      quads.insert(quads.end(), q, q + 12);
    }
  }
  droid::Rect area() const override { return droid::Rect(0, 0, 100, 100); }
};

TEST(HostRun, AFullWorldStillLeavesRoomForTheHostsQuads) {
  FullWorld world;
  int fps = -1;
  // Four seconds: a loaded machine draws the full software-rendered world
  // slowly, and the rate is measured over whole seconds.
  int code = platform::run({"--opengl", "--window=320x200", "--qa-exit-after=4"}, [&] {
    auto c = std::make_unique<TestClient>();
    // The host is given a plain pointer to a local of this test. onStop takes it back with
    // nullptr, so the host no longer refers to the world when the test returns.
    c->onStart = [&] { platform::setFrameSource(&world); };
    c->onStop = [&] {
      // Read while the host is still stopping. The initial -1 would remain if onStop never ran,
      // and the check for more than 0 rejects that as well.
      fps = platform::measuredFps();
      platform::setFrameSource(nullptr);
    };
    return c;
  });
  EXPECT_EQ(code, 0);
  EXPECT_GT(fps, 0);  // frames were drawn, not dropped over the budget
}

TEST(HostRun, ARunOfSizeChangesGivesOneConfiguration) {
  std::vector<std::pair<int, int>> configurations;
  int code = platform::run({"--opengl", "--window=320x200", "--qa-exit-after=2"}, [&] {
    auto c = std::make_unique<TestClient>();
    TestClient* self = c.get();
    c->onStart = [] {
      droid::Handler handler;
      const int sizes[3][2] = {{360, 220}, {400, 240}, {440, 260}};
      for (int i = 0; i < 3; ++i) {
        const int w = sizes[i][0], h = sizes[i][1];
        // The tasks run at 300, 340 and 380 ms, after this loop and its variables are gone, so
        // each one captures its width and height by value.
        handler.postDelayed(
            droid::Runnable([w, h] { SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), w, h); }),
            300 + 40 * i);
      }
    };
    c->onStop = [self, &configurations] { configurations = self->configurations; };
    return c;
  });
  EXPECT_EQ(code, 0);
  // Exactly one entry, with the last size. The two sizes in between are not reported, and neither
  // is the initial 320x200.
  EXPECT_EQ(configurations, (std::vector<std::pair<int, int>>{{440, 260}}));
}

TEST(HostRun, QaCaptureMatchesTheLayer) {
  char tmpl[] = "/tmp/orvek-qa-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  std::vector<std::uint32_t> layer;
  int width = 0, height = 0;
  int code = platform::run({"--opengl", "--window=320x200", "--qa-screenshot=" + dir,
                            "--qa-screenshot-every=0.3", "--qa-exit-after=1.2"},
                           [&] {
                             auto c = std::make_unique<TestClient>();
                             TestClient* self = c.get();
                             c->onStop = [self, &layer, &width, &height] {
                               width = self->width;
                               height = self->height;
                               const std::uint32_t* px = self->bitmap->pixelsBGRA();
                               // The pixels are copied because the bitmap belongs to the client,
                               // which need not outlive run().
                               layer.assign(px, px + width * height);
                             };
                             return c;
                           });
  EXPECT_EQ(code, 0);
  std::vector<std::string> shots;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (std::string(e->d_name).rfind("orvek-", 0) == 0) shots.push_back(e->d_name);
    closedir(d);
  }
  ASSERT_FALSE(shots.empty());
  // The newest shot, the one nearest the layer kept at the stop: an early one
  // may come from a frame before the layer was first shown (a slow start
  // under load).
  std::sort(shots.begin(), shots.end());
  // The digits in the names have a fixed width with the largest unit first, so sorting them as
  // text also sorts them by time and the last is the newest.
  const std::string& name = shots.back();
  EXPECT_EQ(name.size(), std::string("orvek-20260101-000000-000-OpenGL.png").size()) << name;
  EXPECT_NE(name.find("-OpenGL.png"), std::string::npos);
  std::vector<std::uint8_t> png = platform::detail::readFile(dir + "/" + name);
  int w = 0, h = 0, n = 0;
  // The final 4 asks stb for four channels whatever the file holds, so the loop below can step 4
  // bytes per pixel.
  unsigned char* rgba =
      stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &w, &h, &n, 4);
  ASSERT_NE(rgba, nullptr);
  // The loop indexes the decoded image by w and the layer by width, so both sizes must agree
  // before it starts.
  ASSERT_EQ(w, width);
  ASSERT_EQ(h, height);
  // The layer drawn over the background (premultiplied: over = src + dst * (1 - a)).
  const std::uint8_t bg[3] = {0x16, 0x0E, 0x20};  // red, green, blue of the bars
  // Steps of 7 rows and 5 columns keep the check quick and still reach both halves of the layer.
  for (int y = 0; y < h; y += 7)
    for (int x = 0; x < w; x += 5) {
      const std::uint32_t p = layer[static_cast<std::size_t>(y) * width + x];
      const int a = p >> 24;
      // The layer's colours are already multiplied by alpha, so just the background is scaled. In
      // the right half a is 128 and red is 64 + 22 * 127 / 255 = 64 + 10 = 74; in the left half a
      // is 255 and the background drops out.
      const int want[3] = {static_cast<int>((p >> 16) & 255) + bg[0] * (255 - a) / 255,
                           static_cast<int>((p >> 8) & 255) + bg[1] * (255 - a) / 255,
                           static_cast<int>(p & 255) + bg[2] * (255 - a) / 255};
      const unsigned char* got = rgba + (static_cast<std::size_t>(y) * w + x) * 4;
      // The integer division above cuts off fractions (10.96 becomes 10), so a renderer that
      // rounds may differ by one.
      for (int c = 0; c < 3; ++c) ASSERT_NEAR(got[c], want[c], 1) << x << "," << y << " " << c;
      ASSERT_EQ(got[3], 255);
    }
  stbi_image_free(rgba);
  std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace

namespace {

TEST(HostRun, FailedStartEndsWithCodeOne) {
  // Everything from here to GetCapturedStderr() is kept from the console, which is why the checks
  // print err when they fail.
  testing::internal::CaptureStderr();
  int code = platform::run(
      {"--opengl", "--window=320x200"},
      []() -> std::unique_ptr<platform::Client> { throw std::runtime_error("sem atividade"); });
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, 1);
  // Both parts must reach the player: the general sentence and the text of the exception thrown by
  // the factory.
  EXPECT_NE(err.find("O Orvek Devizu não conseguiu iniciar."), std::string::npos) << err;
  EXPECT_NE(err.find("sem atividade"), std::string::npos) << err;
}

}  // namespace

namespace {

// Unlike pushKey(), this fills in the key symbol and the modifiers. They travel inside the event
// and SDL's global modifier state is not changed, so a host that asked for that state would see
// none of them.
void pushKeyWith(SDL_EventType type, SDL_Scancode sc, SDL_Keycode sym, Uint16 mod) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.scancode = sc;
  e.key.keysym.sym = sym;
  e.key.keysym.mod = mod;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  SDL_PushEvent(&e);
}

// A key's modifiers are those it was typed with, even when the loop reads
// it after they have been let go.
TEST(HostRun, KeysCarryTheModifiersTheyWereTypedWith) {
  std::vector<platform::KeyInput> keys;
  int code = platform::run({"--opengl", "--window=320x200", "--qa-exit-after=1"}, [&] {
    auto c = std::make_unique<TestClient>();
    TestClient* self = c.get();
    c->onStart = [] {
      pushKeyWith(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT);
      pushKeyWith(SDL_KEYUP, SDL_SCANCODE_A, SDLK_a, KMOD_NONE);
      pushKeyWith(SDL_KEYDOWN, SDL_SCANCODE_B, SDLK_b, KMOD_CAPS);
      pushKeyWith(SDL_KEYUP, SDL_SCANCODE_B, SDLK_b, KMOD_CAPS);
      pushKeyWith(SDL_KEYDOWN, SDL_SCANCODE_C, SDLK_c, KMOD_CAPS | KMOD_RSHIFT);
      pushKeyWith(SDL_KEYUP, SDL_SCANCODE_C, SDLK_c, KMOD_CAPS | KMOD_RSHIFT);
      pushKeyWith(SDL_KEYDOWN, SDL_SCANCODE_1, SDLK_1, KMOD_LCTRL | KMOD_RALT);
      pushKeyWith(SDL_KEYUP, SDL_SCANCODE_1, SDLK_1, KMOD_NONE);
    };
    c->onStop = [self, &keys] { keys = self->keys; };
    return c;
  });
  EXPECT_EQ(code, 0);
  struct Want {
    bool down;
    int keyCode, meta, character;
  };
  // One row per event pushed above. Either Shift gives meta 1, and Ctrl with Alt gives 0x1002.
  // Caps Lock leaves meta at 0 but turns the letter into a capital, and Shift with Caps Lock
  // cancels out to 'c'. Ctrl and Alt leave the character '1' as it is.
  const Want want[] = {{true, 29, 1, 'A'},     {false, 29, 0, 'a'}, {true, 30, 0, 'B'},
                       {false, 30, 0, 'B'},    {true, 31, 1, 'c'},  {false, 31, 1, 'c'},
                       {true, 8, 0x1002, '1'}, {false, 8, 0, '1'}};
  // Equal sizes keep want[i] within its array.
  ASSERT_EQ(keys.size(), std::size(want));
  for (std::size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(keys[i].down, want[i].down) << i;
    EXPECT_EQ(keys[i].keyCode, want[i].keyCode) << i;
    EXPECT_EQ(keys[i].meta, want[i].meta) << i;
    EXPECT_EQ(keys[i].character, want[i].character) << i;
  }
}

// Alt+F4 closes the window, as the window's close button does; the key
// reaches no view.
TEST(HostRun, AltF4ClosesTheWindow) {
  std::vector<platform::KeyInput> keys;
  const auto start = std::chrono::steady_clock::now();
  // The 20 seconds are a fallback. Ending in under 15 proves that the key combination closed the
  // window and not the timer.
  int code = platform::run({"--opengl", "--window=320x200", "--qa-exit-after=20"}, [&] {
    auto c = std::make_unique<TestClient>();
    TestClient* self = c.get();
    c->onStart = [] {
      pushKeyWith(SDL_KEYDOWN, SDL_SCANCODE_F4, SDLK_F4, KMOD_NONE);  // F4 alone is a key
      pushKeyWith(SDL_KEYUP, SDL_SCANCODE_F4, SDLK_F4, KMOD_NONE);
      pushKeyWith(SDL_KEYDOWN, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT);
      pushKeyWith(SDL_KEYDOWN, SDL_SCANCODE_F4, SDLK_F4, KMOD_LALT);
    };
    c->onStop = [self, &keys] { keys = self->keys; };
    return c;
  });
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(code, 0);
  EXPECT_LT(seconds, 15);
  // F4 down, F4 up and Alt down. The second F4 press, the one that closes the window, is missing.
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[0].keyCode, 134);  // F4
  EXPECT_EQ(keys[1].keyCode, 134);
  EXPECT_EQ(keys[2].keyCode, 57);  // left Alt
}

// The wheel turns at the place it was turned; a sideways scroll is no wheel turn.
TEST(HostRun, WheelAtItsOwnPlaceAndOnlyUpOrDown) {
  struct Turn {
    float x, y, steps;
  };
  std::vector<Turn> turns;
  // Adds the position that TestClient::wheel() drops. The turns go straight into the test's
  // vector, so nothing has to be copied in onStop.
  struct WheelClient : TestClient {
    std::vector<Turn>* turns = nullptr;
    void wheel(float x, float y, float steps) override { turns->push_back({x, y, steps}); }
  };
  int code = platform::run({"--opengl", "--window=320x200", "--qa-exit-after=1"}, [&] {
    auto c = std::make_unique<WheelClient>();
    c->turns = &turns;
    c->onStart = [] {
      SDL_Event wheel{};
      wheel.type = SDL_MOUSEWHEEL;
      wheel.wheel.y = 1;
      wheel.wheel.preciseY = 1;
      wheel.wheel.mouseX = 30;
      wheel.wheel.mouseY = 40;
      SDL_PushEvent(&wheel);
      // Both vertical fields stay zero here, so this event must not produce a call, not even one
      // with 0 steps.
      SDL_Event sideways{};
      sideways.type = SDL_MOUSEWHEEL;
      sideways.wheel.x = 1;
      sideways.wheel.preciseX = 1;
      sideways.wheel.mouseX = 50;
      sideways.wheel.mouseY = 60;
      SDL_PushEvent(&sideways);
      wheel.wheel.y = -1;
      wheel.wheel.preciseY = -1;
      // The direction field says that the values are reversed, so -1 has to arrive as +1.
      wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
      wheel.wheel.mouseX = 70;
      wheel.wheel.mouseY = 80;
      SDL_PushEvent(&wheel);
    };
    return c;
  });
  EXPECT_EQ(code, 0);
  ASSERT_EQ(turns.size(), 2u);
  EXPECT_FLOAT_EQ(turns[0].x, 30);
  EXPECT_FLOAT_EQ(turns[0].y, 40);
  EXPECT_FLOAT_EQ(turns[0].steps, 1);
  EXPECT_FLOAT_EQ(turns[1].x, 70);
  EXPECT_FLOAT_EQ(turns[1].y, 80);
  EXPECT_FLOAT_EQ(turns[1].steps, 1);  // a flipped wheel turns the other way
}

// The exit code is the one in force once everything has shut down.
TEST(HostRun, AnExitCodeGivenDuringShutDownIsReturned) {
  int code = platform::run({"--opengl", "--window=160x120", "--qa-exit-after=0.5"}, [&] {
    auto c = std::make_unique<TestClient>();
    // The timed exit has already begun with code 0 when stop() is called, so run() must read the
    // code after stop() to return 3.
    c->onStop = [] { platform::quit(3); };
    return c;
  });
  EXPECT_EQ(code, 3);
}

}  // namespace

namespace {

// A world whose last record asks for a second one that never comes.
struct BrokenWorld : platform::FrameSource {
  void frame(render::Backend&, std::vector<float>& quads, int, int, long long) override {
    // The same 12 floats as in FullWorld, except that the eleventh is 64 instead of 0. Nothing
    // follows this record, which leaves the list incomplete.
    const float q[12] = {1, 10, 10, 4, 4, 0, 0, 1, 1, 1, 64, 0};
    quads.insert(quads.end(), q, q + 12);
  }
  droid::Rect area() const override { return droid::Rect(0, 0, 100, 100); }
};

// A frame the presenter refuses is logged and recorded like any other failed
// step, and the frames go on.
TEST(HostRun, AFrameThePresenterRefusesIsRecorded) {
  std::vector<std::string> recorded;
  // The sink is global and captures a local by reference, so it is cleared after the run, before
  // that local goes away.
  droid::detail::setFailureSink(
      [&](const std::string&, const std::string&, std::exception_ptr failure) {
        try {
          // An exception_ptr can't be read directly; throwing it again is the way to reach its
          // text.
          std::rethrow_exception(failure);
        } catch (const std::exception& e) {
          recorded.push_back(e.what());
        }
      });
  BrokenWorld world;
  int frames = 0;
  int code = platform::run({"--opengl", "--window=160x120", "--qa-exit-after=3"}, [&] {
    auto c = std::make_unique<TestClient>();
    TestClient* self = c.get();
    c->onStart = [&] { platform::setFrameSource(&world); };
    c->onStop = [self, &frames] {
      frames = self->frames;
      platform::setFrameSource(nullptr);
    };
    return c;
  });
  droid::detail::setFailureSink(nullptr);
  EXPECT_EQ(code, 0);
  ASSERT_FALSE(recorded.empty());
  EXPECT_EQ(recorded[0], "Geometria incompleta do personagem.");
  // Had the first refusal ended the drawing, the count would have stayed near 1.
  EXPECT_GT(frames, 5);  // retried, one interval apart
}

}  // namespace

namespace {

// snprintf() cuts the text to the event's fixed array and always ends it with a zero byte.
void pushText(const char* text) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  std::snprintf(e.text.text, sizeof e.text.text, "%s", text);
  SDL_PushEvent(&e);
}

// A key pressed with the left Alt is a shortcut, never typed text; the
// right Alt, AltGr on most layouts, still types.
TEST(HostRun, KeysPressedWithLeftAltTypeNothing) {
  std::vector<char32_t> chars;
  std::size_t keys = 0;
  int code = platform::run({"--opengl", "--window=320x200", "--qa-exit-after=1"}, [&] {
    auto c = std::make_unique<TestClient>();
    TestClient* self = c.get();
    c->onStart = [] {
      // Alt and the key are in the same event, and the text comes as an event of its own. The host
      // has to link the two to drop this "a" but keep the "b" pushed after the key's release.
      pushKeyWith(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a, KMOD_LALT);
      pushText("a");
      pushKeyWith(SDL_KEYUP, SDL_SCANCODE_A, SDLK_a, KMOD_LALT);
      pushText("b");  // an input method's text, with no key of its own
      pushKeyWith(SDL_KEYDOWN, SDL_SCANCODE_2, SDLK_2, KMOD_MODE);
      pushText("@");
      pushKeyWith(SDL_KEYUP, SDL_SCANCODE_2, SDLK_2, KMOD_MODE);
      pushKeyWith(SDL_KEYDOWN, SDL_SCANCODE_C, SDLK_c, KMOD_RALT);
      pushText("c");
      // C is pressed again with no release in between. The modifiers of the new press count, and
      // the text is typed.
      pushKeyWith(SDL_KEYDOWN, SDL_SCANCODE_C, SDLK_c, KMOD_NONE);
      pushText("c");
    };
    c->onStop = [self, &chars, &keys] {
      chars = self->chars;
      keys = self->keys.size();
    };
    return c;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(chars, (std::vector<char32_t>{U'b', U'@', U'c', U'c'}));
  // Two events for A, two for 2 and two presses of C. Dropping the text must not drop the key.
  EXPECT_EQ(keys, 6u);  // the keys themselves all arrive
}

}  // namespace

namespace {

// The frame log is the player's own file, as every file the client makes.
TEST(HostRun, TheFrameLogIsPrivate) {
  testing_support::TempDir dir("orvek-frame-log");
  const std::string log = dir.path() + "/frames.log";
  int code = platform::run(
      {"--opengl", "--window=160x120", "--qa-exit-after=1.2", "--qa-frame-log=" + log},
      [&] { return std::make_unique<TestClient>(); });
  EXPECT_EQ(code, 0);
  struct stat st {};
  ASSERT_EQ(::stat(log.c_str(), &st), 0);
  // The mask removes the file type bits. A file created in the ordinary way under a umask of 022
  // would have 0644 and fail here.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

}  // namespace

namespace {

// A window that cannot be made ends start-up with the failed call's text.
TEST(HostRun, AWindowThatCannotBeMadeEndsWithCodeOne) {
  // SDL's dummy video driver starts but makes no OpenGL window.
  const char* was = std::getenv("SDL_VIDEODRIVER");
  // Copied because setenv() may invalidate the pointer from getenv(). From here on that pointer
  // just tells whether the variable was set.
  const std::string saved = was ? was : "";
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  testing::internal::CaptureStderr();
  // Shows the order of start-up: the window comes first, and without one the client factory is
  // never called.
  bool factoryRan = false;
  int code = platform::run({"--opengl", "--window=320x200"}, [&] {
    factoryRan = true;
    return std::make_unique<TestClient>();
  });
  const std::string err = testing::internal::GetCapturedStderr();
  // The environment is shared with the tests that follow, so it is restored before the first
  // check. A variable that was not set is removed again.
  if (was)
    setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
  else
    unsetenv("SDL_VIDEODRIVER");
  EXPECT_EQ(code, 1);
  EXPECT_FALSE(factoryRan);
  EXPECT_NE(err.find("SDL_CreateWindow falhou ("), std::string::npos) << err;
}

}  // namespace

namespace {

// Only the system's auto-repeat counts up: a fresh press of a key whose
// release never arrived (a grab elsewhere took it) starts at 0 again.
TEST(HostRun, AFreshPressStartsItsRepeatsAtZero) {
  std::vector<platform::KeyInput> keys;
  int code = platform::run({"--opengl", "--window=320x200", "--qa-exit-after=1"}, [&] {
    auto c = std::make_unique<TestClient>();
    TestClient* self = c.get();
    c->onStart = [] {
      pushKey(SDL_KEYDOWN, SDL_SCANCODE_W, 0);
      pushKey(SDL_KEYDOWN, SDL_SCANCODE_W, 1);
      pushKey(SDL_KEYDOWN, SDL_SCANCODE_W, 0);  // no release came between
      pushKey(SDL_KEYDOWN, SDL_SCANCODE_W, 1);
      pushKey(SDL_KEYUP, SDL_SCANCODE_W, 0);
    };
    c->onStop = [self, &keys] { keys = self->keys; };
    return c;
  });
  EXPECT_EQ(code, 0);
  ASSERT_EQ(keys.size(), 5u);
  // The third press carries no repeat flag, so the count restarts; counting presses alone would
  // give 0, 1, 2, 3. The release at the end has count 0 as well.
  const int repeats[5] = {0, 1, 0, 1, 0};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(keys[i].repeat, repeats[i]) << i;
    EXPECT_EQ(keys[i].keyCode, 51) << i;  // W
  }
}

}  // namespace

namespace {

// A log line in English: plain ASCII and none of the words the player's
// texts use for what the host reports.
bool english(const std::string& line) {
  // In UTF-8 each byte of a character outside ASCII has its top bit set, so one such byte is
  // enough to reject the line.
  if (std::any_of(line.begin(), line.end(), [](char c) { return (c & 0x80) != 0; })) return false;
  // These words are free of accents and would pass the test above. The search is case-sensitive,
  // and the last entry is a stem that matches any ending.
  for (const char* word : {"Renderizador", "Quadro", "Tela", "indispon"}) {
    if (line.find(word) != std::string::npos) return false;
  }
  return true;
}

}  // namespace

// The host's log is for developers and support: English whatever the
// player's language, in a process of its own so that its log file is the
// one this test reads.
TEST(HostRun, TheHostLogsInEnglish) {
  // The threadsafe style starts the test program afresh for the child, so no state from earlier
  // tests, such as an open log, is carried into it.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Failed checks inside the child are not seen by the parent. The child therefore turns them into
  // exit code 1, and the parent expects 0.
  EXPECT_EXIT(
      {
        [] {
          // The body sits in a lambda so that this directory is removed when it returns.
          // std::exit() does not destroy local objects, so one declared beside that call would
          // leave its files behind.
          testing_support::TempDir dir("orvek-host-log");
          ::setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
          const int code = platform::run({"--opengl", "--window=160x120", "--qa-exit-after=0.5"},
                                         [] { return std::make_unique<TestClient>(); });
          EXPECT_EQ(code, 0);
          std::ifstream in(dir.path() + "/Orvek Devizu/logs/orvek-devizu.log");
          std::string line;
          int host = 0;
          bool renderer = false;
          while (std::getline(in, line)) {
            // Lines from other sources are passed over, so the language rule is tested on the
            // host's own lines.
            if (line.find(" OrvekHost: ") == std::string::npos) continue;
            ++host;
            renderer =
                renderer || line.find("OrvekHost: Renderer: OpenGL 3.3") != std::string::npos;
            EXPECT_TRUE(english(line)) << line;
          }
          // Without this, an empty or absent log would pass, as the loop would have checked
          // nothing.
          EXPECT_GT(host, 0);
          EXPECT_TRUE(renderer);
        }();
        std::exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}
