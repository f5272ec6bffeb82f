/*
 * Calls the host's helper functions with fixed inputs and compares the results exactly, from
 * option parsing and frame pacing to key codes and file access. Tests that need files share a
 * fixture that gives each one its own temporary folder. Where a helper would query the machine or
 * start another program, a lambda takes its place and records the calls, so a test can also prove
 * that none was made.
 */
#include <SDL2/SDL_scancode.h>
#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "droid/app/activity.h"
#include "droid/lang/exceptions.h"
#include "platform/platform.h"
#include "platform/util.h"

namespace {

using platform::Box;

// Renderer 0 means that no flag chose one, 1 is Vulkan and 2 is OpenGL. The last renderer flag
// wins and an unknown flag changes nothing. A window size is taken whole or not at all: 0x600, 800
// and abc leave the default 1280 x 720, maximized.
TEST(HostOptions, WindowAndRenderer) {
  struct Case {
    std::vector<std::string> args;
    int renderer, width, height;
    bool maximized;
  } cases[] = {
      {{"--window=800x600"}, 0, 800, 600, false},
      {{"--window=0x600"}, 0, 1280, 720, true},
      {{"--window=800"}, 0, 1280, 720, true},
      {{"--window=abc"}, 0, 1280, 720, true},
      {{"--vulkan", "--opengl"}, 2, 1280, 720, true},
      {{"--opengl", "--vulkan", "--unknown"}, 1, 1280, 720, true},
  };
  for (const Case& c : cases) {
    platform::Options o = platform::parseOptions(c.args);
    EXPECT_EQ(o.renderer, c.renderer) << c.args[0];
    EXPECT_EQ(o.width, c.width) << c.args[0];
    EXPECT_EQ(o.height, c.height) << c.args[0];
    EXPECT_EQ(o.maximized, c.maximized) << c.args[0];
  }
  EXPECT_EQ(platform::parseOptions({"--qa-screenshot=/tmp/qa"}).qaScreenshotDir, "/tmp/qa");
}

// Times are given in seconds and kept in microseconds, so 2.5 becomes 2500000. Negative, zero and
// NaN inputs all end as 0.
TEST(HostOptions, QaTimersIgnoreNonPositiveValues) {
  platform::QaOptions q = platform::parseQaOptions(
      {"--qa-exit-after=2.5", "--qa-screenshot-every=-1", "--qa-frame-log=/tmp/f.log"});
  EXPECT_EQ(q.exitAfter, 2500000);
  EXPECT_EQ(q.shotInterval, 0);
  EXPECT_EQ(q.frameLog, "/tmp/f.log");
  EXPECT_EQ(platform::parseQaOptions({"--qa-exit-after=0", "--qa-exit-after=nan"}).exitAfter, 0);
}

TEST(HostFrame, BarsAroundTheWorldArea) {
  // The world area is given by its edges, the bars by position and size. The top and bottom bars
  // span the full width, and the side bars fill only the 670 - 50 = 620 rows between them, so no
  // pixel is covered twice.
  std::vector<Box> bars = platform::worldBars(droid::Rect(100, 50, 1180, 670), 1280, 720);
  std::vector<Box> want = {
      {0, 0, 1280, 50}, {0, 670, 1280, 50}, {0, 50, 100, 620}, {1180, 50, 100, 620}};
  EXPECT_EQ(bars, want);
  EXPECT_EQ(platform::worldBars(droid::Rect(0, 0, 1280, 720), 1280, 720).size(), 0u);
  EXPECT_EQ(platform::worldBars(droid::Rect(), 1280, 720),
            (std::vector<Box>{Box{0, 0, 1280, 720}}));
}

TEST(HostFrame, DamageIsClippedToTheLayer) {
  // Both ends are clipped: 90..120 by 95..130 in a 100 x 100 layer leaves 10 x 5. Damage wholly
  // outside gives width 0, not a negative one.
  EXPECT_EQ(platform::clipDamage(droid::Rect(-10, -10, 20, 20), 100, 100), (Box{0, 0, 20, 20}));
  EXPECT_EQ(platform::clipDamage(droid::Rect(90, 95, 120, 130), 100, 100), (Box{90, 95, 10, 5}));
  EXPECT_EQ(platform::clipDamage(droid::Rect(200, 0, 220, 20), 100, 100).width, 0);
}

TEST(HostFrame, NamesAndFrameLog) {
  std::tm t{};
  t.tm_year = 2026 - 1900;
  t.tm_mon = 0;
  t.tm_mday = 9;
  t.tm_hour = 7;
  t.tm_min = 5;
  t.tm_sec = 3;
  EXPECT_EQ(platform::screenshotName(t), "orvek-20260109-070503.png");
  EXPECT_EQ(platform::qaCaptureName(t, 42, "OpenGL"), "orvek-20260109-070503-042-OpenGL.png");

  platform::FrameStats s;
  // Four frames in a window of 2000000 microseconds make 2.0 frames per second. Each pair in the
  // line is a mean and a maximum in milliseconds: the first stage has 4000 over 4 frames, so 1.00,
  // and a maximum of 1500, so 1.50. Different values per stage reveal swapped columns.
  s.frames = 4;
  s.late = 1;
  s.window = 2000000;
  s.limit = 0;
  s.monitor = 60;
  for (int i = 0; i < 6; ++i) {
    s.total[i] = 4000 * (i + 1);
    s.max[i] = 1500 * (i + 1);
  }
  EXPECT_EQ(platform::frameLogLine(s),
            "{\"fps\":2.0,\"late\":1,\"gap\":[1.00,1.50],\"looper\":[2.00,3.00],"
            "\"world\":[3.00,4.50],\"ui\":[4.00,6.00],\"upload\":[5.00,7.50],"
            "\"draw\":[6.00,9.00],\"limit\":0,\"monitor\":60}\n");
}

TEST(HostUtil, TextConversion) {
  EXPECT_EQ(platform::detail::widen("\xC3\xA9").size(), 1u);
  EXPECT_EQ(platform::detail::narrow(std::wstring(1, static_cast<wchar_t>(0xD800))),
            "\xEF\xBF\xBD");
  // The two halves of a UTF-16 pair must be joined into one code point, U+1F600, and written as
  // four bytes, not as two replacement characters.
  const wchar_t pair[] = {0xD83D, 0xDE00};
  EXPECT_EQ(platform::detail::narrow(pair, 2), "\xF0\x9F\x98\x80");
  EXPECT_EQ(platform::detail::narrow(platform::detail::widen("a\0b")), "a\0b");
  EXPECT_TRUE(platform::detail::widen("").empty());
}

class HostFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the generated name over the X characters, so the template must be a writable
    // array, not a pointer to a literal.
    char tmpl[] = "/tmp/orvek-host-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
  std::string dir_;
};

TEST_F(HostFiles, ReadFile) {
  const std::string missing = dir_ + "/missing.bin";
  try {
    platform::detail::readFile(missing);
    FAIL();
  } catch (const droid::FileNotFoundException& e) {
    EXPECT_EQ(std::string(e.what()), missing);
  }
  std::ofstream(dir_ + "/empty.bin").close();
  EXPECT_TRUE(platform::detail::readFile(dir_ + "/empty.bin").empty());
  // The explicit length keeps the zero byte; built from the literal alone, the string would end
  // after ab.
  std::ofstream(dir_ + "/data.bin", std::ios::binary) << std::string("ab\0c", 4);
  EXPECT_EQ(platform::detail::readFile(dir_ + "/data.bin"),
            (std::vector<std::uint8_t>{'a', 'b', 0, 'c'}));
}

TEST_F(HostFiles, WritePngSwapsToRgba) {
  const std::uint8_t pixel[4] = {10, 20, 30, 255};
  const std::string path = dir_ + "/one.png";
  platform::detail::writePng(path, pixel, 1, 1);
  std::vector<std::uint8_t> png = platform::detail::readFile(path);
  int w = 0, h = 0, n = 0;
  unsigned char* rgba =
      stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &w, &h, &n, 4);
  ASSERT_NE(rgba, nullptr);
  EXPECT_EQ(w, 1);
  EXPECT_EQ(rgba[0], 30);
  EXPECT_EQ(rgba[1], 20);
  EXPECT_EQ(rgba[2], 10);
  EXPECT_EQ(rgba[3], 255);
  stbi_image_free(rgba);
  // A wider picture reads back pixel for pixel (each row is filtered against
  // the pixel to its left).
  constexpr int kW = 7, kH = 3;
  // The pattern steps by 37 and wraps at 256. As 37 is odd, the 84 bytes are all different, so a
  // swapped channel or a shifted pixel shows.
  std::vector<std::uint8_t> bgra(kW * kH * 4);
  for (std::size_t i = 0; i < bgra.size(); ++i) bgra[i] = static_cast<std::uint8_t>(i * 37 + 11);
  platform::detail::writePng(dir_ + "/wide.png", bgra.data(), kW, kH);
  png = platform::detail::readFile(dir_ + "/wide.png");
  rgba = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &w, &h, &n, 4);
  ASSERT_NE(rgba, nullptr);
  EXPECT_EQ(w, kW);
  EXPECT_EQ(h, kH);
  int wrong = 0;
  for (int p = 0; p < kW * kH; ++p) {
    const std::uint8_t* in = &bgra[static_cast<std::size_t>(p) * 4];
    const unsigned char* out = rgba + p * 4;
    if (out[0] != in[2] || out[1] != in[1] || out[2] != in[0] || out[3] != in[3]) ++wrong;
  }
  EXPECT_EQ(wrong, 0);
  stbi_image_free(rgba);
  try {
    platform::detail::writePng(dir_ + "/no/such/dir.png", pixel, 1, 1);
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "Falha ao gravar " + dir_ + "/no/such/dir.png");
  }
}

TEST_F(HostFiles, PicturesFolderFromUserDirs) {
  // The file is looked up under XDG_CONFIG_HOME, which the test points at its own folder. $HOME
  // inside the entry is expanded from the environment.
  std::ofstream(dir_ + "/user-dirs.dirs") << "# comment\nXDG_PICTURES_DIR=\"$HOME/Imagens\"\n";
  setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
  setenv("HOME", "/home/tester", 1);
  EXPECT_EQ(platform::detail::picturesDir(), "/home/tester/Imagens");
  // Opening the stream again truncates the file, so the pictures entry is gone and the result
  // falls back to Pictures under HOME.
  std::ofstream(dir_ + "/user-dirs.dirs") << "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n";
  EXPECT_EQ(platform::detail::picturesDir(), "/home/tester/Pictures");
  platform::detail::makeFolder(dir_ + "/shots");
  platform::detail::makeFolder(dir_ + "/shots");  // an existing folder is fine
  EXPECT_THROW(platform::detail::makeFolder(dir_ + "/user-dirs.dirs"), std::runtime_error);
}

TEST(HostUtil, KeyCodes) {
  using platform::detail::keyCodeFor;
  // The inputs are Windows virtual keys, the results Android key codes. The extended mark tells
  // twins apart: 13 is Return (66) or, when extended, the keypad Enter (160). Code 0 means that
  // the key is not mapped, as for 124, one past F12.
  const struct {
    unsigned vk;
    bool extended;
    int code;
  } cases[] = {{13, true, 160},   {13, false, 66},   {17, true, 114}, {16, true, 59},
               {27, false, 4},    {226, false, 0},   {48, false, 7},  {90, false, 54},
               {105, false, 153}, {123, false, 142}, {124, false, 0}, {108, false, 0},
               {222, false, 75}};
  for (const auto& c : cases) EXPECT_EQ(keyCodeFor(c.vk, c.extended), c.code) << c.vk;
  // SDL scan codes reach the same codes through their virtual keys.
  auto viaSdl = [](int scancode) {
    platform::detail::VirtualKey k = platform::detail::virtualKeyFor(scancode);
    return keyCodeFor(k.vk, k.extended);
  };
  EXPECT_EQ(viaSdl(4), 29);     // A
  EXPECT_EQ(viaSdl(88), 160);   // keypad Enter
  EXPECT_EQ(viaSdl(40), 66);    // Return
  EXPECT_EQ(viaSdl(228), 114);  // right Ctrl
  EXPECT_EQ(viaSdl(230), 58);   // right Alt
  EXPECT_EQ(viaSdl(82), 19);    // Up
  EXPECT_EQ(viaSdl(41), 4);     // Escape is Back
}

}  // namespace

namespace {

// A non-zero renderer number beats the name, and a known name, in whatever letter case, beats the
// probe. Otherwise the probe decides: Vulkan (1) if it succeeds, OpenGL (2) if not.
TEST(HostOptions, RendererChoice) {
  int probes = 0;
  auto yes = [&] {
    ++probes;
    return true;
  };
  auto no = [&] {
    ++probes;
    return false;
  };
  EXPECT_EQ(platform::chooseRenderer(2, "vulkan", yes), 2);
  EXPECT_EQ(platform::chooseRenderer(1, "opengl", no), 1);
  EXPECT_EQ(platform::chooseRenderer(0, "OPENGL", yes), 2);
  EXPECT_EQ(platform::chooseRenderer(0, "Vulkan", no), 1);
  // The four choices above were settled without asking; the three below cost exactly one probe
  // each.
  EXPECT_EQ(probes, 0);
  EXPECT_EQ(platform::chooseRenderer(0, "auto", yes), 1);
  EXPECT_EQ(platform::chooseRenderer(0, "", no), 2);
  EXPECT_EQ(platform::chooseRenderer(0, "metal", no), 2);
  EXPECT_EQ(probes, 3);
}

}  // namespace

namespace {

TEST(HostFrame, PacingKeepsACadenceAtTheLimitOrTheMonitorRate) {
  using platform::frameInterval;
  using platform::nextFrameAt;
  // Intervals are in microseconds, 1000000 divided by the rate with the remainder dropped: 30
  // gives 33333. A limit of 0 means none, so the monitor's rate applies.
  EXPECT_EQ(frameInterval(30, 60), 33333);
  EXPECT_EQ(frameInterval(0, 60), 16666);
  EXPECT_EQ(frameInterval(60, 60), 16666);   // a limit at the monitor's rate
  EXPECT_EQ(frameInterval(144, 60), 16666);  // or above it is the monitor's
  EXPECT_EQ(frameInterval(-5, 0), 1000000);  // a rate of 0 counts as 1
  // On time: the cadence goes on from the previous deadline.
  EXPECT_EQ(nextFrameAt(30, 60, 1000000 + 2000, 1000000), 1033333);
  // A frame 50 ms late restarts the cadence from itself.
  EXPECT_EQ(nextFrameAt(30, 60, 1000000 + 50000, 1000000), 1050000 + 33333);
  // The first frame (no deadline yet) starts the cadence.
  EXPECT_EQ(nextFrameAt(0, 60, 5000000, 0), 5016666);
}

TEST(HostInput, CursorsOfPointerIcons) {
  using platform::SystemCursor;
  // The numbers are Android pointer icon types. Both grab icons, 1020 and 1021, share the hand,
  // and 1001 and -1 fall back to the arrow.
  const std::pair<int, SystemCursor> cases[] = {
      {0, SystemCursor::kHidden},  {1000, SystemCursor::kArrow}, {1002, SystemCursor::kHand},
      {1020, SystemCursor::kHand}, {1021, SystemCursor::kHand},  {1007, SystemCursor::kCrosshair},
      {1008, SystemCursor::kText}, {1001, SystemCursor::kArrow}, {-1, SystemCursor::kArrow}};
  for (const auto& [type, cursor] : cases) EXPECT_EQ(platform::cursorFor(type), cursor) << type;
}

TEST(HostInput, KeyCharacters) {
  using platform::keyCharacter;
  // Shift and Caps Lock cancel each other for letters, so both together give a lower-case a. Shift
  // with 1 stays 1. Bit 30 marks SDL key symbols that have no character, such as F1 (scan code
  // 58), and these give 0.
  const struct {
    int sym;
    bool shift, caps;
    int character;
  } cases[] = {
      {'a', false, false, 'a'},  {'a', true, false, 'A'},  {'a', false, true, 'A'},
      {'a', true, true, 'a'},    {'1', true, false, '1'},  {'-', false, false, '-'},
      {' ', false, false, ' '},  {'\r', false, false, 13}, {27, false, false, 27},
      {8, false, false, 8},      {127, false, false, 0},   {(1 << 30) | 58, false, false, 0},
      {0xE7, false, false, 0xE7}};  // ç on a Brazilian layout
  for (const auto& c : cases)
    EXPECT_EQ(keyCharacter(c.sym, c.shift, c.caps), c.character) << c.sym << c.shift << c.caps;
}

TEST_F(HostFiles, InstallationCheckNamesTheFirstMissingFile) {
  auto make = [&](const std::string& rel) {
    const std::string path = dir_ + "/" + rel;
    std::system(("mkdir -p '" + path.substr(0, path.rfind('/')) + "'").c_str());
    std::ofstream(path) << "x";
  };
  make("assets/i18n/main.json");
  make("assets/fonts/Roboto-400.ttf");
  EXPECT_EQ(platform::missingInstallFile(dir_), "assets/ui/window.webp");
  // Adding a resource does not change the answer while the window picture, reported before, is
  // still missing.
  make("res/drawable/panel.9.png");
  EXPECT_EQ(platform::missingInstallFile(dir_), "assets/ui/window.webp");
  make("assets/ui/window.webp");
  EXPECT_EQ(platform::missingInstallFile(dir_), "");
  EXPECT_EQ(platform::missingInstallFile(dir_ + "/nowhere"), "assets/i18n/main.json");
  EXPECT_EQ(platform::missingInstallMessage("assets/ui/window.webp"),
            "Instalação incompleta: falta \"assets/ui/window.webp\" na pasta do OrvekDevizu.\n\n"
            "Instale o jogo completo (o executável sozinho não abre).");
}

}  // namespace

namespace {

TEST(HostUtil, OnlyWebAddressesAreOpened) {
  std::vector<std::string> opened;
  // The recorder stands in for the browser, so the list shows which addresses got through. The
  // scheme is matched without regard to case, but the address is passed on unchanged.
  droid::detail::setWebLauncherForTesting([&](const std::string& url) { opened.push_back(url); });
  EXPECT_TRUE(platform::openUrl("https://pay.example.org/i/42"));
  EXPECT_TRUE(platform::openUrl("HTTP://example.org/"));
  EXPECT_FALSE(platform::openUrl("file:///etc/passwd"));
  EXPECT_FALSE(platform::openUrl("--help"));
  EXPECT_FALSE(platform::openUrl("javascript:alert(1)"));
  // The recorder holds a reference to the local list, so it has to be removed before the list goes
  // out of scope.
  droid::detail::setWebLauncherForTesting(nullptr);
  EXPECT_EQ(opened,
            (std::vector<std::string>{"https://pay.example.org/i/42", "HTTP://example.org/"}));
}

}  // namespace

namespace {

TEST(HostFrame, WorldQuadsBeyondTheBudgetAreCut) {
  // A record is 12 floats with the flags at index 10. Flag 64 marks a skewed quad, which takes the
  // following record as its second half.
  auto records = [](int n, std::initializer_list<int> skewAt) {
    std::vector<float> q(static_cast<std::size_t>(n) * 12, 0.0f);
    for (int i : skewAt) q[static_cast<std::size_t>(i) * 12 + 10] = 64;
    return q;
  };
  const int budget = platform::kWorldQuadBudget;
  EXPECT_EQ(budget, 29995);
  std::vector<float> q = records(30000, {});
  EXPECT_EQ(platform::keptWorldRecords(q.data(), 30000, budget), 29995);
  EXPECT_EQ(platform::keptWorldRecords(q.data(), 29995, budget), 29995);
  EXPECT_EQ(platform::keptWorldRecords(q.data(), 10, budget), 10);
  // A skewed quad whose second record would pass the budget goes whole.
  q = records(30000, {29993});
  EXPECT_EQ(platform::keptWorldRecords(q.data(), 30000, budget), 29995);
  // This pair would end at 29996 records, so it is dropped whole. One place earlier, above, the
  // pair ends exactly on the budget.
  q = records(30000, {29994});
  EXPECT_EQ(platform::keptWorldRecords(q.data(), 30000, budget), 29994);
  // Skew pairs early on count as two records.
  q = records(8, {0, 2});
  EXPECT_EQ(platform::keptWorldRecords(q.data(), 8, 5), 5);
  // The first pair uses 2 of the 3 records and the second would end at 4, so the cut falls between
  // them.
  EXPECT_EQ(platform::keptWorldRecords(q.data(), 8, 3), 2);
}

}  // namespace

namespace {

// Key messages name the modifier keys by their generic virtual keys (Shift
// 16, Ctrl 17, Alt 18), the right Ctrl and Alt marked as extended; both
// Shift keys are the one Shift.
TEST(HostUtil, ModifierKeysTakeTheirGenericVirtualKeys) {
  using platform::detail::keyCodeFor;
  using platform::detail::virtualKeyFor;
  const struct {
    int scancode;
    unsigned vk;
    bool extended;
    int code;
  } cases[] = {{SDL_SCANCODE_LSHIFT, 16, false, 59}, {SDL_SCANCODE_RSHIFT, 16, false, 59},
               {SDL_SCANCODE_LCTRL, 17, false, 113}, {SDL_SCANCODE_RCTRL, 17, true, 114},
               {SDL_SCANCODE_LALT, 18, false, 57},   {SDL_SCANCODE_RALT, 18, true, 58}};
  for (const auto& c : cases) {
    const platform::detail::VirtualKey k = virtualKeyFor(c.scancode);
    EXPECT_EQ(k.vk, c.vk) << c.scancode;
    EXPECT_EQ(k.extended, c.extended) << c.scancode;
    EXPECT_EQ(keyCodeFor(k.vk, k.extended), c.code) << c.scancode;
  }
}

}  // namespace
